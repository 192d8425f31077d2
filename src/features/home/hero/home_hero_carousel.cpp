/*
 * Keeps the active card of the hero row and passes its colours to the shell. `setItems` decides
 * whether a list is new and `selectIndex` moves the active card; both end in
 * `activateAmbientForIndex` and ask QML to scroll through signals sent after the next frame. The
 * shell is reached only through optional callbacks of `HomeServices`, so each is tested before
 * use.
 */
#include "home_hero_carousel.h"

#include "home_hero_layout.h"

#include "shared/platform/window_frame_clock.h"

#include <QTimer>

namespace orvanel {

namespace {

// The order is kept, so the same titles in another order compare as different.
QStringList idsOf(const QVariantList &items)
{
    QStringList ids;
    for (const QVariant &item : items)
        ids.append(item.toMap().value(QStringLiteral("id")).toString());
    return ids;
}

} // namespace

HomeHeroCarousel::~HomeHeroCarousel()
{
    // The base ambient goes in a later turn, not while the page is torn down.
    QPointer<HomeServices> services = m_services;
    if (services && services->clearShellAmbientBase) {
        // The services are the timer's context, not the carousel, which no longer exists when the
        // timer fires. If the services go first, Qt drops the call.
        QTimer::singleShot(0, services.data(), [services] {
            if (services && services->clearShellAmbientBase)
                services->clearShellAmbientBase();
        });
    }
}

void HomeHeroCarousel::setServices(HomeServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
}

void HomeHeroCarousel::setContext(QQuickItem *context)
{
    if (m_context == context)
        return;
    m_context = context;
    Q_EMIT contextChanged();
}

// Runs `fn` only if the carousel still exists by then, which is why callers may capture a plain
// `this`.
void HomeHeroCarousel::afterNextFrame(std::function<void()> fn)
{
    FrameClock &frames
        = m_services && m_services->frameClock ? *m_services->frameClock : frameClockFor(m_context.data());
    QPointer<HomeHeroCarousel> self(this);
    frames.afterNextFrame([self, fn = std::move(fn)] {
        if (self)
            fn();
    });
}

void HomeHeroCarousel::setItems(const QVariantList &items)
{
    // Compared before `m_items` is replaced. The very first list counts as new, even an empty one.
    const bool sameIds = m_started && idsOf(items) == idsOf(m_items);
    m_items = items;
    Q_EMIT itemsChanged();
    if (sameIds)
        return;
    const bool first = !m_started;
    m_started = true;
    m_cardPalettes.clear();
    if (m_activeIndex != 0) {
        m_activeIndex = 0;
        Q_EMIT activeIndexChanged();
    }
    // The frame gives QML time to build the new cards before the row moves. A first list needs no
    // jump, as the row has not been scrolled for an earlier one.
    afterNextFrame([this, first] {
        if (!first)
            Q_EMIT jumpToStartRequested();
        activateAmbientForIndex(0);
    });
}

void HomeHeroCarousel::selectIndex(int index)
{
    if (index < 0 || index >= m_items.size())
        return;
    // A click on the card that is already active leaves the colours alone but still brings it into
    // view.
    if (index != m_activeIndex) {
        m_activeIndex = index;
        Q_EMIT activeIndexChanged();
        activateAmbientForIndex(index);
    }
    afterNextFrame([this, index] {
        // The list may have become shorter while the frame was awaited.
        if (index < m_items.size())
            Q_EMIT scrollToIndexRequested(index);
    });
}

QString HomeHeroCarousel::paletteUrl(int index) const
{
    if (index < 0 || index >= m_items.size())
        return {};
    return m_items.at(index).toMap().value(QStringLiteral("paletteUrl")).toString();
}

void HomeHeroCarousel::activateAmbientForIndex(int index)
{
    if (!m_services || index < 0 || index >= m_items.size())
        return;
    if (m_services->prefetchPalettes) {
        // The neighbours are the likely next choices. In a list of five, index 0 asks for cards 0
        // and 1, index 2 for cards 1, 2 and 3.
        QStringList around;
        if (index > 0)
            around.append(paletteUrl(index - 1));
        around.append(paletteUrl(index));
        if (index + 1 < m_items.size())
            around.append(paletteUrl(index + 1));
        m_services->prefetchPalettes(around);
    }
    if (m_services->activateShellAmbientBase)
        m_services->activateShellAmbientBase(paletteUrl(index));
}

void HomeHeroCarousel::prefetchPalette(int index, const QString &paletteUrl)
{
    // Not checked against the list: a new list's cards may be made before the list arrives here.
    if (index < 0)
        return;
    const auto known = m_cardPalettes.constFind(index);
    if (known != m_cardPalettes.cend() && *known == paletteUrl)
        return;
    // Empty addresses are remembered too; artwork that arrives later differs from the stored entry
    // and is then fetched.
    m_cardPalettes.insert(index, paletteUrl);
    // No artwork, no palette.
    if (!paletteUrl.isEmpty() && m_services && m_services->prefetchPalette)
        m_services->prefetchPalette(paletteUrl);
}

void HomeHeroCarousel::hoverEnter(int index) const
{
    if (m_services && m_services->activateShellAmbientFromPoster && index >= 0 && index < m_items.size())
        m_services->activateShellAmbientFromPoster(paletteUrl(index));
}

void HomeHeroCarousel::hoverExit() const
{
    if (m_services && m_services->scheduleShellAmbientClear)
        m_services->scheduleShellAmbientClear();
}

QVariantMap HomeHeroCarousel::metrics(double rowWidth, double height) const
{
    const HeroShowcaseMetrics m = HeroShowcaseMetrics::forConstraints(rowWidth, height);
    return QVariantMap {{QStringLiteral("activeWidth"), m.activeWidth},
        {QStringLiteral("activeHeight"), m.activeHeight}, {QStringLiteral("posterWidth"), m.posterWidth},
        {QStringLiteral("posterHeight"), m.posterHeight}, {QStringLiteral("gap"), m.gap}};
}

// Uses the same size calculation as `metrics`; both must get the same width and height, or the row
// stops beside the card.
double HomeHeroCarousel::scrollOffsetFor(int index, double rowWidth, double height) const
{
    return _heroScrollOffsetFor(
        index, int(m_items.size()), HeroShowcaseMetrics::forConstraints(rowWidth, height), rowWidth);
}

} // namespace orvanel
