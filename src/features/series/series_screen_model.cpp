/*
 * Turns the text typed on the Series screen into the list its grid shows, and hooks the series
 * providers into the shared catalog screen. A query tries the home search first, then one of two
 * local searches chosen by the size of the list, and the three routes end in the same sort by
 * preferred languages. The search coroutine owns its arguments, so it can finish without reading
 * the screen model. The model itself only hands functions to its base class and then gives it a
 * scope once services arrive.
 */
#include "series_screen_model.h"

#include "core/catalog/catalog_language_boost.h"
#include "core/catalog/search/catalog_search_worker.h"
#include "core/preferences/hidden_category_notifiers.h"
#include "core/series/series_providers.h"
#include "core/storage/catalog_disk/catalog_disk_paths.h"
#include "core/utils/async.h"
#include "core/utils/text.h"
#include "shared/playlist/edit_provider_dialog.h"

namespace orvanel {

namespace {

// The home search and the large-list filter are both asked for this many, so the two routes have
// the same ceiling.
constexpr int kSearchLimit = 600;

// The large-list filter and the screen items share this function, so both match on the same form
// of the title.
QString seriesSearchText(const Series &series)
{
    return titleForCatalogSearch(series.name);
}

// Drops the scores and keeps the order, so any sorting by score has to happen before this call.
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

QCoro::Task<QList<Series>> _filterSeriesForCatalogGrid(QList<Series> series,
    std::shared_ptr<FuzzySearchMemoizer<Series>> memoizer, QStringList preferredLanguages,
    std::optional<HomeSearchConfig> searchConfig, QString query, QPointer<CatalogSearchWorker> worker,
    HomeSearchService *homeSearch)
{
    // A query of nothing but spaces counts as no search: the list comes back whole, in its own
    // order, without the language sort.
    const QString trimmed = trimUnicode(query);
    if (trimmed.isEmpty())
        co_return series;
    // The index's wait may outlive the screen: what is read after it is this search's own, and a
    // worker handed in is used only while it still exists.
    const bool givenWorker = !worker.isNull();
    if (searchConfig) {
        auto task = searchTopN(searchConfig, catalog_kind::series, trimmed, kSearchLimit, homeSearch);
        const std::optional<QList<HomeSearchRow>> rows = co_await std::move(task);
        // An empty list of rows is still an answer and gives an empty grid; a missing one falls
        // through to the local search.
        if (rows) {
            // Scores n, n - 1, ...: a step of 1 keeps the worker's order through the language sort.
            QList<SearchResult<Series>> results;
            results.reserve(rows->size());
            const qsizetype n = rows->size();
            for (qsizetype i = 0; i < n; ++i) {
                // A row that is not a JSON object is skipped and its score stays unused: with
                // three rows and a bad second one, the scores are 3 and 1.
                const std::optional<json::Document> document = json::parse(rows->at(i));
                if (document && document->IsObject())
                    results.append({Series::fromJson(*document), double(n - i)});
            }
            co_return seriesOf(prioritizeSeriesSearchByPreferredLanguages(results, preferredLanguages));
        }
    }
    if (series.size() >= kLargeCatalogThreshold) {
        // A null pointer here can mean "never given" or "destroyed during the wait". The flag
        // taken before the wait tells them apart: the first case goes on without a worker, the
        // second ends.
        if (givenWorker && !worker)
            co_return {};
        auto task = fuzzyFilterAsyncForLargeCatalog(trimmed, series, &seriesSearchText, kSearchLimit, worker.data());
        const QList<SearchResult<Series>> results = co_await std::move(task);
        co_return seriesOf(prioritizeSeriesSearchByPreferredLanguages(results, preferredLanguages));
    }
    // The coroutine's own shared pointer keeps the memoizer alive this far. It must not be null,
    // as it is dereferenced here.
    co_return _memoizedSeriesSearch(*memoizer, series, trimmed, preferredLanguages);
}

namespace {

// The lambdas look their provider up in the scope they receive at each call, so this can be built
// in the constructor, before a scope exists.
CatalogScreenKind seriesKind()
{
    CatalogScreenKind kind;
    kind.catalogKind = catalog_kind::series;
    kind.logTag = QStringLiteral("[SERIES]");
    kind.categories = &seriesCategoriesProvider;
    kind.hidden = &hiddenSeriesCategoryIdsProvider;
    kind.selection = [](Scope &scope) { return selectedSeriesCategoryProvider(scope)->state(); };
    kind.select = [](Scope &scope, std::optional<QString> id) { selectedSeriesCategoryProvider(scope)->set(id); };
    // Tied to the context object, the connection ends with it; the returned handle lets the caller
    // end it sooner.
    kind.watchSelection = [](Scope &scope, QObject *context, std::function<void()> onChange) {
        return QObject::connect(selectedSeriesCategoryProvider(scope), &SelectedSeriesCategoryNotifier::changed,
            context, std::move(onChange));
    };
    kind.retry = &retrySeriesList;
    kind.showPlaylistDialog = [](QQuickItem *context, Scope &scope) { return showEditProviderDialog(context, scope); };
    return kind;
}

// Adapts the argument order for setItems(), memoizer first. It is no coroutine itself: it moves
// its arguments into the search's frame and passes the task on.
QCoro::Task<QList<Series>> filterForGrid(std::shared_ptr<FuzzySearchMemoizer<Series>> memoizer, QList<Series> series,
    QStringList languages, std::optional<HomeSearchConfig> config, QString query, QPointer<CatalogSearchWorker> worker,
    HomeSearchService *homeSearch)
{
    return _filterSeriesForCatalogGrid(std::move(series), std::move(memoizer), std::move(languages), std::move(config),
        std::move(query), std::move(worker), homeSearch);
}

} // namespace

SeriesScreenModel::SeriesScreenModel(QQuickItem *parent)
    : CatalogScreenModel(seriesKind(), parent), m_grid(new SeriesGridModel(this))
{
    setItems(makeCatalogScreenItems(
        this, m_grid, {&filterForGrid, &_memoizedSeriesSearch, &seriesSearchText, &seriesListProvider}));
}

void SeriesScreenModel::setServices(SeriesServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
    // Comes after m_services is stored, because searchWorker() and homeSearch() read it. Null
    // services take the scope away again.
    useScope(services ? &services->scope() : nullptr);
}

} // namespace orvanel
