// Sheet grids from raw sheets, metadata cells, form identification, table
// extraction and the JSON dump.
#include "background_release.h"
#include "errors.h"
#include "form_identification.h"
#include "workbook.h"
#include "workbook_json.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cmath>

#include <ostream>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <initializer_list>
#include <limits>
#include <random>
#include <thread>

using namespace tabrix;

namespace {

// Follows a sheet through the stages of the workbook model: raw cells become a SheetGrid, the grid
// gives metadata texts and a Table of records, and a whole workbook gives a form number and a JSON
// dump. Raw positions count the label row as row 0 while grid rows start below it, so a raw row is
// one more than its grid row. Tests of later stages build their grids with fromRows and skip the
// raw step. Random odd sheets then run through all of it, and the last test checks when a shared
// workbook is freed.
const CellValue E = CellValue::empty();
CellValue T(const char *s) { return CellValue::ofText(QString::fromUtf8(s)); }
CellValue N(double v) { return CellValue::ofNumber(v); }

// Excel positions are 0-based here: row 0 is the label row, column 0 is A.
RawSheet rawSheet(std::initializer_list<RawCell> cells, const char *name = "s")
{
    // The cells stay in the order given, neither sorted nor made unique, so a test can hand over
    // repeated or unordered positions.
    RawSheet s;
    s.name = QString::fromUtf8(name);
    s.cells = cells;
    return s;
}

// Counted from 0 with A as 0: AA is 26, so AT is 26 + 19 = 45. A sheet whose last used column is
// AU is therefore 47 wide.
constexpr std::uint16_t AT = 45, AU = 46, AV = 47;

// ------------------------------------------------------------------ extent

TEST(SheetExtent, RowsAndColumnsHoldingValues)
{
    // The width is the highest used column plus one, the label row included; the height is the
    // highest used row, as row 0 is not part of the grid. A cell at row 3 in AU gives 47 by 3. An
    // empty text counts as used, but a listed empty cell does not, so the one at (9, 9) leaves the
    // size at 1 by 1.
    const struct {
        const char *what;
        RawSheet sheet;
        int width, height;
    } cases[] = {
        {"no cells at all", rawSheet({}), 0, 0},
        {"A to AU", rawSheet({{0, 0, T("x")}, {3, AU, N(1)}}), 47, 3},
        {"an empty text in AV still counts", rawSheet({{1, AU, N(1)}, {2, AV, T("")}}), 48, 2},
        {"last used column AT", rawSheet({{1, AT, T("x")}}), 46, 1},
        {"a value only in the label row", rawSheet({{0, 0, T("a")}, {0, 2, T("c")}}), 3, 0},
        {"the label row widens the grid", rawSheet({{0, AU, T("x")}, {1, 0, N(1)}}), 47, 1},
        {"an error value counts", rawSheet({{4, 1, CellValue::ofError(0x2A)}}), 2, 4},
        {"listed empty cells do not count", rawSheet({{1, 0, N(1)}, {9, 9, E}}), 1, 1},
    };
    for (const auto &c : cases) {
        const SheetGrid g(c.sheet, false);
        EXPECT_EQ(g.width(), c.width) << c.what;
        EXPECT_EQ(g.height(), c.height) << c.what;
    }
}

TEST(SheetExtent, LabelRowIsAlwaysConsumed)
{
    // Excel row 1 empty: grid row 0 is still Excel row 2.
    const SheetGrid g(rawSheet({{1, 0, T("first")}, {4, 1, T("last")}}), false);
    // The last cell is in raw row 4, and the label row is taken off even though it holds nothing:
    // rows 1 to 4 give a height of 4.
    EXPECT_EQ(g.height(), 4);
    EXPECT_EQ(g.text(0, 0), QStringLiteral("first"));
    EXPECT_EQ(g.text(3, 1), QStringLiteral("last"));
    // Wholly empty rows inside stay, so positions are absolute.
    EXPECT_EQ(g.text(1, 0), QStringLiteral("nan"));
    EXPECT_EQ(g.text(2, 1), QStringLiteral("nan"));
    // Qt compares a null and an empty string as equal, so either one passes here.
    EXPECT_EQ(g.labelRowFirstText(), QString());
}

TEST(SheetExtent, LabelRowFirstText)
{
    // A number in A1 reads without a fraction when it is integral, whatever column A below it
    // holds: 30 gives "30", not "30.0".
    const struct {
        CellValue a1;
        const char *text;
    } cases[] = {
        {T("接口数据单30"), "接口数据单30"}, {E, ""}, {N(30), "30"}, {N(30.5), "30.5"}, {T(""), ""},
    };
    for (const auto &c : cases) {
        const SheetGrid g(rawSheet({{0, 0, c.a1}, {1, 0, N(1)}}), false);
        EXPECT_EQ(g.labelRowFirstText(), QString::fromUtf8(c.text)) << c.text;
    }
}

TEST(SheetExtent, LaterCellAtARepeatedPositionWins)
{
    // Cells out of row order, and in order with the repeat right after.
    const std::vector<std::vector<RawCell>> orders = {
        {{2, 1, T("old")}, {1, 0, N(1)}, {2, 1, T("new")}},
        {{1, 0, N(1)}, {2, 1, T("old")}, {2, 1, T("new")}, {2, 2, T("x")}},
    };
    for (const auto &cells : orders) {
        RawSheet sheet = rawSheet({});
        // The helper takes only a braced list, so cells that come from a vector are put in
        // afterwards, in their order.
        sheet.cells.assign(cells.begin(), cells.end());
        const SheetGrid g(sheet, false);
        // Raw position (2, 1) is grid position (1, 1).
        EXPECT_EQ(g.text(1, 1), QStringLiteral("new"));
        // The 1 has an empty cell below it in column A, which ends integer form.
        EXPECT_EQ(g.text(0, 0), QStringLiteral("1.0"));
    }
}

// A grid keeps cells that come in row and column order as they are and
// sorts any others: both give the same grid. The label row's cells lead the
// ordered ones and take no part in the grid (its cell count, its column
// kinds: the text in A1 must not make column A a text column).
TEST(SheetExtent, CellsInOrderAndOutOfOrderGiveTheSameGrid)
{
    const struct {
        const char *what;
        std::vector<RawCell> inOrder;
        std::size_t gridCells;
    } cases[] = {
        {"label row leading", {{0, 0, T("标签")}, {0, 1, T("x")}, {1, 0, N(1)}, {1, 1, T("a")}, {2, 1, N(2.5)}, {3, 0, N(3)}}, 4},
        {"no label row", {{1, 0, N(1)}, {1, 2, T("b")}, {5, 0, N(2)}}, 3},
        {"only the label row", {{0, 0, T("a")}, {0, 3, N(7)}}, 0},
        {"rows with gaps", {{2, 0, T("甲")}, {2, 1, N(0.5)}, {9, 1, N(1)}, {9, 4, T("乙")}}, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RawSheet ordered = rawSheet({});
        ordered.cells.assign(c.inOrder.begin(), c.inOrder.end());
        RawSheet reversed = rawSheet({});
        reversed.cells.assign(c.inOrder.rbegin(), c.inOrder.rend());
        const SheetGrid a(std::move(ordered), false);
        const SheetGrid b(std::move(reversed), false);
        EXPECT_EQ(a.cellCount(), c.gridCells);
        EXPECT_EQ(b.cellCount(), c.gridCells);
        ASSERT_EQ(a.width(), b.width());
        ASSERT_EQ(a.height(), b.height());
        EXPECT_EQ(a.labelRowFirstText(), b.labelRowFirstText());
        for (int col = 0; col < a.width(); ++col) {
            EXPECT_EQ(a.column(col).kind, b.column(col).kind) << col;
            EXPECT_EQ(a.column(col).integerForm, b.column(col).integerForm) << col;
            for (int row = 0; row < a.height(); ++row)
                EXPECT_EQ(a.text(row, col), b.text(row, col)) << row << "," << col;
        }
    }
    const SheetGrid labelled(rawSheet({{0, 0, T("标签")}, {1, 0, N(1)}, {3, 0, N(3)}}), false);
    EXPECT_EQ(labelled.column(0).kind, ColumnKind::Numeric);
    EXPECT_EQ(labelled.text(0, 0), QStringLiteral("1.0"));
    EXPECT_EQ(labelled.text(1, 0), QStringLiteral("nan"));
}

TEST(SheetExtent, FarAwayCellsFailInsteadOfAllocating)
{
    // Rows end at index 65535 and columns at 255, so 70000 and 300 lie outside. The grid must
    // refuse them before it makes room for so many cells.
    EXPECT_THROW(SheetGrid(rawSheet({{70000, 0, N(1)}}), false), Failure);
    EXPECT_THROW(SheetGrid(rawSheet({{1, 300, N(1)}}), false), Failure);
    // The same failure raised through a workbook has to name both the file and the sheet, or the
    // user could not tell which one is at fault.
    RawWorkbook raw;
    raw.sheets = {rawSheet({{70000, 0, N(1)}}, "坏表")};
    try {
        workbookFromRaw(raw, QStringLiteral("d/坏.xls"));
        // FAIL ends the test here, so reading on past the handler means a failure was thrown.
        FAIL() << "no failure";
    } catch (const Failure &f) {
        EXPECT_TRUE(f.description().contains(QStringLiteral("d/坏.xls")));
        EXPECT_TRUE(f.description().contains(QStringLiteral("坏表")));
    }
    // The largest sheet an .xls can hold is fine and stays small in memory.
    const SheetGrid g(rawSheet({{65535, 255, N(1)}}), false);
    // Row index 65535 is the last of 65536 rows, and the label row is not counted.
    EXPECT_EQ(g.height(), 65535);
    EXPECT_EQ(g.width(), 256);
    EXPECT_EQ(g.text(65534, 255), QStringLiteral("1.0"));
    EXPECT_EQ(g.text(100, 100), QStringLiteral("nan"));
}

TEST(SheetExtent, FormWidthRule)
{
    // The width has to be exactly 47: AU as last column fits, while AV makes 48 even with an empty
    // text, and AT makes only 46.
    EXPECT_TRUE(hasFormWidth(SheetGrid(rawSheet({{1, AU, N(1)}}), false)));
    EXPECT_FALSE(hasFormWidth(SheetGrid(rawSheet({{1, AV, T("")}}), false)));
    EXPECT_FALSE(hasFormWidth(SheetGrid(rawSheet({{1, AT, N(1)}}), false)));
}

// ---------------------------------------------------------------- metadata

TEST(Metadata, CellTextsOfHeaderFields)
{
    // Column A holds texts further down; B only numbers; C a lone digit text.
    const SheetGrid g = SheetGrid::fromRows(
        QStringLiteral("s"),
        {{N(512), N(512), T("0200"), T(" "), T("0200H")}, {E, E, E, T("  "), E}, {T("x"), E, E, E, E}}, 5);
    // The text of a metadata cell depends on its whole column: 512 is "512" in column A because of
    // the "x" below, and "512.0" in column B, where only empty cells follow. A single space stays
    // a space here, unlike in an extracted table.
    const struct {
        int row, col;
        const char *text;
    } cases[] = {
        {0, 0, "512"},   {0, 1, "512.0"}, {0, 2, "200.0"}, {0, 3, " "},
        {1, 3, "  "},    {0, 4, "0200H"}, {1, 0, "nan"},   {2, 0, "x"},
        {0, 5, "nan"}, // beyond the width: an empty column
        {2, 46, "nan"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(g.metadata(c.row, c.col), QString::fromUtf8(c.text)) << c.row << "," << c.col;
}

TEST(Metadata, RowsOutsideTheGridFail)
{
    const SheetGrid g = SheetGrid::fromRows(QStringLiteral("s"), {{N(1)}, {N(2)}}, 1);
    // Row 1 is the last of two rows. Row 2, equal to the height, already fails, although a column
    // beyond the width only reads as empty.
    EXPECT_NO_THROW(g.metadata(1, 0));
    EXPECT_THROW(g.metadata(2, 0), Failure);
    EXPECT_THROW(g.metadata(-1, 0), Failure);
    // A grid with a width but no rows has no valid metadata row, so even row 0 fails.
    const SheetGrid empty = SheetGrid::fromRows(QStringLiteral("s"), {}, 47);
    EXPECT_THROW(empty.metadata(0, 5), Failure);
}

// ----------------------------------------------------- form identification

TEST(FormIdentification, FirstMatchAfterTheFixedPrefix)
{
    // After the prefix, which must start the name, the cases fit the first two digits in a row,
    // then an optional dot, then one optional digit. So "27.12" gives "27.1", "27.A" gives "27."
    // and "1x23y45" skips the single 1 and gives "23". "2.5" never has two digits together and
    // gives none.
    const struct {
        const char *name;
        const char *form; // nullptr: none
    } cases[] = {
        {"接口数据单27.1", "27.1"},
        {"接口数据单（25单）", "25"},
        {"接口数据单27.12", "27.1"},
        {"接口数据单271", "271"},
        {"接口数据单27.A", "27."},
        {"接口数据单2", nullptr},
        {"数据单25", nullptr},
        {"接口数据单", nullptr},
        {"", nullptr},
        {"X接口数据单25", nullptr},
        {"接口数据表25", nullptr},
        {"接口数据单2.5", nullptr},
        {"接口数据单1x23y45", "23"},
        {"接口数据单31包", "31"},
        {"接口数据单-30", "30"},
        {"接口数据单２５", "２５"},        // full-width digits are decimal digits
        {"接口数据单\U0001D7D0\U0001D7D3", "\U0001D7D0\U0001D7D3"}, // one character each
        {"接口数据单2\U0001D7D3.1", "2\U0001D7D3.1"},
    };
    for (const auto &c : cases) {
        const auto form = identifyForm(QString::fromUtf8(c.name));
        // A fatal check: past it, a form that was found has an expected text to be compared with.
        // A mismatch ends the test and skips the cases after it.
        ASSERT_EQ(form.has_value(), c.form != nullptr) << c.name;
        if (form) {
            EXPECT_EQ(*form, QString::fromUtf8(c.form)) << c.name;
        }
    }
}

TEST(FormIdentification, OnlyTheFirstSheetCounts)
{
    RawWorkbook raw;
    raw.sheets = {rawSheet({}, "接口数据单31"), rawSheet({}, "接口数据单30")};
    EXPECT_EQ(workbookFromRaw(raw, QStringLiteral("a.xls")).formNumber(), QStringLiteral("31"));
    raw.sheets = {rawSheet({}, "Sheet1"), rawSheet({}, "接口数据单30")};
    // A first sheet without a form number is not made up for by the second one.
    EXPECT_FALSE(workbookFromRaw(raw, QStringLiteral("a.xls")).formNumber());
    EXPECT_FALSE(Workbook{}.formNumber());
}

// -------------------------------------------------------- table extraction

// Grid with `top` metadata rows above the table rows.
SheetGrid tableGrid(std::vector<std::vector<CellValue>> tableRows, int width, int top = 2)
{
    // Needs at least one metadata row and one column, since the header text goes into the first
    // cell. That text makes column A a text column in every grid built here, while the other
    // columns get only empty cells on top, which ends integer form in a numeric one.
    std::vector<std::vector<CellValue>> rows(std::size_t(top), std::vector<CellValue>(std::size_t(width), E));
    rows[0][0] = T("header");
    for (auto &r : tableRows)
        rows.push_back(std::move(r));
    return SheetGrid::fromRows(QStringLiteral("s"), rows, width);
}

QStringList recordTexts(const Table &t, int i)
{
    // Positions run over the table's labels, not over the grid's columns, as extraction can drop
    // columns.
    QStringList out;
    for (int p = 0; p < t.labels().size(); ++p)
        out << t.record(i).text(p);
    return out;
}

TEST(TableExtraction, RecordCountsFromRemainingRows)
{
    // Empty rows go first, then the label row and the closing row are taken off, and the count
    // never falls below 0. Four rows give 2 records, two rows or one give 0. In the last case five
    // rows shrink to three, because a row of " " and "NA" is empty too, and one record is left.
    const struct {
        const char *what;
        std::vector<std::vector<CellValue>> rows;
        int records;
    } cases[] = {
        {"labels, two records, closing row",
         {{T("a"), T("b")}, {T("1"), T("2")}, {T("3"), T("4")}, {T("end"), E}},
         2},
        {"labels and one more row", {{T("a"), T("b")}, {T("end"), E}}, 0},
        {"labels only", {{T("a"), T("b")}}, 0},
        {"three rows give one record", {{T("a"), T("b")}, {T("1"), T("2")}, {T("end"), E}}, 1},
        {"empty rows inside are dropped",
         {{T("a"), T("b")}, {E, E}, {T("1"), T("2")}, {T(" "), T("NA")}, {T("end"), E}},
         1},
    };
    for (const auto &c : cases) {
        const SheetGrid g = tableGrid(c.rows, 2);
        // Begin row 2 is the first row below the two metadata rows that tableGrid adds by default,
        // so it holds the labels.
        const Table t = extractTable(g, 2);
        EXPECT_EQ(t.recordCount(), c.records) << c.what;
        EXPECT_EQ(t.labels(), (QStringList{QStringLiteral("a"), QStringLiteral("b")})) << c.what;
    }
}

TEST(TableExtraction, ColumnsBeyondTheFormWidthAreNotPartOfTheTable)
{
    // A 48-wide grid: a stray value in AV must neither keep the closing row
    // nor add a column.
    const int width = kFormWidth + 1;
    std::vector<std::vector<CellValue>> rows(5, std::vector<CellValue>(std::size_t(width)));
    rows[0][0] = T("序号"), rows[0][1] = T("值");
    rows[1][0] = T("1"), rows[1][1] = T("a");
    rows[2][0] = T("2"), rows[2][1] = T("b");
    rows[3][0] = T("end");
    // This puts a value in column index 47, one past the form width. If it counted, the last row
    // would be the closing row and "end" would become a third record. As it doesn't, that row is
    // empty and dropped, and "end" closes the table.
    rows[4][std::size_t(width - 1)] = T("stray");
    const SheetGrid g = SheetGrid::fromRows(QStringLiteral("s"), rows, width);
    const Table t = extractTable(g, 0);
    EXPECT_EQ(t.labels(), (QStringList{QStringLiteral("序号"), QStringLiteral("值")}));
    EXPECT_EQ(t.recordCount(), 2);
}

TEST(TableExtraction, NothingAtOrBelowTheBeginRowFails)
{
    const SheetGrid g = tableGrid({{E, E}, {T(" "), E}}, 2);
    // Two rows are left from row 2 on, but one space counts as empty, so no label row can be
    // found.
    EXPECT_THROW(extractTable(g, 2), Failure);
    // A begin row far past the end of the grid fails in the same way instead of giving an empty
    // table.
    EXPECT_THROW(extractTable(g, 50), Failure);
    EXPECT_NO_THROW(extractTable(g, 0)); // the metadata rows are table rows here
}

TEST(TableExtraction, OneSpaceIsEmptyTwoSpacesStay)
{
    // Column B holds only one-space texts, column C two spaces, column D
    // something above the begin row only.
    const SheetGrid g = SheetGrid::fromRows(QStringLiteral("s"),
                                            {{E, E, E, T("meta")},
                                             {T("a"), T(" "), T("c"), E},
                                             {T("1"), T(" "), T("  "), E},
                                             {T("2"), T(" "), T(" "), E},
                                             {T("end"), E, E, E}},
                                            4);
    const Table t = extractTable(g, 1);
    // Whether a column is empty is judged from the begin row down, so "meta" above it does not
    // save column D, and the spaces do not save column B.
    EXPECT_EQ(t.labels(), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    ASSERT_EQ(t.recordCount(), 2);
    EXPECT_EQ(recordTexts(t, 0), (QStringList{QStringLiteral("1"), QStringLiteral("  ")}));
    EXPECT_EQ(recordTexts(t, 1), (QStringList{QStringLiteral("2"), QStringLiteral("nan")}));
    // Position 1 is grid column C, since B was dropped.
    EXPECT_EQ(t.record(1).value(1).type, CellType::Empty);
    // As a metadata cell the one space is kept.
    EXPECT_EQ(g.metadata(3, 2), QStringLiteral(" "));
}

TEST(TableExtraction, LabelsAndRecordAccess)
{
    // The "x" in the closing row makes the third column a text column although it belongs to no
    // record, and the "x" in the first record keeps the last column, whose label cell is empty.
    const SheetGrid g = tableGrid({{T("路号(B)"), T("值"), N(12), T("值"), E},
                                   {T("0-1"), T("left"), N(0.5), T("right"), T("x")},
                                   {T("2"), T("l2"), N(7), T("r2"), E},
                                   {T("end"), E, T("x"), E, E}},
                                  5);
    const Table t = extractTable(g, 2);
    // Labels follow the same column rule as values: the number 12 reads "12" and the empty label
    // reads "nan". Both columns with the repeated label stay in the list.
    EXPECT_EQ(t.labels(), (QStringList{QStringLiteral("路号(B)"), QStringLiteral("值"), QStringLiteral("12"),
                                       QStringLiteral("值"), QStringLiteral("nan")}));
    ASSERT_EQ(t.recordCount(), 2);
    const Record r0 = t.record(0);
    // Repeated label: the rightmost column wins.
    EXPECT_EQ(t.columnOf(QStringLiteral("值")), 3);
    EXPECT_EQ(r0.text(QStringLiteral("值")), QStringLiteral("right"));
    // A label finds only the rightmost of the repeated columns, so the left one can be read by
    // position alone.
    EXPECT_EQ(r0.text(1), QStringLiteral("left"));
    // A number label in a text column reads without fraction; values keep
    // their kinds: a plain-number text stays a text in a text column.
    EXPECT_EQ(r0.text(QStringLiteral("12")), QStringLiteral("0.5"));
    EXPECT_EQ(t.record(1).text(QStringLiteral("12")), QStringLiteral("7"));
    EXPECT_EQ(t.record(1).text(QStringLiteral("路号(B)")), QStringLiteral("2"));
    EXPECT_EQ(t.record(1).value(QStringLiteral("路号(B)")).type, CellType::Text);
    // A text column changes only how the 7 is written; its value is still a number.
    EXPECT_EQ(t.record(1).value(QStringLiteral("12")).type, CellType::Number);
    EXPECT_EQ(t.record(1).text(4), QStringLiteral("nan"));
    EXPECT_TRUE(r0.has(QStringLiteral("值")));
    EXPECT_FALSE(r0.has(QStringLiteral("代号")));
    // Labels made at run time, each freed before the next one is made: the
    // next one often gets the same memory, and must still find its own column.
    for (int i = 0; i < 20; ++i) {
        // The -1 stands for a label the table does not have: columnOf reports that without
        // failing, while reading a record by such a label throws.
        for (const auto &[label, column] : {std::pair{"值", 3}, std::pair{"路号(B)", 0}, std::pair{"代号", -1}}) {
            const QString made = QString::fromUtf8(label);
            EXPECT_EQ(t.columnOf(made), column) << label;
        }
    }
}

// A table's texts are made once per column, on whichever thread asks first;
// checks of one sheet on several threads ask at once, each in its own order.
TEST(TableExtraction, TextsAskedFromSeveralThreadsAtOnceAreEachRecordsOwn)
{
    std::vector<std::vector<CellValue>> rows{{T("代号"), T("子代号"), T("起始位")}};
    constexpr int kRecords = 3000;
    for (int i = 0; i < kRecords; ++i)
        rows.push_back({T(QStringLiteral("P%1").arg(i).toUtf8().constData()), N(i + 0.25), N(i % 8)});
    rows.push_back({T("end"), E, E});
    const SheetGrid g = tableGrid(rows, 3);
    const Table t = extractTable(g, 2);
    ASSERT_EQ(t.recordCount(), kRecords);
    std::vector<std::thread> askers;
    std::vector<int> wrong(4, 0);
    for (int k = 0; k < 4; ++k) {
        askers.emplace_back([&, k] {
            for (int n = 0; n < kRecords; ++n) {
                const int i = k % 2 ? kRecords - 1 - n : n;
                const Record r = t.record(i);
                const int column = (n + k) % 3;
                const QString expected = column == 0   ? QStringLiteral("P%1").arg(i)
                                         : column == 1 ? QStringLiteral("%1.25").arg(i)
                                                       : QStringLiteral("%1").arg(i % 8);
                wrong[std::size_t(k)] += r.text(column) != expected;
            }
        });
    }
    for (std::thread &a : askers)
        a.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(TableExtraction, MissingLabelFailsNamingIt)
{
    const SheetGrid g = tableGrid({{T("a")}, {T("1")}, {T("end")}}, 1);
    const Table t = extractTable(g, 2);
    try {
        t.record(0).text(QStringLiteral("参数代号"));
        FAIL() << "no failure";
    } catch (const Failure &f) {
        EXPECT_TRUE(f.description().contains(QStringLiteral("'参数代号'"))) << f.description().toStdString();
    }
    // require checks a label without reading a record, so a missing column can be reported before
    // any record is used.
    EXPECT_THROW(t.require(QStringLiteral("b")), Failure);
    EXPECT_NO_THROW(t.require(QStringLiteral("a")));
    // The table has one column, so position 0 is the only valid one; both ends of the range are
    // checked.
    EXPECT_THROW(t.record(0).text(1), Failure);
    EXPECT_THROW(t.record(0).value(-1), Failure);
}

TEST(TableExtraction, NumericGridColumnsReadAsNumbers)
{
    // Column B holds numbers and digit texts only, with empty metadata cells
    // above: a numeric column, so its texts read in float form.
    const SheetGrid g = tableGrid({{T("a"), T("7")}, {T("x"), T("007")}, {T("y"), N(3)}, {T("end"), E}}, 2);
    const Table t = extractTable(g, 2);
    // The label cell is part of its column: "7" is turned into a number like the values below it
    // and reads "7.0", because the empty cells above end integer form.
    EXPECT_EQ(t.labels().at(1), QStringLiteral("7.0"));
    EXPECT_EQ(t.record(0).text(1), QStringLiteral("7.0"));
    EXPECT_EQ(t.record(0).value(1).type, CellType::Number);
    EXPECT_EQ(t.record(1).text(1), QStringLiteral("3.0"));
}

TEST(TableExtraction, RecordValuesAreTheGridsValuesAsRead)
{
    // Column B is numeric: its number texts and logical values change as it
    // reads them, an error value reads as empty, its numbers stay; column C
    // is a text column whose values stay as they are. Changed and unchanged values alternate, so
    // that each record must find its own.
    const CellValue yes = CellValue::ofLogical(true);
    const SheetGrid g = tableGrid({{T("a"), T("8"), T("t")},
                                   {T("r1"), N(1.5), T("x")},
                                   {T("r2"), T("2"), N(2)},
                                   {T("r3"), yes, T(" ")},
                                   {T("r4"), N(-0.0), yes},
                                   {T("r5"), CellValue::ofError(7), CellValue::ofDate(45000)},
                                   {T("r6"), T("6.25"), E},
                                   {T("end"), E, E}},
                                  3);
    ASSERT_EQ(g.column(1).kind, ColumnKind::Numeric);
    ASSERT_NE(g.column(2).kind, ColumnKind::Numeric);
    const Table t = extractTable(g, 2);
    ASSERT_EQ(t.recordCount(), 6);
    for (int i = 0; i < t.recordCount(); ++i) {
        for (int position = 0; position < t.labels().size(); ++position) {
            const CellValue &got = t.record(i).value(position);
            const int column = t.gridColumnAt(position);
            CellValue want = g.valueAsRead(t.record(i).gridRow(), column);
            if (column == 2 && want.type == CellType::Text && want.text == QStringLiteral(" "))
                want = E; // one space is empty in a table
            EXPECT_EQ(got.type, want.type) << i << "," << position;
            EXPECT_EQ(std::signbit(got.number), std::signbit(want.number)) << i << "," << position;
            EXPECT_EQ(got.number, want.number) << i << "," << position;
            EXPECT_EQ(got.text, want.text) << i << "," << position;
        }
    }
}

// --------------------------------------------------------------- JSON dump

TEST(JsonDump, KeysInOrderAndEscapes)
{
    RawWorkbook raw;
    // The label row does not reach the dump, so the height is 2. The text in the second row makes
    // column B a text column, which is why 12 is written as "12".
    raw.sheets = {rawSheet({{0, 0, T("label")}, {1, 0, T("a\"b\\c\nd\te\x01")}, {1, 1, N(12)}, {2, 1, T("中文")}},
                           "接口数据单31"),
                  rawSheet({}, "空")};
    const QByteArray json = dumpWorkbookJson(workbookFromRaw(raw, QStringLiteral("x.xls")));
    const QByteArray expected = QStringLiteral(
                                    "{\"sheets\": [{\"name\": \"接口数据单31\", \"width\": 2, \"height\": 2, "
                                    "\"cells\": [[\"a\\\"b\\\\c\\nd\\te\\u0001\", \"12\"], [\"nan\", \"中文\"]]}, "
                                    "{\"name\": \"空\", \"width\": 0, \"height\": 0, \"cells\": []}]}")
                                    .toUtf8();
    // Comparing the exact bytes also fixes the key order and the spacing, and shows that Chinese
    // text is written as UTF-8 and not escaped.
    EXPECT_EQ(json, expected);
}

TEST(JsonDump, SurrogatesOutsideTheBmpAndLoneOnes)
{
    RawWorkbook raw;
    QString lone = QStringLiteral("x");
    // A lone surrogate has no UTF-8 form, so it can't come from a literal through the T helper and
    // is added as a single code unit.
    lone += QChar(0xD800);
    raw.sheets = {rawSheet({{1, 0, T("\U0001D7D0")}, {2, 0, CellValue::ofText(lone)}}, "s")};
    const QByteArray json = dumpWorkbookJson(workbookFromRaw(raw, QStringLiteral("x.xls")));
    // A proper surrogate pair becomes one character of four UTF-8 bytes, while the lone one is
    // written as an escape, which keeps the output valid UTF-8.
    EXPECT_TRUE(json.contains("[[\"\xF0\x9D\x9F\x90\"], [\"x\\ud800\"]]")) << json.toStdString();
}

// ------------------------------------------------------ damaged input

// Odd values a damaged or unusual file can carry.
CellValue randomValue(std::mt19937 &rng)
{
    static const double numbers[] = {0.0, -0.0, 1.0, -1.0, 0.5, 1e20, -1e300, 1e-320, 59.999, 60.0,
                                     2958465.99999999, -693595.0, 3e6, -3e6, 1e15 + 0.3,
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(),
                                     std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::max(),
                                     std::numeric_limits<double>::denorm_min()};
    // Each entry has room for five code units and the closing zero that fromUtf16 stops at;
    // "1e999" fills it, so a longer text needs a larger array.
    static const char16_t texts[][6] = {u"", u" ", u"NA", u"TRUE", u"007", u"1e999", u"-", u"\"\\", u"\r\n",
                                        u"\xD800", u"\xDC00x", u"\x01"};
    // Drawn even when the chosen type does not use it. Adding or moving a draw, or changing the
    // length of a list, changes every sheet made after it.
    const double n = numbers[rng() % std::size(numbers)];
    switch (rng() % 6) {
    case 0: return CellValue::ofNumber(n);
    case 1: return CellValue::ofDate(n);
    case 2: return CellValue::ofLogical(rng() % 2);
    case 3: return CellValue::ofError(int(rng() % 256));
    case 4: return CellValue::empty();
    default: return CellValue::ofText(QString::fromUtf16(texts[rng() % std::size(texts)]));
    }
}

TEST(DamagedInput, OddSheetsReadWithoutFault)
{
    // The fixed seed gives the same 200 sheets on each run, so the round number in a failure
    // message is enough to find the sheet again.
    std::mt19937 rng(20240501);
    for (int round = 0; round < 200; ++round) {
        RawWorkbook raw;
        // Odd rounds use the 1904 date system, even ones the other.
        raw.date1904 = round % 2;
        RawSheet sheet = rawSheet({}, "随机");
        // Up to 59 cells fall on 12 rows by 9 columns, 108 positions, so some sheets repeat
        // positions, some use the label row and some have no cells at all.
        const int cells = int(rng() % 60);
        for (int i = 0; i < cells; ++i)
            sheet.cells.push_back({std::uint32_t(rng() % 12), std::uint16_t(rng() % 9), randomValue(rng)});
        raw.sheets = {sheet};
        const Workbook wb = workbookFromRaw(raw, QStringLiteral("x.xls"));
        const SheetGrid &g = wb.sheets.front();
        // Goes one past the last row on purpose: there nothing is left for a table and a Failure
        // is expected. With no rows at all the loop still runs once. Any other exception is not
        // caught below and fails the test.
        for (int begin = 0; begin <= g.height(); ++begin) {
            try {
                const Table t = extractTable(g, begin);
                // Empty cells have to read as a real string such as "nan", never as a null one.
                for (int r = 0; r < t.recordCount(); ++r)
                    for (int p = 0; p < t.labels().size(); ++p)
                        EXPECT_FALSE(t.record(r).text(p).isNull());
            } catch (const Failure &) {
                // nothing at or below this row
            }
        }
        // The dump is valid JSON of the grid's size.
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(dumpWorkbookJson(wb), &error);
        // Fatal, because a document that failed to parse would give zeros and empty arrays below
        // and hide the real cause.
        ASSERT_EQ(error.error, QJsonParseError::NoError) << round;
        const QJsonObject s0 = doc.object().value(QStringLiteral("sheets")).toArray().at(0).toObject();
        EXPECT_EQ(s0.value(QStringLiteral("height")).toInt(), g.height());
        // One array for each grid row, so a grid without rows must give an empty list.
        EXPECT_EQ(s0.value(QStringLiteral("cells")).toArray().size(), g.height());
    }
}

} // namespace

// The last owner of a shared workbook does not free it; it is freed in the
// background, and waiting for that sees it done.
TEST(SharedWorkbook, FreedInTheBackgroundOnceTheLastOwnerLetsGo)
{
    QString path = QStringLiteral("/ids/25单.xls");
    // Gives the path a buffer of its own on the heap. A literal's static data is never reported as
    // detached, so without this step the last check could not succeed.
    path.detach();
    Workbook wb;
    // The copy shares the buffer, which turns path into a probe: it is detached only when no
    // workbook holds that buffer any more.
    wb.path = path;
    // Moving matters: a copy left behind in wb would go on sharing the buffer until the end of the
    // test.
    std::shared_ptr<const Workbook> first = share_workbook(std::move(wb));
    std::shared_ptr<const Workbook> second = first;
    first.reset();
    // Waiting before the check makes sure that a release wrongly started by the first owner would
    // be finished and seen.
    wait_for_released_workbooks();
    EXPECT_FALSE(path.isDetached()); // still held by the second owner
    EXPECT_EQ(second->path, path);
    second.reset();
    // The release runs in the background, so without this wait the check below could come before
    // the workbook is gone.
    wait_for_released_workbooks();
    EXPECT_TRUE(path.isDetached());
}
