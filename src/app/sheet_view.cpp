#include "sheet_view.h"

#include "sheet_cells.h"

#include <QBrush>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <algorithm>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QThread>
#include <QVBoxLayout>

namespace tabrix::app {

namespace {

// The finding's cell or row: a warm yellow that black text reads on.
const QColor kHighlight(255, 226, 120);
// Marks Excel row 1 only; the row that setUpFrozenRow freezes is looked up separately and may be
// another one.
const QColor kLabelRow(236, 236, 236);

// Draws the finding's cells in their own colour even while they are
// selected (the view opens with them selected, and the selection's colour
// would hide them), framed so that the selection still shows.
class PlaceHighlightDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const auto *model = qobject_cast<const SheetModel *>(index.model());
        if (!model || !model->highlighted(index) || !(option.state & QStyle::State_Selected))
            return QStyledItemDelegate::paint(painter, option, index);
        QStyleOptionViewItem own(option);
        own.state &= ~QStyle::State_Selected;
        QStyledItemDelegate::paint(painter, own, index);
        painter->save();
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
        painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
        painter->restore();
    }
};

} // namespace

SheetModel::SheetModel(std::shared_ptr<const Workbook> workbook, int sheetIndex, QObject *parent)
    : QAbstractTableModel(parent), workbook_(std::move(workbook)), sheetIndex_(sheetIndex)
{
}

// A table has no child rows, so any valid parent must answer 0, here and in columnCount.
int SheetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : excelRowCount(grid());
}

int SheetModel::columnCount(const QModelIndex &parent) const
{
    // A sheet with nothing but its label row still shows column A.
    return parent.isValid() ? 0 : std::max(grid().width(), 1);
}

// A negative highlight column stands for the whole row. A highlight row of 0 matches nothing,
// because Excel rows start at 1.
bool SheetModel::highlighted(const QModelIndex &index) const
{
    const int excelRow = index.row() + 1;
    return excelRow == highlightRow_ && (highlightColumn_ < 0 || highlightColumn_ == index.column());
}

QVariant SheetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int excelRow = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
        return shownCellText(grid(), excelRow, index.column());
    case Qt::ToolTipRole: {
        // The text as a finding quotes it, also for a cell without value.
        const QString name = columnLetters(index.column()) + QString::number(excelRow);
        // Row 1 has no counterpart in the grid's text, whose rows start at Excel row 2. Model row
        // 4 is Excel row 5 and reads grid row 3; for row 1 the index would be -1, so it is
        // answered here.
        if (excelRow == 1)
            return QStringLiteral("%1（标签行）").arg(name);
        return QStringLiteral("%1：%2").arg(name, grid().text(excelRow - 2, index.column()).toHtmlEscaped());
    }
    case Qt::BackgroundRole:
        // Asked before the label row's grey, so that a finding in row 1 still stands out.
        if (highlighted(index))
            return QBrush(kHighlight);
        if (excelRow == 1)
            return QBrush(kLabelRow);
        return {};
    case Qt::TextAlignmentRole:
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return orientation == Qt::Horizontal ? QVariant(columnLetters(section)) : QVariant(section + 1);
}

void SheetModel::setHighlight(int excelRow, int column)
{
    highlightRow_ = excelRow;
    highlightColumn_ = column;
    // The whole table is announced because the old mark has to vanish as well as the new one
    // appear. An empty model has no corner cells to name, hence the test.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

// ---------------------------------------------------------------------------

SheetView::SheetView(OpenUrl openUrl, QWidget *parent) : QWidget(parent, Qt::Window), openUrl_(std::move(openUrl))
{
    setObjectName(QStringLiteral("sheetView"));
    resize(960, 600);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);

    auto *top = new QHBoxLayout;
    placeLabel_ = new QLabel(this);
    placeLabel_->setObjectName(QStringLiteral("label_place"));
    placeLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    openButton_ = new QPushButton(openButtonText(), this);
    openButton_->setObjectName(QStringLiteral("button_open_workbook"));
    openButton_->setEnabled(false);
    top->addWidget(placeLabel_, 1);
    top->addWidget(openButton_);
    layout->addLayout(top);

    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("tableView_sheet"));
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    table_->setWordWrap(false);
    table_->setItemDelegate(new PlaceHighlightDelegate(table_));
    // Per pixel, so that a place far right is centred rather than put at
    // the left edge.
    table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Fixed sizes: a sheet of thousands of rows shows at once, no row is
    // measured.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 8);
    table_->horizontalHeader()->setDefaultSectionSize(96);
    layout->addWidget(table_, 1);
    auto *closeKey = new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    closeKey->setContext(Qt::WindowShortcut);

    // The column-label row stays in sight over the top of the rows, like a
    // frozen row of a spreadsheet program: a second view of the same model
    // that shows only that row, with the table's columns and selection.
    frozen_ = new QTableView(table_);
    frozen_->setObjectName(QStringLiteral("tableView_frozen_row"));
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frozen_->setWordWrap(false);
    frozen_->horizontalHeader()->hide();
    frozen_->verticalHeader()->hide();
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    frozen_->setStyleSheet(QStringLiteral("QTableView { border-bottom: 2px solid #7a7a7a; }"));
    frozen_->hide();
    connect(table_->horizontalScrollBar(), &QScrollBar::valueChanged, frozen_->horizontalScrollBar(),
            &QScrollBar::setValue);
    connect(table_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) { frozen_->setColumnWidth(column, size); });
    connect(table_->verticalScrollBar(), &QScrollBar::valueChanged, this, &SheetView::placeFrozenRow);
    connect(table_->verticalScrollBar(), &QScrollBar::rangeChanged, this, &SheetView::placeFrozenRow);

    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("tabBar_sheets"));
    tabs_->setShape(QTabBar::RoundedSouth);
    tabs_->setUsesScrollButtons(true);
    tabs_->setExpanding(false);
    tabs_->setElideMode(Qt::ElideNone);
    layout->addWidget(tabs_);

    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        if (workbook_ && index >= 0 && index != shownSheet_)
            showSheet(index);
    });
    connect(openButton_, &QPushButton::clicked, this, [this] {
        if (!place_.workbook.isEmpty() && openUrl_)
            openUrl_(QUrl::fromLocalFile(place_.workbook));
    });
}

SheetView::~SheetView()
{
    // The worker reads one workbook; it ends on its own shortly.
    if (loader_) {
        // A running QThread must not be destroyed, so closing waits for the read to end. The
        // worker never touches the view, so it cannot block on it.
        loader_->wait();
        delete loader_;
    }
}

void SheetView::goTo(const Place &place, std::shared_ptr<const RunFiles> files)
{
    // Only the newest waiting request is kept. With A being read, asking for B and then C replaces
    // B; when A is done its result is dropped and C is read.
    if (loader_) {
        waiting_.emplace(place, std::move(files));
        return;
    }
    startLoading(place, std::move(files));
}

void SheetView::startLoading(const Place &place, std::shared_ptr<const RunFiles> files)
{
    // The worker holds its own share of the result and copies of its inputs, so it needs nothing
    // of the view. The view reads the result only after `finished`, which reaches it in its own
    // thread; no lock is needed.
    auto result = std::make_shared<LoadedSheet>();
    result_ = result;
    loader_ = QThread::create([place, files, result] { *result = loadSheetAt(place, files.get()); });
    loader_->setObjectName(QStringLiteral("sheet view reading"));
    connect(loader_, &QThread::finished, this, &SheetView::loadFinished);
    loader_->start();
}

void SheetView::loadFinished()
{
    QThread *done = loader_;
    // Cleared before anything else can start: startLoading stores the next thread here, and goTo
    // takes a null loader to mean that no read is under way.
    loader_ = nullptr;
    done->deleteLater();
    const LoadedSheet loaded = std::move(*result_);
    result_.reset();
    if (waiting_) {
        // A newer request: what was read is not wanted any more.
        auto [place, files] = std::move(*waiting_);
        waiting_.reset();
        startLoading(place, std::move(files));
        return;
    }
    showLoaded(loaded);
}

void SheetView::showLoaded(const LoadedSheet &loaded)
{
    // A failed request leaves the sheet shown before, its place and its tabs as they were.
    if (!loaded.problem.isEmpty() || !loaded.workbook) {
        emit problem(loaded.problem);
        return;
    }
    workbook_ = loaded.workbook;
    place_ = loaded.place;
    // The sheet may have moved since the check, and later code compares this index with the shown
    // sheet to tell whether the place is on it.
    place_.sheetIndex = loaded.sheetIndex;
    {
        // The first tab added becomes current at once; without the blocker that would show sheet 0
        // before the wanted one.
        const QSignalBlocker quiet(tabs_);
        while (tabs_->count() > 0)
            tabs_->removeTab(tabs_->count() - 1);
        for (const SheetGrid &g : workbook_->sheets)
            tabs_->addTab(g.name());
        tabs_->setCurrentIndex(loaded.sheetIndex);
    }
    openButton_->setEnabled(true);
    // Shown first, so that the place is scrolled to the middle of the view's
    // real size.
    show();
    raise();
    activateWindow();
    showSheet(loaded.sheetIndex);
    emit shown();
}

int SheetView::currentSheet() const
{
    return shownSheet_;
}

void SheetView::showSheet(int sheetIndex)
{
    SheetModel *old = model_;
    // A view keeps the selection model it made for its last model: it goes
    // with that model.
    QItemSelectionModel *oldSelection = table_->selectionModel();
    // The table gets the new model before the old one is deleted, so it never points at a dead
    // model. On the first call both old pointers are null and deleting them does nothing.
    model_ = new SheetModel(workbook_, sheetIndex, this);
    shownSheet_ = sheetIndex;
    // Spans belong to the view, not to the model; those of the previous sheet would otherwise
    // merge cells of this one.
    table_->clearSpans();
    table_->setModel(model_);
    delete oldSelection;
    delete old;
    {
        const QSignalBlocker quiet(tabs_);
        tabs_->setCurrentIndex(sheetIndex);
    }
    // Merged areas span their cells (model row r is Excel row r + 1).
    for (const GridArea &a : model_->grid().mergedAreas())
        table_->setSpan(a.firstRow - 1, a.firstColumn, a.lastRow - a.firstRow + 1, a.lastColumn - a.firstColumn + 1);
    // Has to follow the table's setModel, because it borrows the selection model made there, and
    // to precede placeFrozenRow, which reads the row found here.
    setUpFrozenRow();
    if (sheetIndex == place_.sheetIndex)
        selectPlace();
    else
        table_->scrollToTop();
    updateTitle();
    placeFrozenRow();
}

void SheetView::setUpFrozenRow()
{
    // 0 means that the sheet has no label row to freeze.
    frozenRow_ = columnLabelExcelRow(*workbook_, shownSheet_).value_or(0);
    frozen_->clearSpans();
    frozen_->setModel(model_);
    QItemSelectionModel *own = frozen_->selectionModel();
    // Sharing the table's selection makes a selected column show in the frozen row too. The view
    // does not delete the selection model it made for itself, so that one is removed here.
    frozen_->setSelectionModel(table_->selectionModel());
    delete own;
    if (frozenRow_ <= 0)
        return;
    frozen_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen_->verticalHeader()->setDefaultSectionSize(table_->verticalHeader()->defaultSectionSize());
    frozen_->horizontalHeader()->setDefaultSectionSize(table_->horizontalHeader()->defaultSectionSize());
    for (const GridArea &a : model_->grid().mergedAreas())
        if (a.firstRow == frozenRow_)
            frozen_->setSpan(a.firstRow - 1, a.firstColumn, 1, a.lastColumn - a.firstColumn + 1);
}

void SheetView::placeFrozenRow()
{
    if (!model_ || frozenRow_ <= 0) {
        frozen_->hide();
        return;
    }
    // Shown once the label row has scrolled above the top.
    const int top = table_->rowAt(0);
    // `top` is the model row at the upper edge, or -1 when there is none. With Excel row 2 frozen,
    // top 1 is that very row and the overlay stays hidden; from top 2 on it is shown.
    if (top < 0 || top + 1 <= frozenRow_) {
        frozen_->hide();
        return;
    }
    const QRect area = table_->viewport()->geometry();
    // The overlay is a child of the table, and the viewport's geometry is in the table's
    // coordinates, so it starts below the column header and beside the row numbers. The 2 extra
    // pixels hold the style sheet's bottom border.
    frozen_->setGeometry(area.x(), area.y(), area.width(), table_->rowHeight(frozenRow_ - 1) + 2);
    frozen_->show();
    frozen_->raise();
    // Only a shown view has its scroll ranges for its size.
    frozen_->verticalScrollBar()->setValue(frozenRow_ - 1);
    frozen_->horizontalScrollBar()->setValue(table_->horizontalScrollBar()->value());
}

void SheetView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The overlay is in no layout, so its width follows the window only through this call.
    placeFrozenRow();
}

void SheetView::selectPlace()
{
    model_->setHighlight(place_.row, place_.column);
    if (place_.row <= 0) { // the whole sheet: nothing to select
        table_->clearSelection();
        table_->scrollToTop();
        return;
    }
    const int row = std::clamp(place_.row, 1, model_->rowCount());
    QItemSelectionModel *selection = table_->selectionModel();
    if (place_.column < 0 || place_.column >= model_->columnCount()) {
        const QModelIndex first = model_->at(row, 0);
        table_->setCurrentIndex(first);
        selection->select(QItemSelection(first, model_->at(row, model_->columnCount() - 1)),
                          QItemSelectionModel::ClearAndSelect);
        scrollToPlace(first);
        return;
    }
    // A cell inside a merged area is shown by the area's top-left cell.
    int excelRow = row;
    int column = place_.column;
    for (const GridArea &a : model_->grid().mergedAreas())
        if (a.contains(row, column)) {
            excelRow = a.firstRow;
            column = a.firstColumn;
        }
    const QModelIndex cell = model_->at(excelRow, column);
    table_->setCurrentIndex(cell);
    selection->select(cell, QItemSelectionModel::ClearAndSelect);
    scrollToPlace(cell);
}

void SheetView::scrollToPlace(const QModelIndex &cell)
{
    // The row in the middle; sideways only as far as the cell needs, from
    // the left edge, so that the texts at the left (merged titles, labels)
    // stay whole where they can.
    table_->scrollTo(cell, QAbstractItemView::PositionAtCenter);
    table_->horizontalScrollBar()->setValue(0);
    table_->scrollTo(cell, QAbstractItemView::EnsureVisible);
}

void SheetView::updateTitle()
{
    // The folder too: the two versions of a comparison often hold workbooks
    // of the same names.
    const QFileInfo workbookFile(place_.workbook);
    const QString file = QStringLiteral("%1（%2）").arg(workbookFile.fileName(), workbookFile.dir().dirName());
    const QString sheet = workbook_->sheets[std::size_t(currentSheet())].name();
    const bool atPlace = currentSheet() == place_.sheetIndex;
    const QString cell = atPlace ? place_.cellName() : QString();
    setWindowTitle(cell.isEmpty() ? QStringLiteral("%1 — %2 — 查看表单").arg(sheet, file)
                                  : QStringLiteral("%1 › %2 — %3 — 查看表单").arg(sheet, cell, file));
    Place shown = place_;
    if (!atPlace) {
        shown.sheet = sheet;
        shown.sheetIndex = currentSheet();
        shown.row = 0;
        shown.column = -1;
    }
    placeLabel_->setText(shown.describe());
}

} // namespace tabrix::app
