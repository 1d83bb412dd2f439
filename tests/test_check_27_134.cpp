/*
 * Pins the exact lines, their order and their cells that check_27_134 writes for the header of a
 * command sheet. Cases built by header() go through expectCases() to checkSheet(), which runs the
 * check on one sheet of a new workbook and returns the recorded lines. Input the check cannot
 * continue with is expected as a Failure instead of a line. The last test takes the checks for
 * forms 27.1 to 27.4 from the routing table and runs them on sample workbooks.
 */
#include "checks/commands/check_27_134.h"
#include "support/check_calls.h"

#include "errors.h"
#include "run.h"
#include "test_check_27_2_sheets.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace tabrix;
using tabrix::test::CommandSheet;
using tabrix::test::RecordingSink;

namespace {

// Puts the sheet last in a workbook of sheetIndex + 1 sheets and checks only that position. The
// default sheets before it shift the reported sheet number but add no lines. The index must not be
// negative, since back() needs a sheet.
QStringList checkSheet(const CommandSheet &sheet, int sheetIndex = 0)
{
    std::vector<CommandSheet> sheets(std::size_t(sheetIndex) + 1);
    sheets.back() = sheet;
    const Workbook wb = test::commandWorkbook(sheets);
    RecordingSink sink;
    check_27_134::check(CheckContext(sink, Scope{}, wb, QStringLiteral("27.1")), sheetIndex);
    return sink.lines();
}

// The defaults agree with 0423-A1-C1-01, whose second segment is the payload subsystem and third
// the data type, so cases that vary only the domain get no identifier lines.
CommandSheet header(const QString &code, const QString &domain, const QString &dtype = "C1H",
                    const QString &psub = "A1H")
{
    CommandSheet s;
    s.code = code;
    s.domain = domain;
    s.dtype = dtype;
    s.psub = psub;
    return s;
}

struct Case {
    const char *what;
    CommandSheet sheet;
    QStringList expected;
};

void expectCases(const std::vector<Case> &cases)
{
    // Whole lists are compared, so a missing, extra or reordered line fails the case.
    for (const Case &c : cases)
        EXPECT_EQ(checkSheet(c.sheet), c.expected) << c.what;
}

// 4000 bits, far beyond a 64-bit integer. The low eleven bits are 0x7FF; with 800 appended they
// are zero.
const QString kThousandF = QString(1000, QLatin1Char('F'));

} // namespace

// The domain loses its last character, is masked with 0x7FF and written as four upper-case digits:
// 1AC9H gives 0x2C9, so the code must start with 02C9. A longer first segment is cut to its last
// four characters, but a shorter one is not padded. For 0C23 the 3 is dropped and 0x0C2 gives
// 00C2, which 0C2 does not equal.
TEST(CommandHeader, InjectionCodeCarriesTheLow11BitsOfTheIdentityDomain)
{
    const QString mismatch = QStringLiteral("注入代号'%1'与标识域'%2'的后11比特位不匹配");
    expectCases({
        {"0xC23 & 0x7FF = 0x423", header("0423-A1-C1-01", "0C23H"), {}},
        {"all bits set", header("07FF-A1-C1-01", "FFFFH"), {}},
        {"only bit 11 set", header("0000-A1-C1-01", "800H"), {}},
        {"1AC9H", header("02C9-A1-C1-01", "1AC9H"), {}},
        {"189CH", header("009C-A1-C1-01", "189CH"), {}},
        {"longer first segment: its last four", header("XY0423-A1-C1-01", "0C23H"), {}},
        {"digits swapped", header("0432-A1-C1-02", "0C23H"), {mismatch.arg("0432-A1-C1-02", "0C23H")}},
        {"shorter first segment compared whole", header("423-A1-C1-01", "0C23H"),
         {mismatch.arg("423-A1-C1-01", "0C23H")}},
        {"the low bits are written upper case", header("07ff-A1-C1-01", "FFFFH"),
         {mismatch.arg("07ff-A1-C1-01", "FFFFH")}},
        {"a thousand digits read exactly", header("07FF-A1-C1-01", kThousandF + "H"), {}},
        {"a thousand digits, low bits zero", header("0000-A1-C1-01", kThousandF + "800H"), {}},
        {"the last character is dropped, H or not", header("0C2-A1-C1-01", "0C23"),
         {"注入代号'0C2-A1-C1-01'的标识域'0C23'结尾不是'H'", mismatch.arg("0C2-A1-C1-01", "0C23")}},
    });
}

// Beside 0000, the domain 0c23H would disagree, as its low bits give 0423; the absent mismatch
// line shows that a character finding in the domain stops that comparison.
TEST(CommandHeader, AgreementOnlyForFourSegmentsAndAHexadecimalDomain)
{
    expectCases({
        {"lower-case domain: a character line, no agreement", header("0000-A1-C1-01", "0c23H"),
         {"注入代号'0000-A1-C1-01'的标识域'0c23H'包含有字符'c'取值超过0~F"}},
        {"three segments: identifiers' H not tested", header("0000-A1-C1", "0C23H", "C1", "A1"), {}},
        {"five segments", header("0000-A1-C1-01-02", "0C23H", "C1", "A1"), {}},
        {"a domain of only H beside three segments", header("0423-A1", "H"), {}},
    });
}

// The segment comparison accepts an identifier with or without its H: C1 and C1H both match
// segment C1, so C1 costs one line and C2 costs two.
TEST(CommandHeader, IdentifiersFinalHAndSegments)
{
    const QString code = QStringLiteral("0423-A1-C1-01");
    expectCases({
        {"identifiers without H, segments still agree", header(code, "0C23H", "C1", "A1"),
         {"注入代号'0423-A1-C1-01'的数据类型标识符'C1'结尾不是'H'",
          "注入代号'0423-A1-C1-01'的载荷子系统标识符'A1'结尾不是'H'"}},
        {"segments disagree", header(code, "0C23H", "C2H", "00H"),
         {"注入代号'0423-A1-C1-01'与数据类型标识符'C2H'不匹配",
          "注入代号'0423-A1-C1-01'与载荷子系统标识符'00H'不匹配"}},
        {"H lines come before the segment lines", header(code, "0C23H", "C2", "A1H"),
         {"注入代号'0423-A1-C1-01'的数据类型标识符'C2'结尾不是'H'",
          "注入代号'0423-A1-C1-01'与数据类型标识符'C2'不匹配"}},
    });
}

// The inner H of xxHx is reported as a bad digit, while its final x is caught only by the test for
// H. An identifier with a bad character is still compared with its segment: CXH gets both lines,
// g1H only one because the code also says g1.
TEST(CommandHeader, CharactersOutsideTheDigitSet)
{
    expectCases({
        {"data type identifier CXH", header("0423-A1-C1-01", "0C23H", "CXH", "A1H"),
         {"注入代号'0423-A1-C1-01'的数据类型标识符'CXH'包含有字符'X'取值超过0~F",
          "注入代号'0423-A1-C1-01'与数据类型标识符'CXH'不匹配"}},
        {"payload subsystem identifier g1H", header("0423-g1-C1-01", "0C23H", "C1H", "g1H"),
         {"注入代号'0423-g1-C1-01'的载荷子系统标识符'g1H'包含有字符'g'取值超过0~F"}},
        {"repeats each give a line, the last character is never tested",
         header("0423", "xxHx", QStringLiteral("Ｃ１H"), "A1"),
         {"注入代号'0423'的标识域'xxHx'包含有字符'x'取值超过0~F",
          "注入代号'0423'的标识域'xxHx'包含有字符'x'取值超过0~F",
          "注入代号'0423'的标识域'xxHx'包含有字符'H'取值超过0~F",
          QStringLiteral("注入代号'0423'的数据类型标识符'Ｃ１H'包含有字符'Ｃ'取值超过0~F"),
          QStringLiteral("注入代号'0423'的数据类型标识符'Ｃ１H'包含有字符'１'取值超过0~F"),
          "注入代号'0423'的标识域'xxHx'结尾不是'H'"}},
    });
}

// Each removal is reported with the text it leaves, carriage returns first: the domain is quoted
// as 'A B', then as 'AB'. The character and final H tests see the cleaned text.
TEST(CommandHeader, CarriageReturnsAndSpacesAreRemovedAndReported)
{
    expectCases({
        {"identity domain A, space, B, carriage return", header("0423-A1", "A B\r"),
         {"注入代号'0423-A1'的标识域'A B'包含有换行符", "注入代号'0423-A1'的标识域'AB'包含有空格",
          "注入代号'0423-A1'的标识域'AB'结尾不是'H'"}},
        {"every field, in field order; later lines quote the cleaned code",
         header("04 23-A1-C1-0\r1", "0C\r23 H", " C1H\r", "A\r1 H"),
         {"注入代号'04 23-A1-C1-01'中包含有换行符", "注入代号'0423-A1-C1-01'中包含有空格",
          "注入代号'0423-A1-C1-01'的标识域'0C23 H'包含有换行符", "注入代号'0423-A1-C1-01'的标识域'0C23H'包含有空格",
          "注入代号'0423-A1-C1-01'的数据类型标识符' C1H'包含有换行符",
          "注入代号'0423-A1-C1-01'的数据类型标识符'C1H'包含有空格",
          "注入代号'0423-A1-C1-01'的载荷子系统标识符'A1 H'包含有换行符",
          "注入代号'0423-A1-C1-01'的载荷子系统标识符'A1H'包含有空格"}},
        {"line feeds and tabs stay", header("0423-A1", "0C\n23\tH"),
         {"注入代号'0423-A1'的标识域'0C\n23\tH'包含有字符'\n'取值超过0~F",
          "注入代号'0423-A1'的标识域'0C\n23\tH'包含有字符'\t'取值超过0~F"}},
    });
}

// The first empty field ends the sheet. The domain 0C23X beside an empty data type gets no line
// for its X, so emptiness is tested before content.
TEST(CommandHeader, EmptyFieldsEndTheSheet)
{
    expectCases({
        {"empty injection code: silent", header("nan", "nan", "nan", "nan"), {}},
        {"empty identity domain", header("0423-A1-C1-01", "", "C1X", "A1H"), {"sheet1的标识域'nan'为空"}},
        {"empty data type identifier", header("0423-A1-C1-01", "0C23X", "NA", "A1H"),
         {"sheet1的数据类型标识符'nan'为空"}},
        {"empty payload subsystem identifier", header("0423-A1-C1-01", "0C23H", "C1H", "#N/A"),
         {"sheet1的载荷子系统标识符'nan'为空"}},
    });
    // The sheet number is the 1-based position in the workbook.
    EXPECT_EQ(checkSheet(header("0423-A1-C1-01", "nan"), 2), QStringList{"sheet3的标识域'nan'为空"});
}

TEST(CommandHeader, SheetsThatAreNotFormWide)
{
    CommandSheet narrow = header("0423-A1-C1-01", "0C23H");
    narrow.width = 46;
    EXPECT_EQ(checkSheet(narrow), QStringList{"不是正确的IDS表格"});
    CommandSheet wide = narrow;
    wide.width = 48;
    EXPECT_EQ(checkSheet(wide), QStringList{"不是正确的IDS表格"});
}

// Spaces or a carriage return alone do not count as empty, but cleaning leaves no last character
// to test. For the domain this fails even with two segments. The domain H has a last character but
// no digits before it to compare.
TEST(CommandHeader, InputsThatEndTheRun)
{
    struct {
        const char *what;
        CommandSheet sheet;
    } cases[] = {
        {"identity domain of spaces only", header("0423-A1-C1-01", "  ")},
        {"identity domain of a carriage return only", header("0423-A1", "\r")},
        {"single-character domain beside four segments", header("0423-A1-C1-01", "H")},
        {"data type identifier of spaces only, four segments", header("0423-A1-C1-01", "0C23H", "  ")},
    };
    for (const auto &c : cases)
        EXPECT_THROW(checkSheet(c.sheet), Failure) << c.what;

    // Without four segments the identifiers' last characters are not needed.
    EXPECT_NO_THROW(checkSheet(header("0423-A1-C1", "0C23H", "  ", "\r")));

    CommandSheet shortSheet = header("0423-A1-C1-01", "0C23H");
    shortSheet.withTable = false;
    shortSheet.headerRows = 7; // grid rows 0-6: the identifiers in row 7 are missing
    EXPECT_THROW(checkSheet(shortSheet), Failure);
    shortSheet.code = "nan"; // read before anything else, so the sheet is passed over
    EXPECT_NO_THROW(checkSheet(shortSheet));
}

// Grid positions are zero-based and Excel rows are two higher: the code at grid row 5, column 24
// is Y7.
TEST(CommandHeader, FindingsPointAtTheirHeaderCells)
{
    const Workbook wb = test::commandWorkbook({header("0432-A1-C1-02", "0C 23H", "C1H", "A1")});
    RecordingSink sink;
    // Named so that it lives through the check; an unnamed temporary would be gone before the
    // call.
    const PlaceScope atSheet(sink, 0, wb.sheets[0].name());
    check_27_134::check(CheckContext(sink, Scope{}, wb, QStringLiteral("27.3")), 0);
    const auto placed = sink.placedLines();
    ASSERT_EQ(placed.size(), 3u);
    EXPECT_EQ(placed[0].place.cellName(), "G8");  // identity domain space
    EXPECT_EQ(placed[1].place.cellName(), "Y7");  // agreement: the injection code
    EXPECT_EQ(placed[2].place.cellName(), "Y9");  // payload subsystem identifier without H
    EXPECT_EQ(placed[2].place.sheetIndex, 0);
}

TEST(CommandHeader, CharacterLinesOfAHugeFieldAreBounded)
{
    // Each line quotes the whole field: a damaged cell must not write lines
    // without end. The first hundred characters are listed, then a count.
    const QString domain = QString(150, QLatin1Char('x')) + "H";
    // One segment and a final H leave only character lines: 100 for the first of the 150 x, plus
    // the count of the other 50.
    const QStringList lines = checkSheet(header("0423", domain));
    ASSERT_EQ(lines.size(), 101);
    EXPECT_EQ(lines[99], QStringLiteral("注入代号'0423'的标识域'%1'包含有字符'x'取值超过0~F").arg(domain));
    EXPECT_EQ(lines[100], "注入代号'0423'的标识域还有50个字符取值超过0~F，不再逐一列出");
}

TEST(CommandSheetChecks, SampleFolderGivesOnlyTheDeliberateMistake)
{
    const struct {
        const char *file;
        const char *form;
        QStringList expected;
    } cases[] = {
        {"27.1单_XX载荷指令格式.xls", "27.1", {}},
        {"27.2单_XX载荷指令事件.xls", "27.2", {}},
        {"27.3单_XX载荷指令执行判据.xls", "27.3", {"注入代号'0432-A1-C1-02'与标识域'0C23H'的后11比特位不匹配"}},
        {"27.4单_XX载荷指令发送约束.xls", "27.4", {}},
    };
    for (const auto &c : cases) {
        const Workbook wb = loadWorkbook(test::sourcePath(QStringLiteral("samples/ids/") + QString::fromUtf8(c.file)));
        ASSERT_EQ(wb.formNumber(), QString(c.form));
        // at() throws for a form without an entry, so a missing route cannot pass as a silent
        // check.
        const SheetCheck &check = Routing::standard().forms.at(c.form).perSheet;
        RecordingSink sink;
        for (int i = 0; i < int(wb.sheets.size()); ++i)
            check(CheckContext(sink, Scope{}, wb, c.form), i);
        EXPECT_EQ(sink.lines(), c.expected) << c.form;
    }
}
