// The window's long work (exports, the code-value viewer, the manual update
// with its download) runs on workers: the window keeps handling its events
// throughout, and closing it ends the work within about a second.
#include "test_support.h"
#include "tls_test_server.h"
#include "updater.h"
#include "window_support.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace tabrix;
using namespace tabrix::app;

namespace {

const QString kFolder = QStringLiteral("/power/tools_repo/static/tools/tabrix");
const QString kMetaPath = kFolder + QStringLiteral("/meta.info");
const QString kSetupPath = kFolder + QStringLiteral("/Setup.exe");

// The longest time the window's event loop went without running a 10 ms
// timer while `busy` held.
qint64 longestPauseWhile(const std::function<bool()> &busy, int timeoutMs = 60000)
{
    QElapsedTimer clock, sinceTick;
    clock.start();
    sinceTick.start();
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.restart());
    });
    tick.start(10);
    test::waitUntil([&] { return !busy() || clock.elapsed() > timeoutMs; }, timeoutMs + 1000);
    return std::max(longest, sinceTick.elapsed());
}

// Copies the sample workbooks into `to` (exports write beside them).
void copySamples(const QString &to)
{
    const QDir samples(test::sourcePath("samples/ids"));
    for (const QString &name : samples.entryList(QDir::Files))
        QFile::copy(samples.filePath(name), QDir(to).filePath(name));
}

// Answers every update box at once.
class AcceptingPrompts : public update::UpdatePrompts {
public:
    void ask(const QString &, std::function<void(bool)> answered) override { answered(true); }
    void inform(const QString &, std::function<void()> closed) override { closed(); }
};

// A window whose updater talks to `server` (trusting the test CA); with
// `startupCheck` off, the server sees the manual update's requests only.
struct UpdatingWindow {
    UpdatingWindow(const test::WorkingFolder &folder, const test::TlsServer &server, bool startupCheck = false)
    {
        folder.write("conf/settings.json",
                     QStringLiteral("{\"luhao\": true, \"formula\": true, \"formula_correct\": true, "
                                    "\"func_iden\": true, \"para_repeat\": true, \"show_toolbar\": true, "
                                    "\"auto_upgrade\": %1, \"event_serial\": true, \"caption\": true, "
                                    "\"last_open_file_location\": \".\"}")
                         .arg(startupCheck ? "true" : "false")
                         .toUtf8());
        folder.write("conf/update.json",
                     QStringLiteral("{\"server\": \"%1\", \"ca_certificates\": \"%2\"}")
                         .arg(server.address(), test::certificates().caFile())
                         .toUtf8());
        MainWindowOptions options;
        options.redirectConsole = false;
        options.dialogs = std::make_shared<test::FakeDialogs>();
        options.files = portableFiles(folder.path());
        options.updatePrompts = std::make_shared<AcceptingPrompts>();
        window = std::make_unique<MainWindow>(std::move(options));
    }
    std::unique_ptr<MainWindow> window;
};

// A TLS server answering from a thread of its own, so that its work does not
// count as the window's.
class ServerThread {
public:
    ServerThread()
    {
        thread_.start();
        home_.moveToThread(&thread_);
        onThread([this] { server_ = std::make_unique<test::TlsServer>(test::certificates().trusted); });
    }
    ~ServerThread()
    {
        onThread([this] { server_.reset(); });
        thread_.quit();
        thread_.wait();
    }
    void answer(const QString &path, const test::Answer &answer)
    {
        onThread([&] { server_->answer(path, answer); });
    }
    const test::TlsServer &server() const { return *server_; }

private:
    void onThread(const std::function<void()> &work)
    {
        QMetaObject::invokeMethod(&home_, work, Qt::BlockingQueuedConnection);
    }
    QThread thread_;
    QObject home_;
    std::unique_ptr<test::TlsServer> server_;
};

QStringList paneLines(MainWindow &w)
{
    w.pane()->flushPending();
    return w.pane()->toPlainText().split('\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(LongWork, RunsOnWorkersWhileTheWindowKeepsHandlingEvents)
{
    struct Case {
        const char *action;
        const char *lastLine; // the line the work ends with
    };
    const Case cases[] = {
        {"action_export_ccsds_payload", "^_^ 开心，信息提取完成了，记得和IDS表核对哦！^_^"},
        {"action_31_pack_pagenum", "^_^ 开心，信息提取完成了，记得和IDS表核对哦！^_^"},
        {"action_27_page_num", "^_^ 开心，信息提取完成了，记得和IDS表核对哦！^_^"},
        {"actionmazhi", "Total Bytes：2000000"},
    };
    for (const Case &c : cases) {
        const test::WorkingFolder folder;
        copySamples(folder.path());
        folder.write("codes.dat", QByteArray(2000000, '\x5a'));
        test::TestWindow w;
        w->show();
        w.dialogs->directory = folder.path();
        w->action("action_open_dir")->trigger();
        w.dialogs->integerAnswer = 2000000;
        w->action("action_max_bytes_to_display")->trigger();
        w.dialogs->openFile = folder.path() + "/codes.dat";

        w->action(c.action)->trigger();
        EXPECT_TRUE(w->busy()) << c.action << ": the command returned before its work ended";
        // Until the work has ended and all it wrote shows.
        const qint64 pause = longestPauseWhile([&] { return w->busy() || w->pane()->hasPending(); });
        // A window that does the work itself goes without events for its
        // whole length; a busy event loop now and then pauses far less.
        EXPECT_LT(pause, 500) << c.action;
        EXPECT_FALSE(w->busy()) << c.action;
        EXPECT_EQ(w.paneLines().last(), QString::fromUtf8(c.lastLine)) << c.action;
        std::printf("[ figures  ] %s: longest pause of the event loop %lld ms\n", c.action, (long long)pause);
    }
}

TEST(LongWork, TheManualUpdateDownloadsOnAWorkerAndWaitsWithoutBlocking)
{
    const test::WorkingFolder folder;
    ServerThread server;
    const QByteArray installer(3 * 1024 * 1024, '\x17');
    server.answer(kMetaPath,
                  {200, "7.99\n" + QCryptographicHash::hash(installer, QCryptographicHash::Md5).toHex() + "\n"});
    server.answer(kSetupPath, {200, installer});
    UpdatingWindow w(folder, server.server());
    w.window->show();

    w.window->action("action_upgrade")->trigger();
    EXPECT_TRUE(w.window->busy());
    EXPECT_FALSE(w.window->action("action_upgrade")->isEnabled());
    // The download and its check, then the pause before the hand-over, with
    // the window live.
    const QString announced = QStringLiteral("即将关闭软件，安装新版本！");
    qint64 pause = longestPauseWhile([&] { return w.window->busy() && !paneLines(*w.window).contains(announced); });
    const QStringList lines = paneLines(*w.window);
    EXPECT_TRUE(lines.contains(QStringLiteral("校验正确")));
    EXPECT_TRUE(lines.contains(announced));
    EXPECT_TRUE(QFile::exists(folder.path() + "/Setup.exe")) << "downloads go to the program's folder";
    if (!test::handOverEndsThisProcess())
        pause = std::max(pause, longestPauseWhile([&] { return w.window->busy(); }));
    EXPECT_LT(pause, 500);
    std::printf("[ figures  ] manual update: longest pause of the event loop %lld ms\n", (long long)pause);
    if (test::handOverEndsThisProcess()) {
        w.window.reset(); // closed in the pause: no hand-over
        GTEST_SKIP() << "the hand-over itself: on Windows it ends the test program (the download and its check ran)";
    }
    EXPECT_TRUE(w.window->action("action_upgrade")->isEnabled());
}

TEST(LongWork, ClosingDuringAnUpdateExchangeThatNeverEndsReturnsAtOnce)
{
    for (const bool manual : {true, false}) {
        const test::WorkingFolder folder;
        test::TlsServer server(test::certificates().trusted);
        test::Answer silent;
        silent.silent = true;
        server.answer(kMetaPath, silent);
        UpdatingWindow w(folder, server, /*startupCheck=*/!manual);
        w.window->show();

        if (manual)
            w.window->action("action_upgrade")->trigger();
        ASSERT_TRUE(test::waitUntil([&] { return server.requestsFor(kMetaPath) == 1; }, 10000)) << manual;
        EXPECT_EQ(w.window->busy(), manual);

        QElapsedTimer closing;
        closing.start();
        w.window.reset();
        EXPECT_LT(closing.elapsed(), 1000) << (manual ? "manual update" : "start-up check");
    }
}

TEST(LongWork, ClosingDuringTheViewerReturnsAtOnce)
{
    const test::WorkingFolder folder;
    folder.write("big.dat", QByteArray(60 * 1000 * 1000, '\x01'));
    auto w = std::make_unique<test::TestWindow>();
    w->dialogs->integerAnswer = 60 * 1000 * 1000;
    (*w)->action("action_max_bytes_to_display")->trigger();
    w->dialogs->openFile = folder.path() + "/big.dat";
    (*w)->action("actionmazhi")->trigger();
    QTest::qWait(200); // the worker is reading or formatting by now
    ASSERT_TRUE((*w)->busy());

    QElapsedTimer closing;
    closing.start();
    w.reset();
    EXPECT_LT(closing.elapsed(), 1000);
}
