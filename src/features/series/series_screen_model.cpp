#include "series_screen_model.h"

#include "core/catalog/catalog_cold_window.h"
#include "core/catalog/catalog_language_boost.h"
#include "core/catalog/search/catalog_search_worker.h"
#include "core/catalog/search/search_query_state.h"
#include "core/preferences/hidden_category_notifiers.h"
#include "core/preferences/preference_notifiers.h"
#include "core/series/series_providers.h"
#include "core/storage/catalog_disk/catalog_disk_paths.h"
#include "core/utils/async.h"
#include "core/utils/text.h"
#include "shared/platform/window_frame_clock.h"

namespace orvanel {

namespace {

constexpr int kSearchLimit = 600;

QString seriesSearchText(const Series &series)
{
    return titleForCatalogSearch(series.name);
}

QList<Series> seriesOf(const QList<SearchResult<Series>> &results)
{
    QList<Series> out;
    out.reserve(results.size());
    for (const SearchResult<Series> &result : results)
        out.append(result.item);
    return out;
}

} // namespace

QList<Series> _memoizedSeriesSearch(FuzzySearchMemoizer<Series> &memoizer, const QList<Series> &series,
    const QString &query, const QStringList &languages)
{
    return seriesOf(prioritizeSeriesSearchByPreferredLanguages(memoizer.filter(query, series), languages));
}

QCoro::Task<QList<Series>> _filterSeriesForCatalogGrid(QList<Series> series, FuzzySearchMemoizer<Series> *memoizer,
    QStringList preferredLanguages, std::optional<HomeSearchConfig> searchConfig, QString query,
    CatalogSearchWorker *worker, HomeSearchService *homeSearch)
{
    const QString trimmed = trimUnicode(query);
    if (trimmed.isEmpty())
        co_return series;
    if (searchConfig) {
        auto task = searchTopN(searchConfig, catalog_kind::series, trimmed, kSearchLimit, homeSearch);
        const std::optional<QList<HomeSearchRow>> rows = co_await std::move(task);
        if (rows) {
            // Scores n, n - 1, ...: a step of 1 keeps the worker's order through the language sort.
            QList<SearchResult<Series>> results;
            results.reserve(rows->size());
            const qsizetype n = rows->size();
            for (qsizetype i = 0; i < n; ++i) {
                const std::optional<json::Document> document = json::parse(rows->at(i));
                if (document && document->IsObject())
                    results.append({Series::fromJson(*document), double(n - i)});
            }
            co_return seriesOf(prioritizeSeriesSearchByPreferredLanguages(results, preferredLanguages));
        }
    }
    if (series.size() >= kLargeCatalogThreshold) {
        auto task = fuzzyFilterAsyncForLargeCatalog(trimmed, series, &seriesSearchText, kSearchLimit, worker);
        const QList<SearchResult<Series>> results = co_await std::move(task);
        co_return seriesOf(prioritizeSeriesSearchByPreferredLanguages(results, preferredLanguages));
    }
    co_return _memoizedSeriesSearch(*memoizer, series, trimmed, preferredLanguages);
}

SeriesScreenModel::SeriesScreenModel(QQuickItem *parent)
    : QQuickItem(parent), m_memoizer(&seriesSearchText), m_grid(new SeriesGridModel(this))
{
}

SeriesScreenModel::~SeriesScreenModel() = default;

void SeriesScreenModel::setServices(SeriesServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
    if (isComponentComplete())
        connectInputs();
}

void SeriesScreenModel::componentComplete()
{
    QQuickItem::componentComplete();
    connectInputs();
}

FrameClock &SeriesScreenModel::frameClock() const
{
    return m_frameClock ? *m_frameClock : frameClockFor(this);
}

void SeriesScreenModel::connectInputs()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_listConnected = false;
    if (!m_services)
        return;
    Scope &scope = m_services->scope();
    const auto watch = [this](auto *sender, auto signal) {
        m_connections.append(connect(sender, signal, this, &SeriesScreenModel::rebuild));
    };
    watch(seriesCategoriesProvider(scope), &ProviderBase::changed);
    watch(selectedSeriesCategoryProvider(scope), &SelectedSeriesCategoryNotifier::changed);
    watch(debouncedCatalogSearchQueryProvider(scope), &DebouncedCatalogSearchQueryNotifier::changed);
    watch(hiddenSeriesCategoryIdsProvider(scope), &HiddenCategoriesNotifier::changed);
    watch(catalogProfilePreferencesProvider(scope), &CatalogProfilePreferencesNotifier::changed);
    watch(catalogColdWindowProvider(scope), &CatalogColdWindowNotifier::changed);
    watch(homeSearchServiceConfigProvider(scope), &ProviderBase::changed);
    m_connections.append(connect(hiddenSeriesCategoryIdsProvider(scope), &HiddenCategoriesNotifier::changed, this,
        &SeriesScreenModel::onHiddenChanged));
    rebuild();
}

std::optional<QString> SeriesScreenModel::selection() const
{
    return m_services ? selectedSeriesCategoryProvider(m_services->scope())->state() : std::nullopt;
}

bool SeriesScreenModel::showCatalog() const
{
    if (m_mode == SeriesScreenMode::catalog)
        return true;
    return m_services && !trimUnicode(debouncedCatalogSearchQueryProvider(m_services->scope())->state()).isEmpty();
}

bool SeriesScreenModel::favoritesSelected() const
{
    return m_mode == SeriesScreenMode::catalog && selection() == series_pill::favorites;
}

bool SeriesScreenModel::downloadsSelected() const
{
    return m_mode == SeriesScreenMode::catalog && selection() == series_pill::downloaded;
}

void SeriesScreenModel::_setMode()
{
    if (!m_services)
        return;
    if (m_mode != SeriesScreenMode::discovery) {
        m_mode = SeriesScreenMode::discovery;
        rebuild();
    }
    selectedSeriesCategoryProvider(m_services->scope())->set(std::nullopt);
}

void SeriesScreenModel::_selectCatalogCategory(const QString &id)
{
    if (!m_services)
        return;
    if (m_mode != SeriesScreenMode::catalog) {
        m_mode = SeriesScreenMode::catalog;
        rebuild();
    }
    selectedSeriesCategoryProvider(m_services->scope())->set(id);
}

void SeriesScreenModel::retry()
{
    if (m_services)
        retrySeriesList(m_services->scope());
}

void SeriesScreenModel::onHiddenChanged()
{
    if (!m_services)
        return;
    const std::optional<QString> selected = selection();
    if (!selected || *selected == series_pill::favorites || *selected == series_pill::downloaded)
        return;
    if (!hiddenSeriesCategoryIdsProvider(m_services->scope())->isHidden(*selected))
        return;
    frameClock().afterNextFrame([self = QPointer<SeriesScreenModel>(this)] {
        if (self)
            self->_setMode();
    });
}

void SeriesScreenModel::rebuild()
{
    if (!m_services || m_inRebuild)
        return;
    m_inRebuild = true;
    Scope &scope = m_services->scope();

    SeriesCategoryListProvider *categories = seriesCategoriesProvider(scope);
    if (categories->hasValue() && !categories->isLoading() && !categories->hasError()) {
        const QSet<QString> hidden = hiddenSeriesCategoryIdsProvider(scope)->stateSet();
        QList<Category> visible;
        for (const Category &category : *categories->value()) {
            if (!hidden.contains(category.categoryId))
                visible.append(category);
        }
        rebuildPills(visible);
        _applyColdLandingIfNeeded(visible);
    } else {
        rebuildPills({});
    }

    const std::optional<QString> selected = selection();
    const CatalogProfilePreferences preferences = catalogProfilePreferencesProvider(scope)->state();
    const QString trimmed = trimUnicode(debouncedCatalogSearchQueryProvider(scope)->state());
    std::optional<HomeSearchConfig> searchConfig;
    if (!selected && !preferences.showRawIptvSources) {
        HomeSearchConfigProvider *config = homeSearchServiceConfigProvider(scope);
        if (config->hasValue())
            searchConfig = *config->value();
    }

    if (!showCatalog()) {
        // Discovery without a query: the rails body reads its own providers.
        m_searchKey.reset();
        m_grid->setSeries({});
        setBody(QStringLiteral("discovery"));
    } else if (!trimmed.isEmpty() && searchConfig) {
        // The whole catalogue is searched by the worker: the list is not loaded into the screen.
        searchBody({}, trimmed, preferences.preferredLanguages, searchConfig);
    } else {
        SeriesListProvider *list = seriesListProvider(scope);
        if (!m_listConnected) {
            m_listConnected = true;
            m_connections.append(connect(list, &ProviderBase::changed, this, &SeriesScreenModel::rebuild));
        }
        if (showList(list, list->hasValue()))
            searchBody(*list->value(), trimmed, preferences.preferredLanguages, searchConfig);
    }
    Q_EMIT stateChanged();
    m_inRebuild = false;
}

// Loading or failed lists show their state; true when the list has data for the caller.
bool SeriesScreenModel::showList(const ProviderBase *provider, bool hasValue)
{
    if (provider->isLoading() || (!provider->hasError() && !hasValue)) {
        setBody(QStringLiteral("loading"));
        // The list was forgotten (a profile switch): the grid and the searches let go of it too.
        if (!hasValue) {
            m_grid->setSeries({});
            m_memoizer = FuzzySearchMemoizer<Series>(&seriesSearchText);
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
    return true;
}

void SeriesScreenModel::searchBody(const QList<Series> &series, const QString &query, const QStringList &languages,
    const std::optional<HomeSearchConfig> &config)
{
    if (query.isEmpty()) {
        m_searchKey.reset();
        showGrid(series);
        return;
    }
    if (!config && series.size() < kLargeCatalogThreshold) {
        m_searchKey.reset();
        showGrid(_memoizedSeriesSearch(m_memoizer, series, query, languages));
        return;
    }
    // The very same list, text, configuration and languages keep the running or finished search.
    const SearchKey key {series.constData(), series.size(), query, config, languages};
    if (m_searchKey != key) {
        m_searchKey = key;
        const int generation = ++m_searchGeneration;
        ++m_searchRuns;
        m_searchState = QStringLiteral("loading");
        runDetached(runSearch(QPointer<SeriesScreenModel>(this), generation, series, languages, config, query),
            QStringLiteral("series_screen_search"));
    }
    if (m_searchState == QLatin1String("grid"))
        showGrid(m_searchResult);
    else
        setBody(m_searchState);
}

QCoro::Task<> SeriesScreenModel::runSearch(QPointer<SeriesScreenModel> self, int generation, QList<Series> series,
    QStringList languages, std::optional<HomeSearchConfig> config, QString query)
{
    CatalogSearchWorker *worker = self->m_services ? self->m_services->searchWorker : nullptr;
    HomeSearchService *homeSearch = self->m_services ? self->m_services->homeSearch : nullptr;
    QList<Series> result;
    bool failed = false;
    try {
        auto task = _filterSeriesForCatalogGrid(std::move(series), &self->m_memoizer, std::move(languages),
            std::move(config), std::move(query), worker, homeSearch);
        result = co_await std::move(task);
    } catch (const std::exception &error) {
        qWarning().noquote() << "[SERIES] search could not finish:" << error.what();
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

void SeriesScreenModel::setBody(const QString &state)
{
    if (m_bodyState == state)
        return;
    m_bodyState = state;
    Q_EMIT bodyChanged();
}

void SeriesScreenModel::showGrid(const QList<Series> &series)
{
    m_grid->setSeries(series);
    setBody(QStringLiteral("grid"));
}

void SeriesScreenModel::rebuildPills(const QList<Category> &visible)
{
    const std::optional<QString> selected = selection();
    QVariantList pills;
    pills.reserve(visible.size());
    for (const Category &category : visible) {
        pills.append(
            QVariantMap {{QStringLiteral("id"), category.categoryId}, {QStringLiteral("name"), category.categoryName},
                {QStringLiteral("selected"), m_mode == SeriesScreenMode::catalog && selected == category.categoryId}});
    }
    if (pills == m_categoryPills)
        return;
    m_categoryPills = std::move(pills);
    Q_EMIT categoryPillsChanged();
}

void SeriesScreenModel::_applyColdLandingIfNeeded(const QList<Category> &visible)
{
    if (m_coldLandingScheduled || visible.isEmpty())
        return;
    const std::optional<ColdCatalogStage> stage
        = catalogColdWindowProvider(m_services->scope())->state().stageFor(catalog_kind::series);
    if (!stage || *stage == ColdCatalogStage::canonicalReady)
        return;
    if (m_mode != SeriesScreenMode::discovery || selection())
        return;
    m_coldLandingScheduled = true;
    const QString first = visible.first().categoryId;
    frameClock().afterNextFrame([self = QPointer<SeriesScreenModel>(this), first] {
        if (self)
            self->_selectCatalogCategory(first);
    });
}

} // namespace orvanel
