#pragma once
// Routes the process's standard output and standard error, Qt's own
// messages included, into the report pane. Both streams feed one pipe, so
// what the process writes keeps its order across the two; a reader thread
// turns every line into a write followed by a line end, as a report line.
// Text that ends without a line break shows once the writer pauses.
#include "platform.h"
#include "report_pane.h"

#include <memory>
#include <thread>

namespace tabrix::app {

class ConsoleRedirect {
public:
    explicit ConsoleRedirect(std::shared_ptr<WriteQueue> queue);
    // Puts the original streams back and lets the reader finish.
    ~ConsoleRedirect();
    ConsoleRedirect(const ConsoleRedirect &) = delete;
    ConsoleRedirect &operator=(const ConsoleRedirect &) = delete;

    bool active() const { return capture_.readEnd >= 0; }

private:
    void readLoop();
    void post(const QByteArray &line, bool ended);

    std::shared_ptr<WriteQueue> queue_;
    platform::StreamCapture capture_;
    QtMessageHandler savedHandler_ = nullptr;
    std::thread reader_;
};

} // namespace tabrix::app
