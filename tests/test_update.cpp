// The updater against a real TLS server on the loopback address, with
// certificates that the build made with openssl.
#include "errors.h"
#include "platform.h"
#include "release_info.h"
#include "test_support.h"
#include "tls_test_server.h"
#include "update_settings.h"
#include "updater.h"
#include "version.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include <memory>

using tabrix::test::RecordingSink;
using namespace tabrix::test;
using namespace tabrix::update;

namespace {

// Network replies and local event loops need an application object.
class QtApplication : public ::testing::Environment {
public:
    // GoogleTest calls this before the first test. The application therefore exists only while
    // tests run, so code run during static initialisation cannot use it.
    void SetUp() override
    {
        // QCoreApplication takes argc by reference and expects argc and argv to stay valid for its
        // whole life, which outlasts this call. Hence all three are static.
        static int argc = 1;
        static char name[] = "test_update";
        static char *argv[] = {name, nullptr};
        app_ = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Destroying the application here, after the last test, keeps Qt from being torn down during
    // static destruction.
    void TearDown() override { app_.reset(); }

private:
    std::unique_ptr<QCoreApplication> app_;
};
// The initialiser runs before main, so the environment is registered before the tests start.
// GoogleTest takes ownership of the object, which must not be deleted here.
const auto *const kQtApplication = ::testing::AddGlobalTestEnvironment(new QtApplication);

const QByteArray kUserAgent = QByteArrayLiteral(
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/98.0.4758.102 Safari/537.36");
// The two paths below are built from this one while statics are initialised, so it has to stay
// above them in the file.
const QString kFolder = QStringLiteral("/power/tools_repo/static/tools/tabrix");
const QString kMetaPath = kFolder + QStringLiteral("/meta.info");
const QString kSetupPath = kFolder + QStringLiteral("/Setup.exe");

QByteArray md5Hex(const QByteArray &data)
{
    // toHex() yields 32 lower-case digits. The upper-case form is made by hand in
    // TheDigestMatchesInEitherLetterCase.
    return QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
}

// An installer of `size` bytes that differ from one position to the next.
QByteArray installerBytes(int size)
{
    // A linear congruential generator with a fixed seed: the same size gives the same bytes, so
    // the served copy and the expected one can be compared. The unsigned arithmetic wraps modulo
    // 2^32. The top byte is taken because the low bits of such a generator repeat after short
    // cycles. The first step turns 12345 into 3554416254, whose top byte is 0xD3.
    QByteArray bytes(size, '\0');
    quint32 x = 12345;
    for (int i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        bytes[i] = char(x >> 24);
    }
    return bytes;
}

// Nothing is checked here, so tests can pass a digest that does not belong to the installer they
// serve.
QByteArray metaInfo(const QByteArray &version, const QByteArray &digest)
{
    return version + "\n" + digest + "\n";
}

// Settings that point at `server`, trust the test CA, write into `workDir`
// and give up quickly.
UpdateSettings settingsFor(const QString &server, const QString &workDir)
{
    // Starting from the defaults keeps the release folder the same as in kFolder; only the fields
    // that a test must control are replaced. serverName has to match the link text in
    // Download::folderLink().
    UpdateSettings settings = defaultUpdateSettings();
    settings.serverAddress = server;
    settings.serverName = QStringLiteral("测试服务器");
    settings.releasePage = QStringLiteral("https://example.org/tabrix/releases");
    settings.caCertificatesFile = certificates().caFile();
    settings.workDir = workDir;
    settings.connectTimeoutMs = 2000;
    settings.stallTimeoutMs = 2000;
    settings.startupDelayMs = 0;
    settings.restartDelayMs = 0;
    return settings;
}

// A port on the loopback address where nothing listens.
QString refusedAddress()
{
    // listen() without a port number lets the system choose a free one. The port is read before
    // close(), since a closed server reports 0.
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("https://127.0.0.1:%1").arg(port);
}

// The same message is expected for refused connections, failed handshakes, timeouts, HTTP errors
// and unusable bodies, so tests that need to tell these apart must look at the server's side.
const QString kNetworkProblem = QStringLiteral("网络连接出现问题！！！");

} // namespace

// ---------------------------------------------------------------------------
// Versions and meta.info

TEST(VersionOrder, TheProgramAndItsBuildCarryOneVersion)
{
    // The updater compares this version with the server's; the package and
    // the about box show the build's.
    EXPECT_EQ(tabrix::programVersion(), QStringLiteral(TABRIX_PROJECT_VERSION));
    // A fixed literal that has to be raised with each new version. The other tests pass "7.05"
    // explicitly as the current version and do not depend on the build.
    EXPECT_EQ(tabrix::programVersion(), QStringLiteral("7.05"));
}

TEST(VersionOrder, ComparesDottedNumbersPartByPart)
{
    struct Case {
        const char *latest;
        const char *current;
        bool newer;
    };
    // The 30-digit part does not fit in 64 bits and must still compare as larger. If either side
    // is malformed the answer is false, so a development build named "dev" is offered nothing.
    const Case cases[] = {
        {"7.06", "7.05", true},  {"7.10", "7.05", true},   {"10.01", "7.05", true},
        {"7.05", "7.05", false}, {"7.04", "7.05", false},  {"6.99", "7.05", false},
        {"7.5", "7.05", false},  {"7.05.1", "7.05", true}, {"7.05.0", "7.05", false},
        {"8", "7.05", true},     {"07.06", "7.05", true},
        {"123456789012345678901234567890.1", "7.05", true},
        // Not versions: never newer, whatever they hold.
        {"", "7.05", false},     {"7.06 ", "7.05", false}, {"v7.06", "7.05", false},
        {"7..06", "7.05", false}, {"7.06.", "7.05", false}, {"<html>", "7.05", false},
        {"7.06", "", false},     {"7.06", "dev", false},   {"７.06", "7.05", false},
    };
    // fromUtf8 matters for the row with a full-width 7, which must reach the comparison as that
    // one character and be refused as a digit.
    for (const Case &c : cases)
        EXPECT_EQ(isNewerVersion(QString::fromUtf8(c.latest), QString::fromUtf8(c.current)), c.newer)
            << c.latest << " vs " << c.current;
}

// The digest is optional so that two cases stay apart: no second line gives nullopt, while
// "7.06\n" has a second line that is empty and gives an empty string. Lines after the second are
// ignored.
TEST(MetaInfoText, ReadsVersionAndDigestLines)
{
    struct Case {
        QByteArray body;
        const char *version;
        std::optional<QString> digest;
    };
    const QString d = QStringLiteral("0123456789abcdef0123456789abcdef");
    const Case cases[] = {
        {"7.06\n" + d.toLatin1() + "\n", "7.06", d},
        {"7.06\r\n" + d.toLatin1() + "\r\n", "7.06", d},
        {"7.06\n" + d.toLatin1() + "\nextra\nlines\n", "7.06", d},
        {"7.06\n" + d.toLatin1(), "7.06", d},
        {"7.06", "7.06", std::nullopt},
        {"7.06\n", "7.06", QString()},
        {"", "", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto info = parseMetaInfo(c.body);
        // Must be an ASSERT, because the next lines dereference the result. An empty body also
        // parses, giving an empty version; it is get_latest_release that turns that into a network
        // problem.
        ASSERT_TRUE(info) << c.body.toStdString();
        EXPECT_EQ(info->version, QString::fromUtf8(c.version)) << c.body.toStdString();
        EXPECT_EQ(info->digest, c.digest) << c.body.toStdString();
    }
}

TEST(MetaInfoText, RefusesBinaryBodies)
{
    // The length 9 is given explicitly because the first body contains a NUL, at which a plain C
    // string would end. The other two hold bytes that are not valid UTF-8.
    for (const QByteArray &body : {QByteArray("7.06\0\nabc", 9), QByteArray("7.06\n\xff\xfe\x80\n"),
                                   QByteArray("\x89PNG\r\n\x1a\n")})
        EXPECT_FALSE(parseMetaInfo(body)) << body.toHex().toStdString();
}

// ---------------------------------------------------------------------------
// Settings

TEST(UpdateSettingsFile, BuiltInServerUnlessTheFileNamesAnother)
{
    QTemporaryDir dir;
    const UpdateSettings builtIn = defaultUpdateSettings();
    EXPECT_TRUE(builtIn.serverAddress.startsWith(QLatin1String("https://")));
    EXPECT_FALSE(builtIn.serverName.isEmpty());
    EXPECT_EQ(builtIn.releaseFile(QStringLiteral("meta.info")).path(), kMetaPath);

    // A missing settings file is no error and leaves the built-in server in force, unlike a file
    // that exists but cannot be used, which throws.
    const UpdateSettings missing = loadUpdateSettings(dir.filePath(QStringLiteral("none.json")));
    EXPECT_EQ(missing.serverAddress, builtIn.serverAddress);

    QFile file(dir.filePath(QStringLiteral("update.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The address ends in a slash while the folder path begins with one; the expectation for
    // releaseFolder() below shows that they join with a single slash.
    file.write(R"({"server": "https://mirror.example:8443/", "server_name": "镜像"})");
    file.close();
    const UpdateSettings mirror = loadUpdateSettings(file.fileName());
    EXPECT_EQ(mirror.serverName, QStringLiteral("镜像"));
    EXPECT_EQ(mirror.releaseFolder().toString(),
              QStringLiteral("https://mirror.example:8443") + kFolder);
    // A key that the file leaves out keeps its built-in value.
    EXPECT_EQ(mirror.releasePage, builtIn.releasePage);
}

TEST(UpdateSettingsFile, RefusesPlainHttpAndBrokenFiles)
{
    QTemporaryDir dir;
    // In turn: a scheme other than https, no scheme, a value of the wrong type, and text that is
    // not JSON. Each must throw rather than fall back to the built-in server.
    for (const QByteArray &text : {QByteArray(R"({"server": "http://mirror.example"})"),
                                   QByteArray(R"({"server": "mirror.example"})"),
                                   QByteArray(R"({"server": 5})"), QByteArray("not json")}) {
        QFile file(dir.filePath(QStringLiteral("update.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        // Closing flushes the text to disk before loadUpdateSettings opens the file by name.
        file.close();
        EXPECT_THROW(loadUpdateSettings(file.fileName()), tabrix::Failure) << text.toStdString();
    }
}

// ---------------------------------------------------------------------------
// Asking for the latest release

class ReleaseCheck : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so each starts with an empty folder
    // that is removed afterwards.
    QTemporaryDir work;
};

TEST_F(ReleaseCheck, AnswersFromTheServersMetaInfo)
{
    const QByteArray digest = md5Hex("x");
    struct Case {
        const char *name;
        Answer meta;
        ReleaseInfo expected;
    };
    // Expected values are message, newer and version. Unless a newer version is found, the version
    // is the caller's own: a server at 7.01 still gives 7.05. The 404 row carries a perfectly good
    // body to show that the status decides. The last "huge" row sends no Content-Length, so the
    // size must also be judged from the bytes received.
    const Case cases[] = {
        {"newer", {200, metaInfo("7.06", digest)}, {"获取到最新版本：7.06", true, "7.06"}},
        {"newer minor", {200, metaInfo("7.10", digest)}, {"获取到最新版本：7.10", true, "7.10"}},
        {"newer major", {200, metaInfo("10.01", digest)}, {"获取到最新版本：10.01", true, "10.01"}},
        {"windows line ends", {200, "7.06\r\n" + digest + "\r\n"}, {"获取到最新版本：7.06", true, "7.06"}},
        {"same", {200, metaInfo("7.05", digest)}, {"当前版本7.05是最新版本！", false, "7.05"}},
        {"older", {200, metaInfo("7.01", digest)}, {"当前版本7.05是最新版本！", false, "7.05"}},
        {"not found", {404, metaInfo("7.06", digest)}, {kNetworkProblem, false, "7.05"}},
        {"server error", {500, "oops"}, {kNetworkProblem, false, "7.05"}},
        {"not a version", {200, "<html>7.06</html>\n"}, {kNetworkProblem, false, "7.05"}},
        {"binary", {200, QByteArray("7.06\n\0\0\xff", 8)}, {kNetworkProblem, false, "7.05"}},
        {"huge", {200, "7.06\n" + QByteArray(100000, 'a')}, {kNetworkProblem, false, "7.05"}},
        {"huge without length", {200, "7.06\n" + QByteArray(100000, 'a'), false},
         {kNetworkProblem, false, "7.05"}},
        {"empty", {200, ""}, {kNetworkProblem, false, "7.05"}},
    };
    for (const Case &c : cases) {
        // A new server for each case keeps one case's answer from reaching the next. Its address
        // goes into the settings of that round.
        TlsServer server(certificates().trusted);
        server.answer(kMetaPath, c.meta);
        const ReleaseInfo info =
            get_latest_release(QStringLiteral("7.05"), settingsFor(server.address(), work.path()));
        EXPECT_EQ(info.message, c.expected.message) << c.name;
        EXPECT_EQ(info.newer, c.expected.newer) << c.name;
        EXPECT_EQ(info.version, c.expected.version) << c.name;
    }
}

TEST_F(ReleaseCheck, SendsTheBrowserUserAgent)
{
    TlsServer server(certificates().trusted);
    server.answer(kMetaPath, {200, metaInfo("7.06", md5Hex("x"))});
    get_latest_release(QStringLiteral("7.05"), settingsFor(server.address(), work.path()));
    // Exactly one request is allowed, and the ASSERT guards the indexing below. Header names are
    // looked up in lower case.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path, kMetaPath);
    EXPECT_EQ(server.requests()[0].headers.at("user-agent"), kUserAgent);
}

TEST_F(ReleaseCheck, UnreachableOrUntrustedServersAreNetworkProblems)
{
    // Only the connect limit varies between calls, so the silent server below can be given a short
    // one.
    const auto check = [&](const QString &address, int connectTimeoutMs = 2000) {
        UpdateSettings settings = settingsFor(address, work.path());
        settings.connectTimeoutMs = connectTimeoutMs;
        return get_latest_release(QStringLiteral("7.05"), settings);
    };
    const Answer newer{200, metaInfo("7.06", md5Hex("x"))};

    const ReleaseInfo refused = check(refusedAddress());
    EXPECT_EQ(refused.message, kNetworkProblem);
    EXPECT_FALSE(refused.newer);

    // Both servers would offer 7.06 if they were believed, so a rejected certificate is the only
    // thing that can produce the failure.
    for (const ServerIdentity *identity : {&certificates().untrusted, &certificates().otherHost}) {
        TlsServer server(*identity);
        server.answer(kMetaPath, newer);
        const ReleaseInfo info = check(server.address());
        EXPECT_EQ(info.message, kNetworkProblem);
        EXPECT_FALSE(info.newer);
        EXPECT_EQ(info.version, QStringLiteral("7.05"));
        // The TLS handshake failed, so no request was ever read.
        EXPECT_EQ(server.requestsFor(kMetaPath), 0);
    }

    // A server that accepts and then says nothing: the time limit answers.
    TlsServer silent(certificates().trusted);
    // The handshake succeeds here, unlike in the loop above, so the failure has to come from
    // waiting. A limit of 300 ms instead of 2000 keeps the test short.
    Answer mute;
    mute.silent = true;
    silent.answer(kMetaPath, mute);
    const ReleaseInfo timedOut = check(silent.address(), 300);
    EXPECT_EQ(timedOut.message, kNetworkProblem);
    EXPECT_FALSE(timedOut.newer);
}

// The same server identity and answer give an offer of 7.06 in the tests above; clearing the CA
// file is the only difference. It shows that those tests pass because of the test CA and not
// because certificates go unchecked.
TEST_F(ReleaseCheck, WithoutTheTestCaTheServerIsNotTrusted)
{
    TlsServer server(certificates().trusted);
    server.answer(kMetaPath, {200, metaInfo("7.06", md5Hex("x"))});
    UpdateSettings settings = settingsFor(server.address(), work.path());
    settings.caCertificatesFile.clear();
    EXPECT_EQ(get_latest_release(QStringLiteral("7.05"), settings).message, kNetworkProblem);
}

// ---------------------------------------------------------------------------
// Downloading the installer

class Download : public ::testing::Test {
protected:
    Download() : server(certificates().trusted) {}

    // The version is fixed at 7.06, the one that download() asks for. The digest is a separate
    // argument so that a test can publish a mismatch.
    void publish(const QByteArray &installer, const QByteArray &digest)
    {
        server.answer(kMetaPath, {200, metaInfo("7.06", digest)});
        server.answer(kSetupPath, {200, installer});
    }

    // The sink keeps collecting lines over repeated calls, so a test that downloads twice should
    // look at the last line and not at the whole list.
    bool download()
    {
        return download_latest_release(sink, QStringLiteral("7.06"), QStringLiteral("7.05"),
                                       settingsFor(server.address(), work.path()));
    }

    QString setupPath() const { return work.filePath(QStringLiteral("Setup.exe")); }
    // The placeholder makes a missing file differ from an empty one and shows up readably in a
    // failed comparison.
    QByteArray setupBytes() const
    {
        QFile file(setupPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Files in the work folder other than Setup.exe (left-over temporaries).
    QStringList otherFiles() const
    {
        // Only files are listed, so a subfolder does not count as a left-over.
        QStringList names = QDir(work.path()).entryList(QDir::Files);
        names.removeAll(QStringLiteral("Setup.exe"));
        return names;
    }
    QString folderLink() const
    {
        // The two-argument form of arg() fills both places in one pass, so a percent sign in the
        // address would not be taken for a place marker.
        return QStringLiteral("<a href=\"%1%2\">测试服务器</a>").arg(server.address(), kFolder);
    }

    // Members are destroyed in reverse order, so the sink and the server go before the folder is
    // removed.
    QTemporaryDir work;
    TlsServer server;
    RecordingSink sink;
};

// 6 MiB is 6144 chunks of 1024 bytes, enough to pass chunk 5000 once but not to reach 10000. That
// gives one line on the way, 5001 / 6144 = 81.40 %, and the closing 100 %.
TEST_F(Download, SixMegabytesWithProgressAndDigest)
{
    const QByteArray installer = installerBytes(6 * 1024 * 1024);
    publish(installer, md5Hex(installer));
    ASSERT_TRUE(download());
    EXPECT_EQ(sink.lines(), (QStringList{
                                folderLink(),
                                "开始下载 Tabrix 7.06 ...",
                                "总大小: 6.000 MB",
                                // after chunk 5000: 5001 chunks of 1024 bytes
                                "下载完成 81.40 %",
                                "下载完成 100.00 %",
                                "<font color=orange>下载文件完成！</font>",
                                "开始校验",
                                "校验正确",
                            }));
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print megabytes of bytes on a mismatch.
    EXPECT_TRUE(setupBytes() == installer);
    EXPECT_EQ(otherFiles(), QStringList());
    // Request 0 is meta.info and request 1 is Setup.exe: the digest is fetched before the
    // installer.
    EXPECT_EQ(server.requests()[1].headers.at("user-agent"), kUserAgent);
}

// With no length announced the total is shown as 0.000 MB and no percentage can be worked out, so
// the progress lines are absent. A cut-off body could not be noticed by its size, which leaves the
// digest as the test of completeness.
TEST_F(Download, WithoutContentLengthTheDigestDecides)
{
    const QByteArray installer = installerBytes(6 * 1024 * 1024);
    server.answer(kMetaPath, {200, metaInfo("7.06", md5Hex(installer))});
    server.answer(kSetupPath, {200, installer, false});
    ASSERT_TRUE(download());
    EXPECT_EQ(sink.lines(), (QStringList{folderLink(), "开始下载 Tabrix 7.06 ...",
                                         "总大小: 0.000 MB",
                                         "<font color=orange>下载文件完成！</font>", "开始校验",
                                         "校验正确"}));
    EXPECT_TRUE(setupBytes() == installer);
}

TEST_F(Download, MetaInfoWithWindowsLineEndsStillVerifies)
{
    // A carriage return left on the digest line would make 33 characters and never equal the 32
    // computed digits.
    const QByteArray installer = installerBytes(3000);
    server.answer(kMetaPath, {200, "7.06\r\n" + md5Hex(installer) + "\r\n"});
    server.answer(kSetupPath, {200, installer});
    ASSERT_TRUE(download());
    EXPECT_EQ(sink.lines().last(), QStringLiteral("校验正确"));
}

TEST_F(Download, AWrongDigestKeepsNoInstaller)
{
    // An earlier, good installer stays as it was.
    QFile earlier(setupPath());
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier installer");
    earlier.close();

    // 5000 bytes are 0.0048 MB, shown as 0.005, and fill only five chunks, so 100 % is the only
    // progress line. mid(2) skips the link and the start line, which other tests check.
    const QByteArray installer = installerBytes(5000);
    publish(installer, md5Hex("something else"));
    EXPECT_FALSE(download());
    EXPECT_EQ(sink.lines().mid(2), (QStringList{"总大小: 0.005 MB", "下载完成 100.00 %",
                                                "<font color=orange>下载文件完成！</font>",
                                                "开始校验", "校验错误"}));
    // The old content survives only if the new bytes are kept apart from Setup.exe until the
    // digest has matched.
    EXPECT_EQ(setupBytes(), QByteArray("earlier installer"));
    EXPECT_EQ(otherFiles(), QStringList());
}

TEST_F(Download, TheDigestMatchesInEitherLetterCase)
{
    const QByteArray installer = installerBytes(5000);
    // Both rounds use the same folder, so the second also shows that an existing Setup.exe is
    // replaced by a verified download.
    for (const QByteArray &digest : {md5Hex(installer).toUpper(), md5Hex(installer)}) {
        publish(installer, digest);
        EXPECT_TRUE(download()) << digest.constData();
        EXPECT_EQ(sink.lines().last(), QStringLiteral("校验正确"));
        EXPECT_TRUE(setupBytes() == installer);
    }
}

TEST_F(Download, MakesTheDownloadFolderOfAnInstalledProgram)
{
    // The user's download folder does not exist before the first update.
    const QString folder = work.filePath(QStringLiteral("用户/tabrix"));
    // Two levels are missing, one with a non-ASCII name, so the parent folder has to be created as
    // well.
    const QByteArray installer = installerBytes(5000);
    publish(installer, md5Hex(installer));
    ASSERT_TRUE(download_latest_release(sink, QStringLiteral("7.06"), QStringLiteral("7.05"),
                                        settingsFor(server.address(), folder)));
    QFile kept(QDir(folder).filePath(QStringLiteral("Setup.exe")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll() == installer);
}

TEST_F(Download, ASetupExeLinkIsReplacedNotWrittenThrough)
{
    if (!canMakeSymbolicLinks())
        GTEST_SKIP() << "no symbolic links can be made here";
    const QString target = work.filePath("workbook.xls");
    {
        // The inner block closes the file before the download starts, so its text is on disk when
        // the link is made.
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's file");
    }
    ASSERT_TRUE(makeSymbolicLink(target, setupPath()));
    const QByteArray installer = installerBytes(5000);
    publish(installer, md5Hex(installer));
    ASSERT_TRUE(download());
    // The link itself must give way to a regular file. Writing through it would have overwritten
    // the file it points to, which is read back below.
    EXPECT_FALSE(QFileInfo(setupPath()).isSymLink());
    EXPECT_TRUE(setupBytes() == installer);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "the user's file");
}

TEST_F(Download, AShortBodyIsIncomplete)
{
    const QByteArray installer = installerBytes(20000);
    server.answer(kMetaPath, {200, metaInfo("7.06", md5Hex(installer))});
    // 20000 bytes are announced and 12000 sent. The announced length gives the 0.019 MB line, and
    // the shortfall ends the download before any digest check, so no checking line follows.
    Answer cut{200, installer.left(12000)};
    cut.declaredLength = installer.size();
    server.answer(kSetupPath, cut);
    EXPECT_FALSE(download());
    EXPECT_EQ(sink.lines().mid(2),
              (QStringList{"总大小: 0.019 MB", "<font color=red>下载不完全</font>"}));
    EXPECT_FALSE(QFile::exists(setupPath()));
    EXPECT_EQ(otherFiles(), QStringList());
}

TEST_F(Download, ABodyThatStopsArrivingEndsAtTheTimeLimit)
{
    const QByteArray installer = installerBytes(20000);
    server.answer(kMetaPath, {200, metaInfo("7.06", md5Hex(installer))});
    Answer stalled{200, installer.left(12000)};
    stalled.declaredLength = installer.size();
    // With the connection held open there is no end of stream to reveal the missing 8000 bytes,
    // unlike in the test above. Only the stall limit can end this download.
    stalled.holdOpen = true;
    server.answer(kSetupPath, stalled);
    UpdateSettings settings = settingsFor(server.address(), work.path());
    settings.stallTimeoutMs = 300;
    EXPECT_FALSE(download_latest_release(sink, "7.06", "7.05", settings));
    EXPECT_EQ(sink.lines().last(), QStringLiteral("<font color=red>下载不完全</font>"));
    EXPECT_FALSE(QFile::exists(setupPath()));
}

TEST_F(Download, FailedRequestsFailWithoutFurtherLines)
{
    const QByteArray installer = installerBytes(3000);
    struct Case {
        const char *name;
        Answer meta;
        Answer setup;
        int linesWritten;
    };
    // The link and the start line appear only once meta.info has given a digest. A missing or
    // one-line meta.info therefore writes nothing, while a missing Setup.exe is noticed after
    // those two lines.
    const Case cases[] = {
        {"meta.info missing", {404, "no"}, {200, installer}, 0},
        {"meta.info has one line", {200, "7.06"}, {200, installer}, 0},
        {"Setup.exe missing", {200, metaInfo("7.06", md5Hex(installer))}, {404, "not here"}, 2},
    };
    for (const Case &c : cases) {
        // A separate server and sink for each case let the line count start from zero.
        TlsServer own(certificates().trusted);
        own.answer(kMetaPath, c.meta);
        own.answer(kSetupPath, c.setup);
        RecordingSink lines;
        EXPECT_FALSE(download_latest_release(lines, "7.06", "7.05",
                                             settingsFor(own.address(), work.path())))
            << c.name;
        EXPECT_EQ(lines.lines().size(), c.linesWritten) << c.name;
        EXPECT_FALSE(QFile::exists(setupPath())) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Handing over to the installer

TEST(Upgrade, WritesTheBatchFileAndSaysTheInstallerNeedsWindows)
{
    // The exact script text is therefore checked only on systems where run_upgrade returns to its
    // caller.
    if (handOverEndsThisProcess())
        GTEST_SKIP() << "on Windows the hand-over ends the test program";
    QTemporaryDir work;
    QFile old(work.filePath(QStringLiteral("upgrade.bat")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older, longer batch file that must not leave a tail behind\r\n");
    old.close();

    RecordingSink sink;
    UpdateSettings settings = defaultUpdateSettings();
    settings.workDir = work.path();
    // No Setup.exe is in the folder. The batch file is written regardless, and its own second line
    // makes it exit when the installer is absent.
    run_upgrade(sink, settings);

    // Comparing the whole file shows that the old text was replaced and not added to. In the
    // script, %~1 and %~2 strip quotes from the arguments, and three pings about a second apart
    // make a pause of some two seconds.
    QFile script(work.filePath(QStringLiteral("upgrade.bat")));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    // Silently over the program's folder (%2), then the program (%1) again,
    // after a pause in which this process ends.
    EXPECT_EQ(script.readAll(), QByteArray("@echo off\r\n"
                                           "if not exist Setup.exe exit \r\n"
                                           "ping -n 3 127.0.0.1 >nul\r\n"
                                           "start \"\" /wait Setup.exe /S /D=%~2\r\n"
                                           "start \"\" /D \"%~2\" \"%~1\""));
    ASSERT_EQ(sink.lines().size(), 1);
    EXPECT_TRUE(sink.lines()[0].contains(QStringLiteral("Windows")));
}

// ---------------------------------------------------------------------------
// The manual update and the start-up check

namespace {

// Answers every box at once.
class ScriptedPrompts : public UpdatePrompts {
public:
    explicit ScriptedPrompts(bool accept) : accept_(accept) {}
    // The callback runs before ask() returns, so the updater's next step starts inside its own
    // call. The text is recorded first, so it is kept whatever the callback does.
    void ask(const QString &text, std::function<void(bool)> answered) override
    {
        asked << text;
        answered(accept_);
    }
    void inform(const QString &text, std::function<void()> closed) override
    {
        informed << text;
        closed();
    }

    QStringList asked;
    QStringList informed;

private:
    // One answer serves every question of a run.
    bool accept_;
};

} // namespace

class ManualUpdateFlow : public Download {
protected:
    // Runs the whole update; the test server answers from this thread's
    // event loop meanwhile.
    void runWith(const std::shared_ptr<ScriptedPrompts> &prompts, const UpdateSettings &settings)
    {
        // The sink is a member of the fixture, so the shared pointer gets a deleter that does
        // nothing; the default one would delete an object that was never allocated on its own.
        const std::shared_ptr<tabrix::ReportSink> shared(&sink, [](tabrix::ReportSink *) {});
        tabrix::update::ManualUpdate update(shared, prompts, settings, QStringLiteral("7.05"));
        QEventLoop loop;
        // Connected before start() so that the signal cannot be missed. A quit() given before
        // exec() has no effect, so this wait relies on finished arriving after start() has
        // returned.
        QObject::connect(&update, &tabrix::update::ManualUpdate::finished, &loop, &QEventLoop::quit);
        update.start();
        loop.exec();
    }
    void runWith(const std::shared_ptr<ScriptedPrompts> &prompts)
    {
        runWith(prompts, settingsFor(server.address(), work.path()));
    }
    bool upgradeWritten() const { return QFile::exists(work.filePath("upgrade.bat")); }
};

TEST_F(ManualUpdateFlow, AcceptedOfferDownloadsAndHandsOver)
{
    if (handOverEndsThisProcess())
        GTEST_SKIP() << "on Windows the hand-over ends the test program";
    const QByteArray installer = installerBytes(4096);
    publish(installer, md5Hex(installer));
    const auto prompts = std::make_shared<ScriptedPrompts>(true);
    runWith(prompts);
    EXPECT_EQ(prompts->asked, QStringList{"获取到最新版本：7.06，是否进行更新？"});
    const QStringList lines = sink.lines();
    ASSERT_GE(lines.size(), 12);
    EXPECT_EQ(lines[0],
              "<font color=salmon>将要从如下地址下载最新版本：Tabrix 7.06，下载后会自动更新哦。(^_^ "
              "温馨提示：下载大概需要两分钟左右，休息一下，喝杯茶吧！^_^)</font>");
    EXPECT_EQ(lines[1], "<a href=\"https://example.org/tabrix/releases\">GitHub</a>");
    EXPECT_EQ(lines[2], folderLink());
    EXPECT_EQ(lines[8], "校验正确");
    // The elapsed time differs from run to run, so only its form is checked, with two decimals.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^共用时：\\d+\\.\\d\\d 秒$")).match(lines[9]).hasMatch())
        << lines[9].toStdString();
    EXPECT_EQ(lines[10], "<font color=purple>即将关闭软件，安装新版本！</font>");
    EXPECT_TRUE(setupBytes() == installer);
    EXPECT_TRUE(upgradeWritten());
}

TEST_F(ManualUpdateFlow, DeclinedOfferDownloadsNothing)
{
    // The digest does not match the installer, which is harmless here: after a refusal nothing is
    // fetched that could be checked.
    publish(installerBytes(4096), md5Hex("x"));
    runWith(std::make_shared<ScriptedPrompts>(false));
    EXPECT_EQ(sink.lines(), QStringList{"<font color=purple>当前使用的版本是7.05，我们建议您升级到最新版7.06，因为最新版更优秀！</font>"});
    EXPECT_EQ(server.requestsFor(kSetupPath), 0);
    EXPECT_FALSE(QFile::exists(setupPath()));
}

TEST_F(ManualUpdateFlow, FailedDownloadNeverStartsTheInstaller)
{
    publish(installerBytes(4096), md5Hex("not the installer"));
    runWith(std::make_shared<ScriptedPrompts>(true));
    const QStringList lines = sink.lines();
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[lines.size() - 2], "校验错误");
    EXPECT_EQ(lines.last(), "<font color=red>网络可能有问题导致下载不成功，您可手动访问上面任意地址进行下载安装！</font>");
    // Without a batch file the hand-over was never reached, which is why this test needs no skip
    // on Windows.
    EXPECT_FALSE(upgradeWritten());
    EXPECT_FALSE(QFile::exists(setupPath()));
}

TEST_F(ManualUpdateFlow, ALocalWriteFailureSaysWhyAndDoesNotBlameTheNetwork)
{
    // Setup.exe is a folder: the installer cannot take its place.
    ASSERT_TRUE(QDir(work.path()).mkdir("Setup.exe"));
    // The digest is right, so the download and the check both succeed and only putting the file in
    // place can fail. The message must then name Setup.exe and the folder in its way.
    const QByteArray installer = installerBytes(4096);
    publish(installer, md5Hex(installer));
    runWith(std::make_shared<ScriptedPrompts>(true));
    const QStringList lines = sink.lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.last().contains("Setup.exe") && lines.last().contains("文件夹")) << lines.last().toStdString();
    EXPECT_FALSE(lines.join('\n').contains("网络可能有问题")) << lines.join('\n').toStdString();
    EXPECT_FALSE(upgradeWritten());
    EXPECT_TRUE(QFileInfo(setupPath()).isDir());
}

TEST_F(ManualUpdateFlow, NoNewerVersionOnlyInforms)
{
    server.answer(kMetaPath, {200, metaInfo("7.05", md5Hex("x"))});
    // These prompts would accept, so a question asked by mistake would show up in asked and lead
    // on to a download.
    const auto latest = std::make_shared<ScriptedPrompts>(true);
    runWith(latest);
    EXPECT_EQ(latest->informed, QStringList{"当前版本7.05是最新版本！"});

    const auto offline = std::make_shared<ScriptedPrompts>(true);
    runWith(offline, settingsFor(refusedAddress(), work.path()));
    // A failed check uses the same information box as an up-to-date program, and neither writes to
    // the sink.
    EXPECT_EQ(offline->informed, QStringList{kNetworkProblem});
    EXPECT_TRUE(latest->asked.isEmpty() && offline->asked.isEmpty());
    EXPECT_EQ(sink.lines(), QStringList());
}

TEST_F(ManualUpdateFlow, AnUnreadableCertificateFileIsOneLine)
{
    const auto prompts = std::make_shared<ScriptedPrompts>(true);
    UpdateSettings settings = settingsFor(server.address(), work.path());
    // Local trouble before any exchange is reported as a line in the sink, not in a box.
    settings.caCertificatesFile = work.filePath("missing.pem");
    runWith(prompts, settings);
    EXPECT_EQ(sink.lines().size(), 1);
    EXPECT_TRUE(prompts->asked.isEmpty() && prompts->informed.isEmpty());
}

TEST_F(ManualUpdateFlow, EndsAtOnceWhenDestroyedDuringAnExchangeThatNeverEnds)
{
    Answer silent;
    silent.silent = true;
    server.answer(kMetaPath, silent);
    UpdateSettings settings = settingsFor(server.address(), work.path());
    // With a limit of 60 seconds no timeout can end the exchange during the test, so a quick
    // finish can only come from the destructor.
    settings.connectTimeoutMs = 60000;
    const std::shared_ptr<tabrix::ReportSink> shared(&sink, [](tabrix::ReportSink *) {});
    auto update = std::make_unique<tabrix::update::ManualUpdate>(
        shared, std::make_shared<ScriptedPrompts>(true), settings, QStringLiteral("7.05"));
    update->start();
    QElapsedTimer waiting;
    waiting.start();
    // The server runs on this thread, so events must be processed for the request to arrive. The
    // 10-second bound keeps a failure from hanging the test.
    while (server.requestsFor(kMetaPath) == 0 && waiting.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(server.requestsFor(kMetaPath), 1);
    EXPECT_TRUE(update->exchanging());

    QElapsedTimer closing;
    closing.start();
    // Destroyed while the request is still waiting for its answer. Closing must neither wait for
    // the reply nor leave a line in the sink.
    update.reset();
    EXPECT_LT(closing.elapsed(), 1000);
    EXPECT_EQ(sink.lines(), QStringList());
}

TEST(StartupCheck, ReportsOnlyANewerVersion)
{
    QTemporaryDir work;
    struct Case {
        const char *name;
        Answer meta;
        QStringList lines;
    };
    // An unattended check speaks up only when there is something to install: an equal version, an
    // HTTP error and, below, a refused connection all leave the sink empty.
    const Case cases[] = {
        {"newer", {200, metaInfo("7.06", md5Hex("x"))},
         {"<font color=orange size=5>有新版本7.06发布，建议更新。您可使用快捷键 F4 来下载最新版。</font>"}},
        {"same", {200, metaInfo("7.05", md5Hex("x"))}, {}},
        {"not found", {404, "no"}, {}},
    };
    for (const Case &c : cases) {
        TlsServer server(certificates().trusted);
        server.answer(kMetaPath, c.meta);
        RecordingSink sink;
        run_update_check(sink, settingsFor(server.address(), work.path()), QStringLiteral("7.05"));
        EXPECT_EQ(sink.lines(), c.lines) << c.name;
    }
    RecordingSink offline;
    run_update_check(offline, settingsFor(refusedAddress(), work.path()), QStringLiteral("7.05"));
    EXPECT_EQ(offline.lines(), QStringList());
}

TEST(StartupCheck, RunsOnAWorkerThread)
{
    QTemporaryDir work;
    TlsServer server(certificates().trusted);
    server.answer(kMetaPath, {200, metaInfo("7.06", md5Hex("x"))});
    RecordingSink sink;
    const UpdateSettings settings = settingsFor(server.address(), work.path());
    // The lambda holds references to sink and settings, so both must outlive the thread; the wait
    // below makes sure of that.
    std::unique_ptr<QThread> worker(QThread::create(
        [&] { run_update_check(sink, settings, QStringLiteral("7.05")); }));
    // The server answers from this thread's event loop meanwhile.
    QEventLoop loop;
    // The loop belongs to this thread and the signal comes from the worker, so quit() is queued as
    // an event. It is not lost even if the worker finishes before exec() begins.
    QObject::connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // finished is emitted shortly before the thread has really ended, and destroying a QThread
    // that still runs aborts the program. wait() also makes the sink's lines complete before they
    // are read.
    worker->wait();
    EXPECT_EQ(sink.lines(), QStringList{"<font color=orange size=5>有新版本7.06发布，建议更新。您可使用快捷键 F4 来下载最新版。</font>"});
}
