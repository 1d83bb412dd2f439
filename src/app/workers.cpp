#include "workers.h"

#include "check_run.h"
#include "format.h"
#include "integrations.h"

namespace tabrix::app {

RunCheckThread::RunCheckThread(QString dirOrFile, Scope scopeIn, std::shared_ptr<WriteQueue> queue,
                               quint64 generation, QObject *parent)
    : QThread(parent), dir_or_file(std::move(dirOrFile)), scope(scopeIn), sink_(std::move(queue), generation)
{
}

void RunCheckThread::run()
{
    check_run(sink_, dir_or_file, scope, stop_);
}

RunUpdateThread::RunUpdateThread(std::shared_ptr<WriteQueue> queue, QObject *parent)
    : QThread(parent), sink_(std::move(queue), 0)
{
}

void RunUpdateThread::run()
{
    // Wait in short steps so that a window closing meanwhile is not held up.
    for (int waited = 0; waited < kDelayMs; waited += 50) {
        if (isInterruptionRequested())
            return;
        msleep(50);
    }
    try {
        integrations::startupUpdateCheck(sink_);
    } catch (const std::exception &e) {
        sink_.failureLine(one_line(html_lt_gt(QString::fromLocal8Bit(e.what()))));
    } catch (...) {
        sink_.failureLine(QStringLiteral("检查更新失败：未知错误"));
    }
}

} // namespace tabrix::app
