/*
 * Turns a chosen path into a result file's name and target, and writes the text there; a Failure
 * thrown while writing comes back as its description.
 */
#include "saved_result.h"

#include "errors.h"
#include "platform.h"
#include "whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tabrix::app {

QString proposedResultName(const QString &folder, const QString &idsDir)
{
    const QFileInfo chosen(idsDir);
    // A folder keeps its full name, so "v1.2" stays whole, while a workbook loses only its last
    // suffix: "a.b.xlsx" gives "a.b".
    QString name = idsDir.isEmpty() ? QString() : chosen.isDir() ? chosen.fileName() : chosen.completeBaseName();
    if (name.isEmpty())
        name = QStringLiteral("检查结果");
    return platform::native_path(QDir(folder).filePath(name + QStringLiteral(".txt")));
}

std::optional<QString> resultTarget(const QString &chosen)
{
    const QString name = QFileInfo(chosen).fileName();
    // The endings are tested without a dot, so "dataxls" is refused too.
    for (const char *workbook : {"xls", "xlsx", "xlsm"}) {
        if (name.endsWith(QLatin1String(workbook), Qt::CaseInsensitive))
            return std::nullopt;
    }
    if (QFileInfo(chosen).suffix().isEmpty())
        return chosen + QStringLiteral(".txt");
    return chosen;
}

QString writeResultText(const QString &path, const QString &text)
{
    const QByteArray bytes = platform::saved_text_bytes(text);
    try {
        // The flush makes a failed buffered write show in the result.
        write_whole_file(path, AtExistingName::Replace, [&](const QString &scratch) {
            QFile file(scratch);
            return file.open(QIODevice::WriteOnly | QIODevice::Text) && file.write(bytes) == bytes.size() && file.flush();
        });
    } catch (const Failure &f) {
        return f.description();
    }
    return QString();
}

} // namespace tabrix::app
