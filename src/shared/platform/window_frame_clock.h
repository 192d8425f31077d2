#pragma once

// "After the next frame" for items in a window: callbacks run once the window has swapped its
// next frame (an update is requested so that one comes). "After a frame's time" asks for none:
// its callbacks run after the next swap or 16 ms, whichever comes first, so background steps
// that only make room for the interface do not redraw a still window. Tests install a
// FakeFrameClock.

#include "core/utils/clock.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

#include <functional>
#include <vector>

namespace orvanel {

class WindowFrameClock final : public QObject, public FrameClock {
    Q_OBJECT

public:
    explicit WindowFrameClock(QQuickWindow *window);
    void afterNextFrame(std::function<void()> fn) override;
    void afterFrameTime(std::function<void()> fn);

    // The window's clock, made on first use and owned by the window.
    static WindowFrameClock &of(QQuickWindow *window);

private:
    void onFrameSwapped();
    void runWaiting();

    QPointer<QQuickWindow> m_window;
    std::vector<std::function<void()>> m_pending;
    std::vector<std::function<void()>> m_waiting; // afterFrameTime's
    QTimer m_frameTime;
};

// The clock for `item`: the installed override, else its window's; without either the
// callbacks run on the next turn of the event loop.
FrameClock &frameClockFor(const QQuickItem *item);
// A window clock's afterFrameTime; any other clock's next frame (a test's fake frames).
void afterFrameTime(FrameClock &clock, std::function<void()> fn);
// Replaces the clock of every item (tests); null removes the override.
void setFrameClockOverride(FrameClock *clock);

} // namespace orvanel
