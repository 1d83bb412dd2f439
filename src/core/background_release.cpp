#include "background_release.h"

#include "workbook.h"

#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace tabrix {

namespace {

class Releaser {
public:
    // Queues `workbook` for the releasing thread, started on first use.
    // Without a thread (the system refused one) or room in the queue, it is
    // freed here. Called from a deleter, so it never throws.
    void release(const Workbook *workbook) noexcept
    {
        std::unique_lock<std::mutex> lock(mutex_);
        bool queued = false;
        if (keeping_) {
            try {
                kept_.push_back(workbook);
                return;
            } catch (const std::bad_alloc &) {
            }
        }
        if (started_ || start()) {
            try {
                queue_.push_back(workbook);
                queued = true;
            } catch (const std::bad_alloc &) {
            }
        }
        lock.unlock();
        if (queued)
            queued_.notify_one();
        else
            freeNow(workbook);
    }

    void keepUntilExit()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        keeping_ = true;
    }

    void waitUntilIdle()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        idle_.wait(lock, [this] { return queue_.empty() && !freeing_; });
    }

private:
    // Called with the mutex held.
    bool start()
    {
        try {
            std::thread([this] { serve(); }).detach();
        } catch (...) { // no thread (std::system_error) or no memory for one
            return false;
        }
        started_ = true;
        return true;
    }

    static void freeNow(const Workbook *workbook) { delete workbook; }

    [[noreturn]] void serve()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            queued_.wait(lock, [this] { return !queue_.empty(); });
            std::vector<const Workbook *> batch;
            batch.swap(queue_);
            freeing_ = true;
            lock.unlock();
            for (const Workbook *workbook : batch)
                freeNow(workbook);
            lock.lock();
            freeing_ = false;
            if (queue_.empty())
                idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable idle_;
    std::vector<const Workbook *> queue_;
    bool started_ = false;
    bool freeing_ = false;
    bool keeping_ = false;
    std::vector<const Workbook *> kept_; // until the process ends
};

// Never destroyed: the releasing thread may still be at work while the
// process ends.
Releaser &releaser()
{
    static Releaser *const instance = new Releaser;
    return *instance;
}

} // namespace

std::shared_ptr<const Workbook> share_workbook(Workbook &&workbook)
{
    return std::shared_ptr<const Workbook>(new Workbook(std::move(workbook)),
                                           [](const Workbook *wb) { releaser().release(wb); });
}

void keep_released_workbooks_until_exit()
{
    releaser().keepUntilExit();
}

void wait_for_released_workbooks()
{
    releaser().waitUntilIdle();
}

} // namespace tabrix
