#pragma once
// Where the program keeps its own files: the settings, the updater's
// settings and the update's downloads.
//
// A portable copy keeps them beside itself, in a folder that holds conf/:
// the working folder when it holds one, else the program's own folder. An
// installed program keeps them in the user's folders: on Linux settings in
// ~/.config/tabrix and downloads in ~/.cache/tabrix, on Windows settings in
// %APPDATA%\tabrix and downloads in %LOCALAPPDATA%\tabrix.
#include <QString>

namespace tabrix::app {

struct ProgramFiles {
    QString settingsFile;       // settings.json
    QString updateSettingsFile; // update.json
    QString downloadFolder;     // receives Setup.exe and upgrade.bat
};

// The portable layout under `folder`: folder/conf/settings.json,
// folder/conf/update.json, downloads into folder.
ProgramFiles portableFiles(const QString &folder);
// The layout of an installed program: configFolder/settings.json,
// configFolder/update.json, downloads into cacheFolder.
ProgramFiles userFiles(const QString &configFolder, const QString &cacheFolder);

// Chooses between the two as described above.
ProgramFiles locateProgramFiles(const QString &workingFolder, const QString &programFolder,
                                const QString &configFolder, const QString &cacheFolder);
// The choice for this process (working folder, the executable's folder and
// the user's standard folders of the application).
ProgramFiles programFiles();

} // namespace tabrix::app
