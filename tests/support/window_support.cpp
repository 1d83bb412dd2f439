/*
 * Drives the real main window from tests by running the event loop until a condition holds or time
 * runs out. The pane and menu helpers send the events a user's mouse would cause, and the waiting
 * methods flush the pane's queued lines before its text is read. A WorkingFolder makes its
 * temporary folder the process's current one, and TestWindow takes its settings folder from there,
 * so the folder has to exist before the window.
 */
#include "window_support.h"

#include "report_pane.h"
#include "sheet_view.h"
#include "test_support.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <gtest/gtest.h>

namespace tabrix::test {

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        // The condition is tested before the clock, so one that already holds returns without
        // running the event loop, and one met during the last 5 ms wait still counts.
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

QPoint showPaneLine(app::ReportPane *pane, int block)
{
    QTextCursor c(pane->document()->findBlockByNumber(block));
    pane->setTextCursor(c);
    // Scrolling moves the line within the viewport, so this has to come before cursorRect, whose
    // result is in viewport coordinates.
    pane->ensureCursorVisible();
    return pane->cursorRect(c).center() + QPoint(6, 0);
}

QMenu *openLineMenu(app::ReportPane *pane, int block)
{
    const QPoint at = showPaneLine(pane, block);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, pane->viewport()->mapToGlobal(at));
    QApplication::sendEvent(pane->viewport(), &event);
    QMenu *menu = nullptr;
    // The menu is looked for among the application's top-level widgets, and polling allows for one
    // that shows later. A timeout leaves the pointer null.
    waitUntil([&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *m = qobject_cast<QMenu *>(top); m && m->isVisible())
                menu = m;
        return menu != nullptr;
    });
    return menu;
}

bool sheetViewShown(const app::MainWindow &window)
{
    return waitUntil([&] {
        app::SheetView *v = window.sheetView();
        return v && !v->loading() && v->isVisible();
    });
}

WorkingFolder::WorkingFolder() : previous_(QDir::currentPath())
{
    QDir::setCurrent(dir_.path());
}

WorkingFolder::~WorkingFolder()
{
    // This body runs before dir_ is destroyed, so the process has left the folder when
    // QTemporaryDir removes it; Windows does not delete a current directory.
    QDir::setCurrent(previous_);
}

QByteArray WorkingFolder::read(const QString &relative) const
{
    QFile f(dir_.filePath(relative));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WorkingFolder::write(const QString &relative, const QByteArray &bytes) const
{
    const QString path = dir_.filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

TestWindow::TestWindow()
{
    app::MainWindowOptions options;
    options.redirectConsole = false;
    options.dialogs = dialogs;
    // A portable copy in the test's working folder: the settings go to
    // conf/settings.json there, never to the user's own folders.
    options.files = app::portableFiles(QDir::currentPath());
    window = std::make_unique<app::MainWindow>(std::move(options));
}

bool TestWindow::finishRun() const
{
    const bool ended =
        waitUntil([this] { return window->check_thread() == nullptr && window->diff_thread() == nullptr; });
    // Flushed after a timeout too, so that a failing test still sees what was written.
    window->pane()->flushPending();
    return ended;
}

bool TestWindow::finishWork() const
{
    const bool ended = waitUntil([this] { return !window->busy(); });
    window->pane()->flushPending();
    return ended;
}

QString TestWindow::paneText() const
{
    window->pane()->flushPending();
    return window->pane()->toPlainText();
}

QStringList TestWindow::paneLines() const
{
    return paneText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The members' order matters: the folder becomes current before the window is built, and the
// window is destroyed before the folder goes.
CheckedSampleFolder::CheckedSampleFolder() : ids(QDir(folder.path()).filePath(QStringLiteral("ids")))
{
    QDir().mkpath(ids);
    const QDir samples(sourcePath(QStringLiteral("samples/ids")));
    for (const QString &name : samples.entryList(QDir::Files))
        QFile::copy(samples.filePath(name), QDir(ids).filePath(name));
    w->action("action_auto_upgrade")->setChecked(false);
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.window.get()));
    w->choose_path(ids);
    check();
}

void CheckedSampleFolder::check()
{
    w->start_check_thread();
    EXPECT_TRUE(w.finishRun());
}

} // namespace tabrix::test

// Window tests need the application object before any widget exists.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
