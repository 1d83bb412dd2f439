/*
 * Reads, writes and matches the list of findings that people have accepted. Parsing is strict: one
 * entry out of shape refuses the contents as a whole. Writing goes through the same member table
 * and a full sort, so equal sets of entries give equal bytes. Errors travel as short texts:
 * load_accepted puts them in its result, where a set problem marks the file as damaged, and
 * save_accepted turns a thrown Failure into one. During matching, AcceptedMatcher counts entries
 * per finding key and lets findings use them up.
 */
#include "accepted_findings.h"

#include "errors.h"
#include "errors.h"
#include "format.h"
#include "json_text.h"
#include "platform.h"
#include "whole_file.h"
#include "whole_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <algorithm>
#include <tuple>

namespace tabrix {

namespace {

// The members of an entry in the order the file shows them.
struct Member {
    const char *name;
    // Exactly one of the two pointers is set in each row: `field` for a member of the entry
    // itself, `keyField` for one inside its key. fieldOf relies on this.
    QString AcceptedEntry::*field;
    QString FindingKey::*keyField;
    bool required;
};
const Member kMembers[] = {
    {"form", nullptr, &FindingKey::form, true},    {"workbook", nullptr, &FindingKey::workbook, true},
    {"sheet", nullptr, &FindingKey::sheet, true},  {"text", nullptr, &FindingKey::text, true},
    {"reason", &AcceptedEntry::reason, nullptr, false}, {"when", &AcceptedEntry::when, nullptr, false},
    {"who", &AcceptedEntry::who, nullptr, false},
};

QString &fieldOf(AcceptedEntry &entry, const Member &m)
{
    return m.field ? entry.*m.field : entry.key.*m.keyField;
}

// The comparison is exact and case-sensitive; null means a name outside the table, which
// parseEntry turns into a refusal.
const Member *memberNamed(const QString &name)
{
    for (const Member &m : kMembers)
        if (name == QLatin1String(m.name))
            return &m;
    return nullptr;
}

// A tuple of references into `e`, so it must not outlive the entry. It covers all seven fields:
// entries that compare equal here are identical, and their relative order cannot show in the file.
auto sortKey(const AcceptedEntry &e)
{
    return std::tie(e.key.form, e.key.workbook, e.key.sheet, e.key.text, e.when, e.reason, e.who);
}

// Reads one entry; a member the program does not know, or of another type,
// makes the whole file unreadable rather than dropped when it is written.
std::optional<AcceptedEntry> parseEntry(const QJsonValue &value, int index, QString *problem)
{
    // Entries are numbered from 1 for people, so index 0 is reported as entry 1.
    const auto fail = [&](const QString &why) {
        *problem = QStringLiteral("第%1条%2").arg(index + 1).arg(why);
        return std::nullopt;
    };
    if (!value.isObject())
        return fail(QStringLiteral("不是对象"));
    const QJsonObject object = value.toObject();
    AcceptedEntry entry;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const Member *m = memberNamed(it.key());
        if (!m)
            return fail(QStringLiteral("有未知的成员“%1”").arg(it.key()));
        if (!it.value().isString())
            return fail(QStringLiteral("的“%1”不是文字").arg(it.key()));
        fieldOf(entry, *m) = it.value().toString();
    }
    // Presence is what counts: a required member may hold the empty text, as `sheet` does for a
    // finding about the whole workbook.
    for (const Member &m : kMembers)
        if (m.required && !object.contains(QLatin1String(m.name)))
            return fail(QStringLiteral("缺少“%1”").arg(QLatin1String(m.name)));
    return entry;
}

} // namespace

bool operator<(const FindingKey &a, const FindingKey &b)
{
    return std::tie(a.form, a.workbook, a.sheet, a.text) < std::tie(b.form, b.workbook, b.sheet, b.text);
}

FindingKey Finding::key() const
{
    // Dropping the folder lets the key match again after the checked folder has been moved.
    return {form, QFileInfo(place.workbook).fileName(), place.hasSheet() ? place.sheet : QString(), text};
}

QString accepted_file_for(const QString &checkedPath)
{
    const QFileInfo info(checkedPath);
    // A path that is not an existing folder is taken as a workbook, and its parent folder is used.
    const QString folder = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    return platform::native_path(QDir(folder).filePath(QLatin1String(kAcceptedFileName)));
}

std::optional<std::vector<AcceptedEntry>> parse_accepted(const QByteArray &contents, QString *problem)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(contents, &error);
    if (error.error != QJsonParseError::NoError) {
        *problem = QStringLiteral("不是JSON（第%1个字节处：%2）").arg(error.offset + 1).arg(error.errorString());
        return std::nullopt;
    }
    const QJsonObject root = document.object();
    // Members beside the list are refused, since accepted_json would not write them back.
    if (!document.isObject() || root.size() != 1 || !root.value(QLatin1String("accepted")).isArray()) {
        *problem = QStringLiteral("应为只有“accepted”列表的对象");
        return std::nullopt;
    }
    const QJsonArray list = root.value(QLatin1String("accepted")).toArray();
    std::vector<AcceptedEntry> entries;
    entries.reserve(std::size_t(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        std::optional<AcceptedEntry> entry = parseEntry(list[i], i, problem);
        if (!entry)
            return std::nullopt;
        entries.push_back(std::move(*entry));
    }
    return entries;
}

QByteArray accepted_json(std::vector<AcceptedEntry> entries)
{
    // `entries` is the function's own copy: sorting leaves the caller's list alone, and fieldOf
    // needs entries that are not const.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const AcceptedEntry &a, const AcceptedEntry &b) { return sortKey(a) < sortKey(b); });
    // One entry per line: adding or removing one changes one line of a diff.
    std::string out = "{\n  \"accepted\": [";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        out += i == 0 ? "\n    {" : ",\n    {";
        for (const Member &m : kMembers) {
            if (&m != kMembers)
                out += ", ";
            out += '"';
            out += m.name;
            out += "\": ";
            appendJsonString(out, fieldOf(entries[i], m));
        }
        out += '}';
    }
    out += entries.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return QByteArray::fromStdString(out);
}

AcceptedLoad load_accepted(const QString &file)
{
    AcceptedLoad load;
    QFile in(file);
    // A missing file is no damage: there are no entries and no problem, so damaged() stays false.
    if (!in.exists())
        return load;
    if (!QFileInfo(file).isFile()) {
        load.problem = QStringLiteral("不是文件");
    } else if (in.size() > kMaxAcceptedFileSize) {
        load.problem = QStringLiteral("超过%1 MB").arg(kMaxAcceptedFileSize >> 20);
    } else if (!in.open(QIODevice::ReadOnly)) {
        load.problem = QStringLiteral("无法打开（%1）").arg(in.errorString());
    } else {
        // Asks for one byte over the limit, so a file that grew after the size check shows as too
        // large instead of being cut off and parsed.
        const QByteArray contents = in.read(kMaxAcceptedFileSize + 1);
        if (contents.size() > kMaxAcceptedFileSize)
            load.problem = QStringLiteral("超过%1 MB").arg(kMaxAcceptedFileSize >> 20);
        else if (std::optional<std::vector<AcceptedEntry>> entries = parse_accepted(contents, &load.problem))
            load.entries = std::move(*entries);
    }
    return load;
}

bool save_accepted(const QString &file, const std::vector<AcceptedEntry> &entries, QString *problem)
{
    // Written whole: a failed save leaves the earlier file as it was, and a
    // link of that name is replaced, never written through.
    const QByteArray contents = accepted_json(entries);
    problem->clear();
    try {
        write_whole_file(file, AtExistingName::Replace, [&](const QString &scratch) {
            QFile out(scratch);
            // Comparing the size catches a short write, and flush brings out errors of data still
            // held in QFile's buffer before success is reported.
            if (out.open(QIODevice::WriteOnly) && out.write(contents) == contents.size() && out.flush())
                return true;
            throw Failure(out.errorString());
        });
        return true;
    } catch (const Failure &f) {
        *problem = f.description();
        return false;
    }
}

AcceptedEntry accept_now(const Finding &finding, const QString &reason)
{
    // Qt's ISO format writes no offset for a plain local time, so the time is first restated with
    // its offset from UTC fixed.
    const QDateTime now = QDateTime::currentDateTime();
    return {finding.key(), reason, now.toOffsetFromUtc(now.offsetFromUtc()).toString(Qt::ISODate),
            platform::user_name()};
}

QString damaged_accepted_line(const QString &file, const QString &problem)
{
    return one_line(QStringLiteral("无法读取已接受的问题文件'%1'：%2；本次所有问题都按新问题显示，该文件不会被改写")
                        .arg(platform::native_path(file), problem));
}

AcceptedMatcher::AcceptedMatcher(const std::vector<AcceptedEntry> &entries)
{
    // Entries that differ in reason, time or user but share a key add up.
    for (const AcceptedEntry &e : entries)
        ++left_[e.key];
}

bool AcceptedMatcher::take(const FindingKey &key)
{
    const auto it = left_.find(key);
    // A used-up key stays in the map with count 0, so zero is refused like a missing key. With two
    // entries for a key, the first two calls return true and the third false.
    if (it == left_.end() || it->second == 0)
        return false;
    --it->second;
    return true;
}

std::vector<FindingKey> AcceptedMatcher::unused(const std::vector<QString> &workbooks) const
{
    std::vector<FindingKey> keys;
    for (const auto &[key, count] : left_) {
        if (std::find(workbooks.begin(), workbooks.end(), key.workbook) == workbooks.end())
            continue;
        // A count of 0 inserts nothing, a count of 2 lists the key twice. The map's order leaves
        // the result sorted by key.
        keys.insert(keys.end(), std::size_t(count), key);
    }
    return keys;
}

} // namespace tabrix
