#pragma once
// The updater: asks the update server for the latest release, downloads and
// verifies its installer, and hands over to it.
#include "report.h"
#include "update_settings.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QThread;
class QTimer;

namespace tabrix::update {

// The answer to "is there a newer release?".
struct ReleaseInfo {
    QString message;
    bool newer = false;
    QString version; // the latest version when newer, else the running one
};

// Asks the server's meta.info. Writes nothing.
ReleaseInfo get_latest_release(const QString &current, const UpdateSettings &settings);

// Downloads Setup.exe into the settings' folder, reporting progress, and
// keeps it only when its MD5 digest is the one that meta.info publishes: the
// download goes to a temporary file beside it that becomes Setup.exe after
// the digest matched. True on success.
bool download_latest_release(ReportSink &sink, const QString &latest, const QString &current,
                             const UpdateSettings &settings);

// The batch file that runs the installer silently over the program's folder
// and starts the new version, as written to upgrade.bat (Windows lines).
QByteArray upgradeScript();

// Writes upgrade.bat in the settings' folder and hands over to it: on
// Windows it starts the file and ends the process with status 0 (no return);
// elsewhere it reports that the installer is a Windows program and returns.
void run_upgrade(ReportSink &sink, const UpdateSettings &settings);

// The message boxes of the manual update. They answer later, through their
// callbacks, so that the thread that shows them never waits inside them.
class UpdatePrompts {
public:
    virtual ~UpdatePrompts() = default;
    // A question with the buttons OK and No; `answered(true)` for OK.
    virtual void ask(const QString &text, std::function<void(bool)> answered) = 0;
    // A notice with an OK button; `closed()` once it is gone.
    virtual void inform(const QString &text, std::function<void()> closed) = 0;
};

// The manual update: ask the server, offer, download, verify, hand over.
// The exchanges with the server run on a worker thread of their own that
// writes to `sink` (which must take writes from any thread); the boxes, the
// pause before the hand-over and the hand-over itself run on the thread of
// this object, which never waits for the network. Destroying the object
// cancels whatever is under way: the exchange is aborted and the worker
// ends within a fraction of a second.
class ManualUpdate : public QObject {
    Q_OBJECT
public:
    ManualUpdate(std::shared_ptr<ReportSink> sink, std::shared_ptr<UpdatePrompts> prompts,
                 UpdateSettings settings, QString current, QObject *parent = nullptr);
    ~ManualUpdate() override;

    void start();
    // True while the worker talks to the server.
    bool exchanging() const;

signals:
    // The update ended without handing over (declined, failed, up to date),
    // or after a hand-over that returned.
    void finished();

private:
    void runOnWorker(std::function<void()> work, void (ManualUpdate::*then)());
    void offer();
    void accepted();
    void downloaded();
    void handOver();
    void finish();

    std::shared_ptr<ReportSink> sink_;
    std::shared_ptr<UpdatePrompts> prompts_;
    const UpdateSettings settings_;
    const QString current_;
    QThread *worker_ = nullptr;
    QTimer *restartTimer_ = nullptr;
    ReleaseInfo release_;
    bool failed_ = false;
    bool downloadOk_ = false;
    QElapsedTimer clock_;
};

// The update worker's work: waits the start-up delay, asks, and reports a
// newer version only. Failures become one report line.
void run_update_check(ReportSink &sink, const UpdateSettings &settings, const QString &current);

} // namespace tabrix::update

namespace tabrix {
// The updater's settings as the program uses them: the file `settingsFile`
// over the built-in ones (a tabrix::Failure when it is broken), downloads
// into `downloadFolder`.
update::UpdateSettings programUpdateSettings(const QString &settingsFile, const QString &downloadFolder);
} // namespace tabrix
