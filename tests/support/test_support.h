#pragma once
// Shared test helpers: a sink that records writes, and fixture paths.
#include "report.h"

#include <QString>
#include <QStringList>
#include <mutex>
#include <ostream>
#include <vector>

// Test failure messages show QString values as text.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace tabrix::test {

// One complete report line with its place.
struct PlacedLine {
    QString text;
    Place place;
};

class RecordingSink : public ReportSink {
public:
    void write(const QString &text, const Place &place) override;
    void endLine(const Place &place) override;
    void failureLine(const QString &text) override;
    // Every complete report line with its place, in order.
    std::vector<PlacedLine> placedLines() const;
    // The failure line written last, if any.
    QString failure() const;
    // Every write in order.
    QStringList writes() const;
    // Report lines: the writes between line ends, joined. A trailing piece
    // without a line end is returned as a last line.
    QStringList lines() const;

private:
    mutable std::mutex mutex_;
    QStringList writes_;
    QString openLine_;
    std::vector<PlacedLine> placed_;
    QString failure_;
};

// One run of the built tabrix-check program: exit status (-1 when it did
// not end normally within two minutes) and its two output streams.
struct CliResult {
    int exitCode = -1;
    QString out;
    QString err;
};
CliResult runTabrixCheck(const QStringList &args, const QString &workingDir = QString());
// The same for any program.
CliResult runProgram(const QString &program, const QStringList &args, const QString &workingDir = QString());

// Whether the system has Unix special files: FIFOs, /dev/zero and the
// symbolic links that QFile::link makes (on Windows it makes shortcuts).
// Tests of such files skip where there are none.
bool hasUnixSpecialFiles();

// Whether symbolic links can be made here (makeSymbolicLink): always on
// Linux; on Windows only with the privilege to make them (or in developer
// mode), and never under Wine, whose mklink reports success and makes none.
bool canMakeSymbolicLinks();
// Makes `link` a symbolic link to `target` (which need not exist), as a
// user does with ln -s or mklink (QFile::link makes a shortcut on Windows,
// which the file system does not follow). False when no link is there.
bool makeSymbolicLink(const QString &target, const QString &link);

// Whether folders carry the owner, group and other permissions that
// QFile::setPermissions sets, and a process can run as another user
// (nobody) whom they bind. Windows keeps access lists instead, of which
// QFile::setPermissions sets the read-only attribute only.
bool hasUnixPermissions();

// Whether file names are bytes that need not be UTF-8, as on Linux; on
// Windows every name is UTF-16.
bool fileNamesAreBytes();

// Whether the test program can run the build machine's own programs
// (/usr/bin/python3 and its modules). A Windows test program under Wine
// starts a Linux program but never sees it end.
bool buildMachineProgramsRun();

// Whether handing over to the installer ends the program (on Windows it
// starts upgrade.bat and ends the process, a test program too).
bool handOverEndsThisProcess();

// Absolute path of a workbook written by the fixture scripts.
QString fixturePath(const QString &name);
// Absolute path inside the source tree.
QString sourcePath(const QString &relative);

// `text` with `folder`, as the program shows it, replaced by `mark`, and
// the separator right after it written "/": output that names the folder
// reads the same on every system ("{SAMPLES}/25.xls").
QString withFolderMark(QString text, const QString &folder, const QString &mark);

} // namespace tabrix::test
