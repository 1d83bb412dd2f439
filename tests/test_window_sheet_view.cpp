// Going from a finding to its sheet: a double click (or Enter, or the
// context menu's 转到单元格) on a line of the pane opens the sheet view at
// the line's place, read on a worker; a workbook that changed or went since
// the run gives a line instead.
#include "sheet_cells.h"
#include "test_support.h"
#include "window_support.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

using namespace tabrix;
using namespace tabrix::app;

namespace {

// The sample folder copied into the test's working folder, checked in the
// window, which is shown.
struct CheckedSamples : test::CheckedSampleFolder {
    ReportPane *pane() const { return w->pane(); }

    // The first line whose place lies in a workbook whose name starts with
    // `prefix` and names a cell (or only a row).
    int lineAt(const QString &prefix, bool withColumn) const
    {
        QTextDocument *doc = pane()->document();
        for (int b = 0; b < doc->blockCount(); ++b) {
            const Place p = pane()->placeOfBlock(b);
            if (p.hasSheet() && p.row > 0 && (p.column >= 0) == withColumn
                && QFileInfo(p.workbook).fileName().startsWith(prefix))
                return b;
        }
        return -1;
    }

    QPoint showLine(int block) const { return test::showPaneLine(pane(), block); }

    void doubleClick(int block) const
    {
        QTest::mouseDClick(pane()->viewport(), Qt::LeftButton, Qt::NoModifier, showLine(block));
    }
    void pressEnter(int block) const
    {
        showLine(block);
        QTest::keyClick(pane(), Qt::Key_Return);
    }
    void goToFromMenu(int block) const
    {
        QMenu *menu = test::openLineMenu(pane(), block);
        ASSERT_NE(menu, nullptr);
        auto *goTo = menu->findChild<QAction *>(QStringLiteral("action_go_to_cell"));
        ASSERT_NE(goTo, nullptr);
        EXPECT_EQ(goTo->text(), ReportPane::goToCellText());
        EXPECT_TRUE(goTo->isEnabled());
        goTo->trigger();
        menu->close();
    }

    // Waits until the sheet view shows a place (or a line says why not).
    bool viewShown() const { return test::sheetViewShown(*w.window); }
};

// The view stands at `place`: its sheet, the cell or row selected, and
// every shown cell's text as the model of the workbook reads it.
void expectViewAt(SheetView *view, const Place &place)
{
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->tabBar()->currentIndex(), place.sheetIndex);
    EXPECT_EQ(view->tabBar()->tabText(place.sheetIndex), place.sheet);
    EXPECT_TRUE(view->windowTitle().contains(place.sheet)) << view->windowTitle().toStdString();
    EXPECT_TRUE(view->windowTitle().contains(place.cellName())) << view->windowTitle().toStdString();
    EXPECT_EQ(view->place().workbook, place.workbook);

    const Workbook wb = loadWorkbook(place.workbook);
    const SheetGrid &grid = wb.sheets[std::size_t(place.sheetIndex)];
    SheetModel *model = view->model();
    ASSERT_EQ(model->rowCount(), grid.height() + 1);
    ASSERT_EQ(model->columnCount(), grid.width());
    // Headers as a spreadsheet program has them, label row included.
    EXPECT_EQ(model->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("A"));
    EXPECT_EQ(model->headerData(place.row - 1, Qt::Vertical, Qt::DisplayRole).toInt(), place.row);

    const QModelIndex current = view->table()->currentIndex();
    if (place.column >= 0) {
        // The cell itself, or the merged area that shows it.
        int row = place.row, column = place.column;
        for (const GridArea &a : grid.mergedAreas())
            if (a.contains(row, column)) {
                row = a.firstRow;
                column = a.firstColumn;
            }
        EXPECT_EQ(current.row() + 1, row);
        EXPECT_EQ(current.column(), column);
        EXPECT_TRUE(view->table()->selectionModel()->isSelected(current));
        EXPECT_EQ(model->data(current, Qt::DisplayRole).toString(), shownCellText(grid, row, column));
    } else {
        EXPECT_TRUE(view->table()->selectionModel()->isRowSelected(place.row - 1, {}));
    }
    EXPECT_TRUE(model->data(model->at(place.row, std::max(place.column, 0)), Qt::BackgroundRole).isValid());
    // The rows around the place show their cell texts.
    for (int r = std::max(1, place.row - 2); r <= std::min(model->rowCount(), place.row + 2); ++r)
        for (int c = 0; c < grid.width(); ++c)
            ASSERT_EQ(model->data(model->at(r, c), Qt::DisplayRole).toString(), shownCellText(grid, r, c))
                << r << " " << c;
    // The place is in view.
    const QRect cell = view->table()->visualRect(model->at(place.row, std::max(place.column, 0)));
    EXPECT_TRUE(view->table()->viewport()->rect().intersects(cell));
}

} // namespace

TEST(SheetView, DoubleClickOnAFindingOfEachFormFamilyOpensItsSheetAtThePlace)
{
    CheckedSamples s;
    struct Case {
        const char *family;
        const char *workbookPrefix;
        bool withColumn;
    };
    const Case cases[] = {
        {"parameter sheets (25)", "25单", true},
        {"parameter sheets (31)", "31单", true},
        {"command sheets (27.1)", "27.1单", true},
        {"event sheets (27.2)", "27.2单", true},
        {"command sheets (27.3)", "27.3单", true},
        {"packet list (29), joint with 30", "29单", true},
        {"packet sheets (30)", "30单", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.family);
        const int line = s.lineAt(QString::fromUtf8(c.workbookPrefix), c.withColumn);
        ASSERT_GE(line, 0) << "no finding with such a place";
        const Place place = s.pane()->placeOfBlock(line);
        if (SheetView *v = s.w->sheetView())
            v->hide();
        s.doubleClick(line);
        ASSERT_TRUE(s.viewShown());
        expectViewAt(s.w->sheetView(), place);
    }
}

TEST(SheetView, EnterAndTheContextMenuGoToTheSamePlace)
{
    CheckedSamples s;
    const int line = s.lineAt(QStringLiteral("31单"), true);
    ASSERT_GE(line, 0);
    const Place place = s.pane()->placeOfBlock(line);
    const std::function<void()> ways[] = {[&] { s.pressEnter(line); }, [&] { s.goToFromMenu(line); }};
    for (const auto &way : ways) {
        if (SheetView *v = s.w->sheetView())
            v->hide();
        way();
        ASSERT_TRUE(s.viewShown());
        expectViewAt(s.w->sheetView(), place);
    }
}

TEST(SheetView, ALineWithoutPlaceOpensNothing)
{
    CheckedSamples s;
    // The run's first line (its start line) has no place.
    ASSERT_TRUE(s.pane()->placeOfBlock(0).isEmpty());
    s.doubleClick(0);
    s.pressEnter(0);
    QTest::qWait(100);
    EXPECT_EQ(s.w->sheetView(), nullptr);
}

TEST(SheetView, RowFindingsSelectTheWholeRowAndOtherSheetsAreATabAway)
{
    CheckedSamples s;
    // The sample findings all name cells; a row finding names the same
    // place without its column.
    const int line = s.lineAt(QStringLiteral("27.2单"), true);
    ASSERT_GE(line, 0);
    Place place = s.pane()->placeOfBlock(line);
    place.column = -1;
    s.w->go_to_place(place);
    // The workbook is read on a worker: the window goes on at once.
    ASSERT_NE(s.w->sheetView(), nullptr);
    EXPECT_TRUE(s.w->sheetView()->loading());
    EXPECT_FALSE(s.w->sheetView()->isVisible());
    ASSERT_TRUE(s.viewShown());
    SheetView *view = s.w->sheetView();
    expectViewAt(view, place);
    ASSERT_GT(view->tabBar()->count(), 1);
    const int other = place.sheetIndex == 0 ? 1 : 0;
    view->tabBar()->setCurrentIndex(other);
    EXPECT_EQ(view->currentSheet(), other);
    const Workbook wb = loadWorkbook(place.workbook);
    EXPECT_EQ(view->model()->rowCount(), wb.sheets[std::size_t(other)].height() + 1);
    EXPECT_TRUE(view->windowTitle().startsWith(wb.sheets[std::size_t(other)].name()));
    view->tabBar()->setCurrentIndex(place.sheetIndex);
    expectViewAt(view, place);
    // The workbook opens in the spreadsheet program through the desktop.
    view->openButton()->click();
    ASSERT_EQ(s.w.dialogs->opened.size(), 1u);
    EXPECT_EQ(s.w.dialogs->opened[0], QUrl::fromLocalFile(place.workbook));
}

TEST(SheetView, MergedAreasSpanTheirCells)
{
    CheckedSamples s;
    const int line = s.lineAt(QStringLiteral("31单"), true);
    ASSERT_GE(line, 0);
    s.doubleClick(line);
    ASSERT_TRUE(s.viewShown());
    SheetView *view = s.w->sheetView();
    const std::vector<GridArea> &areas = view->model()->grid().mergedAreas();
    ASSERT_FALSE(areas.empty()) << "the sample sheets have merged areas";
    for (const GridArea &a : areas) {
        EXPECT_EQ(view->table()->rowSpan(a.firstRow - 1, a.firstColumn), a.lastRow - a.firstRow + 1);
        EXPECT_EQ(view->table()->columnSpan(a.firstRow - 1, a.firstColumn), a.lastColumn - a.firstColumn + 1);
    }
}

TEST(SheetView, AWorkbookThatChangedOrWentSinceTheRunGivesALine)
{
    struct Case {
        const char *what;
        std::function<void(const QString &)> change;
        const char *line;
    };
    const Case cases[] = {
        {"changed",
         [](const QString &path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write(QByteArray(512, '\0'));
         },
         "在检查之后已被修改"},
        {"removed", [](const QString &path) { ASSERT_TRUE(QFile::remove(path)); }, "已不存在"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CheckedSamples s;
        const int line = s.lineAt(QStringLiteral("31单"), true);
        ASSERT_GE(line, 0);
        c.change(s.pane()->placeOfBlock(line).workbook);
        s.doubleClick(line);
        ASSERT_TRUE(test::waitUntil([&] { return s.w.paneText().contains(QString::fromUtf8(c.line)); }));
        EXPECT_FALSE(s.w->sheetView()->isVisible());
    }
}

TEST(SheetView, TheLastRequestWins)
{
    CheckedSamples s;
    const Place first = s.pane()->placeOfBlock(s.lineAt(QStringLiteral("25单"), true));
    const Place last = s.pane()->placeOfBlock(s.lineAt(QStringLiteral("30单"), true));
    s.w->go_to_place(first);
    s.w->go_to_place(last);
    ASSERT_TRUE(s.viewShown());
    expectViewAt(s.w->sheetView(), last);
}

TEST(SheetLoading, FindsTheSheetByItsNameOrSaysItIsGone)
{
    const QString path = test::sourcePath(QStringLiteral("samples/ids/31单_XX载荷遥测源包参数.xls"));
    const Workbook wb = loadWorkbook(path);
    ASSERT_GE(wb.sheets.size(), 2u);
    const QString second = wb.sheets[1].name();
    struct Case {
        const char *what;
        Place place;
        int sheetIndex;      // -1: a problem line instead
        const char *problem; // part of it
    };
    const Case cases[] = {
        {"at its index", Place{path, second, 1, 8, 5}, 1, ""},
        {"moved since", Place{path, second, 0, 8, 5}, 1, ""},
        {"renamed or deleted", Place{path, QStringLiteral("没有这个表"), 1, 8, 5}, -1, "中已没有表单“没有这个表”"},
        {"workbook gone", Place{path + QStringLiteral(".gone"), second, 1, 8, 5}, -1, "已不存在"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const LoadedSheet loaded = loadSheetAt(c.place, nullptr);
        EXPECT_EQ(loaded.sheetIndex, c.sheetIndex);
        EXPECT_EQ(loaded.workbook != nullptr, c.sheetIndex >= 0);
        EXPECT_TRUE(loaded.problem.contains(QString::fromUtf8(c.problem))) << loaded.problem.toStdString();
    }
}

TEST(SheetView, TheColumnLabelRowStaysInSightBelowIt)
{
    CheckedSamples s;
    const int line = s.lineAt(QStringLiteral("31单"), true);
    ASSERT_GE(line, 0);
    s.doubleClick(line);
    ASSERT_TRUE(s.viewShown());
    SheetView *view = s.w->sheetView();
    // Form 31: the table begins at grid row 7; its labels stand in Excel
    // row 9 of the sample sheets.
    ASSERT_EQ(view->frozenRow(), 9);
    view->resize(700, 300);
    QTableView *frozen = view->frozenRowView();

    view->table()->scrollToTop();
    QApplication::processEvents();
    EXPECT_FALSE(frozen->isVisible());

    view->table()->scrollToBottom();
    QApplication::processEvents();
    ASSERT_GT(view->table()->rowAt(0) + 1, 9);
    ASSERT_TRUE(frozen->isVisible());
    const QModelIndex shown = frozen->indexAt(QPoint(2, 2));
    EXPECT_EQ(shown.row() + 1, 9);
    EXPECT_EQ(frozen->geometry().top(), view->table()->viewport()->geometry().top());
    // It moves across with the rows.
    view->table()->horizontalScrollBar()->setValue(view->table()->horizontalScrollBar()->maximum() / 2);
    EXPECT_EQ(frozen->horizontalScrollBar()->value(), view->table()->horizontalScrollBar()->value());
    const int column = view->table()->columnAt(10);
    EXPECT_EQ(frozen->columnAt(10), column);
}

TEST(SheetView, OpensWithTheFindingsCellInItsColourScrolledNoFurtherThanNeededAndEscClosesIt)
{
    CheckedSamples s;
    for (const char *prefix : {"25单", "27.2单", "30单", "31单"}) {
        SCOPED_TRACE(prefix);
        const int line = s.lineAt(QString::fromUtf8(prefix), true);
        ASSERT_GE(line, 0);
        s.doubleClick(line);
        ASSERT_TRUE(s.viewShown());
        SheetView *view = s.w->sheetView();
        QApplication::processEvents();
        QTableView *table = view->table();
        const QModelIndex cell = table->currentIndex();
        ASSERT_TRUE(table->selectionModel()->isSelected(cell));

        // Sideways only as far as the cell (or its merged area) needs, so
        // the left columns stay whole where they can; its left edge shows.
        const int scrolled = table->horizontalScrollBar()->value();
        const QRect shown = table->visualRect(cell);
        const int left = shown.left() + scrolled, right = shown.right() + 1 + scrolled;
        // (Give or take a grid line and a scroll bar's width; centring it
        // would scroll a few hundred pixels further.)
        EXPECT_LE(scrolled, std::max(0, std::min(left, right - table->viewport()->width())) + 20);
        EXPECT_GE(shown.left(), 0);
        const QRect rect = shown.intersected(table->viewport()->rect());

        // The selected cell shows the finding's colour, not the selection's.
        const QImage shot = table->viewport()->grab().toImage();
        int own = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                own += QColor(shot.pixel(x, y)) == QColor(255, 226, 120);
        EXPECT_GT(own, rect.width() * rect.height() / 2);

        // The title names the folder as well as the workbook.
        EXPECT_TRUE(view->windowTitle().contains(QStringLiteral("（ids）"))) << view->windowTitle().toStdString();

        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view));
        QTest::keyClick(view, Qt::Key_Escape);
        EXPECT_FALSE(view->isVisible());
    }
}
