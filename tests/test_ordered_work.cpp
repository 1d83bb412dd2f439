// Pieces of a run on several threads, started in a chosen order: their lines
// still come out in the pieces' order, and a failure ends the output where a
// sequential run would end it.
#include "errors.h"
#include "ordered_work.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace tabrix;
using tabrix::test::RecordingSink;

namespace {

using Pieces = std::vector<std::function<void(ReportSink &)>>;

// Pieces that each write one line "piece i"; the piece at `failing` (if
// any) fails after writing its line. Each piece notes that it ran.
Pieces numberedPieces(int count, int failing, std::vector<std::atomic<bool>> &ran)
{
    // The flags in ran are captured by reference and have to outlive the pieces, while i and
    // failing are copied because both are gone once this function returns.
    Pieces pieces;
    for (int i = 0; i < count; ++i) {
        pieces.push_back([i, failing, &ran](ReportSink &sink) {
            ran[std::size_t(i)] = true;
            // The line goes out before the throw, so a failing piece's own line belongs to the
            // expected output.
            sink.line(QStringLiteral("piece %1").arg(i));
            if (i == failing)
                throw Failure(QStringLiteral("piece %1 failed").arg(i));
        });
    }
    return pieces;
}

QStringList numberedLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("piece %1").arg(i);
    return lines;
}

} // namespace

TEST(RunInOrder, LinesInPieceOrderWhateverStartsFirst)
{
    struct Case {
        const char *what;
        std::vector<int> startFirst;
        int failing; // -1: none
    };
    const Case cases[] = {
        {"in order", {}, -1},
        {"last pieces first", {5, 4}, -1},
        {"indexes out of range and repeated are passed over", {9, -1, 2, 2}, -1},
        {"failure started first: the pieces before it still run and show",
         {3}, 3},
        {"failure in order", {}, 2},
        {"failure after the pieces started first", {5, 0}, 1},
    };
    for (const Case &c : cases) {
        for (const int threads : {1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << c.what << ", threads " << threads);
            // Flags are atomic because pieces may set them from different threads; fresh ones for
            // each run keep earlier runs from showing through.
            std::vector<std::atomic<bool>> ran(6);
            RecordingSink sink;
            QString failure;
            try {
                run_in_order(sink, numberedPieces(6, c.failing, ran), threads, c.startFirst);
            } catch (const Failure &f) {
                failure = f.description();
            }
            // The failing piece counts as shown: a failure at 3 leaves four lines, 0 to 3. Whether
            // later pieces ran is left unchecked, since one started early or on another thread may
            // have run although its line must not appear.
            const int shown = c.failing < 0 ? 6 : c.failing + 1;
            EXPECT_EQ(sink.lines(), numberedLines(shown));
            EXPECT_EQ(failure, c.failing < 0 ? QString() : QStringLiteral("piece %1 failed").arg(c.failing));
            for (int i = 0; i < shown; ++i)
                EXPECT_TRUE(ran[std::size_t(i)]) << i;
        }
    }
}

// A failure does not stop the rest: all five indexes are called once. With 4 and 3 started first,
// index 3 can fail before index 1, yet the failure handed on must be that of index 1.
TEST(ForEachIndex, EveryIndexOnceAndTheFirstFailureInIndexOrder)
{
    for (const int threads : {1, 2}) {
        std::vector<std::atomic<int>> calls(5);
        QString failure;
        try {
            for_each_index(5, [&](int i) {
                ++calls[std::size_t(i)];
                if (i == 1 || i == 3)
                    throw Failure(QStringLiteral("index %1").arg(i));
            }, threads, {4, 3});
        } catch (const Failure &f) {
            failure = f.description();
        }
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(calls[std::size_t(i)], 1) << i;
        EXPECT_EQ(failure, QStringLiteral("index 1")) << threads;
    }
}

TEST(LargestFirst, DescendingWithTiesInIndexOrder)
{
    // Indexes 1 and 3 both hold 9 and keep their order, then come 4, 0 and 2 with sizes 4, 3 and
    // 0. The result is a list of indexes, the form that the start orders above have.
    EXPECT_EQ(largest_first({3, 9, 0, 9, 4}), (std::vector<int>{1, 3, 4, 0, 2}));
    EXPECT_EQ(largest_first({}), std::vector<int>{});
}
