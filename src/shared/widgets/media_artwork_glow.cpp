/*
 * Finds a glow colour for an artwork URL and serves it as two translucent shadow colours. A new
 * picture queues a prefetch for the next frame. Hovering runs prepareGlowColor, which uses a
 * cached colour at once or starts the delay; onDelayElapsed then checks the cache again before
 * runLoad extracts. m_pendingLoad holds the number of the load whose result still counts, so
 * zeroing it disowns a running load without cancelling it.
 */
#include "media_artwork_glow.h"

#include "core/preferences/color_extractor_switch.h"
#include "core/utils/async.h"
#include "shared/platform/window_frame_clock.h"

namespace orvanel {

MediaArtworkGlowState::MediaArtworkGlowState(QQuickItem *parent)
    : QQuickItem(parent), m_retryTimer(std::make_unique<ClockTimer>())
{
}

void MediaArtworkGlowState::setClock(Clock *clock)
{
    m_retryTimer = std::make_unique<ClockTimer>(clock ? *clock : Clock::system());
}

ArtworkColorExtractor &MediaArtworkGlowState::extractor() const
{
    return m_extractor ? *m_extractor : artworkColorExtractor();
}

FrameClock &MediaArtworkGlowState::frameClock() const
{
    return m_frameClock ? *m_frameClock : frameClockFor(this);
}

QString MediaArtworkGlowState::usableUrl() const
{
    // The prefix test is case-sensitive; any other text gives an empty string, which the hover
    // path takes as no artwork.
    const QString url = m_imageUrl.trimmed();
    if (url.startsWith(u"http://") || url.startsWith(u"https://"))
        return url;
    return {};
}

void MediaArtworkGlowState::componentComplete()
{
    QQuickItem::componentComplete();
    // setImageUrl skips the prefetch until the item is complete, so the initial URL gets its
    // prefetch here.
    schedulePrefetch();
}

void MediaArtworkGlowState::schedulePrefetch()
{
    QPointer<MediaArtworkGlowState> self(this);
    const QString url = m_imageUrl;
    frameClock().afterNextFrame([self, url] {
        // If the URL goes from A to B before the frame, A's callback stops here and only B is
        // prefetched.
        if (!self || !self->m_shown || self->m_imageUrl != url)
            return;
        if (ColorExtractorSwitch::enabled())
            self->extractor().prefetch(url, self->m_liveLogo);
    });
}

void MediaArtworkGlowState::setImageUrl(const QString &url)
{
    if (m_imageUrl == url)
        return;
    m_imageUrl = url;
    Q_EMIT imageUrlChanged();
    // The colour belongs to the old picture; a late result of its load is dropped.
    m_pendingLoad = 0;
    // The timer must be idle before prepareGlowColor runs below, or the new picture would inherit
    // what is left of the old delay.
    m_retryTimer->stop();
    setGlowColor(std::nullopt);
    if (isComponentComplete())
        schedulePrefetch();
    if (m_active)
        prepareGlowColor();
}

void MediaArtworkGlowState::setLiveLogo(bool liveLogo)
{
    if (m_liveLogo == liveLogo)
        return;
    m_liveLogo = liveLogo;
    Q_EMIT isLiveLogoChanged();
}

void MediaArtworkGlowState::setFallbackName(const QString &name)
{
    if (m_fallbackName == name)
        return;
    m_fallbackName = name;
    Q_EMIT fallbackNameChanged();
}

void MediaArtworkGlowState::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT activeChanged();
    if (active)
        prepareGlowColor();
    else
        m_retryTimer->stop(); // the colour found so far stays for the next hover
    // The shadow colours depend on m_active too, so they change even when m_glowColor does not.
    Q_EMIT glowChanged();
}

void MediaArtworkGlowState::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
    if (!shown)
        m_retryTimer->stop();
}

void MediaArtworkGlowState::prepareGlowColor()
{
    if (!ColorExtractorSwitch::enabled())
        return;
    const QString url = usableUrl();
    if (url.isEmpty())
        return;
    if (std::optional<QColor> cached = extractor().peek(url, m_liveLogo)) {
        m_retryTimer->stop();
        m_pendingLoad = 0;
        setGlowColor(cached);
        return;
    }
    extractor().prioritize(url, m_liveLogo);
    // A repeated call during a delay or a load starts no second one.
    if (m_pendingLoad == 0 && !m_retryTimer->isActive())
        m_retryTimer->start(kLowCostDelay, [this] { onDelayElapsed(); });
}

void MediaArtworkGlowState::onDelayElapsed()
{
    if (!m_shown || !m_active)
        return;
    const QString url = usableUrl();
    if (url.isEmpty())
        return;
    if (std::optional<QColor> cached = extractor().peek(url, m_liveLogo)) {
        setGlowColor(cached);
        return;
    }
    loadGlowColor();
}

void MediaArtworkGlowState::loadGlowColor()
{
    if (m_pendingLoad != 0)
        return;
    // Numbers start at 1, leaving 0 for none; if load 1 finishes after load 2 has begun, the
    // numbers differ and its result is dropped.
    m_pendingLoad = ++m_loadCounter;
    runDetached(runLoad(this, m_pendingLoad, usableUrl(), m_liveLogo, &extractor()), QStringLiteral("artwork glow"));
}

// Static, with its own copies of the arguments, because the item can be destroyed while the
// coroutine is suspended.
QCoro::Task<> MediaArtworkGlowState::runLoad(
    QPointer<MediaArtworkGlowState> self, quint64 load, QString url, bool liveLogo, ArtworkColorExtractor *extractor)
{
    std::optional<QColor> result;
    try {
        auto task = extractor->fromUrlLowCost(url, liveLogo);
        result = co_await std::move(task);
    } catch (...) {
        // A failed extraction counts as no colour, so the fallback still gets its turn.
        result.reset();
    }
    if (!self || self->m_pendingLoad != load)
        co_return;
    if (self->m_shown && self->m_active) {
        std::optional<QColor> color = result ? result : self->fallbackColor();
        if (color)
            self->setGlowColor(color);
    }
    // Cleared even when hover ended and the colour went unused; otherwise a later hover could not
    // start a load.
    self->m_pendingLoad = 0;
}

std::optional<QColor> MediaArtworkGlowState::fallbackColor()
{
    const QString name = m_fallbackName.trimmed();
    // Only live logos with a name have a fallback; a poster without a result leaves the glow
    // colour as it was.
    if (m_liveLogo && !name.isEmpty())
        return extractor().liveLogoFallbackColor(name);
    return std::nullopt;
}

void MediaArtworkGlowState::setGlowColor(std::optional<QColor> color)
{
    if (m_glowColor == color)
        return;
    m_glowColor = std::move(color);
    Q_EMIT glowChanged();
}

QColor MediaArtworkGlowState::shadowColor(double alpha) const
{
    // The colour outlives the hover, so this test is what turns the glow off.
    if (!m_active)
        return Qt::transparent;
    const std::optional<QColor> visible = extractor().visibleGlowColor(m_glowColor);
    if (!visible)
        return Qt::transparent;
    QColor color = *visible;
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

} // namespace orvanel
