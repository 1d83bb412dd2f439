#include "settings_file.h"

#include "error_texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <algorithm>
#include <array>
#include <iterator>

namespace tabrix::app {

namespace {

// The JSON string form with every non-ASCII character escaped.
void appendAsciiJsonString(QByteArray &out, const QString &s)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const QChar qc : s) {
        const char16_t c = qc.unicode();
        switch (c) {
        case u'"': out += "\\\""; break;
        case u'\\': out += "\\\\"; break;
        case u'\n': out += "\\n"; break;
        case u'\r': out += "\\r"; break;
        case u'\t': out += "\\t"; break;
        case u'\b': out += "\\b"; break;
        case u'\f': out += "\\f"; break;
        default:
            // The loop sees UTF-16 units, so a character outside the basic plane becomes two
            // escapes, the surrogate pair JSON asks for. DEL (0x7f) is escaped as well. For 表
            // (0x8868) the shifts 12, 8, 4 and 0 give the digits 8, 8, 6, 8.
            if (c < 0x20 || c > 0x7e) {
                out += "\\u";
                for (int shift = 12; shift >= 0; shift -= 4)
                    out += hex[(c >> shift) & 0xf];
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
}

using Switch = bool Settings::*;

// Ties a JSON name to a bool of Settings. Names must be ASCII without quotes or backslashes,
// because they are written unescaped.
struct SwitchMember {
    const char *name;
    Switch member;
};

// The window's own switches in the order they are applied when the file is
// read, before the check switches; and their places among the members.
struct WindowSwitch {
    SwitchMember switchMember;
    int place;
};
const WindowSwitch kWindowSwitches[] = {
    {{"auto_upgrade", &Settings::auto_upgrade}, 6},
    {{"show_toolbar", &Settings::show_toolbar}, 5},
};

constexpr int kSwitchMembers = int(std::size(kWindowSwitches)) + int(std::tuple_size_v<std::decay_t<decltype(checkSwitches())>>);

// The order in which the members are written.
const std::array<SwitchMember, kSwitchMembers> &writeOrder()
{
    static const std::array<SwitchMember, kSwitchMembers> order = [] {
        std::array<SwitchMember, kSwitchMembers> members{};
        for (const CheckSwitch &s : checkSwitches())
            members[s.settingsPlace] = {s.name, s.member};
        for (const WindowSwitch &s : kWindowSwitches)
            members[s.place] = s.switchMember;
        return members;
    }();
    return order;
}

// The order in which the members are applied when the file is read.
const std::array<SwitchMember, kSwitchMembers> &loadOrder()
{
    static const std::array<SwitchMember, kSwitchMembers> order = [] {
        std::array<SwitchMember, kSwitchMembers> members{};
        // The window's switches first, then the check switches in the
        // order of the file.
        size_t n = 0;
        for (const WindowSwitch &s : kWindowSwitches)
            members[n++] = s.switchMember;
        for (int place = 0; place < kSwitchMembers; ++place) {
            const bool windowSwitch = std::any_of(std::begin(kWindowSwitches), std::end(kWindowSwitches),
                                             [&](const WindowSwitch &w) { return w.place == place; });
            if (!windowSwitch)
                members[n++] = writeOrder()[place];
        }
        return members;
    }();
    return order;
}

const char kLocationName[] = "last_open_file_location";

QString missingMember(const char *name)
{
    return QStringLiteral("设置文件缺少项目'%1'").arg(QLatin1String(name));
}

QString wrongKind(const char *name, const char *kind)
{
    return QStringLiteral("设置文件的项目'%1'不是%2").arg(QLatin1String(name), QString::fromUtf8(kind));
}

} // namespace

QByteArray settingsFileText(const Settings &settings)
{
    QByteArray out = "{";
    for (const SwitchMember &m : writeOrder()) {
        out += '"';
        out += m.name;
        out += "\": ";
        out += settings.*m.member ? "true" : "false";
        out += ", ";
    }
    out += '"';
    out += kLocationName;
    out += "\": ";
    appendAsciiJsonString(out, settings.last_open_file_location);
    out += '}';
    return out;
}

SettingsLoad loadSettings(const QString &path, const Settings &defaults)
{
    SettingsLoad result;
    result.settings = defaults;
    if (!QFileInfo::exists(path))
        return result;
    result.found = true;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.failure = QStringLiteral("设置文件%1无法读取：%2").arg(path, fileErrorText(path, file));
        return result;
    }
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    if (parse.error != QJsonParseError::NoError) {
        result.failure = QStringLiteral("设置文件%1不是正确的JSON：%2（第%3个字符）")
                             .arg(path, jsonErrorText(parse.error))
                             .arg(parse.offset);
        return result;
    }
    if (!doc.isObject()) {
        result.failure = QStringLiteral("设置文件%1不是一个JSON对象").arg(path);
        return result;
    }
    const QJsonObject object = doc.object();
    for (const SwitchMember &m : loadOrder()) {
        const auto it = object.constFind(QLatin1String(m.name));
        if (it == object.constEnd()) {
            result.failure = missingMember(m.name);
            return result;
        }
        if (!it->isBool()) {
            result.failure = wrongKind(m.name, "true或false");
            return result;
        }
        result.settings.*m.member = it->toBool();
    }
    const auto location = object.constFind(QLatin1String(kLocationName));
    if (location == object.constEnd()) {
        result.failure = missingMember(kLocationName);
        return result;
    }
    if (!location->isString()) {
        result.failure = wrongKind(kLocationName, "文本");
        return result;
    }
    result.settings.last_open_file_location = location->toString();
    return result;
}

bool saveProgramFile(const QString &path, const QByteArray &text, QString *error)
{
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("无法创建文件夹%1").arg(folder);
        return false;
    }
    // Qt's save file writes a file beside it and renames it over the file,
    // so a write cut off leaves the earlier one. It writes where a link of
    // that name points, as a user who keeps the file elsewhere expects, and
    // leaves a read-only file alone.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        *error = fileErrorText(path, file);
        return false;
    }
    return true;
}

bool saveSettings(const QString &path, const Settings &settings, QString *error)
{
    return saveProgramFile(path, settingsFileText(settings), error);
}

} // namespace tabrix::app
