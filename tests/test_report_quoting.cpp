// How values get into report lines: LineText escapes every text value, so a
// "<" or ">" of a cell shows in the pane instead of hiding the rest of the
// line, and a template with an unfilled placeholder ends the run instead of
// printing a line with a hole. Every check family is fed such a cell once.
#include "checks/commands/check_27_134.h"
#include "checks/commands/check_27_2.h"
#include "checks/commands/check_27_event_serial.h"
#include "checks/commands/check_27_sequence_count.h"
#include "checks/joint/sim_check_27_1234.h"
#include "checks/joint/sim_check_27_12_byte.h"
#include "checks/joint/sim_check_29_30.h"
#include "checks/joint/sim_check_30_31.h"
#include "checks/packets/check_30.h"
#include "checks/parameters/check_25_31.h"
#include "checks/parameters/check_25_31_formula.h"
#include "checks/parameters/range_proof.h"
#include "errors.h"
#include "line_text.h"
#include "rich_text.h"
#include "support/check_calls.h"
#include "support/export_support.h"
#include "support/packet_forms.h"
#include "test_check_25_31_sheets.h"
#include "test_check_27_2_sheets.h"
#include "test_support.h"
#include "test_ts_27_workbooks.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace tabrix;
using test::RecordingSink;

// ---------------------------------------------------------------------------
// LineText itself

TEST(LineText, PutsValuesInEscapedAndLeavesEverythingElseAsItIs)
{
    // The lines are made while the table is built, so a template that fails to fill ends the test
    // there and not in the loop.
    struct Case {
        const char *what;
        QString made;
        QString expected;
    };
    // Only "<" and ">" are escaped. "&" stays, which is why a value already turned into "&lt;"
    // passes through unchanged. Values are put in without being searched for placeholders: after
    // .arg("%2").arg("x") the first quotes still hold "%2", where QString::arg would replace that
    // as well.
    const Case cases[] = {
        {"cell texts are escaped",
         line_text(u"标识域'%1'包含有字符'%2'").arg(QStringLiteral("0C<3H"), QStringLiteral("<")),
         "标识域'0C&lt;3H'包含有字符'&lt;'"},
        {"a text without < or > is put in unchanged",
         line_text(u"sheet%1的'%2'为空，共%3个").arg(3, QStringLiteral("a&b 'c'"), qsizetype(12)),
         "sheet3的'a&b 'c''为空，共12个"},
        {"a value escaped before is not escaped again",
         line_text(u"上限'%1'").arg(html_lt_gt(QStringLiteral("<=255"))), "上限'&lt;=255'"},
        {"the template's own markup and entities stay",
         line_text(u"<font color=red>'%1'不是以'大于号&gt;'开始</font>").arg(QStringLiteral("=0")),
         "<font color=red>'=0'不是以'大于号&gt;'开始</font>"},
        {"markup values go in as they stand", line_text(u"%1 %2").arg(Markup{"<br>"}, QStringLiteral("<br>")),
         "<br> &lt;br&gt;"},
        {"a value holding a placeholder is not filled again",
         line_text(u"'%1'与'%2'").arg(QStringLiteral("%2")).arg(QStringLiteral("x")), "'%2'与'x'"},
        {"placeholders in any order, one used twice",
         line_text(u"%2单'%1'与%2单").arg(QStringLiteral("P<1"), QStringLiteral("30")), "30单'P&lt;1'与30单"},
        {"a % without digit is text", line_text(u"100%的'%1'").arg(QStringLiteral("x")), "100%的'x'"},
        {"prefix and template", QStringLiteral("事件'a'") + line_text(u"的参数'%1'").arg(QStringLiteral("b>c")),
         "事件'a'的参数'b&gt;c'"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.made, c.expected) << c.what;
}

TEST(LineText, PlaceholdersThatDoNotMatchTheValuesEndTheRun)
{
    // The line is made by a function so that the failure occurs inside the try block of the loop,
    // not while the table is being built.
    struct Case {
        const char *what;
        std::function<QString()> make;
        QString mentioned;
    };
    // The template without any value shows that the conversion to QString has to check for open
    // placeholders, since no arg call takes place. Numbers are not closed up: with "%1" and "%3"
    // the second value belongs to "%2", so "%3" stays open.
    const Case cases[] = {
        {"a placeholder without value", [] { return QString(line_text(u"'%1'与'%2'").arg(QStringLiteral("a"))); },
         "%2"},
        {"no value at all", [] { return QString(line_text(u"sheet%1为空")); }, "%1"},
        {"a value without placeholder", [] { return QString(line_text(u"'%1'").arg(QStringLiteral("a"), 2)); },
         "第2个值"},
        {"a gap between placeholders", [] { return QString(line_text(u"'%1'与'%3'").arg(1, 2)); }, "%3"},
    };
    for (const Case &c : cases) {
        // Caught by hand instead of with EXPECT_THROW, because the description has to name the
        // placeholder or value at odds.
        try {
            const QString text = c.make();
            // Reached when no failure was thrown, so the finished text is shown to tell what was
            // accepted.
            ADD_FAILURE() << c.what << ": made " << text.toStdString();
        } catch (const Failure &f) {
            EXPECT_TRUE(f.description().contains(c.mentioned)) << c.what << ": " << f.description().toStdString();
            // The description may be shown as a line itself, so it must not carry a raw "<" that
            // would hide its remainder.
            EXPECT_FALSE(f.description().contains(QLatin1Char('<'))) << c.what;
        }
    }
}

TEST(RecordView, PlaceholderWithoutValueEndsTheRun)
{
    range_proof::ParameterTexts p;
    // Every field gets the same text, so the filled value shows the escaping whichever field a
    // name refers to.
    p.text.fill(QStringLiteral("x<y"));
    range_proof::RecordView r(p);
    EXPECT_EQ(r.fill(u"参数代号'{code}'"), "参数代号'x&lt;y'");
    // Names beyond the record's fields are added with set, and their values are escaped in the
    // same way.
    r.set(QStringLiteral("c"), QStringLiteral("<"));
    EXPECT_EQ(r.fill(u"字符'{c}'"), "字符'&lt;'");
    // One pass: a value that holds a name is not filled again.
    r.set(QStringLiteral("c"), QStringLiteral("{code}"));
    EXPECT_EQ(r.fill(u"字符'{c}'"), "字符'{code}'");
    // The known name before it does not help: one name without a value is enough to end the run.
    EXPECT_THROW(r.fill(u"参数代号'{code}'的{nosuch}"), Failure);
    // {n} has a value only once the byte count has been asked for.
    EXPECT_THROW(r.fill(u"字节数为{n}"), Failure);
}

TEST(TableRecord, IndexOutsideTheRecordsEndsTheRun)
{
    test::SheetSpec spec;
    // Two records make 0 and 1 the valid indexes.
    spec.records = {test::Param{}, test::Param{}};
    const Workbook wb = test::paramWorkbook(QStringLiteral("25"), {spec});
    const Table table = extractTable(wb.sheets[0], 6);
    // Fatal, because the limits tried below make sense for exactly two records.
    ASSERT_EQ(table.recordCount(), 2);
    // Shows that the last index works, so the failures below come from the range check and not
    // from the table.
    EXPECT_EQ(table.record(1).text(QStringLiteral("参数代号")), "TM01");
    // One before the start, one past the end, and 2^30, which overflows a 32-bit int as soon as it
    // is doubled to work out a position.
    for (const int i : {-1, 2, 1 << 30}) {
        EXPECT_THROW(table.record(i), Failure) << i;
    }
}

// ---------------------------------------------------------------------------
// Every check family quotes a cell holding "<" or ">" so that the pane shows
// all of it.

namespace {

// The check runs when its case is reached, not when the table is built, so each case gets a sink
// and workbook of its own.
struct FamilyCase {
    const char *family;
    QString cellText; // the text with "<" or ">" that the check quotes
    std::function<QStringList()> run;
};

QStringList linesOf(const RecordingSink &sink)
{
    return sink.lines();
}

// ---- forms 25 and 31

QStringList checkParameters(const QString &form, const test::Param &param)
{
    test::SheetSpec spec;
    spec.records = {param};
    const Workbook wb = test::paramWorkbook(form, {spec});
    RecordingSink sink;
    // Parameter forms are covered by two separate checks. Both write to one sink, so a case need
    // not say which of them quotes the cell.
    check_25_31::check(CheckContext(sink, Scope{}, wb, form), 0);
    check_25_31_formula::check(CheckContext(sink, Scope{}, wb, form));
    return linesOf(sink);
}

// Starts from the default parameter and applies one change. The argument is a plain function
// pointer, so the lambdas passed in must not capture anything.
test::Param param(void (*change)(test::Param &))
{
    test::Param p;
    change(p);
    return p;
}

// ---- forms 27.x

QStringList checkCommandHeader(const test::CommandSheet &sheet)
{
    const Workbook wb = test::commandWorkbook({sheet});
    RecordingSink sink;
    check_27_134::check(CheckContext(sink, Scope{}, wb, QStringLiteral("27.1")), 0);
    return linesOf(sink);
}

QStringList checkEvents(const test::EventRow &row)
{
    test::CommandSheet sheet;
    // Replaces all events of the default sheet, so an event line can only speak of this row.
    sheet.events = {row};
    const Workbook wb = test::commandWorkbook({sheet});
    RecordingSink sink;
    check_27_2::check(CheckContext(sink, Scope{}, wb, QStringLiteral("27.2")), 0);
    return linesOf(sink);
}

// Takes any check that can be called with a context alone, whatever it returns; a result is
// dropped.
template <typename Check>
QStringList checkCommandWorkbook(Check check, const QString &form, const test27::Sheet &sheet)
{
    RecordingSink sink;
    // The workbook is a temporary, but it lives until the end of this full expression and so for
    // the whole call of the check.
    check(CheckContext(sink, Scope{}, test27::workbook(form, {sheet})));
    return linesOf(sink);
}

// Labels and record are matched by position, so both lists need the same order and length.
test27::Sheet commandWithTable(const QStringList &labels, const QStringList &record)
{
    return test27::Sheet().withTable(labels, {test27::row(record)});
}

// ---- joint checks of forms 27.x

QStringList jointCheck(void (*check)(const CheckContext &), const std::vector<Workbook> &books)
{
    RecordingSink sink;
    // The joint checks compare forms with each other, so all books go into one context.
    check(CheckContext(sink, Scope{}, test::commandForms(books)));
    return linesOf(sink);
}

test27::Sheet commandOf(const QString &code, const QString &length = QStringLiteral("0AH"))
{
    // The table is the same for each code, so commands in different forms differ just in what a
    // case sets.
    test27::Sheet s = commandWithTable({"序号", "参数名称", "字节数", "值"}, {"1", "参数", "1", "0H"});
    s.code = code;
    s.length = length;
    return s;
}

test27::Sheet eventsOf(const QString &code)
{
    // The counterpart of commandOf with the column labels of form 27.2. The length keeps the
    // sheet's default.
    test27::Sheet s = commandWithTable({"序号", "事件名称", "功能标识/参数名", "字节数"}, {"1", "事件", "参数", "1"});
    s.code = code;
    return s;
}

// ---- forms 29, 30 and 31

namespace pk = test::packets;

QStringList checkForm30(const pk::Segment &segment)
{
    // One packet with one segment, the segment being the part under test.
    const Workbook wb = pk::toWorkbook({pk::form30Sheet(pk::sheetName("30", 0), "PK1", "0801H", "4", {segment})});
    RecordingSink sink;
    check_30::check(CheckContext(sink, Scope{}, wb), 0);
    return linesOf(sink);
}

QStringList packetJoint(void (*check)(const CheckContext &), const QString &formA, const pk::Sheet &a,
                        const QString &formB, const pk::Sheet &b)
{
    RecordingSink sink;
    // Each form gets its own path, "/ids/29.xls" for form 29, so that the two workbooks stay
    // apart.
    check(CheckContext(sink, Scope{},
                       test::forms({{formA, pk::toWorkbook({a}, QStringLiteral("/ids/%1.xls").arg(formA))},
                                    {formB, pk::toWorkbook({b}, QStringLiteral("/ids/%1.xls").arg(formB))}})));
    return linesOf(sink);
}

// ---- exports

QStringList exportCcsds(const QString &applicationId)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f31.xls"));
    // The workbook is handed over through the environment under the same path, so the export finds
    // it without a file being written here. Both sheets share "CP1" but have different application
    // IDs, which is the conflict the export has to quote.
    const Workbook wb = test::workbookOf(
        path, "31",
        {test::sheet31("", "CP1", "数据包2").record("应用进程ID", "0x1"),
         test::sheet31("s2", "CP1", "数据包12").record("应用进程ID", applicationId)});
    RecordingSink sink;
    export_ccsds_payload_info(sink, path, test::environmentOf({{path, wb}}));
    return linesOf(sink);
}

QStringList exportPages31(const QString &pageCell)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f31.xls"));
    test::FormSheet sheet = test::sheet31("", "CP1", "数据包");
    sheet.cell(0, 34, pageCell);
    RecordingSink sink;
    // This export can end the run by throwing. The failure is caught here so that the lines
    // written before it and its description can be judged together.
    try {
        export_31_page_num(sink, path, test::environmentOf({{path, test::workbookOf(path, "31", {sheet})}}));
    } catch (const Failure &f) {
        // The window writes the description as the export's last line.
        return QStringList(linesOf(sink)) << f.description();
    }
    return linesOf(sink);
}

} // namespace

// Each case puts a cell with "<" or ">" through one check and asks three things: some line quotes
// the escaped text, the rendered line shows the full text again, and no line holds the raw text.
TEST(QuotedCellTexts, EveryCheckFamilyShowsTheWholeCellText)
{
    // A cell is quoted only if something is wrong with its record, so some cases add a second
    // change: "TM<1" comes with the lower limit "0", which lacks its leading ">" and draws a line.
    const FamilyCase cases[] = {
        // forms 25 and 31: parameter sheet, proofreaders, formula check
        {"25 parameter code", "TM<1",
         [] { return checkParameters("25", param([](test::Param &p) { p.code = "TM<1", p.lower = "0"; })); }},
        {"31 range proofreader limit", "<=25>5",
         [] { return checkParameters("31", param([](test::Param &p) { p.upper = "<=25>5"; })); }},
        {"25 formula check", "y<>",
         [] { return checkParameters("25", param([](test::Param &p) { p.formula = "y<>"; })); }},
        // forms 27.x
        {"27.1 identity domain", "0C<3H",
         [] {
             test::CommandSheet s;
             s.domain = "0C<3H";
             return checkCommandHeader(s);
         }},
        {"27.1 injection code", "0<23-A1-C1-01",
         [] {
             test::CommandSheet s;
             s.code = "0<23-A1-C1-01";
             return checkCommandHeader(s);
         }},
        {"27.2 event name", "开<关> ",
         [] { return checkEvents({"1", "开<关> ", "功能标识", "1", "固定值", "01H", "/", "/", "/"}); }},
        {"27.2 event limit", "<=F<H",
         [] { return checkEvents({"1", "事件", "参数", "1", "范围", "/", ">0H", "<=F<H", "/"}); }},
        {"27.3 auxiliary sequence count", "0<H",
         [] {
             test27::Sheet s;
             s.auxiliaryCount = "0<H";
             return checkCommandWorkbook(check_27_sequence_count::check, "27.3", s);
         }},
        {"27.2 event serial", "1>",
         [] {
             return checkCommandWorkbook(check_27_event_serial::check, "27.2",
                                         commandWithTable({"序号", "事件名称"}, {"1>", "事件"}));
         }},
        // joint checks of forms 27.x
        {"27.1/27.2 command data length", "0<AH",
         [] {
             // The same injection code in both books makes the two commands a pair, so their
             // lengths are compared.
             return jointCheck(sim_check_27_12_byte::check,
                               {test27::workbook("27.1", {commandOf("0423-A1-C1-01", "0<AH")}),
                                test27::workbook("27.2", {eventsOf("0423-A1-C1-01")})});
         }},
        {"27.1-27.4 injection code in one form only", "0423-A1-C1-<2",
         [] {
             // The common command is in all four forms and raises nothing; the other one is in
             // 27.1 alone.
             const test27::Sheet common = commandOf("0423-A1-C1-01");
             return jointCheck(sim_check_27_1234::check,
                               {test27::workbook("27.1", {common, commandOf("0423-A1-C1-<2")}),
                                test27::workbook("27.2", {common}), test27::workbook("27.3", {common}),
                                test27::workbook("27.4", {common})});
         }},
        {"27.1-27.4 command data length", "0>BH",
         [] {
             // The second book alone has another length, while the injection code is the same in
             // all four.
             return jointCheck(sim_check_27_1234::check,
                               {test27::workbook("27.1", {commandOf("0423-A1-C1-01")}),
                                test27::workbook("27.2", {commandOf("0423-A1-C1-01", "0>BH")}),
                                test27::workbook("27.3", {commandOf("0423-A1-C1-01")}),
                                test27::workbook("27.4", {commandOf("0423-A1-C1-01")})});
         }},
        // form 30 and the joint checks of forms 29, 30 and 31
        {"30 segment name", "段<A>", [] { return checkForm30({"0", "1", "5", "SEG", "段<A>"}); }},
        {"29/30 packet identifier", "08<1H",
         [] {
             // Both forms describe packet PK1, so the differing identifiers "08<1H" and "0801H"
             // meet in one comparison.
             return packetJoint(sim_check_29_30::check, "29",
                                pk::form29Sheet(pk::sheetName("29", 0), {{"PK1", "08<1H", "4"}}), "30",
                                pk::form30Sheet(pk::sheetName("30", 0), "PK1", "0801H", "4", {{"0", "3", "4"}}));
         }},
        {"30/31 packet code", "PK<2",
         [] {
             return packetJoint(sim_check_30_31::check, "30",
                                pk::form30Sheet(pk::sheetName("30", 0), "PK1", "0801H", "4", {{"0", "3", "4"}}),
                                "31", pk::form31Sheet(pk::sheetName("31", 0), "PK<2", "1"));
         }},
        // exports
        {"CCSDS export repeated value", "0x<9", [] { return exportCcsds("0x<9"); }},
        {"form-31 page export page cell", "第<页", [] { return exportPages31("第<页"); }},
    };
    for (const FamilyCase &c : cases) {
        const QStringList lines = c.run();
        // "0C<3H" becomes "0C&lt;3H". The escaped text cannot contain the raw one, so the searches
        // below do not confuse the two.
        const QString escaped = html_lt_gt(c.cellText);
        bool shown = false;
        for (const QString &line : lines) {
            if (!line.contains(escaped))
                continue;
            shown = true;
            // The pane shows the line with every character of the cell.
            EXPECT_TRUE(cli::renderWrite(line, false).contains(c.cellText)) << c.family << ": " << line.toStdString();
        }
        // Without this, a check that stays silent would pass, since the loop above would have
        // nothing to look at.
        EXPECT_TRUE(shown) << c.family << ": no line quotes " << escaped.toStdString() << " in "
                           << lines.join(QLatin1Char('|')).toStdString();
        // Looks at all lines, also those without the escaped text, because one check may quote the
        // same cell in several places.
        for (const QString &line : lines)
            EXPECT_FALSE(line.contains(c.cellText)) << c.family << ": quoted raw: " << line.toStdString();
    }
}

// A check that fills a QString template with .arg() would quote its values
// raw again: the checks make every templated line with LineText.
TEST(QuotedCellTexts, ChecksMakeTemplatedLinesWithLineText)
{
    // Matches a QStringLiteral whose text holds "%" and a digit, such as "sheet%1". Escape
    // sequences are taken as pairs, so an escaped quote does not end the literal and the match
    // stays inside it. "100%" has no digit after the sign and is left alone.
    const QRegularExpression qstringTemplate(QStringLiteral(R"(QStringLiteral\("(?:[^"\\]|\\.)*%\d)"));
    // Reads the sources from the directory given at build time, so they must still be there when
    // the test runs. Headers are not searched.
    QDirIterator it(QStringLiteral(TABRIX_SOURCE_DIR "/src/core/checks"), {QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        ++files;
        // The templates contain Chinese text, so the file is decoded as UTF-8 to keep the reported
        // match readable.
        const QString source = QString::fromUtf8(file.readAll());
        const QRegularExpressionMatch m = qstringTemplate.match(source);
        EXPECT_FALSE(m.hasMatch()) << file.fileName().toStdString() << ": " << m.captured().toStdString();
    }
    // A wrong directory would yield no files and the loop would pass without having looked at
    // anything.
    EXPECT_GT(files, 0);
}
