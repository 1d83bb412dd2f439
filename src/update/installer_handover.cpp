#include "installer_handover.h"

#include "errors.h"
#include "platform.h"

#include <QCoreApplication>
#include <QDir>

namespace tabrix::update {

void handOverToInstaller(ReportSink &sink, const QString &workDir, const QString &script)
{
    const QString path = platform::native_path(QDir(workDir).absoluteFilePath(script));
    if (!platform::is_windows()) {
        sink.plainLine(QStringLiteral("安装程序Setup.exe是Windows程序，本系统无法运行；请在Windows下运行%1，软件继续运行。")
                           .arg(path));
        return;
    }
    // The script installs over this program's folder and starts the program
    // again from there: it is told both as arguments, never written into it,
    // so that a batch file in one code page carries any path.
    const QString program = platform::native_path(QCoreApplication::applicationFilePath());
    const QString folder = platform::native_path(QCoreApplication::applicationDirPath());
    if (!platform::start_batch_file(path, {program, folder}, workDir))
        throw Failure(QStringLiteral("无法启动%1").arg(path));
    platform::end_process_now(0);
}

} // namespace tabrix::update
