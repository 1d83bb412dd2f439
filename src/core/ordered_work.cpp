#include "ordered_work.h"

#include "memory_setup.h"
#include "platform.h"
#include "stop.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>
#include <utility>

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
    // Reached only when the sink took every entry; releasing the storage here keeps shown pieces
    // from holding memory while later ones run.
    entries_.clear();
    entries_.shrink_to_fit();
}

namespace {

std::atomic<int> g_threads{0};

// A run's threads allocate all the time, and they share at most four of the
// C library's heaps (memory_setup.h). More threads than heaps mostly wait
// for each other's heap locks: on 13 cores a check with 13 threads took a
// fifth more processor time than with 4, no less clock and more memory.
constexpr int kMostRunThreads = 4;

} // namespace

int run_threads()
{
    const int set = g_threads.load();
    return set > 0 ? set : std::min(platform::allowed_core_count(), kMostRunThreads);
}

void set_run_threads(int threads)
{
    // Zero or a negative number returns to the hardware's thread count.
    g_threads = std::max(0, threads);
}

namespace {

// `startFirst`, then every other index below `count` in increasing order.
std::vector<int> startOrder(int count, const std::vector<int> &startFirst)
{
    std::vector<int> order;
    std::vector<bool> taken(std::size_t(std::max(count, 0)), false);
    // Duplicates and indexes out of range are dropped: count 4 with {2, 0, 2, 9} gives 2, 0, 1, 3.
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

// The threads of one run, shared by all its levels: the outermost call that
// runs pieces on several threads makes the pool, and the calls inside its
// pieces queue their pieces to it instead of starting threads of their own.
// A thread that waits runs queued pieces meanwhile, but only pieces deeper
// than the one it is in: those it waits for, or pieces of pieces. So a wait
// never starts unrelated outer work that it would then have to finish
// first, and the pieces it waits for can always run, if need be on the
// waiting thread itself.
class WorkerPool {
public:
    // `workers` threads besides the calling one, each with the caller's
    // stop request.
    explicit WorkerPool(int workers)
    {
        threads_.reserve(std::size_t(std::max(0, workers)));
        for (int t = 0; t < workers; ++t)
            threads_.emplace_back([this, stop = stop_request()] { serve(stop); });
    }

    ~WorkerPool()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            closing_ = true;
        }
        queued_.notify_all();
        for (std::thread &t : threads_)
            t.join();
    }

    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    // Queues `tasks`, one level below the piece this thread is in, in their
    // order ahead of the tasks queued before: the pieces of an inner level
    // finish the piece that waits for them before other pieces of the outer
    // level start. A task must not throw.
    void submit(std::vector<std::function<void()>> tasks)
    {
        std::vector<Task> queued;
        queued.reserve(tasks.size());
        for (std::function<void()> &t : tasks)
            queued.push_back({std::move(t), depth_ + 1});
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            queue_.insert(queue_.begin(), std::make_move_iterator(queued.begin()),
                          std::make_move_iterator(queued.end()));
        }
        queued_.notify_all();
        changed_.notify_all();
    }

    // Runs queued tasks below the current level on this thread until
    // `done()` holds. `done` is read under the pool's lock; a task's end is
    // announced under it, after the task has returned.
    void helpUntil(const std::function<bool()> &done)
    {
        const int level = depth_;
        std::unique_lock<std::mutex> lock(mutex_);
        while (!done()) {
            if (!runFirstBelow(level, lock)) {
                ++waiting_;
                changed_.wait(lock);
                --waiting_;
            }
        }
    }

    // The pool whose work this thread does, or null.
    static WorkerPool *current() { return current_; }

    // Makes `pool` the current one of this thread for as long as it lives.
    class Joined {
    public:
        explicit Joined(WorkerPool *pool) : saved_(current_) { current_ = pool; }
        ~Joined() { current_ = saved_; }
        Joined(const Joined &) = delete;
        Joined &operator=(const Joined &) = delete;

    private:
        WorkerPool *saved_;
    };

private:
    struct Task {
        std::function<void()> run;
        int depth; // 1 for the outermost call's pieces
    };

    void serve(const std::atomic<bool> *stop)
    {
        const StopRequestScope scoped(stop);
        const Joined joined(this);
        use_large_memory_pages_in_this_thread();
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            queued_.wait(lock, [&] { return closing_ || !queue_.empty(); });
            if (queue_.empty())
                return;
            runFirstBelow(0, lock);
        }
    }

    // Takes the first queued task deeper than `level` and runs it without
    // the lock; false when there is none.
    bool runFirstBelow(int level, std::unique_lock<std::mutex> &lock)
    {
        const auto found =
            std::find_if(queue_.begin(), queue_.end(), [&](const Task &t) { return t.depth > level; });
        if (found == queue_.end())
            return false;
        Task task = std::move(*found);
        queue_.erase(found);
        lock.unlock();
        const int saved = std::exchange(depth_, task.depth);
        task.run();
        depth_ = saved;
        task.run = nullptr;
        lock.lock();
        // Only threads that wait for pieces care that one has ended.
        if (waiting_ > 0)
            changed_.notify_all();
        return true;
    }

    static thread_local WorkerPool *current_;
    // The depth of the task this thread runs; 0 outside any.
    static thread_local int depth_;

    std::mutex mutex_;
    // Idle threads wait for tasks to be queued; threads inside a wait for
    // tasks to be queued or to end.
    std::condition_variable queued_;
    std::condition_variable changed_;
    int waiting_ = 0; // threads waiting on `changed_`
    std::deque<Task> queue_;
    bool closing_ = false;
    std::vector<std::thread> threads_;
};

thread_local int WorkerPool::depth_ = 0;
thread_local WorkerPool *WorkerPool::current_ = nullptr;

// Runs `work(i)` for the indexes of `order` on the run's pool (made here,
// with `threads` threads, when the calling thread has none), leaving out
// those that `skip` names when their turn comes. `ended(i)` is called on
// the thread that ran (or left out) `i`, and `wait(pool)` on the calling
// thread, which returns once all have ended. `work` must not throw.
void runOnPool(const std::vector<int> &order, int threads, const std::function<void(int)> &work,
               const std::function<bool(int)> &skip, const std::function<void(int)> &ended,
               const std::function<void(WorkerPool &)> &wait)
{
    std::vector<std::function<void()>> tasks;
    tasks.reserve(order.size());
    for (const int i : order) {
        tasks.push_back([&, i] {
            if (!skip(i))
                work(i);
            ended(i);
        });
    }
    WorkerPool *pool = WorkerPool::current();
    std::optional<WorkerPool> own;
    std::optional<WorkerPool::Joined> joined;
    if (!pool) {
        pool = &own.emplace(std::min(threads, int(order.size())) - 1);
        joined.emplace(pool);
    }
    pool->submit(std::move(tasks));
    wait(*pool);
}

} // namespace

std::vector<int> largest_first(const std::vector<std::size_t> &work)
{
    std::vector<int> order(work.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so equal sizes keep their order: {300, 0, 900, 0} gives 2, 0, 1, 3.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return work[std::size_t(a)] > work[std::size_t(b)]; });
    return order;
}

void for_each_index(int count, const std::function<void(int)> &work, int threads, const std::vector<int> &startFirst)
{
    std::vector<std::exception_ptr> failures(std::size_t(std::max(count, 0)));
    const auto guarded = [&](int i) {
        try {
            work(i);
        } catch (...) {
            failures[std::size_t(i)] = std::current_exception();
        }
    };
    if (threads <= 1 || count <= 1) {
        for (const int i : startOrder(count, startFirst))
            guarded(i);
    } else {
        std::atomic<int> left{count};
        runOnPool(startOrder(count, startFirst), threads, guarded, [](int) { return false; },
                  [&](int) { --left; }, [&](WorkerPool &pool) { pool.helpUntil([&] { return left == 0; }); });
    }
    for (const std::exception_ptr &f : failures)
        if (f)
            std::rethrow_exception(f);
}

struct RunPool::Threads {
    explicit Threads(int workers) : pool(workers), joined(&pool) {}
    WorkerPool pool;
    WorkerPool::Joined joined;
};

RunPool::RunPool(int threads)
{
    if (threads > 1 && !WorkerPool::current())
        threads_ = std::make_unique<Threads>(threads - 1);
}

RunPool::~RunPool() = default;

void wait_in_run(const std::function<bool()> &ready)
{
    if (WorkerPool *pool = WorkerPool::current()) {
        pool->helpUntil(ready);
        return;
    }
    while (!ready())
        std::this_thread::yield();
}

void run_in_order(ReportSink &sink, const std::vector<std::function<void(ReportSink &)>> &pieces, int threads,
                  const std::vector<int> &startFirst, const std::function<void(int)> &onTurn)
{
    const int count = int(pieces.size());
    const auto turn = [&](int i) {
        if (onTurn)
            onTurn(i);
    };
    if (threads <= 1 || count <= 1) {
        for (int i = 0; i < count; ++i) {
            turn(i);
            pieces[std::size_t(i)](sink);
        }
        return;
    }

    struct Slot {
        BufferedSink buffer;
        std::exception_ptr failure;
        std::atomic<bool> done{false};
    };
    std::vector<Slot> slots(pieces.size());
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
    };

    // The calling thread shows the pieces in order, and runs queued pieces
    // while the next one to show is not done.
    std::exception_ptr failure;
    const auto showInOrder = [&](WorkerPool &pool) {
        for (std::size_t i = 0; i < slots.size(); ++i) {
            Slot &slot = slots[i];
            if (!failure)
                turn(int(i));
            pool.helpUntil([&] { return slot.done.load(); });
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
    };
    runOnPool(startOrder(count, startFirst), threads, runPiece, [&](int i) { return i > firstFailed.load(); },
              [&](int i) { slots[std::size_t(i)].done = true; }, showInOrder);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace tabrix
