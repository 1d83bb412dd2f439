/*
 * Records report output in memory for tests to inspect, runs programs as child processes, and
 * answers what the current platform can do. Text and line ends go into one ordered list of writes,
 * from which the report lines are rebuilt on request, while finished lines are also kept with
 * their place. One mutex guards this recorded state, and the getters return copies taken under it.
 * Most platform answers depend on Windows or not; symbolic links there are tried out.
 */
#include "test_support.h"

#include "platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace tabrix::test {

// The place is ignored here: a finished line takes the one given to endLine, so text still open is
// missing from placedLines().
void RecordingSink::write(const QString &text, const Place &)
{
    std::lock_guard lock(mutex_);
    writes_ << text;
    openLine_ += text;
}

void RecordingSink::endLine(const Place &place)
{
    std::lock_guard lock(mutex_);
    writes_ << QStringLiteral("\n");
    placed_.push_back({openLine_, place});
    openLine_.clear();
}

void RecordingSink::failureLine(const QString &text)
{
    // Runs before the lock is taken: std::mutex is not recursive, so a base version that called
    // back into write or endLine would otherwise deadlock.
    ReportSink::failureLine(text);
    std::lock_guard lock(mutex_);
    failure_ = text;
}

std::vector<PlacedLine> RecordingSink::placedLines() const
{
    std::lock_guard lock(mutex_);
    return placed_;
}

QString RecordingSink::failure() const
{
    std::lock_guard lock(mutex_);
    return failure_;
}

QStringList RecordingSink::writes() const
{
    std::lock_guard lock(mutex_);
    return writes_;
}

QStringList RecordingSink::lines() const
{
    std::lock_guard lock(mutex_);
    QStringList out;
    QString current;
    // Tracks whether a write followed the last line end: "a", "b", "\n", "c" gives "ab" and "c",
    // while a final "\n" adds no empty line.
    bool open = false;
    for (const QString &w : writes_) {
        if (w == QLatin1String("\n")) {
            out << current;
            current.clear();
            open = false;
        } else {
            current += w;
            open = true;
        }
    }
    if (open)
        out << current;
    return out;
}

CliResult runTabrixCheck(const QStringList &args, const QString &workingDir)
{
    return runProgram(QStringLiteral(TABRIX_BIN_DIR "/tabrix-check"), args, workingDir);
}

CliResult runProgram(const QString &program, const QStringList &args, const QString &workingDir)
{
    QProcess p;
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    p.start(program, args);
    CliResult r;
    // A failed start, a timeout or a crash returns the default result: exit code -1 and both
    // streams empty.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// On Windows the build's folders are written without a drive ("/work/…"):
// the absolute form adds it ("Z:/work/…"), as the program shows paths.
QString fixturePath(const QString &name)
{
    return QFileInfo(QStringLiteral(TABRIX_FIXTURE_DIR "/") + name).absoluteFilePath();
}

QString sourcePath(const QString &relative)
{
    return QFileInfo(QStringLiteral(TABRIX_SOURCE_DIR "/") + relative).absoluteFilePath();
}

QString withFolderMark(QString text, const QString &folder, const QString &mark)
{
    const QString shown = platform::native_path(folder);
    // The folder with its separator must go first; replacing the bare folder earlier would leave a
    // native separator after the mark.
    text.replace(shown + platform::native_path(QStringLiteral("/")), mark + QLatin1Char('/'));
    text.replace(shown, mark);
    return text;
}

bool hasUnixSpecialFiles()
{
    return !platform::is_windows();
}

bool canMakeSymbolicLinks()
{
    if (!platform::is_windows())
        return true;
    const QTemporaryDir dir;
    return makeSymbolicLink(dir.filePath(QStringLiteral("target")), dir.filePath(QStringLiteral("link")));
}

bool makeSymbolicLink(const QString &target, const QString &link)
{
    if (!platform::is_windows())
        return QFile::link(target, link);
    // mklink takes the link before the target, the reverse of QFile::link.
    runProgram(QStringLiteral("cmd"), {QStringLiteral("/c"), QStringLiteral("mklink"), QDir::toNativeSeparators(link),
                                       QDir::toNativeSeparators(target)});
    // mklink's status tells nothing under Wine: what counts is the link.
    return QFileInfo(link).isSymLink();
}

bool hasUnixPermissions()
{
    return !platform::is_windows();
}

bool fileNamesAreBytes()
{
    return !platform::is_windows();
}

bool buildMachineProgramsRun()
{
    return !platform::is_windows();
}

bool handOverEndsThisProcess()
{
    return platform::is_windows();
}

} // namespace tabrix::test
