// Where a finding is: merged areas as the reader gives them, cell names,
// what a cell shows, and `tabrix-check --show` on the sample folder.
#include "show_cells.h"
#include "sheet_cells.h"
#include "test_support.h"
#include "workbook.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <gtest/gtest.h>

using namespace tabrix;
using tabrix::test::CliResult;
using tabrix::test::runTabrixCheck;

namespace {

// The sample names hold Chinese characters, so they are decoded as UTF-8 here, which does not
// depend on the locale's codec.
QString samplePath(const char *name)
{
    return test::sourcePath(QStringLiteral("samples/ids/") + QString::fromUtf8(name));
}

// These stay byte strings because samplePath takes UTF-8 and does the decoding. The tests below
// that use them run on the sample folder, not on fixtures.
const char k31[] = "31单_XX载荷遥测源包参数.xls";
const char k272[] = "27.2单_XX载荷指令事件.xls";

} // namespace

// Grid row r is Excel row r + 2, since Excel row 1 is the label row. A height of 7 therefore ends
// at Excel row 8, which is why C8:D11 comes back as {8, 8, 2, 3}. The four numbers are first row,
// last row, first column, last column.
TEST(MergedAreas, AreReadAndCutToTheSheetsExtent)
{
    const Workbook wb = loadWorkbook(test::fixturePath(QStringLiteral("merged_areas.xls")));
    ASSERT_EQ(wb.sheets.size(), 2u);
    const SheetGrid &g = wb.sheets[0];
    ASSERT_EQ(g.width(), 5);
    ASSERT_EQ(g.height(), 7);
    // Excel rows, 0-based columns. F4:G5 lies right of the extent and
    // A13:B14 below it; C8:D11 is cut at the last row.
    const std::vector<GridArea> expected = {{1, 1, 0, 4}, {3, 4, 1, 2}, {6, 6, 0, 3}, {8, 8, 2, 3}};
    std::vector<GridArea> got = g.mergedAreas(); // in the file's order, which is the writer's
    // The expected areas begin on four different rows (1, 3, 6 and 8), so sorting by firstRow
    // alone gives one definite order. Two areas starting on the same row would need a second key
    // here.
    std::sort(got.begin(), got.end(), [](const GridArea &a, const GridArea &b) { return a.firstRow < b.firstRow; });
    EXPECT_EQ(got, expected);
    // Only the top-left cell of an area holds its value.
    EXPECT_EQ(shownCellText(g, 3, 1), QStringLiteral("甲"));
    // Excel row 4, column 2 is C4, the far corner of the merged area B3:C4. It shows nothing,
    // while B3 holds the value.
    EXPECT_EQ(shownCellText(g, 4, 2), QString());
    EXPECT_EQ(shownCellText(g, 1, 0), QStringLiteral("标题"));
    EXPECT_TRUE(wb.sheets[1].mergedAreas().empty());
}

// Loads one file twice, with its merged areas and with MergedAreas::Dropped, and compares the
// grids cell by cell. The option may change the area list but neither the extent nor a cell's
// text.
TEST(MergedAreas, ACheckRunsGridsGoWithoutThemAndKeepTheirCells)
{
    const QString path = test::fixturePath(QStringLiteral("merged_areas.xls"));
    const Workbook kept = loadWorkbook(path);
    const Workbook dropped = loadWorkbook(path, MergedAreas::Dropped);
    ASSERT_EQ(dropped.sheets.size(), kept.sheets.size());
    // If the file had no merged areas to begin with, finding none in the dropped copy would prove
    // nothing.
    ASSERT_FALSE(kept.sheets[0].mergedAreas().empty());
    for (std::size_t s = 0; s < kept.sheets.size(); ++s) {
        const SheetGrid &a = kept.sheets[s], &b = dropped.sheets[s];
        EXPECT_TRUE(b.mergedAreas().empty());
        // The loops below take their bounds from a and read b with them, so a difference in size
        // has to end the test first.
        ASSERT_EQ(b.width(), a.width());
        ASSERT_EQ(b.height(), a.height());
        for (int r = 0; r < a.height(); ++r)
            for (int c = 0; c < a.width(); ++c)
                EXPECT_EQ(b.text(r, c), a.text(r, c)) << s << ":" << r << "," << c;
    }
}

TEST(MergedAreas, DamagedRecordsAreCutNotRead)
{
    // SetMergedAreas takes what a record gives, upside-down areas included
    // only when the reader let them through; cut to an empty extent
    // everything goes.
    SheetGrid empty = SheetGrid::fromRows(QStringLiteral("s"), {}, 0);
    empty.setMergedAreas({{0, 3, 0, 3}});
    EXPECT_TRUE(empty.mergedAreas().empty());
    SheetGrid g = SheetGrid::fromRows(QStringLiteral("s"), {{CellValue::ofText(QStringLiteral("x"))}}, 1);
    // The grid has one column and ends at Excel row 2. Rows 0 to 65535 become Excel rows 1 to
    // 65536 and are cut to 1 to 2, and columns 0 to 255 are cut to 0. The second area is the
    // single cell A2, which is expected to be missing from the result.
    g.setMergedAreas({{0, 65535, 0, 255}, {1, 1, 0, 0}});
    EXPECT_EQ(g.mergedAreas(), (std::vector<GridArea>{{1, 2, 0, 0}}));
}

TEST(MergedAreas, ReachTheLastRowAndColumnOfAFullSheet)
{
    // A grid as large as a worksheet can be: Excel row 65536, column IV.
    std::vector<std::vector<CellValue>> rows(std::size_t(SheetGrid::kMaxRows));
    // The last row alone gets cells. The rows before it stay empty, and the third argument of
    // fromRows gives the grid its full width.
    rows.back().assign(std::size_t(SheetGrid::kMaxColumns), CellValue::ofNumber(1));
    SheetGrid g = SheetGrid::fromRows(QStringLiteral("s"), rows, SheetGrid::kMaxColumns);
    // setMergedAreas takes 0-based rows and mergedAreas gives Excel rows, so 65534 comes back as
    // 65535, while columns stay 0-based on both sides. The third area lies wholly in the last row,
    // so an extent one row too short would lose it.
    g.setMergedAreas({{0, 65535, 0, 255}, {65534, 65535, 254, 255}, {65535, 65535, 200, 255}});
    EXPECT_EQ(g.mergedAreas(),
              (std::vector<GridArea>{{1, 65536, 0, 255}, {65535, 65536, 254, 255}, {65536, 65536, 200, 255}}));
}

TEST(CellNames, ParseAsExcelWritesThem)
{
    struct Case {
        const char *name;
        std::optional<CellName> cell;
    };
    // Rows are Excel's own numbers and columns count from 0. "aa7" shows that lower case is taken:
    // AA is 1 * 26 + 1 - 1 = 26. IV is 9 * 26 + 22 - 1 = 255, the last column, so IW is refused,
    // as are row 0 and row 65537.
    const Case cases[] = {
        {"A1", CellName{1, 0}},     {"Z13", CellName{13, 25}},   {"aa7", CellName{7, 26}},
        {"IV65536", CellName{65536, 255}}, {"IW1", std::nullopt},  {"A0", std::nullopt},
        {"A65537", std::nullopt},   {"13", std::nullopt},        {"Z", std::nullopt},
        {"Z1 ", std::nullopt},      {"", std::nullopt},          {"AAAA1", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto got = parseCellName(QString::fromUtf8(c.name));
        // This has to hold before the lines below, which read c.cell whenever the parser gave a
        // cell.
        ASSERT_EQ(got.has_value(), c.cell.has_value()) << c.name;
        if (got) {
            EXPECT_EQ(got->row, c.cell->row) << c.name;
            EXPECT_EQ(got->column, c.cell->column) << c.name;
        }
    }
}

TEST(CellNames, ShownTextIsTheQuotedTextOrNothing)
{
    const CellValue na = CellValue::ofText(QStringLiteral("NA"));
    // The last argument is the label in Excel A1. The two rows given become Excel rows 2 and 3,
    // with a width of 3.
    const SheetGrid g = SheetGrid::fromRows(QStringLiteral("s"),
                                            {{CellValue::ofNumber(12), na, {}}, {CellValue::ofNumber(3), {}, {}}}, 3,
                                            CellValue::ofText(QStringLiteral("接口数据单31")));
    EXPECT_EQ(shownCellText(g, 1, 0), QStringLiteral("接口数据单31"));
    EXPECT_EQ(shownCellText(g, 1, 1), QString());
    EXPECT_EQ(shownCellText(g, 2, 0), g.text(0, 0)); // as a check quotes it
    EXPECT_EQ(shownCellText(g, 2, 1), QStringLiteral("nan")); // "NA" reads as empty
    // A cell with no content shows an empty string, unlike the "NA" cell beside it, which shows
    // "nan".
    EXPECT_EQ(shownCellText(g, 2, 2), QString());
    // Row 9 lies below the grid. The answer is an empty string, not a failure.
    EXPECT_EQ(shownCellText(g, 9, 0), QString());
}

TEST(ShowCells, DisplayWidthCountsWideCharactersTwice)
{
    EXPECT_EQ(cli::displayWidth(QStringLiteral("AB")), 2);
    EXPECT_EQ(cli::displayWidth(QStringLiteral("包代号")), 6);
    EXPECT_EQ(cli::displayWidth(QStringLiteral("（，）")), 6);
    // A combining accent takes no column of its own, so the letter and its accent count as 1.
    EXPECT_EQ(cli::displayWidth(QStringLiteral("e\u0301")), 1);
}

TEST(ShowCells, TableMarksTheCellAmongItsNeighbours)
{
    const Workbook wb = loadWorkbook(samplePath(k31));
    const SheetGrid &g = wb.sheets[1];
    // 包代号 of form 31: grid row 6, column F, so Excel F8.
    const CliResult r = runTabrixCheck({"--show", samplePath(k31), "--sheet", g.name(), "--cell", "F8"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Place, column letters, rows 5 to 11.
    ASSERT_EQ(lines.size(), 2 + 7);
    EXPECT_TRUE(lines[0].contains(g.name()));
    EXPECT_TRUE(lines[0].contains(QStringLiteral("F8")));
    const QStringList letters = lines[1].split(QLatin1Char(' '), Qt::SkipEmptyParts);
    EXPECT_EQ(letters, (QStringList{"C", "D", "E", "F", "G", "H", "I"}));
    // After the place line and the letter line come rows 5, 6 and 7, so Excel row 8 stands at
    // index 5.
    const QString marked = lines[2 + 3];
    ASSERT_TRUE(marked.startsWith(QStringLiteral("> 8"))) << marked.toStdString();
    const QString text = g.text(6, 5);
    EXPECT_TRUE(marked.contains(QLatin1Char('[') + text)) << marked.toStdString();
    // The mark stands under its column letter, counting wide characters
    // twice.
    const int letterAt = cli::displayWidth(lines[1].left(lines[1].indexOf(QStringLiteral(" F ")) + 1));
    // Both widths run up to the character just before the column's text: the space before F and
    // the bracket before the cell. When they are equal, the letter stands over the first character
    // of the cell.
    const int cellAt = cli::displayWidth(marked.left(marked.indexOf(QLatin1Char('[')) + 1));
    EXPECT_EQ(letterAt, cellAt);
    for (int i = 2; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].startsWith(QLatin1Char('>')), i == 2 + 3) << i;
}

TEST(ShowCells, JsonGivesTheSameCells)
{
    const Workbook wb = loadWorkbook(samplePath(k272));
    const SheetGrid &g = wb.sheets[0];
    const CliResult r = runTabrixCheck({"--json", "--show", samplePath(k272), "--sheet", g.name(), "--row", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    // The path as the system writes it, as in report lines.
    EXPECT_EQ(o["workbook"].toString(), QDir::toNativeSeparators(samplePath(k272)));
    EXPECT_EQ(o["sheet"].toString(), g.name());
    EXPECT_EQ(o["sheet_index"].toInt(), 0);
    EXPECT_EQ(o["row"].toInt(), 2);
    // --row names no column, so the field is there but null.
    EXPECT_TRUE(o["column"].isNull());
    const QJsonArray columns = o["columns"].toArray();
    ASSERT_EQ(columns.size(), cli::kRowColumns);
    EXPECT_EQ(columns[0].toString(), QStringLiteral("A"));
    const QJsonArray rows = o["rows"].toArray();
    ASSERT_EQ(rows.size(), 5); // rows 1 to 5: none above the label row
    // The row number is taken from the output and the column from the position in texts, where 0
    // is column A. Each text is thus compared with the cell it claims to be.
    for (const QJsonValue &row : rows) {
        const int excelRow = row["row"].toInt();
        const QJsonArray texts = row["texts"].toArray();
        for (int c = 0; c < texts.size(); ++c)
            EXPECT_EQ(texts[c].toString(), shownCellText(g, excelRow, c)) << excelRow << " " << c;
    }
}

TEST(ShowCells, MissingSheetCellOrWorkbookIsExitStatusTwo)
{
    // A sheet that exists, so that the cases using it are refused for their own reason and not for
    // a wrong sheet name.
    const QString sheet = loadWorkbook(samplePath(k31)).sheets[0].name();
    struct Case {
        QStringList args;
        const char *message; // part of the line on standard error
    };
    // AV3 is a well-formed name (column 47) outside this sheet, while 3A is no cell name, and the
    // two get different messages. Giving neither --cell nor --row is refused with the same message
    // as giving both.
    const Case cases[] = {
        {{"--show", samplePath(k31), "--sheet", "没有这个表", "--cell", "A1"}, "没有名为'没有这个表'的表单"},
        {{"--show", samplePath(k31), "--sheet", sheet, "--cell", "AV3"}, "中没有AV3"},
        {{"--show", samplePath(k31), "--sheet", sheet, "--row", "60000"}, "中没有第60000行"},
        {{"--show", samplePath(k31), "--sheet", sheet, "--cell", "3A"}, "不是单元格名称"},
        {{"--show", samplePath(k31), "--sheet", sheet}, "--cell 或 --row"},
        {{"--show", samplePath(k31), "--sheet", sheet, "--cell", "A1", "--row", "3"}, "--cell 或 --row"},
        {{"--show", samplePath(k31), "--cell", "A1"}, "缺少 --sheet"},
        {{"--sheet", sheet, "--cell", "A1", samplePath(k31)}, "只能与 --show"},
        {{"--raw", "--show", samplePath(k31), "--sheet", sheet, "--cell", "A1"}, "--show 只能与"},
        {{"--show", "/nonexistent/x.xls", "--sheet", sheet, "--cell", "A1"}, "文件不存在"},
    };
    for (const Case &c : cases) {
        const CliResult r = runTabrixCheck(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        // Standard output stays empty, so a script reading it gets no partial table or JSON along
        // with the failure.
        EXPECT_EQ(r.out, QString()) << c.args.join(' ').toStdString();
    }
}
