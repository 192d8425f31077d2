#pragma once

// What the benchmarks and the catalog tool share: memory figures of this process, running a
// task to its end on the event loop, and a probe of the event loop's longest stall.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <optional>

#include <qcoro/qcorotask.h>
#include <sys/resource.h>

namespace orvanel::bench {

// Resident memory now, in KiB.
inline long currentRssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// The most resident memory of this program image so far, in KiB (VmHWM). Unlike the rusage
// figure below it starts afresh at exec, so a child does not inherit its parent's peak.
inline long highWaterRssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// The most resident memory so far, in KiB (getrusage; on Linux it survives exec).
inline long peakRssKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs a task in an event loop until it ends; none when it failed (its text in `error`).
template<typename T> std::optional<T> await(QCoro::Task<T> task, QString *error = nullptr)
{
    std::optional<T> value;
    bool done = false;
    QEventLoop loop;
    auto drive = [&](QCoro::Task<T> t) -> QCoro::Task<> {
        try {
            value.emplace(co_await std::move(t));
        } catch (const std::exception &e) {
            if (error)
                *error = QString::fromUtf8(e.what());
        }
        done = true;
        loop.quit();
    };
    auto driver = drive(std::move(task));
    if (!done)
        loop.exec();
    return value;
}

// The same for a task without a value: true when it ended without failing.
inline bool awaitDone(QCoro::Task<> task, QString *error = nullptr)
{
    auto completed = [](QCoro::Task<> inner) -> QCoro::Task<bool> {
        co_await std::move(inner);
        co_return true;
    };
    return await(completed(std::move(task)), error).has_value();
}

// The longest gap between two ticks of a timer of `intervalMs` on the calling thread's loop.
class StallProbe {
public:
    explicit StallProbe(int intervalMs = 1)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(intervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (now - m_lastNs > m_longestNs) {
                m_longestNs = now - m_lastNs;
                m_longestEndNs = now;
            }
            if (now - m_lastNs > 16'000'000)
                ++m_overFrame;
            m_lastNs = now;
        });
    }
    void start()
    {
        m_clock.start();
        m_lastNs = 0;
        m_timer.start();
    }
    void stop()
    {
        m_timer.stop();
        // The stretch since the last tick counts too.
        m_longestNs = std::max(m_longestNs, m_clock.nsecsElapsed() - m_lastNs);
    }
    double longestMs() const { return m_longestNs / 1e6; }
    // The longest gap beyond the timer's own interval.
    double stallMs() const { return std::max(0.0, longestMs() - m_timer.interval()); }
    // When the longest stall ended, in ms after start().
    double longestEndMs() const { return m_longestEndNs / 1e6; }
    int overFrame() const { return m_overFrame; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_lastNs = 0;
    qint64 m_longestNs = 0;
    qint64 m_longestEndNs = 0;
    int m_overFrame = 0;
};

} // namespace orvanel::bench
