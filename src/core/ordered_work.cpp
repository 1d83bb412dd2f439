#include "ordered_work.h"

#include "memory_setup.h"
#include "stop.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace tabrix {

void BufferedSink::write(const QString &text, const Place &place)
{
    entries_.push_back({false, text, place});
}

void BufferedSink::endLine(const Place &place)
{
    entries_.push_back({true, QString(), place});
}

void BufferedSink::replayInto(ReportSink &sink)
{
    for (const Entry &e : entries_) {
        if (e.lineEnd)
            sink.endLine(e.place);
        else
            sink.write(e.text, e.place);
    }
    entries_.clear();
    entries_.shrink_to_fit();
}

namespace {
std::atomic<int> g_threads{0};
}

int run_threads()
{
    const int set = g_threads.load();
    return set > 0 ? set : int(std::max(1u, std::thread::hardware_concurrency()));
}

void set_run_threads(int threads)
{
    g_threads = std::max(0, threads);
}

namespace {

// Threads that take indexes in increasing order until none is left or
// `abandon` is set.
void runWorkers(int count, int threads, const std::function<void(int)> &work, const std::atomic<bool> &abandon)
{
    std::atomic<int> next{0};
    const std::atomic<bool> *stop = stop_request();
    const auto worker = [&] {
        const StopRequestScope scoped(stop);
        use_large_memory_pages_in_this_thread();
        for (int i = next++; i < count && !abandon.load(); i = next++)
            work(i);
    };
    std::vector<std::thread> pool;
    const int extra = std::min(threads, count) - 1;
    pool.reserve(std::size_t(std::max(0, extra)));
    for (int t = 0; t < extra; ++t)
        pool.emplace_back(worker);
    worker();
    for (std::thread &t : pool)
        t.join();
}

} // namespace

void for_each_index(int count, const std::function<void(int)> &work, int threads)
{
    std::vector<std::exception_ptr> failures(std::size_t(std::max(count, 0)));
    const std::atomic<bool> never{false};
    runWorkers(count, threads, [&](int i) {
        try {
            work(i);
        } catch (...) {
            failures[std::size_t(i)] = std::current_exception();
        }
    }, never);
    for (const std::exception_ptr &f : failures)
        if (f)
            std::rethrow_exception(f);
}

void run_in_order(ReportSink &sink, const std::vector<std::function<void(ReportSink &)>> &pieces, int threads)
{
    const int count = int(pieces.size());
    if (threads <= 1 || count <= 1) {
        for (const auto &piece : pieces)
            piece(sink);
        return;
    }

    struct Slot {
        BufferedSink buffer;
        std::exception_ptr failure;
        bool done = false;
    };
    std::vector<Slot> slots(pieces.size());
    std::mutex mutex;
    std::condition_variable finished;
    // Set once a piece has failed: the pieces after it are not shown, so
    // they need not start.
    std::atomic<bool> abandon{false};

    const auto runPiece = [&](int i) {
        Slot &slot = slots[std::size_t(i)];
        try {
            pieces[std::size_t(i)](slot.buffer);
        } catch (...) {
            slot.failure = std::current_exception();
            abandon = true;
        }
        const std::lock_guard<std::mutex> lock(mutex);
        slot.done = true;
        finished.notify_all();
    };

    // The calling thread shows the pieces in order while the workers run
    // them.
    std::exception_ptr failure;
    std::thread workers([&, stop = stop_request()] {
        const StopRequestScope scoped(stop);
        runWorkers(count, threads, runPiece, abandon);
        // Pieces never started (after a failure) count as done.
        const std::lock_guard<std::mutex> lock(mutex);
        for (Slot &slot : slots)
            slot.done = true;
        finished.notify_all();
    });
    for (Slot &slot : slots) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            finished.wait(lock, [&] { return slot.done; });
        }
        if (failure)
            continue;
        try {
            slot.buffer.replayInto(sink);
        } catch (...) {
            failure = std::current_exception();
            abandon = true;
        }
        if (slot.failure && !failure)
            failure = slot.failure;
    }
    workers.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace tabrix
