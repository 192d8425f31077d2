/*
 * Turns pointer enter and exit events into a hover state. pointerChanged picks the deferred or
 * immediate path, and both go through apply, which ignores an unchanged state.
 */
#include "glass_hover.h"

#include "shared/platform/window_frame_clock.h"

namespace orvanel {

GlassHover::GlassHover(QQuickItem *parent) : QQuickItem(parent) { }

void GlassHover::setDeferred(bool deferred)
{
    if (m_deferred == deferred)
        return;
    m_deferred = deferred;
    Q_EMIT deferredChanged();
}

FrameClock &GlassHover::frameClock() const
{
    return m_frameClock ? *m_frameClock : frameClockFor(this);
}

void GlassHover::apply(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    Q_EMIT hoveredChanged();
    Q_EMIT hoverChanged(hovered);
}

void GlassHover::pointerChanged(bool inside)
{
    // The callback may run after the control is destroyed; the guarded pointer is then null.
    QPointer<GlassHover> self(this);
    if (m_deferred) {
        frameClock().afterNextFrame([self, inside] {
            if (self)
                self->apply(inside);
        });
        return;
    }
    apply(inside);
    // Queued even when apply changed nothing, so these signals follow events, not state.
    frameClock().afterNextFrame([self, inside] {
        if (!self)
            return;
        if (inside)
            Q_EMIT self->hoverStart();
        else
            Q_EMIT self->hoverEnd();
    });
}

} // namespace orvanel
