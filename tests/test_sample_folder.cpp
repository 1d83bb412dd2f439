// The whole sample IDS folder, checked as a user checks it: the exact --raw
// output is committed, so that any change to any check shows here.
//
// After an intended change, write the new expectation with
//   TABRIX_UPDATE_EXPECTED=1 build/bin/test_sample_folder
// and review the difference in version control.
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
    const QString folder = QDir::toNativeSeparators(tabrix::test::sourcePath(QStringLiteral("samples/ids")));
    const tabrix::test::CliResult run = tabrix::test::runTabrixCheck({QStringLiteral("--raw"), folder});
    EXPECT_EQ(run.exitCode, 0);
    QString actual = run.out;
    actual.replace(folder, kFolderMark);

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
