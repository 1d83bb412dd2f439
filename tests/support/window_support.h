#pragma once
// Helpers for tests that drive the real main window on the offscreen
// platform: dialogs that answer from the test, a fresh working folder per
// test, and waiting for the event loop.
#include "dialogs.h"
#include "main_window.h"

#include <QDir>
#include <QMenu>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace tabrix::test {

// Answers every dialog with what the test has put in; records what was asked.
class FakeDialogs : public app::Dialogs {
public:
    QString directory, openFile, saveFile;
    // Answers of the next folder dialogs, in turn, before `directory`.
    std::deque<QString> directories;
    std::optional<int> integerAnswer;
    std::optional<QString> textAnswer;
    std::optional<QFont> fontAnswer;
    QColor colorAnswer;

    struct Asked {
        QString title, start, filters, label;
        int value = 0, min = 0, max = 0;
    };
    std::vector<Asked> asked;
    std::vector<QUrl> opened;

    QString existingDirectory(QWidget *, const QString &title, const QString &start) override
    {
        asked.push_back({title, start, {}, {}});
        if (!directories.empty()) {
            const QString next = directories.front();
            directories.pop_front();
            return next;
        }
        return directory;
    }
    QString openFileName(QWidget *, const QString &title, const QString &start, const QString &filters) override
    {
        asked.push_back({title, start, filters, {}});
        return openFile;
    }
    QString saveFileName(QWidget *, const QString &title, const QString &start, const QString &filter) override
    {
        asked.push_back({title, start, filter, {}});
        return saveFile;
    }
    std::optional<QFont> font(QWidget *, const QFont &) override { return fontAnswer; }
    QColor color(QWidget *) override { return colorAnswer; }
    std::optional<int> integer(QWidget *, const QString &title, const QString &label, int value, int min, int max,
                               int) override
    {
        asked.push_back({title, {}, {}, label, value, min, max});
        return integerAnswer;
    }
    std::optional<QString> text(QWidget *, const QString &title, const QString &label) override
    {
        asked.push_back({title, {}, {}, label});
        return textAnswer;
    }
    void openUrl(const QUrl &url) override { opened.push_back(url); }
};

// Runs the event loop until `done` holds or `timeoutMs` passes.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 20000);

// A fresh, empty working folder for one test; the previous one comes back
// when it goes.
class WorkingFolder {
public:
    WorkingFolder();
    ~WorkingFolder();
    QString path() const { return dir_.path(); }
    // Bytes of a file under the folder; empty when missing.
    QByteArray read(const QString &relative) const;
    void write(const QString &relative, const QByteArray &bytes) const;

private:
    QTemporaryDir dir_;
    QString previous_;
};

// Puts the text cursor into line `block` of the pane and returns the point
// where that line shows, in the pane's viewport.
QPoint showPaneLine(app::ReportPane *pane, int block);

// Opens the context menu of line `block` as a right click does; the menu,
// or null when none showed.
QMenu *openLineMenu(app::ReportPane *pane, int block);

// Waits until the window's sheet view shows a place (or a line says why
// not).
bool sheetViewShown(const app::MainWindow &window);

// The window as a test drives it: no console redirection, fake dialogs.
struct TestWindow {
    std::shared_ptr<FakeDialogs> dialogs = std::make_shared<FakeDialogs>();
    std::unique_ptr<app::MainWindow> window;

    TestWindow();
    app::MainWindow *operator->() const { return window.get(); }
    // Waits until the check run (or comparison) ends and its writes are in
    // the pane.
    bool finishRun() const;
    // Waits until the window's other work (an export, the viewer, an
    // update) ends and its writes are in the pane.
    bool finishWork() const;
    // The pane's plain text, everything queued included.
    QString paneText() const;
    // Each non-empty line of the pane's plain text.
    QStringList paneLines() const;
};

// A copy of the sample folder in a fresh working folder, chosen in the
// window, which is shown, and checked once.
struct CheckedSampleFolder {
    WorkingFolder folder;
    TestWindow w;
    QString ids; // the copy

    CheckedSampleFolder();
    // Runs the check again and waits for its end.
    void check();
};

} // namespace tabrix::test
