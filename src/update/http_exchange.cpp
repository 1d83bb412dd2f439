/*
 * Runs one HTTP GET as a sequence of blocking steps on top of Qt's asynchronous network classes.
 * The constructor sends the request, then a caller waits for the headers, looks at the status and
 * reads the body piece by piece until End or Failed. Both waiting steps go through
 * waitForProgress, which spins a local event loop until the reply signals a change, time runs out
 * or the thread is interrupted. When such a wait fails, the caller of waitForProgress aborts the
 * reply. fetchSmallFile shows the whole sequence for a body held in memory.
 */
#include "http_exchange.h"

#include "errors.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QThread>
#include <QTimer>

namespace tabrix::update {

const QByteArray kUserAgent = QByteArrayLiteral(
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/98.0.4758.102 Safari/537.36");

namespace {

// How often a wait looks whether its thread was asked to stop.
constexpr int kCancelPollMs = 50;

bool cancelled()
{
    return QThread::currentThread()->isInterruptionRequested();
}

QSslConfiguration tlsConfiguration(const UpdateSettings &settings)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // With no extra file configured, the default configuration's own authorities stay in force.
    if (!settings.caCertificatesFile.isEmpty()) {
        const QList<QSslCertificate> extra =
            QSslCertificate::fromPath(settings.caCertificatesFile, QSsl::Pem);
        // fromPath() gives an empty list both for a file it cannot read and for one without PEM
        // certificates. The exception leaves the constructor before a request is sent.
        if (extra.isEmpty())
            throw Failure(QStringLiteral("无法读取证书文件%1").arg(settings.caCertificatesFile));
        // Reading the system's store takes a noticeable moment: once is enough.
        static const QList<QSslCertificate> system = QSslConfiguration::systemCaCertificates();
        // setCaCertificates() replaces the list, so the system's authorities have to be added back
        // or only the extra ones would be trusted.
        tls.setCaCertificates(system + extra);
    }
    return tls;
}

} // namespace

// Keeps a reference to `settings`, which must therefore outlive the exchange: the later waits read
// their time limits from it.
HttpExchange::HttpExchange(const QUrl &url, const UpdateSettings &settings) : settings_(settings)
{
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", kUserAgent);
    request.setSslConfiguration(tlsConfiguration(settings));
    // Redirects are followed, never from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    reply_ = manager_.get(request);
    // Keep at most this much unread: the caller reads as it writes.
    reply_->setReadBufferSize(256 * 1024);
}

HttpExchange::~HttpExchange()
{
    if (reply_) {
        // Ends a transfer still under way, for instance when a caller gives up early. The reply is
        // deleted here, while manager_, which is destroyed after this body, still exists.
        reply_->abort();
        delete reply_;
    }
}

bool HttpExchange::waitForProgress(int timeoutMs)
{
    QEventLoop loop;
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    // Each of these signals only says that something changed; callers must look at the reply again
    // after every wake-up.
    QObject::connect(reply_, &QNetworkReply::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(reply_, &QNetworkReply::metaDataChanged, &loop, &QEventLoop::quit);
    QObject::connect(reply_, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A worker whose work is cancelled (the window closes) stops waiting
    // within one polling interval.
    QTimer cancelPoll;
    QObject::connect(&cancelPoll, &QTimer::timeout, &loop, [&] {
        if (cancelled()) {
            // Cancellation shares the flag with the time limit, so callers see the same false and
            // abort the reply in both cases.
            timedOut = true;
            loop.quit();
        }
    });
    cancelPoll.start(kCancelPollMs);
    timer.start(timeoutMs);
    // Without this test an interruption requested earlier would be noticed only at the first poll,
    // 50 ms into the loop.
    if (cancelled())
        return false;
    loop.exec();
    return !timedOut;
}

bool HttpExchange::waitForHeaders()
{
    // One deadline spans all the waits: with 20000 ms allowed and a redirect handled after 5000
    // ms, 15000 ms are left for the final answer.
    const QDeadlineTimer deadline(settings_.connectTimeoutMs);
    // A redirect's own status is passed over: the answer is the final one.
    const auto waiting = [this] { return status() == 0 || (status() >= 300 && status() < 400); };
    while (waiting() && !reply_->isFinished()) {
        const auto left = deadline.remainingTime();
        if (left <= 0 || !waitForProgress(int(left))) {
            reply_->abort();
            return false;
        }
    }
    // A reply that finished with a 3xx status also gives true, so callers must still check
    // status() themselves.
    return status() != 0;
}

int HttpExchange::status() const
{
    // Before the headers the attribute is an invalid QVariant, which toInt() turns into 0.
    return reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

std::optional<qint64> HttpExchange::contentLength() const
{
    if (!reply_->hasRawHeader("Content-Length"))
        return std::nullopt;
    bool ok = false;
    const qint64 length = reply_->rawHeader("Content-Length").trimmed().toLongLong(&ok);
    // "12" gives 12, while "abc" and "-5" both give -1, which keeps a bad header distinct from a
    // missing one.
    return ok && length >= 0 ? length : -1;
}

HttpExchange::Read HttpExchange::read(QByteArray &out, qint64 maxBytes)
{
    for (;;) {
        // Buffered bytes are handed out before the finished state is examined; otherwise the tail
        // of a body that has already ended would be lost. `out` is replaced, not appended to.
        if (reply_->bytesAvailable() > 0) {
            out = reply_->read(maxBytes);
            return Read::Data;
        }
        if (reply_->isFinished())
            return reply_->error() == QNetworkReply::NoError ? Read::End : Read::Failed;
        // The limit starts afresh with each wait, so a long download may go on as long as no
        // single pause exceeds it.
        if (!waitForProgress(settings_.stallTimeoutMs)) {
            reply_->abort();
            return Read::Failed;
        }
    }
}

std::optional<QByteArray> fetchSmallFile(const QUrl &url, const UpdateSettings &settings,
                                         qint64 limit)
{
    HttpExchange exchange(url, settings);
    if (!exchange.waitForHeaders() || exchange.status() != 200)
        return std::nullopt;
    QByteArray body;
    QByteArray part;
    for (;;) {
        // One byte more than allowed is enough to detect excess: with a limit of 4096, a body of
        // 4096 bytes passes and one of 4097 is rejected.
        switch (exchange.read(part, limit + 1)) {
        case HttpExchange::Read::Data:
            body += part;
            if (body.size() > limit)
                return std::nullopt;
            break;
        case HttpExchange::Read::End:
            return body;
        case HttpExchange::Read::Failed:
            return std::nullopt;
        }
    }
}

} // namespace tabrix::update
