// tabrix-check as a program: exit statuses, the exact --raw output, the
// person-readable output when piped, usage errors and --dump.
#include "packet_forms.h"
#include "platform.h"
#include "test_support.h"
#include "version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <ostream>

using tabrix::test::CliResult;
using tabrix::test::fixturePath;
using tabrix::test::runTabrixCheck;

namespace {

// Starts tabrix-check with argument lists and compares exit status, standard output and standard
// error. dispatchPath gives fixture paths with native separators, because the program prints paths
// in that form and the expected texts contain them. Status 0 means the run reached its end, even
// with findings; 1 means a failure ended it; 2 means a usage error, which includes a path that
// does not exist. The last test writes its own workbook into a temporary folder and reads it
// through three output modes.
QString dispatchPath(const QString &rel)
{
    return QDir::toNativeSeparators(fixturePath(QStringLiteral("dispatch/") + rel));
}

const QString kStartLine = QStringLiteral("正在玩命扫描IDS导出的EXCEL文件，稍等一下哦，马上完成了...");

} // namespace

TEST(Cli, RawOutputIsExactlyTheWrites)
{
    const QString f29 = dispatchPath("only29/f29.xls");
    // Compared whole, so each line break counts: every write is followed by one, and the two extra
    // breaks at the end belong to the output.
    const QString expected =
        kStartLine + "\n" + "<font color=#E13661 size=5>检索到IDS单号信息如下:</font>\n" +
        QString("+*").repeated(50) + "\n" + "<font color=salmon>*   单号29  :路径'" + f29 + "'</font>\n" +
        QString("+*").repeated(50) + "\n" + "<font color=#E13661 size=5>开始进行拼命检查</font>\n" +
        QString("~~").repeated(50) + "\n" +
        "<font color=orange size=6>^_^ 开心，所有单号都检查完成了，VEMA 提醒您记得和载荷专家一起研究是否需要更正 IDS "
        "中的上面可能错误哦！^_^</font>\n" +
        "\n\n";
    const CliResult r = runTabrixCheck({"--raw", dispatchPath("only29")});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
}

TEST(Cli, ExitStatusTellsHowTheRunEnded)
{
    struct Case {
        QStringList args;
        int exitCode;
        QString lastLine; // last line of --raw output
    };
    // As the program names it: "/no/such/path", on Windows "Z:\no\such\path".
    const QString missing = QDir::toNativeSeparators(QFileInfo(QStringLiteral("/no/such/path")).absoluteFilePath());
    const Case cases[] = {
        // A refusal still reaches the end of the run.
        {{"--raw", dispatchPath("files/form29.xls")},
         0,
         "<font color=red>请确认是否是25单、27.1单、27.2单、27.3单、27.4单、30单或31单，这里检查到是29单</font>"},
        // A path that names nothing keeps its line but is a usage error.
        {{"--raw", ""}, 2, "请确定是否正确打开文件或文件夹，您可在主界面最下面查看当前路径是否为空！！！"},
        {{"--raw", missing}, 2, "请确定是否正确打开文件或文件夹，您可在主界面最下面查看当前路径是否为空！！！"},
        {{"--raw", "--export", "page31", missing}, 2, "<font color=red>不存在路径: " + missing + "</font>"},
        {{"--raw", "--export", "page27", ""}, 2, "<font color=red>不存在路径: </font>"},
        {{"--raw", "--disable", "formula_correct,caption", "--max-cap-len=3", dispatchPath("files/form30.xls")},
         0,
         "<font color=#03F0D4 size=5>检查30单完成！</font>"},
        // A failure ends it: its description is the last line.
        {{"--raw", dispatchPath("lock")}, 1, {}},
        {{"--raw", dispatchPath("files/damaged.xls")}, 1, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CliResult r = runTabrixCheck(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        ASSERT_TRUE(r.out.endsWith('\n'));
        const QStringList lines = r.out.chopped(1).split('\n');
        if (!c.args.contains("--export")) {
            EXPECT_EQ(lines.first(), kStartLine);
        }
        if (!c.lastLine.isEmpty()) {
            EXPECT_EQ(lines.last(), c.lastLine);
        }
        if (c.exitCode == 1) {
            EXPECT_EQ(lines.size(), 2); // nothing but the start line and the description
            EXPECT_FALSE(lines.last().isEmpty());
        }
    }
}

TEST(Cli, PlainOutputWhenPipedRendersThePane)
{
    // The same refusal as in the raw case above, now without its font tags.
    const CliResult r = runTabrixCheck({dispatchPath("files/form29.xls")});
    EXPECT_EQ(r.exitCode, 0);
    // Each write ends with a line break: report lines stand a blank line apart.
    EXPECT_EQ(r.out, kStartLine + "\n\n" +
                         "请确认是否是25单、27.1单、27.2单、27.3单、27.4单、30单或31单，这里检查到是29单\n\n");
    // Output into a pipe carries no escape sequences for colour.
    EXPECT_FALSE(r.out.contains('\x1b'));
}

TEST(Cli, UsageErrorsExitWithTwo)
{
    // Edge values matter here: "luhao," leaves an empty name after the comma, -2147483648 is the
    // lowest 32-bit integer and is refused all the same, and 2147483648 is one above the highest.
    // --dump is refused without a file, with a further path, and when given twice.
    const QStringList cases[] = {
        {},
        {"a", "b"},
        {"--bogus", "a"},
        {"--disable", "nosuch", "a"},
        {"--disable", "luhao,", "a"},
        {"--disable"},
        {"--max-cap-len", "abc", "a"},
        {"--max-cap-len", "-2147483648", "a"},
        {"--max-cap-len", "2147483648", "a"},
        {"--dump"},
        {"--dump", "x.xls", "a"},
        {"--dump", "x.xls", "--dump", "y.xls"},
    };
    for (const QStringList &args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliResult r = runTabrixCheck(args);
        EXPECT_EQ(r.exitCode, 2);
        // Standard output stays empty, so a script reading it never takes an error text for a
        // report.
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.startsWith("用法错误：")) << r.err.toStdString();
    }
}

TEST(Cli, HelpDocumentsTheOptions)
{
    const CliResult r = runTabrixCheck({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    // Only the presence of these words is checked, the last two being the Chinese for exit code
    // and for a path that does not exist; the rest of the help text may change freely.
    for (const char *word : {"--raw", "--disable", "--max-cap-len", "--dump", "--version", "luhao", "formula_correct",
                             "caption", "退出码", "路径不存在"})
        EXPECT_TRUE(r.out.contains(word)) << word;
}

// The help lists every check switch by its name with the text of its menu
// entry, in the order of a scope.
TEST(Cli, HelpListsTheSwitchesWithTheirMenuTexts)
{
    const CliResult r = runTabrixCheck({"--help"});
    const char kSwitchLines[] = "  --disable 开关[,...]  关闭检查开关，可多次给出。开关名称：\n"
                                "                          luhao            31单路号与参数名一致性检查\n"
                                "                          formula          25/31单转换公式换行符和空格检查\n"
                                "                          func_iden        27.2单功能标识字节数一致性检查\n"
                                "                          para_repeat      25/31单整单参数代号重复性检查\n"
                                "                          event_serial     27单事件序号重复性检查\n"
                                "                          formula_correct  25/31单转换公式正确性检查\n"
                                "                          caption          27.2单事件参数说明字数限制检查\n"
                                "                        默认全部开启\n";
    EXPECT_TRUE(r.out.contains(QString::fromUtf8(kSwitchLines))) << r.out.toStdString();
}

// The manual page and --help name the same options and switches; a name in
// the manual page is never hyphenated or stretched when it is shown.
TEST(Cli, TheManualPageNamesEveryOptionOfTheHelp)
{
    const CliResult help = runTabrixCheck({"--help"});
    QFile page(tabrix::test::sourcePath("packaging/tabrix-check.1"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString source = QString::fromUtf8(page.readAll());
    QString text = source;
    text.remove("\\:").remove("\\c").replace("\\-", "-").remove("\\fB").remove("\\fR").remove("\\fI");
    const QRegularExpression option("--[a-z][a-z-]*");
    for (auto m = option.globalMatch(help.out); m.hasNext();) {
        const QString name = m.next().captured(0);
        EXPECT_TRUE(text.contains(name)) << name.toStdString();
    }
    for (const char *name : {"luhao", "formula", "func_iden", "para_repeat", "event_serial", "formula_correct", "caption"})
        EXPECT_TRUE(help.out.contains(name) && text.contains(name)) << name;
    EXPECT_TRUE(source.contains("\n.nh\n")) << "no hyphenation";
    EXPECT_TRUE(source.contains("\n.ad l\n")) << "no stretched lines";
    // The page it refers to is installed too.
    EXPECT_TRUE(source.contains(".BR tabrix (1)"));
    EXPECT_TRUE(QFile::exists(tabrix::test::sourcePath("packaging/tabrix.1")));
}

TEST(Cli, DumpPrintsOneJsonObject)
{
    const CliResult r = runTabrixCheck({"--dump", dispatchPath("files/form25.xls")});
    EXPECT_EQ(r.exitCode, 0);
    // fromJson reports an error when anything follows the first document, so this also proves that
    // nothing else is printed.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(r.out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    const QJsonArray sheets = doc.object().value("sheets").toArray();
    // Must hold before the first element is read below.
    ASSERT_EQ(sheets.size(), 3);
    EXPECT_EQ(sheets[0].toObject().value("name").toString(), "接口数据单25");
}

// The one line names the file in the system's spelling however it was
// given ("Z:/ids/x.xls" is "Z:\ids\x.xls" on Windows).
TEST(Cli, DumpAndShowOfAnUnreadableFileFailOnStandardError)
{
    const struct {
        QString path;
        int exitCode; // a file that does not exist is a usage error
    } cases[] = {{dispatchPath("lock/~$good.xls"), 1},
                 {fixturePath("dispatch/lock/~$good.xls"), 1},
                 {dispatchPath("files/missing.xls"), 2},
                 {fixturePath("dispatch/files/missing.xls"), 2}};
    for (const auto &[path, exitCode] : cases) {
        for (const QStringList &args : {QStringList{"--dump", path},
                                        QStringList{"--show", path, "--sheet", "接口数据单25", "--cell", "A1"}}) {
            SCOPED_TRACE(args.join(' ').toStdString());
            const CliResult r = runTabrixCheck(args);
            EXPECT_EQ(r.exitCode, exitCode);
            EXPECT_EQ(r.out, "");
            EXPECT_TRUE(r.err.endsWith('\n'));
            EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains("'" + tabrix::platform::native_path(path) + "'")) << r.err.toStdString();
        }
    }
}

TEST(Cli, VersionIsTheProgramVersion)
{
    // --version wins over an unknown option that would be a usage error by itself.
    for (const QStringList &args : {QStringList{"--version"}, QStringList{"--version", "--bogus"}}) {
        const CliResult r = runTabrixCheck(args);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, tabrix::programVersion() + "\n");
        EXPECT_EQ(r.err, "");
    }
}

// A cell text with terminal controls (ESC sequences, C1 CSI, DEL) and a lone
// surrogate reaches each output in that output's safe form.
TEST(Cli, CellTextsCannotDriveTheTerminal)
{
    using namespace tabrix::test::packets;
    // Removes the folder when it goes out of scope, so it must outlive all three runs.
    QTemporaryDir dir;
    // The literal is split after \x9b because a hex escape takes every hex digit that follows and
    // would swallow the "1". The lone surrogate has no UTF-8 form, so each output has to write it
    // as an escape; the "Z" shows that the text goes on after it.
    const QString name = QString::fromUtf16(u"A\x1b]0;t\x07\x1b[2J\x9b" "1m\x7f") + QChar(0xD800) + "Z";
    const QString path = dir.path() + "/f30.xls";
    // A wrong segment length: the line quotes the segment's name.
    ASSERT_TRUE(writeXls(path, {form30Sheet("接口数据单30", "PK", "0B21H", "16", {{"0", "15", "99", "SEG", name}})}));

    const CliResult human = runTabrixCheck({path});
    EXPECT_EQ(human.exitCode, 0);
    EXPECT_TRUE(human.out.contains("'A\\x1b]0;t\\x07\\x1b[2J\\x9b1m\\x7f\\ud800Z'")) << human.out.toStdString();

    // Raw output keeps the control characters as they are and escapes only the surrogate, which is
    // why it is left out of the loop below.
    const CliResult raw = runTabrixCheck({"--raw", path});
    EXPECT_TRUE(raw.out.contains(QString::fromUtf16(u"'A\x1b]0;t\x07\x1b[2J\x9b" "1m\x7f") + "\\ud800Z'"))
        << raw.out.toStdString();

    const CliResult json = runTabrixCheck({"--json", path});
    EXPECT_TRUE(json.out.contains("A\\u001b]0;t\\u0007\\u001b[2J\\u009b1m\\u007f\\ud800Z")) << json.out.toStdString();

    for (const CliResult *r : {&human, &json}) {
        for (const char16_t control : {u'\x1b', u'\x07', u'\x9b', u'\x7f'})
            EXPECT_FALSE(r->out.contains(QChar(control))) << int(control);
    }
}
