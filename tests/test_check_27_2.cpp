/*
 * Pins what check_27_2 writes for an event sheet: first the header, where its rules differ from
 * those of the other command forms, then the event table. header() varies the header above one
 * valid event, and events() varies the records under the default header. Both feed checkSheet(),
 * which checks a one-sheet workbook and returns the recorded lines. Header findings let the check
 * go on to the table, while an empty header field ends the sheet and unreadable input raises a
 * Failure.
 */
#include "checks/commands/check_27_2.h"
#include "support/check_calls.h"

#include "errors.h"
#include "test_check_27_2_sheets.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace tabrix;
using tabrix::test::CommandSheet;
using tabrix::test::EventRow;
using tabrix::test::RecordingSink;

namespace {

QStringList checkSheet(const CommandSheet &sheet)
{
    const Workbook wb = test::commandWorkbook({sheet});
    RecordingSink sink;
    check_27_2::check(CheckContext(sink, Scope{}, wb, QStringLiteral("27.2")), 0);
    return sink.lines();
}

CommandSheet header(const QString &code, const QString &domain, const QString &dtype = "C1H",
                    const QString &psub = "A1H")
{
    CommandSheet s;
    s.code = code;
    s.domain = domain;
    s.dtype = dtype;
    s.psub = psub;
    // One valid record, since a table without records would add its own line to every header case.
    // Byte count 1 asks for two digits, which 01H has.
    s.events = {{"1", "开机", "功能标识", "1", "值", "01H", "/", "/"}};
    return s;
}

CommandSheet events(const std::vector<EventRow> &rows)
{
    // The header keeps its defaults, which must be free of findings for the expected lists to hold
    // only table lines.
    CommandSheet s;
    s.events = rows;
    return s;
}

struct Case {
    const char *what;
    CommandSheet sheet;
    QStringList expected;
};

void expectCases(const std::vector<Case> &cases)
{
    for (const Case &c : cases)
        EXPECT_EQ(checkSheet(c.sheet), c.expected) << c.what;
}

} // namespace

// ------------------------------------------------------------------ header

TEST(EventSheetHeader, DiffersFromTheOtherCommandForms)
{
    // Here the space line still quotes the spaces, and the cleaned text first shows in the next
    // line. The domain may be lower case: 0c23H gives 0423. Without its H, 0C23 loses the 3, and
    // 0x0C2 gives the 00C2 that the code starts with.
    expectCases({
        {"empty injection code is reported", header("nan", "0C23H"), {"sheet1的注入代号'nan'为空"}},
        {"space lines quote the field with its spaces", header("04 23-A1-C1-01", "0C\r 23H"),
         {"注入代号'04 23-A1-C1-01'中包含有空格", "注入代号'0423-A1-C1-01'的标识域'0C 23H'包含有换行符",
          "注入代号'0423-A1-C1-01'的标识域'0C 23H'包含有空格"}},
        {"no character lines for the identifiers", header("0423-A1-C1-01", "0C23H", "CXH", "g1H"),
         {"注入代号'0423-A1-C1-01'与数据类型标识符'CXH'不匹配",
          "注入代号'0423-A1-C1-01'与载荷子系统标识符'g1H'不匹配"}},
        {"lower-case identity domain agrees", header("0423-A1-C1-01", "0c23H"), {}},
        {"lower-case identity domain compared", header("0432-A1-C1-01", "0c23H"),
         {"注入代号'0432-A1-C1-01'与标识域'0c23H'的后11比特位不匹配"}},
        {"missing H still reported, then compared without the last character", header("00C2-A1-C1-01", "0C23"),
         {"注入代号'00C2-A1-C1-01'的标识域'0C23'结尾不是'H'"}},
        {"a domain that is not hexadecimal is fine without four segments", header("0423-A1-C1", "0G23H"), {}},
    });
}

TEST(EventSheetHeader, DomainsThatCannotBeReadEndTheRunBesideFourSegments)
{
    // After the final H is dropped, the rest must be plain hexadecimal digits. A 0x prefix, a sign
    // or nothing at all raises a Failure rather than a character line.
    for (const QString &domain : {QStringLiteral("0G23H"), QStringLiteral("0C2三H"), QStringLiteral("H"),
                                  QStringLiteral("0x1FH"), QStringLiteral("-1FH")})
        EXPECT_THROW(checkSheet(header("0423-A1-C1-01", domain)), Failure) << domain.toStdString();
}

TEST(EventSheetHeader, EmptyFieldsEndTheSheetBeforeTheTable)
{
    CommandSheet s = header("0423-A1-C1-01", "0C23H", "nan");
    s.withTable = false; // the table would fail: it is never reached
    EXPECT_EQ(checkSheet(s), QStringList{"sheet1的数据类型标识符'nan'为空"});
    // The data type is still empty, yet only the width line appears: the width is tested first and
    // ends the sheet.
    s.width = 46;
    EXPECT_EQ(checkSheet(s), QStringList{"不是正确的IDS表格"});
}

TEST(EventSheetHeader, HeaderFindingsDoNotEndTheSheet)
{
    CommandSheet s = header("0432-A1-C1-01", "0C23H");
    s.events = {{"1", "开机", "功能标识", "1", "值", "1H", "/", "/"}};
    EXPECT_EQ(checkSheet(s), QStringList({"注入代号'0432-A1-C1-01'与标识域'0C23H'的后11比特位不匹配",
                                          "事件'开机'的参数'功能标识'的值'1H'与字节数'1'不匹配"}));
}

// ------------------------------------------------------------- event table

TEST(EventTable, CarriedColumnsStayWithinTheirEventGroup)
{
    // A serial number starts a group, and an empty name, byte count or value type takes the
    // nearest one above it in that group. 0003H is therefore reported under 模式 from the record
    // above, with byte count 1 from the first. In the last case the range type is carried but the
    // value is not, so it reads nan where a range needs '/'.
    expectCases({
        {"names, byte count and value type carried down",
         events({{"1", "开机", "功能标识", "1", "值", "01H", "/", "/"},
                 {"", "", "模式", "", "", "0002H", "/", "/"},
                 {"", "", "", "", "", "0003H", "/", "/"}}),
         {"事件'开机'的参数'模式'的值'0002H'与字节数'1'不匹配",
          "事件'开机'的参数'模式'的值'0003H'与字节数'1'不匹配"}},
        {"nothing carried into the next group: its byte count reads nan",
         events({{"1", "开机", "功能标识", "1", "值", "01H", "/", "/"},
                 {"2", "关机", "参数", "", "其它", "", "", ""}}),
         {"事件'关机'的参数'参数'的字节数'nan'的字符'n'取值超过0~9",
          "事件'关机'的参数'参数'的字节数'nan'的字符'a'取值超过0~9",
          "事件'关机'的参数'参数'的字节数'nan'的字符'n'取值超过0~9"}},
        {"records before the first serial form a group",
         events({{"", "前置", "参数A", "1", "值", "01H", "/", "/"},
                 {"", "", "", "", "", "0001H", "/", "/"},
                 {"1", "开机", "", "1", "值", "01H", "/", "/"}}),
         {"事件'前置'的参数'参数A'的值'0001H'与字节数'1'不匹配"}},
        {"value, limits are not carried",
         events({{"1", "开机", "模式", "1", "范围", "/", ">=00H", "<=FFH"}, {"", "", "", "", "", "", "", "", "备注"}}),
         {"事件'开机'的参数'模式'的值类型'范围'，但值'nan'却非空"}},
    });
}

TEST(EventTable, ValueTypesRouteToTheirProofreader)
{
    // 值 goes to the value proofreader and 范围 to the range one; other texts skip both, so x, y and
    // z are not looked at. 值 with a trailing space is such a text, and its space is not reported
    // either. For the range, 0100H takes two bytes where the count allows one.
    expectCases({
        {"range", events({{"1", "开机", "模式", "1", "范围", "/", ">=0100H", "<=00FFH"}}),
         {"事件'开机'的参数'模式'的下限'&gt;=0100H'超过字节数'1'"}},
        {"other value types end the record",
         events({{"1", "开机", "P", "1", "其它", "x", "y", "z"},
                 {"2", "关机", "P", "1", "", "x", "y", "z"},
                 {"3", "复位", "P", "1", "值 ", "x", "y", "z"}}),
         {}},
        {"a negative byte count has no character line; its sign is for the proofreader",
         events({{"1", "开机", "模式", "-1", "范围", "/", ">=00H", "<=FFH"}}),
         {"事件'开机'的字节数包含有特殊字符'-'"}},
    });
}

TEST(EventTable, CarriageReturnsAndSpacesInListedOrder)
{
    // The names and the byte count are cleaned first, carriage returns before spaces, then the
    // value and limits in the same way. Each line quotes the names as cleaned so far, hence '开 机'
    // early and '开机' later. Only the limits are escaped, so < appears as &lt;.
    expectCases({
        {"every field",
         events({{"1", "开\r 机", "功能\r 标识", "1\r ", "值", "0\r1 H", "/\r ", "/ "}}),
         {"事件'开 机'中包含有换行符", "事件'开 机'的参数'功能 标识'中包含有换行符",
          "事件'开 机'的参数'功能 标识'的字节数'1 '中包含有换行符", "事件'开 机'中包含有空格",
          "事件'开机'的参数'功能 标识'中包含有空格", "事件'开机'的参数'功能标识'的字节数'1 '中包含有空格",
          "事件'开机'的参数'功能标识'的值'01 H'中包含有换行符",
          "事件'开机'的参数'功能标识'的下限'/ '中包含有换行符，这里显示剔除换行符后的下限，请在IDS表中双击该下限查看",
          "事件'开机'的参数'功能标识'的值'01 H'中包含有空格",
          "事件'开机'的参数'功能标识'的下限'/ '中包含有空格，请在IDS表中双击该下限查看",
          "事件'开机'的参数'功能标识'的上限'/ '中包含有空格，请在IDS表中双击该上限查看"}},
        {"limits are escaped",
         events({{"1", "开机", "模式", "1", "范围", "/", "> 0AH", "<\r=FFH"}}),
         {"事件'开机'的参数'模式'的上限'&lt;=FFH'中包含有换行符，这里显示剔除换行符后的上限，请在IDS表中双击该上限查看",
          "事件'开机'的参数'模式'的下限'&gt; 0AH'中包含有空格，请在IDS表中双击该下限查看"}},
        {"byte count characters, repeats included, after cleaning",
         events({{"1", "开机", "P", "1 字节字", "其它"}}),
         {"事件'开机'的参数'P'的字节数'1 字节字'中包含有空格", "事件'开机'的参数'P'的字节数'1字节字'的字符'字'取值超过0~9",
          "事件'开机'的参数'P'的字节数'1字节字'的字符'节'取值超过0~9",
          "事件'开机'的参数'P'的字节数'1字节字'的字符'字'取值超过0~9"}},
    });
}

TEST(EventTable, TablesWithoutRecordsOrColumns)
{
    EXPECT_EQ(checkSheet(events({})), QStringList{"请确认导出的excel是否正确，检测到内容为空"});

    CommandSheet noTable = events({});
    noTable.withTable = false;
    EXPECT_THROW(checkSheet(noTable), Failure);

    // Breaks one of the first eight labels at a time, on a new sheet each round. The value type 其它
    // would give no lines, so the Failure can only come from the missing column.
    for (int missing = 0; missing < 8; ++missing) {
        CommandSheet s = events({{"1", "开机", "P", "1", "其它", "x", "y", "z", "说明"}});
        s.labels[missing] = QStringLiteral("别的列");
        EXPECT_THROW(checkSheet(s), Failure) << s.labels.join(",").toStdString();
    }
}

TEST(EventTable, ByteCountsTheValueProofreaderCannotReadEndTheRun)
{
    // With a value type that has no proofreader, such byte counts only give character lines; the
    // type 值 needs the number itself.
    EXPECT_THROW(checkSheet(events({{"1", "开机", "P", "2字节", "值", "0001H", "/", "/"}})), Failure);
    EXPECT_THROW(checkSheet(events({{"1", "开机", "P", "", "值", "01H", "/", "/"}})), Failure);
}

TEST(EventTable, FindingsPointAtTheirCells)
{
    // The space in the event name is reported for both records, since the second carries the
    // uncleaned name, and both findings point at B12. The second record also carries the type 值,
    // which wants '/' as a limit, so its x is reported at H13.
    const Workbook wb = test::commandWorkbook({events({
        {"1", "开 机", "P", "1", "值", "0001H", "/", "/"}, // grid row 10 = Excel row 12
        {"", "", "Q", "", "", "01H", "/", "x"},            // row 13: event name carried from row 12
    })});
    RecordingSink sink;
    const PlaceScope atSheet(sink, 0, wb.sheets[0].name());
    check_27_2::check(CheckContext(sink, Scope{}, wb, QStringLiteral("27.2")), 0);
    const auto placed = sink.placedLines();
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_EQ(placed[0].place.cellName(), "B12"); // space in the event name
    EXPECT_EQ(placed[1].place.cellName(), "F12"); // value against byte count
    EXPECT_EQ(placed[2].place.cellName(), "B12"); // the carried name's space, where it stands
    EXPECT_EQ(placed[3].place.cellName(), "H13"); // upper limit of a fixed value
}

TEST(EventTable, CharacterLinesOfAHugeByteCountAreBounded)
{
    const QString bytes = QString(130, QLatin1Char('x'));
    // The type 其它 ends the record after the byte count, which leaves 100 character lines and one
    // that counts the other 30.
    const QStringList lines = checkSheet(events({{"1", "开机", "P", bytes, "其它"}}));
    ASSERT_EQ(lines.size(), 101);
    EXPECT_EQ(lines[0], QStringLiteral("事件'开机'的参数'P'的字节数'%1'的字符'x'取值超过0~9").arg(bytes));
    EXPECT_EQ(lines[100], "事件'开机'的参数'P'的字节数还有30个字符取值超过0~9，不再逐一列出");
}
