#pragma once
// What changed between two versions of an IDS: the records of each form in
// an old and a new version (two folders, or two workbooks of one form),
// matched by the codes that identify them, and every difference between
// them with its place on both sides.
//
// Values are compared as cell texts, exactly as the checks read them, so a
// re-save that changes nothing a check would see shows no difference.
#include "check_context.h"
#include "report.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tabrix::diff {

enum class Change { Added, Removed, Changed, Moved };

// "added", "removed", "changed", "moved": the names scripts see.
QString changeName(Change change);

struct Difference {
    QString form;   // "25", "27.1", ...
    Change change;
    // The record's identity as a person reads it: its code, within its
    // packet or command where it belongs to one ("P01 › TMZ105/1"), with a
    // note where codes repeat or a sheet holds none.
    QString key;
    // Changed: the field (column label or header field) and both texts.
    // A field that only one version has is null on the other side.
    std::optional<QString> field;
    std::optional<QString> oldText;
    std::optional<QString> newText;
    // The record (added, removed, moved) or the field's cell (changed) in
    // each version; null on the side that lacks it.
    std::optional<Place> oldPlace;
    std::optional<Place> newPlace;
};

// The line a person reads for one difference, without its places, e.g.
// "修改 'TMZ105/1' 的转换公式：'y=x' → 'y=2*x'". Texts are as in the cells.
QString describe(const Difference &difference);

// The heading of a form's group of differences: "25单".
QString formHeading(const QString &form);

struct VersionDiff {
    // Form by form (in the order of the form numbers, as the found-forms
    // table lists them), each form's records in the order of the new
    // version, removed records where they stood in the old one.
    std::vector<Difference> differences;
};

// Compares two versions. Both paths must be folders, or both workbooks of
// the same form; anything else, and an unreadable workbook, throws Failure
// with its description. Looks at stop requests (RunStopped).
VersionDiff diff_versions(const QString &oldPath, const QString &newPath);

// Compares versions already read: their workbooks by form. Forms without a
// known layout are left out.
VersionDiff diff_workbooks(const FormWorkbooks &oldForms, const FormWorkbooks &newForms);

} // namespace tabrix::diff
