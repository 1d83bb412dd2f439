#pragma once
// The worker threads of the window: a check run, a comparison of two
// versions, the update check at start, and the window's other long work
// (exports, the code-value viewer).
#include "accepted_findings.h"
#include "program_files.h"
#include "report_pane.h"
#include "scope.h"
#include "sheet_loading.h"

#include <QThread>
#include <atomic>
#include <functional>

namespace tabrix::app {

// A run whose writes go to the pane: a check run or a comparison of two
// versions. Its writes go to `queue` under `generation`; a stop request ends
// it at its next stop point, quietly. The files it reads are stamped into
// `files` before it reads them, when given.
class PaneRunThread : public QThread {
    Q_OBJECT
public:
    // Asks the run to end at its next stop point; does not wait.
    void requestStop() { stop_ = true; }

protected:
    PaneRunThread(std::shared_ptr<WriteQueue> queue, quint64 generation, QObject *parent,
                  std::shared_ptr<RunFiles> files);

    QueuedSink sink_;
    std::atomic<bool> stop_{false};
    std::shared_ptr<RunFiles> files_;
};

// What a check run found, for the window once the run has ended: the
// findings in the order of the pane's finding lines, and the accepted file
// they were judged against.
struct CheckFindings {
    QString checkedPath;
    QString acceptedFile;
    std::vector<Finding> findings;
    bool completed = false; // the run reached its end
};

class RunCheckThread : public PaneRunThread {
    Q_OBJECT
public:
    // The path and switches are fixed here. `found`, when given, receives
    // the run's findings before the thread finishes.
    RunCheckThread(QString dir_or_file, Scope scope, std::shared_ptr<WriteQueue> queue, quint64 generation,
                   QObject *parent = nullptr, std::shared_ptr<RunFiles> files = {},
                   std::shared_ptr<CheckFindings> found = {});

    const QString dir_or_file;
    const Scope scope;

protected:
    void run() override;

private:
    std::shared_ptr<CheckFindings> found_;
};

// A comparison of two versions, run like a check run.
class RunDiffThread : public PaneRunThread {
    Q_OBJECT
public:
    RunDiffThread(QString oldPath, QString newPath, std::shared_ptr<WriteQueue> queue, quint64 generation,
                  QObject *parent = nullptr, std::shared_ptr<RunFiles> files = {});

    const QString oldPath;
    const QString newPath;

protected:
    void run() override;
};

class RunUpdateThread : public QThread {
    Q_OBJECT
public:
    RunUpdateThread(std::shared_ptr<WriteQueue> queue, ProgramFiles files, QObject *parent = nullptr);

    // How long the check waits after the window has opened.
    static constexpr int kDelayMs = 1000;

protected:
    void run() override;

private:
    QueuedSink sink_;
    const ProgramFiles files_;
};

// A sink that ends the work writing to it once a stop is requested: the
// next write throws tabrix::RunStopped (which no failure handler takes).
class StoppableSink : public QueuedSink {
public:
    StoppableSink(std::shared_ptr<WriteQueue> queue, const std::atomic<bool> &stop)
        : QueuedSink(std::move(queue), 0), stop_(stop) {}
    void write(const QString &text, const Place &place) override;

private:
    const std::atomic<bool> &stop_;
};

// Long work of the window's own commands (an export, the code-value
// viewer), run on a thread of its own; its writes show in the pane like a
// check run's. A failure that comes out of the work becomes one line.
class WindowTask : public QThread {
    Q_OBJECT
public:
    using Work = std::function<void(ReportSink &, const std::atomic<bool> &stop)>;
    WindowTask(Work work, std::shared_ptr<WriteQueue> queue, QObject *parent = nullptr);
    // Asks the work to end at its next write or stop point; does not wait.
    void requestStop() { stop_ = true; }

protected:
    void run() override;

private:
    Work work_;
    std::atomic<bool> stop_{false};
    StoppableSink sink_;
};

} // namespace tabrix::app
