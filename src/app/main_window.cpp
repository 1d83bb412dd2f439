/*
 * Turns menu commands, drops and links into work that reports to the pane. A chosen path passes
 * through takePath into ids_dir_; start_check_thread opens a new generation in the pane, asks
 * earlier runs to stop and starts a worker that writes to the pane's queue. Exports, the code
 * viewer and the manual update run between beginExclusive and endExclusive, with competing
 * commands disabled. The actions' checked states are the live switches, copied to and from the
 * settings and state files, so setupCheckWindow has to run before anything looks an action up.
 */
#include "main_window.h"

#include "check_window.h"
#include "code_value_viewer.h"
#include "console_redirect.h"
#include "errors.h"
#include "filter_bar.h"
#include "folder_scan.h"
#include "format.h"
#include "line_text.h"
#include "help_texts.h"
#include "integrations.h"
#include "link_target.h"
#include "manual_update.h"
#include "platform.h"
#include "recheck_watch.h"
#include "saved_result.h"
#include "updater.h"
#include "version.h"
#include "workers.h"

#include <QAction>
#include <QLabel>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextCharFormat>
#include <QMimeData>
#include <QToolBar>

namespace tabrix::app {

namespace {

// The window's own switches kept in the settings file beside the check
// switches, and the actions that hold them.
struct SettingsSwitch {
    // Object name looked up through action(), whose result is used at once; an action of this name
    // has to exist.
    const char *action;
    bool Settings::*member;
};

// A row here is enough to have a switch read by currentSettings and set by applySettings. What the
// switch does is wired separately in connectActions.
const SettingsSwitch kWindowSettingsSwitches[] = {
    {"action_show_toolbar", &Settings::show_toolbar},
    {"action_auto_upgrade", &Settings::auto_upgrade},
};

// Commands that must not run while an export, the viewer or an update is
// at work, nor start a second such work.
const char *const kExclusiveCommands[] = {
    "action_open_file", "action_open_dir", "action_save_result", "action_export_findings_report",
    "action_check", "action_compare_versions", "action_set_max_caption_len", "action_clear",
    "action_export_ccsds_payload", "action_31_pack_pagenum", "action_27_page_num",
    "actionmazhi", "actioncolumns", "action_max_bytes_to_display", "action_upgrade", "action_recent",
};

// The window's own switches, kept in its state file.
struct StateSwitch {
    const char *action;
    bool WindowState::*member;
};

// Read by loadWindowStateFile and written back by saveWindowStateFile, as the table above is for
// Settings.
const StateSwitch kStateSwitches[] = {
    {"action_auto_recheck", &WindowState::auto_recheck},
    {"action_wrap_lines", &WindowState::wrap_lines},
};

// The first local folder or file among dropped addresses; "" if none.
QString droppedPath(const QMimeData *mime)
{
    if (!mime || !mime->hasUrls())
        return QString();
    for (const QUrl &url : mime->urls()) {
        // Web addresses and files that are gone are passed over, so a mixed drop still yields its
        // first usable path.
        if (url.isLocalFile() && QFileInfo::exists(url.toLocalFile()))
            return QDir::cleanPath(url.toLocalFile());
    }
    return QString();
}

} // namespace

MainWindow::MainWindow(MainWindowOptions options, QWidget *parent)
    : QMainWindow(parent), pane_(new ReportPane), dialogs_(std::move(options.dialogs)), sink_(*pane_),
      files_(options.files ? *options.files : programFiles()), updatePrompts_(std::move(options.updatePrompts))
{
    // Either option may be null; the standard dialogs and the update message boxes then take its
    // place.
    if (!dialogs_)
        dialogs_ = std::make_shared<Dialogs>();
    if (!updatePrompts_)
        updatePrompts_ = std::make_shared<update::MessageBoxPrompts>(this);

    // 1. Widgets, menus, actions, tool bar, pane and motto.
    pane_->setObjectName(QStringLiteral("textBrowser_output"));
    pane_->setPlaceholderText(placeholderText());
    pane_->setBackgroundPicture(QLatin1String(kBackgroundPicture));
    pane_->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The lookups of tool bar, central widget, menus and actions below rely on this having run.
    setupCheckWindow(*this, pane_);
    toolBar_ = findChild<QToolBar *>(QStringLiteral("toolBar"));
    filterBar_ = new FilterBar(*pane_, centralWidget());
    recheck_ = new RecheckWatch(kRecheckDelayMs, this);
    centralWidget()->layout()->addWidget(filterBar_);
    recentMenu()->menuAction()->setObjectName(QStringLiteral("action_recent"));
    // A folder or workbook dropped anywhere on the window becomes the path.
    setAcceptDrops(true);
    // With drops refused by the pane, Qt offers them to the window around it, so dragEnterEvent
    // and dropEvent also serve the pane's area.
    pane_->setAcceptDrops(false);
    // The upper bound is exclusive, so the index runs from 0 to size - 1.
    motto_ = mottos().at(int(QRandomGenerator::global()->bounded(quint32(mottos().size()))));
    statusBar()->showMessage(motto_ + QStringLiteral(" --- VEMA"));

    // 2. From here on, everything the process writes shows in the pane.
    if (options.redirectConsole)
        console_ = std::make_unique<ConsoleRedirect>(pane_->queue());

    // The counts of new and accepted findings of the last run.
    findingsLabel_ = new QLabel(this);
    findingsLabel_->setObjectName(QStringLiteral("label_findings"));
    statusBar()->addPermanentWidget(findingsLabel_);

    // 3.-6.
    loadSettingsFile();
    loadWindowStateFile();
    // Handlers are connected once both files have been applied to the actions.
    connectActions();
    connect(pane_, &ReportPane::placeActivated, this, &MainWindow::go_to_place);
    toolBar_->setVisible(action("action_show_toolbar")->isChecked());
    connect(toolBar_, &QToolBar::visibilityChanged, this, &MainWindow::toolBarVisibilityChanged);
    // Reads the check switches, so it has to follow the loading of the settings file.
    scope_ = buildScope();
    // The switch is looked at here and nowhere later, which is why turning it on starts no update
    // check in a running window.
    if (action("action_auto_upgrade")->isChecked()) {
        update_thread_ = new RunUpdateThread(pane_->queue(), files_, this);
        update_thread_->start();
    }
}

MainWindow::~MainWindow()
{
    // Workers write to the pane's queue, which outlives them; still, a
    // thread object must not go while its thread runs. Every worker is asked
    // to stop first, so that they wind down together.
    const auto runs = findChildren<PaneRunThread *>();
    const auto tasks = findChildren<WindowTask *>();
    for (PaneRunThread *run : runs)
        run->requestStop();
    for (WindowTask *task : tasks)
        task->requestStop();
    if (update_thread_)
        update_thread_->requestInterruption();
    delete manualUpdate_; // cancels its exchange and waits for its worker
    manualUpdate_ = nullptr;
    for (PaneRunThread *run : runs)
        run->wait();
    for (WindowTask *task : tasks)
        task->wait();
    if (update_thread_)
        update_thread_->wait();
    delete sheetView_; // waits for a workbook it is reading
    sheetView_ = nullptr;
    // Released after the waits, so the redirection stays in place while the workers wind down.
    console_.reset();
}

QAction *MainWindow::action(const char *objectName) const
{
    // Gives null for a name no action carries. Callers use the result without a test, so renaming
    // an action means changing the tables and calls in step.
    return findChild<QAction *>(QLatin1String(objectName));
}

void MainWindow::output_written(const QString &text)
{
    sink_.write(text, Place{});
}

// ---------------------------------------------------------------------------
// Settings

Settings MainWindow::currentSettings() const
{
    // Starts from the default Settings; the switches and the last location are then taken from the
    // window, so a field not copied here is saved with its default.
    Settings s;
    for (const CheckSwitch &sw : checkSwitches())
        s.*sw.member = action(switchActionName(sw))->isChecked();
    for (const SettingsSwitch &sw : kWindowSettingsSwitches)
        s.*sw.member = action(sw.action)->isChecked();
    s.last_open_file_location = last_open_file_location_;
    return s;
}

void MainWindow::applySettings(const Settings &settings)
{
    // setChecked emits toggled but not triggered. The handlers that save are connected to
    // triggered, so applying the loaded values does not write the file again.
    for (const CheckSwitch &sw : checkSwitches())
        action(switchActionName(sw))->setChecked(settings.*sw.member);
    for (const SettingsSwitch &sw : kWindowSettingsSwitches)
        action(sw.action)->setChecked(settings.*sw.member);
    last_open_file_location_ = settings.last_open_file_location;
}

void MainWindow::loadSettingsFile()
{
    // The actions' present states go in as the second argument. The settings that come back are
    // applied even if a failure is reported with them.
    const SettingsLoad loaded = loadSettings(file_json(), currentSettings());
    applySettings(loaded.settings);
    if (!loaded.failure.isEmpty())
        sink_.plainLine(html_lt_gt(loaded.failure));
}

void MainWindow::update_settings()
{
    // A failed save costs a line in the pane and nothing more; the switches keep their new state
    // in this window.
    QString error;
    if (!saveSettings(file_json(), currentSettings(), &error))
        sink_.plainLine(line_text(u"设置未能保存到%1：%2").arg(file_json(), error));
}

// ---------------------------------------------------------------------------
// The window's own state: recent paths and its switches

void MainWindow::loadWindowStateFile()
{
    const WindowStateLoad loaded = loadWindowState(windowStateFile());
    // Taken over even when a failure is reported, so the switches and the recent menu are set up
    // in either case.
    state_ = loaded.state;
    if (!loaded.failure.isEmpty())
        sink_.plainLine(html_lt_gt(loaded.failure));
    for (const StateSwitch &sw : kStateSwitches)
        action(sw.action)->setChecked(state_.*sw.member);
    // Setting the action above does not emit triggered, so wrapLinesToggled has not run and the
    // wrap mode must be applied by hand.
    applyLineWrap();
    rebuildRecentMenu();
}

void MainWindow::saveWindowStateFile()
{
    // The switches are copied from their actions here, while a change to the recent list must
    // already be in state_ when this is called.
    for (const StateSwitch &sw : kStateSwitches)
        state_.*sw.member = action(sw.action)->isChecked();
    QString error;
    if (!saveWindowState(windowStateFile(), state_, &error))
        sink_.plainLine(line_text(u"窗口状态未能保存到%1：%2").arg(windowStateFile(), error));
}

QMenu *MainWindow::recentMenu() const
{
    return findChild<QMenu *>(QStringLiteral("menu_recent"));
}

void MainWindow::rebuildRecentMenu()
{
    QMenu *menu = recentMenu();
    for (QAction *old : menu->actions())
        old->deleteLater();
    menu->clear();
    // An empty list still gets an entry, disabled, so the menu does not open blank; the command to
    // clear the list is left out.
    if (state_.recent.isEmpty()) {
        menu->addAction(QStringLiteral("（无）"))->setEnabled(false);
        return;
    }
    for (int i = 0; i < state_.recent.size(); ++i) {
        // A copy, since the handler below outlives this loop and open_recent may take the path out
        // of state_.recent. In the label, a folder R&D is written R&&D, which the menu shows as
        // R&D.
        const QString path = state_.recent[i];
        // "&1 D:\ids": the number is the entry's key; a "&" of the path
        // stays a character.
        QAction *entry = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(
            QString(platform::native_path(path)).replace(QLatin1Char('&'), QStringLiteral("&&"))));
        entry->setObjectName(QStringLiteral("action_recent_%1").arg(i + 1));
        entry->setData(path);
        connect(entry, &QAction::triggered, this, [this, path] { open_recent(path); });
    }
    menu->addSeparator();
    QAction *forget = menu->addAction(QStringLiteral("清除列表"));
    forget->setObjectName(QStringLiteral("action_clear_recent"));
    connect(forget, &QAction::triggered, this, [this] {
        state_.recent.clear();
        saveWindowStateFile();
        rebuildRecentMenu();
    });
}

void MainWindow::open_recent(const QString &path)
{
    if (QFileInfo::exists(path))
        return choose_path(path);
    sink_.plainLine(line_text(u"<font color=red>最近打开的路径已不存在：%1</font>").arg(platform::native_path(path)));
    // Removed from the list, the state file and the menu together, so the dead entry is not
    // offered again. ids_dir_ keeps the path chosen before.
    state_.removeRecent(path);
    saveWindowStateFile();
    rebuildRecentMenu();
}

void MainWindow::applyLineWrap()
{
    pane_->setLineWrapMode(action("action_wrap_lines")->isChecked() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void MainWindow::wrapLinesToggled()
{
    applyLineWrap();
    saveWindowStateFile();
}

void MainWindow::autoRecheckToggled()
{
    saveWindowStateFile();
    watchCheckedPath();
}

// ---------------------------------------------------------------------------
// Auto re-check

bool MainWindow::runWorking() const
{
    // Check and comparison runs do not go through beginExclusive, so their threads are tested
    // beside busy().
    return check_thread_ || diff_thread_ || busy();
}

void MainWindow::watchCheckedPath()
{
    // Follows the path of the last check run, not ids_dir_: choosing another path leaves the watch
    // alone until a run starts on it. An empty path is passed when the switch is off or the pane
    // shows no check run.
    const bool on = action("action_auto_recheck")->isChecked() && !checkedPath_.isEmpty();
    recheck_->watch(on ? checkedPath_ : QString());
}

void MainWindow::recheckIfChanged()
{
    // A new run would check ids_dir_. If another path has been chosen since, the change concerns a
    // path the user has left, so nothing is started.
    if (!recheck_->watching() || checkedPath_.isEmpty() || checkedPath_ != ids_dir_ || !runFiles_)
        return;
    watchCheckedPath(); // a workbook renamed into place is watched anew
    if (runWorking()) {
        // A run at work is not stopped for it: look again once it has ended.
        recheck_->settleLater();
        return;
    }
    // The signal alone is not enough: the workbooks are compared with the record handed to the
    // last run, so an event that changed none of them does not empty the pane.
    if (runFiles_->workbooksChanged(checkedPath_))
        start_check_thread();
}

void MainWindow::showRunProgress(const RunProgress &progress)
{
    // The end of a run hands the status bar back to the chosen path.
    if (progress.ended())
        showPathInStatusBar();
    else
        statusBar()->showMessage(run_progress_text(progress));
}

// ---------------------------------------------------------------------------

void MainWindow::connectActions()
{
    // Connects to triggered, which a user's click emits and setChecked does not. Code that sets a
    // switch itself must therefore call whatever should follow.
    const auto on = [this](const char *name, void (MainWindow::*handler)()) {
        connect(action(name), &QAction::triggered, this, handler);
    };
    on("action_open_file", &MainWindow::get_file_path);
    on("action_open_dir", &MainWindow::get_dir);
    on("action_save_result", &MainWindow::save_checked_result);
    connect(action("action_exit"), &QAction::triggered, qApp, &QCoreApplication::quit);
    on("action_check", &MainWindow::start_check_thread);
    on("action_compare_versions", &MainWindow::compare_versions);
    on("action_set_max_caption_len", &MainWindow::set_max_cap_len);
    // The check switches share one handler, which saves and rebuilds everything, so it need not
    // know which of them changed.
    for (const CheckSwitch &sw : checkSwitches())
        on(switchActionName(sw), &MainWindow::editSwitchToggled);
    on("action_clear", &MainWindow::clear);
    on("action_set_font", &MainWindow::set_font);
    on("action_set_color", &MainWindow::set_color);
    on("action_show_toolbar", &MainWindow::show_toolbar);
    on("action_export_ccsds_payload", &MainWindow::export_ccsds_payload);
    on("action_31_pack_pagenum", &MainWindow::export_31_pack_pagenum);
    on("action_27_page_num", &MainWindow::export_27_page_num);
    on("actionmazhi", &MainWindow::look_dat);
    on("actioncolumns", &MainWindow::set_look_columns_bytes_len);
    on("action_max_bytes_to_display", &MainWindow::set_look_max_bytes);
    on("action_info", &MainWindow::show_popup_info);
    on("action_note", &MainWindow::show_popup_note);
    on("action_auto_upgrade", &MainWindow::update_settings); // takes effect at the next start
    on("action_upgrade", &MainWindow::start_update_handy);
    on("action_about", &MainWindow::show_popup_about);
    on("action_export_findings_report", &MainWindow::export_findings_report);
    // Connected to toggled, unlike the switches above, so the pane also follows a change made by
    // setChecked.
    connect(action("action_new_only"), &QAction::toggled, pane_, &ReportPane::setShowNewOnly);
    connect(pane_, &ReportPane::acceptRequested, this, &MainWindow::accept_finding);
    connect(pane_, &ReportPane::unacceptRequested, this, &MainWindow::unaccept_finding);
    connect(pane_, &ReportPane::anchorClicked, this, &MainWindow::handle_links);
    connect(action("action_next_finding"), &QAction::triggered, pane_, [this] { pane_->goToFinding(+1); });
    connect(action("action_previous_finding"), &QAction::triggered, pane_, [this] { pane_->goToFinding(-1); });
    connect(action("action_filter_findings"), &QAction::triggered, filterBar_, &FilterBar::open);
    on("action_wrap_lines", &MainWindow::wrapLinesToggled);
    on("action_auto_recheck", &MainWindow::autoRecheckToggled);
    connect(pane_, &ReportPane::runProgress, this, &MainWindow::showRunProgress);
    connect(recheck_, &RecheckWatch::settled, this, &MainWindow::recheckIfChanged);
}

Scope MainWindow::buildScope() const
{
    Scope s;
    // The same member pointers serve Settings and Scope, so a switch added to checkSwitches()
    // reaches both the file and the run without a change here.
    for (const CheckSwitch &sw : checkSwitches())
        s.*sw.member = action(switchActionName(sw))->isChecked();
    // currentSettings does not copy this value, so a limit set in the dialog is not saved with the
    // switches.
    s.max_cap_len = max_cap_len_;
    return s;
}

void MainWindow::showPathInStatusBar()
{
    statusBar()->showMessage(ids_dir_);
}

QString MainWindow::dialogStart() const
{
    // A last location that is empty or has been deleted gives way to the current folder.
    return platform::native_path(QFileInfo::exists(last_open_file_location_) ? last_open_file_location_
                                                                             : QStringLiteral("."));
}

void MainWindow::editSwitchToggled()
{
    update_settings();
    showPathInStatusBar();
    scope_ = buildScope();
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!busy() && !droppedPath(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QString path = droppedPath(event->mimeData());
    // Tested again, as the drop comes some time after the drag entered and work may have begun in
    // between.
    if (busy() || path.isEmpty())
        return;
    event->acceptProposedAction();
    choose_path(path);
}

bool MainWindow::event(QEvent *event)
{
    // Hovering a menu entry or tool button sends an empty status tip, which
    // would clear the status bar: show the chosen path instead.
    if (event->type() == QEvent::StatusTip && static_cast<QStatusTipEvent *>(event)->tip().isEmpty()) {
        QStatusTipEvent withPath(ids_dir_);
        // Handed to the base class, not sent to the window again: with no path chosen this tip is
        // empty too, and the function would go on replacing it without end.
        return QMainWindow::event(&withPath);
    }
    return QMainWindow::event(event);
}

// ---------------------------------------------------------------------------
// Paths, runs, results

void MainWindow::get_dir()
{
    const QString chosen =
        dialogs_->existingDirectory(this, QStringLiteral("打开一个IDS导出的EXCEL文件夹"), dialogStart());
    if (!chosen.isEmpty())
        return takePath(chosen, true);
    // A cancelled dialog forgets the path chosen before.
    ids_dir_.clear();
    sink_.plainLine(QStringLiteral("您尚未选择待检查文件夹"));
    showPathInStatusBar();
}

void MainWindow::get_file_path()
{
    const QString chosen = dialogs_->openFileName(this, QStringLiteral("打开一个IDS导出的EXCEL文件"), dialogStart(),
                                                  QStringLiteral("EXCEL文件(*.xls)"));
    if (!chosen.isEmpty())
        return takePath(chosen, false);
    // As in get_dir, cancelling forgets the earlier path. The auto re-check then rests too,
    // because ids_dir_ no longer equals checkedPath_.
    ids_dir_.clear();
    sink_.plainLine(QStringLiteral("您尚未选择待检查文件"));
    showPathInStatusBar();
}

void MainWindow::choose_path(const QString &path)
{
    // Drops, recent entries and the command line do not say what they name, so the kind is looked
    // up on disk. Whatever is not a folder is treated as a workbook.
    takePath(path, QFileInfo(path).isDir());
}

void MainWindow::takePath(const QString &path, bool folder)
{
    // Kept in the platform's own notation, since it is shown in the pane and the status bar as it
    // stands.
    ids_dir_ = platform::native_path(path);
    sink_.plainLine(line_text(folder ? u"选择文件夹成功，当前检查路径：\n\n%1" : u"选择文件成功，当前检查文件：\n\n%1")
                        .arg(ids_dir_));
    showPathInStatusBar();
    // File dialogs start in the folder that holds a chosen folder, and at a
    // chosen workbook itself.
    last_open_file_location_ = folder ? QFileInfo(path).absolutePath() : path;
    // Has to follow the assignment above, because currentSettings reads the location from the
    // member. Choosing the folder /data/ids/v2 stores /data/ids; choosing /data/ids/a.xls stores
    // that file.
    update_settings();
    // Cleaned first, so that /data/ids/ and /data/ids are recorded in the same spelling.
    state_.addRecent(QDir::cleanPath(path));
    saveWindowStateFile();
    rebuildRecentMenu();
}

void MainWindow::stopRuns()
{
    // This asks and does not wait: a run may go on for a while after the call, beside the one
    // started next.
    if (check_thread_)
        check_thread_->requestStop();
    if (diff_thread_)
        diff_thread_->requestStop();
}

void MainWindow::start_check_thread()
{
    // The pane is emptied for the new run; a run (or comparison) still
    // going is asked to stop, and whatever it writes from now on is dropped.
    const quint64 generation = pane_->beginRun();
    stopRuns();
    scope_ = buildScope();
    // A stopped run may still be filling the objects it was given, so the new run gets fresh ones
    // instead of the old ones emptied. Shared ownership keeps each set alive as long as someone
    // uses it.
    runFiles_ = std::make_shared<RunFiles>();
    runFindings_ = std::make_shared<CheckFindings>();
    // Stays empty until the new run has finished, so the status bar does not show the previous
    // run's counts beside the new lines.
    lastFindings_.reset();
    showFindingsStatus();
    auto *run = new RunCheckThread(ids_dir_, scope_, pane_->queue(), generation, this, runFiles_, runFindings_);
    connect(run, &QThread::finished, run, &QObject::deleteLater);
    // The run's own findings are captured as its identity. If run B starts before run A has ended,
    // A's pointer differs from runFindings_ and A returns early; B's matches and is taken as the
    // result.
    connect(run, &QThread::finished, this, [this, found = runFindings_] {
        // Only the last run's findings count; an earlier one that was
        // stopped ends quietly.
        if (found != runFindings_)
            return;
        lastFindings_ = found;
        showFindingsStatus();
    });
    check_thread_ = run;
    // Remembered apart from ids_dir_, which can change while the pane still shows this run.
    checkedPath_ = ids_dir_;
    // Set before the worker starts, so that a change made while it reads falls within the watched
    // time.
    watchCheckedPath();
    run->start();
}

void MainWindow::compare_versions()
{
    const QString oldFolder =
        dialogs_->existingDirectory(this, QStringLiteral("选择旧版本的IDS导出EXCEL文件夹"), dialogStart());
    if (oldFolder.isEmpty())
        return;
    // Versions usually stand side by side: the second dialog starts beside
    // the first choice.
    const QString newFolder = dialogs_->existingDirectory(this, QStringLiteral("选择新版本的IDS导出EXCEL文件夹"),
                                                          platform::native_path(QFileInfo(oldFolder).absolutePath()));
    // Cancelling either dialog leaves the pane and a running check as they were, since nothing has
    // been touched yet.
    if (newFolder.isEmpty())
        return;
    start_diff_thread(oldFolder, newFolder);
}

void MainWindow::start_diff_thread(const QString &oldPath, const QString &newPath)
{
    const quint64 generation = pane_->beginRun();
    // This also silences a check run still winding down: its finished handler compares its own
    // findings with this pointer, finds them different and returns.
    runFindings_.reset(); // the pane shows no check run's findings now
    lastFindings_.reset();
    showFindingsStatus();
    stopRuns();
    // Going to a difference's place compares its workbook with the one the
    // comparison read.
    runFiles_ = std::make_shared<RunFiles>();
    // Emptied before watchCheckedPath, which then passes an empty path and ends the watch.
    checkedPath_.clear(); // the pane no longer shows a check run to renew
    watchCheckedPath();
    auto *diff = new RunDiffThread(oldPath, newPath, pane_->queue(), generation, this, runFiles_);
    connect(diff, &QThread::finished, diff, &QObject::deleteLater);
    diff_thread_ = diff;
    diff->start();
}

void MainWindow::go_to_place(const Place &place)
{
    // Made at the first jump and kept, so later places open in the same view. Its links go through
    // the shared dialogs object, and its problems come back as lines of the pane.
    if (!sheetView_) {
        sheetView_ = new SheetView([dialogs = dialogs_](const QUrl &url) { dialogs->openUrl(url); }, this);
        connect(sheetView_, &SheetView::problem, this, [this](const QString &line) { sink_.plainLine(line); });
    }
    sheetView_->goTo(place, runFiles_);
}

void MainWindow::set_max_cap_len()
{
    const std::optional<int> chosen = dialogs_->integer(this, QStringLiteral("最大字数"),
                                                        QStringLiteral("设置27.2单参数说明最大字数"), max_cap_len_,
                                                        -2147483647, 2147483647, 1);
    if (!chosen)
        return;
    max_cap_len_ = *chosen;
    showPathInStatusBar();
    scope_ = buildScope();
}

void MainWindow::save_checked_result()
{
    // The dialog starts in a folder (the last location may name the chosen
    // workbook) and proposes a text file, never the workbook itself.
    const QString start = dialogStart();
    // With /data/ids/a.xls as the last location the dialog starts in /data/ids; a folder is used
    // as it is.
    const QString folder = QFileInfo(start).isDir() ? start : QFileInfo(start).absolutePath();
    const QString chosen =
        dialogs_->saveFileName(this, QStringLiteral("保存检查结果，请在文件名中输入保存结果文件名"),
                               proposedResultName(folder, ids_dir_), QStringLiteral("文本文件(*.txt)"));
    if (chosen.isEmpty())
        return;
    // A name that must not be written comes back as no target, and the command ends before the
    // pane is read or a file is opened.
    const std::optional<QString> target = resultTarget(chosen);
    if (!target) {
        sink_.plainLine(line_text(u"<font color=red>检查结果不能保存为EXCEL文件：%1。请另选一个以.txt结尾的文件名，本次没有写入任何文件。</font>")
                            .arg(platform::native_path(chosen)));
        return;
    }
    const QString path = *target;
    // Everything written so far belongs in the file.
    pane_->flushPending();
    const QString failure = writeResultText(path, pane_->toPlainText());
    // Success needs both an empty failure text and a regular file found at the path afterwards.
    const bool saved = failure.isEmpty() && QFileInfo(path).isFile();
    const QFileInfo info(path);
    if (saved) {
        const QString absolute = platform::native_path(info.absoluteFilePath());
        sink_.plainLine(QStringLiteral("<font size=5>VEMA提醒您，请在下面的文件中查看保存的检查结果。</font>"));
        // The link holds a file address, which handle_links passes through linkTarget when
        // clicked; the text beside it shows the path in the platform's notation.
        sink_.plainLine(line_text(u"<font size=5>文件路径: <a href=\"%1\">%2</a></font>")
                            .arg(QUrl::fromLocalFile(info.absoluteFilePath()).toString(), absolute));
    } else {
        sink_.plainLine(QStringLiteral("保存结果失败，请重新尝试！或者直接拷贝粘贴。"));
        if (!failure.isEmpty())
            sink_.plainLine(one_line(failure));
    }
    showPathInStatusBar();
    // Recorded after a failed save as well, so the next dialog opens in the folder just picked.
    last_open_file_location_ = info.absolutePath();
    update_settings();
}

void MainWindow::clear()
{
    pane_->clearPane();
}

void MainWindow::set_font()
{
    if (const std::optional<QFont> font = dialogs_->font(this, pane_->font()))
        pane_->setFont(*font);
}

void MainWindow::set_color()
{
    const QColor color = dialogs_->color(this);
    // An invalid colour means the dialog was cancelled.
    if (!color.isValid())
        return;
    // The format carries the foreground and nothing else, so merging it leaves the other text
    // attributes alone.
    QTextCharFormat format;
    format.setForeground(color);
    pane_->mergeCurrentCharFormat(format);
}

void MainWindow::show_toolbar()
{
    toolBar_->setVisible(action("action_show_toolbar")->isChecked());
    update_settings();
}

void MainWindow::toolBarVisibilityChanged(bool visible)
{
    // The tool bar's own context menu hides it without the switch.
    QAction *toggle = action("action_show_toolbar");
    // When show_toolbar made the change, the switch already agrees and nothing more is saved.
    // setChecked below does not emit triggered, so the two handlers do not call each other in a
    // circle.
    if (toggle->isChecked() == visible)
        return;
    toggle->setChecked(visible);
    update_settings();
}

void MainWindow::handle_links(const QUrl &url)
{
    // The pane keeps its lines: it never loads the link itself.
    dialogs_->openUrl(linkTarget(url));
}

// ---------------------------------------------------------------------------
// Long work, on workers

void MainWindow::beginExclusive()
{
    // Counts nested work: going from 0 to 1 disables the commands, from 1 to 2 changes nothing.
    // endExclusive mirrors this, so the commands come back when the count is 0 again. Every call
    // needs its matching end.
    if (busyDepth_++ > 0)
        return;
    for (const char *name : kExclusiveCommands) {
        QAction *a = action(name);
        // Just the actions disabled here are remembered, so one that was disabled for another
        // reason stays so after the work.
        if (a->isEnabled()) {
            a->setEnabled(false);
            disabledByWork_.emplace_back(a);
        }
    }
}

void MainWindow::endExclusive()
{
    if (--busyDepth_ > 0)
        return;
    for (const QPointer<QAction> &a : disabledByWork_) {
        // The pointer is null if the action was deleted while the work ran.
        if (a)
            a->setEnabled(true);
    }
    disabledByWork_.clear();
}

void MainWindow::runInBackground(std::function<void(ReportSink &, const std::atomic<bool> &)> work)
{
    // Called before the worker starts, so no competing command can be given in between.
    beginExclusive();
    // As a child of the window the task is found by the destructor, which asks it to stop and
    // waits for it.
    auto *task = new WindowTask(std::move(work), pane_->queue(), this);
    // The window is the receiver, so the handler runs on the window's thread, where actions may be
    // touched, and not on the worker.
    connect(task, &QThread::finished, this, [this, task] {
        // What the work wrote keeps showing in steps after it ended.
        task->deleteLater();
        endExclusive();
    });
    task->start();
}

void MainWindow::export_ccsds_payload()
{
    // The path is copied when the command is given: the worker does not read the window's members,
    // and choosing another path meanwhile does not redirect the export. The stop flag is not used,
    // so the destructor's wait lasts until the export ends.
    runInBackground([path = ids_dir_](ReportSink &sink, const std::atomic<bool> &) {
        integrations::exportCcsdsPayload(sink, path);
    });
}

void MainWindow::export_31_pack_pagenum()
{
    // Takes its own copy of the path, as export_ccsds_payload does.
    runInBackground([path = ids_dir_](ReportSink &sink, const std::atomic<bool> &) {
        integrations::export31PageNum(sink, path);
    });
}

void MainWindow::export_27_page_num()
{
    runInBackground([path = ids_dir_](ReportSink &sink, const std::atomic<bool> &) {
        integrations::export27PageNum(sink, path);
    });
}

void MainWindow::start_update_handy()
{
    update::UpdateSettings settings;
    try {
        // Read anew for each request, so an edited settings file counts without a restart.
        settings = programUpdateSettings(files_.updateSettingsFile, files_.downloadFolder);
    } catch (const Failure &failure) {
        sink_.plainLine(one_line(failure.description()));
        return;
    }
    // Comes after the settings have loaded; the early return above would otherwise leave the
    // commands disabled.
    beginExclusive();
    manualUpdate_ = new update::ManualUpdate(std::make_shared<QueuedSink>(pane_->queue(), 0), updatePrompts_,
                                             settings, programVersion(), this);
    connect(manualUpdate_, &update::ManualUpdate::finished, this, [this] {
        // Deletion is put off because this handler runs while the object is still emitting its
        // signal. The pointer is cleared at once, so the destructor does not delete the object a
        // second time.
        manualUpdate_->deleteLater();
        manualUpdate_ = nullptr;
        endExclusive();
    });
    manualUpdate_->start();
}

void MainWindow::showViewer()
{
    // File, width and byte limit are copied for this showing, so changing them in a dialog does
    // not affect a worker already reading.
    runInBackground([path = dat_path_, columns = max_columns_len_, most = max_bytes_thred_](
                        ReportSink &sink, const std::atomic<bool> &stop) {
        // Gets the stop flag, which lets a closing window end a long listing early.
        if (!look(sink, path, columns, most, stop))
            sink.plainLine(QStringLiteral("查看码值失败！"));
    });
}

void MainWindow::look_dat()
{
    dat_path_ = dialogs_->openFileName(
        this, QStringLiteral("打开码值文件"), platform::native_path(last_open_file_location_),
        QStringLiteral("二进制文件(*.dat);;二进制文件(*.bin);;其他二进制文件(*.*)"));
    // Cancelling has already replaced the earlier file by an empty path, so there is no file to
    // show again until another is opened.
    if (dat_path_.isEmpty()) {
        sink_.plainLine(QStringLiteral("您尚未选择待检查文件"));
        statusBar()->showMessage(QStringLiteral("文件打开失败！"));
        return;
    }
    pane_->clearPane();
    statusBar()->showMessage(platform::native_path(dat_path_));
    showViewer();
}

void MainWindow::set_look_columns_bytes_len()
{
    const std::optional<int> chosen =
        dialogs_->integer(this, QStringLiteral("每行显示字节数"), QStringLiteral("设置码值显示每行最大字节数"),
                          max_columns_len_, ViewerLimits::kMinColumns, ViewerLimits::kMaxColumns, 1);
    // Without an open file there is nothing to lay out anew.
    if (!chosen || dat_path_.isEmpty())
        return;
    // Emptied first, because the file is listed again from its start in the new width.
    pane_->clearPane();
    max_columns_len_ = *chosen;
    showViewer();
}

void MainWindow::set_look_max_bytes()
{
    const std::optional<int> chosen =
        dialogs_->integer(this, QStringLiteral("最多显示字节数"), QStringLiteral("设置码值显示的最大字节数"),
                          max_bytes_thred_, ViewerLimits::kMinBytes, ViewerLimits::kMaxBytes, 1);
    // Applies from the next showing on; unlike the column width, it does not list the open file
    // again.
    if (chosen)
        max_bytes_thred_ = *chosen;
}

// ---------------------------------------------------------------------------
// Help boxes

void MainWindow::showBox(const QString &title, const QString &text, int icon)
{
    QMessageBox box(QMessageBox::Icon(icon), title, text, QMessageBox::Ok, this);
    // Keeps the line breaks and any "<" of the texts as written; with automatic detection Qt might
    // read them as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setWindowIcon(QIcon(QLatin1String(kWindowIcon)));
    // Returns once the box is closed, so the box can live on the stack.
    box.exec();
}

void MainWindow::show_popup_info()
{
    showBox(QStringLiteral("使用说明"), usageText(), QMessageBox::NoIcon);
}

void MainWindow::show_popup_note()
{
    showBox(QStringLiteral("注意事项"), notesText(), QMessageBox::Information);
}

void MainWindow::show_popup_about()
{
    // The text is put together at each opening and so names the versions in use at that moment.
    showBox(QStringLiteral("关于"), aboutText(), QMessageBox::NoIcon);
}

} // namespace tabrix::app
