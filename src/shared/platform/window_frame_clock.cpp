/*
 * Runs callbacks after a window's frame, or from the event loop for items without a window.
 * afterNextFrame() requests a frame and waits for its swap; afterFrameTime() requests none and
 * runs at the next swap or after 16 ms, whichever comes first.
 */
#include "window_frame_clock.h"

#include <QQuickItem>
#include <QTimer>

namespace orvanel {
namespace {

FrameClock *g_override = nullptr;

// Used by items not (yet) in a window: the next turn of the event loop.
class EventLoopFrameClock final : public FrameClock {
public:
    void afterNextFrame(std::function<void()> fn) override { QTimer::singleShot(0, std::move(fn)); }
};

} // namespace

WindowFrameClock::WindowFrameClock(QQuickWindow *window) : QObject(window), m_window(window)
{
    // Queued: the callbacks run on the UI thread once the frame is on screen.
    connect(window, &QQuickWindow::frameSwapped, this, &WindowFrameClock::onFrameSwapped, Qt::QueuedConnection);
    m_frameTime.setSingleShot(true);
    m_frameTime.setInterval(16);
    connect(&m_frameTime, &QTimer::timeout, this, &WindowFrameClock::runWaiting);
}

void WindowFrameClock::afterNextFrame(std::function<void()> fn)
{
    m_pending.push_back(std::move(fn));
    // frameSwapped comes only when something is drawn, so an idle window would never run the
    // callback without this.
    if (m_window)
        m_window->update();
}

void WindowFrameClock::afterFrameTime(std::function<void()> fn)
{
    m_waiting.push_back(std::move(fn));
    // A running timer is not restarted, so later callbacks cannot push back earlier ones.
    if (!m_frameTime.isActive())
        m_frameTime.start();
}

void WindowFrameClock::onFrameSwapped()
{
    // The list is emptied before the calls, so a callback that registers again waits for the
    // following frame.
    auto pending = std::move(m_pending);
    m_pending.clear();
    for (auto &fn : pending)
        fn();
    runWaiting();
}

void WindowFrameClock::runWaiting()
{
    // Stopped before the callbacks run, so one that registers again starts a fresh interval.
    m_frameTime.stop();
    auto waiting = std::move(m_waiting);
    m_waiting.clear();
    for (auto &fn : waiting)
        fn();
}

WindowFrameClock &WindowFrameClock::of(QQuickWindow *window)
{
    // The clock is the window's child, so each window reuses one and destroys it with itself.
    if (auto *existing = window->findChild<WindowFrameClock *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new WindowFrameClock(window);
}

FrameClock &frameClockFor(const QQuickItem *item)
{
    if (g_override)
        return *g_override;
    if (item && item->window())
        return WindowFrameClock::of(item->window());
    static EventLoopFrameClock loop;
    return loop;
}

void afterFrameTime(FrameClock &clock, std::function<void()> fn)
{
    if (auto *window = dynamic_cast<WindowFrameClock *>(&clock))
        window->afterFrameTime(std::move(fn));
    else
        clock.afterNextFrame(std::move(fn));
}

void setFrameClockOverride(FrameClock *clock)
{
    g_override = clock;
}

} // namespace orvanel
