/*
 * Chooses between a portable layout and the user's own folders by looking for a conf folder on
 * disk.
 */
#include "program_files.h"

#include "platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace tabrix::app {

namespace {

bool holdsConfFolder(const QString &folder)
{
    // QDir takes an empty path as the current directory, so without the first test an empty folder
    // could match there by accident.
    return !folder.isEmpty() && QFileInfo(QDir(folder).filePath(QStringLiteral("conf"))).isDir();
}

} // namespace

ProgramFiles portableFiles(const QString &folder)
{
    const QDir dir(folder);
    // For /opt/t this gives /opt/t/conf/settings.json, /opt/t/conf/update.json and /opt/t itself,
    // not its conf.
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
    // The working folder wins when both hold conf; an empty conf is enough, as settings.json isn't
    // looked for.
    if (holdsConfFolder(workingFolder))
        return portableFiles(workingFolder);
    if (holdsConfFolder(programFolder))
        return portableFiles(programFolder);
    return userFiles(configFolder, cacheFolder);
}

// Needs a live QCoreApplication for applicationDirPath.
ProgramFiles programFiles()
{
    const QString application = QCoreApplication::applicationName();
    return locateProgramFiles(QDir::currentPath(), QCoreApplication::applicationDirPath(),
                              platform::user_settings_folder(application),
                              platform::user_download_folder(application));
}

} // namespace tabrix::app
