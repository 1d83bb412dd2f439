#pragma once
// Cooperative stop of a check run: the window asks a run to stop, and the
// run ends at its next stop point. Checks that walk many sheets call
// `stop_point` between them; the dispatchers call it between steps.
#include <atomic>

namespace tabrix {

// Thrown at a stop point of a run whose stop was requested. Deliberately not
// a std::exception, so that no handler for failures takes it.
struct RunStopped {};

// Throws RunStopped when the check run on this thread was asked to stop;
// does nothing outside such a run.
void stop_point();

// The stop request of the check run on this thread, or null.
const std::atomic<bool> *stop_request();

// Makes `stop` the stop request of this thread for as long as it lives: the
// run's own thread, and each worker thread that does part of the run.
class StopRequestScope {
public:
    explicit StopRequestScope(const std::atomic<bool> *stop);
    ~StopRequestScope();
    StopRequestScope(const StopRequestScope &) = delete;
    StopRequestScope &operator=(const StopRequestScope &) = delete;

private:
    const std::atomic<bool> *saved_;
};

} // namespace tabrix
