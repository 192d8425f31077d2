#pragma once

// "After the next frame" for items in a window: callbacks run once the window has swapped its
// next frame (an update is requested so that one comes). Tests install a FakeFrameClock.

#include "core/utils/clock.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

#include <functional>
#include <vector>

namespace orvanel {

class WindowFrameClock final : public QObject, public FrameClock {
    Q_OBJECT

public:
    explicit WindowFrameClock(QQuickWindow *window);
    void afterNextFrame(std::function<void()> fn) override;

    // The window's clock, made on first use and owned by the window.
    static WindowFrameClock &of(QQuickWindow *window);

private:
    void onFrameSwapped();

    QPointer<QQuickWindow> m_window;
    std::vector<std::function<void()>> m_pending;
};

// The clock for `item`: the installed override, else its window's; without either the
// callbacks run on the next turn of the event loop.
FrameClock &frameClockFor(const QQuickItem *item);
// Replaces the clock of every item (tests); null removes the override.
void setFrameClockOverride(FrameClock *clock);

} // namespace orvanel
