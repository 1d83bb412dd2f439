// Writing a file whole: the content appears under its name only once it is
// complete, never over an existing entry (or, when replacing, never through
// a link), and scratch folders of killed writes are removed by a later write
// while those of writes under way stay.
#include "errors.h"
#include "platform.h"
#include "test_support.h"
#include "whole_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace tabrix;

namespace {

// A file that cannot be opened reads as "(unreadable)", so a missing file shows up in a comparison
// as wrong content and does not pass for an empty one.
QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// WriteOnly truncates, so a file already at the path loses its old bytes. The assertion ends this
// helper alone: a caller runs on after a failed open, with the failure recorded.
void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A write that stores `bytes` at the scratch path.
std::function<bool(const QString &)> writing(const QByteArray &bytes)
{
    // The bytes are captured by value because the returned function may outlive the argument. A
    // short write returns false, which write_whole_file treats as a declined write.
    return [bytes](const QString &scratch) {
        QFile f(scratch);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
}

// Every entry of the folder, hidden ones included.
QStringList entries(const QString &folder)
{
    // System makes Qt list dangling links as well, and Hidden shows leftovers whose names start
    // with a dot. Sorting by name gives a fixed order for the exact list comparisons below.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Makes the folder's modification time lie two hours back.
void age(const QString &path)
{
    // Must come after the folder is filled, since creating an entry in a folder renews its
    // modification time.
    ASSERT_TRUE(platform::set_modification_time(path, QDateTime::currentDateTime().addSecs(-2 * 3600)));
}

class WholeFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString at(const QString &name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

TEST_F(WholeFile, AnEntryAtTheNameIsLeftAloneAndTheFileTakesTheNextFreeName)
{
    put(at("input.xls"), "the user's workbook");
    const bool links = test::canMakeSymbolicLinks();
    const struct {
        const char *what;
        bool isLink;
        std::function<bool(const QString &name)> make;
    } cases[] = {
        {"a file", false, [&](const QString &n) { put(n, "older export"); return QFileInfo::exists(n); }},
        {"a link to an input workbook", true, [&](const QString &n) { return test::makeSymbolicLink(at("input.xls"), n); }},
        {"a dangling link", true, [&](const QString &n) { return test::makeSymbolicLink(at("nowhere.xlsx"), n); }},
        {"a folder", false, [&](const QString &n) { return QDir().mkdir(n); }},
    };
    for (const auto &c : cases) {
        if (c.isLink && !links)
            continue; // no symbolic links can be made here
        // A folder per case makes the numbering start afresh: with out.xlsx taken, the next free
        // name is out (2).xlsx each time.
        QTemporaryDir here(dir.filePath("caseXXXXXX"));
        const QString wanted = here.filePath("out.xlsx");
        ASSERT_TRUE(c.make(wanted)) << c.what;
        const QFileInfo before(wanted);
        const std::optional<QString> got = write_whole_file(wanted, AtExistingName::TakeNextFreeName, writing("new"));
        ASSERT_TRUE(got.has_value()) << c.what;
        EXPECT_EQ(*got, here.filePath("out (2).xlsx")) << c.what;
        EXPECT_EQ(contentOf(*got), "new") << c.what;
        const QFileInfo after(wanted);
        EXPECT_EQ(after.isSymLink(), before.isSymLink()) << c.what;
        EXPECT_EQ(after.isDir(), before.isDir()) << c.what;
        // The exact list also shows that no scratch folder stayed behind. A space sorts before a
        // dot, hence out (2).xlsx comes first.
        EXPECT_EQ(entries(here.path()), QStringList({"out (2).xlsx", "out.xlsx"})) << c.what;
    }
    // A write through the first link would have changed this workbook, and one through the
    // dangling link would have created nowhere.xlsx.
    EXPECT_EQ(contentOf(at("input.xls")), "the user's workbook");
    EXPECT_FALSE(QFileInfo::exists(at("nowhere.xlsx")));

    // Names are taken in turn, also without a suffix.
    const QString plain = at("results");
    // With results and results (2) taken, 3 is the next number. There is no suffix to keep at the
    // end, so the number follows the whole name.
    put(plain, "1");
    put(at("results (2)"), "2");
    EXPECT_EQ(write_whole_file(plain, AtExistingName::TakeNextFreeName, writing("3")), at("results (3)"));
}

TEST_F(WholeFile, ReplacingReplacesALinkNotItsTarget)
{
    if (!test::canMakeSymbolicLinks())
        GTEST_SKIP() << "no symbolic links can be made here";
    put(at("target.xls"), "keep me");
    ASSERT_TRUE(test::makeSymbolicLink(at("target.xls"), at("Setup.exe")));
    // The link itself gives way to a regular file of the same name; following it would have put
    // "installer" into target.xls.
    EXPECT_EQ(write_whole_file(at("Setup.exe"), AtExistingName::Replace, writing("installer")), at("Setup.exe"));
    EXPECT_FALSE(QFileInfo(at("Setup.exe")).isSymLink());
    EXPECT_EQ(contentOf(at("Setup.exe")), "installer");
    EXPECT_EQ(contentOf(at("target.xls")), "keep me");
    EXPECT_EQ(write_whole_file(at("Setup.exe"), AtExistingName::Replace, writing("newer")), at("Setup.exe"));
    EXPECT_EQ(contentOf(at("Setup.exe")), "newer");
}

TEST_F(WholeFile, AFailedOrDeclinedWriteLeavesNothing)
{
    // Writes before it returns false, so that there is a scratch file to clean up.
    const auto declining = [](const QString &scratch) {
        QFile f(scratch);
        f.open(QIODevice::WriteOnly);
        f.write("digest did not match");
        return false;
    };
    EXPECT_EQ(write_whole_file(at("a.txt"), AtExistingName::Replace, declining), std::nullopt);
    EXPECT_THROW(write_whole_file(at("b.txt"), AtExistingName::TakeNextFreeName,
                                  [](const QString &scratch) -> bool {
                                      QFile f(scratch);
                                      f.open(QIODevice::WriteOnly);
                                      f.write("half");
                                      throw Failure("stopped");
                                  }),
                 Failure);
    // Neither the wanted names nor a scratch folder remain, whether the writer returned false or
    // threw; in the second case its Failure still reaches the caller.
    EXPECT_EQ(entries(dir.path()), QStringList());
}

TEST_F(WholeFile, WhatCannotBeWrittenSaysWhy)
{
    // Replacing a folder, and a folder that does not exist.
    QDir().mkdir(at("Setup.exe"));
    const struct {
        QString wanted;
        const char *reason;
    } cases[] = {
        {at("Setup.exe"), "同名的是文件夹"},
        {at("missing/out.xlsx"), "无法在文件夹"},
    };
    for (const auto &c : cases) {
        try {
            write_whole_file(c.wanted, AtExistingName::Replace, writing("x"));
            ADD_FAILURE() << c.wanted.toStdString();
        } catch (const Failure &f) {
            EXPECT_TRUE(f.description().contains(QString::fromUtf8(c.reason))) << f.description().toStdString();
        }
    }
    // The refused writes left no scratch beside the folder, and the missing parent was not
    // created.
    EXPECT_EQ(entries(dir.path()), QStringList({"Setup.exe"}));
}

TEST_F(WholeFile, ALaterWriteRemovesTheScratchOfKilledWritesOnly)
{
    // Scratch folders as a killed write leaves them: its file half written,
    // its lock file no longer held.
    const auto scratch = [&](const QString &name, bool withLock) {
        const QString folder = at(QLatin1String(kScratchPrefix) + name);
        QDir().mkdir(folder);
        put(folder + "/file", "PK\x03\x04 half");
        if (withLock)
            put(folder + "/lock", "");
        return folder;
    };
    const QString killed = scratch("killed", true);
    const QString killedEarly = scratch("early", false); // killed before it took its lock
    const QString running = scratch("running", true);
    const QString young = scratch("young", true);
    const QString foreign = scratch("foreign", true);
    // A file that no write put there: the cleanup takes file and lock out of this folder but must
    // keep notes.txt, and with it the folder.
    put(foreign + "/notes.txt", "someone's");
    // young is left out: its lock is as free as that of killed, so its recent time alone keeps it.
    for (const QString &old : {killed, killedEarly, running, foreign})
        age(old);
    // Stays open through the next write, because the lock goes with the open file. running is as
    // old as killed, so the lock is what keeps it.
    QFile held(running + "/lock");
    ASSERT_TRUE(held.open(QIODevice::ReadWrite));
    ASSERT_TRUE(platform::try_lock_file(held));

    ASSERT_TRUE(write_whole_file(at("out.xlsx"), AtExistingName::TakeNextFreeName, writing("x")));
    EXPECT_EQ(entries(dir.path()),
              QStringList({QLatin1String(kScratchPrefix) + "foreign", QLatin1String(kScratchPrefix) + "running",
                           QLatin1String(kScratchPrefix) + "young", "out.xlsx"}));
    EXPECT_EQ(entries(foreign), QStringList({"notes.txt"}));
    EXPECT_EQ(entries(running), QStringList({"file", "lock"}));

    // Closing gives up the lock, which makes running an abandoned folder, old and unlocked. The
    // direct call then removes it without another write, while young still stays.
    held.close();
    remove_abandoned_scratch(dir.path());
    EXPECT_FALSE(QFileInfo::exists(running));
    EXPECT_TRUE(QFileInfo::exists(young));
}

} // namespace
