// Pieces of a run on several threads, started in a chosen order: their lines
// still come out in the pieces' order, and a failure ends the output where a
// sequential run would end it.
#include "errors.h"
#include "ordered_work.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <numeric>
#include <set>
#include <thread>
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
            std::vector<std::atomic<bool>> ran(6);
            RecordingSink sink;
            QString failure;
            // Each piece's turn comes on the calling thread just before its
            // lines: when all the lines before it have shown.
            std::vector<int> linesAtTurn;
            try {
                run_in_order(sink, numberedPieces(6, c.failing, ran), threads, c.startFirst,
                             [&](int i) { linesAtTurn.push_back(i == int(sink.lines().size()) ? i : -1); });
            } catch (const Failure &f) {
                failure = f.description();
            }
            const int shown = c.failing < 0 ? 6 : c.failing + 1;
            std::vector<int> turns(static_cast<std::size_t>(shown));
            std::iota(turns.begin(), turns.end(), 0);
            EXPECT_EQ(linesAtTurn, turns) << "no turn after a failure";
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

namespace {

// Counts the pieces running at once and the threads that ran them.
struct Concurrency {
    std::mutex mutex;
    std::set<std::thread::id> threads;
    int running = 0;
    int most = 0;

    void enter()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        threads.insert(std::this_thread::get_id());
        most = std::max(most, ++running);
    }
    void leave()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        --running;
    }
};

// Outer pieces "o" that each run four inner pieces "o.i" in order; the inner
// piece named `failing` (if any) fails after its line.
Pieces nestedPieces(int outer, const QString &failing, Concurrency &seen)
{
    Pieces pieces;
    for (int o = 0; o < outer; ++o) {
        pieces.push_back([o, failing, &seen](ReportSink &sink) {
            sink.line(QStringLiteral("%1").arg(o));
            Pieces inner;
            for (int i = 0; i < 4; ++i) {
                inner.push_back([o, i, failing, &seen](ReportSink &out) {
                    seen.enter();
                    const QString name = QStringLiteral("%1.%2").arg(o).arg(i);
                    out.line(name);
                    // Long enough for the other threads to take pieces meanwhile.
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    seen.leave();
                    if (name == failing)
                        throw Failure(QStringLiteral("%1 failed").arg(name));
                });
            }
            // Asks for more threads than the outer run has: the run's threads
            // serve the inner pieces.
            run_in_order(sink, inner, 8);
        });
    }
    return pieces;
}

} // namespace

// Pieces that run pieces of their own share the run's threads: never more
// pieces at once than the outer run has threads, every line in sequential
// order, and a failure inside ends the output where a sequential run would.
TEST(RunInOrder, NestedRunsShareTheOuterThreadsAndKeepTheOrder)
{
    struct Case {
        const char *what;
        QString failing;
        QStringList lines;
    };
    const QStringList all = {"0", "0.0", "0.1", "0.2", "0.3", "1", "1.0", "1.1", "1.2", "1.3",
                             "2", "2.0", "2.1", "2.2", "2.3", "3", "3.0", "3.1", "3.2", "3.3"};
    const Case cases[] = {
        {"no failure", QString(), all},
        {"an inner piece fails", QStringLiteral("1.2"), all.mid(0, all.indexOf("1.2") + 1)},
        {"the last inner piece of the last outer piece fails", QStringLiteral("3.3"), all},
    };
    for (const Case &c : cases) {
        for (const int threads : {2, 3}) {
            SCOPED_TRACE(testing::Message() << c.what << ", threads " << threads);
            Concurrency seen;
            RecordingSink sink;
            QString failure;
            try {
                run_in_order(sink, nestedPieces(4, c.failing, seen), threads, {3});
            } catch (const Failure &f) {
                failure = f.description();
            }
            EXPECT_EQ(sink.lines(), c.lines);
            EXPECT_EQ(failure, c.failing.isEmpty() ? QString() : c.failing + " failed");
            EXPECT_LE(seen.most, threads);
            EXPECT_LE(int(seen.threads.size()), threads);
        }
    }
}

// An index's work may run pieces in order itself, on the same threads.
TEST(ForEachIndex, WorkThatRunsPiecesInOrderSharesTheThreads)
{
    Concurrency seen;
    std::vector<QStringList> lines(3);
    for_each_index(3, [&](int i) {
        RecordingSink sink;
        run_in_order(sink, nestedPieces(2, QString(), seen), 8);
        lines[std::size_t(i)] = sink.lines();
    }, 2);
    for (const QStringList &l : lines)
        EXPECT_EQ(l, (QStringList{"0", "0.0", "0.1", "0.2", "0.3", "1", "1.0", "1.1", "1.2", "1.3"}));
    EXPECT_LE(seen.most, 2);
    EXPECT_LE(int(seen.threads.size()), 2);
}

// Run by CTest under `taskset` as well, with the number of processors it
// allows in TABRIX_ALLOWED_CORES: a run limited that way starts no more
// threads than it may use (the machine's count would be larger).
TEST(RunThreads, FollowTheProcessorsTheProcessMayUse)
{
    const QByteArray allowed = qgetenv("TABRIX_ALLOWED_CORES");
    if (allowed.isEmpty())
        GTEST_SKIP() << "only under taskset";
    EXPECT_EQ(run_threads(), allowed.toInt());
    set_run_threads(3);
    EXPECT_EQ(run_threads(), 3);
    set_run_threads(0);
    EXPECT_EQ(run_threads(), allowed.toInt());
}

// A thread that waits for the pieces of its own piece runs only those (or
// pieces inside them) meanwhile: never another piece of the outer run,
// which would hold up the piece it is in until that one has ended too.
TEST(RunInOrder, AWaitingThreadRunsOnlyPiecesOfTheLevelsBelow)
{
    thread_local bool waitingForInnerPieces = false;
    std::atomic<int> startedWhileWaiting{0};
    for (const int threads : {2, 3}) {
        Pieces outer;
        for (int o = 0; o < 6; ++o) {
            outer.push_back([&, o](ReportSink &sink) {
                if (waitingForInnerPieces)
                    ++startedWhileWaiting;
                sink.line(QString::number(o));
                Pieces inner;
                for (int i = 0; i < 3; ++i) {
                    inner.push_back([](ReportSink &) { std::this_thread::sleep_for(std::chrono::milliseconds(2)); });
                }
                waitingForInnerPieces = true;
                run_in_order(sink, inner, threads);
                waitingForInnerPieces = false;
            });
        }
        RecordingSink sink;
        run_in_order(sink, outer, threads);
        EXPECT_EQ(sink.lines(), (QStringList{"0", "1", "2", "3", "4", "5"}));
    }
    EXPECT_EQ(startedWhileWaiting, 0);
}

// A piece may wait for what pieces beside it give back; the wait runs the
// waiting piece's own inner pieces meanwhile, so it ends even when every
// thread of the run waits at once.
TEST(WaitInRun, WaitsForWhatOtherPiecesGiveBack)
{
    for (const int threads : {1, 2, 4}) {
        std::atomic<int> tokens{1};
        std::atomic<int> most{0};
        std::atomic<int> holding{0};
        for_each_index(8, [&](int) {
            wait_in_run([&] {
                int t = tokens.load();
                while (t > 0)
                    if (tokens.compare_exchange_weak(t, t - 1))
                        return true;
                return false;
            });
            most = std::max(most.load(), ++holding);
            // Inner pieces of the holder: the waiting threads help with them.
            RecordingSink sink;
            Pieces inner(4, [](ReportSink &out) { out.line(QStringLiteral("x")); });
            run_in_order(sink, inner, threads);
            EXPECT_EQ(sink.lines().size(), 4);
            --holding;
            ++tokens;
        }, threads);
        EXPECT_EQ(most, 1) << threads;
    }
}

namespace {

// Threads that have done work, counted once each: a thread's own copy of
// this marker is made when the thread first runs a piece.
std::atomic<int> threadsThatWorked{0};
void noteThisThread()
{
    thread_local const bool counted = (++threadsThatWorked, true);
    (void)counted;
}

} // namespace

// While a run's threads are kept, runs of pieces one after another (and
// inside one another) all use them: no more threads than the run has ever
// do work, where each run would otherwise start threads of its own.
TEST(RunPool, RunsOneAfterAnotherKeepTheSameThreads)
{
    noteThisThread();
    const int before = threadsThatWorked;
    {
        const RunPool threads(3);
        for (int round = 0; round < 4; ++round) {
            RecordingSink sink;
            Pieces pieces(6, [](ReportSink &out) {
                noteThisThread();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                for_each_index(3, [](int) { noteThisThread(); }, 3);
                out.line(QStringLiteral("x"));
            });
            run_in_order(sink, pieces, 3);
            EXPECT_EQ(sink.lines().size(), 6);
            for_each_index(5, [](int) { noteThisThread(); }, 3);
        }
    }
    // The calling thread and the run's two others.
    EXPECT_LE(threadsThatWorked - before, 2);
}
