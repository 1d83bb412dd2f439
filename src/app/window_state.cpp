/*
 * Keeps a small record of window choices as JSON and restores it tolerantly. The text is built
 * from a table of switches plus the recent list, and loading walks the same table, so both
 * directions agree on the member names. Loading starts from a default state and overwrites it with
 * what proves valid; an unreadable, oversized or malformed file gives the defaults together with a
 * failure text.
 */
#include "window_state.h"

#include "error_texts.h"
#include "settings_file.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tabrix::app {

namespace {

// The switches of the file, in the order written.
struct StateSwitch {
    const char *name;
    bool WindowState::*member;
};

// A new boolean needs just a row here to be both saved and loaded; changing a name string makes
// existing files fall back to the default for that switch.
const StateSwitch kStateSwitches[] = {
    {"auto_recheck", &WindowState::auto_recheck},
    {"wrap_lines", &WindowState::wrap_lines},
    {"only_new", &WindowState::only_new},
};

const char kRecentName[] = "recent";

// The file is a few hundred bytes; anything far larger is not ours.
constexpr qint64 kMaxFileBytes = 1 << 20;

} // namespace

void WindowState::addRecent(const QString &path)
{
    // Removing first keeps the list free of duplicates: with eight entries, choosing one again
    // leaves seven and then eight, while a new path makes nine and the loop below drops the last.
    removeRecent(path);
    recent.prepend(path);
    while (recent.size() > kMaxRecent)
        recent.removeLast();
}

void WindowState::removeRecent(const QString &path)
{
    recent.removeAll(path);
}

QString windowStatePath(const QString &settingsFile)
{
    return QFileInfo(settingsFile).dir().filePath(QStringLiteral("window-state.json"));
}

QByteArray windowStateText(const WindowState &state)
{
    QJsonObject object;
    object.insert(QLatin1String(kRecentName), QJsonArray::fromStringList(state.recent));
    for (const StateSwitch &sw : kStateSwitches)
        object.insert(QLatin1String(sw.name), state.*sw.member);
    // QJsonObject keeps its members sorted by name: a stable order.
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

WindowStateLoad loadWindowState(const QString &path)
{
    WindowStateLoad result;
    if (!QFileInfo::exists(path))
        return result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.failure = QStringLiteral("窗口状态文件%1无法读取：%2").arg(path, fileErrorText(path, file));
        return result;
    }
    if (file.size() > kMaxFileBytes) {
        result.failure = QStringLiteral("窗口状态文件%1过大，未读取").arg(path);
        return result;
    }
    // The read is capped as well, so a file that grows after the size check still brings in no
    // more than 1 MiB.
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.read(kMaxFileBytes), &parse);
    if (parse.error != QJsonParseError::NoError || !doc.isObject()) {
        result.failure = QStringLiteral("窗口状态文件%1不是正确的JSON对象，已使用默认状态").arg(path);
        return result;
    }
    const QJsonObject object = doc.object();
    for (const StateSwitch &sw : kStateSwitches) {
        const QJsonValue value = object.value(QLatin1String(sw.name));
        if (value.isBool())
            result.state.*sw.member = value.toBool();
    }
    // Entries that are not texts are left out; the list stays within its
    // limit whatever the file holds.
    const QJsonArray recent = object.value(QLatin1String(kRecentName)).toArray();
    for (const QJsonValue &entry : recent) {
        if (entry.isString() && !entry.toString().isEmpty() && !result.state.recent.contains(entry.toString()))
            result.state.recent << entry.toString();
        // Tested after each entry, so of ten different paths the first eight are kept.
        if (result.state.recent.size() == WindowState::kMaxRecent)
            break;
    }
    return result;
}

bool saveWindowState(const QString &path, const WindowState &state, QString *error)
{
    return saveProgramFile(path, windowStateText(state), error);
}

} // namespace tabrix::app
