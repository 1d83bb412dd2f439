/*
 * Generates throwaway certificates with the openssl program and serves canned HTTPS answers with
 * them. A test picks an identity from certificates(), builds a TlsServer on it, registers answers
 * by path and points the client at address(). An accepted socket collects bytes until the request
 * head is complete, then respond records the request and writes the registered answer. Nothing
 * here is locked: the server runs only while the event loop of its thread runs, so a test that
 * blocks that thread also stalls the server.
 */
#pragma once
// A local HTTPS server for the updater's tests, with a test CA and server
// identities written by openssl; the server answers from the test's own
// event loop.
#include <QFile>
#include <QProcess>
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

// A test CA and three server identities, written by openssl into a
// temporary folder: one the CA signed for 127.0.0.1, one it signed for
// another host, and one for 127.0.0.1 signed by a CA nobody trusts.
class Certificates {
public:
    Certificates()
    {
        EXPECT_TRUE(dir_.isValid());
        // Both CAs come first, because makeServer signs with the .pem and .key files they leave in
        // dir_.
        makeCa(QStringLiteral("ca"));
        makeCa(QStringLiteral("rogue"));
        trusted = makeServer(QStringLiteral("trusted"), QStringLiteral("ca"),
                             QStringLiteral("127.0.0.1"),
                             QStringLiteral("IP:127.0.0.1,DNS:localhost"));
        otherHost = makeServer(QStringLiteral("other"), QStringLiteral("ca"),
                               QStringLiteral("other.example"),
                               QStringLiteral("DNS:other.example"));
        // The address matches here, so a client that trusts only caFile() has just the issuer to
        // object to; otherHost is the reverse case, with a known issuer and a wrong name.
        untrusted = makeServer(QStringLiteral("untrusted"), QStringLiteral("rogue"),
                               QStringLiteral("127.0.0.1"), QStringLiteral("IP:127.0.0.1"));
    }

    QString caFile() const { return dir_.filePath(QStringLiteral("ca.pem")); }

    ServerIdentity trusted, otherHost, untrusted;

private:
    // Runs in dir_, so the bare file names in the arguments resolve there. A failed ASSERT leaves
    // only this function, which must return void for it; the callers carry on, and makeServer's
    // null checks then report the missing results as well.
    void openssl(const QStringList &args)
    {
        QProcess process;
        process.setWorkingDirectory(dir_.path());
        process.start(QStringLiteral("openssl"), args);
        ASSERT_TRUE(process.waitForFinished(30000)) << "openssl did not run";
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    void makeCa(const QString &name)
    {
        // -nodes leaves the key unencrypted, so openssl does not stop to ask for a passphrase.
        openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                 "-nodes", "-keyout", name + ".key", "-out", name + ".pem", "-days", "2", "-subj",
                 "/CN=Tabrix test " + name, "-addext", "basicConstraints=critical,CA:TRUE",
                 "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
    }

    ServerIdentity makeServer(const QString &name, const QString &ca, const QString &commonName,
                              const QString &altNames)
    {
        // The extensions go in a file of their own because the signing step takes them through
        // -extfile, not from the request.
        QFile ext(dir_.filePath(name + ".ext"));
        EXPECT_TRUE(ext.open(QIODevice::WriteOnly));
        ext.write(("subjectAltName=" + altNames +
                   "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
                      .toUtf8());
        ext.close();
        openssl({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                 "-keyout", name + ".key", "-out", name + ".csr", "-subj", "/CN=" + commonName});
        openssl({"x509", "-req", "-in", name + ".csr", "-CA", ca + ".pem", "-CAkey", ca + ".key",
                 "-CAcreateserial", "-days", "2", "-out", name + ".pem", "-extfile",
                 name + ".ext"});
        ServerIdentity identity;
        // fromPath gives an empty list when the file is missing or unreadable; value(0) then
        // yields a null certificate, which the check below reports, instead of indexing out of
        // range.
        identity.certificate = QSslCertificate::fromPath(dir_.filePath(name + ".pem")).value(0);
        QFile key(dir_.filePath(name + ".key"));
        EXPECT_TRUE(key.open(QIODevice::ReadOnly));
        // The algorithm must match the "ec" key requested above, or the key comes out null.
        identity.key = QSslKey(key.readAll(), QSsl::Ec);
        EXPECT_FALSE(identity.certificate.isNull());
        EXPECT_FALSE(identity.key.isNull());
        return identity;
    }

    QTemporaryDir dir_;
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
