// A local HTTPS update server for trying an installed program's update
// end to end (scripts/windows/update-handover.sh): it publishes the files
// meta.info and Setup.exe of FOLDER in the release folder, as the maker's
// server does, with the tests' certificate for 127.0.0.1. The files are read
// again for every connection, so that a script can change what is published
// between two updates of one running program.
//
// usage: tabrix_update_server FOLDER ADDRESS_FILE
// Writes its address ("https://127.0.0.1:PORT") into ADDRESS_FILE once it
// listens, then prints the path of every request it answers, one a line;
// it runs until it is ended.
#include "tls_test_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QTimer>
#include <cstdio>

namespace {

const QString kReleaseFolder = QStringLiteral("/power/tools_repo/static/tools/tabrix/");

class FolderServer : public tabrix::test::TlsServer {
public:
    explicit FolderServer(const QString &folder)
        : TlsServer(tabrix::test::certificates().trusted), folder_(folder)
    {
    }

    // Prints the requests seen since the last call.
    void printNewRequests()
    {
        for (; printed_ < requests().size(); ++printed_)
            std::printf("%s\n", qUtf8Printable(requests()[printed_].path));
        std::fflush(stdout);
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        for (const QString &name : {QStringLiteral("meta.info"), QStringLiteral("Setup.exe")}) {
            QFile file(folder_.filePath(name));
            tabrix::test::Answer published;
            if (file.open(QIODevice::ReadOnly))
                published.body = file.readAll();
            else
                published = {404, "not published"};
            answer(kReleaseFolder + name, published);
        }
        TlsServer::incomingConnection(descriptor);
    }

private:
    const QDir folder_;
    size_t printed_ = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: tabrix_update_server FOLDER ADDRESS_FILE\n");
        return 2;
    }
    FolderServer server(QString::fromLocal8Bit(argv[1]));
    if (!server.isListening())
        return 1;
    QSaveFile address(QString::fromLocal8Bit(argv[2]));
    if (!address.open(QIODevice::WriteOnly) || address.write(server.address().toUtf8() + '\n') < 0 ||
        !address.commit()) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    QTimer requests;
    QObject::connect(&requests, &QTimer::timeout, &server, [&server] { server.printNewRequests(); });
    requests.start(50);
    return app.exec();
}
