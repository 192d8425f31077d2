/*
 * Answers movie searches and plugs the movie catalog into the shared catalog screen. The base
 * class receives the movie providers as a set of functions taking a Scope, then an item source
 * built from the grid, the search functions and the stream provider. A trimmed query goes to the
 * search index, the worker or the memoizer. Setting the services passes their scope to the base
 * class.
 */
#include "vod_screen_model.h"

#include "core/catalog/catalog_language_boost.h"
#include "core/catalog/search/catalog_search_worker.h"
#include "core/preferences/hidden_category_notifiers.h"
#include "core/storage/catalog_disk/catalog_disk_paths.h"
#include "core/utils/async.h"
#include "core/utils/text.h"
#include "core/vod/vod_catalog_providers.h"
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
    // The languages stay out of the memoizer call: changing them only reorders the matches for the
    // same query and movies.
    return moviesOf(prioritizeMovieSearchByPreferredLanguages(memoizer.filter(query, movies), languages));
}

QCoro::Task<QList<Movie>> _filterMoviesForCatalogGrid(std::shared_ptr<FuzzySearchMemoizer<Movie>> memoizer,
    QList<Movie> movies, QStringList preferredLanguages, std::optional<HomeSearchConfig> searchConfig, QString query,
    QPointer<CatalogSearchWorker> worker, HomeSearchService *homeSearch)
{
    const QString trimmed = trimUnicode(query);
    // A blank query returns the whole list in its own order, not cut to kSearchLimit.
    if (trimmed.isEmpty())
        co_return movies;
    if (searchConfig) {
        auto task = searchTopN(searchConfig, catalog_kind::movies, trimmed, kSearchLimit, homeSearch);
        const std::optional<QList<HomeSearchRow>> rows = co_await std::move(task);
        // No value means the search failed and throws to the awaiting caller; an empty list is a
        // valid answer with no matches.
        if (!rows)
            throw AppException(QStringLiteral("The movie search index could not answer"));
        QList<Movie> out;
        out.reserve(rows->size());
        for (const HomeSearchRow &row : *rows) {
            const std::optional<json::Document> document = json::parse(row);
            // A row that is not a JSON object is skipped, so the result can be shorter than the
            // rows. The rows' order is kept and preferredLanguages is not applied.
            if (document && document->IsObject())
                out.append(Movie::fromJson(*document));
        }
        co_return out;
    }
    if (movies.size() >= kLargeCatalogThreshold) {
        auto task = fuzzyFilterAsyncForLargeCatalog(trimmed, movies, &movieSearchText, kSearchLimit, worker.data());
        const QList<SearchResult<Movie>> results = co_await std::move(task);
        co_return moviesOf(prioritizeMovieSearchByPreferredLanguages(results, preferredLanguages));
    }
    co_return _memoizedMovieSearch(*memoizer, movies, trimmed, preferredLanguages);
}

namespace {

CatalogScreenKind movieKind()
{
    CatalogScreenKind kind;
    kind.catalogKind = catalog_kind::movies;
    kind.logTag = QStringLiteral("[VOD]");
    kind.categories = &vodCategoriesProvider;
    kind.hidden = &hiddenVodCategoryIdsProvider;
    kind.selection = [](Scope &scope) { return selectedVodCategoryProvider(scope)->state(); };
    kind.select = [](Scope &scope, std::optional<QString> id) { selectedVodCategoryProvider(scope)->set(id); };
    // The connection ends with `context`; the returned handle lets the caller end it sooner.
    kind.watchSelection = [](Scope &scope, QObject *context, std::function<void()> onChange) {
        return QObject::connect(
            selectedVodCategoryProvider(scope), &SelectedVodCategoryNotifier::changed, context, std::move(onChange));
    };
    kind.retry = &retryVodStreams;
    kind.showPlaylistDialog = [](QQuickItem *context, Scope &scope) { return showEditProviderDialog(context, scope); };
    return kind;
}

} // namespace

VodScreenModel::VodScreenModel(QQuickItem *parent)
    : CatalogScreenModel(movieKind(), parent), m_grid(new MovieGridModel(this))
{
    // Runs in the body because the items need m_grid, which is created after the base class.
    setItems(makeCatalogScreenItems(
        this, m_grid, {&_filterMoviesForCatalogGrid, &_memoizedMovieSearch, &movieSearchText, &vodStreamsProvider}));
}

void VodScreenModel::setServices(VodServices *services)
{
    if (m_services == services)
        return;
    // Set before the signal and useScope(), since searchWorker() and homeSearch() read m_services.
    m_services = services;
    Q_EMIT servicesChanged();
    useScope(services ? &services->scope() : nullptr);
}

} // namespace orvanel
