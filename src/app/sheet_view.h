#pragma once
// The sheet view: a read-only look at the sheet a finding is about, opened
// from the output pane. It shows the sheet as a spreadsheet program does
// (column letters, Excel row numbers with the label row, merged areas) with
// every cell's text as the checks quote it, and the finding's cell or row
// selected. Workbooks are read on a worker.
#include "sheet_loading.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <optional>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTabBar;
class QTableView;
class QThread;

namespace tabrix::app {

// One sheet of a workbook as a table: model row r is Excel row r + 1.
class SheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    SheetModel(std::shared_ptr<const Workbook> workbook, int sheetIndex, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const SheetGrid &grid() const { return workbook_->sheets[std::size_t(sheetIndex_)]; }
    // The model index of an Excel row (1-based) and column.
    QModelIndex at(int excelRow, int column) const { return index(excelRow - 1, column); }
    // Marks the finding's cell, or its whole row with column -1.
    void setHighlight(int excelRow, int column);
    // True for the finding's cells.
    bool highlighted(const QModelIndex &index) const;

private:
    std::shared_ptr<const Workbook> workbook_;
    int sheetIndex_;
    int highlightRow_ = 0;
    int highlightColumn_ = -1;
};

class SheetView : public QWidget {
    Q_OBJECT
public:
    using OpenUrl = std::function<void(const QUrl &)>;
    // `openUrl` opens the workbook in the spreadsheet program.
    explicit SheetView(OpenUrl openUrl, QWidget *parent = nullptr);
    ~SheetView() override;

    // Reads the place's workbook on a worker and then shows its sheet at
    // the place; a problem goes to `problem` instead and the view stays as
    // it was. A request made while one is read replaces any still waiting.
    void goTo(const Place &place, std::shared_ptr<const RunFiles> files);
    // Shows what was read (the window's thread).
    void showLoaded(const LoadedSheet &loaded);

    bool loading() const { return loader_ != nullptr; }
    const Place &place() const { return place_; }
    // The sheet shown now (the finding's or one chosen in the tab bar).
    int currentSheet() const;
    SheetModel *model() const { return model_; }
    QTableView *table() const { return table_; }
    QTabBar *tabBar() const { return tabs_; }
    QPushButton *openButton() const { return openButton_; }
    // The sheet's column-label row, kept at the top while the rows below it
    // scroll by (shown only then); its Excel row, 0 when the sheet has none.
    QTableView *frozenRowView() const { return frozen_; }
    int frozenRow() const { return frozenRow_; }

    static QString openButtonText() { return QStringLiteral("在电子表格程序中打开"); }

protected:
    void resizeEvent(QResizeEvent *event) override;

signals:
    // A report line: why the place cannot be shown.
    void problem(const QString &line);
    // A place has been shown.
    void shown();

private:
    void startLoading(const Place &place, std::shared_ptr<const RunFiles> files);
    void loadFinished();
    void showSheet(int sheetIndex);
    void selectPlace();
    void scrollToPlace(const QModelIndex &cell);
    void updateTitle();
    void setUpFrozenRow();
    void placeFrozenRow();

    OpenUrl openUrl_;
    QLabel *placeLabel_ = nullptr;
    QTableView *table_ = nullptr;
    QTabBar *tabs_ = nullptr;
    QPushButton *openButton_ = nullptr;
    SheetModel *model_ = nullptr;
    int shownSheet_ = -1;
    QTableView *frozen_ = nullptr;
    int frozenRow_ = 0;

    std::shared_ptr<const Workbook> workbook_;
    Place place_;
    QThread *loader_ = nullptr;
    std::shared_ptr<LoadedSheet> result_;
    // The request that came while another was read.
    std::optional<std::pair<Place, std::shared_ptr<const RunFiles>>> waiting_;
};

} // namespace tabrix::app
