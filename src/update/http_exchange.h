#pragma once
// One GET request to the update server, driven step by step by its caller
// through local event loops, with time limits on every wait; meant for a
// worker thread. A wait ends at once, as a failed request, when the thread
// is asked to stop (QThread::requestInterruption). TLS peers and host names
// are always verified: a TLS error fails the request.
#include "update_settings.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QUrl>
#include <memory>
#include <optional>

class QNetworkReply;

namespace tabrix::update {

// The User-Agent that every request carries.
extern const QByteArray kUserAgent;

class HttpExchange {
public:
    // Sends the request at once.
    HttpExchange(const QUrl &url, const UpdateSettings &settings);
    ~HttpExchange();
    HttpExchange(const HttpExchange &) = delete;
    HttpExchange &operator=(const HttpExchange &) = delete;

    // Waits for the status and headers of the answer. False when the request
    // failed (no connection, TLS error, time limit) before they came.
    bool waitForHeaders();
    // The HTTP status; 0 before the headers.
    int status() const;
    // The Content-Length header: nullopt when missing; -1 when it is not a
    // non-negative integer.
    std::optional<qint64> contentLength() const;

    enum class Read { Data, End, Failed };
    // The next part of the body (at most `maxBytes`) into `out`. End after
    // the whole body; Failed when the transfer broke off or stalled past the
    // time limit.
    Read read(QByteArray &out, qint64 maxBytes);

private:
    // Runs a local event loop until the reply changes or `timeoutMs` passes;
    // false on the time limit.
    bool waitForProgress(int timeoutMs);

    const UpdateSettings &settings_;
    QNetworkAccessManager manager_;
    QNetworkReply *reply_ = nullptr;
};

// A whole small body (such as meta.info): nullopt when the request failed,
// the status was not 200, or the body exceeds `limit` bytes.
std::optional<QByteArray> fetchSmallFile(const QUrl &url, const UpdateSettings &settings,
                                         qint64 limit);

} // namespace tabrix::update
