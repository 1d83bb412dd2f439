#pragma once
// The updater: asks the update server for the latest release, downloads and
// verifies its installer, and hands over to it.
#include "report.h"
#include "update_settings.h"

#include <QString>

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

// The batch file that starts the installer, as written to upgrade.bat.
QByteArray upgradeScript();

// Writes upgrade.bat in the settings' folder and hands over to it: on
// Windows it starts the file and ends the process with status 0 (no return);
// elsewhere it reports that the installer is a Windows program and returns.
void run_upgrade(ReportSink &sink, const UpdateSettings &settings);

// The message boxes of the manual update.
class UpdatePrompts {
public:
    virtual ~UpdatePrompts() = default;
    // A question with the buttons OK and No; true for OK.
    virtual bool ask(const QString &text) = 0;
    // A notice with an OK button.
    virtual void inform(const QString &text) = 0;
};

// The manual update: ask, offer, download, verify, hand over.
void start_update_handy(ReportSink &sink, UpdatePrompts &prompts, const UpdateSettings &settings,
                        const QString &current);

// The update worker's work: waits the start-up delay, asks, and reports a
// newer version only. Failures become one report line.
void run_update_check(ReportSink &sink, const UpdateSettings &settings, const QString &current);

} // namespace tabrix::update

namespace tabrix {
// The update worker's whole run, with the settings of conf/update.json and
// the running version: waits one second (unless the caller has already
// waited), asks the server, reports a newer version. Call it first thing on
// the update worker's thread.
void startupUpdateCheck(ReportSink &sink, bool alreadyWaited = false);
} // namespace tabrix
