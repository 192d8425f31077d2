#include "vod_screen_model.h"

#include "core/catalog/catalog_cold_window.h"
#include "core/catalog/catalog_language_boost.h"
#include "core/catalog/search/catalog_search_worker.h"
#include "core/catalog/search/search_query_state.h"
#include "core/models/credential_notifier.h"
#include "core/preferences/hidden_category_notifiers.h"
#include "core/preferences/preference_notifiers.h"
#include "core/refresh/playlist_background_refresh.h"
#include "core/storage/catalog_disk/catalog_disk_paths.h"
#include "core/utils/async.h"
#include "core/utils/text.h"
#include "core/vod/vod_catalog_providers.h"
#include "shared/platform/window_frame_clock.h"
#include "shared/playlist/edit_provider_dialog.h"

namespace orvanel {

namespace {

constexpr int kSearchLimit = 600;

QString movieSearchText(const Movie &movie)
{
    return titleForCatalogSearch(movie.name);
}

QList<Movie> moviesOf(const QList<SearchResult<Movie>> &results)
{
    QList<Movie> out;
    out.reserve(results.size());
    for (const SearchResult<Movie> &result : results)
        out.append(result.item);
    return out;
}

} // namespace

QList<Movie> _memoizedMovieSearch(FuzzySearchMemoizer<Movie> &memoizer, const QList<Movie> &movies,
    const QString &query, const QStringList &languages)
{
    return moviesOf(prioritizeMovieSearchByPreferredLanguages(memoizer.filter(query, movies), languages));
}

QCoro::Task<QList<Movie>> _filterMoviesForCatalogGrid(FuzzySearchMemoizer<Movie> *memoizer, QList<Movie> movies,
    QStringList preferredLanguages, std::optional<HomeSearchConfig> searchConfig, QString query,
    CatalogSearchWorker *worker, HomeSearchService *homeSearch)
{
    const QString trimmed = trimUnicode(query);
    if (trimmed.isEmpty())
        co_return movies;
    if (searchConfig) {
        auto task = searchTopN(searchConfig, catalog_kind::movies, trimmed, kSearchLimit, homeSearch);
        const std::optional<QList<HomeSearchRow>> rows = co_await std::move(task);
        if (!rows)
            throw AppException(QStringLiteral("The movie search index could not answer"));
        QList<Movie> out;
        out.reserve(rows->size());
        for (const HomeSearchRow &row : *rows) {
            const std::optional<json::Document> document = json::parse(row);
            if (document && document->IsObject())
                out.append(Movie::fromJson(*document));
        }
        co_return out;
    }
    if (movies.size() >= kLargeCatalogThreshold) {
        auto task = fuzzyFilterAsyncForLargeCatalog(trimmed, movies, &movieSearchText, kSearchLimit, worker);
        const QList<SearchResult<Movie>> results = co_await std::move(task);
        co_return moviesOf(prioritizeMovieSearchByPreferredLanguages(results, preferredLanguages));
    }
    co_return _memoizedMovieSearch(*memoizer, movies, trimmed, preferredLanguages);
}

VodScreenModel::VodScreenModel(QQuickItem *parent)
    : QQuickItem(parent), m_memoizer(&movieSearchText), m_grid(new MovieGridModel(this))
{
}

VodScreenModel::~VodScreenModel() = default;

void VodScreenModel::setServices(VodServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
    if (isComponentComplete())
        connectInputs();
}

void VodScreenModel::componentComplete()
{
    QQuickItem::componentComplete();
    connectInputs();
}

FrameClock &VodScreenModel::frameClock() const
{
    return m_frameClock ? *m_frameClock : frameClockFor(this);
}

void VodScreenModel::connectInputs()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_streamsConnected = false;
    if (!m_services)
        return;
    Scope &scope = m_services->scope();
    const auto watch = [this](auto *sender, auto signal) {
        m_connections.append(connect(sender, signal, this, &VodScreenModel::rebuild));
    };
    watch(vodCategoriesProvider(scope), &ProviderBase::changed);
    watch(selectedVodCategoryProvider(scope), &SelectedVodCategoryNotifier::changed);
    watch(debouncedCatalogSearchQueryProvider(scope), &DebouncedCatalogSearchQueryNotifier::changed);
    watch(hiddenVodCategoryIdsProvider(scope), &HiddenCategoriesNotifier::changed);
    watch(catalogProfilePreferencesProvider(scope), &CatalogProfilePreferencesNotifier::changed);
    watch(catalogColdWindowProvider(scope), &CatalogColdWindowNotifier::changed);
    watch(homeSearchServiceConfigProvider(scope), &ProviderBase::changed);
    watch(credentialProvider(scope), &CredentialNotifier::changed);
    watch(playlistBackgroundRefreshProvider(scope), &PlaylistBackgroundRefreshNotifier::stateChanged);
    m_connections.append(connect(hiddenVodCategoryIdsProvider(scope), &HiddenCategoriesNotifier::changed, this,
        &VodScreenModel::onHiddenChanged));
    rebuild();
}

std::optional<QString> VodScreenModel::selection() const
{
    return m_services ? selectedVodCategoryProvider(m_services->scope())->state() : std::nullopt;
}

bool VodScreenModel::showCatalog() const
{
    if (m_mode == VodScreenMode::catalog)
        return true;
    return m_services && !trimUnicode(debouncedCatalogSearchQueryProvider(m_services->scope())->state()).isEmpty();
}

bool VodScreenModel::favoritesSelected() const
{
    return m_mode == VodScreenMode::catalog && selection() == vod_pill::favorites;
}

bool VodScreenModel::downloadsSelected() const
{
    return m_mode == VodScreenMode::catalog && selection() == vod_pill::downloaded;
}

void VodScreenModel::selectDiscovery()
{
    if (!m_services)
        return;
    if (m_mode != VodScreenMode::discovery) {
        m_mode = VodScreenMode::discovery;
        rebuild();
    }
    selectedVodCategoryProvider(m_services->scope())->set(std::nullopt);
}

void VodScreenModel::selectPill(const QString &id)
{
    if (!m_services)
        return;
    if (m_mode != VodScreenMode::catalog) {
        m_mode = VodScreenMode::catalog;
        rebuild();
    }
    selectedVodCategoryProvider(m_services->scope())->set(id);
}

void VodScreenModel::retry()
{
    if (m_services)
        retryVodStreams(m_services->scope());
}

void VodScreenModel::onHiddenChanged()
{
    if (!m_services)
        return;
    const std::optional<QString> selected = selection();
    if (!selected || *selected == vod_pill::favorites || *selected == vod_pill::downloaded)
        return;
    if (!hiddenVodCategoryIdsProvider(m_services->scope())->isHidden(*selected))
        return;
    frameClock().afterNextFrame([self = QPointer<VodScreenModel>(this)] {
        if (self)
            self->selectDiscovery();
    });
}

void VodScreenModel::rebuild()
{
    if (!m_services || m_inRebuild)
        return;
    m_inRebuild = true;
    Scope &scope = m_services->scope();

    CategoryListProvider *categories = vodCategoriesProvider(scope);
    if (categories->hasValue() && !categories->isLoading() && !categories->hasError()) {
        const QSet<QString> hidden = hiddenVodCategoryIdsProvider(scope)->stateSet();
        QList<Category> visible;
        for (const Category &category : *categories->value()) {
            if (!hidden.contains(category.categoryId))
                visible.append(category);
        }
        rebuildPills(visible);
        applyColdLandingIfNeeded(visible);
        leaveVanishedSelection(*categories->value());
    } else {
        rebuildPills({});
    }

    const std::optional<QString> selected = selection();
    const CatalogProfilePreferences preferences = catalogProfilePreferencesProvider(scope)->state();
    const QString query = debouncedCatalogSearchQueryProvider(scope)->state();
    const QString trimmed = trimUnicode(query);
    std::optional<HomeSearchConfig> searchConfig;
    if (!selected && !preferences.showRawIptvSources) {
        HomeSearchConfigProvider *config = homeSearchServiceConfigProvider(scope);
        if (config->hasValue())
            searchConfig = *config->value();
    }

    // Downloaded films play from their files: their pill needs no playlist.
    if (!credentialProvider(scope)->hasCredential() && !downloadsSelected()) {
        // Nothing to load or search without a playlist: the way to add one instead.
        m_searchKey.reset();
        m_grid->setMovies({});
        setBody(QStringLiteral("noPlaylist"));
    } else if (!showCatalog()) {
        // Discovery without a query: the rails body reads its own providers.
        m_searchKey.reset();
        m_grid->setMovies({});
        setBody(QStringLiteral("discovery"));
    } else if (!trimmed.isEmpty() && searchConfig) {
        searchBody({}, trimmed, preferences.preferredLanguages, searchConfig);
    } else {
        MovieListProvider *streams = vodStreamsProvider(scope);
        if (!m_streamsConnected) {
            m_streamsConnected = true;
            m_connections.append(connect(streams, &ProviderBase::changed, this, &VodScreenModel::rebuild));
        }
        if (showList(streams))
            searchBody(*streams->value(), trimmed, preferences.preferredLanguages, searchConfig);
    }
    Q_EMIT stateChanged();
    m_inRebuild = false;
}

// Loading or failed lists show their state; true when the list has data for the caller.
bool VodScreenModel::showList(const ComputedProvider<QList<Movie>> *provider)
{
    if (provider->isLoading()) {
        setBody(QStringLiteral("loading"));
        // The list was forgotten (a profile switch): the grid and the searches let go of it too.
        if (!provider->hasValue()) {
            m_grid->setMovies({});
            m_memoizer = FuzzySearchMemoizer<Movie>(&movieSearchText);
            m_searchKey.reset();
            ++m_searchGeneration;
            m_searchResult = {};
        }
        return false;
    }
    if (provider->hasError()) {
        setBody(QStringLiteral("error"));
        return false;
    }
    if (!provider->hasValue()) {
        setBody(QStringLiteral("loading"));
        return false;
    }
    return true;
}

void VodScreenModel::searchBody(const QList<Movie> &movies, const QString &query, const QStringList &languages,
    const std::optional<HomeSearchConfig> &config)
{
    if (query.isEmpty()) {
        m_searchKey.reset();
        showGrid(movies);
        return;
    }
    if (!config && movies.size() < kLargeCatalogThreshold) {
        m_searchKey.reset();
        showGrid(_memoizedMovieSearch(m_memoizer, movies, query, languages));
        return;
    }
    const SearchKey key {movies.constData(), movies.size(), query, config, languages};
    if (m_searchKey != key) {
        m_searchKey = key;
        const int generation = ++m_searchGeneration;
        ++m_searchRuns;
        m_searchState = QStringLiteral("loading");
        runDetached(runSearch(QPointer<VodScreenModel>(this), generation, movies, languages, config, query),
            QStringLiteral("vod_screen_search"));
    }
    if (m_searchState == QLatin1String("grid"))
        showGrid(m_searchResult);
    else
        setBody(m_searchState);
}

QCoro::Task<> VodScreenModel::runSearch(QPointer<VodScreenModel> self, int generation, QList<Movie> movies,
    QStringList languages, std::optional<HomeSearchConfig> config, QString query)
{
    CatalogSearchWorker *worker = self->m_services ? self->m_services->searchWorker : nullptr;
    HomeSearchService *homeSearch = self->m_services ? self->m_services->homeSearch : nullptr;
    QList<Movie> result;
    bool failed = false;
    try {
        auto task = _filterMoviesForCatalogGrid(&self->m_memoizer, std::move(movies), std::move(languages),
            std::move(config), std::move(query), worker, homeSearch);
        result = co_await std::move(task);
    } catch (const std::exception &error) {
        qWarning().noquote() << "[VOD] search could not finish:" << error.what();
        failed = true;
    }
    if (!self || self->m_searchGeneration != generation)
        co_return;
    self->m_searchState = failed ? QStringLiteral("searchFailed") : QStringLiteral("grid");
    self->m_searchResult = std::move(result);
    if (failed)
        self->setBody(self->m_searchState);
    else
        self->showGrid(self->m_searchResult);
}

void VodScreenModel::setBody(const QString &state)
{
    if (m_bodyState == state)
        return;
    m_bodyState = state;
    Q_EMIT bodyChanged();
}

void VodScreenModel::showGrid(const QList<Movie> &movies)
{
    m_grid->setMovies(movies);
    // An empty list while the catalog is still arriving is not "nothing found".
    if (movies.isEmpty() && m_services && catalogArriving()) {
        setBody(QStringLiteral("loading"));
        return;
    }
    setBody(QStringLiteral("grid"));
}

bool VodScreenModel::catalogArriving() const
{
    Scope &scope = m_services->scope();
    if (!trimUnicode(debouncedCatalogSearchQueryProvider(scope)->state()).isEmpty())
        return false;
    return playlistBackgroundRefreshProvider(scope)->isRefreshing() || catalogColdWindowProvider(scope)->isOpen();
}

void VodScreenModel::leaveVanishedSelection(const QList<Category> &categories)
{
    if (m_mode != VodScreenMode::catalog || m_leaveScheduled)
        return;
    const std::optional<QString> selected = selection();
    if (selected && (*selected == vod_pill::favorites || *selected == vod_pill::downloaded))
        return;
    if (selected) {
        for (const Category &category : categories) {
            if (category.categoryId == *selected)
                return;
        }
    }
    // A pill switch sets the mode before the selection: look again once the frame is drawn.
    m_leaveScheduled = true;
    frameClock().afterNextFrame([self = QPointer<VodScreenModel>(this)] {
        if (!self)
            return;
        self->m_leaveScheduled = false;
        if (self->m_mode != VodScreenMode::catalog || !self->m_services)
            return;
        CategoryListProvider *categories = vodCategoriesProvider(self->m_services->scope());
        if (!categories->hasValue() || categories->isLoading() || categories->hasError())
            return;
        const std::optional<QString> now = self->selection();
        if (now && (*now == vod_pill::favorites || *now == vod_pill::downloaded))
            return;
        if (now) {
            for (const Category &category : *categories->value()) {
                if (category.categoryId == *now)
                    return;
            }
        }
        self->selectDiscovery();
    });
}

void VodScreenModel::openPlaylistDialog()
{
    if (m_services)
        runDetached(showEditProviderDialog(this, m_services->scope()), QStringLiteral("vodPlaylistDialog"));
}

void VodScreenModel::rebuildPills(const QList<Category> &visible)
{
    const std::optional<QString> selected = selection();
    QVariantList pills;
    pills.reserve(visible.size());
    for (const Category &category : visible) {
        pills.append(
            QVariantMap {{QStringLiteral("id"), category.categoryId}, {QStringLiteral("name"), category.categoryName},
                {QStringLiteral("selected"), m_mode == VodScreenMode::catalog && selected == category.categoryId}});
    }
    if (pills == m_categoryPills)
        return;
    m_categoryPills = std::move(pills);
    Q_EMIT categoryPillsChanged();
}

void VodScreenModel::applyColdLandingIfNeeded(const QList<Category> &visible)
{
    if (m_coldLandingScheduled || visible.isEmpty())
        return;
    const std::optional<ColdCatalogStage> stage
        = catalogColdWindowProvider(m_services->scope())->state().stageFor(catalog_kind::movies);
    if (!stage || *stage == ColdCatalogStage::canonicalReady)
        return;
    if (m_mode != VodScreenMode::discovery || selection())
        return;
    m_coldLandingScheduled = true;
    const QString first = visible.first().categoryId;
    frameClock().afterNextFrame([self = QPointer<VodScreenModel>(this), first] {
        if (self)
            self->selectPill(first);
    });
}

} // namespace orvanel
