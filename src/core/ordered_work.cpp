#include "ordered_work.h"

#include "memory_setup.h"
#include "platform.h"
#include "stop.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <numeric>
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
    return set > 0 ? set : platform::allowed_core_count();
}

void set_run_threads(int threads)
{
    g_threads = std::max(0, threads);
}

namespace {

// `startFirst`, then every other index below `count` in increasing order.
std::vector<int> startOrder(int count, const std::vector<int> &startFirst)
{
    std::vector<int> order;
    std::vector<bool> taken(std::size_t(std::max(count, 0)), false);
    for (const int i : startFirst) {
        if (i >= 0 && i < count && !taken[std::size_t(i)]) {
            taken[std::size_t(i)] = true;
            order.push_back(i);
        }
    }
    for (int i = 0; i < count; ++i)
        if (!taken[std::size_t(i)])
            order.push_back(i);
    return order;
}

// Threads that take the indexes of `order` one after another until none is
// left, leaving out those that `skip` names when their turn comes.
void runWorkers(const std::vector<int> &order, int threads, const std::function<void(int)> &work,
                const std::function<bool(int)> &skip)
{
    const int count = int(order.size());
    std::atomic<int> next{0};
    const std::atomic<bool> *stop = stop_request();
    const auto worker = [&] {
        const StopRequestScope scoped(stop);
        use_large_memory_pages_in_this_thread();
        for (int i = next++; i < count; i = next++)
            if (!skip(order[std::size_t(i)]))
                work(order[std::size_t(i)]);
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

std::vector<int> largest_first(const std::vector<std::size_t> &work)
{
    std::vector<int> order(work.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return work[std::size_t(a)] > work[std::size_t(b)]; });
    return order;
}

void for_each_index(int count, const std::function<void(int)> &work, int threads, const std::vector<int> &startFirst)
{
    std::vector<std::exception_ptr> failures(std::size_t(std::max(count, 0)));
    runWorkers(startOrder(count, startFirst), threads, [&](int i) {
        try {
            work(i);
        } catch (...) {
            failures[std::size_t(i)] = std::current_exception();
        }
    }, [](int) { return false; });
    for (const std::exception_ptr &f : failures)
        if (f)
            std::rethrow_exception(f);
}

void run_in_order(ReportSink &sink, const std::vector<std::function<void(ReportSink &)>> &pieces, int threads,
                  const std::vector<int> &startFirst)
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
    // The first piece that has failed (or whose lines could not be shown):
    // the pieces after it are not shown, so those not started yet need not
    // start. Those before it still run.
    std::atomic<int> firstFailed{count};
    const auto noteFailure = [&](int i) {
        int seen = firstFailed.load();
        while (i < seen && !firstFailed.compare_exchange_weak(seen, i)) {
        }
    };

    const auto runPiece = [&](int i) {
        Slot &slot = slots[std::size_t(i)];
        try {
            pieces[std::size_t(i)](slot.buffer);
        } catch (...) {
            slot.failure = std::current_exception();
            noteFailure(i);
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
        runWorkers(startOrder(count, startFirst), threads, runPiece, [&](int i) { return i > firstFailed.load(); });
        // Pieces never started (after a failure) count as done.
        const std::lock_guard<std::mutex> lock(mutex);
        for (Slot &slot : slots)
            slot.done = true;
        finished.notify_all();
    });
    for (std::size_t i = 0; i < slots.size(); ++i) {
        Slot &slot = slots[i];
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
            noteFailure(int(i));
        }
        if (slot.failure && !failure)
            failure = slot.failure;
    }
    workers.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace tabrix
