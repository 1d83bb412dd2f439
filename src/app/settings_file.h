#pragma once
// The settings kept from one start to the next: the check switches, the
// tool bar and update switches, and where file dialogs start.
#include "scope.h"

#include <QByteArray>
#include <QString>

namespace tabrix::app {

struct Settings : CheckSwitches {
    bool show_toolbar = true;
    bool auto_upgrade = true;
    QString last_open_file_location = QStringLiteral(".");

    friend bool operator==(const Settings &, const Settings &) = default;
};

// The file's bytes: one JSON object on one line, members in a fixed order,
// ", " and ": " as separators, every non-ASCII character as a \u escape,
// no line end at the end.
QByteArray settingsFileText(const Settings &settings);

struct SettingsLoad {
    Settings settings; // the members applied before any failure, defaults after
    bool found = false; // the file exists
    QString failure;    // what stopped the loading; "" when nothing did
};

// Reads the settings file over `defaults`. Members are applied in a fixed
// order; the first one missing or of the wrong kind stops the loading there.
SettingsLoad loadSettings(const QString &path, const Settings &defaults = {});

// Writes the file anew, creating its folder when missing. On failure returns
// false with a description in `error`.
bool saveSettings(const QString &path, const Settings &settings, QString *error);

// Writes `text` as the program's own file `path` (its folder made when
// missing), whole: a write cut off leaves the earlier file as it was. False
// with `error` saying why when it cannot be written (a read-only file too).
bool saveProgramFile(const QString &path, const QByteArray &text, QString *error);

} // namespace tabrix::app
