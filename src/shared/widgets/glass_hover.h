#pragma once

// The hover state of a glass control. Deferred (pills, icon buttons): an enter or exit is
// applied once the next frame has been drawn, only when it changes the state and only while
// the control exists. Immediate (cards, dropdowns): the state changes in the event itself,
// and a card is told of every enter and exit once more after the next frame.

#include "core/utils/clock.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

class GlassHover : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool deferred READ isDeferred WRITE setDeferred NOTIFY deferredChanged)
    Q_PROPERTY(bool hovered READ isHovered NOTIFY hoveredChanged)

public:
    explicit GlassHover(QQuickItem *parent = nullptr);

    bool isDeferred() const { return m_deferred; }
    void setDeferred(bool deferred);
    bool isHovered() const { return m_hovered; }

    // The pointer entered (true) or left (false) the control.
    Q_INVOKABLE void pointerChanged(bool inside);
    // Tests: the clock that tells when the next frame has been drawn.
    void setFrameClock(FrameClock *clock) { m_frameClock = clock; }

Q_SIGNALS:
    void deferredChanged();
    void hoveredChanged();
    // Once per real change, after the state changed.
    void hoverChanged(bool hovered);
    // Immediate mode: after the frame that follows each enter (exit) event.
    void hoverStart();
    void hoverEnd();

private:
    FrameClock &frameClock() const;
    void apply(bool hovered);

    bool m_deferred = false;
    bool m_hovered = false;
    FrameClock *m_frameClock = nullptr;
};

} // namespace orvanel
