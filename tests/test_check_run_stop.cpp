// A check run asked to stop ends quietly at the dispatcher's next stop
// point; the running version comes from the release history.
#include "check_run.h"
#include "test_support.h"
#include "version.h"

#include <gtest/gtest.h>

using namespace tabrix;

TEST(CheckRunStop, AStoppedRunEndsQuietlyBeforeItsNextWorkbook)
{
    const QString samples = test::sourcePath("samples/ids");
    test::RecordingSink whole;
    std::atomic<bool> keepGoing{false};
    ASSERT_EQ(check_run(whole, samples, Scope{}, keepGoing), CheckRunEnd::Completed);

    // Asked to stop from the first workbook on: the folder listing is
    // written, then the run ends without a failure line or closing line.
    test::RecordingSink stopped;
    std::atomic<bool> stop{true};
    EXPECT_EQ(check_run(stopped, samples, Scope{}, stop), CheckRunEnd::Stopped);
    const QStringList lines = stopped.lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_LT(lines.size(), whole.lines().size());
    EXPECT_EQ(lines, whole.lines().mid(0, lines.size())) << "a stopped run writes a prefix of the whole run";
    EXPECT_TRUE(stopped.failure().isEmpty());
    for (const QString &line : lines)
        EXPECT_FALSE(line.contains(QStringLiteral("正在处理"))) << line.toStdString();

    // The flag is the run's own: a later run on the same thread runs whole.
    test::RecordingSink again;
    EXPECT_EQ(check_run(again, samples, Scope{}), CheckRunEnd::Completed);
    EXPECT_EQ(again.lines(), whole.lines());
}

TEST(ReleaseHistory, TheRunningVersionIsTheLastReleaseLine)
{
    struct Case {
        const char *history;
        const char *version;
    };
    const Case cases[] = {
        {"\nrelease 1.0: a\nrelease 1.1: b\n", "1.1"},
        {"\nrelease 1.0: a\nrelease 2.0: b: c\n    continued: note\n", "2.0"},
        {"\nrelease 3.0: only\n", "3.0"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(versionFromHistory(QString::fromUtf8(c.history)), QString::fromUtf8(c.version)) << c.history;
    EXPECT_EQ(programVersion(), "7.05");
    EXPECT_TRUE(releaseHistory().startsWith('\n'));
    EXPECT_TRUE(releaseHistory().endsWith('\n'));
}
