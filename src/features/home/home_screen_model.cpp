/*
 * Keeps the home page's state in step with the search, credential and catalog notifiers, and
 * starts the background warm-up. Setting the services or completing the item leads to
 * connectInputs, which subscribes readFace and readPlaylist and runs both once; each stores its
 * values and signals only on a change. The first connection also requests a frame callback, from
 * which the warm-up coroutine starts once per item. HomeDeferredRail works apart from this, with a
 * single timer that needs both a completed item and its services.
 */
#include "home_screen_model.h"

#include "core/catalog/catalog_cold_window.h"
#include "core/catalog/search/search_query_state.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/catalog_providers/catalog_view_provider.h"
#include "core/models/credential_notifier.h"
#include "core/search/home_search_service.h"
#include "core/utils/async.h"
#include "shared/home/home_prefetch.h"
#include "shared/platform/window_frame_clock.h"
#include "shared/widgets/catalog_load_failure.h"

#include <QQmlEngine>

namespace orvanel {

HomeRailCatalogMetrics *HomeRailCatalogMetrics::create(QQmlEngine *, QJSEngine *)
{
    // The QML engine takes ownership of the singleton returned here.
    return new HomeRailCatalogMetrics;
}

QCoro::Task<> _warmHomeSearchService(QPointer<HomeServices> services)
{
    try {
        if (!services)
            co_return;
        // Everything needed from the services is read before the first suspension, as they may be
        // gone when the coroutine resumes.
        HomeSearchService *service = services->homeSearch;
        auto read = awaitProviderValue(homeSearchServiceConfigProvider(services->scope()));
        const std::optional<HomeSearchConfig> config = co_await std::move(read);
        if (!config)
            co_return;
        // The shared service is started only once there is a configuration to load.
        if (!service) {
            auto started = HomeSearchService::instance();
            service = co_await std::move(started);
        }
        auto load = service->ensureLoaded(*config);
        co_await std::move(load);
    } catch (...) {
        // The first search loads the indexes itself or searches in memory.
    }
}

HomeScreenModel::HomeScreenModel(QQuickItem *parent) : QQuickItem(parent) { }

HomeScreenModel::~HomeScreenModel() = default;

void HomeScreenModel::setServices(HomeServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
    // Before completion QML may still be assigning properties, so componentComplete makes the
    // connections instead.
    if (isComponentComplete())
        connectInputs();
}

void HomeScreenModel::componentComplete()
{
    QQuickItem::componentComplete();
    connectInputs();
}

FrameClock &HomeScreenModel::frames() const
{
    return m_services && m_services->frameClock ? *m_services->frameClock : frameClockFor(this);
}

void HomeScreenModel::connectInputs()
{
    // Without this, replaced services would keep driving this item, and setting them again would
    // run each slot twice per change.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    if (!m_services)
        return;
    Scope &scope = m_services->scope();
    m_connections.append(connect(debouncedCatalogSearchQueryProvider(scope, *m_services->clock),
        &DebouncedCatalogSearchQueryNotifier::changed, this, &HomeScreenModel::readFace));
    m_connections.append(connect(
        searchSessionActiveProvider(scope), &SearchSessionActiveNotifier::changed, this, &HomeScreenModel::readFace));
    m_connections.append(
        connect(credentialProvider(scope), &CredentialNotifier::changed, this, &HomeScreenModel::readPlaylist));
    m_connections.append(connect(
        catalogColdWindowProvider(scope), &CatalogColdWindowNotifier::changed, this, &HomeScreenModel::readPlaylist));
    m_connections.append(connect(
        catalogGenerationProvider(scope), &CatalogGenerationNotifier::changed, this, &HomeScreenModel::readPlaylist));
    // The connections report later changes only, so the current state is read here.
    readFace();
    readPlaylist();
    // The flag is never reset, so new services do not queue a second callback.
    if (!m_frameRequested) {
        m_frameRequested = true;
        // The item may be destroyed before the frame arrives, hence the guarded pointer instead of
        // a bare this.
        frames().afterNextFrame([self = QPointer<HomeScreenModel>(this)] {
            if (self)
                self->onFirstFrame();
        });
    }
}

void HomeScreenModel::readFace()
{
    if (!m_services)
        return;
    Scope &scope = m_services->scope();
    const QString query = debouncedCatalogSearchQueryProvider(scope, *m_services->clock)->state();
    // Not trimmed: blanks choose the search view, whose own check asks to keep typing.
    const bool searchView = searchSessionActiveProvider(scope)->state() || !query.isEmpty();
    // The query and the view share one signal, so a change in either notifies for both, and an
    // unchanged pair stays silent.
    if (query == m_query && searchView == m_searchView)
        return;
    m_query = query;
    m_searchView = searchView;
    Q_EMIT faceChanged();
}

void HomeScreenModel::readPlaylist()
{
    // Without a credential the failure text is left empty, so a page with no playlist never also
    // reports a failed load.
    const bool has = m_services && credentialProvider(m_services->scope())->hasCredential();
    const QString failure = has ? shownCatalogLoadFailure(m_services->scope()) : QString();
    if (has == m_hasPlaylist && failure == m_loadFailure)
        return;
    m_hasPlaylist = has;
    m_loadFailure = failure;
    Q_EMIT hasPlaylistChanged();
}

void HomeScreenModel::retryLoad()
{
    if (m_services)
        retryFailedCatalogLoad(m_services->scope());
}

void HomeScreenModel::openPlaylistDialog()
{
    if (m_services && m_services->openPlaylistDialog)
        m_services->openPlaylistDialog(this);
}

void HomeScreenModel::onFirstFrame()
{
    if (m_warmupStarted || !m_services)
        return;
    // Set before the coroutine starts, so another call cannot launch a second warm-up.
    m_warmupStarted = true;
    runDetached(runWarmup(QPointer<HomeScreenModel>(this)), QStringLiteral("home_warmup"));
}

// Static and given a guarded pointer because the item can be destroyed, or its services cleared,
// during any wait. Both are therefore checked again after each suspension before they are used.
QCoro::Task<> HomeScreenModel::runWarmup(QPointer<HomeScreenModel> self)
{
    auto pending1 = yieldUiFrame(self->frames());
    co_await std::move(pending1);
    if (!self || !self->m_services)
        co_return;
    auto pending2 = sleepFor(*self->m_services->clock, kHomeWarmupDelay);
    co_await std::move(pending2);
    if (!self || !self->m_services)
        co_return;
    // Detached so that the posters do not wait for the search indexes; the task holds its own
    // guarded services pointer.
    runDetached(_warmHomeSearchService(self->m_services), QStringLiteral("home_search_warmup"));
    auto pending3 = yieldUiFrame(self->frames());
    co_await std::move(pending3);
    if (!self || !self->m_services)
        co_return;
    QPointer<QQuickItem> context(self.data());
    auto pending4 = precacheHomeRailPosterImages(context, self->m_services->scope(), self->frames());
    co_await std::move(pending4);
}

// --- HomeDeferredRail ---

HomeDeferredRail::HomeDeferredRail(QQuickItem *parent) : QQuickItem(parent) { }

HomeDeferredRail::~HomeDeferredRail() = default;

void HomeDeferredRail::setServices(HomeServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
    startTimer();
}

void HomeDeferredRail::setDelay(int delay)
{
    // Affects only a timer not yet started; a running one keeps the delay it was given.
    if (m_delay == delay)
        return;
    m_delay = delay;
    Q_EMIT delayChanged();
}

void HomeDeferredRail::componentComplete()
{
    // The base call must come first, because startTimer returns early until the item is marked
    // complete.
    QQuickItem::componentComplete();
    startTimer();
}

// Once, when the item is complete and has its clock.
void HomeDeferredRail::startTimer()
{
    // The timer object is kept after it fires, so a non-null pointer means the one start has been
    // used, even if the services change later.
    if (m_timer || m_ready || !isComponentComplete() || !m_services)
        return;
    m_timer = std::make_unique<ClockTimer>(*m_services->clock);
    // The delay counts from when both conditions are met. Capturing this is sound because the item
    // owns the timer.
    m_timer->start(Millis(m_delay), [this] {
        // Stopped before the signal, so handlers of readyChanged no longer see a running timer.
        m_timer->stop();
        m_ready = true;
        Q_EMIT readyChanged();
    });
}

} // namespace orvanel
