#include "test_support.h"

#include <gtest/gtest.h>

using tabrix::test::RecordingSink;

TEST(RecordingSink, SplitsReportLinesAtLineEndWrites)
{
    RecordingSink sink;
    sink.line(QStringLiteral("A"));
    sink.write(QStringLiteral("x"));
    sink.write(QStringLiteral(" "));
    sink.write(QStringLiteral("y"));
    sink.write(QStringLiteral("\n"));
    EXPECT_EQ(sink.lines(), (QStringList{"A", "x y"}));
}
