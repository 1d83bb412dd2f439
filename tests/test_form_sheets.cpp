// The one walk over a form's sheets: which sheets it visits, where it stops,
// the refusal line in either look and the place it carries.
#include "form_sheets.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace tabrix;
using namespace tabrix::test;

namespace {

// A workbook of sheets "s0", "s1", ... of the given widths, two rows each.
Workbook workbookOfWidths(const std::vector<int> &widths)
{
    // The same path and names "s0", "s1" come out for each call, so a test can rebuild the
    // expected place from the workbook and an index alone.
    Workbook wb;
    wb.path = QStringLiteral("/f/w.xls");
    for (size_t i = 0; i < widths.size(); ++i) {
        // Cells are default-constructed: only the width matters to these tests. It is also passed
        // to fromRows on its own.
        const std::vector<std::vector<CellValue>> rows(2, std::vector<CellValue>(size_t(widths[i])));
        wb.sheets.push_back(SheetGrid::fromRows(QStringLiteral("s%1").arg(i), rows, widths[i]));
    }
    return wb;
}

// A walk can end in three ways: through all sheets, at a refused sheet, or at a visit that returns
// false. For widths {47, 46, 47} sheet 0 is visited, sheet 1 is refused, and sheet 2 is never
// reached although its width is right.
TEST(FormSheetWalk, VisitsFormSheetsUntilOneIsRefusedOrAVisitStops)
{
    struct Case {
        const char *what;
        std::vector<int> widths;
        int stopAt; // the visit that returns false; -1: none
        std::vector<int> visited;
        int refusedSheet; // -1: no refusal
    };
    const Case cases[] = {
        {"all form sheets", {47, 47, 47}, -1, {0, 1, 2}, -1},
        {"no sheets", {}, -1, {}, -1},
        {"narrow sheet in the middle", {47, 46, 47}, -1, {0}, 1},
        {"wide first sheet", {48, 47}, -1, {}, 0},
        {"visit stops the walk", {47, 47, 47}, 1, {0, 1}, -1},
    };
    for (const Case &c : cases) {
        const Workbook wb = workbookOfWidths(c.widths);
        for (const RefusalLook look : {RefusalLook::Finding, RefusalLook::Red}) {
            RecordingSink sink;
            std::vector<int> visited;
            const bool walked = forEachFormSheet(sink, wb, [&](int index, const SheetGrid &grid, const Place &sheet) {
                visited.push_back(index);
                EXPECT_EQ(sheet, sheetPlace(wb, index)) << c.what;
                // During a visit the sink's context is the sheet, so lines written by the visitor
                // can carry its place. After the walk the context must be empty again, also when a
                // refusal or the visitor ended it.
                EXPECT_EQ(sink.context(), sheet) << c.what;
                EXPECT_EQ(grid.name(), QStringLiteral("s%1").arg(index)) << c.what;
                return index != c.stopAt;
            }, look);
            // The walk returns true only if nothing cut it short. A workbook with no sheets
            // therefore counts as walked, while a stop returns false without writing a line.
            EXPECT_EQ(walked, c.refusedSheet < 0 && c.stopAt < 0) << c.what;
            EXPECT_EQ(visited, c.visited) << c.what;
            EXPECT_TRUE(sink.context().isEmpty()) << c.what;
            const std::vector<PlacedLine> lines = sink.placedLines();
            if (c.refusedSheet < 0) {
                EXPECT_TRUE(lines.empty()) << c.what;
                continue;
            }
            // A fatal check, since lines[0] is read next and must exist.
            ASSERT_EQ(lines.size(), 1u) << c.what;
            EXPECT_EQ(lines[0].text, look == RefusalLook::Red ? QStringLiteral("<font color=red>不是正确的IDS表格</font>")
                                                              : QStringLiteral("不是正确的IDS表格"))
                << c.what;
            // The refusal carries the place of the refused sheet, not that of the last one
            // visited.
            EXPECT_EQ(lines[0].place, sheetPlace(wb, c.refusedSheet)) << c.what;
        }
    }
}

// The caller's predicate takes the place of the usual width rule: 20 passes although it is not 47,
// 10 is refused, and the last sheet, again 20, is not reached.
TEST(FormSheetWalk, AJointCheckNamesWhatAFormSheetIs)
{
    const Workbook wb = workbookOfWidths({20, 10, 20});
    RecordingSink sink;
    std::vector<int> visited;
    const auto atLeast15 = [](const SheetGrid &grid) { return grid.width() >= 15; };
    EXPECT_FALSE(forEachFormSheet(sink, wb, [&](int index, const SheetGrid &, const Place &) {
        visited.push_back(index);
        return true;
    }, RefusalLook::Finding, atLeast15));
    EXPECT_EQ(visited, std::vector<int>{0});
    EXPECT_EQ(sink.lines(), QStringList{QStringLiteral("不是正确的IDS表格")});
}

// Unlike forEachFormSheet, a sheet of another width does not end this walk: 46 and 48 are skipped
// and the 47 after them is still visited. Indexes stay those of the workbook, here 1 and 3, not a
// count of visits.
TEST(FormSheetWalk, QuietWalkPassesOverOtherSheets)
{
    const Workbook wb = workbookOfWidths({46, 47, 48, 47});
    std::vector<int> visited;
    forEachFormSheetQuietly(wb, [&](int index, const SheetGrid &) { visited.push_back(index); });
    EXPECT_EQ(visited, (std::vector<int>{1, 3}));
}

TEST(FormSheetWalk, OneSheetIsAcceptedOrRefusedAtTheWorkInProgress)
{
    const Workbook wb = workbookOfWidths({47, 46});
    RecordingSink sink;
    // acceptFormSheet is given no place, so its refusal takes the one the sink holds. The scope
    // object has a name so that it lives until the end of the test; a temporary would end before
    // the calls below.
    const PlaceScope atSheet(sink, sheetPlace(wb, 1));
    EXPECT_TRUE(acceptFormSheet(sink, wb.sheets[0]));
    EXPECT_FALSE(acceptFormSheet(sink, wb.sheets[1]));
    ASSERT_EQ(sink.placedLines().size(), 1u);
    EXPECT_EQ(sink.placedLines()[0].place, sheetPlace(wb, 1));
}

TEST(XlsPath, OnlyALowerCaseXlsExtensionIsAccepted)
{
    // Only the ending counts: dots in a folder or earlier in the file name do no harm, "axls"
    // lacks the dot, and ".xls.bak" ends in something else.
    const std::pair<QString, bool> cases[] = {
        {"/d/a.xls", true},  {"/d.x/a.b.xls", true}, {"/d/A.XLS", false},
        {"/d/a.Xls", false}, {"/d/axls", false},     {"/d/a.xls.bak", false},
    };
    // Differs from each path tried below, so the last check shows that the line's place is the one
    // passed in and not one made from the path.
    const Place at{QStringLiteral("/d/w.xls"), {}, -1, 0, -1};
    for (const auto &[path, accepted] : cases) {
        for (const RefusalLook look : {RefusalLook::Finding, RefusalLook::Red}) {
            RecordingSink sink;
            EXPECT_EQ(acceptXlsPath(sink, path, look, at), accepted) << path.toStdString();
            if (accepted) {
                EXPECT_TRUE(sink.lines().isEmpty()) << path.toStdString();
                continue;
            }
            const QString line = QStringLiteral("请确认'%1'是否为excel文件").arg(path);
            ASSERT_EQ(sink.placedLines().size(), 1u) << path.toStdString();
            EXPECT_EQ(sink.placedLines()[0].text,
                      look == RefusalLook::Red ? QStringLiteral("<font color=red>%1</font>").arg(line) : line);
            EXPECT_EQ(sink.placedLines()[0].place, at);
        }
    }
}

} // namespace
