/*
 * Fills the item with a vertical gradient whose stops ColorExtractor derives from the ambient
 * colour; a changed colour schedules a repaint.
 */
#include "ambient_fade_overlay.h"

#include "core/color/color_extractor.h"

#include <QLinearGradient>
#include <QPainter>

namespace orvanel {

AmbientFadeOverlay::AmbientFadeOverlay(QQuickItem *parent) : QQuickPaintedItem(parent) { }

void AmbientFadeOverlay::setAmbient(const QColor &ambient)
{
    if (m_ambient == ambient)
        return;
    m_ambient = ambient;
    Q_EMIT ambientChanged();
    update();
}

void AmbientFadeOverlay::paint(QPainter *painter)
{
    // An unset property holds an invalid QColor, which is passed on as no colour, not as black.
    const std::optional<QColor> ambient = m_ambient.isValid() ? std::optional<QColor>(m_ambient) : std::nullopt;
    QLinearGradient gradient(QPointF(width() / 2, 0), QPointF(width() / 2, height()));
    gradient.setStops(ColorExtractor::backdropFadeOverlayForAmbient(ambient));
    painter->fillRect(QRectF(0, 0, width(), height()), gradient);
}

} // namespace orvanel
