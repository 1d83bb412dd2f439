// tabrix-check --export: the exports run from the command line on a copy of
// the sample folder, exit statuses, --json, usage errors and relative paths.
#include "platform.h"
#include "test_support.h"
#include "xlsx_read_back.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTextCodec>
#include <QProcess>
#include <QThread>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using tabrix::test::CliResult;
using tabrix::test::fixturePath;
using tabrix::test::runTabrixCheck;
using tabrix::test::sourcePath;

namespace {

// A copy of the sample folder in `parent`/`name`.
QString copySamples(const QString &parent, const QString &name = QStringLiteral("ids"))
{
    const QString folder = parent + "/" + name;
    QDir().mkpath(folder);
    for (const QString &name : QDir(sourcePath("samples/ids")).entryList(QDir::Files))
        QFile::copy(sourcePath("samples/ids/") + name, folder + "/" + name);
    return folder;
}

QStringList exported(const QString &folder)
{
    // The filter must match the whole name, so the .xls inputs are not counted and the size of the
    // list is the number of exported files.
    return QDir(folder).entryList({"*.xlsx"}, QDir::Files, QDir::Name);
}

TEST(CliExport, EachExportRunsOnTheSampleFolder)
{
    QTemporaryDir dir;
    const QString ids = copySamples(dir.path());
    const char *missing27_3 = "在'27.3单'中出现，但在'27.4单'未出现(注入代号&标识域&数据类型标识符&载荷子系统标识符)："
                              "{'0432-A1-C1-02&0C23H&C1H&A1H'}\n";
    const struct {
        const char *kind;
        int files;
    } runs[] = {{"page27", 1}, {"page31", 2}, {"ccsds", 4}};
    // The folder is filled once and not emptied between runs, so `files` is the total so far: 1
    // after page27, 2 after page31, 4 after ccsds. Changing the order of the runs changes the
    // expected numbers.
    for (const auto &run : runs) {
        const CliResult r = runTabrixCheck({"--raw", "--export", run.kind, ids});
        EXPECT_EQ(r.exitCode, 0) << run.kind;
        EXPECT_EQ(r.err, "") << run.kind;
        EXPECT_TRUE(r.out.startsWith("\n\n<font color=blue size=5>检索到IDS单号信息如下:</font>\n")) << run.kind;
        EXPECT_TRUE(r.out.endsWith("<font color=orange size=6>^_^ 开心，信息提取完成了，记得和IDS表核对哦！^_^</font>\n\n\n"))
            << r.out.toStdString();
        // Compares two truth values, so the message must appear for page27 and must be absent for
        // page31 and ccsds.
        EXPECT_EQ(r.out.contains(QString::fromUtf8(missing27_3)), QLatin1String(run.kind) == "page27");
        EXPECT_EQ(exported(ids).size(), run.files) << run.kind;
    }
}

TEST(CliExport, RelativePathsLinkToAbsoluteFiles)
{
    QTemporaryDir dir;
    copySamples(dir.path());
    const CliResult r = runTabrixCheck({"--raw", "--export", "page31", "ids/31单_XX载荷遥测源包参数.xls"}, dir.path());
    EXPECT_EQ(r.exitCode, 0);
    QString absolute = QDir(dir.path()).canonicalPath() + "/ids";
    if (!absolute.startsWith('/'))
        absolute.prepend('/'); // a drive: "file:///C:/…"
    const QString folderUri = "file://" + QString::fromUtf8(QUrl::toPercentEncoding(absolute, "/:"));
    EXPECT_TRUE(r.out.contains("<a href=\"" + folderUri + "\">")) << r.out.toStdString();
    EXPECT_EQ(exported(dir.path() + "/ids").size(), 1);
}

TEST(CliExport, ExitStatusAndJson)
{
    QTemporaryDir dir;
    QFile::copy(fixturePath("dispatch/lock/good.xls"), dir.path() + "/good.xls");
    QFile::copy(fixturePath("dispatch/lock/~$good.xls"), dir.path() + "/~$good.xls");
    const CliResult failed = runTabrixCheck({"--json", "--export", "ccsds", dir.path()});
    EXPECT_EQ(failed.exitCode, 1);
    // JSON output is one object per line; trimming the final line end keeps the last element from
    // being an empty string.
    const QStringList objects = failed.out.trimmed().split('\n');
    ASSERT_FALSE(objects.isEmpty());
    // toBool() gives false for a missing key or an unparsable line, so either fails the test too.
    EXPECT_TRUE(QJsonDocument::fromJson(objects.last().toUtf8()).object().value("failure").toBool()) << failed.out.toStdString();

    // A refusal is no failure: the driver reaches its closing line.
    const CliResult refused = runTabrixCheck({"--raw", "--export", "page31", fixturePath("dispatch/files/form27_2.xls")});
    EXPECT_EQ(refused.exitCode, 0);
    EXPECT_TRUE(refused.out.contains("v_v 不开心，信息提取未完成，重新开始吧！v_v"));
}

// Whether every file opens in the .xlsx reader; `why` gets its complaint.
bool allOpen(const QString &folder, const QStringList &names, QString *why)
{
    if (names.isEmpty())
        return true;
    QStringList paths;
    for (const QString &name : names)
        paths << folder + "/" + name;
    *why = tabrix::test::readWorkbooks(paths).error;
    return why->isEmpty();
}

TEST(CliExport, AKilledExportNeverLeavesABrokenWorkbookUnderItsName)
{
    QTemporaryDir dir;
    const QString ids = copySamples(dir.path());
    const QString form31 = ids + "/31单_XX载荷遥测源包参数.xls";
    const QStringList args{"--raw", "--export", "ccsds", form31};
    const QString program = TABRIX_BIN_DIR "/tabrix-check";

    // One whole run gives the span over which the kills are spread.
    QElapsedTimer clock;
    clock.start();
    ASSERT_EQ(runTabrixCheck(args).exitCode, 0);
    const qint64 spanUs = std::max<qint64>(clock.nsecsElapsed() / 1000, 1000);

    constexpr int kKills = 60;
    for (int i = 0; i < kKills; ++i) {
        QProcess p;
        p.start(program, args);
        ASSERT_TRUE(p.waitForStarted());
        QThread::usleep(static_cast<unsigned long>(spanUs * i / kKills));
        p.kill();
        p.waitForFinished();
    }
    QStringList scratch = QDir(ids).entryList({".tabrix-partial-*"}, QDir::Dirs | QDir::Hidden);
    std::printf("%d kills over %lld us left %d scratch folders and %d complete files\n", kKills,
                static_cast<long long>(spanUs), int(scratch.size()), int(exported(ids).size()));
    QString why;
    EXPECT_TRUE(allOpen(ids, exported(ids), &why)) << why.toStdString();
    // Nothing else is left beside the workbooks and the exports.
    for (const QString &name : QDir(ids).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        EXPECT_TRUE(name.endsWith(".xls") || name.endsWith(".xlsx") || name.startsWith(".tabrix-partial-"))
            << name.toStdString();

    // A later export removes the leftovers once they are old enough to be
    // sure no write of them is under way.
    for (const QString &name : scratch)
        ASSERT_TRUE(tabrix::platform::set_modification_time(ids + "/" + name,
                                                            QDateTime::currentDateTime().addSecs(-2 * 3600)));
    ASSERT_EQ(runTabrixCheck(args).exitCode, 0);
    EXPECT_EQ(QDir(ids).entryList({".tabrix-partial-*"}, QDir::Dirs | QDir::Hidden), QStringList());
    EXPECT_TRUE(allOpen(ids, exported(ids), &why)) << why.toStdString();
}

// The sheets of every export file in `folder`, in the order of the files'
// names (their time stamps aside, they are the same in every folder).
QJsonArray exportedSheets(const QString &folder)
{
    QStringList paths;
    for (const QString &name : exported(folder))
        paths << folder + "/" + name;
    const tabrix::test::XlsxJson read = tabrix::test::readWorkbooks(paths);
    EXPECT_EQ(read.error, "") << folder.toStdString();
    QJsonArray sheets;
    for (const QJsonValue &file : read.json.array())
        sheets.append(file["sheets"]);
    return sheets;
}

// Every file tabrix-check writes goes into a folder whose name has Chinese
// characters and a space, under a Chinese file name, whatever 8-bit code
// page the system has: the Windows tests run under one without Chinese
// (1252 under Wine with LC_ALL=C.UTF-8). The exports hold what they hold in
// a folder of a plain name; the reports link to the Chinese folder's
// workbooks.
TEST(CliExport, ExportsAndReportsWriteIntoAFolderWithAChineseName)
{
    const QString chinese = QStringLiteral("接口数据单 样例");
    if (tabrix::platform::is_windows()) {
        const QTextCodec *ansi = QTextCodec::codecForLocale();
        ASSERT_NE(ansi->toUnicode(ansi->fromUnicode(chinese)), chinese)
            << "the system's code page holds Chinese: this run shows nothing of the others";
    }
    QTemporaryDir dir;
    const QString folder = copySamples(dir.path(), chinese);
    const QString plain = copySamples(dir.path(), "plain");
    for (const char *kind : {"page27", "page31", "ccsds"}) {
        for (const QString &f : {folder, plain}) {
            const CliResult r = runTabrixCheck({"--raw", "--export", kind, f});
            EXPECT_EQ(r.exitCode, 0) << kind;
            EXPECT_TRUE(r.out.contains(tabrix::platform::native_path(f))) << r.out.toStdString();
        }
    }
    EXPECT_EQ(exported(folder).size(), 4);
    EXPECT_EQ(exportedSheets(folder), exportedSheets(plain));

    const QString xlsxReport = folder + QStringLiteral("/检查报告 一.xlsx");
    const QString htmlReport = folder + QStringLiteral("/检查报告 一.html");
    for (const QString &report : {xlsxReport, htmlReport}) {
        const CliResult r = runTabrixCheck({"--report", report, folder});
        EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(tabrix::platform::native_path(report))) << r.out.toStdString();
    }
    const tabrix::test::XlsxJson read = tabrix::test::readFindingsReport(xlsxReport);
    ASSERT_EQ(read.error, "");
    const QJsonArray rows = read.json["rows"].toArray();
    EXPECT_GT(rows.size(), 1);
    for (int r = 1; r < rows.size(); ++r) {
        const QString target = QUrl(rows[r]["target"].toString()).toLocalFile();
        EXPECT_TRUE(target.startsWith(QDir(folder).canonicalPath() + "/") || target.startsWith(folder + "/"))
            << target.toStdString();
        EXPECT_TRUE(QFileInfo::exists(target)) << target.toStdString();
    }
    QFile html(htmlReport);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(html.readAll());
    EXPECT_TRUE(page.contains(tabrix::platform::native_path(folder).toHtmlEscaped())) << page.left(2000).toStdString();
    EXPECT_TRUE(page.contains(QString::fromUtf8(QUrl::toPercentEncoding(chinese)))) << page.left(2000).toStdString();
}

TEST(CliExport, UsageErrors)
{
    // In order: an unknown kind, no path, two exports, an export beside a dump, a check switch, a
    // length limit, two output formats at once. Exit status 2 sets these apart from a failed run,
    // which gives 1.
    const QStringList cases[] = {
        {"--export", "nope", "x"},
        {"--export", "ccsds"},
        {"--export", "ccsds", "--export", "page31", "x"},
        {"--export", "ccsds", "--dump", "x"},
        {"--export", "page31", "--disable", "luhao", "x"},
        {"--export", "page27", "--max-cap-len", "5", "x"},
        {"--export", "page27", "--raw", "--json", "x"},
    };
    for (const QStringList &args : cases) {
        const CliResult r = runTabrixCheck(args);
        EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_EQ(r.out, "");
    }
    const CliResult help = runTabrixCheck({"--help"});
    EXPECT_TRUE(help.out.contains("--export") && help.out.contains("page27"));
}

} // namespace
