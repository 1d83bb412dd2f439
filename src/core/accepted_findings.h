#pragma once
// Accepted findings: findings that the payload experts looked at and left as
// they stand. They live in `tabrix-accepted.json` in the checked folder (for
// one workbook, beside it), a file people keep with the IDS and compare in
// version control: one entry per line, in a stable order.
//
// A finding is known by its form, workbook file name, sheet name and text,
// never by its row: a workbook saved again by another writer, or with rows
// changed elsewhere, keeps its accepted findings, and a finding whose text
// changed is new. Identical findings are matched by count.
#include "report.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace tabrix {

inline constexpr char kAcceptedFileName[] = "tabrix-accepted.json";
// Larger files are not read: no accepted file of a real IDS comes near.
inline constexpr qint64 kMaxAcceptedFileSize = qint64(32) << 20;

struct FindingKey {
    QString form;     // "25", "27.1", …; "" when the run could not tell
    QString workbook; // the workbook's file name, without its folder
    QString sheet;    // "" for a finding about the whole workbook
    QString text;     // as a person reads it (--json's text)

    friend bool operator==(const FindingKey &, const FindingKey &) = default;
    friend bool operator<(const FindingKey &a, const FindingKey &b);
};

// A report line that speaks of a workbook: one finding of a run.
struct Finding {
    QString form;
    Place place;
    QString text;   // as a person reads it
    QString markup; // as written
    bool accepted = false;

    FindingKey key() const;
};

// A line is a finding when its place names a workbook; banners, tables and
// closing lines carry no place.
inline bool is_finding_place(const Place &place) { return !place.workbook.isEmpty(); }

struct AcceptedEntry {
    FindingKey key;
    QString reason;
    QString when; // local time with its offset, "2027-01-02T11:04:05+08:00"
    QString who;  // the system's user name

    friend bool operator==(const AcceptedEntry &, const AcceptedEntry &) = default;
};

// The accepted file that belongs to a checked folder or workbook.
QString accepted_file_for(const QString &checkedPath);

// The entries of a file's contents; nothing, with `problem` set to one
// line, when the contents are not an accepted file.
std::optional<std::vector<AcceptedEntry>> parse_accepted(const QByteArray &contents, QString *problem);
// The file's contents for these entries, sorted.
QByteArray accepted_json(std::vector<AcceptedEntry> entries);

struct AcceptedLoad {
    std::vector<AcceptedEntry> entries;
    // One line when the file exists but cannot be read as an accepted file;
    // such a file must not be written over.
    QString problem;
    bool damaged() const { return !problem.isEmpty(); }
};
// Reads the accepted file at `file`; a missing file holds no entries.
AcceptedLoad load_accepted(const QString &file);
// Writes the file whole, in a scratch file beside it renamed over it (a
// link of that name is replaced, its target never written). Returns false
// with `problem` set when it could not.
bool save_accepted(const QString &file, const std::vector<AcceptedEntry> &entries, QString *problem);

// An entry accepting `finding` now, by this system's user.
AcceptedEntry accept_now(const Finding &finding, const QString &reason);

// The problem line of a damaged accepted file, the same everywhere.
QString damaged_accepted_line(const QString &file, const QString &problem);

// Hands out accepted entries to findings, one entry per finding.
class AcceptedMatcher {
public:
    explicit AcceptedMatcher(const std::vector<AcceptedEntry> &entries);
    // True, using up one entry, when an entry not yet used accepts `key`.
    bool take(const FindingKey &key);
    // The keys of the entries not used that belong to the workbooks named
    // (file names), each as often as it is left.
    std::vector<FindingKey> unused(const std::vector<QString> &workbooks) const;

private:
    std::map<FindingKey, int> left_;
};

} // namespace tabrix
