/*
 * Ends the update run either by starting the batch file and leaving the process, or by telling the
 * user where it lies; the platform is chosen at compile time.
 */
#include "installer_handover.h"

#include "errors.h"

#include <QDir>
#include <QProcess>
#include <cstdio>
#include <cstdlib>

namespace tabrix::update {

#ifdef Q_OS_WIN
void handOverToInstaller(ReportSink &, const QString &workDir, const QString &script)
{
    // Backslashes are needed because cmd.exe reads a forward slash as the start of an option.
    const QString path = QDir::toNativeSeparators(QDir(workDir).absoluteFilePath(script));
    if (!QProcess::startDetached(QStringLiteral("cmd.exe"), {QStringLiteral("/c"), path}, workDir))
        throw Failure(QStringLiteral("无法启动%1").arg(path));
    // _Exit() neither flushes stdio buffers nor runs destructors, so pending output must be
    // written first.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}
#else
void handOverToInstaller(ReportSink &sink, const QString &workDir, const QString &script)
{
    sink.plainLine(QStringLiteral("安装程序Setup.exe是Windows程序，本系统无法运行；请在Windows下运行%1，软件继续运行。")
                       .arg(QDir(workDir).absoluteFilePath(script)));
}
#endif

} // namespace tabrix::update
