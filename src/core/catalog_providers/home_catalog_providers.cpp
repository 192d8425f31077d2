/*
 * Builds the short lists and yes/no answers that the home and live screens show out of the much
 * larger catalogs. The provider functions at the end register views by key, and a view's builder
 * coroutine watches the providers it depends on and then awaits its data. Movie and series picks
 * share buildPicks, with PickKind supplying what differs, and the featured movie is taken from the
 * finished movie picks. The two previews do not wait for the selected views: they read a catalog
 * file in the background with a small item limit. Where a cold window flag matters, it is watched
 * before it is tested.
 */
#include "core/catalog_providers/home_catalog_providers.h"

#include "core/catalog_providers/catalog_generation.h"

#include "core/catalog/catalog_language_boost.h"
#include "core/catalog_providers/cold_window_flags.h"
#include "core/preferences/hidden_category_notifiers.h"
#include "core/preferences/preference_notifiers.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/gated_catalog.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace orvanel {

namespace {

// Ranks light pairs of boost and id, then looks up the full titles only for the winners. The
// member pointer names the id field, so one body serves Movie::streamId and Series::seriesId.
template<typename T>
QList<T> pickTopInBackground(const QList<T> &items, const QString &language, int limit, std::int64_t T::*id)
{
    // The conversion to size_t further down would turn a limit of -1 into a huge number and keep
    // every title, so such limits leave here.
    if (limit < 1)
        return {};
    struct Ranked {
        int boost;
        std::int64_t id;
    };
    // The boost is computed once per title here and not in the comparator, which runs many times
    // per title.
    std::vector<Ranked> ranked;
    ranked.reserve(size_t(items.size()));
    for (const T &item : items) {
        if (item.*id >= 1)
            ranked.push_back({vodCatalogLanguageBoost(language, item.name), item.*id});
    }
    // The middle iterator of partial_sort must not pass the end: 12 rankable titles with a limit
    // of 20 keep 12.
    const size_t keep = std::min(ranked.size(), size_t(limit));
    // Only the kept front is sorted. The id breaks ties, so the order does not depend on the input
    // order: boosts 2, 0, 2 with ids 9, 1, 4 and a limit of 2 give ids 4, 9.
    std::partial_sort(ranked.begin(), ranked.begin() + std::ptrdiff_t(keep), ranked.end(),
        [](const Ranked &a, const Ranked &b) { return a.boost != b.boost ? a.boost > b.boost : a.id < b.id; });
    // A ranked entry holds no index, so the way back to the title goes through its id. With ids 5,
    // 8, 5 in the list, id 5 leads to the title at index 2.
    const QHash<std::int64_t, qsizetype> lastById = _lastIndexById(items);
    QList<T> out;
    out.reserve(qsizetype(keep));
    for (size_t i = 0; i < keep; ++i)
        out.append(items[lastById.value(ranked[i].id)]);
    return out;
}

// The input of a ranking job, held by value so that the job does not refer to the builder's
// variables. One type serves both kinds; the list of the other kind stays empty.
struct PickRequest {
    QList<Movie> movies;
    QList<Series> series;
    QString language;
};

// What differs between the movie and series picks.
template<typename T> struct PickKind;

// The movie side of buildPicks: pickInline ranks on the calling thread, while request and pick
// form the input and the body of the gated job.
template<> struct PickKind<Movie> {
    static const QString &kind() { return catalog_kind::movies; }
    static QString label() { return QStringLiteral("pick_top_movies"); }
    static MovieListProvider *selected(Scope &scope) { return vodMoviesCatalogProvider(scope); }
    static QList<Movie> pickInline(const QList<Movie> &items, const QString &language)
    {
        return pickTopMoviesByCatalogLanguage(items, language);
    }
    static PickRequest request(QList<Movie> items, QString language)
    {
        return {std::move(items), {}, std::move(language)};
    }
    static QList<Movie> pick(PickRequest request)
    {
        return _pickTopMoviesInBackground(request.movies, request.language, kHomePickLimit);
    }
};

template<> struct PickKind<Series> {
    static const QString &kind() { return catalog_kind::series; }
    static QString label() { return QStringLiteral("pick_top_series"); }
    static SeriesListProvider *selected(Scope &scope) { return vodSeriesCatalogProvider(scope); }
    static QList<Series> pickInline(const QList<Series> &items, const QString &language)
    {
        return pickTopSeriesByCatalogLanguage(items, language);
    }
    static PickRequest request(QList<Series> items, QString language)
    {
        return {{}, std::move(items), std::move(language)};
    }
    static QList<Series> pick(PickRequest request)
    {
        return _pickTopSeriesInBackground(request.series, request.language, kHomePickLimit);
    }
};

// Waits for the selected view of the kind, then ranks it inline or on a gated job depending on its
// size. A change of the pending flag, the language or the selected view concerns this result, so
// all three are watched.
template<typename T> QCoro::Task<QList<T>> buildPicks(Scope *scope, ViewRun run)
{
    using Kind = PickKind<T>;
    ColdWindowFlag *pending = coldWindowCanonicalPending(*scope, Kind::kind());
    // The watch comes before the throw; otherwise a run that stays loading would end without
    // having registered the flag it is waiting for.
    run.watch(pending, &ColdWindowFlag::changed);
    if (pending->value())
        throw StayLoading {true};
    TmdbContentLanguageNotifier *language = tmdbContentLanguageProvider(*scope);
    run.watch(language, &TmdbContentLanguageNotifier::changed);
    auto titlesTask = watchProviderValue(run, Kind::selected(*scope));
    QList<T> titles = co_await std::move(titlesTask);
    // Read after the await, so the ranking uses the language in force when the titles arrive, not
    // the one at the start of the run.
    const QString tag = language->state();
    // The limit itself already goes to the job: with 700, a list of 699 titles is ranked inline
    // and one of 700 is not.
    if (titles.size() < kInlineGroupingLimit) {
        run.setSource(catalog_view_sources::inlineGrouping);
        co_return Kind::pickInline(titles, tag);
    }
    // The titles are moved into the request and must not be used below this line.
    auto pickTask = gatedCatalogCompute(&Kind::pick, Kind::request(std::move(titles), tag), Kind::label());
    QList<T> picks = co_await std::move(pickTask);
    run.setSource(catalog_view_sources::gate);
    co_return picks;
}

// Awaits the home movie picks instead of ranking again, so the featured movie is the first title
// of that same list.
QCoro::Task<std::optional<Movie>> buildFeatured(Scope *scope, ViewRun run)
{
    auto task = watchProviderValue(run, homeMoviesProvider(*scope));
    const QList<Movie> picks = co_await std::move(task);
    // first() requires a list that is not empty, so no picks means no featured movie.
    if (picks.isEmpty())
        co_return std::nullopt;
    co_return picks.first();
}

QCoro::Task<QList<StreamItem>> buildHomeLive(Scope *scope, ViewRun run)
{
    auto task = watchProviderValue(run, liveStreamsCatalogProvider(*scope));
    const QList<StreamItem> channels = co_await std::move(task);
    // mid() stops at the end of the list, so 4 channels give 4 and an empty list gives an empty
    // one.
    co_return channels.mid(0, kHomeLiveStreamCount);
}

// The input of a preview read. It carries its own path and hidden ids, so the background code does
// not touch the notifiers.
struct PreviewRead {
    CatalogFile path;
    QSet<QString> hiddenIds;
};

// Asks the canonical file first and the raw file only when the canonical one is missing or
// unreadable. The first file that can be read decides, even when the answer is no.
QCoro::Task<bool> buildHasMovies(Scope *scope, ViewRun run)
{
    ActiveProfileIdNotifier *profile = activeProfileIdProvider(*scope);
    run.watch(profile, &ActiveProfileIdNotifier::changed);
    HiddenCategoriesNotifier *hidden = hiddenVodCategoryIdsProvider(*scope);
    run.watch(hidden, &HiddenCategoriesNotifier::changed);
    // Both values are copied before the first await, so the second round of the loop asks about
    // the same profile and hidden categories as the first.
    const std::optional<QString> profileId = profile->state();
    const QSet<QString> hiddenIds = hidden->stateSet();
    for (const bool canonical : {true, false}) {
        const auto path = _catalogDiskPathIfExists(
            catalogReadPass(*scope, profileId, catalog_kind::movies, canonical), catalog_kind::movies, canonical);
        if (!path)
            continue;
        try {
            // Adult titles are not tested here: the question is only whether the file has a movie.
            auto read
                = [](PreviewRead request) { return readVisibleMovies(request.path, request.hiddenIds, false, 1); };
            auto task = computeInBackground(
                std::move(read), PreviewRead {*path, hiddenIds}, QStringLiteral("read_disk_movies_preview"));
            // The read stops at the first visible movie, so the list holds at most one item. An
            // empty list answers false and the raw file is not consulted.
            const QList<Movie> found = co_await std::move(task);
            run.setSource(canonical ? QStringLiteral("canonical file") : QStringLiteral("raw file"));
            co_return !found.isEmpty();
        } catch (const std::exception &error) {
            // The loop goes on after this, so a damaged canonical file still leaves the raw file
            // to be asked.
            qCDebug(lcCatalogViews) << "[CATALOG] movie preview unreadable:" << error.what();
        }
    }
    // Reached when neither file could be read. That does not prove the catalog has no movies, so
    // the answer is true.
    run.setSource(catalog_view_sources::none);
    co_return true;
}

// Shows the first visible channels from a single file, chosen by the preference and the cold
// window state. A missing file and an unreadable one both end in an empty list with the source
// "none".
QCoro::Task<QList<StreamItem>> buildLivePreview(Scope *scope, ViewRun run)
{
    const QString kind = catalog_kind::live;
    ColdWindowFlag *downloading = coldWindowHidesEverything(*scope, kind);
    run.watch(downloading, &ColdWindowFlag::changed);
    // Thrown outside the try block below, so the handler there cannot mistake it for a read
    // failure.
    if (downloading->value())
        throw StayLoading {true};
    ColdWindowFlag *servesRaw = coldWindowServesRaw(*scope, kind);
    run.watch(servesRaw, &ColdWindowFlag::changed);
    ActiveProfileIdNotifier *profile = activeProfileIdProvider(*scope);
    run.watch(profile, &ActiveProfileIdNotifier::changed);
    CatalogProfilePreferencesNotifier *preferences = catalogProfilePreferencesProvider(*scope);
    run.watch(preferences, &CatalogProfilePreferencesNotifier::changed);
    HiddenCategoriesNotifier *hidden = hiddenLiveCategoryIdsProvider(*scope);
    run.watch(hidden, &HiddenCategoriesNotifier::changed);

    // Either condition alone selects the raw file. The negated value is then passed twice, to the
    // pass and to the path lookup, and both must name the same file.
    const bool rawFile = preferences->state().showRawIptvSources || servesRaw->value();
    const auto path
        = _catalogDiskPathIfExists(catalogReadPass(*scope, profile->state(), kind, !rawFile), kind, !rawFile);
    // Only the chosen file: the other one is not tried.
    if (!path) {
        run.setSource(catalog_view_sources::none);
        co_return QList<StreamItem> {};
    }
    try {
        auto read = [](PreviewRead request) {
            return readVisibleLive(request.path, request.hiddenIds, kLiveCatalogPreviewCount);
        };
        auto task = computeInBackground(
            std::move(read), PreviewRead {*path, hidden->stateSet()}, QStringLiteral("read_disk_live_preview"));
        // The await has to stay inside the try block, because a failed read is thrown here and not
        // where the task is made. The source is set only after it succeeds.
        QList<StreamItem> channels = co_await std::move(task);
        run.setSource(rawFile ? QStringLiteral("raw file") : QStringLiteral("canonical file"));
        co_return channels;
    } catch (const std::exception &error) {
        qCDebug(lcCatalogViews) << "[CATALOG] live preview unreadable:" << error.what();
    }
    run.setSource(catalog_view_sources::none);
    co_return QList<StreamItem> {};
}

} // namespace

QList<Movie> _pickTopMoviesInBackground(const QList<Movie> &movies, const QString &language, int limit)
{
    return pickTopInBackground(movies, language, limit, &Movie::streamId);
}

QList<Series> _pickTopSeriesInBackground(const QList<Series> &series, const QString &language, int limit)
{
    return pickTopInBackground(series, language, limit, &Series::seriesId);
}

// The lambda is not itself a coroutine: it hands the scope pointer and the run to buildPicks,
// whose frame keeps its own copies. The scope must outlive any run that is still suspended.
MovieListProvider *homeMoviesProvider(Scope &scope)
{
    Scope *scopePtr = &scope;
    return scopedView<QList<Movie>>(scope, catalog_view_keys::homeMovies,
        [scopePtr](ViewRun run) { return buildPicks<Movie>(scopePtr, std::move(run)); });
}

SeriesListProvider *homeSeriesProvider(Scope &scope)
{
    Scope *scopePtr = &scope;
    return scopedView<QList<Series>>(scope, catalog_view_keys::homeSeries,
        [scopePtr](ViewRun run) { return buildPicks<Series>(scopePtr, std::move(run)); });
}

// Depends on homeMoviesProvider through its builder, so reading this view also brings the movie
// picks into use.
FeaturedMovieProvider *featuredMovieProvider(Scope &scope)
{
    Scope *scopePtr = &scope;
    return scopedView<std::optional<Movie>>(scope, catalog_view_keys::featuredMovie,
        [scopePtr](ViewRun run) { return buildFeatured(scopePtr, std::move(run)); });
}

LiveListProvider *homeLiveStreamsProvider(Scope &scope)
{
    Scope *scopePtr = &scope;
    return scopedView<QList<StreamItem>>(scope, catalog_view_keys::homeLiveStreams,
        [scopePtr](ViewRun run) { return buildHomeLive(scopePtr, std::move(run)); });
}

BoolViewProvider *homeHasMoviesProvider(Scope &scope)
{
    Scope *scopePtr = &scope;
    return scopedView<bool>(scope, catalog_view_keys::homeHasMovies,
        [scopePtr](ViewRun run) { return buildHasMovies(scopePtr, std::move(run)); });
}

LiveListProvider *liveCatalogPreviewProvider(Scope &scope)
{
    Scope *scopePtr = &scope;
    return scopedView<QList<StreamItem>>(scope, catalog_view_keys::liveCatalogPreview,
        [scopePtr](ViewRun run) { return buildLivePreview(scopePtr, std::move(run)); });
}

} // namespace orvanel
