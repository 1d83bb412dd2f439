/*
 * Forwards each question the window asks to Qt's static dialog functions, and an address to the
 * desktop. Where Qt reports cancelling through an ok flag, the flag becomes an empty optional, so
 * that a cancelled font, number or text cannot be taken for a choice. A cancelled path comes back
 * as an empty string and a cancelled colour as an invalid QColor.
 */
#include "dialogs.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>

namespace tabrix::app {

QString Dialogs::existingDirectory(QWidget *parent, const QString &title, const QString &start)
{
    return QFileDialog::getExistingDirectory(parent, title, start);
}

QString Dialogs::openFileName(QWidget *parent, const QString &title, const QString &start, const QString &filters)
{
    // Qt preselects the filter equal to this string, so the first entry is cut out whole:
    // "A(*.dat);;B(*.bin)" gives "A(*.dat)".
    QString selected = filters.section(QLatin1String(";;"), 0, 0);
    return QFileDialog::getOpenFileName(parent, title, start, filters, &selected);
}

QString Dialogs::saveFileName(QWidget *parent, const QString &title, const QString &start, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, title, start, filter);
}

std::optional<QFont> Dialogs::font(QWidget *parent, const QFont &initial)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, initial, parent);
    if (!ok)
        return std::nullopt;
    return chosen;
}

QColor Dialogs::color(QWidget *parent)
{
    return QColorDialog::getColor(Qt::white, parent);
}

std::optional<int> Dialogs::integer(QWidget *parent, const QString &title, const QString &label, int value, int min,
                                    int max, int step)
{
    bool ok = false;
    const int chosen = QInputDialog::getInt(parent, title, label, value, min, max, step, &ok);
    if (!ok)
        return std::nullopt;
    return chosen;
}

std::optional<QString> Dialogs::text(QWidget *parent, const QString &title, const QString &label)
{
    bool ok = false;
    const QString chosen = QInputDialog::getText(parent, title, label, QLineEdit::Normal, QString(), &ok);
    // An empty line that was accepted comes back as an optional holding "", which differs from
    // cancelling.
    if (!ok)
        return std::nullopt;
    return chosen;
}

void Dialogs::openUrl(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}

} // namespace tabrix::app
