/*
 * Turns the catalog, selection, search text and refresh state into the live screen's category
 * pills, channel rows and body state. connectServices subscribes to the providers, and their
 * signals lead to rebuildCategories, rebuildBody or both, which read the current values afresh. A
 * small list is searched in place, a large one in a detached coroutine whose number in
 * m_search.generation tells late answers from current ones. The generation stored with the shown
 * channels is what openChannel checks before it navigates.
 */
#include "features/live/live_screen_model.h"

#include "core/api/playlist_scoped_details.h"
#include "core/catalog/search/catalog_search_worker.h"
#include "core/catalog/search/search_query_state.h"
#include "core/catalog_providers/cold_window_flags.h"
#include "core/catalog_providers/home_catalog_providers.h"
#include "core/live/live_catalog_providers.h"
#include "core/live/live_epg_provider.h"
#include "core/models/credential_notifier.h"
#include "core/preferences/color_extractor_switch.h"
#include "core/preferences/favorites_notifier.h"
#include "core/preferences/hidden_category_notifiers.h"
#include "core/refresh/playlist_background_refresh.h"
#include "core/utils/async.h"
#include "features/live/live_view_metrics.h"
#include "shared/platform/window_frame_clock.h"
#include "shared/playlist/edit_provider_dialog.h"
#include "shared/widgets/catalog_load_failure.h"

#include <QLoggingCategory>

namespace orvanel {

namespace {

// Searches run over channel names.
QString channelName(const StreamItem &channel)
{
    return channel.name;
}

// A refresh runs or the first download still fills the catalog.
bool catalogArriving(Scope &scope)
{
    return playlistBackgroundRefreshProvider(scope)->isRefreshing() || coldWindowOpenForOpenGeneration(scope);
}

// Loading is tested first, so a provider that reloads while it still holds a value or an error
// counts as loading. A caller that cares about the old value has to ask hasValue itself.
template<typename T> QString providerState(const ComputedProvider<T> *provider)
{
    if (provider->isLoading())
        return QStringLiteral("loading");
    return provider->hasError() ? QStringLiteral("error") : QStringLiteral("data");
}

} // namespace

LiveServices::LiveServices(Scope &scope, Navigate push, QObject *parent)
    : QObject(parent), m_scope(&scope), m_push(std::move(push))
{
}

void LiveServices::push(const QString &location) const
{
    if (m_push)
        m_push(location);
}

LiveScreenModel::LiveScreenModel(QQuickItem *parent)
    : QQuickItem(parent), m_channels(new LiveChannelListModel(this)), m_memoizer(channelName)
{
}

LiveScreenModel::~LiveScreenModel()
{
    // Guide requests that were waiting for this screen are given up with it.
    if (m_services && m_active)
        liveEpgRequestsProvider(m_services->scope())->setActive(false);
}

void LiveScreenModel::setServices(LiveServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    // The rebuild comes before the signal, so a handler of servicesChanged already reads the state
    // of the new services.
    connectServices();
    Q_EMIT servicesChanged();
}

void LiveScreenModel::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    if (m_services)
        liveEpgRequestsProvider(m_services->scope())->setActive(active);
    Q_EMIT activeChanged();
}

void LiveScreenModel::setViewMode(const QString &mode)
{
    // Only the two offered views exist here; anything else keeps the current one.
    if (mode != QLatin1String("logos") && mode != QLatin1String("guide"))
        return;
    if (m_viewMode == mode)
        return;
    m_viewMode = mode;
    Q_EMIT viewModeChanged();
}

QString LiveScreenModel::selectionKind() const
{
    if (!m_services)
        return QStringLiteral("all");
    const std::optional<QString> &selection = selectedLiveCategoryProvider(m_services->scope())->state();
    if (!selection)
        return QStringLiteral("all");
    // Favourites share this field with the category ids, under a reserved key. selectedCategoryId
    // filters that key out and returns an empty string for it.
    return *selection == kLiveFavoritesKey ? QStringLiteral("favorites") : QStringLiteral("category");
}

QString LiveScreenModel::selectedCategoryId() const
{
    if (!m_services)
        return {};
    const std::optional<QString> &selection = selectedLiveCategoryProvider(m_services->scope())->state();
    return selection && *selection != kLiveFavoritesKey ? *selection : QString();
}

void LiveScreenModel::connectServices()
{
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    // The preview connection was dropped with the others, so rebuildBody has to be able to make it
    // again for the new scope.
    m_previewWatched = false;
    if (!m_services) {
        rebuild();
        return;
    }
    Scope &scope = m_services->scope();
    // setActive may have run before there were services; the flag it stored is passed on here.
    liveEpgRequestsProvider(scope)->setActive(m_active);
    const auto watch
        = [this](auto *sender, auto signal, auto slot) { m_connections.append(connect(sender, signal, this, slot)); };
    watch(liveCategoriesProvider(scope), &ProviderBase::changed, &LiveScreenModel::rebuildCategories);
    watch(liveStreamsProvider(scope), &ProviderBase::changed, &LiveScreenModel::rebuildBody);
    watch(selectedLiveCategoryProvider(scope), &SelectedLiveCategoryNotifier::changed, &LiveScreenModel::rebuild);
    watch(debouncedCatalogSearchQueryProvider(scope), &DebouncedCatalogSearchQueryNotifier::changed,
        &LiveScreenModel::rebuildBody);
    // Hiding has its own handler because it can also affect the selection, not only the pills.
    watch(hiddenLiveCategoryIdsProvider(scope), &StateNotifier::changed, &LiveScreenModel::onHiddenChanged);
    watch(credentialProvider(scope), &CredentialNotifier::changed, &LiveScreenModel::rebuildBody);
    // The refresh and the cold window decide whether an empty list reads as loading or as empty.
    // Without these two signals, the body could stay on loading after they end with the list
    // unchanged.
    watch(playlistBackgroundRefreshProvider(scope), &PlaylistBackgroundRefreshNotifier::stateChanged,
        &LiveScreenModel::rebuildBody);
    watch(catalogColdWindowProvider(scope), &CatalogColdWindowNotifier::changed, &LiveScreenModel::rebuildBody);
    // The hearts are the open playlist's favourites: another playlist's of the id is another channel.
    const auto showFavorites = [this, scopeGuard = QPointer<Scope>(&scope)] {
        if (scopeGuard)
            m_channels->setFavoriteKeys(favoritesProvider(*scopeGuard)->state().keysOf(openPlaylistOf(*scopeGuard)));
    };
    m_connections.append(connect(favoritesProvider(scope), &StateNotifier::changed, this, showFavorites));
    // A playlist switch changes which favourites count even when the favourites themselves stay
    // the same, so both signals refresh the hearts.
    m_connections.append(connect(credentialProvider(scope), &CredentialNotifier::changed, this, showFavorites));
    // The signals only tell of later changes; the present favourites have to be read once here.
    showFavorites();
    rebuild();
}

void LiveScreenModel::rebuild()
{
    Q_EMIT selectionChanged();
    rebuildCategories();
    rebuildBody();
}

void LiveScreenModel::rebuildCategories()
{
    QVariantList pills;
    QString state = QStringLiteral("loading");
    if (m_services) {
        Scope &scope = m_services->scope();
        LiveCategoriesProvider *categories = liveCategoriesProvider(scope);
        state = providerState(categories);
        // Only a settled provider fills the pills. During a reload or after an error they are
        // empty, even if an older value is at hand.
        if (state == QLatin1String("data") && categories->hasValue()) {
            const QSet<QString> hidden = hiddenLiveCategoryIdsProvider(scope)->stateSet();
            for (const Category &category : *categories->value()) {
                if (hidden.contains(category.categoryId))
                    continue;
                pills.append(QVariantMap {
                    {QStringLiteral("id"), category.categoryId}, {QStringLiteral("name"), category.categoryName}});
            }
        }
    }
    // Both are compared by value, so hiding an id that is not among the categories sends no signal
    // and leaves the pills in the view untouched.
    if (state == m_categoriesState && pills == m_categoryPills)
        return;
    m_categoriesState = state;
    m_categoryPills = pills;
    Q_EMIT categoriesChanged();
}

void LiveScreenModel::setBodyState(const QString &state)
{
    m_bodyState = state;
    // The failure text is read anew on each call and the signal goes out even for an unchanged
    // state name, so a second error with another text still reaches the view.
    m_loadFailure = m_services ? shownCatalogLoadFailure(m_services->scope()) : QString();
    Q_EMIT bodyStateChanged();
}

void LiveScreenModel::showChannels(const QList<StreamItem> &channels)
{
    m_channels->setChannels(channels);
    // The channels (or the ones a search found among them) are the list's, read under its generation.
    if (m_services)
        m_channelsGeneration = cardGenerationOf(m_services->scope(), liveStreamsProvider(m_services->scope()));
    // The state is set last, so a handler of bodyStateChanged finds the new rows and their
    // generation in place.
    setBodyState(channels.isEmpty() ? QStringLiteral("empty") : QStringLiteral("channels"));
}

// Checks the cases in a fixed order and the first match wins: no services, no playlist, loading,
// error, no search text, large search, small search. The order matters, since the list is
// dereferenced only after loading and a missing value have been ruled out.
void LiveScreenModel::rebuildBody()
{
    if (!m_services) {
        m_searchText.clear();
        setBodyState(QStringLiteral("loading"));
        return;
    }
    Scope &scope = m_services->scope();
    // Text made of blanks only counts as no search.
    m_searchText = debouncedCatalogSearchQueryProvider(scope)->state().trimmed();
    // Nothing to load or search without a playlist: the way to add one instead.
    if (!credentialProvider(scope)->hasCredential()) {
        m_channels->setChannels({});
        setBodyState(QStringLiteral("noPlaylist"));
        return;
    }
    LiveListProvider *streams = liveStreamsProvider(scope);
    const QString state = providerState(streams);
    if (state == QLatin1String("loading")) {
        const std::optional<QString> &selection = selectedLiveCategoryProvider(scope)->state();
        // The preview knows neither category nor search, so it stands in only when both are
        // absent. Otherwise it could show channels outside the user's choice.
        const bool nothingSelected = !selection || selection->isEmpty();
        if (nothingSelected && m_searchText.isEmpty()) {
            LiveListProvider *preview = liveCatalogPreviewProvider(scope);
            // This code runs on each rebuild while the list loads. Without the flag each run would
            // add a connection, and one preview change would then rebuild the body several times.
            if (!m_previewWatched) {
                m_previewWatched = true;
                m_connections.append(connect(preview, &ProviderBase::changed, this, &LiveScreenModel::rebuildBody));
            }
            if (preview->hasValue() && !preview->value()->isEmpty()) {
                m_channels->setChannels(*preview->value());
                // The preview is a list of its own, so its cards carry its generation and not that
                // of the full list.
                m_channelsGeneration = cardGenerationOf(scope, preview);
                setBodyState(QStringLiteral("preview"));
                return;
            }
        }
        // While a reload still holds its old value, the rows stay in the model under the loading
        // state; they are cleared only when the value is gone.
        setBodyState(QStringLiteral("loading"));
        // The list was forgotten (a profile switch): its channels and searches go too.
        if (!streams->hasValue()) {
            m_channels->setChannels({});
            m_memoizer = FuzzySearchMemoizer<StreamItem>(channelName);
            // The number goes up instead of back to zero: a search numbered 4 that is still
            // running then finds 5 and drops its result. The null pointer with size -1 matches no
            // real list, so the next large search starts afresh.
            m_search = LargeSearch {nullptr, -1, {}, m_search.generation + 1, false, false, {}};
        }
        return;
    }
    if (state == QLatin1String("error") || !streams->hasValue()) {
        m_channels->setChannels({});
        setBodyState(QStringLiteral("error"));
        return;
    }
    const QList<StreamItem> &channels = *streams->value();
    if (m_searchText.isEmpty()) {
        // An empty list while the catalog is still arriving is not "nothing found".
        if (channels.isEmpty() && catalogArriving(scope)) {
            m_channels->setChannels({});
            setBodyState(QStringLiteral("loading"));
            return;
        }
        showChannels(channels);
        return;
    }
    // A list of exactly the threshold size already goes to the coroutine. A shorter one is
    // filtered within this call, so its rows change without a searching state in between.
    if (channels.size() >= kLiveWorkerSearchThreshold) {
        startLargeSearch(channels, m_searchText);
        return;
    }
    const QList<SearchResult<StreamItem>> results = m_memoizer.filter(m_searchText, channels);
    QList<StreamItem> found;
    found.reserve(results.size());
    for (const SearchResult<StreamItem> &result : results)
        found.append(result.item);
    showChannels(found);
}

void LiveScreenModel::startLargeSearch(const QList<StreamItem> &channels, const QString &query)
{
    // A rebuild with the same list and text keeps the running or finished search.
    if (m_search.data == channels.constData() && m_search.size == channels.size() && m_search.query == query) {
        // The outcome is shown again even though the search is kept, because the body may have
        // shown another state or other rows since, such as the full list after the text was
        // cleared.
        if (!m_search.done)
            setBodyState(QStringLiteral("searching"));
        else if (m_search.failed)
            setBodyState(QStringLiteral("searchFailed"));
        else
            showChannels(m_search.found);
        return;
    }
    const int generation = m_search.generation + 1;
    // The new number has to be stored before the coroutine starts, since _runLargeSearch compares
    // its own number with it and drops the result when they differ.
    m_search = LargeSearch {channels.constData(), channels.size(), query, generation, false, false, {}};
    // Set before the start, so a search that ends at once is not covered by a late searching
    // state.
    setBodyState(QStringLiteral("searching"));
    runDetached(_runLargeSearch(channels, query, generation), QStringLiteral("liveSearch"));
}

// The parameters are taken by value because the coroutine outlives the call that started it;
// references to the caller's list and text could dangle after the first suspension.
QCoro::Task<> LiveScreenModel::_runLargeSearch(QList<StreamItem> channels, QString query, int generation)
{
    // The screen may be destroyed while the search is awaited, so after the co_await members are
    // reached only through this pointer, once it has been tested.
    QPointer<LiveScreenModel> self(this);
    QList<StreamItem> found;
    bool failed = false;
    try {
        auto search = fuzzyFilterAsyncForLargeCatalog(query, channels, channelName, kFuzzyMemoizerLimit, m_worker);
        const QList<SearchResult<StreamItem>> results = co_await std::move(search);
        found.reserve(results.size());
        for (const SearchResult<StreamItem> &result : results)
            found.append(result.item);
    } catch (const std::exception &) {
        // The coroutine runs detached, so a failure is turned into a state here instead of leaving
        // the screen on searching.
        failed = true;
    }
    // Only the newest search may show its outcome.
    if (!self || self->m_search.generation != generation)
        co_return;
    // The outcome is stored as well as shown, so a later rebuild with the same list and text can
    // display it without another search.
    self->m_search.done = true;
    self->m_search.failed = failed;
    self->m_search.found = found;
    if (failed)
        self->setBodyState(QStringLiteral("searchFailed"));
    else
        self->showChannels(found);
}

void LiveScreenModel::onHiddenChanged()
{
    rebuildCategories();
    if (!m_services)
        return;
    Scope &scope = m_services->scope();
    const std::optional<QString> selection = selectedLiveCategoryProvider(scope)->state();
    // All channels and the favourites are not categories, so hiding a category cannot take them
    // away.
    if (!selection || *selection == kLiveFavoritesKey)
        return;
    if (!hiddenLiveCategoryIdsProvider(scope)->isHidden(*selection))
        return;
    QPointer<LiveScreenModel> self(this);
    // The fall back to all channels waits for the next frame. The screen or its services can be
    // gone by then, so the callback tests both.
    frameClock().afterNextFrame([self] {
        if (self && self->m_services)
            selectedLiveCategoryProvider(self->m_services->scope())->set(std::nullopt);
    });
}

void LiveScreenModel::selectAll()
{
    // No rebuild is called in the three select methods: the provider's changed signal, watched in
    // connectServices, leads to it.
    if (m_services)
        selectedLiveCategoryProvider(m_services->scope())->set(std::nullopt);
}

void LiveScreenModel::selectFavorites()
{
    if (m_services)
        selectedLiveCategoryProvider(m_services->scope())->set(kLiveFavoritesKey);
}

void LiveScreenModel::selectCategory(const QString &id)
{
    if (m_services)
        selectedLiveCategoryProvider(m_services->scope())->set(id);
}

void LiveScreenModel::openPlaylistDialog()
{
    if (m_services)
        runDetached(showEditProviderDialog(this, m_services->scope()), QStringLiteral("livePlaylistDialog"));
}

void LiveScreenModel::retry()
{
    // A failed first load is retried by loading the playlist again, not by reading its lists.
    if (m_services && !retryFailedCatalogLoad(m_services->scope()))
        retryLiveStreams(m_services->scope());
}

void LiveScreenModel::toggleFavorite(qint64 streamId)
{
    if (!m_services)
        return;
    Scope &scope = m_services->scope();
    // The heart is not flipped here. It follows when the favourites report their new state and the
    // model gets the new keys.
    runDetached(favoritesProvider(scope)->toggle(openPlaylistTitle(scope, TitleKind::live, streamId)),
        QStringLiteral("liveFavorite"));
}

void LiveScreenModel::openChannel(qint64 streamId, const QString &name, const QString &icon)
{
    // The shown cards can outlast the catalog they came from. Unless their generation may still
    // open, the tap does nothing, as the id could mean another channel in the present catalog.
    if (m_services && cardMayOpen(&m_services->scope(), m_channelsGeneration))
        m_services->push(liveChannelLocation(streamId, name, icon));
}

void LiveScreenModel::hoverEntered(const QString &icon, const QString &name)
{
    // No tint while the colour extractor is off.
    if (m_services && ColorExtractorSwitch::enabled() && m_services->ambient().activate)
        m_services->ambient().activate(icon, name);
}

void LiveScreenModel::hoverExited()
{
    // Clearing does not depend on the extractor switch, so a tint set before it was turned off can
    // still be removed.
    if (m_services && m_services->ambient().clear)
        m_services->ambient().clear();
}

double LiveScreenModel::gridTileHeight(double availableHeight)
{
    return LiveGridMetrics::forLayout(availableHeight).tileHeight;
}

bool LiveScreenModel::guideRowIsWide(double innerWidth)
{
    return liveGuideRowIsWide(innerWidth);
}

bool LiveScreenModel::guideRowShowsFavorite(double innerWidth)
{
    return liveGuideRowShowsFavorite(innerWidth);
}

QVariantMap LiveScreenModel::menuTarget(qint64 streamId, const QString &name, const QString &icon)
{
    return liveChannelMenuTarget(streamId, name, icon);
}

QString LiveScreenModel::modeLabel(const QString &mode, const QString &languageCode)
{
    return liveModeLabel(mode, languageCode);
}

FrameClock &LiveScreenModel::frameClock() const
{
    // A clock set on the model takes precedence over the one found for this item.
    return m_frameClock ? *m_frameClock : frameClockFor(this);
}

} // namespace orvanel
