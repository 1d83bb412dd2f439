#include "console_redirect.h"

#include "format.h"
#include "platform.h"

#include <cstdio>

namespace tabrix::app {

namespace {

// Qt's messages go to standard error as text, never to a system log, so
// that they reach the pane like everything else.
void messageToStderr(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QByteArray text = platform::text_for_console(qFormatLogMessage(type, context, message));
    std::fprintf(stderr, "%s\n", text.constData());
    std::fflush(stderr);
}

// How long the reader waits for the rest of a line before it shows the
// part it has.
constexpr int kPartialLineWaitMs = 100;

} // namespace

ConsoleRedirect::ConsoleRedirect(std::shared_ptr<WriteQueue> queue) : queue_(std::move(queue))
{
    if (!platform::capture_standard_streams(capture_))
        return;
    savedHandler_ = qInstallMessageHandler(messageToStderr);
    reader_ = std::thread([this] { readLoop(); });
}

ConsoleRedirect::~ConsoleRedirect()
{
    if (!active())
        return;
    qInstallMessageHandler(savedHandler_);
    platform::restore_standard_streams(capture_);
    reader_.join();
    platform::close_read_end(capture_);
}

void ConsoleRedirect::post(const QByteArray &line, bool ended)
{
    // Console text is not markup: "<" and ">" show as themselves.
    queue_->post(0, html_lt_gt(platform::system_text(line)), Place{});
    if (ended)
        queue_->post(0, QStringLiteral("\n"), Place{});
}

void ConsoleRedirect::readLoop()
{
    QByteArray partial;
    char buffer[4096];
    for (;;) {
        const platform::InputWait wait =
            platform::wait_for_input(capture_.readEnd, partial.isEmpty() ? -1 : kPartialLineWaitMs);
        if (wait == platform::InputWait::TimedOut) { // the writer paused inside a line
            post(partial, false);
            partial.clear();
            continue;
        }
        if (wait == platform::InputWait::Failed)
            break;
        const long n = platform::read_input(capture_.readEnd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        partial.append(buffer, int(n));
        int start = 0;
        for (int nl; (nl = partial.indexOf('\n', start)) >= 0; start = nl + 1)
            post(partial.mid(start, nl - start), true);
        partial.remove(0, start);
    }
    if (!partial.isEmpty())
        post(partial, false);
}

} // namespace tabrix::app
