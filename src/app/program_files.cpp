/*
 * Picks one of two file layouts by testing folders for conf/, then builds its paths as plain
 * strings, without creating or checking the files.
 */
#include "program_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tabrix::app {

namespace {

bool holdsConfFolder(const QString &folder)
{
    // QDir reads an empty name as the current folder, so that is refused first; a plain file
    // called conf does not count.
    return !folder.isEmpty() && QFileInfo(QDir(folder).filePath(QStringLiteral("conf"))).isDir();
}

} // namespace

ProgramFiles portableFiles(const QString &folder)
{
    const QDir dir(folder);
    // The values follow the field order of ProgramFiles; all are QString, so a swap would still
    // compile.
    return {dir.filePath(QStringLiteral("conf/settings.json")), dir.filePath(QStringLiteral("conf/update.json")),
            dir.path()};
}

ProgramFiles userFiles(const QString &configFolder, const QString &cacheFolder)
{
    const QDir dir(configFolder);
    return {dir.filePath(QStringLiteral("settings.json")), dir.filePath(QStringLiteral("update.json")),
            QDir(cacheFolder).path()};
}

ProgramFiles locateProgramFiles(const QString &workingFolder, const QString &programFolder,
                                const QString &configFolder, const QString &cacheFolder)
{
    if (holdsConfFolder(workingFolder))
        return portableFiles(workingFolder);
    if (holdsConfFolder(programFolder))
        return portableFiles(programFolder);
    return userFiles(configFolder, cacheFolder);
}

ProgramFiles programFiles()
{
    // Needs the QCoreApplication to exist, and a later change of working folder can change the
    // answer.
    return locateProgramFiles(QDir::currentPath(), QCoreApplication::applicationDirPath(),
                              QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
                              QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
}

} // namespace tabrix::app
