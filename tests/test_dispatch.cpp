// The two dispatchers and the check run: what is refused, which checks run in
// which order under which switches, the found-forms table, and how a failure
// ends a run. The program's own routing is used with every check replaced by
// a recorder that writes one line naming its call, so the order of checks
// and the dispatchers' own lines can be compared in one list.
#include "check_run.h"
#include "errors.h"
#include "form_identification.h"
#include "inspect.h"
#include "ordered_work.h"
#include "run.h"
#include "scope.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <mutex>
#include <ostream>
#include <stdexcept>

using namespace tabrix;
using tabrix::test::fixturePath;
using tabrix::test::RecordingSink;

namespace {

// The tests compare these texts whole, markup included, so a change to the program's wording has
// to be made here too.
const QString kStartLine = QStringLiteral("正在玩命扫描IDS导出的EXCEL文件，稍等一下哦，马上完成了...");
// check_run writes this after the start line when the path is empty or names nothing.
const QString kNeither = QStringLiteral("请确定是否正确打开文件或文件夹，您可在主界面最下面查看当前路径是否为空！！！");
// The plus separator stands above and below the table of found forms. The one after it, kEqSep,
// comes before every step of a folder run.
const QString kPlusSep = QStringLiteral("+*").repeated(50);
const QString kEqSep = QStringLiteral("=~").repeated(50);
const QString kFoundHeader = QStringLiteral("<font color=#E13661 size=5>检索到IDS单号信息如下:</font>");
const QString kStartHeader = QStringLiteral("<font color=#E13661 size=5>开始进行拼命检查</font>");
const QString kClosing = QStringLiteral(
    "<font color=orange size=6>^_^ 开心，所有单号都检查完成了，VEMA 提醒您记得和载荷专家一起研究是否需要更正 IDS "
    "中的上面可能错误哦！^_^</font>");

// Report lines show paths with the system's own separators, so the expected paths are converted in
// the same way.
QString dispatchPath(const QString &rel)
{
    return QDir::toNativeSeparators(fixturePath(QStringLiteral("dispatch/") + rel));
}

QString startOf(const QString &form, int sheets)
{
    return QStringLiteral("<font color=#fba9d5 size=5>正在处理%1单，共有%2个表单</font>").arg(form).arg(sheets);
}

QString endOf(const QString &form)
{
    return QStringLiteral("<font color=#03F0D4 size=5>检查%1单完成！</font>").arg(form);
}

// The caller pads the form to four characters, "25  " beside "27.1", as the table does. Both texts
// go into one arg call, so a percent sign in the path is not taken for a place marker.
QString tableRow(const QString &form, const QString &path)
{
    return QStringLiteral("<font color=salmon>*   单号%1:路径'%2'</font>").arg(form, path);
}

// As RecordingSink::lines() shows them: the spacer line, a line end as its
// text, reads as two empty lines.
QStringList closingLines()
{
    return {QStringLiteral("~~").repeated(50), kClosing, QString(), QString()};
}

// The program's routing with every check slot filled by a recorder. Names and
// switches stay as the program routes them.
Routing recordingRouting()
{
    Routing r = Routing::standard();
    for (auto &[form, checks] : r.forms) {
        const QString name = QString::fromLatin1(checks.sheetCheckName);
        // Each recorder line carries the form, the sheet's index, the sheet names and max_cap_len,
        // so a wrong context shows up as a wrong line. For form 30 in files/form30.xls it reads
        // "check_30 30 sheet 0 of 接口数据单30 cap 1000".
        checks.perSheet = [name](const CheckContext &ctx, int index) {
            ctx.sink.line(QStringLiteral("%1 %2 sheet %3 of %4 cap %5")
                              .arg(name, ctx.form())
                              .arg(index)
                              .arg(ctx.sheetNames().join(QLatin1Char('|')))
                              .arg(ctx.scope.max_cap_len));
        };
        for (WorkbookWideCheck &c : checks.workbookWide) {
            // The name is copied into the function. The routing is returned by value, so a
            // recorder must hold no reference to the local table or to the loop variable.
            const QString checkName = QString::fromLatin1(c.name);
            c.run = [checkName](const CheckContext &ctx) {
                ctx.sink.line(checkName + QLatin1Char(' ') + ctx.workbook().path);
            };
        }
    }
    for (FolderStep &step : r.folderSteps) {
        for (JointCheck &j : step.joint) {
            const QString name = QString::fromLatin1(j.name);
            // The forms are copied for the same reason. The paths are joined in the order of the
            // check's own form list, so the line also shows which workbooks the joint check was
            // given.
            j.run = [name, forms = j.forms](const CheckContext &ctx) {
                QStringList paths;
                for (const QString &form : forms)
                    paths << ctx.workbookOf(form).path;
                ctx.sink.line(name + QLatin1Char(' ') + paths.join(QLatin1Char('|')));
            };
        }
    }
    return r;
}

// The lines `just_do_it` writes with the recording routing for one workbook
// with the given form, sheet names and path, all switches on.
QStringList recordedWorkbookLines(const QString &form, const QStringList &sheets, const QString &path)
{
    QStringList out{startOf(form, int(sheets.size()))};
    const QString names = sheets.join(QLatin1Char('|'));
    // Forms 27.1, 27.3 and 27.4 have no branch of their own and fall through to check_27_134. A
    // new form would land there too unless it gets a branch.
    const QString sheetCheck = form == "25" || form == "31"   ? "check_25_31"
                               : form == "27.2"               ? "check_27_2"
                               : form == "30"                 ? "check_30"
                                                              : "check_27_134";
    for (int i = 0; i < sheets.size(); ++i)
        out << QStringLiteral("%1 %2 sheet %3 of %4 cap 1000").arg(sheetCheck, form).arg(i).arg(names);
    // Form 30 matches none of the branches below, so its list stays empty: it has a sheet check
    // but no check of the whole workbook.
    QStringList wide;
    if (sheetCheck == "check_25_31")
        wide = QStringList{"check_25_31_bit", "check_25_31_formula"};
    else if (sheetCheck == "check_27_2")
        wide = QStringList{"check_27_2_func_iden", "check_27_2_caption", "check_27_event_serial", "check_27_sequence_count"};
    else if (sheetCheck == "check_27_134")
        wide = QStringList{"check_27_event_serial", "check_27_sequence_count"};
    for (const QString &w : wide)
        out << w + QLatin1Char(' ') + path;
    out << endOf(form);
    return out;
}

// The sheet names in the fixtures of the all and two30 folders. The workbooks in cmd3 have one
// sheet, so their cases spell the names out.
QStringList twoSheets(const QString &form)
{
    return {QStringLiteral("接口数据单") + form, QStringLiteral("表单2")};
}

} // namespace

// ---------------------------------------------------------------------------
// Scope

TEST(Scope, DisableTurnsOffExactlyTheNamedSwitch)
{
    struct Case {
        const char *name;
        bool Scope::*member;
    };
    const Case cases[] = {
        {"luhao", &Scope::luhao},
        {"formula", &Scope::formula},
        {"func_iden", &Scope::func_iden},
        {"para_repeat", &Scope::para_repeat},
        {"event_serial", &Scope::event_serial},
        {"formula_correct", &Scope::formula_correct},
        {"caption", &Scope::caption},
    };
    // Each name is tried on a fresh Scope, and then all seven switches are read. The named one
    // must be off and the other six still on, so a name wired to the wrong member fails.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Scope s;
        EXPECT_TRUE(s.disable(c.name));
        for (const Case &other : cases)
            EXPECT_EQ(s.*other.member, other.member != c.member) << other.name;
        EXPECT_EQ(s.max_cap_len, 1000);
    }
    Scope s;
    // Names are matched with their exact case. max_cap_len is a member of Scope but a number and
    // not a switch, so it is refused like an unknown name.
    EXPECT_FALSE(s.disable("Luhao"));
    EXPECT_FALSE(s.disable("max_cap_len"));
    EXPECT_FALSE(s.disable(""));
}

// ---------------------------------------------------------------------------
// just_do_it

TEST(JustDoIt, ExtensionMustBeExactlyDotXls)
{
    struct Case {
        const char *path;
        bool accepted;
    };
    // Only the last four characters count, and in lower case. "/d/.xls" passes with nothing before
    // the dot, while "/d/a.xls/b" and a trailing space fail.
    const Case cases[] = {
        {"/d/a.xls", true},   {"/d/.xls", true},      {"/d.x/a.b.xls", true}, {"/d/A.XLS", false},
        {"/d/a.Xls", false},  {"/d/a.xlsx", false},   {"/d/axls", false},     {"/d/a.xls.bak", false},
        {"/d/a.xls/b", false}, {"/d/a.xls ", false},  {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hasXlsExtension(c.path), c.accepted) << c.path;
}

TEST(JustDoIt, RefusesOtherExtensionsWithoutReading)
{
    // Neither file is a workbook: reading it would fail the run.
    for (const QString &path : {dispatchPath("files/upper.XLS"), dispatchPath("files/damaged.txt"),
                                dispatchPath("files/missing.xlsx")}) {
        RecordingSink sink;
        // The one expected line is the whole output, without the start and end lines of a form.
        // The missing file gets the same refusal as the two others, which shows that the name
        // alone decides.
        just_do_it(sink, path, Scope{});
        EXPECT_EQ(sink.lines(), QStringList{QStringLiteral("<font color=red>请确认'%1'是否为excel文件</font>").arg(path)});
    }
}

TEST(JustDoIt, RefusesFormsWithoutChecks)
{
    struct Case {
        const char *file;
        const char *shown;
    };
    // Form 29 takes part in a joint check but has no checks of its own, so a single workbook of it
    // is refused. A workbook in which no form is found is shown as "None".
    const Case cases[] = {{"files/form29.xls", "29"}, {"files/noform.xls", "None"}, {"form28/f28.xls", "28"}};
    for (const Case &c : cases) {
        RecordingSink sink;
        just_do_it(sink, dispatchPath(c.file), Scope{}, recordingRouting());
        EXPECT_EQ(sink.lines(),
                  QStringList{QStringLiteral("<font color=red>请确认是否是25单、27.1单、27.2单、27.3单、27.4单、30单或31单，"
                                             "这里检查到是%1单</font>")
                                  .arg(c.shown)})
            << c.file;
    }
}

TEST(JustDoIt, RunsSheetChecksThenWorkbookChecksInRoutingOrder)
{
    struct Case {
        const char *file;
        const char *form;
        QStringList sheets;
    };
    // One workbook for each of the four sheet checks, with three, two, one and one sheets.
    const Case cases[] = {
        {"files/form25.xls", "25", {"接口数据单25", "表单2", "表单3"}},
        {"files/form27_2.xls", "27.2", {"接口数据单27.2", "表单2"}},
        {"files/form27_1.xls", "27.1", {"接口数据单27.1"}},
        {"files/form30.xls", "30", {"接口数据单30"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dispatchPath(c.file);
        RecordingSink sink;
        just_do_it(sink, path, Scope{}, recordingRouting());
        // Sheet checks may run side by side, yet their lines have to come out in sheet order and
        // ahead of the workbook checks. Comparing the whole list holds the dispatcher to both.
        EXPECT_EQ(sink.lines(), recordedWorkbookLines(c.form, c.sheets, path));
    }
}

TEST(JustDoIt, SwitchesGateWorkbookChecks)
{
    struct Case {
        const char *file;
        std::vector<const char *> disabled;
        QStringList expectedWide;
    };
    // Each row lists the workbook checks left once the named switches are off. func_iden and
    // caption matter to form 27.2 but change nothing for 27.1. check_27_sequence_count stays in
    // every form 27 row, even in the last, where four switches are off.
    const Case cases[] = {
        {"files/form25.xls", {"formula_correct"}, {"check_25_31_bit"}},
        // para_repeat works inside the bit check, which still runs.
        {"files/form25.xls", {"para_repeat", "luhao", "formula"}, {"check_25_31_bit", "check_25_31_formula"}},
        {"files/form27_1.xls", {"event_serial"}, {"check_27_sequence_count"}},
        {"files/form27_1.xls", {"func_iden", "caption"}, {"check_27_event_serial", "check_27_sequence_count"}},
        {"files/form27_2.xls", {"func_iden"}, {"check_27_2_caption", "check_27_event_serial", "check_27_sequence_count"}},
        {"files/form27_2.xls", {"caption"}, {"check_27_2_func_iden", "check_27_event_serial", "check_27_sequence_count"}},
        {"files/form27_2.xls", {"event_serial"}, {"check_27_2_func_iden", "check_27_2_caption", "check_27_sequence_count"}},
        {"files/form27_2.xls",
         {"func_iden", "caption", "event_serial", "formula_correct"},
         {"check_27_sequence_count"}},
    };
    for (const Case &c : cases) {
        Scope scope;
        QString trace = QString::fromLatin1(c.file);
        for (const char *name : c.disabled) {
            // A mistyped name would leave the scope as it was, and the case would then test the
            // wrong switches.
            ASSERT_TRUE(scope.disable(name));
            trace += QLatin1Char(' ') + QLatin1String(name);
        }
        SCOPED_TRACE(trace.toStdString());
        const QString path = dispatchPath(c.file);
        RecordingSink sink;
        just_do_it(sink, path, scope, recordingRouting());
        QStringList wide;
        // Recorder lines of sheet checks contain " sheet " and those of workbook checks do not.
        // What remains is cut at the first space, so "check_25_31_bit <path>" gives
        // "check_25_31_bit". This relies on the fixture path not containing " sheet ".
        for (const QString &line : sink.lines()) {
            if (line.startsWith("check_") && !line.contains(" sheet "))
                wide << line.section(QLatin1Char(' '), 0, 0);
        }
        EXPECT_EQ(wide, c.expectedWide);
    }
}

TEST(JustDoIt, ScopeReachesTheChecksUnchanged)
{
    Scope scope;
    // A value far from the default of 1000, and a negative one, shows that the dispatcher passes
    // the number on without correcting it.
    scope.max_cap_len = -7;
    scope.luhao = false;
    Routing routing = Routing::standard();
    Scope seenBySheet, seenByWide;
    std::mutex seenBySheetLock; // the sheets' checks run side by side
    routing.forms["27.2"].perSheet = [&](const CheckContext &ctx, int) {
        const std::lock_guard<std::mutex> lock(seenBySheetLock);
        seenBySheet = ctx.scope;
    };
    // Index 1 is check_27_2_caption, which runs because caption stays on. If the check did not
    // run, seenByWide would keep its default of 1000 and the comparison with -7 would fail.
    routing.forms["27.2"].workbookWide[1].run = [&](const CheckContext &ctx) { seenByWide = ctx.scope; };
    RecordingSink sink;
    just_do_it(sink, dispatchPath("files/form27_2.xls"), scope, routing);
    for (const Scope &s : {seenBySheet, seenByWide}) {
        EXPECT_EQ(s.max_cap_len, -7);
        EXPECT_FALSE(s.luhao);
        EXPECT_TRUE(s.caption);
    }
}

TEST(JustDoIt, ChecksNotBuiltYetWriteNothing)
{
    // Form 30 has only its per-sheet check; here it is an entry without a
    // function, as a check that is not built yet.
    Routing routing = Routing::standard();
    routing.forms["30"].perSheet = {};
    RecordingSink sink;
    just_do_it(sink, dispatchPath("files/form30.xls"), Scope{}, routing);
    // The start and end lines still frame the form, with nothing between them.
    EXPECT_EQ(sink.lines(), (QStringList{startOf("30", 1), endOf("30")}));
}

// ---------------------------------------------------------------------------
// inspect

TEST(Inspect, RunsEveryStepInOrderForAFullFolder)
{
    auto p = [](const char *file) { return dispatchPath(QStringLiteral("all/") + file); };
    QStringList expected{kFoundHeader, kPlusSep};
    // The table lists the forms in ascending order. Form 29 is in it although no step below checks
    // it alone.
    const std::pair<const char *, const char *> table[] = {
        {"25  ", "form25.xls"},   {"27.1", "form27_1.xls"}, {"27.2", "form27_2.xls"}, {"27.3", "form27_3.xls"},
        {"27.4", "form27_4.xls"}, {"29  ", "form29.xls"},   {"30  ", "form30.xls"},   {"31  ", "form31.xls"},
    };
    for (const auto &[form, file] : table)
        expected << tableRow(form, p(file));
    expected << kPlusSep << kStartHeader;
    // Turns a form into its file name by replacing the dot, so "27.2" gives form27_2.xls.
    auto fileOf = [&](const QString &form) {
        return p(qPrintable(QStringLiteral("form%1.xls").arg(QString(form).replace('.', '_'))));
    };
    for (const char *form : {"25", "27.1", "27.2", "27.3", "27.4"})
        expected << kEqSep << recordedWorkbookLines(form, twoSheets(form), fileOf(form));
    // One separator stands before two joint checks because both belong to the same folder step.
    // They follow the single checks of 27.1 to 27.4 and come before form 30.
    expected << kEqSep << "sim_check_27_12_byte " + p("form27_1.xls") + "|" + p("form27_2.xls")
             << "sim_check_27_1234 " + QStringList{p("form27_1.xls"), p("form27_2.xls"), p("form27_3.xls"),
                                                   p("form27_4.xls")}
                                           .join('|');
    for (const char *form : {"30", "31"})
        expected << kEqSep << recordedWorkbookLines(form, twoSheets(form), fileOf(form));
    // The two joint checks from here on are steps of their own, so each has its separator.
    expected << kEqSep << "sim_check_29_30 " + p("form29.xls") + "|" + p("form30.xls");
    expected << kEqSep << "sim_check_30_31 " + p("form30.xls") + "|" + p("form31.xls");
    expected << closingLines();

    RecordingSink sink;
    inspect(sink, dispatchPath("all"), Scope{}, recordingRouting());
    EXPECT_EQ(sink.lines(), expected);
    // The spacer after the closing line is a line whose text is a line end.
    const QStringList writes = sink.writes();
    ASSERT_GE(writes.size(), 2);
    // The first line end is the spacer's text and the second ends that line, which is why
    // closingLines has two empty strings.
    EXPECT_EQ(writes.mid(writes.size() - 2), (QStringList{"\n", "\n"}));
}

TEST(Inspect, FoundFormsDecideWhichStepsRun)
{
    struct Case {
        const char *folder;
        QStringList expected;
    };
    const QString only29 = dispatchPath("only29/f29.xls");
    const QString b30 = dispatchPath("two30/b30.xls");
    const QString upperA = dispatchPath("upper/A.XLS");
    // A pattern whose marker takes the form. With 27.4 absent from cmd3, not even
    // sim_check_27_12_byte is expected, though both of its forms are there: the joint checks of
    // that step wait for all four command forms.
    const QString cmd = dispatchPath("cmd3/f%1.xls");
    // A found form is listed in the table even when no step applies to it, so 28 and 29 go from
    // the start header straight to the closing lines. An empty folder and a missing one give a
    // single line, with no table and no closing.
    const Case cases[] = {
        {"only29", QStringList{kFoundHeader, kPlusSep, tableRow("29  ", only29), kPlusSep, kStartHeader} + closingLines()},
        {"form28",
         QStringList{kFoundHeader, kPlusSep, tableRow("28  ", dispatchPath("form28/f28.xls")), kPlusSep, kStartHeader} +
             closingLines()},
        // The later of two form-30 workbooks is the one listed and checked.
        {"two30",
         QStringList{kFoundHeader, kPlusSep, tableRow("30  ", b30), kPlusSep, kStartHeader, kEqSep} +
             recordedWorkbookLines("30", twoSheets("30"), b30) + closingLines()},
        // "A.XLS" is scanned and listed, then refused by its extension.
        {"upper",
         QStringList{kFoundHeader, kPlusSep, tableRow("25  ", upperA), tableRow("31  ", dispatchPath("upper/Cxls")),
                     kPlusSep, kStartHeader, kEqSep,
                     QStringLiteral("<font color=red>请确认'%1'是否为excel文件</font>").arg(upperA), kEqSep,
                     QStringLiteral("<font color=red>请确认'%1'是否为excel文件</font>").arg(dispatchPath("upper/Cxls"))} +
             closingLines()},
        // Three command forms: their own checks, no joint command checks.
        {"cmd3",
         QStringList{kFoundHeader, kPlusSep, tableRow("27.1", cmd.arg("27.1")), tableRow("27.2", cmd.arg("27.2")),
                     tableRow("27.3", cmd.arg("27.3")), kPlusSep, kStartHeader, kEqSep} +
             recordedWorkbookLines("27.1", {"接口数据单27.1"}, cmd.arg("27.1")) + QStringList{kEqSep} +
             recordedWorkbookLines("27.2", {"接口数据单27.2"}, cmd.arg("27.2")) + QStringList{kEqSep} +
             recordedWorkbookLines("27.3", {"接口数据单27.3"}, cmd.arg("27.3")) + closingLines()},
        {"empty",
         {QStringLiteral("<font color=red>没有检索到单号为'25', '27.1', '27.2', '27.3', '27.4', '29', '30', "
                         "'31'的IDS表</font>")}},
        {"missing", {QStringLiteral("<font color=red>不存在路径: %1</font>").arg(dispatchPath("missing"))}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder);
        RecordingSink sink;
        inspect(sink, dispatchPath(c.folder), Scope{}, recordingRouting());
        EXPECT_EQ(sink.lines(), c.expected);
    }
}

// The scan reads the workbooks before anything is written, so the failure leaves the sink
// untouched. inspect lets the Failure through; turning it into a line is the work of check_run.
TEST(Inspect, UnreadableWorkbookEndsTheRunBeforeTheTable)
{
    RecordingSink sink;
    EXPECT_THROW(inspect(sink, dispatchPath("lock"), Scope{}, recordingRouting()), Failure);
    EXPECT_TRUE(sink.writes().isEmpty());
}

// ---------------------------------------------------------------------------
// check_run

namespace {

// Recorders fill all the other slots, so the lines around the failure are known. The function
// passed in has to throw, as the run would otherwise go on to the end.
Routing routingFailingIn27_1(std::function<void()> fail)
{
    Routing r = recordingRouting();
    r.forms["27.1"].perSheet = [fail](const CheckContext &ctx, int) {
        // Written ahead of the throw, this line lets the tests see that the output of a failing
        // check up to that point is kept.
        ctx.sink.line("27.1 before the failure");
        fail();
    };
    return r;
}

} // namespace

TEST(CheckRun, FailureEndsTheRunWithItsDescriptionAsOneLine)
{
    struct Case {
        const char *name;
        std::function<void()> fail;
        QString lastLine;
    };
    // In a Failure's message each line end, whether \n, \r\n or \r, becomes one space. Other
    // exceptions are reported as internal errors, with "<" escaped because the report is markup. A
    // thrown value that is no exception has no text to show.
    const Case cases[] = {
        {"Failure", [] { throw Failure("读取失败：\n第二行\r\n第三行\r第四行"); },
         QStringLiteral("读取失败： 第二行 第三行 第四行")},
        {"std::exception", [] { throw std::runtime_error("x<y"); }, QStringLiteral("检查中止：内部错误（x&lt;y）")},
        {"other", [] { throw 42; }, QStringLiteral("检查中止：未知错误")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        EXPECT_EQ(check_run(sink, dispatchPath("all"), Scope{}, routingFailingIn27_1(c.fail)), CheckRunEnd::Failed);
        const QStringList lines = sink.lines();
        // Needed before the line at size - 2 is read: start line, output of the failing check,
        // description.
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines.first(), kStartLine);
        EXPECT_EQ(lines.last(), c.lastLine);
        EXPECT_EQ(lines[lines.size() - 2], "27.1 before the failure");
        // The description is one write and one line end, nothing after it.
        const QStringList writes = sink.writes();
        EXPECT_EQ(writes.last(), "\n");
        EXPECT_EQ(writes[writes.size() - 2], c.lastLine);
        // Form 25 ran before; nothing of 27.2 onwards, no closing line.
        EXPECT_TRUE(lines.contains(endOf("25")));
        // The search begins at the start header because the table above it names 27.2 as a found
        // form.
        for (const QString &line : lines.mid(lines.indexOf(kStartHeader))) {
            EXPECT_FALSE(line.contains("27.2") || line.contains(kClosing) || line.contains(endOf("27.1")))
                << line.toStdString();
        }
    }
}

TEST(CheckRun, StartsWithTheStartLineAndRoutesByPathKind)
{
    struct Case {
        QString path;
        CheckRunEnd end;
        QStringList afterStart;
    };
    const QString damaged = dispatchPath("files/damaged.xls");
    // Refusals count as a completed run. An empty path, a path to nothing and a form without
    // checks each give their message and Completed, while Failed is kept for runs that an
    // exception ends.
    const Case cases[] = {
        {"", CheckRunEnd::Completed, {kNeither}},
        {dispatchPath("no/such/path"), CheckRunEnd::Completed, {kNeither}},
        {dispatchPath("files/form29.xls"),
         CheckRunEnd::Completed,
         {QStringLiteral("<font color=red>请确认是否是25单、27.1单、27.2单、27.3单、27.4单、30单或31单，"
                         "这里检查到是29单</font>")}},
        {dispatchPath("only29"), CheckRunEnd::Completed,
         QStringList{kFoundHeader, kPlusSep, tableRow("29  ", dispatchPath("only29/f29.xls")), kPlusSep, kStartHeader} +
             closingLines()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        RecordingSink sink;
        // No routing is passed, so the program's own checks are in place. None of them runs here,
        // since form 29 is either refused or just listed.
        EXPECT_EQ(check_run(sink, c.path, Scope{}), c.end);
        EXPECT_EQ(sink.lines(), QStringList{kStartLine} + c.afterStart);
    }

    RecordingSink sink;
    // The extension is right, so the file gets as far as being read and fails there. The wording
    // is left open; the test asks for one line that is not empty.
    EXPECT_EQ(check_run(sink, damaged, Scope{}), CheckRunEnd::Failed);
    const QStringList lines = sink.lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], kStartLine);
    EXPECT_FALSE(lines[1].isEmpty());
}

// The same folder makes inspect throw in the test above. Here check_run turns that Failure into
// the line after the start line, with no table in between.
TEST(CheckRun, LockFileEndsAFolderRunBeforeTheTable)
{
    RecordingSink sink;
    EXPECT_EQ(check_run(sink, dispatchPath("lock"), Scope{}), CheckRunEnd::Failed);
    const QStringList lines = sink.lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], kStartLine);
    EXPECT_FALSE(lines[1].contains('\n'));
}

TEST(CheckRun, RelativePathsAreShownAbsolute)
{
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(fixturePath("dispatch/files")));
    RecordingSink sink;
    check_run(sink, "./../files/upper.XLS", Scope{});
    // The current folder belongs to the whole process, so it is put back before the comparison,
    // whatever that gives.
    QDir::setCurrent(previous);
    EXPECT_EQ(sink.lines(), (QStringList{kStartLine, QStringLiteral("<font color=red>请确认'%1'是否为excel文件</font>")
                                                         .arg(dispatchPath("files/upper.XLS"))}));
}

// ---------------------------------------------------------------------------
// One reading per run, all cores, stops

namespace {

// Every write of a run with its place, as the sink received them.
struct RunRecord {
    CheckRunEnd end;
    QStringList writes;
    // Beside the text, each line has a place. Comparing the places as well catches a run whose
    // text is right but whose lines are tied to the wrong spot.
    std::vector<test::PlacedLine> placed;
    QString failure;
};

// Runs one check with the given number of threads and keeps what the sink received. The number is
// not an argument of check_run but a setting that outlasts the call, so it goes back to 0
// afterwards and later tests do not inherit it.
RunRecord recordRun(const QString &path, int threads, const Routing &routing = Routing::standard())
{
    set_run_threads(threads);
    RecordingSink sink;
    const CheckRunEnd end = check_run(sink, path, Scope{}, routing);
    set_run_threads(0);
    return {end, sink.writes(), sink.placedLines(), sink.failure()};
}

void expectSameRun(const RunRecord &a, const RunRecord &b)
{
    EXPECT_EQ(a.end, b.end);
    EXPECT_EQ(a.writes, b.writes);
    EXPECT_EQ(a.failure, b.failure);
    // The loop indexes b with the size of a, so the sizes have to agree first. A failed ASSERT
    // leaves this helper only; the calling test goes on.
    ASSERT_EQ(a.placed.size(), b.placed.size());
    for (std::size_t i = 0; i < a.placed.size(); ++i)
        EXPECT_EQ(a.placed[i].place, b.placed[i].place) << a.placed[i].text.toStdString();
}

// A copy of the sample folder that a test may change.
class SampleCopy {
public:
    SampleCopy()
    {
        const QDir samples(test::sourcePath("samples/ids"));
        for (const QString &name : samples.entryList({"*.xls"}, QDir::Files))
            QFile::copy(samples.filePath(name), QDir(dir_.path()).filePath(name));
    }
    QString path() const { return dir_.path(); }
    // Deletes the files on disk and leaves the object unchanged, hence const. It may be called
    // again, even by checks running side by side: the list is then empty, or remove returns false
    // for a file that is already gone.
    void removeWorkbooks() const
    {
        QDir dir(dir_.path());
        for (const QString &name : dir.entryList({"*.xls"}, QDir::Files))
            dir.remove(name);
    }

private:
    // The folder is deleted together with this object, so a SampleCopy has to outlive the run that
    // reads it.
    QTemporaryDir dir_;
};

} // namespace

TEST(OneReading, TheNumberOfThreadsChangesNoWriteNorPlace)
{
    const QString samples = test::sourcePath("samples/ids");
    // The run on one thread is the reference that the others must match write for write and place
    // for place.
    const RunRecord sequential = recordRun(samples, 1);
    ASSERT_EQ(sequential.end, CheckRunEnd::Completed);
    for (const int threads : {2, 3, 8}) {
        SCOPED_TRACE(threads);
        expectSameRun(recordRun(samples, threads), sequential);
    }

    // A failure in the middle ends the run at the same line whatever the
    // threads: later steps, already done on another thread, are not shown.
    const Routing failing = routingFailingIn27_1([] { throw Failure("坏了"); });
    const RunRecord failedAlone = recordRun(dispatchPath("all"), 1, failing);
    ASSERT_EQ(failedAlone.end, CheckRunEnd::Failed);
    for (const int threads : {2, 8})
        expectSameRun(recordRun(dispatchPath("all"), threads, failing), failedAlone);

    // So does a failure in the first joint check of a step: the joint check
    // after it, which other threads may run meanwhile, is not shown.
    Routing failingJoint = recordingRouting();
    // Replaces one joint check by name and leaves its neighbours as recorders. It is the first of
    // two in its step, so sim_check_27_1234 would come right after it.
    for (FolderStep &step : failingJoint.folderSteps)
        for (JointCheck &joint : step.joint)
            if (QLatin1String(joint.name) == QLatin1String("sim_check_27_12_byte"))
                joint.run = [](const CheckContext &ctx) {
                    ctx.sink.line("27.1 and 27.2 before the failure");
                    throw Failure("坏了");
                };
    const RunRecord jointAlone = recordRun(dispatchPath("all"), 1, failingJoint);
    // These two asserts also catch a renamed joint check: the loop above would then replace
    // nothing, and the run would complete without the line.
    ASSERT_EQ(jointAlone.end, CheckRunEnd::Failed);
    ASSERT_TRUE(jointAlone.writes.contains("27.1 and 27.2 before the failure"));
    EXPECT_FALSE(jointAlone.writes.join("").contains("sim_check_27_1234"));
    for (const int threads : {2, 8})
        expectSameRun(recordRun(dispatchPath("all"), threads, failingJoint), jointAlone);
}

TEST(OneReading, TheRunSeesTheFolderAsTheScanReadIt)
{
    const SampleCopy intact;
    // The comparison run has its own copy, so the two outputs should differ in nothing but the
    // folder's path.
    const RunRecord whole = recordRun(intact.path(), 1);
    ASSERT_EQ(whole.end, CheckRunEnd::Completed);

    // The first check of the run deletes every workbook of the folder: the
    // later checks and joint checks work on what the scan read.
    for (const int threads : {1, 2}) {
        SCOPED_TRACE(threads);
        const SampleCopy copy;
        Routing routing = Routing::standard();
        // Copied before the slot is overwritten. Calling through the routing inside the new
        // function would make it call itself.
        const SheetCheck original = routing.forms.at("25").perSheet;
        routing.forms["25"].perSheet = [&](const CheckContext &ctx, int index) {
            copy.removeWorkbooks();
            original(ctx, index);
        };
        RunRecord changed = recordRun(copy.path(), threads, routing);
        EXPECT_EQ(changed.end, CheckRunEnd::Completed);
        // The two temporary folders have different names, and the report shows full paths. Both
        // are replaced by the same mark before the texts are compared.
        EXPECT_EQ(test::withFolderMark(changed.writes.join(""), copy.path(), "FOLDER"),
                  test::withFolderMark(whole.writes.join(""), intact.path(), "FOLDER"));
    }
}

TEST(OneReading, AStopDuringAJointCheckEndsTheRunQuietly)
{
    const QString samples = test::sourcePath("samples/ids");
    const RunRecord whole = recordRun(samples, 1);
    for (const int threads : {1, 2}) {
        SCOPED_TRACE(threads);
        // Shared by the run, which watches it, and by the joint check below, which sets it. Hence
        // the atomic, and a new one for each thread count, since it stays set.
        std::atomic<bool> stop{false};
        Routing routing = Routing::standard();
        // The joint check of forms 29 and 30 asks the run to stop, then goes
        // on walking its sheets: the walk ends at its next sheet.
        for (FolderStep &step : routing.folderSteps)
            for (JointCheck &joint : step.joint)
                if (QLatin1String(joint.name) == QLatin1String("sim_check_29_30")) {
                    // Taken before joint.run is replaced, and captured by value below: this
                    // variable ends with the block, while the function runs later inside
                    // check_run. stop is captured by reference, so that the run sees the change.
                    const JointCheckRun original = joint.run;
                    joint.run = [&stop, original](const CheckContext &ctx) {
                        stop = true;
                        original(ctx);
                    };
                }
        set_run_threads(threads);
        RecordingSink sink;
        EXPECT_EQ(check_run(sink, samples, Scope{}, stop, routing), CheckRunEnd::Stopped);
        set_run_threads(0);
        const QStringList lines = sink.lines();
        // A stop is not a failure: the end is Stopped, and the sink is told of no error.
        EXPECT_TRUE(sink.failure().isEmpty());
        // The output must be a beginning of the whole run's. If the stopped run shows n lines,
        // they equal the first n of the full one, so no extra line about the stop may appear.
        EXPECT_EQ(lines, QStringList(whole.writes.join("").split('\n').mid(0, lines.size())));
        EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("同时检查29单和30单完成"))) << "the joint check stopped";
        EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("30单和31单"))) << "no later step ran";
    }
}
