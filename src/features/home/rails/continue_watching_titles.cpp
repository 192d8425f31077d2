#include "features/home/rails/continue_watching_titles.h"

#include "core/catalog_providers/catalog_generation.h"
#include "core/catalog_providers/raw_catalog_providers.h"
#include "core/profiles/profile_providers.h"
#include "core/utils/gated_catalog.h"
#include "core/utils/memory_release.h"

#include <QCoreApplication>
#include <QThread>

namespace orvanel {

namespace {

constexpr qsizetype kInlineTitles = 700;

struct IndexInput {
    QList<Movie> movies;
    QList<Series> series;
    QString generation;
};

// Freed on a catalog thread when the UI thread lets go of it last (a switch, a new catalog):
// tens of thousands of titles and keys.
void releaseIndex(const HistoryTitleIndex *index)
{
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        freeOffTheUiThread(std::shared_ptr<void>(const_cast<HistoryTitleIndex *>(index)));
        return;
    }
    delete index;
}

ContinueWatchingTitles buildIndex(IndexInput input)
{
    return ContinueWatchingTitles(
        new HistoryTitleIndex(input.movies, input.series, std::move(input.generation)), &releaseIndex);
}

// Whether the view's list was read under `generation` (a view that has not started over for a
// new generation yet still shows the one before).
bool readUnder(const ProviderBase *view, const QString &generation)
{
    return view->catalogTag().isEmpty() || view->catalogTag() == generation;
}

QCoro::Task<ContinueWatchingTitles> buildTitles(Scope *scope, ViewRun run)
{
    ActiveProfileIdNotifier *profile = activeProfileIdProvider(*scope);
    run.watch(profile, &ActiveProfileIdNotifier::changed);
    const std::optional<QString> profileId = profile->state();
    // Both kinds through the gate: loading (or the first load's failure) until both may be read.
    const std::optional<CatalogReadPass> moviesPass
        = requireReadableCatalog(run, *scope, profileId, catalog_kind::movies, false);
    const std::optional<CatalogReadPass> seriesPass
        = requireReadableCatalog(run, *scope, profileId, catalog_kind::series, false);
    if (!moviesPass || !seriesPass) {
        // No profile open, or no playlist: no catalog, every title is absent.
        co_return std::make_shared<const HistoryTitleIndex>(
            QList<Movie> {}, QList<Series> {}, catalogGenerationProvider(*scope)->key());
    }
    MovieListProvider *moviesView = vodMoviesCatalogRawProvider(*scope);
    SeriesListProvider *seriesView = vodSeriesCatalogRawProvider(*scope);
    auto moviesTask = watchProviderValue(run, moviesView);
    QList<Movie> movies = co_await std::move(moviesTask);
    auto seriesTask = watchProviderValue(run, seriesView);
    QList<Series> series = co_await std::move(seriesTask);
    const QString generation = moviesPass->generation();
    // Lists of another generation are never indexed: the views start over for this one, and
    // this view with them.
    if (run.isStale() || seriesPass->generation() != generation || !readUnder(moviesView, generation)
        || !readUnder(seriesView, generation))
        throw StayLoading {true};
    // A small catalog is indexed at once, as small groupings are; a large one on a catalog thread.
    if (movies.size() + series.size() < kInlineTitles)
        co_return std::make_shared<const HistoryTitleIndex>(movies, series, generation);
    IndexInput input;
    input.movies = std::move(movies);
    input.series = std::move(series);
    input.generation = generation;
    auto task = computeInBackground(&buildIndex, std::move(input), QStringLiteral("continue_watching_titles"));
    ContinueWatchingTitles index = co_await std::move(task);
    co_return index;
}

} // namespace

ContinueWatchingTitlesProvider *continueWatchingTitlesProvider(Scope &scope)
{
    Scope *scopePtr = &scope;
    return scopedView<ContinueWatchingTitles>(
        scope, kContinueWatchingTitlesKey, [scopePtr](ViewRun run) { return buildTitles(scopePtr, std::move(run)); });
}

const HistoryTitleIndex *continueWatchingTitlesUnder(
    ContinueWatchingTitlesProvider *provider, const QString &generation)
{
    if (!provider || !provider->hasValue() || provider->hasError() || !*provider->value())
        return nullptr;
    const HistoryTitleIndex *index = provider->value()->get();
    return index->generation() == generation ? index : nullptr;
}

} // namespace orvanel
