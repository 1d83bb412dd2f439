// Segment layout of one form-30 sheet: first start byte, packet end,
// continuity between neighbours, segment lengths; refusals and the inputs
// that end the run.
#include "checks/packets/check_30.h"
#include "support/check_calls.h"

#include "errors.h"
#include "packet_forms.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace tabrix::test::packets;
using tabrix::test::RecordingSink;

namespace {

// Builds small workbooks in memory, runs the check on one sheet and compares the report lines
// exactly, order included. packetSheet turns a segment list into a sheet, linesOf turns sheets
// into a workbook and gathers what the sink received, and the line builders spell the expected
// texts. Table tests go through expectCases, which gives a case its own workbook and sink. Tests
// that look at cell places, or at lines written before a failure, hold their own sink, because
// linesOf hands lines back only when the check returns.
const QString kSheet = QStringLiteral("接口数据单30");

// Three segments that tile a 64-byte packet.
std::vector<Segment> goodSegments()
{
    // Fields run start, end, length, code, name. Both ends are inclusive: 15-0+1=16, 39-16+1=24,
    // 63-40+1=24, and together 64.
    return {{"0", "15", "16", "SEG01", "帧头"}, {"16", "39", "24", "SEG02", "电源"}, {"40", "63", "24", "SEG03", "温度"}};
}

Sheet packetSheet(const Value &length, const std::vector<Segment> &segments, const QString &name = kSheet)
{
    // The two identifiers are fixed because no expected line quotes them; the length stays a Value
    // so that a case can pass text, a number or an empty cell.
    return form30Sheet(name, "TMPK01", "0B21H", length, segments);
}

QStringList linesOf(const std::vector<Sheet> &sheets, int index = 0)
{
    const tabrix::Workbook wb = toWorkbook(sheets);
    RecordingSink sink;
    tabrix::check_30::check(tabrix::CheckContext(sink, tabrix::Scope{}, wb), index);
    return sink.lines();
}

QString firstStartLine(const QString &start)
{
    return QStringLiteral("'接口数据单30'的起始字节'%1'不是'0'").arg(start);
}
QString endLine(const QString &end, const QString &length)
{
    return QStringLiteral("'接口数据单30'的结束字节'%1'与包长度'%2'不一致").arg(end, length);
}
QString continuityLine(const QString &name, const QString &code, const QString &end, const QString &next)
{
    // The name comes before the code here, while a Segment lists the code first; swapping them
    // still compiles. The line quotes the earlier segment of the pair.
    return QStringLiteral("'接口数据单30'的数据段名称'%1'&数据段代号'%2'的结束字节'%3'与下一段起始字节'%4'对应不上，"
                          "请确认是否是循环数据区")
        .arg(name, code, end, next);
}
QString lengthLine(const QString &name, const QString &code, const QString &length)
{
    // Name and code must be passed already escaped, as they stand in the report. The
    // three-argument arg() fills all places in one pass, so a percent sign in a value is not taken
    // for a place.
    return QStringLiteral("'接口数据单30'的数据段名称'%1'&数据段代号'%2'的数据段长度'%3'错误").arg(name, code, length);
}

struct LayoutCase {
    const char *what;
    Value packetLength;
    std::vector<Segment> segments;
    QStringList expected;
};

void expectCases(const std::vector<LayoutCase> &cases)
{
    // A mismatch is recorded and the next case still runs, but a Failure thrown by the check would
    // end the whole test.
    for (const LayoutCase &c : cases)
        EXPECT_EQ(linesOf({packetSheet(c.packetLength, c.segments)}), c.expected) << c.what;
}

} // namespace

TEST(Check30, SegmentsThatTileThePacketGiveNoLine)
{
    expectCases({
        {"texts", "64", goodSegments(), {}},
        {"packet length stored as a number", 64, goodSegments(), {}},
        {"packet length with a zero fraction", "64.0", goodSegments(), {}},
        {"offsets written as decimals", "64", {{"0", "63.0", "64.0"}}, {}},
        {"one segment", "1", {{"0", "0", "1"}}, {}},
    });
}

TEST(Check30, FirstSegmentMustStartAtTheTextZero)
{
    // The start is compared as text, so "00" and "0.0" are refused although they equal zero. The
    // other rules read them as numbers: 15-0+1=16 still fits, hence one line per case. The late
    // start has length 15-1+1=15 for the same reason.
    expectCases({
        {"leading zero", "16", {{"00", "15", "16", "S", "A"}}, {firstStartLine("00")}},
        {"zero fraction", "16", {{"0.0", "15", "16", "S", "A"}}, {firstStartLine("0.0")}},
        {"leading space", "16", {{" 0", "15", "16", "S", "A"}}, {firstStartLine(" 0")}},
        {"late start", "16", {{"1", "15", "15", "S", "A"}}, {firstStartLine("1")}},
    });
}

TEST(Check30, LastSegmentMustEndOnThePacketsLastByte)
{
    // The last end byte must be the length minus one: 63 fits neither 65-1=64 nor 60-1=59. An
    // empty length gives its own line and then goes on as 0.
    expectCases({
        {"packet longer", "65", goodSegments(), {endLine("63", "65")}},
        {"packet shorter", "60", goodSegments(), {endLine("63", "60")}},
        {"empty packet length counts as 0", Value::none(), goodSegments(),
         {QStringLiteral("sheet1的包长度'nan'为空"), endLine("63", "0")}},
    });
}

TEST(Check30, NeighboursMustFollowEachOther)
{
    // The next start must be the end plus one, compared as numbers, so "10.0" follows 9. The
    // lengths match their own spans (12 to 15 is 4, 8 to 15 is 8), which keeps the length rule
    // silent.
    expectCases({
        {"gap", "16", {{"0", "9", "10", "S1", "A"}, {"12", "15", "4", "S2", "B"}}, {continuityLine("A", "S1", "9", "12")}},
        {"overlap", "16", {{"0", "9", "10", "S1", "A"}, {"8", "15", "8", "S2", "B"}}, {continuityLine("A", "S1", "9", "8")}},
        {"two breaks in order",
         "30",
         {{"0", "9", "10", "S1", "A"}, {"11", "19", "9", "S2", "B"}, {"21", "29", "9", "S3", "C"}},
         {continuityLine("A", "S1", "9", "11"), continuityLine("B", "S2", "19", "21")}},
        {"same value as decimal", "16", {{"0", "9", "10"}, {"10.0", "15", "6"}}, {}},
    });
}

TEST(Check30, EachSegmentsLengthMustEqualItsSpan)
{
    expectCases({
        {"too long", "16", {{"0", "9", "11", "S1", "A"}, {"10", "15", "6", "S2", "B"}}, {lengthLine("A", "S1", "11")}},
        {"too short, last segment", "16", {{"0", "9", "10"}, {"10", "15", "5", "S2", "B"}}, {lengthLine("B", "S2", "5")}},
        {"quoted values keep angle brackets", "10", {{"0", "9", "9", "<S>", "a>b"}},
         {lengthLine("a&gt;b", "&lt;S&gt;", "9")}},
    });
}

TEST(Check30, StepsReportInOrderAndEachReportsEveryCase)
{
    // Lines are grouped by rule, not by segment: start 1 is not 0, end 15 is not 19, 12 does not
    // follow 9, then the spans 9 and 4 differ from the lengths 8 and 5.
    expectCases({
        {"all four rules",
         "20",
         {{"1", "9", "8", "S1", "A"}, {"12", "15", "5", "S2", "B"}},
         {firstStartLine("1"), endLine("15", "20"), continuityLine("A", "S1", "9", "12"), lengthLine("A", "S1", "8"),
          lengthLine("B", "S2", "5")}},
    });
}

TEST(Check30, EmptyPacketLengthNamesTheSheetByItsPosition)
{
    const std::vector<Sheet> sheets = {packetSheet("64", goodSegments()),
                                       packetSheet(Value::none(), goodSegments(), QStringLiteral("第二个"))};
    EXPECT_EQ(linesOf(sheets, 1), (QStringList{QStringLiteral("sheet2的包长度'nan'为空"),
                                             QStringLiteral("'第二个'的结束字节'63'与包长度'0'不一致")}));
}

TEST(Check30, SheetNotFormWideIsRefusedAlone)
{
    // These values would break the start, end and length rules as well, so a single line proves
    // that the refusal stops the rest of the check.
    Sheet narrow = packetSheet("99", {{"5", "9", "1"}});
    narrow.dropColumn(kRemarkColumn);
    EXPECT_EQ(linesOf({narrow}), QStringList{QStringLiteral("不是正确的IDS表格")});
    Sheet wide = packetSheet("99", {{"5", "9", "1"}});
    // Column 47 lies beyond the form's width, and even an empty text there makes the sheet too
    // wide.
    wide.set(0, 47, "");
    EXPECT_EQ(linesOf({wide}), QStringList{QStringLiteral("不是正确的IDS表格")});
}

TEST(Check30, FindingsPointAtTheirCells)
{
    const Sheet sheet = packetSheet(Value::none(), {{"1", "9", "8"}, {"12", "15", "4"}});
    const tabrix::Workbook wb = toWorkbook({sheet});
    RecordingSink sink;
    tabrix::check_30::check(tabrix::CheckContext(sink, tabrix::Scope{}, wb), 0);
    std::vector<std::pair<int, int>> cells;
    for (const auto &line : sink.placedLines())
        cells.emplace_back(line.place.row, line.place.column);
    // Records stand in grid rows 8 and 9 (Excel rows 10 and 11).
    const std::vector<std::pair<int, int>> expected = {
        {8, 5},  // packet length F8
        {10, 3}, // first start byte
        {11, 4}, // last end byte
        {10, 4}, // end byte before the gap
        {10, 5}, // length of the first record
    };
    EXPECT_EQ(cells, expected);
}

TEST(Check30, UnreadableInputsEndTheRun)
{
    struct FailureCase {
        const char *what;
        Sheet sheet;
    };
    Sheet noLengthColumn = packetSheet("64", goodSegments());
    // The packet length is put back in F8, so that only the label is missing.
    noLengthColumn.dropColumn(5).set(6, 5, "64");
    Sheet nothingBelowHeader = packetSheet("64", goodSegments());
    // The cell in the remark column keeps the sheet at form width; a narrower sheet would be
    // refused with a line instead of failing.
    nothingBelowHeader.cutFrom(7).set(6, kRemarkColumn, "x");
    Sheet noHeaderRows = packetSheet("64", goodSegments());
    noHeaderRows.cutFrom(0).set(2, kRemarkColumn, "x");
    // Segment offsets and lengths must be texts, while the packet length may also be a number. An
    // empty packet length counts as 0, but a space is a failure.
    const std::vector<FailureCase> cases = {
        {"start byte not a number", packetSheet("10", {{"0", "9", "10"}, {"1O", "15", "6"}})},
        {"end byte empty", packetSheet("10", {{"0", "9", "10"}, {"10", Value::none(), "6"}})},
        {"length typed as a number", packetSheet("10", {{"0", "9", 10}})},
        {"start typed as the number 0", packetSheet("10", {{0, "9", "10"}})},
        {"packet length of one space", packetSheet(" ", goodSegments())},
        {"packet length not a number", packetSheet("64B", goodSegments())},
        {"offset in exponent form", packetSheet("10", {{"0", "9", "1e1"}})},
        {"table without records", packetSheet("64", {})},
        {"missing column label", noLengthColumn},
        {"nothing below the header", nothingBelowHeader},
        {"no packet length row", noHeaderRows},
    };
    for (const FailureCase &c : cases)
        EXPECT_THROW(linesOf({c.sheet}), tabrix::Failure) << c.what;
}

TEST(Check30, LinesBeforeAFailureStay)
{
    // End 63 fits length 64, so the start line is the only one due before "x" is read. The sink
    // lives outside the throwing call, which keeps that line readable.
    const tabrix::Workbook wb = toWorkbook({packetSheet("64", {{"1", "9", "9"}, {"x", "63", "54"}})});
    RecordingSink sink;
    EXPECT_THROW(tabrix::check_30::check(tabrix::CheckContext(sink, tabrix::Scope{}, wb), 0), tabrix::Failure);
    // Steps 4 and 5 report; continuity reads the bad start as a number.
    EXPECT_EQ(sink.lines(), QStringList{firstStartLine("1")});
}
