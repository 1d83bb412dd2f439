// tabrix-check and the findings a team works through: accepting them, the
// accepted file across a re-save, what each output shows of them, exit
// status 3, and the findings report read back by an independent reader.
#include "platform.h"
#include "test_support.h"
#include "xlsx_read_back.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using tabrix::test::CliResult;
using tabrix::test::fixturePath;
using tabrix::test::runTabrixCheck;
using tabrix::test::sourcePath;

namespace {

// The name is the same in the accepted fixtures and in the sample folder, so the fixture takes the
// place of the sample and adds no workbook.
const QString kResaved = QStringLiteral("25单_XX载荷平台遥测参数.xls");
// What a check of the unchanged sample folder finds. The expected numbers below are derived from
// it, for example 16 accepted findings once one formula has changed, so a change to the samples or
// the checks has to be followed here.
const int kSampleFindings = 17;

// A copy of the sample folder that the test may change.
QString copySamples(const QTemporaryDir &dir, const QString &name = QStringLiteral("ids"))
{
    // Only *.xls files are taken, so an accepted file or an export lying in the sample folder does
    // not come along and the copy starts with nothing accepted.
    const QDir samples(sourcePath("samples/ids"));
    const QString to = dir.filePath(name);
    QDir().mkpath(to);
    for (const QString &f : samples.entryList({"*.xls"}, QDir::Files))
        QFile::copy(samples.filePath(f), QDir(to).filePath(f));
    return to;
}

// QFile::copy refuses to overwrite, hence the removal first. The function has to return void for
// ASSERT_TRUE to compile, and a failed assertion leaves only this function, not the calling test.
void replaceFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    ASSERT_TRUE(QFile::copy(from, to));
}

// A file that cannot be opened reads as empty, so comparing with bytes known to be non-empty also
// shows that the file is there.
QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One object per non-empty line. A line that is not a JSON object becomes an empty object and is
// not dropped, so the size is the number of lines printed.
std::vector<QJsonObject> jsonLines(const QString &out)
{
    std::vector<QJsonObject> lines;
    for (const QString &l : out.split('\n', Qt::SkipEmptyParts))
        lines.push_back(QJsonDocument::fromJson(l.toUtf8()).object());
    return lines;
}

// The presence of the key marks a finding, not its value: new findings carry "accepted": false.
// The order of the output is kept, which the .xlsx report test needs to compare row by row.
std::vector<QJsonObject> findingsOf(const QString &jsonOut)
{
    std::vector<QJsonObject> found;
    for (const QJsonObject &o : jsonLines(jsonOut))
        if (o.contains("accepted"))
            found.push_back(o);
    return found;
}

// Pass false to count the new findings. A missing key reads as false too, so the list should come
// from findingsOf, or banners would be counted as new.
int countAccepted(const std::vector<QJsonObject> &findings, bool accepted)
{
    return int(std::count_if(findings.begin(), findings.end(),
                             [&](const QJsonObject &o) { return o["accepted"].toBool() == accepted; }));
}

} // namespace

// Accept every finding of the sample folder, save one workbook again with
// another writer and one formula changed: only that formula's finding is new.
TEST(CliFindings, AcceptedFindingsSurviveAResaveAndOnlyTheChangedFormulaIsNew)
{
    QTemporaryDir dir;
    const QString ids = copySamples(dir);
    const QString plain = copySamples(dir, "plain"); // never accepted anything
    const QString acceptedFile = QDir(ids).filePath("tabrix-accepted.json");
    // The two folders differ in their paths, which --raw prints. With {FOLDER} in place of the
    // path, the outputs of ids and plain can be compared as a whole.
    const auto rawOf = [](const QString &folder) {
        return tabrix::test::withFolderMark(runTabrixCheck({"--raw", folder}).out, folder, "{FOLDER}");
    };
    const QString rawBefore = rawOf(plain);

    // Findings alone do not change the exit status; the same folder gives 3 only when
    // --fail-on-findings is added below.
    const CliResult first = runTabrixCheck({"--json", ids});
    EXPECT_EQ(first.exitCode, 0);
    EXPECT_EQ(countAccepted(findingsOf(first.out), false), kSampleFindings);
    // Banners, tables and closing lines are no findings.
    for (const QJsonObject &o : jsonLines(first.out))
        EXPECT_EQ(o.contains("accepted"), !o["workbook"].isNull()) << o["text"].toString().toStdString();
    EXPECT_EQ(runTabrixCheck({"--fail-on-findings", ids}).exitCode, 3);

    const CliResult accept = runTabrixCheck({"--accept", "--reason", "载荷专家确认", ids});
    EXPECT_EQ(accept.exitCode, 0);
    EXPECT_TRUE(accept.out.contains(QStringLiteral("新接受了 %1 个问题").arg(kSampleFindings)));
    const QJsonArray entries = QJsonDocument::fromJson(contents(acceptedFile)).object()["accepted"].toArray();
    ASSERT_EQ(entries.size(), kSampleFindings);
    for (const QJsonValue &e : entries) {
        EXPECT_EQ(e["reason"].toString(), QStringLiteral("载荷专家确认"));
        EXPECT_FALSE(e["when"].toString().isEmpty());
        EXPECT_FALSE(e["workbook"].toString().contains('/')); // the file name only
    }
    // Accepting again adds nothing and leaves the file as it was.
    const QByteArray acceptedBytes = contents(acceptedFile);
    // This run gives no --reason, so the unchanged bytes also show that the reasons stored before
    // are kept.
    EXPECT_TRUE(runTabrixCheck({"--accept", ids}).out.contains(QStringLiteral("没有新问题需要接受")));
    EXPECT_EQ(contents(acceptedFile), acceptedBytes);

    const CliResult allAccepted = runTabrixCheck({"--fail-on-findings", ids});
    EXPECT_EQ(allAccepted.exitCode, 0);
    // The mark is counted with its full-width brackets, which the summary line below lacks, so
    // that line does not add to the 17.
    EXPECT_EQ(allAccepted.out.count(QStringLiteral("（已接受）")), kSampleFindings);
    EXPECT_TRUE(allAccepted.out.contains(QStringLiteral("新问题 0 · 已接受 %1").arg(kSampleFindings)));
    // Accepting leaves --raw as it was: the output still equals the one taken from the other
    // folder before anything was accepted.
    EXPECT_EQ(rawOf(ids), rawBefore);

    replaceFile(fixturePath("accepted/" + kResaved), QDir(ids).filePath(kResaved));
    // The plain folder gets the same workbook, so that its --raw output remains the yardstick for
    // ids after the change.
    replaceFile(fixturePath("accepted/" + kResaved), QDir(plain).filePath(kResaved));
    const CliResult after = runTabrixCheck({"--json", "--fail-on-findings", ids});
    EXPECT_EQ(after.exitCode, 3);
    const std::vector<QJsonObject> found = findingsOf(after.out);
    // The total stays at 17, because the changed formula swaps one finding for another: 16 are
    // still matched by their accepted entries and 1 is new.
    ASSERT_EQ(found.size(), std::size_t(kSampleFindings));
    ASSERT_EQ(countAccepted(found, false), 1);
    for (const QJsonObject &o : found) {
        if (!o["accepted"].toBool()) {
            EXPECT_TRUE(o["text"].toString().contains(QStringLiteral("y=（x-1024）*0.0625")));
            EXPECT_EQ(o["workbook"].toString(), QDir::toNativeSeparators(QDir(ids).filePath(kResaved)));
        }
    }
    const CliResult human = runTabrixCheck({"--fail-on-findings", ids});
    EXPECT_EQ(human.exitCode, 3);
    EXPECT_TRUE(human.out.contains(QStringLiteral("新问题 1 · 已接受 %1").arg(kSampleFindings - 1)));
    // Of the 17 accepted entries 16 were matched, which leaves one. It is the finding with the old
    // formula, x-2048, while the new finding has x-1024.
    EXPECT_TRUE(human.out.contains(QStringLiteral("已接受但本次没有出现的问题（已改正、文字已改变或本次没有检查）：1 个")));
    EXPECT_TRUE(human.out.contains(QStringLiteral("y=（x-2048）*0.0625")));
    EXPECT_EQ(rawOf(ids), rawOf(plain));
    EXPECT_EQ(contents(acceptedFile), acceptedBytes); // checking never writes it

    // --new-only keeps the banners and the one new finding.
    const CliResult newOnly = runTabrixCheck({"--json", "--new-only", ids});
    EXPECT_EQ(findingsOf(newOnly.out).size(), 1u);
    // Exactly the accepted findings disappear: if the full run printed 40 lines, this one prints
    // 40 - 16 = 24.
    EXPECT_EQ(jsonLines(newOnly.out).size(), jsonLines(after.out).size() - (kSampleFindings - 1));
    // The new finding is accepted within this run and no longer counts against its status. The
    // next run gets 0 from the stored entry.
    EXPECT_EQ(runTabrixCheck({"--fail-on-findings", "--accept", ids}).exitCode, 0);
    EXPECT_EQ(runTabrixCheck({"--fail-on-findings", ids}).exitCode, 0);
}

TEST(CliFindings, OneWorkbookKeepsItsAcceptedFindingsBesideIt)
{
    QTemporaryDir dir;
    const QString ids = copySamples(dir);
    const QString workbook = QDir(ids).filePath("31单_XX载荷遥测源包参数.xls");
    // The path given is a file, yet the accepted file is expected in the folder that holds it, the
    // same place a folder run uses. That lets the two kinds of run share their entries.
    ASSERT_EQ(runTabrixCheck({"--accept", workbook}).exitCode, 0);
    const QJsonArray entries =
        QJsonDocument::fromJson(contents(QDir(ids).filePath("tabrix-accepted.json"))).object()["accepted"].toArray();
    ASSERT_EQ(entries.size(), 3);
    for (const QJsonValue &e : entries) {
        EXPECT_EQ(e["form"].toString(), "31");
        EXPECT_EQ(e["workbook"].toString(), "31单_XX载荷遥测源包参数.xls");
    }
    // The folder run accepts the others. Checking 31 alone counts none of
    // the other workbooks' entries as not found, only the joint check's
    // finding about 31, which runs with the folder alone.
    ASSERT_EQ(runTabrixCheck({"--accept", ids}).exitCode, 0);
    const CliResult alone = runTabrixCheck({"--fail-on-findings", workbook});
    EXPECT_EQ(alone.exitCode, 0);
    EXPECT_TRUE(alone.out.contains(QStringLiteral("新问题 0 · 已接受 3")));
    // Three matched entries and this one make the four that a check of workbook 31 answers for.
    EXPECT_TRUE(alone.out.contains(QStringLiteral("本次没有检查）：1 个")));
    EXPECT_TRUE(alone.out.contains(QStringLiteral("与30单包代号'TMPK01'的包长度")));
}

TEST(CliFindings, ADamagedAcceptedFileIsToldAndNeverWritten)
{
    QTemporaryDir dir;
    const QString ids = copySamples(dir);
    const QString acceptedFile = QDir(ids).filePath("tabrix-accepted.json");
    // The text breaks off inside an entry, so it does not parse as JSON, though it still begins
    // like a real accepted file.
    const QByteArray damaged = "{\"accepted\": [{\"form\": \"25\", \"workbook\": \"x.xls\", \"sheet\": \"\", \"text\": ";
    {
        // The inner scope closes the file and so flushes it before tabrix-check reads it.
        QFile f(acceptedFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    const CliResult check = runTabrixCheck({"--fail-on-findings", ids});
    EXPECT_EQ(check.exitCode, 3); // everything counts as new
    // One complaint in one line, not one for each finding or workbook.
    EXPECT_EQ(check.err.count('\n'), 1);
    EXPECT_TRUE(check.err.contains(tabrix::platform::native_path(acceptedFile))) << check.err.toStdString();
    const CliResult accept = runTabrixCheck({"--accept", ids});
    // Writing now would replace whatever the damaged file still holds, so accepting has to fail
    // with status 1 and leave the bytes alone.
    EXPECT_EQ(accept.exitCode, 1);
    EXPECT_TRUE(accept.out.contains(QStringLiteral("没有接受任何问题")));
    EXPECT_EQ(contents(acceptedFile), damaged);
    // The pattern also catches a backup or a half-written file whose name begins the same way.
    EXPECT_EQ(QDir(ids).entryList({"tabrix-accepted*"}, QDir::Files), QStringList{"tabrix-accepted.json"});
}

TEST(CliFindings, TheFindingsOptionsBelongToACheck)
{
    // No copy is made here, since each of these runs has to be refused before it does any work on
    // the folder.
    const QString ids = sourcePath("samples/ids");
    const QStringList misuses[] = {
        {"--reason", "x", ids},
        {"--raw", "--new-only", ids},
        {"--report", "findings.txt", ids},
        {"--report", "findings", ids},
        {"--accept", "--export", "ccsds", ids},
        {"--report", "r.html", "--diff", ids, ids},
        {"--fail-on-findings", "--dump", ids},
        {"--report", "a.xlsx", "--report", "b.xlsx", ids},
        {"--report"},
    };
    for (const QStringList &args : misuses) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const CliResult r = runTabrixCheck(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("用法错误：")));
        EXPECT_EQ(r.out, "");
    }
}

// The .xlsx report read back: every finding of the run in
// order, its place a link that opens that workbook at that sheet and cell.
TEST(CliFindings, TheXlsxReportLinksEveryFindingToItsCell)
{
    QTemporaryDir dir;
    const QString ids = copySamples(dir);
    const QString report = dir.filePath("检查报告.xlsx");
    // Accepting one workbook only leaves the findings of the others new in the report.
    ASSERT_EQ(runTabrixCheck({"--accept", QDir(ids).filePath("30单_XX载荷数据包格式.xls")}).exitCode, 0);
    // The JSON lines and the report come from the same run, so the lines serve as the expected
    // content of the rows.
    const CliResult run = runTabrixCheck({"--json", "--report", report, ids});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // told beside --json, on standard error
    EXPECT_TRUE(run.err.contains(tabrix::platform::native_path(report))) << run.err.toStdString();
    const std::vector<QJsonObject> found = findingsOf(run.out);

    const tabrix::test::XlsxJson read = tabrix::test::readFindingsReport(report);
    ASSERT_EQ(read.error, "");
    const QJsonObject book = read.json.object();
    EXPECT_EQ(book["sheets"].toArray(), (QJsonArray{"各单统计", "问题列表"}));
    EXPECT_EQ(book["active"].toString(), "问题列表"); // opens at the findings
    EXPECT_EQ(book["freeze"].toString(), "A2");
    // The filter covers the header and all findings: 17 findings give A1:G18.
    EXPECT_EQ(book["autofilter"].toString(), QStringLiteral("A1:G%1").arg(found.size() + 1));
    EXPECT_GT(book["widths"].toObject()["F"].toDouble(), 50);

    const QJsonArray rows = book["rows"].toArray();
    // Asserted, not merely expected, because the loop below indexes rows by the number of
    // findings.
    ASSERT_EQ(rows.size(), int(found.size()) + 1);
    EXPECT_EQ(rows[0]["values"].toArray()[5].toString(), "问题");
    for (std::size_t i = 0; i < found.size(); ++i) {
        const QJsonObject &f = found[i];
        // Row 0 is the header, so finding i stands in row i + 1, and its running number in the
        // first column is i + 1 as well.
        const QJsonObject row = rows[int(i) + 1].toObject();
        const QJsonArray values = row["values"].toArray();
        SCOPED_TRACE(f["text"].toString().toStdString());
        EXPECT_EQ(values[0].toInt(), int(i) + 1);
        const QString workbook = f["workbook"].toString();
        EXPECT_EQ(values[2].toString(), QFileInfo(workbook).fileName());
        EXPECT_EQ(values[3].toString(), f["sheet"].toString()); // "" for a whole workbook: null
        EXPECT_EQ(values[5].toString(), f["text"].toString());
        EXPECT_EQ(values[6].toString(), f["accepted"].toBool() ? "已接受" : "新问题");
        // The form is what precedes the first 单 in the file name: "25单_XX载荷平台遥测参数.xls" gives "25",
        // shown as "25单".
        EXPECT_EQ(values[1].toString(), QFileInfo(workbook).fileName().section(QStringLiteral("单"), 0, 0) + "单");
        // The link: the workbook as a file URI, the sheet and cell as its place.
        EXPECT_EQ(tabrix::platform::native_path(QUrl(row["target"].toString()).toLocalFile()), workbook);
        if (!f["sheet"].isNull()) {
            // A finding about a whole row has no column. For row 12 the link goes to A12 while the
            // place is shown as 第12行; with column Z and row 13 both say Z13.
            const QString cell = f["column"].isNull() ? QStringLiteral("A%1").arg(f["row"].toInt())
                                                      : f["column"].toString() + QString::number(f["row"].toInt());
            EXPECT_EQ(row["location"].toString(), "'" + f["sheet"].toString() + "'!" + cell);
            EXPECT_EQ(values[4].toString(), f["column"].isNull() ? QStringLiteral("第%1行").arg(f["row"].toInt())
                                                                 : cell);
        } else {
            // A finding about the whole workbook has no sheet, so its link opens the file without
            // naming a place in it.
            EXPECT_EQ(row["location"].toString(), "");
        }
    }
    // The counts: one row per form in run order, then the total.
    const QJsonArray counts = book["counts"].toArray();
    ASSERT_GE(counts.size(), 2);
    EXPECT_EQ(counts[1].toArray()[0].toString(), "25单");
    const QJsonArray total = counts.last().toArray();
    // The total row holds all, new and accepted findings in that order, so its last two numbers
    // add up to the first.
    EXPECT_EQ(total, (QJsonArray{"合计", int(found.size()), countAccepted(found, false), countAccepted(found, true)}));
}

TEST(CliFindings, TheHtmlReportStandsAlone)
{
    QTemporaryDir dir;
    const QString ids = copySamples(dir);
    // The capitals show that the suffix choosing the kind of report is matched without regard to
    // case.
    const QString report = dir.filePath("report.HTML");
    ASSERT_EQ(runTabrixCheck({"--report", report, ids}).exitCode, 0);
    const QString page = QString::fromUtf8(contents(report));
    // Each of these would let the page run code or refer to something outside itself; the links to
    // the workbooks use file: and are not caught.
    for (const char *absent : {"<script", "http:", "https:", "src=", "<img", "<link"})
        EXPECT_FALSE(page.contains(absent, Qt::CaseInsensitive)) << absent;
    for (const char *form : {"<h2>25单</h2>", "<h2>27.1单</h2>", "<h2>31单</h2>", "<h2>各单统计</h2>"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(form))) << form;
    // One link per finding and no other file link, or the count would be off.
    EXPECT_EQ(page.count("<a href=\"file://"), kSampleFindings);
    // An apostrophe may stand in HTML text as it is or as a character reference, so both forms
    // pass.
    EXPECT_TRUE(page.contains(QStringLiteral("包标识&#x27;0B21H&#x27;")) || page.contains(QStringLiteral("包标识'0B21H'")));
    // A report that cannot be written is told, and the run's status says so.
    const CliResult unwritable = runTabrixCheck({"--report", dir.filePath("no/such/folder/r.xlsx"), ids});
    // The check itself would end with 0 here; the report that was not written turns the status
    // into 1.
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_TRUE(unwritable.out.contains(QStringLiteral("检查报告没有写出")));
}

TEST(CliFindings, AReportNamedLikeALinkReplacesTheLinkNotItsTarget)
{
    // Making links can need rights that the user lacks, as on Windows, so this is skipped and not
    // failed.
    if (!tabrix::test::canMakeSymbolicLinks())
        GTEST_SKIP() << "no symbolic links can be made here";
    QTemporaryDir dir;
    const QString ids = copySamples(dir);
    const QString workbook = ids + "/31单_XX载荷遥测源包参数.xls";
    const QByteArray before = contents(workbook);
    for (const char *name : {"report.html", "report.xlsx"}) {
        SCOPED_TRACE(name);
        const QString report = dir.filePath(name);
        // The link points at one of the workbooks being checked, so writing through it would
        // destroy an input of the same run.
        ASSERT_TRUE(tabrix::test::makeSymbolicLink(workbook, report));
        ASSERT_EQ(runTabrixCheck({"--report", report, ids}).exitCode, 0);
        EXPECT_FALSE(QFileInfo(report).isSymLink());
        // The name now holds new content of its own, while the workbook keeps its bytes.
        EXPECT_NE(contents(report), before);
        EXPECT_EQ(contents(workbook), before);
    }
    // QDir::Hidden is needed because a name with a leading dot would otherwise not be listed, and
    // the test would pass whatever was left.
    EXPECT_EQ(QDir(dir.path()).entryList({".tabrix-partial-*"}, QDir::Dirs | QDir::Hidden), QStringList());
}

TEST(CliFindings, HelpReadmeAndManualPageDocumentTheFindingsOptions)
{
    const QString help = runTabrixCheck({"--help"}).out;
    const QString readme = QString::fromUtf8(contents(sourcePath("README.md")));
    // The manual's source writes a hyphen as \-, so without its backslashes \-\-report reads as
    // --report and the same words can be sought in all three texts.
    const QString manual = QString::fromUtf8(contents(sourcePath("packaging/tabrix-check.1"))).remove('\\');
    for (const char *word : {"--report", "--accept", "--reason", "--new-only", "--fail-on-findings",
                             "tabrix-accepted.json", ".xlsx", ".html"}) {
        EXPECT_TRUE(help.contains(word)) << word;
        EXPECT_TRUE(readme.contains(word)) << word;
        EXPECT_TRUE(manual.contains(word)) << word;
    }
    EXPECT_TRUE(help.contains(QStringLiteral("  3  --fail-on-findings")));
    // Here the source is searched with its backslashes, because the status and its option must
    // stand on two successive lines. The raw string contains that line break.
    EXPECT_TRUE(contents(sourcePath("packaging/tabrix-check.1")).contains(R"(.B 3
\fB\-\-fail\-on\-findings\fR)"));
    EXPECT_TRUE(readme.contains("3 with `--fail-on-findings`"));
}
