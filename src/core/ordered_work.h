#pragma once
// Runs independent pieces of a check run on the machine's cores while their
// report lines reach the sink exactly as a sequential run would write them:
// each piece writes into a buffer of its own, and the buffers are handed to
// the sink in the pieces' order. A piece's failure (or a stop) comes out
// when its turn comes, after the lines it wrote before it; the pieces after
// it are not shown.
#include "report.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace tabrix {

// Writes kept for later, with their places, in order.
class BufferedSink : public ReportSink {
public:
    void write(const QString &text, const Place &place) override;
    void endLine(const Place &place) override;
    // Hands every kept write to `sink` in order and forgets them.
    void replayInto(ReportSink &sink);

private:
    struct Entry {
        bool lineEnd;
        QString text;
        Place place;
    };
    std::vector<Entry> entries_;
};

// How many threads a run uses: the cores the process may use, at least one
// and at most four, unless set otherwise.
int run_threads();
// Sets the threads of later runs; 0 goes back to the number above. For
// benchmarks and tests that compare one core with all.
void set_run_threads(int threads);

// Runs `pieces` (each given the sink to write to) with up to `threads`
// threads and shows their writes in `sink` in order. With one thread the
// pieces run one after another on the calling thread, writing directly.
// Every thread takes over the caller's stop request.
//
// The pieces at the indexes `startFirst` start before the others, which
// start in order: a long piece started early keeps the threads busy
// together to the end instead of running alone last. The writes are shown
// in the pieces' order all the same, and a failure ends the run where it
// would in that order.
//
// `onTurn(i)`, when given, is called on the calling thread as piece i's
// turn to show comes (before its writes, and before waiting for it).
void run_in_order(ReportSink &sink, const std::vector<std::function<void(ReportSink &)>> &pieces,
                  int threads = run_threads(), const std::vector<int> &startFirst = {},
                  const std::function<void(int)> &onTurn = {});

// The indexes of `work` (an estimate of each piece's length), the longest
// first; equal ones in index order.
std::vector<int> largest_first(const std::vector<std::size_t> &work);

// Calls `work(i)` for i in [0, count) with up to `threads` threads, those in
// `startFirst` first; returns when all are done. The first failure in index
// order is thrown after all have ended. Every thread takes over the
// caller's stop request.
void for_each_index(int count, const std::function<void(int)> &work, int threads = run_threads(),
                    const std::vector<int> &startFirst = {});

// The threads of one check run, from its start to its end: every run of
// pieces that is made while it lives, on this thread or on the threads
// themselves, uses them instead of starting threads of its own, so the
// run's steps one after another keep the same threads. Made inside another
// (or for one thread) it does nothing. The threads take over the stop
// request of the thread that makes it.
class RunPool {
public:
    explicit RunPool(int threads = run_threads());
    ~RunPool();
    RunPool(const RunPool &) = delete;
    RunPool &operator=(const RunPool &) = delete;

private:
    struct Threads;
    std::unique_ptr<Threads> threads_;
};

// Waits until `ready()` holds, which other pieces of the run make true (it
// is asked again whenever a piece ends); meanwhile this thread runs queued
// pieces of the levels below its own. For a piece that must wait its turn
// for something that pieces running beside it hold.
void wait_in_run(const std::function<bool()> &ready);

} // namespace tabrix
