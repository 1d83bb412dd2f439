#pragma once
// A local HTTPS server for the updater's tests, with a test CA and server
// identities that the build wrote (support/make_certificates.sh); the server
// answers from the test's own event loop.
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace tabrix::test {

// ---------------------------------------------------------------------------
// Certificates

struct ServerIdentity {
    QSslCertificate certificate;
    QSslKey key;
};

// A test CA and three server identities, as the build wrote them into
// TABRIX_TEST_CERTIFICATES: one the CA signed for 127.0.0.1, one it signed
// for another host, and one for 127.0.0.1 signed by a CA nobody trusts.
class Certificates {
public:
    Certificates()
        : trusted(identity(QStringLiteral("trusted"))), otherHost(identity(QStringLiteral("other"))),
          untrusted(identity(QStringLiteral("untrusted")))
    {
    }

    QString caFile() const { return file(QStringLiteral("ca.pem")); }

    ServerIdentity trusted, otherHost, untrusted;

private:
    // Absolute, as the test support's paths of the build's folders: under
    // Wine the build writes them without a drive ("/work/…"); the absolute
    // form names Wine's drive of the root ("Z:/work/…") and opens while a
    // test's working folder is on another drive.
    static QString file(const QString &name)
    {
        return QFileInfo(QStringLiteral(TABRIX_TEST_CERTIFICATES "/") + name).absoluteFilePath();
    }

    static ServerIdentity identity(const QString &name)
    {
        ServerIdentity identity;
        identity.certificate = QSslCertificate::fromPath(file(name + ".pem")).value(0);
        QFile key(file(name + ".key"));
        EXPECT_TRUE(key.open(QIODevice::ReadOnly)) << key.fileName().toStdString();
        identity.key = QSslKey(key.readAll(), QSsl::Ec);
        EXPECT_FALSE(identity.certificate.isNull());
        EXPECT_FALSE(identity.key.isNull());
        return identity;
    }
};

inline const Certificates &certificates()
{
    // Made on the first call and shared by later ones, so openssl runs once per test process; the
    // folder goes when the process exits normally.
    static const Certificates made;
    return made;
}

// ---------------------------------------------------------------------------
// A small HTTPS server, run by the test's own event loops.

struct Answer {
    int status = 200;
    QByteArray body;
    // Without the header a client can tell the end of the body only by the connection closing, so
    // combining false with holdOpen leaves the body open-ended.
    bool withLength = true;
    // Content-Length to declare instead of the body's size.
    qint64 declaredLength = -1;
    // Accept the request and never answer it.
    bool silent = false;
    // Keep the connection open after the body instead of closing it.
    bool holdOpen = false;
};

struct SeenRequest {
    // The request target as sent, including any query string.
    QString path;
    std::map<QByteArray, QByteArray> headers; // names in lower case
};

class TlsServer : public QTcpServer {
public:
    explicit TlsServer(const ServerIdentity &identity) : identity_(identity)
    {
        // No port is given, so the system picks a free one and servers can run side by side;
        // address() reads it back.
        EXPECT_TRUE(listen(QHostAddress::LocalHost));
    }

    // Matches the exact request target, and a second call for the same path replaces the answer
    // for later requests.
    void answer(const QString &path, const Answer &answer) { answers_[path] = answer; }
    QString address() const { return QStringLiteral("https://127.0.0.1:%1").arg(serverPort()); }
    const std::vector<SeenRequest> &requests() const { return requests_; }
    int requestsFor(const QString &path) const
    {
        return int(std::count_if(requests_.begin(), requests_.end(),
                                 [&](const SeenRequest &r) { return r.path == path; }));
    }

protected:
    // Takes the raw descriptor so that the connection becomes a QSslSocket instead of the plain
    // socket QTcpServer would make. It is not queued as a pending connection; the server is its
    // parent until disconnected deletes it.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(identity_.certificate);
        socket->setPrivateKey(identity_.key);
        // One buffer per connection, kept alive by the lambda that holds it and freed with the
        // socket's connection.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QSslSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            // A head can arrive in several reads: after "GET /a HTTP/1.1\r\nHost: x" there is no
            // match yet, and the read that brings "\r\n\r\n" completes it.
            const int end = buffer->indexOf("\r\n\r\n");
            if (end >= 0 && !buffer->isEmpty()) {
                respond(socket, buffer->left(end));
                buffer->clear();
            }
        });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        // Comes last, since the handshake needs the certificate and key set above; readyRead then
        // delivers decrypted bytes.
        socket->startServerEncryption();
    }

private:
    void respond(QSslSocket *socket, const QByteArray &head)
    {
        const QList<QByteArray> lines = head.split('\n');
        SeenRequest request;
        // "GET /feed HTTP/1.1" splits into three parts and part 1 is "/feed"; a malformed line
        // gives an empty path.
        request.path = QString::fromUtf8(lines.value(0).split(' ').value(1));
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const int colon = line.indexOf(':');
            if (colon > 0)
                request.headers[line.left(colon).toLower()] = line.mid(colon + 1).trimmed();
        }
        // Recorded before the lookup, so silent and unregistered paths count in requestsFor too.
        requests_.push_back(request);

        const auto found = answers_.find(request.path);
        const Answer answer = found != answers_.end() ? found->second : Answer{404, "no", true};
        if (answer.silent)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\n";
        out += "Connection: close\r\n";
        if (answer.withLength) {
            // Zero counts as declared. A declared 10 with a 4-byte body promises 6 bytes that
            // never come, which a client sees as a cut-off download.
            const qint64 length =
                answer.declaredLength >= 0 ? answer.declaredLength : answer.body.size();
            out += "Content-Length: " + QByteArray::number(length) + "\r\n";
        }
        out += "\r\n" + answer.body;
        // The write is only queued here; disconnectFromHost sends what is pending before it
        // closes.
        socket->write(out);
        if (!answer.holdOpen)
            socket->disconnectFromHost();
    }

    ServerIdentity identity_;
    std::map<QString, Answer> answers_;
    std::vector<SeenRequest> requests_;
};

} // namespace tabrix::test
