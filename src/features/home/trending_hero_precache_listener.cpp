/*
 * Feeds hero backdrop addresses to the image precacher. A change of the matched or the raw
 * trending provider triggers a pass, and so does one timer started after the first frame. Both
 * ways end in _precacheUrls, and the raw list steps in when the matched one is empty or not ready.
 * Inputs are connected once the item is complete and has services, and m_services is tested again
 * in the delayed steps because it can become null in between.
 */
#include "trending_hero_precache_listener.h"

#include "core/media/trending/trending_providers.h"
#include "core/utils/async.h"
#include "shared/home/home_prefetch.h"
#include "shared/platform/window_frame_clock.h"

namespace orvanel {

TrendingHeroPrecacheListener::TrendingHeroPrecacheListener(QQuickItem *parent) : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::NoButton);
}

void TrendingHeroPrecacheListener::setServices(HomeServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
    // Before completion the connecting is left to componentComplete, so initial property values do
    // not connect the inputs early.
    if (isComponentComplete())
        connectInputs();
}

void TrendingHeroPrecacheListener::componentComplete()
{
    QQuickItem::componentComplete();
    connectInputs();
}

void TrendingHeroPrecacheListener::connectInputs()
{
    // Without this, a change of services would leave the former providers triggering passes as
    // well.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    if (!m_services)
        return;
    Scope &scope = m_services->scope();
    m_connections.append(connect(matchedTrendingMoviesProvider(scope), &ProviderBase::changed, this,
        &TrendingHeroPrecacheListener::_precacheFromMatched));
    m_connections.append(connect(trendingMoviesProvider(scope), &ProviderBase::changed, this, [this] {
        MatchedTrendingMoviesProvider *matched = matchedTrendingMoviesProvider(m_services->scope());
        if (matched->hasValue() && !matched->value()->isEmpty())
            return;
        _precacheFromTrending();
    }));
    // The delayed pass is requested once in the item's life; a later change of services only moves
    // the connections.
    if (!m_frameRequested) {
        m_frameRequested = true;
        FrameClock &frames = m_services->frameClock ? *m_services->frameClock : frameClockFor(this);
        frames.afterNextFrame([self = QPointer<TrendingHeroPrecacheListener>(this)] {
            if (self)
                self->onFirstFrame();
        });
    }
}

void TrendingHeroPrecacheListener::onFirstFrame()
{
    if (!m_services)
        return;
    m_delay = std::make_unique<ClockTimer>(*m_services->clock);
    m_delay->start(kTrendingHeroPrecacheDelay, [this] {
        if (!m_services)
            return;
        MatchedTrendingMoviesProvider *matched = matchedTrendingMoviesProvider(m_services->scope());
        // A matched value held during a reload or beside an error does not count here; the raw
        // list is tried instead.
        if (matched->hasValue() && !matched->isLoading() && !matched->hasError())
            _precacheFromMatched();
        else
            _precacheFromTrending();
    });
}

void TrendingHeroPrecacheListener::_precacheFromMatched()
{
    if (!m_services)
        return;
    MatchedTrendingMoviesProvider *matched = matchedTrendingMoviesProvider(m_services->scope());
    // Nothing is lost by leaving while the list loads: its next change signal calls this method
    // again.
    if (!matched->hasValue() || matched->isLoading())
        return;
    if (matched->value()->isEmpty()) {
        _precacheFromTrending();
        return;
    }
    _precacheUrls(_heroBackdropUrlsFromMatched(m_services->scope()));
}

void TrendingHeroPrecacheListener::_precacheFromTrending()
{
    if (!m_services)
        return;
    TrendingMoviesProvider *trending = trendingMoviesProvider(m_services->scope());
    if (!trending->hasValue() || trending->isLoading())
        return;
    _precacheUrls(_heroBackdropUrlsFromTrending(m_services->scope()));
}

void TrendingHeroPrecacheListener::_precacheUrls(const QStringList &urls)
{
    if (!m_services)
        return;
    HomeImagePrecacher *precacher = homeImagePrecacherProvider(m_services->scope());
    for (const QString &url : urls) {
        m_precached.append(url);
        // All at once, nothing awaited; a failure only leaves the image out of the cache.
        auto load
            = [](QPointer<HomeImagePrecacher> cache, QPointer<QQuickItem> context, QString address) -> QCoro::Task<> {
            if (!cache)
                co_return;
            auto loading = cache->precache(context, address);
            co_await std::move(loading);
        };
        // What the coroutine needs goes in as by-value parameters, which live in its frame.
        // Captures would vanish with the lambda object at the end of this loop pass, while the
        // load may still be suspended.
        runDetached(load(precacher, QPointer<QQuickItem>(this), url), QStringLiteral("trending_hero_precache"));
    }
}

} // namespace orvanel
