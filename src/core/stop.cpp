/*
 * Keeps a per-thread pointer to the run's stop flag: scopes set it and put the previous one back,
 * stop points read it and throw.
 */
#include "stop.h"

namespace tabrix {

namespace {
thread_local const std::atomic<bool> *tl_stop = nullptr;
}

void stop_point()
{
    if (tl_stop && tl_stop->load(std::memory_order_relaxed))
        throw RunStopped{};
}

const std::atomic<bool> *stop_request()
{
    return tl_stop;
}

StopRequestScope::StopRequestScope(const std::atomic<bool> *stop) : saved_(tl_stop)
{
    tl_stop = stop;
}

StopRequestScope::~StopRequestScope()
{
    tl_stop = saved_;
}

} // namespace tabrix
