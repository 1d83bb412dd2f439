// The whole sample IDS folder, checked as a user checks it: the exact --raw
// output is committed, so that any change to any check shows here.
//
// After an intended change, write the new expectation with
//   TABRIX_UPDATE_EXPECTED=1 build/bin/test_sample_folder
// and review the difference in version control.
#include "check_run.h"
#include "ordered_work.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

const QString kExpectedFile = QStringLiteral("tests/expected/sample_ids.raw.txt");
// The folder's absolute path differs between machines; the expectation
// names it with this mark.
const QString kFolderMark = QStringLiteral("{SAMPLES}");

// The first line where two texts differ, for a readable failure.
QString firstDifference(const QString &expected, const QString &actual)
{
    const QStringList e = expected.split(QLatin1Char('\n'));
    const QStringList a = actual.split(QLatin1Char('\n'));
    for (int i = 0; i < std::max(e.size(), a.size()); ++i) {
        const QString el = i < e.size() ? e[i] : QStringLiteral("<none>");
        const QString al = i < a.size() ? a[i] : QStringLiteral("<none>");
        if (el != al)
            return QStringLiteral("line %1\nexpected: %2\nactual:   %3").arg(i + 1).arg(el, al);
    }
    return {};
}

} // namespace

TEST(SampleFolder, RawOutputIsTheCommittedExpectation)
{
    const QString folder = tabrix::test::sourcePath(QStringLiteral("samples/ids"));
    const tabrix::test::CliResult run = tabrix::test::runTabrixCheck({QStringLiteral("--raw"), folder});
    EXPECT_EQ(run.exitCode, 0);
    const QString actual = tabrix::test::withFolderMark(run.out, folder, kFolderMark);

    QFile file(tabrix::test::sourcePath(kExpectedFile));
    if (qEnvironmentVariableIsSet("TABRIX_UPDATE_EXPECTED")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(actual.toUtf8());
        GTEST_SKIP() << "wrote " << kExpectedFile.toStdString();
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << kExpectedFile.toStdString();
    const QString expected = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(actual == expected) << firstDifference(expected, actual).toStdString();
}

namespace {

// Records where the run stood, and how many lines had been written then.
class ProgressSink : public tabrix::test::RecordingSink {
public:
    QStringList steps;
    std::vector<int> linesBefore;
    void progress(const tabrix::RunProgress &p) override
    {
        steps << QStringLiteral("%1/%2 %3").arg(p.step).arg(p.steps).arg(p.forms.join(QLatin1Char('+')));
        linesBefore.push_back(int(lines().size()));
    }
};

} // namespace

TEST(SampleFolder, TheRunTellsWhichStepItIsAtBeforeEachStepsLines)
{
    const QString folder = tabrix::test::sourcePath(QStringLiteral("samples/ids"));
    const QStringList expected{"1/10 25",      "2/10 27.1", "3/10 27.2",  "4/10 27.3",  "5/10 27.4",
                               "6/10 27.1+27.2+27.3+27.4",   "7/10 30",    "8/10 31",    "9/10 29+30",
                               "10/10 30+31"};
    std::vector<int> sequential;
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        tabrix::set_run_threads(threads);
        ProgressSink sink;
        tabrix::check_run(sink, folder, tabrix::Scope{});
        tabrix::set_run_threads(0);
        EXPECT_EQ(sink.steps, expected);
        // Each step is told of where its banner would follow.
        const QStringList lines = sink.lines();
        for (const int before : sink.linesBefore)
            EXPECT_TRUE(lines.value(before).startsWith(QStringLiteral("=~"))) << before;
        if (threads == 1)
            sequential = sink.linesBefore;
        else
            EXPECT_EQ(sink.linesBefore, sequential) << "the same places whatever the threads";
    }

    // One workbook is one step, told once it is read.
    ProgressSink one;
    tabrix::check_run(one, folder + QStringLiteral("/30单_XX载荷数据包格式.xls"), tabrix::Scope{});
    EXPECT_EQ(one.steps, QStringList{"1/1 30"});
    EXPECT_EQ(one.linesBefore, std::vector<int>{1}) << "after the start line";
}
