#include "console_redirect.h"

#include "format.h"

#include <cerrno>
#include <cstdio>
#ifdef Q_OS_UNIX
#include <poll.h>
#include <unistd.h>
#endif

namespace tabrix::app {

namespace {

// Qt's messages go to standard error as text, never to a system log, so
// that they reach the pane like everything else.
void messageToStderr(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QByteArray text = qFormatLogMessage(type, context, message).toLocal8Bit();
    std::fprintf(stderr, "%s\n", text.constData());
    std::fflush(stderr);
}

// How long the reader waits for the rest of a line before it shows the
// part it has.
constexpr int kPartialLineWaitMs = 100;

} // namespace

#ifdef Q_OS_UNIX

ConsoleRedirect::ConsoleRedirect(std::shared_ptr<WriteQueue> queue) : queue_(std::move(queue))
{
    int fds[2];
    if (::pipe(fds) != 0)
        return;
    std::fflush(stdout);
    std::fflush(stderr);
    savedOut_ = ::dup(STDOUT_FILENO);
    savedErr_ = ::dup(STDERR_FILENO);
    ::dup2(fds[1], STDOUT_FILENO);
    ::dup2(fds[1], STDERR_FILENO);
    readEnd_ = fds[0];
    writeEnd_ = fds[1];
    // A pipe would make standard output fully buffered: keep it by lines.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    savedHandler_ = qInstallMessageHandler(messageToStderr);
    reader_ = std::thread([this] { readLoop(); });
}

ConsoleRedirect::~ConsoleRedirect()
{
    if (readEnd_ < 0)
        return;
    qInstallMessageHandler(savedHandler_);
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(savedOut_, STDOUT_FILENO);
    ::dup2(savedErr_, STDERR_FILENO);
    ::close(savedOut_);
    ::close(savedErr_);
    ::close(writeEnd_); // the last write end: the reader sees the end
    reader_.join();
    ::close(readEnd_);
}

void ConsoleRedirect::post(const QByteArray &line, bool ended)
{
    // Console text is not markup: "<" and ">" show as themselves.
    queue_->post(0, html_lt_gt(QString::fromLocal8Bit(line)), Place{});
    if (ended)
        queue_->post(0, QStringLiteral("\n"), Place{});
}

void ConsoleRedirect::readLoop()
{
    QByteArray partial;
    char buffer[4096];
    for (;;) {
        pollfd pfd{readEnd_, POLLIN, 0};
        const int ready = ::poll(&pfd, 1, partial.isEmpty() ? -1 : kPartialLineWaitMs);
        if (ready == 0) { // the writer paused inside a line
            post(partial, false);
            partial.clear();
            continue;
        }
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        const ssize_t n = ::read(readEnd_, buffer, sizeof buffer);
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

#else // the streams stay where they are on systems without POSIX pipes

ConsoleRedirect::ConsoleRedirect(std::shared_ptr<WriteQueue> queue) : queue_(std::move(queue)) {}
ConsoleRedirect::~ConsoleRedirect() = default;
void ConsoleRedirect::readLoop() {}

#endif

} // namespace tabrix::app
