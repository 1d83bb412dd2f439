#pragma once
// The two worker threads of the window: one check run, and the update
// check at start.
#include "report_pane.h"
#include "scope.h"

#include <QThread>
#include <atomic>

namespace tabrix::app {

class RunCheckThread : public QThread {
    Q_OBJECT
public:
    // The path and switches are fixed here; the run's writes go to `queue`
    // under `generation`.
    RunCheckThread(QString dir_or_file, Scope scope, std::shared_ptr<WriteQueue> queue, quint64 generation,
                   QObject *parent = nullptr);
    // Asks the run to end at its next stop point; does not wait.
    void requestStop() { stop_ = true; }

    const QString dir_or_file;
    const Scope scope;

protected:
    void run() override;

private:
    QueuedSink sink_;
    std::atomic<bool> stop_{false};
};

class RunUpdateThread : public QThread {
    Q_OBJECT
public:
    RunUpdateThread(std::shared_ptr<WriteQueue> queue, QObject *parent = nullptr);

    // How long the check waits after the window has opened.
    static constexpr int kDelayMs = 1000;

protected:
    void run() override;

private:
    QueuedSink sink_;
};

} // namespace tabrix::app
