#pragma once
// The event loop's heartbeat for the window benchmarks: a timer that beats
// every 5 ms while the loop runs. A gap between beats is time in which the
// window could not have answered input, so the longest gap is how long a key
// press could have waited.
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <utility>

namespace tabrix::bench {

class Heartbeat {
public:
    // `beat` runs at every beat with the milliseconds since start().
    explicit Heartbeat(std::function<void(qint64 nowMs)> beat)
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, beat = std::move(beat)] {
            const qint64 now = clock_.elapsed();
            longestPauseMs_ = std::max(longestPauseMs_, now - lastBeatMs_);
            lastBeatMs_ = now;
            beat(now);
        });
    }

    void start()
    {
        clock_.start();
        lastBeatMs_ = 0;
        timer_.start();
    }
    // Milliseconds since start(); safe to read from another thread.
    qint64 elapsedMs() const { return clock_.elapsed(); }
    qint64 longestPauseMs() const { return longestPauseMs_; }

private:
    QElapsedTimer clock_;
    QTimer timer_;
    qint64 lastBeatMs_ = 0;
    qint64 longestPauseMs_ = 0;
};

} // namespace tabrix::bench
