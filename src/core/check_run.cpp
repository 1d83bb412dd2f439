/*
 * Runs one check on a path and turns however it finishes, by return or by exception, into a
 * CheckRunEnd. The overload with a stop flag only wraps the plain one, which writes the start line
 * and passes the path to dispatch.
 */
#include "check_run.h"

#include "failure_boundary.h"
#include "inspect.h"
#include "ordered_work.h"
#include "platform.h"
#include "path_kind.h"
#include "stop.h"

#include <QDir>
#include <QFileInfo>

namespace tabrix {

namespace {

const QString kStartLine = QStringLiteral("正在玩命扫描IDS导出的EXCEL文件，稍等一下哦，马上完成了...");
const QString kNeitherLine =
    QStringLiteral("请确定是否正确打开文件或文件夹，您可在主界面最下面查看当前路径是否为空！！！");

void dispatch(ReportSink &sink, const QString &path, const Scope &scope, const Routing &routing)
{
    // The kind is taken from the path as given, but the dispatchers receive the absolute form.
    const ChosenKind kind = chosen_path_kind(path);
    // Lines show paths absolute and in the system's own notation.
    const QString shown = platform::native_path(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    switch (kind) {
    case ChosenKind::Folder:
        inspect(sink, shown, scope, routing);
        break;
    case ChosenKind::File:
        just_do_it(sink, shown, scope, routing);
        break;
    case ChosenKind::Nothing:
        sink.line(kNeitherLine);
        break;
    }
}

} // namespace

CheckRunEnd check_run(ReportSink &sink, const QString &path, const Scope &scope,
                      const std::atomic<bool> &stop, const Routing &routing)
{
    // Must stay a named local, so that it lives until the inner run has returned.
    const StopRequestScope scoped(&stop);
    return check_run(sink, path, scope, routing);
}

CheckRunEnd check_run(ReportSink &sink, const QString &path, const Scope &scope, const Routing &routing)
{
    sink.line(kStartLine);
    try {
        // Destroyed before either handler below runs, as it belongs to the try block.
        const RunPool threads;
        dispatch(sink, path, scope, routing);
        return CheckRunEnd::Completed;
    } catch (const RunStopped &) {
        // Caught ahead of the catch-all, which would otherwise report a requested stop as a
        // failure.
        return CheckRunEnd::Stopped;
    } catch (...) {
        sink.failureLine(describe_failure(std::current_exception(), u"检查"));
    }
    return CheckRunEnd::Failed;
}

} // namespace tabrix
