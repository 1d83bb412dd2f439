// The export drivers on folders and files: the found-forms table, the lines
// when a form is missing or a path is wrong, the closing lines, failures
// caught by run_export, and the three exports of the sample folder read
// back by openpyxl.
#include "export_run.h"
#include "export_support.h"
#include "platform.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tabrix;
using namespace tabrix::test;

namespace {

using Rows = std::vector<QStringList>;
using Driver = void (*)(ReportSink &, const QString &);

// The tests compare recorded lines with these strings character for character, markup included, so
// any change to the wording, colour or size of a driver's line must be repeated here.
const QString kFoundHeader = "<font color=blue size=5>检索到IDS单号信息如下:</font>";
const QString kStart = "<font color=blue size=5>开始提取信息</font>";
const QString kSuccess = "<font color=orange size=6>^_^ 开心，信息提取完成了，记得和IDS表核对哦！^_^</font>";
const QString kFailure = "<font color=red size=6>v_v 不开心，信息提取未完成，重新开始吧！v_v</font>";
// Each rule line is a two-character pattern repeated 50 times, which makes it 100 characters long.
const QString kPlus = QString("+*").repeated(50);
const QString kOpen = QString("=~").repeated(50);
const QString kClose = QString("~~").repeated(50);

// Keeps only the text of each recorded line, in the sink's order, so comparisons cover wording and
// sequence and nothing else about a line.
QStringList texts(const RecordingSink &sink)
{
    QStringList out;
    for (const PlacedLine &l : sink.placedLines())
        out << l.text;
    return out;
}

QString found(const QString &form, const QString &path)
{
    // The form number is padded to four characters, so "25" becomes "25" plus two spaces while
    // "27.1" stays as it is, and the colons line up. Both values go into one arg() call, which
    // substitutes them in a single pass; a path that itself contains "%1" is therefore left
    // intact.
    return QStringLiteral("<font color=salmon>*   单号%1:路径'%2'</font>").arg(form.leftJustified(4, ' '),
                                                                          platform::native_path(path));
}

// Copies fixture or sample files into `folder` under the given names.
void copyInto(const QString &folder, const std::vector<std::pair<QString, QString>> &sourcesAndNames)
{
    // QFile::copy refuses to overwrite, so a name listed twice fails the assertion. A failed
    // ASSERT_TRUE returns from this helper only; the calling test is marked as failed but carries
    // on.
    for (const auto &[source, name] : sourcesAndNames)
        ASSERT_TRUE(QFile::copy(source, folder + "/" + name)) << source.toStdString();
}

QString dispatchFile(const QString &rel)
{
    return fixturePath("dispatch/" + rel);
}

void copySamples(const QString &folder)
{
    for (const QString &name : QDir(sourcePath("samples/ids")).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(sourcePath("samples/ids/") + name, folder + "/" + name));
}

// These two drivers give the same answers when form 31 is missing or the wrong workbook is chosen.
// The form-27 driver answers differently, so the tests check it separately.
const Driver kForm31Drivers[] = {do_export_ccsds_payload_info, do_export_31_pagenum_info};
const Driver kAllDrivers[] = {do_export_ccsds_payload_info, do_export_31_pagenum_info, do_export_27_pagenum_info};

TEST(ExportDrivers, PathThatDoesNotExist)
{
    for (const Driver driver : kAllDrivers) {
        // The null QString adds nothing to the expected message, which then ends right after the
        // colon and space.
        for (const QString &path : {QString(), QStringLiteral("/no/such/folder")}) {
            RecordingSink sink;
            driver(sink, path);
            // Comparing the whole list also proves that no closing success or failure line follows
            // a bad path.
            EXPECT_EQ(texts(sink), QStringList({"\n", "<font color=red>不存在路径: " + path + "</font>"}));
        }
    }
}

TEST(ExportDrivers, FolderWithoutIdsWorkbooks)
{
    for (const Driver driver : kAllDrivers) {
        RecordingSink sink;
        driver(sink, fixturePath("dispatch/empty"));
        EXPECT_EQ(texts(sink), QStringList({"\n", "<font color=red>没有检索到单号为'25', '27.1', '27.2', '27.3', '27.4', "
                                                  "'29', '30', '31'的IDS表</font>"}));
    }
}

TEST(ExportDrivers, FolderWithoutTheNeededForms)
{
    QTemporaryDir dir;
    // One of the four 27.x forms is present, which shows that the form-27 export needs the full
    // set and not just some of it.
    copyInto(dir.path(), {{dispatchFile("files/form25.xls"), "a25.xls"}, {dispatchFile("files/form27_1.xls"), "b271.xls"}});
    const QStringList table = {"\n", kFoundHeader, kPlus, found("25", dir.path() + "/a25.xls"),
                               found("27.1", dir.path() + "/b271.xls"), kPlus};
    for (const Driver driver : kForm31Drivers) {
        RecordingSink sink;
        driver(sink, dir.path());
        // The form-31 drivers end with the failure line between two spacers, whereas the form-27
        // driver below stops after its single red line.
        EXPECT_EQ(texts(sink), table + QStringList({"<font color=red size=6>没有找到31单，请重新选择31单或包含31单的文件夹路径</font>",
                                                    "\n", kFailure, "\n"}));
    }
    RecordingSink sink;
    do_export_27_pagenum_info(sink, dir.path());
    EXPECT_EQ(texts(sink), table + QStringList{"<font color=red>请确认27.1、27.2、27.3、27.4单都存在！</font>"});
}

TEST(ExportDrivers, ChosenWorkbook)
{
    // A form-31 export refuses a workbook of another form; the form-27 export
    // wants a folder.
    const QString f272 = dispatchFile("files/form27_2.xls");
    for (const Driver driver : kForm31Drivers) {
        RecordingSink sink;
        driver(sink, f272);
        // With a file instead of a folder there is no found-forms table; the refusal comes
        // straight after the first spacer.
        EXPECT_EQ(texts(sink), QStringList({"\n", "<font color=red>请确认是否是31单，这里检查到是27.2单</font>", "\n",
                                            kFailure, "\n"}));
    }
    RecordingSink sink;
    // 27.2 is one of the forms this export uses, yet the workbook is still refused, because a
    // single file cannot supply all four.
    do_export_27_pagenum_info(sink, f272);
    EXPECT_EQ(texts(sink), QStringList({"\n", "<font color=red>请选择包含27.1、27.2、27.3、27.4单的文件夹</font>"}));
}

TEST(ExportDrivers, LaterOfTwoForm31WorkbooksIsExported)
{
    QTemporaryDir dir;
    copyInto(dir.path(), {{dispatchFile("upper/Cxls"), "a31.xls"}, {sourcePath("samples/ids/31单_XX载荷遥测源包参数.xls"), "b31.xls"}});
    RecordingSink sink;
    do_export_31_pagenum_info(sink, dir.path());
    const QStringList lines = texts(sink);
    // The table has one row for form 31 although two workbooks were copied: b31.xls takes the
    // place of a31.xls.
    EXPECT_EQ(lines.mid(0, 7), QStringList({"\n", kFoundHeader, kPlus, found("31", dir.path() + "/b31.xls"), kPlus,
                                            kStart, kOpen}));
    EXPECT_EQ(lines.mid(10), QStringList({kClose, "\n", kSuccess, "\n"}));
    EXPECT_EQ(xlsxFiles(dir.path()).size(), 1);
}

TEST(ExportDrivers, FailuresEndTheExportWithoutClosingLine)
{
    QTemporaryDir dir;
    // Excel gives the "~$" prefix to the owner file it keeps beside an open workbook. With such a
    // file in the folder, all three exports are expected to fail.
    copyInto(dir.path(), {{dispatchFile("lock/good.xls"), "good.xls"}, {dispatchFile("lock/~$good.xls"), "~$good.xls"}});
    for (const ExportKind kind : {ExportKind::CcsdsPayload, ExportKind::Page31, ExportKind::Page27}) {
        RecordingSink sink;
        EXPECT_EQ(run_export(sink, kind, dir.path()), ExportRunEnd::Failed);
        EXPECT_EQ(texts(sink).size(), 2); // the spacer line, then the description
        EXPECT_FALSE(sink.failure().isEmpty());
        // Both closing lines contain this word, since the failure line has it inside "不开心", so one
        // check rules out both.
        EXPECT_FALSE(texts(sink).join("").contains("开心"));
    }
    RecordingSink sink;
    // Completed means that the driver returned, not that it exported anything: a rejected path is
    // reported in the sink and still counts as completed.
    EXPECT_EQ(run_export(sink, ExportKind::Page27, QString()), ExportRunEnd::Completed);
    EXPECT_EQ(run_export(sink, [] { throw std::runtime_error("<x>"); }), ExportRunEnd::Failed);
    // The exception text is escaped, because the lines are markup and a raw "<x>" would be read as
    // a tag.
    EXPECT_EQ(sink.failure(), "导出中止：内部错误（&lt;x&gt;）");
}

// The sample folder: every file the exports write, cell by cell.
TEST(ExportDrivers, SampleFolder)
{
    QTemporaryDir dir;
    copySamples(dir.path());
    // Taken before any export runs, so that the files written later can be found by subtraction.
    const QStringList originals = QDir(dir.path()).entryList(QDir::Files, QDir::Name);

    RecordingSink sink27;
    EXPECT_EQ(run_export(sink27, ExportKind::Page27, dir.path()), ExportRunEnd::Completed);
    const QStringList lines = texts(sink27);
    ASSERT_GE(lines.size(), 20);
    // Index 12 follows from the table's layout: spacer, header and rule, eight form rows, then the
    // closing rule. The reported entry has 0432 where the other forms have 0423, so it finds no
    // partner in 27.4.
    EXPECT_EQ(lines.mid(12, 3),
              QStringList({kStart, kOpen,
                           "在'27.3单'中出现，但在'27.4单'未出现(注入代号&标识域&数据类型标识符&载荷子系统标识符)："
                           "{'0432-A1-C1-02&0C23H&C1H&A1H'}"}));
    EXPECT_EQ(lines.mid(15, 2), QStringList({"\n", "<font color=orange size=5>导出27单页码等信息完成，请在下面文件或文件夹中查看：</font>"}));
    EXPECT_EQ(lines.mid(19), QStringList({kClose, "\n", kSuccess, "\n"}));

    RecordingSink sinkCcsds, sink31;
    EXPECT_EQ(run_export(sinkCcsds, ExportKind::CcsdsPayload, dir.path()), ExportRunEnd::Completed);
    EXPECT_EQ(run_export(sink31, ExportKind::Page31, dir.path()), ExportRunEnd::Completed);
    EXPECT_TRUE(texts(sinkCcsds).contains(kSuccess));
    EXPECT_TRUE(texts(sink31).contains(kSuccess));

    QStringList made = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    for (const QString &o : originals)
        made.removeOne(o);
    // Three exports leave four new files, so one of them writes two.
    ASSERT_EQ(made.size(), 4) << made.join(" ").toStdString();
    // The dash after the label makes the match cover the whole label; whatever stands between it
    // and ".xlsx" is left unchecked. Without a match the result is a null string.
    const auto fileWith = [&](const QString &label) {
        for (const QString &m : made)
            if (m.startsWith("载荷控制器-" + label + "-") && m.endsWith(".xlsx"))
                return dir.path() + "/" + m;
        return QString();
    };
    const QString d = "载荷控制器";
    // A form that lacks an entry gets "NULL" in its page column. Here that is 27.3 for
    // 0423-A1-C1-02, the other side of the mismatch reported above.
    EXPECT_EQ(readXlsx(fileWith("27单信息")).rows,
              Rows({{"设备名称", "注入代号", "指令数据长度", "标识域", "数据类型标识符", "载荷子系统标识符", "时间标识",
                     "27.1单", "27.2单", "27.3单", "27.4单"},
                    {d, "0423-A1-C1-01", "0AH", "0C23H", "C1H", "A1H", "0H", "第1页", "第1页", "第1页", "第1页"},
                    {d, "0423-A1-C1-02", "0AH", "0C23H", "C1H", "A1H", "0H", "第2页", "第2页", "NULL", "第2页"},
                    {d, "0423-A1-C1-03", "CH", "0C23H", "C1H", "A1H", "0H", "第3页", "第3页", "第3页", "第3页"},
                    {d, "0423-A1-C1-04", "18H", "0C23H", "C1H", "A1H", "6H", "第4页", "第4页", "第4页", "第4页"},
                    {d, "0423-A1-C2-05", "0EH", "0C23H", "C2H", "A1H", "0H", "第5页", "第5页", "第5页", "第5页"}}));
    EXPECT_EQ(readXlsx(fileWith("31单CCSDS包信息")).rows,
              Rows({{"设备名称", "所属包名称", "数据类型标识", "应用进程ID", "子系统标识", "包数据长度"},
                    {d, "XX载荷工程参数包", "B1H", "321H", "A1H", "0039H"},
                    {d, "XX载荷工作状态包", "B1H", "322H", "A1H", "0029H"},
                    {d, "XX载荷科学数据包", "B1H", "323H", "A1H", "03F9H"}}));
    // One row per source packet, not per CCSDS packet, so XX载荷工程参数包 appears twice and three
    // packets give four rows.
    EXPECT_EQ(readXlsx(fileWith("31单载荷源包信息")).rows,
              Rows({{"设备名称", "CCSDS包名称", "载荷源包名称", "数据类型标识", "应用进程ID", "子系统标识", "标识域",
                     "源地址", "目的地址", "长度域"},
                    {d, "XX载荷工程参数包", "电源分系统遥测", "B1H", "321H", "A1H", "0A01H", "A1H", "10H", "0012H"},
                    {d, "XX载荷工程参数包", "载荷控制器温度", "B1H", "321H", "A1H", "0A02H", "A1H", "10H", "0012H"},
                    {d, "XX载荷工作状态包", "工作状态", "B1H", "322H", "A1H", "0A03H", "A1H", "10H", "001AH"},
                    {d, "XX载荷科学数据包", "科学数据", "B1H", "323H", "A1H", "0A04H", "A1H", "20H", "03EAH"}}));
    // The last column joins device code, form number and packet code with underscores: PLC01, 31
    // and TMPK01 give PLC01_31_TMPK01.
    EXPECT_EQ(readXlsx(fileWith("31单包名称与页码信息")).rows,
              Rows({{"所属包名称", "页码", "设备代号", "单号", "所属包代号", "命名"},
                    {"XX载荷工程参数包", "第1-3页", "PLC01", "31", "TMPK01", "PLC01_31_TMPK01"},
                    {"XX载荷工作状态包", "第4-5页", "PLC01", "31", "TMPK02", "PLC01_31_TMPK02"},
                    {"XX载荷科学数据包", "第6-7页", "PLC01", "31", "TMPK03", "PLC01_31_TMPK03"}}));
}

} // namespace
