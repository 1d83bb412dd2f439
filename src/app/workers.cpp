/*
 * Runs the window's long work on separate threads and passes its output to the pane through queued
 * sinks. Check and comparison runs stamp their input when asked, do the work, end quietly on a
 * stop and then give memory back. The update check waits briefly first, and a window task turns an
 * escaped exception into one line. Stopping is cooperative: a request is raised from outside and
 * the running work ends when it next looks for one.
 */
#include "workers.h"

#include "background_release.h"
#include "check_run.h"
#include "errors.h"
#include "failure_boundary.h"
#include "findings_sink.h"
#include "format.h"
#include "line_text.h"
#include "integrations.h"
#include "memory_setup.h"
#include "stop.h"
#include "diff/version_lines.h"

#include <QFileInfo>

namespace tabrix::app {

namespace {

// The window stays open after a run: once the run's workbooks are freed,
// their memory goes back to the system.
void handBackMemory()
{
    // The wait comes first because workbooks still being released hold memory that cannot be given
    // back yet.
    wait_for_released_workbooks();
    return_free_memory();
}

} // namespace

PaneRunThread::PaneRunThread(std::shared_ptr<WriteQueue> queue, quint64 generation, QObject *parent,
                             std::shared_ptr<RunFiles> files)
    : QThread(parent), sink_(std::move(queue), generation), files_(std::move(files))
{
}

RunCheckThread::RunCheckThread(QString dirOrFile, Scope scopeIn, std::shared_ptr<WriteQueue> queue,
                               quint64 generation, QObject *parent, std::shared_ptr<RunFiles> files,
                               std::shared_ptr<CheckFindings> found)
    : PaneRunThread(std::move(queue), generation, parent, std::move(files)), dir_or_file(std::move(dirOrFile)),
      scope(scopeIn), found_(std::move(found))
{
}

void RunCheckThread::run()
{
    if (files_)
        files_->record(dir_or_file);
    // The accepted findings are read once, before the run, as the command
    // line reads them.
    const bool exists = !dir_or_file.isEmpty() && QFileInfo::exists(dir_or_file);
    const QString acceptedFile = exists ? accepted_file_for(dir_or_file) : QString();
    const AcceptedLoad accepted = exists ? load_accepted(acceptedFile) : AcceptedLoad{};
    FindingsSink findings(sink_, accepted.entries);
    const CheckRunEnd end = check_run(findings, dir_or_file, scope, stop_);
    if (accepted.damaged() && end != CheckRunEnd::Stopped)
        sink_.plainLine(line_text(u"<font color=red>%1</font>").arg(damaged_accepted_line(acceptedFile, accepted.problem)));
    sink_.progress({}); // the run has ended
    // Filled in after a stop as well, with `completed` left false. No lock guards these fields, so
    // read them once the thread has finished.
    if (found_) {
        found_->checkedPath = dir_or_file;
        found_->acceptedFile = acceptedFile;
        found_->findings = findings.findings();
        found_->completed = end == CheckRunEnd::Completed;
    }
    handBackMemory();
}

RunDiffThread::RunDiffThread(QString oldPathIn, QString newPathIn, std::shared_ptr<WriteQueue> queue,
                             quint64 generation, QObject *parent, std::shared_ptr<RunFiles> files)
    : PaneRunThread(std::move(queue), generation, parent, std::move(files)), oldPath(std::move(oldPathIn)),
      newPath(std::move(newPathIn))
{
}

void RunDiffThread::run()
{
    if (files_) {
        files_->record(oldPath);
        files_->record(newPath);
    }
    // Makes this run's flag the stop request for the comparison below, which takes no flag
    // argument; a stop then comes out as RunStopped.
    const StopRequestScope scoped(&stop_);
    try {
        diff::compare_versions_as_lines(sink_, oldPath, newPath);
    } catch (const RunStopped &) {
    }
    handBackMemory();
}

RunUpdateThread::RunUpdateThread(std::shared_ptr<WriteQueue> queue, ProgramFiles files, QObject *parent)
    : QThread(parent), sink_(std::move(queue), 0), files_(std::move(files))
{
}

void RunUpdateThread::run()
{
    // Wait in short steps so that a window closing meanwhile is not held up;
    // the exchange with the server stops the same way.
    for (int waited = 0; waited < kDelayMs; waited += 50) {
        // Twenty steps of 50 ms make up the 1000 ms delay, so an interruption is noticed after
        // about one step instead of the whole wait.
        if (isInterruptionRequested())
            return;
        msleep(50);
    }
    run_to_failure_line(sink_, u"检查更新", [this] { integrations::startupUpdateCheck(sink_, files_); });
}

void StoppableSink::write(const QString &text, const Place &place)
{
    // Tested before queueing, so a stopped task adds no further text.
    if (stop_.load())
        throw RunStopped{};
    QueuedSink::write(text, place);
}

// The sink keeps a reference to stop_, which is why the class declares stop_ ahead of it.
WindowTask::WindowTask(Work work, std::shared_ptr<WriteQueue> queue, QObject *parent)
    : QThread(parent), work_(std::move(work)), sink_(std::move(queue), stop_)
{
}

void WindowTask::run()
{
    QString failure;
    try {
        work_(sink_, stop_);
        return;
    } catch (const RunStopped &) {
        return; // the window is closing: nothing more to say
    } catch (...) {
        // The text is taken here because std::current_exception() gives the exception only while
        // it is being handled.
        failure = describe_failure(std::current_exception(), u"操作");
    }
    // The sink can throw again if a stop arrived meanwhile, and an exception leaving run() would
    // end the whole program.
    try {
        sink_.failureLine(failure);
    } catch (const RunStopped &) {
    }
}

} // namespace tabrix::app
