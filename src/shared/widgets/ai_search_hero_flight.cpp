/*
 * Keeps one start rectangle between launch() and the matching take().
 */
#include "ai_search_hero_flight.h"

namespace orvanel {

void AiSearchHeroFlight::launch(const QRectF &sceneRect, bool toTarget)
{
    m_rect = sceneRect;
    m_toTarget = toTarget;
    // An invalid rectangle also cancels a flight still waiting.
    m_pending = sceneRect.isValid();
    if (m_pending && !toTarget)
        Q_EMIT returning();
}

QRectF AiSearchHeroFlight::take(bool toTarget)
{
    // Asking for the wrong direction leaves the flight waiting.
    if (!m_pending || m_toTarget != toTarget)
        return {};
    m_pending = false;
    return m_rect;
}

} // namespace orvanel
