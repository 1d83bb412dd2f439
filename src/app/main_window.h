#pragma once
// The main window: chosen path, check switches, output pane, settings file,
// and the handlers of every menu command.
#include "dialogs.h"
#include "program_files.h"
#include "report_pane.h"
#include "scope.h"
#include "settings_file.h"
#include "sheet_view.h"
#include "window_state.h"
#include "workers.h"

#include <QDateTime>
#include <QMainWindow>
#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QLabel;
class QToolBar;

namespace tabrix::update {
class ManualUpdate;
class UpdatePrompts;
} // namespace tabrix::update

namespace tabrix::app {

class ConsoleRedirect;
class FilterBar;
class RecheckWatch;

struct MainWindowOptions {
    // Route the process's standard output and standard error into the pane.
    bool redirectConsole = true;
    // The dialogs and the desktop; the standard ones when empty.
    std::shared_ptr<Dialogs> dialogs;
    // Where the settings and the update's files live; found as a portable
    // or an installed program when empty.
    std::optional<ProgramFiles> files;
    // The manual update's boxes; message boxes over the window when empty.
    std::shared_ptr<update::UpdatePrompts> updatePrompts;
};

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(MainWindowOptions options = {}, QWidget *parent = nullptr);
    ~MainWindow() override;

    ReportPane *pane() const { return pane_; }
    QAction *action(const char *objectName) const;
    QToolBar *toolBar() const { return toolBar_; }

    const QString &ids_dir() const { return ids_dir_; }
    const QString &last_open_file_location() const { return last_open_file_location_; }
    int max_cap_len() const { return max_cap_len_; }
    int max_columns_len() const { return max_columns_len_; }
    int max_bytes_thred() const { return max_bytes_thred_; }
    const QString &dat_path() const { return dat_path_; }
    const Scope &scope() const { return scope_; }
    RunCheckThread *check_thread() const { return check_thread_; }
    RunDiffThread *diff_thread() const { return diff_thread_; }
    RunUpdateThread *update_thread() const { return update_thread_; }
    // The settings file, conf/settings.json of a portable copy.
    const QString &file_json() const { return files_.settingsFile; }
    const ProgramFiles &files() const { return files_; }
    // True while an export, the viewer or a manual update is at work.
    bool busy() const { return busyDepth_ > 0; }
    // The settings as the switches and the window state stand now.
    Settings currentSettings() const;

    // Commands that tests and the program's start call directly; the other
    // menu commands are reached through their actions.
    void start_check_thread();
    // Compares two versions (folders, or workbooks of one form) on a
    // worker, in the emptied pane, like a check run.
    void start_diff_thread(const QString &oldPath, const QString &newPath);
    void handle_links(const QUrl &url);
    // The findings of the last check run, once it has ended.
    const std::shared_ptr<CheckFindings> &lastFindings() const { return lastFindings_; }
    // "新问题 N · 已接受 M" of the last run, "" before one has ended.
    QString findingsStatusText() const;

    // Opens the sheet view at a line's place (a double click, Enter or
    // 转到单元格 in the pane); the workbook is read on a worker.
    void go_to_place(const Place &place);
    // The sheet view, once a place has been asked for.
    SheetView *sheetView() const { return sheetView_; }
    // The files of the last check run (or comparison) as it found them.
    const std::shared_ptr<RunFiles> &runFiles() const { return runFiles_; }

    // Takes `path`, a folder or a file, as the path to check, as if chosen
    // in the dialog (a dropped folder or workbook).
    void choose_path(const QString &path);

    FilterBar *filterBar() const { return filterBar_; }
    QMenu *recentMenu() const;
    // What the window remembers in its state file.
    const WindowState &windowState() const { return state_; }
    QString windowStateFile() const { return windowStatePath(file_json()); }
    // How long after a workbook was saved the check runs again (auto
    // re-check); the changes of that time make one run.
    static constexpr int kRecheckDelayMs = 1000;

protected:
    bool event(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Receives one write made on the window's thread.
    void output_written(const QString &text);

    // Menu commands, reached through their actions.
    void get_dir();
    void get_file_path();
    // 运行 › 对比两个版本: asks for the old folder, then the new one, and
    // compares them; a cancelled dialog does nothing.
    void compare_versions();
    void set_max_cap_len();
    void save_checked_result();
    void clear();
    void set_font();
    void set_color();
    void show_toolbar();
    void update_settings();
    void look_dat();
    void set_look_columns_bytes_len();
    void set_look_max_bytes();
    void show_popup_info();
    void show_popup_note();
    void show_popup_about();
    void export_ccsds_payload();
    void export_31_pack_pagenum();
    void export_27_page_num();
    void start_update_handy();
    // 文件 › 导出检查报告…: the findings of the pane's last check run as an
    // .xlsx or .html report, written on a worker.
    void export_findings_report();
    // The context menu's 接受此问题… (asks for a reason) and 取消接受 on
    // finding number `finding` of the last run.
    void accept_finding(int finding);
    void unaccept_finding(int finding);
    // 文件 › 最近打开: takes a folder or workbook chosen before; one that is
    // gone is said so and leaves the list.
    void open_recent(const QString &path);

    void loadSettingsFile();
    void applySettings(const Settings &settings);
    void connectActions();
    void editSwitchToggled();
    Scope buildScope() const;
    void showPathInStatusBar();
    // Takes a chosen folder or workbook as the path to check: the report
    // line, the status bar, where dialogs start, the settings.
    void takePath(const QString &path, bool folder);
    // A folder to start dialogs in: the last location, or "." when gone.
    QString dialogStart() const;
    // Asks the check run and the comparison under way, if any, to stop.
    void stopRuns();
    // Runs long work on a worker that writes to the pane, with the commands
    // that could interfere disabled until it ends.
    void runInBackground(std::function<void(ReportSink &, const std::atomic<bool> &)> work);
    // Disables (and enables again) the commands that must not run while
    // other work of the window is under way; the calls nest.
    void beginExclusive();
    void endExclusive();
    void showViewer();
    // Keeps the switch and the settings in step with the tool bar, however
    // it was shown or hidden.
    void toolBarVisibilityChanged(bool visible);
    void showBox(const QString &title, const QString &text, int icon);
    void loadWindowStateFile();
    void saveWindowStateFile();
    void rebuildRecentMenu();
    void applyLineWrap();
    void wrapLinesToggled();
    void autoRecheckToggled();
    // Watches the checked path's workbooks while auto re-check is on.
    void watchCheckedPath();
    void recheckIfChanged();
    bool runWorking() const;
    void showRunProgress(const RunProgress &progress);
    // The accepted file changed for finding `finding`: `change` adds or
    // removes its entry; the pane and the status bar follow.
    void changeAccepted(int finding, bool accept, const QString &reason);
    void showFindingsStatus();

    ReportPane *pane_ = nullptr;
    QToolBar *toolBar_ = nullptr;
    std::shared_ptr<Dialogs> dialogs_;
    std::unique_ptr<ConsoleRedirect> console_;
    WindowSink sink_;
    ProgramFiles files_;
    std::shared_ptr<update::UpdatePrompts> updatePrompts_;

    QString ids_dir_;
    QString last_open_file_location_ = QStringLiteral(".");
    int max_cap_len_ = 1000;
    int max_columns_len_ = 64;
    int max_bytes_thred_ = 100000;
    QString dat_path_;
    Scope scope_;
    QPointer<RunCheckThread> check_thread_;
    QPointer<RunDiffThread> diff_thread_;
    std::shared_ptr<RunFiles> runFiles_;
    // The findings of the check run under way (filled when it ends) and of
    // the last one that ended.
    std::shared_ptr<CheckFindings> runFindings_;
    std::shared_ptr<CheckFindings> lastFindings_;
    QLabel *findingsLabel_ = nullptr;
    SheetView *sheetView_ = nullptr;
    QPointer<RunUpdateThread> update_thread_;
    update::ManualUpdate *manualUpdate_ = nullptr;
    QString motto_;
    int busyDepth_ = 0;
    std::vector<QPointer<QAction>> disabledByWork_;
    FilterBar *filterBar_ = nullptr;
    WindowState state_;
    // Auto re-check: the path of the last check run and the watch over it.
    QString checkedPath_;
    RecheckWatch *recheck_ = nullptr;
};

} // namespace tabrix::app
