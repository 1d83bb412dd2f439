// The three exports on workbooks built in memory: the tables they write (read
// back by openpyxl, every cell compared), their report lines, refusals and
// failures.
#include "errors.h"
#include "export.h"
#include "export_support.h"
#include "test_support.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tabrix;
using namespace tabrix::test;

namespace {

using Rows = std::vector<QStringList>;

// Keeps the lines in the order they were reported and drops their places, so a whole report
// compares as one list. Tests that care about places read placedLines() themselves.
QStringList texts(const RecordingSink &sink)
{
    QStringList out;
    for (const PlacedLine &l : sink.placedLines())
        out << l.text;
    return out;
}

// The folder must be absolute, because the result of file_uri() is dereferenced without a check.
// Both arguments go to a single arg() call: a second call would search the inserted URI too, where
// an escape such as %20 looks like a place marker.
QString linkFile(const QString &folder, const QString &name)
{
    return QStringLiteral("<font size=6>文件: <a href=\"%1\">%2</a></font>").arg(*file_uri(folder + "/" + name), name);
}

// The folder is shown exactly as passed; only the link target is percent-encoded.
QString linkFolder(const QString &folder)
{
    return QStringLiteral("<font size=6>文件夹: <a href=\"%1\">%2</a></font>").arg(*file_uri(folder), folder);
}

// GoogleTest builds a new fixture for each test, so each starts with an empty folder of its own.
// That matters because the time stamp is fixed: exports of two tests sharing a folder would
// compete for the same file name.
class ExportTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString at(const QString &name) const { return dir.path() + "/" + name; }
    // Uses EXPECT rather than ASSERT because the fatal form can only return from a void function.
    // After a read error the rows are still returned, and the caller's comparison runs on whatever
    // was read.
    Rows written(const QString &name) const
    {
        const ReadBack back = readXlsx(at(name));
        EXPECT_EQ(back.error, "") << name.toStdString();
        EXPECT_EQ(back.sheetNames.size(), 1);
        return back.rows;
    }
    QStringList files() const { return xlsxFiles(dir.path()); }
    // Deletes the folder with everything in it when the fixture is destroyed.
    QTemporaryDir dir;
};

// ---------------------------------------------------------------------------
// CCSDS and payload source packets.

const QStringList kCcsdsColumns = {"设备名称", "所属包名称", "数据类型标识", "应用进程ID", "子系统标识", "包数据长度"};
// Rows are compared by position, so the order of the labels is part of what is checked.
const QStringList kPayloadColumns = {"设备名称", "CCSDS包名称", "载荷源包名称", "数据类型标识", "应用进程ID",
                                     "子系统标识", "标识域", "源地址", "目的地址", "长度域"};
// 设备乙 is the device of the last sheet in the first test below. That one sheet's device names both
// files and fills the device column of every row, including rows that come from earlier sheets.
const QString kCcsdsFile = "设备乙-31单CCSDS包信息-" + kStamp + ".xlsx";
const QString kPayloadFile = "设备乙-31单载荷源包信息-" + kStamp + ".xlsx";

// Fields are gathered on two levels: some belong to the CCSDS packet and are shared by all its
// payload packets, others to one payload packet. Within a sheet several values of a field are
// joined with ";". A later sheet cannot add to a field that already has a value; it only causes a
// line in the report.
TEST_F(ExportTest, CcsdsAndPayloadTablesGatherEveryFieldOnce)
{
    const QString path = at("f31.xls");
    std::vector<FormSheet> sheets;
    // Names lose spaces and carriage returns; an empty name takes the one above.
    sheets.push_back(sheet31("", "CP 1", "数据包2")
                         .record("应用进程ID", "0x1")
                         .record("", "0x2")
                         .record("副导头：数据类型标识", "B")
                         .record("数据类型标识", "A")
                         .record("源地址长度域", "S1")
                         .record("目的地址", "D1")
                         .record("标识\r域", "ID1")
                         .record("数据类型标识符号", "not exact"));
    // CP1 already holds 0x1;0x2 from the first sheet, so 0x9 is reported and dropped. 数据包12 is a
    // payload packet of its own and still takes ID2.
    sheets.push_back(sheet31("s2", "CP1", "数据包12").record("应用进程ID", "0x9").record("标识域", "ID2"));
    // Only a payload field is given, so CP2 itself has no value at all. It is reported as empty
    // but keeps its row in the CCSDS table.
    sheets.push_back(sheet31("s3", "CP2", "包３").record("长度域", "L3"));
    // No record here feeds a field, so 空包 gets no row in the payload table.
    sheets.push_back(sheet31("s4", "CP1", "空包").record("其它", "x"));
    // The same packet as in the first sheet. Its 源地址 was already fed by 源地址长度域, a name that
    // contains two field names, so S9 is the repeated value.
    sheets.push_back(sheet31("s5", "CP1", "数据包2").record("源地址", "S9").cell(0, 27, "设备乙"));
    RecordingSink sink;
    // The workbook is handed over in memory under its path, so no .xls file has to exist on disk.
    EXPECT_EQ(export_ccsds_payload_info(sink, path, environmentOf({{path, workbookOf(path, "31", sheets)}})), 1);

    // Clashes come first, in sheet order, then packets without any field, then a separating line
    // and the two success messages. The payload clash names the packet with its digit, 数据包2:
    // digits are dropped only for the table.
    EXPECT_EQ(texts(sink),
              QStringList({"CCSDS的'CP1'的应用进程ID已经有值:'0x1;0x2'，检查到重复出现值:'0x9'",
                           "载荷源包(所属数据段名)'CP1&数据包2'的源地址已经有值:'S1'，检查到重复出现值:'S9'",
                           "发现所属包名称为'CP2'的CCSDS里面的数据类型标识, 应用进程ID, 子系统标识, 包数据长度都为空，请检查IDS",
                           "\n", "<font color=orange size=5>导出CCSDS包信息成功，请在下面文件或文件夹中查看：</font>",
                           linkFile(dir.path(), kCcsdsFile), linkFolder(dir.path()),
                           "<font color=orange size=5>导出载荷源包信息成功，请在下面文件或文件夹中查看：</font>",
                           linkFile(dir.path(), kPayloadFile), linkFolder(dir.path())}));
    // The line points at the repeated value in s2, not at the first sheet, where the kept values
    // stand.
    const Place clash = sink.placedLines().at(0).place;
    EXPECT_EQ(clash.sheet, "s2");
    EXPECT_EQ(clash.row, 7 + 1 + 2); // first record of s2: grid row 8

    EXPECT_EQ(files(), QStringList({kCcsdsFile, kPayloadFile}));
    // 应用进程ID reads 0x1;0x2 because the record without a name counts under the name above it. B was
    // recorded before A, yet the cell reads A;B. The value "not exact" is missing because 数据类型标识符号
    // only begins like the field's name.
    EXPECT_EQ(written(kCcsdsFile), Rows({kCcsdsColumns,
                                         {"设备乙", "CP1", "A;B", "0x1;0x2", "NULL", "NULL"},
                                         {"设备乙", "CP2", "NULL", "NULL", "NULL", "NULL"}}));
    // Trailing digits are gone: 数据包2 is written as 数据包 and 数据包12 as 数据包1. S1 appears twice, as
    // source address and as length, from the one record that named both. Both CP1 rows repeat that
    // packet's shared fields, while ID1 and ID2 stay with their own payload packets.
    EXPECT_EQ(written(kPayloadFile),
              Rows({kPayloadColumns,
                    {"设备乙", "CP1", "数据包", "A;B", "0x1;0x2", "NULL", "ID1", "S1", "D1", "S1"},
                    {"设备乙", "CP1", "数据包1", "A;B", "0x1;0x2", "NULL", "ID2", "NULL", "NULL", "NULL"},
                    {"设备乙", "CP2", "包３", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "L3"}}));
}

TEST(RemoveTailNum, DropsOneTrailingAsciiDigit)
{
    // One call drops one digit, so 数据包12 becomes 数据包1 and not 数据包. The fullwidth ３ is a digit to
    // Unicode but not an ASCII one, and stays. The empty string has no last character to look at
    // and must come back unchanged.
    const std::pair<QString, QString> cases[] = {
        {"数据包2", "数据包"}, {"数据包12", "数据包1"}, {"包３", "包３"}, {"A", "A"}, {"7", ""}, {"", ""}};
    for (const auto &[in, out] : cases)
        EXPECT_EQ(remove_tail_num(in), out) << in.toStdString();
}

TEST_F(ExportTest, PayloadFileWithoutSurvivingPacketsHoldsItsLabels)
{
    // No payload source packet has a field: the payload file has no rows
    // rather than the export stopping after the CCSDS file.
    const QString path = at("f31.xls");
    const Workbook wb = workbookOf(path, "31", {sheet31("", "CP1", "段A").record("应用进程ID", "1").cell(0, 27, "设备乙")});
    RecordingSink sink;
    EXPECT_EQ(export_ccsds_payload_info(sink, path, environmentOf({{path, wb}})), 1);
    EXPECT_EQ(written(kCcsdsFile), Rows({kCcsdsColumns, {"设备乙", "CP1", "NULL", "1", "NULL", "NULL"}}));
    // 应用进程ID belongs to the CCSDS packet, so it gives CP1 a row above but does not keep 段A in this
    // table.
    EXPECT_EQ(written(kPayloadFile), Rows({kPayloadColumns}));
}

TEST_F(ExportTest, BlankPayloadNameIsExportedEmpty)
{
    // A payload source packet name of spaces only is empty once cleaned; its
    // cell stays empty (no trailing digit to drop).
    const QString path = at("f31.xls");
    // Spaces are not the same as a missing name: "null" in this cell makes the export refuse the
    // workbook, as a case further down shows.
    const Workbook wb = workbookOf(path, "31", {sheet31("", "CP1", "   ").record("源地址", "S").cell(0, 27, "设备乙")});
    RecordingSink sink;
    EXPECT_EQ(export_ccsds_payload_info(sink, path, environmentOf({{path, wb}})), 1);
    // The packet survives because it has a source address. Its name cell reads back as "<e:>",
    // distinct from the NULL written for a field without a value.
    EXPECT_EQ(written(kPayloadFile),
              Rows({kPayloadColumns, {"设备乙", "CP1", "<e:>", "NULL", "NULL", "NULL", "NULL", "S", "NULL", "NULL"}}));
}

// ---------------------------------------------------------------------------
// Refusals of the form-31 exports: one line, 0, no file.

using Form31Export = int (*)(ReportSink &, const QString &, const ExportEnvironment &);

// One workbook that an export must turn down, with the single line it reports. The sheets are
// given as forms, so a case can spoil one cell and leave the rest valid.
struct RefusalCase {
    const char *what;
    const char *fileName;
    QString form;
    std::vector<FormSheet> sheets;
    QString line; // "{path}" stands for the path
    int sheet = -1; // the 0-based sheet the line is placed at; -1: the line has no sheet
};

TEST_F(ExportTest, Form31ExportsRefuseWhatIsNotAForm31Workbook)
{
    // This valid sheet stands before the faulty one in the sheet-level cases. The reported place
    // must then be the second sheet, and the good first sheet must not lead to a file.
    const FormSheet good = sheet31("", "CP1", "段A").record("应用进程ID", "1");
    FormSheet narrow = sheet31("s2", "CP1", "段A");
    narrow.width = 46;
    // Both form-31 exports give the same answer to these. The extension is compared with its case,
    // so f31.XLS is refused like f31.xlsx. One sheet that is too narrow refuses the whole
    // workbook.
    const std::vector<RefusalCase> common = {
        {"not .xls", "f31.xlsx", "31", {good}, "<font color=red>请确认'{path}'是否为excel文件</font>"},
        {"upper-case extension", "f31.XLS", "31", {good}, "<font color=red>请确认'{path}'是否为excel文件</font>"},
        {"form 27.2", "f.xls", "27.2", {good}, "<font color=red>请确认是否是31单，这里检查到是27.2单</font>"},
        {"no form", "f.xls", "", {good}, "<font color=red>请确认是否是31单，这里检查到是None单</font>"},
        {"46 columns", "f.xls", "31", {good, narrow}, "<font color=red>不是正确的IDS表格</font>", 1},
    };
    // Cells reading "NA" or "null" count as empty, like a blank one, and all three are quoted as
    // 'nan'. The page export cleans the name before this check, so " nan\r" is empty as well.
    const std::pair<Form31Export, std::vector<RefusalCase>> exports[] = {
        {export_ccsds_payload_info,
         {{"empty device", "f.xls", "31", {good, sheet31("s2", "CP1", "段A").cell(0, 27, "NA")},
           "sheet: 's2'的设备名称'nan'为空", 1},
          {"empty CCSDS name", "f.xls", "31", {good, sheet31("s2", "", "段A")}, "sheet: 's2'所属包名称'nan'为空", 1},
          {"empty payload name", "f.xls", "31", {good, sheet31("s2", "CP1", "null")}, "sheet: 's2'所属数据段名'nan'为空", 1}}},
        {export_31_page_num,
         {{"CCSDS name nan once cleaned", "f.xls", "31", {good, sheet31("s2", " nan\r", "段A")},
           "sheet: 's2'的所属包名称'nan'为空", 1}}},
    };
    for (const auto &[run, own] : exports) {
        // Copied for each export, so that the cases of one are not run against the other.
        std::vector<RefusalCase> cases = common;
        cases.insert(cases.end(), own.begin(), own.end());
        for (const RefusalCase &c : cases) {
            const QString path = at(c.fileName);
            Workbook wb = workbookOf(path, c.form, c.sheets);
            // The case is const, so its sheet is copied before being renamed, and the grid made
            // from the copy replaces the first one in the workbook.
            if (c.form.isEmpty())
                wb.sheets[0] = [&] { FormSheet s = c.sheets[0]; s.name = "Sheet1"; return s.grid(); }();
            RecordingSink sink;
            EXPECT_EQ(run(sink, path, environmentOf({{path, wb}})), 0) << c.what;
            // replace() below changes the string in place, hence the copy.
            QString line = c.line;
            EXPECT_EQ(texts(sink), QStringList{line.replace("{path}", path)}) << c.what;
            // front() on an empty list is undefined, so the test has to stop here if nothing was
            // reported.
            ASSERT_FALSE(sink.placedLines().empty()) << c.what;
            const Place place = sink.placedLines().front().place;
            EXPECT_EQ(place.sheetIndex, c.sheet) << c.what;
            // Refusals of the whole workbook carry no sheet. In every case that does name one, the
            // fault is in the second sheet, s2, so the name can be fixed here.
            if (c.sheet >= 0) {
                EXPECT_EQ(place.workbook, path) << c.what;
                EXPECT_EQ(place.sheet, "s2") << c.what;
            }
            // All cases share the fixture's folder, so a file left behind by one would also fail
            // those after it.
            EXPECT_EQ(files(), QStringList()) << c.what;
        }
    }
}

TEST_F(ExportTest, ExportLinesShowCellTextsHoldingAngleBrackets)
{
    // A "<" of a sheet name or cell would open markup in the pane and hide
    // the rest of the line: every quoted value arrives escaped, once.
    const QString path = at("f.xls");
    const FormSheet good = sheet31("", "CP1", "段A").record("应用进程ID", "1");
    const struct {
        const char *what;
        std::vector<FormSheet> sheets;
        QString line;
    } cases[] = {
        {"sheet name", {good, sheet31("<s2>", "", "段A")}, "sheet: '&lt;s2&gt;'所属包名称'nan'为空"},
        {"escaped-looking sheet name", {good, sheet31("&lt;s2", "", "段A")}, "sheet: '&lt;s2'所属包名称'nan'为空"},
        {"values of a clash",
         {sheet31("", "C<1", "段A").record("应用进程ID", "<1>"), sheet31("s2", "C<1", "段A").record("应用进程ID", "2>")},
         "CCSDS的'C&lt;1'的应用进程ID已经有值:'&lt;1&gt;'，检查到重复出现值:'2&gt;'"},
    };
    for (const auto &c : cases) {
        RecordingSink sink;
        export_ccsds_payload_info(sink, path, environmentOf({{path, workbookOf(path, "31", c.sheets)}}));
        // The return value is not compared because it differs between the cases. value(0) gives an
        // empty string if nothing was reported, which fails the comparison without stopping the
        // loop.
        EXPECT_EQ(texts(sink).value(0), c.line) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Failures: a description leaves the export and no file is written.

struct FailureCase {
    const char *what;
    std::vector<FormSheet> sheets;
};

// A free function cannot reach the fixture's protected members, so the folder listing comes in as
// a callback. It is called after each run and therefore sees the folder as that run left it.
void expectFailures(Form31Export run, const std::vector<FailureCase> &cases, const QString &path,
                    const std::function<QStringList()> &files)
{
    for (const FailureCase &c : cases) {
        RecordingSink sink;
        // This is the difference from a refusal: a refusal reports a line and returns 0, a failure
        // throws and gives the caller no return value.
        EXPECT_THROW(run(sink, path, environmentOf({{path, workbookOf(path, "31", c.sheets)}})), Failure) << c.what;
        EXPECT_EQ(files(), QStringList()) << c.what;
    }
}

TEST_F(ExportTest, CcsdsExportFailsOnCellsItCannotUse)
{
    const FormSheet good = sheet31("", "CP1", "段A").record("应用进程ID", "1");
    // An empty name normally takes the one above, but the first record has none above it. A number
    // is not accepted as a name, nor as the value of a field that is exported. The device becomes
    // part of the file name, so characters that cannot stand there fail the export, even when an
    // earlier sheet has a usable device. The value column goes by its label, so with 数值 in place
    // of 值 there is nothing to read.
    const std::vector<FailureCase> cases = {
        {"first name empty", {sheet31("", "CP1", "段A").record("", "1").record("应用进程ID", "2")}},
        {"name is a number", {good, sheet31("s2", "CP1", "段A").record(CellValue::ofNumber(5), CellValue::ofText("x"))}},
        {"feeding value empty", {sheet31("", "CP1", "段A").record("应用进程ID", "")}},
        {"feeding value a number", {sheet31("", "CP1", "段A").record(CellValue::ofText("源地址"), CellValue::ofNumber(3))}},
        {"device with a separator", {good, sheet31("s2", "CP1", "段A").cell(0, 27, "../x")}},
        {"device with a colon", {sheet31("", "CP1", "段A").record("应用进程ID", "1").cell(0, 27, "C:evil")}},
        {"no 值 column", {[] { FormSheet s = sheet31("", "CP1", "段A").record("应用进程ID", "1"); s.valueLabel = "数值"; return s; }()}},
    };
    expectFailures(export_ccsds_payload_info, cases, at("f31.xls"), [this] { return files(); });
}

// ---------------------------------------------------------------------------
// Form-31 page ranges.

const QStringList kPage31Columns = {"所属包名称", "页码", "设备代号", "单号", "所属包代号", "命名"};

// A packet is identified by its name and code together. It ends on its own page and starts one
// past the page of the packet before it, in page order; the first one starts at page 1.
TEST_F(ExportTest, PacketPageRangesRunFromThePreviousPacket)
{
    // One form sheet reduced to what decides a range: the packet's name, its code and the page the
    // sheet is on.
    struct Sheet {
        const char *ccsds, *code;
        int page;
    };
    struct Case {
        const char *what;
        std::vector<Sheet> sheets;
        Rows rows;
    };
    // In the second-last rule shown here, Z ends on 1, so X runs from 2 to 2. Y would then run
    // from 3 to 2 and gets 2-2 instead. In the case with two codes, P1 moves from page 3 to page
    // 6, so P2 on page 2 comes first and P1 covers 3-6.
    const std::vector<Case> cases = {
        {"A on 1-3, B on 4-5",
         {{"A", "PA", 1}, {"A", "PA", 2}, {"A", "PA", 3}, {"B", "PB", 4}, {"B", "PB", 5}},
         {{"A", "第1-3页", "D01", "31", "PA", "D01_31_PA"}, {"B", "第4-5页", "D01", "31", "PB", "D01_31_PB"}}},
        {"single sheet on page 1", {{"A", "PA", 1}}, {{"A", "第1-1页", "D01", "31", "PA", "D01_31_PA"}}},
        {"page order, not sheet order",
         {{"B", "PB", 4}, {"A", "PA", 2}},
         {{"A", "第1-2页", "D01", "31", "PA", "D01_31_PA"}, {"B", "第3-4页", "D01", "31", "PB", "D01_31_PB"}}},
        {"same name, other code is another packet; a later sheet moves the page",
         {{"A", "P1", 3}, {"A", "P2", 2}, {"A", "P1", 6}},
         {{"A", "第1-2页", "D01", "31", "P2", "D01_31_P2"}, {"A", "第3-6页", "D01", "31", "P1", "D01_31_P1"}}},
        // A range never runs backwards: a packet sharing the page of the one
        // before it, or on a page before 1, gets its own page alone.
        {"equal pages keep sheet order",
         {{"B", "PB", 2}, {"A", "PA", 2}},
         {{"B", "第1-2页", "D01", "31", "PB", "D01_31_PB"}, {"A", "第2-2页", "D01", "31", "PA", "D01_31_PA"}}},
        {"two packets on the page after a third",
         {{"Z", "PZ", 1}, {"X", "PX", 2}, {"Y", "PY", 2}},
         {{"Z", "第1-1页", "D01", "31", "PZ", "D01_31_PZ"},
          {"X", "第2-2页", "D01", "31", "PX", "D01_31_PX"},
          {"Y", "第2-2页", "D01", "31", "PY", "D01_31_PY"}}},
        {"page 0", {{"A", "PA", 0}}, {{"A", "第0-0页", "D01", "31", "PA", "D01_31_PA"}}},
    };
    for (const Case &c : cases) {
        // A new folder for each case: every run produces the same file name, and a taken name
        // would make the export choose another.
        QTemporaryDir d;
        const QString path = d.path() + "/f31.xls";
        std::vector<FormSheet> sheets;
        for (const Sheet &s : c.sheets)
            sheets.push_back(sheet31(QStringLiteral("p%1").arg(s.page), s.ccsds, "段", s.page, s.code));
        RecordingSink sink;
        EXPECT_EQ(export_31_page_num(sink, path, environmentOf({{path, workbookOf(path, "31", sheets)}})), 1) << c.what;
        // The file name holds the device's name, DEV, while the rows hold its code, D01.
        const QString name = "DEV-31单包名称与页码信息-" + kStamp + ".xlsx";
        EXPECT_EQ(texts(sink), QStringList({"<font color=orange size=5>导出31单所属包对应页码完成，请在下面文件或文件夹中查看：</font>",
                                            linkFile(d.path(), name), linkFolder(d.path())}))
            << c.what;
        Rows expected = {kPage31Columns};
        expected.insert(expected.end(), c.rows.begin(), c.rows.end());
        EXPECT_EQ(readXlsx(d.path() + "/" + name).rows, expected) << c.what;
    }
}

// Two things must hold at once: a link counts as a taken name, and nothing is written through it.
// Writing through it would replace the input workbook with the export.
TEST_F(ExportTest, WithTheClockHeldStillALinkAtTheNameKeepsTheWorkbookItPointsTo)
{
    // Some systems let only privileged accounts create links, so their absence skips the test and
    // does not fail it.
    if (!canMakeSymbolicLinks())
        GTEST_SKIP() << "no symbolic links can be made here";
    // The input workbook on disk, and a link named like the export pointing
    // at it: the export takes the next free name and the workbook stays.
    const QString path = at("f31.xls");
    {
        // The inner block closes the file, so its bytes are on disk before the link is made and
        // the exports run.
        QFile input(path);
        ASSERT_TRUE(input.open(QIODevice::WriteOnly));
        // Any bytes will do, because the export reads its workbook from memory and not from this
        // file.
        input.write("the workbook's bytes");
    }
    const QString name = "DEV-31单包名称与页码信息-" + kStamp + ".xlsx";
    ASSERT_TRUE(makeSymbolicLink(path, at(name)));
    const Workbook wb = workbookOf(path, "31", {sheet31("", "A", "段", 1, "PA")});
    const QString second = "DEV-31单包名称与页码信息-" + kStamp + " (2).xlsx";
    const QString third = "DEV-31单包名称与页码信息-" + kStamp + " (3).xlsx";
    // The first run finds the plain name taken by the link and uses (2). The second finds both
    // taken and uses (3), so an earlier export is not overwritten either.
    for (const QString &expected : {second, third}) {
        RecordingSink sink;
        EXPECT_EQ(export_31_page_num(sink, path, environmentOf({{path, wb}})), 1);
        EXPECT_EQ(texts(sink).at(1), linkFile(dir.path(), expected));
        EXPECT_EQ(written(expected).at(1), QStringList({"A", "第1-1页", "D01", "31", "PA", "D01_31_PA"}));
    }
    // Reading the file back shows whether anything went through the link; the target check after
    // it shows whether the link itself was replaced.
    QFile input(path);
    ASSERT_TRUE(input.open(QIODevice::ReadOnly));
    EXPECT_EQ(input.readAll(), "the workbook's bytes");
    EXPECT_EQ(QFileInfo(at(name)).symLinkTarget(), path);
}

// Neither gap stops this export. The missing code is reported and written as NULL, also inside the
// composed last column. The missing device name leads to "nan" in the file name, although the
// first sheet has a device: the last sheet decides. The device code keeps its inner space, "D 02".
TEST_F(ExportTest, PacketWithoutCodeAndLastSheetWithoutDevice)
{
    const QString path = at("f31.xls");
    const Workbook wb = workbookOf(path, "31",
                                   {sheet31("", "A", "段", 1, "PA"),
                                    sheet31("s2", "B", "段", 2, "").cell(0, 27, "").cell(2, 27, "D 02")});
    RecordingSink sink;
    EXPECT_EQ(export_31_page_num(sink, path, environmentOf({{path, wb}})), 1);
    EXPECT_EQ(texts(sink).at(0), "sheet: 's2'的包代号'nan'为空");
    const QString name = "nan-31单包名称与页码信息-" + kStamp + ".xlsx";
    EXPECT_EQ(files(), QStringList{name});
    EXPECT_EQ(written(name), Rows({kPage31Columns,
                                   {"A", "第1-1页", "D01", "31", "PA", "D01_31_PA"},
                                   {"B", "第2-2页", "D 02", "31", "NULL", "D 02_31_NULL"}}));
}

TEST_F(ExportTest, PageExportFailsOnCellsItCannotUse)
{
    // The device code is required here although the device name may be empty. The page must be
    // written in digits, so 第三页 fails even with the total in digits. A bar in the device name
    // fails because the name goes into the file name.
    const std::vector<FailureCase> cases = {
        {"device code empty", {sheet31("", "A", "段").cell(2, 27, "")}},
        {"device code a number", {sheet31("", "A", "段").value(2, 27, CellValue::ofNumber(12))}},
        {"empty page cell", {sheet31("", "A", "段").cell(0, 34, "")}},
        {"page not a number", {sheet31("", "A", "段").cell(0, 34, "第三页，共9页")}},
        {"device with a bar", {sheet31("", "A", "段").cell(0, 27, "a|b")}},
    };
    expectFailures(export_31_page_num, cases, at("f31.xls"), [this] { return files(); });
}

// ---------------------------------------------------------------------------
// Form-27 page ranges.

const QStringList kPage27Columns = {"设备名称", "注入代号", "指令数据长度", "标识域", "数据类型标识符", "载荷子系统标识符",
                                    "时间标识", "27.1单", "27.2单", "27.3单", "27.4单"};

// The sheets of one test, one list for each of the forms 27.1 to 27.4 in that order.
struct Forms27 {
    std::vector<FormSheet> f1, f2, f3, f4;
};

// Adds a run over four workbooks to the shared folder and helpers of ExportTest.
class Export27Test : public ExportTest {
protected:
    int run(RecordingSink &sink, const Forms27 &f)
    {
        // The workbooks are looked up by path, so the four names have to differ.
        const QString p[4] = {at("a271.xls"), at("b272.xls"), at("c273.xls"), at("d274.xls")};
        std::map<QString, Workbook> books = {{p[0], workbookOf(p[0], "27.1", f.f1)},
                                             {p[1], workbookOf(p[1], "27.2", f.f2)},
                                             {p[2], workbookOf(p[2], "27.3", f.f3)},
                                             {p[3], workbookOf(p[3], "27.4", f.f4)}};
        return export_27_page_num(sink, p[0], p[1], p[2], p[3], environmentOf(books));
    }
    const QString fileName = "DEV-27单信息-" + kStamp + ".xlsx";
};

// Form 27.4 decides which commands get a row; the other three only fill in their page columns and,
// for 27.1, the time identifier. A command is matched by its code and three identifiers together,
// not by its code alone.
TEST_F(Export27Test, CommandsOfForm274WithTheirPagesInEveryForm)
{
    Forms27 f;
    // C3 stands before C2 here, but the rows come out by page: C1 on 2, C2 on 5, C3 on 6.
    f.f4 = {sheet27("", "C1", "第2页，共8页"), sheet27("s2", "C3", "第6页，共8页"), sheet27("s3", "C2", "第5页，共8页")};
    // 27.1: the time identifier gathers the ASCII-colon rows first; C2 has
    // another identity domain, so it is another command.
    f.f1 = {sheet27("", "C1", "第2页，共8页").record("事件标识：时间标识", "T2").record("事件标识: 时间标识", "T1"),
            sheet27("s2", "C2", "第5页，共8页", "0C24H").record("事件标识:时间标识", "T5"),
            sheet27("s3", "C3", "第6页，共8页").record("其它", "x")};
    f.f2 = {sheet27("", "C1", "第3页，共3页")};
    // One narrow sheet voids the whole workbook, so C1 loses its 27.3 pages as well although its
    // own sheet is valid.
    FormSheet narrow = sheet27("s2", "C2", "第2页，共2页");
    narrow.width = 46;
    f.f3 = {sheet27("", "C1", "第1页，共2页"), narrow};
    RecordingSink sink;
    EXPECT_EQ(run(sink, f), 1);
    // The refusal comes first, then the command of 27.1 that 27.4 does not have. That command is
    // reported and left out of the table, together with its time identifier T5.
    EXPECT_EQ(texts(sink),
              QStringList({"<font color=red>不是正确的IDS表格</font>",
                           "在'27.1单'中出现，但在'27.4单'未出现(注入代号&标识域&数据类型标识符&载荷子系统标识符)："
                           "{'C2&0C24H&C1H&A1H'}",
                           "\n", "<font color=orange size=5>导出27单页码等信息完成，请在下面文件或文件夹中查看：</font>",
                           linkFile(dir.path(), fileName), linkFolder(dir.path())}));
    EXPECT_EQ(sink.placedLines().at(0).place.sheet, "s2");
    // A range ends before the next command of the same form, and the last one runs to the total:
    // 2-4, 5 and 6-8 of 8. In 27.1 the unmatched C2 on page 5 still ends C1 at page 4. Form 27.2
    // has C1 on page 3 of 3, hence the single page.
    EXPECT_EQ(written(fileName),
              Rows({kPage27Columns,
                    {"DEV", "C1", "0AH", "0C23H", "C1H", "A1H", "T1;T2", "第2-4页", "第3页", "NULL", "第2-4页"},
                    {"DEV", "C2", "0AH", "0C23H", "C1H", "A1H", "NULL", "NULL", "NULL", "NULL", "第5页"},
                    {"DEV", "C3", "0AH", "0C23H", "C1H", "A1H", "NULL", "第6-8页", "NULL", "NULL", "第6-8页"}}));
}

// Each of the first three workbooks is turned down for another reason: an empty command code, the
// extension, and the wrong form. The export still succeeds, because 27.4 alone supplies the rows.
TEST_F(Export27Test, RefusedWorkbooksOnlyEmptyTheirColumns)
{
    Forms27 f;
    f.f4 = {sheet27("", "C1", "第1页，共1页")};
    // The first sheet is valid, yet the empty code on the second refuses the workbook, so C1 has
    // no 27.1 pages below.
    f.f1 = {sheet27("", "C1", "第1页，共1页"), sheet27("s2", "nan", "第2页，共2页")};
    f.f2 = {sheet27("", "C1", "第1页，共1页")};
    f.f3 = {sheet27("", "C1", "第1页，共1页")};
    RecordingSink sink;
    const QString p[4] = {at("a271.xls"), at("b272.xlsx"), at("c273.xls"), at("d274.xls")};
    // The second path has no entry, since its extension is enough to refuse it.
    std::map<QString, Workbook> books = {{p[0], workbookOf(p[0], "27.1", f.f1)},
                                         {p[2], workbookOf(p[2], "31", f.f3)},
                                         {p[3], workbookOf(p[3], "27.4", f.f4)}};
    EXPECT_EQ(export_27_page_num(sink, p[0], p[1], p[2], p[3], environmentOf(books)), 1);
    // Only the three refusals are compared; the closing lines come after them.
    EXPECT_EQ(texts(sink).mid(0, 3),
              QStringList({"sheet: 's2'的注入代号'nan'为空", "<font color=red>请确认'" + p[1] + "'是否为excel文件</font>",
                           "<font color=red>请确认是否是'27.1', '27.2', '27.3', '27.4'单，这里检查到是31单</font>"}));
    EXPECT_EQ(written(fileName),
              Rows({kPage27Columns, {"DEV", "C1", "0AH", "0C23H", "C1H", "A1H", "NULL", "NULL", "NULL", "NULL", "第1页"}}));
}

// A workbook that is refused only leaves its column empty, but a cell that cannot be used stops
// the whole export, whichever form it is in.
TEST_F(Export27Test, FailuresWriteNoFile)
{
    // A valid workbook content of one command; the parameter lets a case spoil just the page cell.
    const auto one = [](const QString &page = "第1页，共1页") { return std::vector<FormSheet>{sheet27("", "C1", page)}; };
    FormSheet narrow = sheet27("", "C1", "第1页，共1页");
    // Too narrow, so 27.4 is refused and no command is left to write a row for.
    narrow.width = 48;
    struct Case {
        const char *what;
        Forms27 forms;
        QString lastLine; // the line before the failure, if any
    };
    // In the first case every command of the other forms is unmatched, and 27.3 is the last to be
    // reported before the failure. The page cell needs the fullwidth comma between page and total;
    // the ASCII one fails. An empty name fails as the first record, with none above it to take.
    const std::vector<Case> cases = {
        {"27.4 gives no command", {one(), one(), one(), {narrow}}, "在'27.3单'中出现，但在'27.4单'未出现(注入代号&标识域&数据类型标识符&载荷子系统标识符)：{'C1&0C23H&C1H&A1H'}"},
        {"page cell without comma", {one(), one("第1页,共1页"), one(), one()}, ""},
        {"page without a number", {one(), one(), one(), one("第一页，共1页")}, ""},
        {"27.1 time identifier empty", {{sheet27("", "C1", "第1页，共1页").record("事件标识:时间标识", "")}, one(), one(), one()}, ""},
        {"27.1 first name empty", {{sheet27("", "C1", "第1页，共1页").record("", "x")}, one(), one(), one()}, ""},
        {"27.1 name a number",
         {{sheet27("", "C1", "第1页，共1页").record(CellValue::ofNumber(1), CellValue::ofText("x"))}, one(), one(), one()},
         ""},
        {"device with a question mark", {one(), one(), one(), {sheet27("", "C1", "第1页，共1页").cell(0, 27, "a?")}}, ""},
    };
    for (const Case &c : cases) {
        RecordingSink sink;
        EXPECT_THROW(run(sink, c.forms), Failure) << c.what;
        if (!c.lastLine.isEmpty()) {
            // With no line reported the index is -1, for which value() gives an empty string and
            // the check fails cleanly.
            EXPECT_EQ(texts(sink).value(texts(sink).size() - 1), c.lastLine) << c.what;
        }
        EXPECT_EQ(files(), QStringList()) << c.what;
    }
}

// Checks the range rule through the whole export, giving all four forms the same sheets.
TEST(RepairPage, RangesRunToTheNextCommandAndTheTotal)
{
    struct Case {
        std::vector<int> pages;
        const char *total;
        QStringList ranges; // in page order
    };
    // A range stops one page before the next command: with pages 2, 5, 6 of 8 the first ends at 4,
    // the second is page 5 alone, and the last runs to 8. Pages 6, 2 are put in order first. The
    // total keeps its spelling, so 共02页 gives 2-02. With two commands on page 3 of 5, the first
    // would end at 2 and keeps page 3, while the second runs to 5.
    const Case cases[] = {
        {{2, 5, 6}, "共8页", {"第2-4页", "第5页", "第6-8页"}},
        {{3}, "共3页", {"第3页"}},
        {{6, 2}, "共6页", {"第2-5页", "第6页"}},
        {{1, 2}, "共02页", {"第1页", "第2-02页"}},
        // Never backwards: a command followed by another on its page, or a
        // last page past the total, keeps its single page.
        {{3, 3}, "共5页", {"第3页", "第3-5页"}},
        {{1, 3, 3, 3}, "共3页", {"第1-2页", "第3页", "第3页", "第3页"}},
        {{5}, "共3页", {"第5页"}},
    };
    for (const Case &c : cases) {
        // The file name is the same in every case, so each needs a folder of its own.
        QTemporaryDir d;
        std::vector<FormSheet> sheets;
        for (size_t i = 0; i < c.pages.size(); ++i)
            sheets.push_back(sheet27(QStringLiteral("s%1").arg(i), QStringLiteral("C%1").arg(i),
                                     QStringLiteral("第%1页，%2").arg(c.pages[i]).arg(QString::fromUtf8(c.total))));
        const QString p[4] = {d.path() + "/1.xls", d.path() + "/2.xls", d.path() + "/3.xls", d.path() + "/4.xls"};
        std::map<QString, Workbook> books;
        const char *forms[4] = {"27.1", "27.2", "27.3", "27.4"};
        // Identical sheets in every form mean that each command is matched, so all four page
        // columns must agree.
        for (int f = 0; f < 4; ++f)
            books[p[f]] = workbookOf(p[f], forms[f], sheets);
        RecordingSink sink;
        ASSERT_EQ(export_27_page_num(sink, p[0], p[1], p[2], p[3], environmentOf(books)), 1);
        const Rows rows = readXlsx(d.path() + "/DEV-27单信息-" + kStamp + ".xlsx").rows;
        QStringList got;
        // Row 0 holds the labels. Column 10 is form 27.4, and columns 7 to 9 are 27.1 to 27.3.
        for (size_t r = 1; r < rows.size(); ++r) {
            got << rows[r].value(10);
            EXPECT_EQ(rows[r].mid(7, 3), QStringList({rows[r][10], rows[r][10], rows[r][10]}));
        }
        EXPECT_EQ(got, c.ranges) << c.total;
    }
}

} // namespace
