/*
 * Feeds the recording sink one whole line and one line built from pieces, then compares the lines
 * it returns.
 */
#include "test_support.h"

#include <gtest/gtest.h>

using tabrix::test::RecordingSink;

TEST(RecordingSink, SplitsReportLinesAtLineEndWrites)
{
    RecordingSink sink;
    sink.line(QStringLiteral("A"));
    sink.piece(QStringLiteral("x"));
    sink.piece(QStringLiteral(" "));
    sink.piece(QStringLiteral("y"));
    sink.endPiecedLine();
    EXPECT_EQ(sink.lines(), (QStringList{"A", "x y"}));
}
