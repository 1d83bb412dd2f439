// What a chosen path names, from the command line: devices, pipes, sockets,
// link loops and broken links given directly or lying in a folder, folders
// the user may not read, and the exit statuses each gives a check run, an
// export and a comparison.
#include "platform.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextCodec>
#include <gtest/gtest.h>

#include <iostream>

using tabrix::test::CliResult;
using tabrix::test::runTabrixCheck;
using tabrix::test::sourcePath;

namespace {

const QString kForm31 = "31单_XX载荷遥测源包参数.xls";

QString lastLine(const QString &out)
{
    return out.trimmed().split('\n').last();
}

bool run(const QString &program, const QStringList &args)
{
    return QProcess::execute(program, args) == 0;
}

// Makes an entry of the given kind at `path`.
using Maker = bool (*)(const QString &path);
bool makePipe(const QString &path) { return run("mkfifo", {path}); }
bool makeDeviceLink(const QString &path) { return QFile::link("/dev/zero", path); }
bool makeSocket(const QString &path)
{
    return run("/usr/bin/python3", {"-c", "import socket,sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])", path});
}
bool makeLoop(const QString &path) { return tabrix::test::makeSymbolicLink(path, path); }
bool makeDanglingLink(const QString &path) { return tabrix::test::makeSymbolicLink(path + ".gone", path); }

// Whether the system can have such an entry, and why not.
struct Availability {
    bool (*here)();
    const char *otherwise;
};
const Availability kUnixSpecialFile{tabrix::test::hasUnixSpecialFiles,
                                    "Windows has no pipes, sockets or devices in folders"};
const Availability kSymbolicLink{tabrix::test::canMakeSymbolicLinks,
                                 "no symbolic links can be made here (Windows needs the privilege or developer mode)"};

struct EntryCase {
    const char *what;
    Maker make;
    Availability availability;
    const char *reason;
    int directExit; // a check run given the entry itself
};

const EntryCase kEntries[] = {
    {"a pipe", makePipe, kUnixSpecialFile, "不是普通文件", 1},
    {"a link to /dev/zero", makeDeviceLink, kUnixSpecialFile, "不是普通文件", 1},
    {"a socket", makeSocket, kUnixSpecialFile, "不是普通文件", 1},
    {"a link loop", makeLoop, kSymbolicLink, "链接循环", 1},
    // Given directly a broken link names nothing, as a missing path does.
    {"a broken link", makeDanglingLink, kSymbolicLink, "链接指向的文件不存在", 2},
};

TEST(CliPaths, AnEntryThatIsNoRegularFileEndsTheRunWithItsReason)
{
    QStringList skipped;
    bool someRan = false;
    for (const EntryCase &c : kEntries) {
        SCOPED_TRACE(c.what);
        if (!c.availability.here()) {
            skipped << QStringLiteral("%1: %2").arg(c.what, c.availability.otherwise);
            continue;
        }
        someRan = true;
        QTemporaryDir dir;
        const QString folder = dir.path() + "/ids";
        QDir().mkdir(folder);
        ASSERT_TRUE(QFile::copy(sourcePath("samples/ids/") + kForm31, folder + "/" + kForm31));
        const QString entry = folder + "/zz.xls";
        ASSERT_TRUE(c.make(entry));
        const QString reason = QString::fromUtf8(c.reason);

        // In a folder: read like every workbook there, so the run fails.
        for (const QStringList &args : {QStringList{"--raw", folder}, QStringList{"--raw", "--export", "page31", folder}}) {
            const CliResult r = runTabrixCheck(args);
            EXPECT_EQ(r.exitCode, 1) << args.join(' ').toStdString();
            EXPECT_TRUE(lastLine(r.out).contains(reason)) << r.out.toStdString();
        }
        // Given directly.
        const CliResult direct = runTabrixCheck({"--raw", entry});
        EXPECT_EQ(direct.exitCode, c.directExit);
        if (c.directExit == 1) {
            EXPECT_TRUE(lastLine(direct.out).contains(reason)) << direct.out.toStdString();
            const CliResult exported = runTabrixCheck({"--raw", "--export", "ccsds", entry});
            EXPECT_EQ(exported.exitCode, 1);
            EXPECT_TRUE(lastLine(exported.out).contains(reason)) << exported.out.toStdString();
            const CliResult compared = runTabrixCheck({"--diff", entry, folder + "/" + kForm31});
            EXPECT_EQ(compared.exitCode, 2);
            EXPECT_TRUE(compared.err.contains(reason)) << compared.err.toStdString();
        }
        EXPECT_EQ(QDir(folder).entryList({"*.xlsx"}, QDir::Files), QStringList());
    }
    const std::string notMade = "not made: " + skipped.join("; ").toStdString();
    if (!someRan)
        GTEST_SKIP() << notMade;
    if (!skipped.isEmpty())
        std::cout << notMade << '\n';
}

// How to run the built program as a user whom the folders' permissions
// bind: where the tests run as root (whom they do not bind), through setpriv
// or runuser as nobody; otherwise directly (an empty prefix). "(none)" when
// root has neither way, or when nobody cannot reach the built program (a
// build inside a folder only root may enter).
QStringList otherUserPrefix()
{
    QProcess id;
    id.start("id", {"-u"});
    id.waitForFinished();
    if (id.readAllStandardOutput().trimmed() != "0")
        return {};
    const QList<QStringList> ways = {{"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"},
                                     {"runuser", "-u", "nobody", "--"}};
    for (const QStringList &way : ways) {
        QProcess probe;
        probe.start(way.first(), way.mid(1) + QStringList{"id", "-u"});
        if (!probe.waitForFinished() || probe.exitCode() != 0 || probe.readAllStandardOutput().trimmed() == "0")
            continue;
        QProcess program;
        program.start(way.first(), way.mid(1) + QStringList{TABRIX_BIN_DIR "/tabrix-check", "--version"});
        if (program.waitForFinished() && program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0)
            return way;
    }
    return {"(none)"};
}

CliResult runAsOtherUser(const QStringList &prefix, const QStringList &args)
{
    const QString program = TABRIX_BIN_DIR "/tabrix-check";
    if (prefix.isEmpty())
        return tabrix::test::runProgram(program, args);
    return tabrix::test::runProgram(prefix.first(), prefix.mid(1) + QStringList{program} + args);
}

TEST(CliPaths, AFolderTheUserMayNotReadIsAFailureNotAnEmptyFolder)
{
    if (!tabrix::test::hasUnixPermissions())
        GTEST_SKIP() << "Windows keeps a folder's permissions in access lists, which this test does not set";
    const QStringList prefix = otherUserPrefix();
    if (prefix == QStringList{"(none)"})
        GTEST_SKIP() << "running as root, and neither setpriv nor runuser can run the built program as nobody";

    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ReadOther | QFile::ExeOther |
                                          QFile::ReadGroup | QFile::ExeGroup);
    const QString readable = dir.path() + "/readable";
    QDir().mkdir(readable);
    ASSERT_TRUE(QFile::copy(sourcePath("samples/ids/") + kForm31, readable + "/" + kForm31));
    const QFileDevice::Permissions open = QFile::permissions(readable);

    const struct {
        const char *what;
        QFileDevice::Permissions permissions;
    } folders[] = {
        {"without read permission", {}},
        {"without search permission", QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther},
    };
    for (const auto &f : folders) {
        SCOPED_TRACE(f.what);
        const QString locked = dir.path() + "/locked";
        QDir().mkdir(locked);
        ASSERT_TRUE(QFile::copy(sourcePath("samples/ids/") + kForm31, locked + "/" + kForm31));
        QFile::setPermissions(locked, f.permissions);

        const CliResult checked = runAsOtherUser(prefix, {"--raw", locked});
        EXPECT_EQ(checked.exitCode, 1);
        EXPECT_TRUE(lastLine(checked.out).contains("没有权限")) << checked.out.toStdString();
        const CliResult exported = runAsOtherUser(prefix, {"--raw", "--export", "page31", locked});
        EXPECT_EQ(exported.exitCode, 1);
        EXPECT_TRUE(lastLine(exported.out).contains("没有权限")) << exported.out.toStdString();
        for (const QStringList &pair : {QStringList{locked, locked}, QStringList{locked, readable}}) {
            const CliResult compared = runAsOtherUser(prefix, QStringList{"--diff"} + pair);
            EXPECT_EQ(compared.exitCode, 2);
            EXPECT_TRUE(compared.err.contains("没有权限")) << compared.err.toStdString();
        }
        // A workbook inside it, given directly.
        const CliResult inside = runAsOtherUser(prefix, {"--raw", locked + "/" + kForm31});
        EXPECT_EQ(inside.exitCode, 1);
        EXPECT_TRUE(lastLine(inside.out).contains("没有权限")) << inside.out.toStdString();

        QFile::setPermissions(locked, open);
        QDir(locked).removeRecursively();
    }
    // The readable copy is checked as usual by the same user.
    EXPECT_EQ(runAsOtherUser(prefix, {"--raw", readable}).exitCode, 0);
}

// Every name read through the program's file-name encoding is written back
// as the same bytes, and UTF-8 reads as UTF-8.
TEST(FileNameBytes, EveryByteSurvivesAndUtf8ReadsAsUtf8)
{
    if (!tabrix::test::fileNamesAreBytes())
        GTEST_SKIP() << "Windows writes file names in UTF-16, never as bytes";
    tabrix::platform::keep_every_file_name_byte();
    const struct {
        QByteArray bytes;
        QString read; // what the name reads as
        bool endsOpen = false; // ends in a valid beginning that a stream keeps waiting on
    } cases[] = {
        {"plain.xls", "plain.xls"},
        {"\xe8\xbd\xbd.xls", QString::fromUtf8("载.xls")},
        {"a\xf0\x9f\x98\x80" "b", QString::fromUtf8("a\xf0\x9f\x98\x80" "b")},
        {"31\xff\xfe.xls", QStringLiteral("31") + QChar(0xDCFF) + QChar(0xDCFE) + ".xls"},
        {"\xc3", QString(QChar(0xDCC3)), true},                                     // cut short
        {"\xe8\xbd", QString(QChar(0xDCE8)) + QChar(0xDCBD), true},                // cut short
        {"\xed\xa0\x80", QString(QChar(0xDCED)) + QChar(0xDCA0) + QChar(0xDC80)}, // a surrogate's form
        {"\xe0\x80\xaf", QString(QChar(0xDCE0)) + QChar(0xDC80) + QChar(0xDCAF)}, // overlong "/"
        {"\xf4\x90\x80\x80", QString(QChar(0xDCF4)) + QChar(0xDC90) + QChar(0xDC80) + QChar(0xDC80)},
        {"\x80x\xbf", QString(QChar(0xDC80)) + "x" + QChar(0xDCBF)},
        // A character whose low surrogate lies in the byte range stays one.
        {"\xf0\x9f\x92\x80", QString::fromUtf8("\xf0\x9f\x92\x80")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        const QString read = QFile::decodeName(c.bytes);
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(QFile::encodeName(read), c.bytes);
        // Read a byte at a time, as a stream decoder does.
        QTextDecoder decoder(QTextCodec::codecForLocale());
        QString streamed;
        for (const char b : c.bytes)
            streamed += decoder.toUnicode(&b, 1);
        if (c.endsOpen)
            EXPECT_TRUE(streamed.isEmpty()) << streamed.toStdString();
        else
            EXPECT_EQ(streamed, read);
    }
}

TEST(CliPaths, AWorkbookWhoseNameIsNoUtf8IsReadAndShownWithItsBytes)
{
    if (!tabrix::test::fileNamesAreBytes())
        GTEST_SKIP() << "Windows writes file names in UTF-16, never as bytes";
    tabrix::platform::keep_every_file_name_byte();
    const QString bytes = QString(QChar(0xDCFF)) + QChar(0xDCFE); // the bytes FF FE
    QTemporaryDir dir;
    const QString folder = dir.path() + "/ids" + bytes;
    const QString workbook = folder + "/31" + bytes + ".xls";
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(QFile::copy(sourcePath("samples/ids/") + kForm31, workbook));
    ASSERT_TRUE(QFile::exists(QFile::decodeName(dir.path().toUtf8() + "/ids\xff\xfe/31\xff\xfe.xls")));

    const QString shown = "31\\xff\\xfe.xls";
    const CliResult raw = runTabrixCheck({"--raw", folder});
    EXPECT_EQ(raw.exitCode, 0);
    EXPECT_TRUE(raw.out.contains("单号31  :路径'" + dir.path() + "/ids\\xff\\xfe/" + shown + "'"))
        << raw.out.toStdString();
    const CliResult checked = runTabrixCheck({folder});
    EXPECT_EQ(checked.exitCode, 0);
    EXPECT_TRUE(checked.out.contains("‹" + shown + " › 接口数据单31 (2)")) << checked.out.toStdString();
    // JSON carries the bytes the way it carries lone surrogates.
    const CliResult json = runTabrixCheck({"--json", workbook});
    EXPECT_EQ(json.exitCode, 0);
    EXPECT_TRUE(json.out.contains("31\\udcff\\udcfe.xls\", \"sheet\"")) << json.out.left(2000).toStdString();

    const CliResult exported = runTabrixCheck({"--raw", "--export", "page31", workbook});
    EXPECT_EQ(exported.exitCode, 0);
    EXPECT_TRUE(exported.out.contains("/ids%FF%FE/")) << exported.out.toStdString();
    EXPECT_EQ(QDir(folder).entryList({"*.xlsx"}, QDir::Files).size(), 1);

    const CliResult compared = runTabrixCheck({"--diff", workbook, sourcePath("samples/ids/") + kForm31});
    EXPECT_EQ(compared.exitCode, 0) << compared.err.toStdString();
}

} // namespace
