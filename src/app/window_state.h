#pragma once
// What the window remembers from one start to the next besides the
// settings file (whose format stays as it is): the folders and workbooks
// chosen lately and the window's own switches. It is kept in
// window-state.json beside the settings file.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tabrix::app {

struct WindowState {
    // Folders and workbooks chosen, the latest first, at most kMaxRecent.
    QStringList recent;
    bool auto_recheck = false; // 文件变化时自动重新检查
    bool wrap_lines = false;   // 自动换行
    bool only_new = false;     // 只显示新问题

    static constexpr int kMaxRecent = 8;

    // Puts `path` first, dropping an earlier mention and what falls past
    // the limit.
    void addRecent(const QString &path);
    void removeRecent(const QString &path);

    friend bool operator==(const WindowState &, const WindowState &) = default;
};

// The state file beside the settings file `settingsFile`.
QString windowStatePath(const QString &settingsFile);

// The file's bytes: a pretty-printed JSON object, members in a fixed order.
QByteArray windowStateText(const WindowState &state);

struct WindowStateLoad {
    WindowState state;  // defaults for what is missing, of the wrong kind or unreadable
    QString failure;    // why the file could not be read as a whole; "" when it could or is missing
};

// Reads the state file. A missing file gives the defaults in silence; a
// member of the wrong kind keeps its default; unknown members are ignored.
WindowStateLoad loadWindowState(const QString &path);

// Writes the file under a temporary name and renames it into place, so that
// a failed write leaves the previous file whole. On failure returns false
// with a description in `error`.
bool saveWindowState(const QString &path, const WindowState &state, QString *error);

} // namespace tabrix::app
