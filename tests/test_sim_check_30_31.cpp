// Forms 30 and 31 against each other: the segment lengths of each packet in
// form 30 against the data lengths of its form-31 sheets, codes known to one
// form only, the shape limits, refusals and the inputs that end the run.
#include "checks/joint/sim_check_30_31.h"
#include "support/check_calls.h"

#include "errors.h"
#include "packet_forms.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>

using namespace tabrix::test::packets;
using tabrix::test::RecordingSink;

namespace {

const QString kDone = QStringLiteral("同时检查30单和31单完成！");

QString startLine(int sheets30, int sheets31)
{
    return QStringLiteral("正在同时处理30单(共有%1个表单)和31单(共有%2个表单)").arg(sheets30).arg(sheets31);
}

// Form 31's list comes before form 30's, as in the text. One arg() call with all four texts fills
// the markers in a single pass, so a percent sign inside a length list can't be taken for another
// marker.
QString mismatch(const QString &code, const QString &list31, const QString &list30, const QString &positions)
{
    return QStringLiteral("31单包代号'%1'的包长度'%2'与30单包代号'%1'的包长度'%3'信息不吻合，差值是第%4的位置")
        .arg(code, list31, list30, positions);
}

// A form-30 packet: its code and segment lengths (offsets do not matter here).
struct Packet30 {
    Value code;
    std::vector<Value> lengths;
};
// A form-31 sheet: its packet code and data length.
struct Sheet31 {
    Value code;
    Value length;
};

Sheet sheet30(int index, const Packet30 &p)
{
    std::vector<Segment> segments;
    for (const Value &len : p.lengths)
        segments.push_back({"0", "0", len});
    return form30Sheet(sheetName(QStringLiteral("30"), index), p.code, "ID", "1", segments);
}

class Joint3031 : public ::testing::Test {
protected:
    // Declared before the two paths because members are initialised in this order and both paths
    // are built from it.
    QTemporaryDir dir;
    QString path30 = dir.filePath(QStringLiteral("30.xls"));
    QString path31 = dir.filePath(QStringLiteral("31.xls"));
    std::unique_ptr<RecordingSink> sink = std::make_unique<RecordingSink>();

    // The recorded lines pile up over runs, so a test that compares several runs needs a new sink
    // before each further one.
    void freshSink() { sink = std::make_unique<RecordingSink>(); }

    // Writes both workbooks to disk, reads them back as forms and gives them to the check, so the
    // file format takes part in each test. A second run overwrites the same two files. A Failure
    // from the check leaves through this method to the caller.
    QStringList run(const std::vector<Sheet> &form30, const std::vector<Sheet> &form31)
    {
        EXPECT_TRUE(writeXls(path30, form30));
        EXPECT_TRUE(writeXls(path31, form31));
        tabrix::sim_check_30_31::check(tabrix::CheckContext(*sink, tabrix::Scope{}, tabrix::test::readForms({{"30", path30}, {"31", path31}})));
        return sink->lines();
    }
    QStringList run(const std::vector<Packet30> &packets, const std::vector<Sheet31> &segments)
    {
        std::vector<Sheet> form30;
        for (const Packet30 &p : packets)
            form30.push_back(sheet30(int(form30.size()), p));
        std::vector<Sheet> form31;
        for (const Sheet31 &s : segments)
            form31.push_back(form31Sheet(sheetName(QStringLiteral("31"), int(form31.size())), s.code, s.length));
        return run(form30, form31);
    }
};

} // namespace

TEST_F(Joint3031, LengthListsComparedPositionByPosition)
{
    struct Case {
        const char *what;
        std::vector<Value> lengths30;
        std::vector<Value> lengths31;
        QStringList findings;
    };
    // Positions count from 1. When the lists differ in number, the finding holds a single entry
    // with the shorter count instead: one length against two gives '>1', two against three give
    // '>2'. A text that holds a single quote is shown in double quotes, as Python does.
    const std::vector<Case> cases = {
        {"equal", {"16", "32"}, {"16", "32"}, {}},
        {"swapped", {"16", "32"}, {"32", "16"}, {mismatch("P01", "['32', '16']", "['16', '32']", "[1, 2]")}},
        {"one position", {"16", "24", "22"}, {"16", "24", "24"},
         {mismatch("P01", "['16', '24', '24']", "['16', '24', '22']", "[3]")}},
        {"form 31 shorter", {"16", "32"}, {"16"}, {mismatch("P01", "['16']", "['16', '32']", "['>1']")}},
        {"form 31 longer", {"16", "32"}, {"16", "32", "8"},
         {mismatch("P01", "['16', '32', '8']", "['16', '32']", "['>2']")}},
        {"compared as text", {"16"}, {"16.0"}, {mismatch("P01", "['16.0']", "['16']", "[1]")}},
        {"empty data length reads nan", {"16"}, {Value::none()}, {mismatch("P01", "['nan']", "['16']", "[1]")}},
        {"a quote inside a length", {"1'6"}, {"16"}, {mismatch("P01", "['16']", "[\"1'6\"]", "[1]")}},
    };
    for (const Case &c : cases) {
        freshSink();
        std::vector<Sheet31> form31;
        for (const Value &len : c.lengths31)
            form31.push_back({"P01", len});
        EXPECT_EQ(run({{"P01", c.lengths30}}, form31),
                  QStringList{startLine(1, int(form31.size()))} + c.findings + QStringList{kDone})
            << c.what;
    }
}

TEST_F(Joint3031, Form31SheetsOfAPacketNeedNotBeNeighbours)
{
    // P01 has its sheets at index 0 and 2 with P02 between them; gathered by code they still read
    // 16, 32.
    EXPECT_EQ(run({{"P01", {"16", "32"}}, {"P02", {"8"}}}, {{"P01", "16"}, {"P02", "8"}, {"P01", "32"}}),
              (QStringList{startLine(2, 3), kDone}));
}

TEST_F(Joint3031, LaterForm30SheetOfACodeReplacesItsListSilently)
{
    // Had the first sheet counted, 99 would be reported or the list would be three long. The start
    // line still counts both sheets.
    EXPECT_EQ(run({{"P01", {"99"}}, {"P01", {"16", "32"}}}, {{"P01", "16"}, {"P01", "32"}}),
              (QStringList{startLine(2, 2), kDone}));
}

TEST_F(Joint3031, CodesKnownToOneFormOnly)
{
    EXPECT_EQ(run({{"P01", {"16"}}, {"P02", {"8"}}}, {{"P01", "16"}}),
              (QStringList{startLine(2, 1), "31单有'1'个包代号，而30单却有'2'个，两单的包代号个数不吻合，差别是{'P02'}",
                           "31单中没有包代号'P02'，但30单中有该包代号", kDone}));
    freshSink();
    // Two codes on each side, so no line on the counts appears although the sets differ; P02 and
    // P03 are each reported.
    EXPECT_EQ(run({{"P01", {"16"}}, {"P02", {"8"}}}, {{"P03", "8"}, {"P01", "16"}}),
              (QStringList{startLine(2, 2), "31单中没有包代号'P02'，但30单中有该包代号",
                           "30单中没有包代号'P03'，但31单中有该包代号", kDone}));
}

TEST_F(Joint3031, ShapeLimitsInsteadOfTheFormWidth)
{
    // 40 columns and more than 8 rows: accepted.
    Sheet narrow30 = sheet30(0, {"P01", {"16"}});
    // The cell at row 9, column 39, both counted from 0, sets the extent: 40 columns and 10 rows.
    narrow30.dropColumn(kRemarkColumn).dropColumn(44).dropColumn(43).set(9, 39, "x");
    Sheet short30 = sheet30(0, {"P01", {"16"}});
    short30.cutFrom(7);
    Sheet thin30 = sheet30(0, {"P01", {"16"}});
    for (int col = 15; col <= kRemarkColumn; ++col)
        thin30.dropColumn(col);
    // Comes second in its workbook, behind a good sheet: one bad sheet is enough to refuse the
    // whole run, before the start line is written.
    Sheet thin31 = form31Sheet(sheetName("31", 1), "P01", "16");
    thin31.dropColumn(kRemarkColumn).dropColumn(43).dropColumn(31);
    Sheet short31 = form31Sheet(sheetName("31", 1), "P01", "16");
    // The added cell keeps the sheet at full width, so the row count alone causes the refusal.
    short31.cutFrom(6).set(5, kRemarkColumn, "x");
    const Sheet good31 = form31Sheet(sheetName("31", 0), "P01", "16");

    struct Case {
        const char *what;
        std::vector<Sheet> form30;
        std::vector<Sheet> form31;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        {"form 30 of 40 columns", {narrow30}, {good31}, {startLine(1, 1), kDone}},
        {"form 30 of 7 rows", {short30}, {good31}, {"不是正确的IDS表格"}},
        {"form 30 of 15 columns", {thin30}, {good31}, {"不是正确的IDS表格"}},
        {"form 31 of 31 columns", {narrow30}, {good31, thin31}, {"不是正确的IDS表格"}},
        {"form 31 of 6 rows", {narrow30}, {good31, short31}, {"不是正确的IDS表格"}},
    };
    for (const Case &c : cases) {
        freshSink();
        EXPECT_EQ(run(c.form30, c.form31), c.expected) << c.what;
    }
}

TEST_F(Joint3031, WrongFormsAreRefused)
{
    const Sheet good30 = sheet30(0, {"P01", {"16"}});
    const Sheet good31 = form31Sheet(sheetName("31", 0), "P01", "16");
    EXPECT_EQ(run({good31}, {good31}), QStringList{QStringLiteral("请确认'%1'是否是30单导出的excel文件").arg(path30)});
    freshSink();
    EXPECT_EQ(run({good30}, {good30}), QStringList{QStringLiteral("请确认'%1'是否是31单导出的excel文件").arg(path31)});
}

TEST_F(Joint3031, UnusableForm30TablesEndTheRun)
{
    Sheet noLengthColumn = sheet30(0, {"P01", {"16"}});
    noLengthColumn.dropColumn(5);
    // Something below the header, but only right of the 47 table columns.
    Sheet nothingInTable = sheet30(0, {"P01", {"16"}});
    // The far cell brings the sheet to 8 rows, so it isn't refused for its height and the run gets
    // as far as the empty table.
    nothingInTable.cutFrom(7).set(7, 50, "x");
    const Sheet good31 = form31Sheet(sheetName("31", 0), "P01", "16");
    for (const Sheet &bad : {noLengthColumn, nothingInTable}) {
        freshSink();
        // These tables end the run with an exception, unlike the shape limits, which end it with a
        // line in the sink.
        EXPECT_THROW(run({bad}, {good31}), tabrix::Failure);
    }
}

TEST_F(Joint3031, FindingsPointAtTheFormNamedFirst)
{
    // Both forms have two codes, so no line on the counts takes a place in this list. The lengths
    // differ at position 3, 22 against 24, which leads to the third P01 sheet, index 2.
    run({{"P01", {"16", "24", "22"}}, {"P02", {"8"}}}, {{"P01", "16"}, {"P01", "24"}, {"P01", "24"}, {"P03", "1"}});
    std::vector<std::tuple<QString, int, int, int>> places;
    for (const auto &line : sink->placedLines())
        places.emplace_back(line.place.workbook, line.place.sheetIndex, line.place.row, line.place.column);
    // A sheet index and column of -1 with row 0 mean that the line points at no cell; the workbook
    // may still be named.
    const std::vector<std::tuple<QString, int, int, int>> expected = {
        {QString(), -1, 0, -1}, // start line
        {path31, 2, 7, 31},     // third P01 sheet, data length AF7
        {path31, -1, 0, -1},    // form 31 lacks P02
        {path30, -1, 0, -1},    // form 30 lacks P03
        {QString(), -1, 0, -1}, // closing line
    };
    EXPECT_EQ(places, expected);
}
