// Forms 29 and 30 against each other: packet codes, identifiers and lengths
// compared as texts from both sides, repeated codes in either form, the
// refusals that end the joint check quietly and the inputs that end the run.
#include "checks/joint/sim_check_29_30.h"
#include "support/check_calls.h"

#include "errors.h"
#include "packet_forms.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <memory>
#include <tuple>
#include <gtest/gtest.h>

using namespace tabrix::test::packets;
using tabrix::test::RecordingSink;

namespace {

const QString kDone = QStringLiteral("同时检查29单和30单完成！");

// Both numbers count sheets. For form 30 this is also the number of packets before repeats are
// merged; a form 29 sheet can hold many packets.
QString startLine(int sheets29, int sheets30)
{
    return QStringLiteral("正在同时处理29单(共有%1个表单)和30单(共有%2个表单)").arg(sheets29).arg(sheets30);
}

// Form 30 describes one packet per sheet, with code, identifier and length outside the table. The
// table row is the same on all sheets built here, as the joint check is tested on those three
// fields.
Sheet sheet30(int index, const Value &code, const Value &id, const Value &length)
{
    return form30Sheet(sheetName(QStringLiteral("30"), index), code, id, length, {{"0", "15", "16"}});
}

// Googletest makes a new object for each test, so each one has its own directory and sink. Within
// a test both are shared by all the cases of a table.
class Joint2930 : public ::testing::Test {
protected:
    // Must stay above the two paths: members are initialised in the order they are declared, and
    // the paths are taken from this directory.
    QTemporaryDir dir;
    QString path29 = dir.filePath(QStringLiteral("29.xls"));
    QString path30 = dir.filePath(QStringLiteral("30.xls"));
    std::unique_ptr<RecordingSink> sink = std::make_unique<RecordingSink>();

    // A new sink for the next case of a table.
    void freshSink() { sink = std::make_unique<RecordingSink>(); }

    // Writes both workbooks over those of the previous call and reads them back from disk. It
    // returns everything the sink has recorded so far, so a second call in one test needs
    // freshSink() first, or the earlier lines would come along.
    QStringList run(const std::vector<Sheet> &form29, const std::vector<Sheet> &form30)
    {
        EXPECT_TRUE(writeXls(path29, form29));
        EXPECT_TRUE(writeXls(path30, form30));
        tabrix::sim_check_29_30::check(tabrix::CheckContext(*sink, tabrix::Scope{}, tabrix::test::readForms({{"29", path29}, {"30", path30}})));
        return sink->lines();
    }
    // Form 29 on one sheet, form 30 one sheet per packet.
    QStringList run(const std::vector<Packet> &packets29, const std::vector<Packet> &packets30)
    {
        // The size of the list before adding serves as the sheet index, so the sheets are numbered
        // in packet order from 0.
        std::vector<Sheet> sheets;
        for (const Packet &p : packets30)
            sheets.push_back(sheet30(int(sheets.size()), p.code, p.id, p.length));
        return run({form29Sheet(sheetName(QStringLiteral("29"), 0), packets29)}, sheets);
    }
};

} // namespace

// The packets stand in opposite order in the two forms, so they must be matched by code and not by
// position.
TEST_F(Joint2930, AgreeingFormsGiveOnlyTheFrame)
{
    EXPECT_EQ(run({{"P01", "0B21H", "64"}, {"P02", "0B22H", "48"}}, {{"P02", "0B22H", "48"}, {"P01", "0B21H", "64"}}),
              (QStringList{startLine(1, 2), kDone}));
}

// Form 30 is compared with form 29 first and then the other way round, so one difference gives two
// lines with the forms swapped. Within a side the identifier comes before the length.
TEST_F(Joint2930, DisagreementsOnASharedCodeShowFromBothSides)
{
    struct Case {
        const char *what;
        Packet in29;
        Packet in30;
        QStringList findings;
    };
    // Texts are compared as they are: 128 and 128.0 differ, and so does a trailing space. Two
    // empty identifiers count as equal.
    const std::vector<Case> cases = {
        {"identifier",
         {"P01", "0B22H", "64"},
         {"P01", "0B21H", "64"},
         {"30单包代号'P01'的包标识'0B21H'与29单包代号'P01'的包标识'0B22H'信息不吻合",
          "29单包代号'P01'的包标识'0B22H'与30单包代号'P01'的包标识'0B21H'信息不吻合"}},
        {"length compared as text",
         {"P01", "0B21H", "128"},
         {"P01", "0B21H", "128.0"},
         {"30单包代号'P01'的包长度'128.0'与29单包代号'P01'的包长度'128'信息不吻合",
          "29单包代号'P01'的包长度'128'与30单包代号'P01'的包长度'128.0'信息不吻合"}},
        {"trailing space is part of the text",
         {"P01", "0B21H", "64"},
         {"P01", "0B21H ", "64"},
         {"30单包代号'P01'的包标识'0B21H '与29单包代号'P01'的包标识'0B21H'信息不吻合",
          "29单包代号'P01'的包标识'0B21H'与30单包代号'P01'的包标识'0B21H '信息不吻合"}},
        {"both",
         {"P01", "1H", "2"},
         {"P01", "3H", "4"},
         {"30单包代号'P01'的包标识'3H'与29单包代号'P01'的包标识'1H'信息不吻合",
          "30单包代号'P01'的包长度'4'与29单包代号'P01'的包长度'2'信息不吻合",
          "29单包代号'P01'的包标识'1H'与30单包代号'P01'的包标识'3H'信息不吻合",
          "29单包代号'P01'的包长度'2'与30单包代号'P01'的包长度'4'信息不吻合"}},
        {"empty identifiers agree", {"P01", Value::none(), "64"}, {"P01", Value::none(), "64"}, {}},
    };
    for (const Case &c : cases) {
        freshSink();
        EXPECT_EQ(run({c.in29}, {c.in30}), QStringList{startLine(1, 1)} + c.findings + QStringList{kDone}) << c.what;
    }
}

TEST_F(Joint2930, CodesKnownToOneFormOnly)
{
    // Form 30 has 1 code and form 29 has 2, which gives the line on the counts with the difference
    // P02. The line on the missing code follows in addition.
    EXPECT_EQ(run({{"P01", "A", "1"}, {"P02", "B", "2"}}, {{"P01", "A", "1"}}),
              (QStringList{startLine(1, 1),
                           "30单有'1'个包代号，而29单却有'2'个，两单的包代号个数不吻合，差别是{'P02'}",
                           "30单中没有包代号'P02'，但29单中有该包代号", kDone}));
}

TEST_F(Joint2930, EqualCountsHideNoMissingCode)
{
    // With two codes on each side the count line is not written, but both directions still look up
    // each code: P02 is missing from form 30 and P03 from form 29.
    EXPECT_EQ(run({{"P01", "A", "1"}, {"P02", "B", "2"}}, {{"P03", "C", "3"}, {"P01", "A", "1"}}),
              (QStringList{startLine(1, 2), "30单中没有包代号'P02'，但29单中有该包代号",
                           "29单中没有包代号'P03'，但30单中有该包代号", kDone}));
}

TEST_F(Joint2930, RepeatedCodeInForm30KeepsTheLaterSheet)
{
    // The later sheet for P02 replaces the one with identifier X, so B agrees with form 29. The
    // distinct codes are 2 on both sides, while the start line counts 3 sheets. The repeat is
    // found while reading and so stands before the start line.
    EXPECT_EQ(run({{"P01", "A", "1"}, {"P02", "B", "2"}}, {{"P01", "A", "1"}, {"P02", "X", "2"}, {"P02", "B", "2"}}),
              (QStringList{"30单'接口数据单30 (3)'的包代号'P02'重复", startLine(1, 3), kDone}));
}

TEST_F(Joint2930, RepeatedCodesOfAForm29SheetAreOneLineInPieces)
{
    // P01 occurs three times on the first sheet, and the list names each occurrence after the
    // first, hence twice. P02 is on both sheets and is not listed.
    const std::vector<Sheet> form29 = {
        form29Sheet(sheetName("29", 0), {{"P01", "A", "1"}, {"P01", "A", "1"}, {"P02", "B", "2"}, {"P01", "A", "1"}}),
        // a repeat across sheets is not reported
        form29Sheet(sheetName("29", 1), {{"P02", "B", "2"}}),
    };
    run(form29, {sheet30(0, "P01", "A", "1"), sheet30(1, "P02", "B", "2")});
    const QStringList writes = sink->writes();
    ASSERT_GE(writes.size(), 4);
    // Looks at the single writes and not at lines: the four pieces join into one line, which
    // mid(1) below skips.
    EXPECT_EQ(writes.mid(0, 4), (QStringList{"重复包代号：", " ", "['P01', 'P01']", "\n"}));
    EXPECT_EQ(sink->lines().mid(1), (QStringList{startLine(2, 2), kDone}));
}

TEST_F(Joint2930, Form30IsRecognisedByItsTitleCell)
{
    // The sheet name says 29 while the title cell still says 30, and the workbook is accepted as
    // form 30.
    Sheet renamed = sheet30(0, "P01", "A", "1");
    renamed.name = QStringLiteral("接口数据单29");
    EXPECT_EQ(run({form29Sheet(sheetName("29", 0), {{"P01", "A", "1"}})}, {renamed}),
              (QStringList{startLine(1, 1), kDone}));
}

TEST_F(Joint2930, RefusalsEndTheJointCheckQuietly)
{
    Sheet otherTitle = sheet30(0, "P01", "A", "1");
    otherTitle.title(QStringLiteral("接口数据单31　遥测源包参数"));
    Sheet narrow29 = form29Sheet(sheetName("29", 0), {{"P01", "A", "1"}});
    narrow29.dropColumn(kRemarkColumn);
    Sheet narrow30 = sheet30(1, "P01", "A", "1");
    narrow30.dropColumn(kRemarkColumn).dropColumn(44).dropColumn(43);
    // The repeated P01 is deliberate: its line shows that this sheet was read before the refusal.
    // In the first case form 29 itself is refused, so no such line appears.
    const Sheet good29 = form29Sheet(sheetName("29", 0), {{"P01", "A", "1"}, {"P01", "A", "1"}});
    const Sheet good30 = sheet30(0, "P01", "A", "1");

    struct Case {
        const char *what;
        std::vector<Sheet> form29;
        std::vector<Sheet> form30;
        QStringList expected;
    };
    // A refusal is the last line, with neither a start nor a closing line, and nothing is thrown.
    const std::vector<Case> cases = {
        {"form 29 path holds form 30", {good30}, {good30}, {QStringLiteral("请确认'%1'是否是29单导出的excel文件").arg(path29)}},
        {"form 30 title names another form", {good29}, {otherTitle},
         {"重复包代号： ['P01']", QStringLiteral("请确认'%1'是否是30单导出的excel文件").arg(path30)}},
        {"form 29 sheet not form wide", {good29, narrow29}, {good30}, {"重复包代号： ['P01']", "不是正确的IDS表格"}},
        {"form 30 sheet not form wide", {good29}, {good30, narrow30}, {"重复包代号： ['P01']", "不是正确的IDS表格"}},
    };
    for (const Case &c : cases) {
        freshSink();
        EXPECT_EQ(run(c.form29, c.form30), c.expected) << c.what;
    }
}

TEST_F(Joint2930, UnreadableInputsEndTheRun)
{
    Sheet noTitle = sheet30(0, "P01", "A", "1");
    noTitle.cells.erase(noTitle.cells.begin()); // the title is the first cell written
    Sheet titleWithoutNumber = sheet30(0, "P01", "A", "1");
    titleWithoutNumber.title(QStringLiteral("数据包格式"));
    Sheet noIdColumn = form29Sheet(sheetName("29", 0), {{"P01", "A", "1"}});
    // Column 3 holds the identifiers, the same index that the test of places expects for a form 29
    // record.
    noIdColumn.dropColumn(3);
    Sheet shortSheet30 = sheet30(0, "P01", "A", "1");
    // The cell set in the remark column keeps the shortened sheet form wide. Without it the sheet
    // could be refused for its width, which gives a line and no Failure.
    shortSheet30.cutFrom(5).set(3, kRemarkColumn, "x");
    const Sheet good29 = form29Sheet(sheetName("29", 0), {{"P01", "A", "1"}});
    const Sheet good30 = sheet30(0, "P01", "A", "1");

    struct Case {
        const char *what;
        std::vector<Sheet> form29;
        std::vector<Sheet> form30;
    };
    const std::vector<Case> cases = {
        {"form 30 title cell empty", {good29}, {noTitle}},
        {"form 30 title without a form number", {good29}, {titleWithoutNumber}},
        {"form 29 table without 包标识", {noIdColumn}, {good30}},
        {"form 30 sheet too short for its header", {good29}, {shortSheet30}},
    };
    for (const Case &c : cases) {
        freshSink();
        EXPECT_THROW(run(c.form29, c.form30), tabrix::Failure) << c.what;
    }

    // Written directly and not through run(), which would replace the file with a proper workbook.
    // It must be closed before the check so that the text has reached the disk.
    QFile garbage(path30);
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("not a workbook");
    garbage.close();
    ASSERT_TRUE(writeXls(path29, {good29}));
    // Reading the forms is part of the expression, so the Failure may come from there as well as
    // from the check.
    EXPECT_THROW(tabrix::sim_check_29_30::check(tabrix::CheckContext(*sink, tabrix::Scope{}, tabrix::test::readForms({{"29", path29}, {"30", path30}}))), tabrix::Failure);
}

TEST_F(Joint2930, FindingsPointAtTheFormNamedFirst)
{
    // Both kinds of place are needed here: P01 differs in its identifier and leads to a cell in
    // each form, while P02 is missing from form 30 and can only lead to the workbook.
    run({{"P01", "A", "1"}, {"P02", "B", "2"}}, {{"P01", "X", "1"}});
    std::vector<std::tuple<QString, int, int, int>> places;
    for (const auto &line : sink->placedLines())
        places.emplace_back(line.place.workbook, line.place.sheetIndex, line.place.row, line.place.column);
    // Each entry is workbook, sheet, row and column. Rows count from 1 and columns from 0, so AS7
    // is 7 and 44; sheet -1, row 0 and column -1 mean no cell. The start and closing lines concern
    // both forms and name no workbook.
    const std::vector<std::tuple<QString, int, int, int>> expected = {
        {QString(), -1, 0, -1}, // start line
        {path30, -1, 0, -1},    // count line
        {path30, 0, 7, 44},     // form 30 identifier AS7
        {path30, -1, 0, -1},    // form 30 lacks P02
        {path29, 0, 10, 3},     // form 29 record of P01, 包标识
        {QString(), -1, 0, -1}, // closing line
    };
    EXPECT_EQ(places, expected);
}
