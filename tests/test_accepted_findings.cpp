// Accepted findings: the file people keep with the IDS (reading, writing,
// what counts as damaged), matching findings by count, and telling a run's
// findings from its other lines.
#include "accepted_findings.h"
#include "findings_sink.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tabrix;
using tabrix::test::RecordingSink;

namespace {

// The reason, the name and the default time are fixed, so two entries built from the same four
// texts compare equal. The round-trip checks rely on that, and so do the duplicates handed to the
// matcher.
AcceptedEntry entry(const QString &form, const QString &workbook, const QString &sheet, const QString &text,
                    const QString &when = QStringLiteral("2027-01-02T10:00:00+08:00"))
{
    return {{form, workbook, sheet, text}, QStringLiteral("可以"), when, QStringLiteral("zhang")};
}

// Rows count from 1 and columns from 0: row 13 with column 25 is read back as cell Z13 further
// down. A column of -1 stands for no column. The 0 marks a place on a sheet, where a line about
// the whole workbook passes -1.
Place sheetPlace(const QString &workbook, const QString &sheet, int row, int column = -1)
{
    return Place{workbook, sheet, 0, row, column};
}

} // namespace

// Sorting goes by the identity first and the time last. Entries 0 to 3 come out as 3, 2, 1, 0, so
// the reversed copy is already in file order while the original is fully out of order.
TEST(AcceptedFile, WritesOneEntryPerLineInAStableOrder)
{
    // The order written does not depend on the order accepted.
    const std::vector<AcceptedEntry> entries = {
        entry("31", "31.xls", "s1", "b"),
        entry("25", "25.xls", "s2", "引号\"与\\和\n换行"),
        entry("25", "25.xls", "s1", "a", "2027-01-03T00:00:00Z"),
        entry("25", "25.xls", "s1", "a", "2027-01-01T00:00:00Z"),
    };
    std::vector<AcceptedEntry> reversed(entries.rbegin(), entries.rend());
    const QByteArray json = accepted_json(entries);
    EXPECT_EQ(json, accepted_json(reversed));
    // The count of nine also proves that the line break inside the second entry's text is written
    // escaped. A raw one would split that entry and give ten pieces. The last piece is empty
    // because the file ends with a line break.
    const QList<QByteArray> lines = json.split('\n');
    ASSERT_EQ(lines.size(), 9); // brace, list, four entries, list end, brace, ""
    EXPECT_EQ(lines[0], "{");
    EXPECT_EQ(lines[1], "  \"accepted\": [");
    EXPECT_TRUE(lines[2].startsWith("    {\"form\": \"25\", \"workbook\": \"25.xls\", \"sheet\": \"s1\", \"text\": \"a\""));
    // These two entries share form, workbook, sheet and text, so the time alone decides: 1 January
    // goes first although 3 January was handed in first.
    EXPECT_TRUE(lines[2].contains("2027-01-01T00:00:00Z"));
    EXPECT_TRUE(lines[3].contains("2027-01-03T00:00:00Z"));
    EXPECT_TRUE(lines[5].contains("\"form\": \"31\""));
    EXPECT_EQ(lines[6], "  ]");

    QString problem;
    const auto back = parse_accepted(json, &problem);
    ASSERT_TRUE(back.has_value()) << problem.toStdString();
    ASSERT_EQ(back->size(), entries.size());
    // Position 2 follows the two "a" entries in the written order, which is where entries[1] with
    // sheet s2 lands.
    EXPECT_EQ((*back)[2], entries[1]); // text with quotes, backslash and line break survives
    EXPECT_EQ(accepted_json({}), "{\n  \"accepted\": []\n}\n");
    ASSERT_TRUE(parse_accepted(accepted_json({}), &problem).has_value());
}

TEST(AcceptedFile, AnythingButAnAcceptedFileIsDamaged)
{
    // The cases work inwards: text that is not complete JSON, a wrong root, a missing or wrong
    // list, an extra member beside the list, and then faults inside an entry. The last entry has
    // all four identity texts in order, so the unknown member alone makes it damaged.
    const char *damaged[] = {
        "",
        "{\"accepted\": [",
        "[]",
        "{}",
        "{\"accepted\": {}}",
        "{\"accepted\": [], \"more\": 1}",
        "{\"accepted\": [1]}",
        "{\"accepted\": [{\"form\": \"25\", \"workbook\": \"a.xls\", \"sheet\": \"s\"}]}",       // no text
        "{\"accepted\": [{\"form\": 25, \"workbook\": \"a.xls\", \"sheet\": \"s\", \"text\": \"t\"}]}", // a number
        // A member this program does not know would be lost when it writes
        // the file again: the file is left alone instead.
        "{\"accepted\": [{\"form\": \"25\", \"workbook\": \"a.xls\", \"sheet\": \"s\", \"text\": \"t\", \"note\": \"x\"}]}",
    };
    for (const char *contents : damaged) {
        SCOPED_TRACE(contents);
        QString problem;
        EXPECT_FALSE(parse_accepted(QByteArray(contents), &problem).has_value());
        EXPECT_FALSE(problem.isEmpty());
        // The problem is later put into the one line that damaged_accepted_line builds, so it must
        // not bring a line break along.
        EXPECT_FALSE(problem.contains('\n'));
    }
    QString problem;
    // The counterpart of the table: four identity texts are enough, and reason, time and name may
    // be left out. The sheet may be empty but must be there, since a finding about a whole
    // workbook has an empty sheet in its key.
    const auto minimal = parse_accepted(
        R"({"accepted": [{"form": "25", "workbook": "a.xls", "sheet": "", "text": "t"}]})", &problem);
    ASSERT_TRUE(minimal.has_value());
    EXPECT_EQ(minimal->front().reason, QString());
}

TEST(AcceptedFile, LoadingAndSavingLeaveADamagedFileAsItIs)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(kAcceptedFileName);
    EXPECT_FALSE(load_accepted(file).damaged()); // none yet: nothing accepted
    EXPECT_TRUE(load_accepted(file).entries.empty());

    const std::vector<AcceptedEntry> entries = {entry("25", "25.xls", "s", "t")};
    QString problem;
    ASSERT_TRUE(save_accepted(file, entries, &problem)) << problem.toStdString();
    EXPECT_EQ(load_accepted(file).entries, entries);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{kAcceptedFileName}); // no temporary left

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("{\"accepted\": [ oops");
    f.close();
    // Entries are empty both for a missing file and for a damaged one. Code that means to write
    // the file again has to ask damaged() first, or it would replace contents it could not read.
    const AcceptedLoad load = load_accepted(file);
    EXPECT_TRUE(load.damaged());
    EXPECT_TRUE(load.entries.empty());
    EXPECT_TRUE(damaged_accepted_line(file, load.problem).contains(QDir::toNativeSeparators(file)));

    // A folder under that name exists but cannot be read as a file. It has to count as damaged and
    // not as "none yet", which would look like an empty list.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.json"));
    EXPECT_TRUE(load_accepted(dir.filePath("folder.json")).damaged());
}

TEST(AcceptedFile, SavingOverALinkReplacesTheLinkNotWhatItPointsTo)
{
    if (!test::canMakeSymbolicLinks())
        GTEST_SKIP() << "no symbolic links can be made here";
    QTemporaryDir dir;
    const QString file = dir.filePath(kAcceptedFileName);
    const QString other = dir.filePath("other.json");
    {
        // The block closes the file, and so writes its contents out, before the link is made and
        // the target is read. The contents are broken on purpose: if saving went through the link,
        // the target would turn readable and the last check would fail.
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"accepted\": [ oops");
    }
    ASSERT_TRUE(test::makeSymbolicLink(other, file));
    const std::vector<AcceptedEntry> entries = {entry("25", "25.xls", "s", "t")};
    QString problem;
    ASSERT_TRUE(save_accepted(file, entries, &problem)) << problem.toStdString();
    EXPECT_FALSE(QFileInfo(file).isSymLink());
    EXPECT_EQ(load_accepted(file).entries, entries);
    EXPECT_TRUE(load_accepted(other).damaged()) << "the link's target is left as it was";
}

TEST(AcceptedFile, BelongsToTheFolderOrBesideTheWorkbook)
{
    QTemporaryDir dir;
    const QString workbook = dir.filePath("25.xls");
    // An empty file is enough, as the test asks for nothing but the path. The temporary QFile
    // creates it and closes it at the end of the statement.
    QFile(workbook).open(QIODevice::WriteOnly);
    const QString expected = QDir::toNativeSeparators(dir.filePath(kAcceptedFileName));
    EXPECT_EQ(accepted_file_for(dir.path()), expected);
    EXPECT_EQ(accepted_file_for(workbook), expected);
}

TEST(AcceptedMatcher, IdenticalFindingsAreMatchedByCount)
{
    const std::vector<AcceptedEntry> entries = {entry("25", "25.xls", "s", "twice"), entry("25", "25.xls", "s", "twice"),
                                                entry("25", "25.xls", "s", "gone"), entry("31", "31.xls", "s", "other")};
    // Each successful take uses up one entry of the same identity. Two "twice" entries therefore
    // cover two findings, and the third take fails.
    AcceptedMatcher m(entries);
    const FindingKey twice{"25", "25.xls", "s", "twice"};
    EXPECT_TRUE(m.take(twice));
    EXPECT_TRUE(m.take(twice));
    EXPECT_FALSE(m.take(twice)); // a third identical finding is new
    // Every part of the identity counts.
    for (const FindingKey &k : {FindingKey{"31", "25.xls", "s", "gone"}, FindingKey{"25", "26.xls", "s", "gone"},
                                FindingKey{"25", "25.xls", "t", "gone"}, FindingKey{"25", "25.xls", "s", "gone "}})
        EXPECT_FALSE(m.take(k));
    // The four near misses above used nothing up, so "gone" is still there. "other" is left out
    // because its workbook 31.xls is not in the list asked about; adding that name below raises
    // the count to two. Asking does not use entries up.
    const std::vector<FindingKey> unused = m.unused({"25.xls"});
    ASSERT_EQ(unused.size(), 1u);
    EXPECT_EQ(unused[0].text, "gone");
    EXPECT_EQ(m.unused({"25.xls", "31.xls"}).size(), 2u);
    EXPECT_TRUE(m.unused({}).empty());
}

TEST(FindingsSink, FindingsAreTheLinesAboutAWorkbook)
{
    RecordingSink out;
    const std::vector<AcceptedEntry> accepted = {entry("25", "25.xls", "s", "same"),
                                                 entry("25", "25.xls", "s", "never seen")};
    FindingsSink sink(out, accepted);
    // Entries carry the bare name 25.xls while lines carry the full path, so matching goes by file
    // name. The form comes from this call: without it the key's form would be empty, as for 31.xls
    // below, and no entry for form 25 would match.
    sink.workbookForm("/ids/25.xls", "25");
    sink.plainLine("<font color=#fba9d5 size=5>正在处理25单</font>");
    sink.line("same", sheetPlace("/ids/25.xls", "s", 13, 25));
    sink.line("same", sheetPlace("/ids/25.xls", "s", 40, 25)); // only one accepted
    sink.line("&nbsp;<font color=tomato>a&lt;b</font>", sheetPlace("/ids/25.xls", "s", 13, 25));
    sink.line("about the workbook", Place{"/ids/25.xls", {}, -1, 0, -1});
    sink.piece("one");
    {
        // The line starts with "one" outside any scope and ends inside this one. It becomes a
        // single finding because it has a workbook by the time it ends.
        const PlaceScope at(sink, sheetPlace("/ids/31.xls", "t", 7));
        sink.piece("two");
        sink.endPiecedLine();
    }
    sink.failureLine("检查中止：x");

    const std::vector<Finding> found = sink.findings();
    // Seven lines went in. The banner and the failure line have no place in a workbook and are not
    // findings, which leaves five: one accepted and four new.
    ASSERT_EQ(found.size(), 5u);
    EXPECT_TRUE(found[0].accepted);
    EXPECT_FALSE(found[1].accepted);
    EXPECT_EQ(found[0].form, "25");
    EXPECT_EQ(found[2].text, " a<b"); // as --json's text
    EXPECT_EQ(found[2].markup, "&nbsp;<font color=tomato>a&lt;b</font>");
    EXPECT_EQ(found[3].key().sheet, QString());
    // The finding's text puts a line break between pieces, while the sink behind gets them joined
    // as "onetwo".
    EXPECT_EQ(found[4].text, "one\ntwo");
    EXPECT_EQ(found[4].form, QString()); // a workbook the run did not name
    EXPECT_EQ(sink.newCount(), 4);
    EXPECT_EQ(sink.acceptedCount(), 1);
    const std::vector<FindingKey> gone = sink.acceptedNotFound();
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].text, "never seen");

    // The sink behind sees every line as it was written.
    const QStringList lines = out.lines();
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[1], "same");
    EXPECT_EQ(lines[5], "onetwo");
    EXPECT_EQ(out.failure(), "检查中止：x");
    EXPECT_EQ(out.placedLines()[1].place.cellName(), "Z13");
}

TEST(FindingsSink, NewOnlyLeavesAcceptedFindingsOut)
{
    RecordingSink out;
    // With the last argument true, accepted findings are kept from the sink behind. Lines that are
    // not findings, such as the banner, still go through.
    FindingsSink sink(out, {entry("25", "25.xls", "s", "accepted")}, true);
    sink.workbookForm("/ids/25.xls", "25");
    sink.plainLine("banner");
    sink.line("accepted", sheetPlace("/ids/25.xls", "s", 3));
    sink.line("new", sheetPlace("/ids/25.xls", "s", 4));
    EXPECT_EQ(out.lines(), (QStringList{"banner", "new"}));
    EXPECT_EQ(sink.findings().size(), 2u); // still counted
}

TEST(FindingsSink, ALineCutOffByAFailureKeepsItsWrites)
{
    for (const bool newOnly : {false, true}) {
        SCOPED_TRACE(newOnly);
        RecordingSink out;
        FindingsSink sink(out, {}, newOnly);
        {
            const PlaceScope at(sink, sheetPlace("/ids/25.xls", "s", 3));
            // Whether a line is accepted can be told only from its whole text, so new-only has to
            // hold pieces back until the line ends.
            sink.piece("half a line");
            // Without new-only the writes go on at once, as a run makes them.
            EXPECT_EQ(out.writes().size(), newOnly ? 0 : 1);
            sink.failureLine("检查中止：x");
        }
        // The failure cuts the line off before endPiecedLine, so it must release the held piece
        // first. value(0) gives an empty text instead of reading past the end if nothing was
        // written.
        EXPECT_EQ(out.writes().value(0), "half a line");
        EXPECT_EQ(out.failure(), "检查中止：x");

        RecordingSink endless;
        FindingsSink unended(endless, {}, newOnly);
        unended.piece("no line end");
        // No line end and no failure comes here, so finish() has to hand over what is held.
        // Without new-only the piece has already gone out, and the exact list shows that finish()
        // does not write it twice.
        unended.finish();
        EXPECT_EQ(endless.writes(), QStringList{"no line end"});
    }
}
