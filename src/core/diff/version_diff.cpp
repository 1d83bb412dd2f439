/*
 * Compares two versions of a set of forms and lists the differences in an order a person can
 * follow. The public functions turn their input into two Version values, and compareVersions()
 * reads both sides of the forms in parallel, runs a FormComparison on each form and joins the
 * results in form order. Within a form, records are paired by key and occurrence; unpaired ones
 * become added or removed, and paired ones are compared field by field, then by place. The
 * comparison holds references to the two sides, so these must outlive it.
 */
#include "diff/version_diff.h"

#include "diff/form_records.h"
#include "background_release.h"
#include "errors.h"
#include "form_sheets.h"
#include "folder_scan.h"
#include "ordered_work.h"
#include "stop.h"

#include <QFileInfo>
#include <QHash>
#include <memory>

namespace tabrix::diff {

namespace {

// A missing field and an empty cell stay distinguishable: null gives the note, while an empty text
// gives a pair of quotes with nothing between them.
QString quoted(const std::optional<QString> &text)
{
    return text ? QStringLiteral("'") + *text + QStringLiteral("'") : QStringLiteral("（无此项）");
}

// Where a record stands, as the moved lines say it: "接口数据单25 (2) 第14行".
QString standing(const std::optional<Place> &place)
{
    // No place at all gives a fixed note; a place without a positive row is shown by its sheet
    // alone.
    if (!place)
        return QStringLiteral("（无）");
    if (place->row > 0)
        return place->sheet + QStringLiteral(" ") + place->cellName();
    return place->sheet;
}

} // namespace

QString changeName(Change change)
{
    switch (change) {
    case Change::Added: return QStringLiteral("added");
    case Change::Removed: return QStringLiteral("removed");
    case Change::Changed: return QStringLiteral("changed");
    // Leaving the switch here gives the function a return on all paths without a default label, so
    // compilers can still warn when a new Change value is not handled.
    case Change::Moved: break;
    }
    return QStringLiteral("moved");
}

QString describe(const Difference &d)
{
    const QString key = QStringLiteral("'") + d.key + QStringLiteral("'");
    switch (d.change) {
    case Change::Added: return QStringLiteral("新增 ") + key;
    case Change::Removed: return QStringLiteral("删除 ") + key;
    case Change::Changed:
        // One arg() call with all the texts substitutes them in a single pass. Chained calls would
        // replace a "%1" or "%2" that happens to stand in a cell text.
        return QStringLiteral("修改 %1 的%2：%3 → %4")
            .arg(key, d.field.value_or(QString()), quoted(d.oldText), quoted(d.newText));
    case Change::Moved: break;
    }
    return QStringLiteral("移动 %1：%2 → %3").arg(key, standing(d.oldPlace), standing(d.newPlace));
}

QString formHeading(const QString &form)
{
    return form + QStringLiteral("单");
}

namespace {

// One version of one form: its workbook (for places) and its records.
struct FormSide {
    // Must not be null once there are records, since place() dereferences it.
    std::shared_ptr<const Workbook> workbook;
    std::vector<FormRecord> records;

    Place place(int sheet, CellRef cell) const { return sheetPlace(*workbook, sheet).at(cell); }
    Place place(const FormRecord &r) const { return place(r.sheet, r.at); }
};

// Records with one key, in order: the n-th of the old version is matched
// with the n-th of the new one.
using Occurrences = QHash<QString, std::vector<int>>;

// The records of one version by key, and which occurrence of its key each
// record is (1-based).
struct KeyedRecords {
    Occurrences byKey;
    // Parallel to the records: keys A, B, A give the occurrences 1, 1, 2, while byKey holds A with
    // indexes 0 and 2 and B with index 1.
    std::vector<int> occurrence;
};

KeyedRecords keyedRecords(const std::vector<FormRecord> &records)
{
    KeyedRecords out;
    out.byKey.reserve(qsizetype(records.size()));
    out.occurrence.reserve(records.size());
    for (int i = 0; i < int(records.size()); ++i) {
        // The reference is used only until the next pass, because inserting another key may move
        // the values of the hash.
        std::vector<int> &same = out.byKey[records[std::size_t(i)].key];
        same.push_back(i);
        out.occurrence.push_back(int(same.size()));
    }
    return out;
}

int countOf(const Occurrences &occurrences, const QString &key)
{
    const auto it = occurrences.constFind(key);
    return it == occurrences.cend() ? 0 : int(it->size());
}

// Compares the records of one form in two versions.
class FormComparison {
public:
    FormComparison(const QString &form, const FormSide &oldSide, const FormSide &newSide)
        : form_(form), old_(oldSide), new_(newSide), oldKeys_(keyedRecords(oldSide.records)),
          newKeys_(keyedRecords(newSide.records))
    {
    }

    // Meant to be called once per object, since the result is moved out of out_. Example: old A,
    // B, C against new A, C. B is unmatched and the matched record before it is new record 0, so B
    // goes into removedAfter[1] and is reported after A and before C.
    std::vector<Difference> run()
    {
        // Has to come first: it also fills newMatch_, which emitNewRecord() reads.
        const std::vector<int> oldMatch = matchOldRecords();
        // Removed records follow the new record matched with the nearest
        // matched record before them in the old version (-1: before all).
        std::vector<std::vector<int>> removedAfter(new_.records.size() + 1);
        // Slots are shifted by one so that -1, no matched record yet, falls into slot 0; the
        // vector has one slot more than there are new records for this reason.
        int anchor = -1;
        for (int i = 0; i < int(old_.records.size()); ++i) {
            if (oldMatch[std::size_t(i)] >= 0)
                anchor = oldMatch[std::size_t(i)];
            else
                removedAfter[std::size_t(anchor + 1)].push_back(i);
        }
        emitRemoved(removedAfter[0]);
        for (int j = 0; j < int(new_.records.size()); ++j) {
            stopNowAndThen(j);
            emitNewRecord(j);
            emitRemoved(removedAfter[std::size_t(j + 1)]);
        }
        return std::move(out_);
    }

private:
    // For each old record, the new record it is matched with, or -1; and
    // for each new record the old one (newMatch_).
    std::vector<int> matchOldRecords()
    {
        std::vector<int> oldMatch(old_.records.size(), -1);
        newMatch_.assign(new_.records.size(), -1);
        // The hash is walked in no particular order, which does no harm: results are stored by
        // record index, and a record belongs to one key only.
        for (auto it = newKeys_.byKey.cbegin(); it != newKeys_.byKey.cend(); ++it) {
            const auto old = oldKeys_.byKey.constFind(it.key());
            if (old == oldKeys_.byKey.cend())
                continue;
            // Surplus occurrences keep -1. With three old records and two new ones under one key,
            // the first two pairs are matched and the third old record is reported as removed.
            const std::size_t pairs = std::min(it->size(), old->size());
            for (std::size_t n = 0; n < pairs; ++n) {
                newMatch_[std::size_t((*it)[n])] = (*old)[n];
                oldMatch[std::size_t((*old)[n])] = (*it)[n];
            }
        }
        return oldMatch;
    }

    // The key shown: a code that repeats in either version says which of
    // its records is meant.
    QString shownKey(const std::vector<FormRecord> &records, const KeyedRecords &keyed, int index) const
    {
        // The larger count of the two versions decides, so both sides use the same style of key.
        // If X stands twice in the old version and once in the new one, the new record is shown as
        // number 1 and the removed one as number 2. The index and the occurrences passed in must
        // belong to the same version as the records.
        const QString &key = records[std::size_t(index)].key;
        if (std::max(countOf(oldKeys_.byKey, key), countOf(newKeys_.byKey, key)) < 2)
            return key;
        return key + QStringLiteral("（重复代号，第%1个）").arg(keyed.occurrence[std::size_t(index)]);
    }

    void emitRemoved(const std::vector<int> &removed)
    {
        for (int i : removed) {
            const FormRecord &r = old_.records[std::size_t(i)];
            // The braces follow the member order of Difference: field, old text and new text stay
            // null, then come the old place and a null new place.
            out_.push_back({form_, Change::Removed, shownKey(old_.records, oldKeys_, i), {}, {}, {},
                            old_.place(r), {}});
        }
    }

    // Reports a new record as added, as changed or as moved, or not at all when nothing differs. A
    // record that was both changed and moved gets only its changed fields, whose places already
    // show both positions.
    void emitNewRecord(int j)
    {
        const FormRecord &now = new_.records[std::size_t(j)];
        const QString key = shownKey(new_.records, newKeys_, j);
        const int i = newMatch_[std::size_t(j)];
        if (i < 0) {
            out_.push_back({form_, Change::Added, key, {}, {}, {}, {}, new_.place(now)});
            return;
        }
        const FormRecord &before = old_.records[std::size_t(i)];
        if (emitChangedFields(key, before, now))
            return;
        const Place was = old_.place(before);
        const Place is = new_.place(now);
        // The column is not compared. A row inserted above a table record shifts its row number,
        // so an otherwise equal record counts as moved.
        if (was.sheet != is.sheet || was.row != is.row)
            out_.push_back({form_, Change::Moved, key, {}, {}, {}, was, is});
    }

    // The fields whose texts differ, in the new record's order, then the
    // fields that only the old record has. True when any differs.
    bool emitChangedFields(const QString &key, const FormRecord &before, const FormRecord &now)
    {
        // Remembered because out_ already holds the differences of earlier records; growth beyond
        // this size means that this record differs.
        const std::size_t emitted = out_.size();
        const auto changed = [&](const RecordField *was, const RecordField *is) {
            // At least one of the two pointers must be set. The new field gives the name when both
            // exist.
            const RecordField &named = is ? *is : *was;
            Difference d{form_, Change::Changed, key, named.name, {}, {}, {}, {}};
            if (was) {
                d.oldText = was->text;
                d.oldPlace = old_.place(before.sheet, was->cell);
            }
            if (is) {
                d.newText = is->text;
                d.newPlace = new_.place(now.sheet, is->cell);
            }
            out_.push_back(std::move(d));
        };
        // With equal names in equal order, fields pair up by position and no hash has to be built
        // for the record.
        if (sameFieldNames(before, now)) {
            for (std::size_t f = 0; f < now.fields.size(); ++f)
                if (before.fields[f].text != now.fields[f].text)
                    changed(&before.fields[f], &now.fields[f]);
            return out_.size() > emitted;
        }
        // Holds pointers into the old record's fields, which stay unchanged during the comparison.
        QHash<QString, const RecordField *> oldFields;
        for (const RecordField &f : before.fields)
            oldFields.insert(f.name, &f);
        for (const RecordField &f : now.fields) {
            // take() removes what it finds, so the hash ends up with the fields only the old
            // record has; for an unknown name it returns a null pointer. Old a, b against new b, c
            // compares b, reports c without an old text, and leaves a for the last loop.
            const RecordField *was = oldFields.take(f.name);
            if (!was || was->text != f.text)
                changed(was, &f);
        }
        // Walks the old fields rather than the hash, whose order is arbitrary, so that the output
        // order is repeatable.
        for (const RecordField &f : before.fields)
            if (oldFields.contains(f.name))
                changed(&f, nullptr);
        return out_.size() > emitted;
    }

    // Order counts here. Columns that merely changed places give false, and the pairing by name
    // then finds no difference in them.
    static bool sameFieldNames(const FormRecord &a, const FormRecord &b)
    {
        if (a.fields.size() != b.fields.size())
            return false;
        for (std::size_t f = 0; f < a.fields.size(); ++f)
            if (a.fields[f].name != b.fields[f].name)
                return false;
        return true;
    }

    static void stopNowAndThen(int j)
    {
        // True for the first record too, so a stop requested earlier is noticed even in a short
        // form.
        if (j % 4096 == 0)
            stop_point();
    }

    QString form_;
    // References, not copies: both sides must stay alive and in place until run() has returned.
    const FormSide &old_;
    const FormSide &new_;
    KeyedRecords oldKeys_;
    KeyedRecords newKeys_;
    std::vector<int> newMatch_;
    std::vector<Difference> out_;
};

// One version: its workbooks by form.
struct Version {
    FormWorkbooks workbooks;
};

// Declared ahead because diff_versions() and diff_workbooks() call it before its definition in the
// reopened unnamed namespace below.
VersionDiff compareVersions(const Version &oldVersion, const Version &newVersion);

Version readVersion(const QString &path)
{
    if (QFileInfo(path).isDir())
        return {read_folder(path).workbooks};
    const QString absolute = native_absolute_path(QFileInfo(path));
    auto wb = share_workbook(loadWorkbook(absolute));
    const std::optional<QString> form = wb->formNumber();
    // Workbooks are stored and matched by form number, so one without a number cannot take part.
    if (!form)
        throw Failure(QStringLiteral("无法从'%1'的第一个工作表名称确定单号").arg(absolute));
    return {FormWorkbooks{{*form, std::move(wb)}}};
}

// Both folders, or both workbooks.
void requireSameKind(const QString &oldPath, const QString &newPath)
{
    // A path that does not exist is not a directory either, so it passes as a workbook here and is
    // left to the loading step.
    if (QFileInfo(oldPath).isDir() != QFileInfo(newPath).isDir())
        throw Failure(QStringLiteral("只能对比两个文件夹或同一单的两个工作簿：'%1'与'%2'").arg(oldPath, newPath));
}

// Two workbooks must hold one form.
void requireSameForm(const QString &oldPath, const QString &newPath, const Version &oldVersion,
                     const Version &newVersion)
{
    // Testing the old path is enough, because requireSameKind() has already run. For a single
    // workbook readVersion() returns exactly one entry, which makes begin() valid; a folder may
    // give none.
    if (!QFileInfo(oldPath).isDir() && oldVersion.workbooks.begin()->first != newVersion.workbooks.begin()->first)
        throw Failure(QStringLiteral("两个工作簿不是同一单：'%1'是%2单，'%3'是%4单")
                          .arg(oldPath, oldVersion.workbooks.begin()->first, newPath,
                               newVersion.workbooks.begin()->first));
}

// The forms of either version that can be compared, in form order.
QStringList formsOf(const Version &a, const Version &b)
{
    // The map serves as a sorted set: a form found in both versions is listed once, and one found
    // in only one version is kept.
    std::map<QString, bool> forms;
    for (const Version *v : {&a, &b})
        for (const auto &[form, wb] : v->workbooks)
            if (comparableForm(form))
                forms[form] = true;
    QStringList out;
    for (const auto &[form, unused] : forms)
        out << form;
    return out;
}

FormSide sideOf(const Version &version, const QString &form)
{
    const auto it = version.workbooks.find(form);
    // A form missing from this version becomes a side without records, so the other side's records
    // all come out as added or removed. The empty workbook keeps the pointer valid.
    if (it == version.workbooks.end())
        return {std::make_shared<const Workbook>(), {}};
    return {it->second, readFormRecords(form, *it->second)};
}

} // namespace

VersionDiff diff_versions(const QString &oldPath, const QString &newPath)
{
    // The kinds are tested before anything is read; the form numbers can only be compared once
    // both workbooks are loaded.
    requireSameKind(oldPath, newPath);
    const Version oldVersion = readVersion(oldPath);
    const Version newVersion = readVersion(newPath);
    requireSameForm(oldPath, newPath, oldVersion, newVersion);
    return compareVersions(oldVersion, newVersion);
}

VersionDiff diff_workbooks(const FormWorkbooks &oldForms, const FormWorkbooks &newForms)
{
    return compareVersions({oldForms}, {newForms});
}

namespace {

VersionDiff compareVersions(const Version &oldVersion, const Version &newVersion)
{
    // Being const matters: operator[] on a non-const list may detach, which the parallel tasks
    // below must not do.
    const QStringList forms = formsOf(oldVersion, newVersion);

    // Each form's two sides are read, then compared, on all cores.
    std::vector<FormSide> sides(std::size_t(forms.size()) * 2);
    // Even slots hold the old side and odd ones the new side: index 3 is the new side of form 1.
    // The vector has its full size beforehand and a task writes only its own slot, so no lock is
    // needed.
    for_each_index(int(sides.size()), [&](int i) {
        stop_point();
        const Version &version = i % 2 == 0 ? oldVersion : newVersion;
        sides[std::size_t(i)] = sideOf(version, forms[i / 2]);
    });
    std::vector<std::vector<Difference>> perForm(std::size_t(forms.size()));
    // A second pass, because a comparison needs both sides of its form complete.
    for_each_index(int(forms.size()), [&](int f) {
        perForm[std::size_t(f)] =
            FormComparison(forms[f], sides[std::size_t(f) * 2], sides[std::size_t(f) * 2 + 1]).run();
    });

    VersionDiff out;
    // Joining by form index keeps the output order independent of which task finished first.
    for (std::vector<Difference> &differences : perForm)
        std::move(differences.begin(), differences.end(), std::back_inserter(out.differences));
    return out;
}

} // namespace

} // namespace tabrix::diff
