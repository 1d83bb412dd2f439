/*
 * Turns places and run progress into short display texts: column letters feed the cell name, which
 * ends the one-line place, and unknown parts are left out.
 */
#include "report.h"

#include <QFileInfo>
#include <QStringList>

namespace tabrix {

QString columnLetters(int column)
{
    QString letters;
    // Works from the last letter back; the - 1 is needed because no letter means zero: 27 gives B,
    // then 27 / 26 - 1 = 0 gives A, so "AB".
    for (int n = column; n >= 0; n = n / 26 - 1)
        letters.prepend(QChar(u'A' + n % 26));
    return letters;
}

Place Place::at(CellRef cell) const
{
    Place p = *this;
    if (cell.row > 0)
        p.row = cell.row;
    if (cell.column >= 0)
        p.column = cell.column;
    return p;
}

QString Place::cellName() const
{
    if (row <= 0)
        return {};
    if (column >= 0)
        return columnLetters(column) + QString::number(row);
    return QStringLiteral("第%1行").arg(row);
}

QString Place::describe() const
{
    if (isEmpty())
        return {};
    QStringList parts;
    if (!workbook.isEmpty())
        parts << QFileInfo(workbook).fileName();
    // The index decides, so a sheet name without one is not shown.
    if (hasSheet())
        parts << sheet;
    if (row > 0)
        parts << cellName();
    return QStringLiteral("‹") + parts.join(QStringLiteral(" › ")) + QStringLiteral("›");
}

QString run_progress_text(const RunProgress &progress)
{
    const QString forms = progress.forms.join(QStringLiteral("、")) + QStringLiteral("单");
    // Each later arg fills the lowest marker left, so step must precede steps.
    return QStringLiteral("正在检查%1%2（%3/%4）")
        .arg(forms, progress.forms.size() > 1 ? QStringLiteral("联合检查") : QString())
        .arg(progress.step)
        .arg(progress.steps);
}

} // namespace tabrix
