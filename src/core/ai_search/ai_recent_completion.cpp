/*
 * Turns a recency intent into suggestions by asking TMDB for the releases of its year. Movies and
 * series are two separate coroutines that each settle a genre id, run the discovery call and
 * convert the records. The genre id comes from the fixed table when it has one, otherwise from
 * TMDB's genre names compared with the prompt's words. The coroutines share one state object
 * holding the service calls and the genre lists already fetched.
 */
#include "core/ai_search/ai_recent_completion.h"

#include "core/ai_search/ai_catalog_matcher.h"
#include "core/api/tmdb/tmdb_service.h"

namespace orvanel {

// Held by shared pointer in every running coroutine, so a completion in progress outlives the
// AiRecentCompletion that started it.
struct AiRecentCompletion::State {
    AiRecentReleaseSearch search;
    // Fetched once; a failed fetch leaves them empty so the next completion asks again.
    std::optional<QMap<std::int64_t, QString>> movieGenres;
    std::optional<QMap<std::int64_t, QString>> showGenres;
};

namespace {

// Takes the part before the first dash: "2025-03-14" gives 2025. A missing date or a non-numeric
// first part gives the fallback, which the callers set to the year asked for.
int yearOf(const std::optional<QString> &date, int fallback)
{
    if (!date)
        return fallback;
    bool ok = false;
    const int year = date->section(QLatin1Char('-'), 0, 0).trimmed().toInt(&ok);
    return ok ? year : fallback;
}

// The first genre with a word (of 4 characters or more, loosely) among the prompt's words.
std::optional<std::int64_t> genreByName(const QMap<std::int64_t, QString> &genres, const QSet<QString> &words)
{
    // The map is walked by ascending id, so the lowest matching id wins when several genres share
    // words with the prompt.
    for (auto it = genres.cbegin(); it != genres.cend(); ++it) {
        for (const QString &word : it.value().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString key = aiLooseTitleKey(word.toLower());
            if (key.size() >= 4 && words.contains(key))
                return it.key();
        }
    }
    return std::nullopt;
}

using GenreFetch = std::function<QCoro::Task<QMap<std::int64_t, QString>>()>;

// Settles the genre in order of cost: the table's id, then a name match against the list that
// `memo` points to. No result means discovery runs without a genre. `intent` is a reference, so
// the caller must keep it alive until the task ends; both callers await it while holding their own
// copy.
QCoro::Task<std::optional<std::int64_t>> genreIdFor(std::optional<int> fromTable, const AiPromptRecency &intent,
    std::shared_ptr<AiRecentCompletion::State> state,
    std::optional<QMap<std::int64_t, QString>> AiRecentCompletion::State::*memo, GenreFetch fetch)
{
    if (fromTable)
        co_return std::optional<std::int64_t>(*fromTable);
    if (intent.words.isEmpty())
        co_return std::nullopt;
    // The memo is assigned only after the fetch has succeeded. An exception leaves it unset and
    // passes to the caller.
    if (!((*state).*memo)) {
        auto task = fetch();
        QMap<std::int64_t, QString> genres = co_await std::move(task);
        (*state).*memo = std::move(genres);
    }
    co_return genreByName(*((*state).*memo), intent.words);
}

} // namespace

AiRecentReleaseSearch AiRecentReleaseSearch::over(std::shared_ptr<const TmdbService> service)
{
    AiRecentReleaseSearch search;
    // Each function captures the shared pointer, which keeps the service alive for as long as the
    // search object or a copy of it exists.
    search.discoverMovies
        = [service](std::optional<std::int64_t> genre, int year) { return service->discoverMovies(genre, year); };
    search.discoverShows
        = [service](std::optional<std::int64_t> genre, int year) { return service->discoverShows(genre, year); };
    search.movieGenres = [service]() { return service->movieGenres(); };
    search.showGenres = [service]() { return service->showGenres(); };
    return search;
}

AiRecentCompletion::AiRecentCompletion(AiRecentReleaseSearch search)
    : m_state(std::make_shared<State>(State {std::move(search), std::nullopt, std::nullopt}))
{
}

namespace {

QCoro::Task<QList<AiSuggestion>> moviePart(std::shared_ptr<AiRecentCompletion::State> state, AiPromptRecency intent)
{
    auto genreTask = genreIdFor(tmdbMovieGenreId(intent.genreFamilyKey), intent, state,
        &AiRecentCompletion::State::movieGenres, state->search.movieGenres);
    const std::optional<std::int64_t> genre = co_await std::move(genreTask);
    auto task = state->search.discoverMovies(genre, intent.year);
    const QList<TmdbMovie> movies = co_await std::move(task);
    QList<AiSuggestion> out;
    for (const TmdbMovie &movie : movies) {
        const QString title = movie.title.trimmed();
        const QString original = movie.originalTitle ? movie.originalTitle->trimmed() : QString();
        if (title.isEmpty() && original.isEmpty())
            continue;
        // A blank title is replaced by the other one, so both fields are filled and matching can
        // try either. Records with neither were skipped above.
        out.append({AiSuggestionKind::movie, title.isEmpty() ? original : title, original.isEmpty() ? title : original,
            yearOf(movie.releaseDate, intent.year)});
    }
    co_return out;
}

// Same steps as the movie part with the show genre list. The name serves as both titles, which
// leaves a single lookup key.
QCoro::Task<QList<AiSuggestion>> seriesPart(std::shared_ptr<AiRecentCompletion::State> state, AiPromptRecency intent)
{
    auto genreTask = genreIdFor(tmdbSeriesGenreId(intent.genreFamilyKey), intent, state,
        &AiRecentCompletion::State::showGenres, state->search.showGenres);
    const std::optional<std::int64_t> genre = co_await std::move(genreTask);
    auto task = state->search.discoverShows(genre, intent.year);
    const QList<TmdbShow> shows = co_await std::move(task);
    QList<AiSuggestion> out;
    for (const TmdbShow &show : shows) {
        const QString name = show.name.trimmed();
        if (!name.isEmpty())
            out.append({AiSuggestionKind::series, name, name, yearOf(show.firstAirDate, intent.year)});
    }
    co_return out;
}

} // namespace

QCoro::Task<QList<AiSuggestion>> AiRecentCompletion::releases(AiPromptRecency intent)
{
    const std::shared_ptr<State> state = m_state;
    // Both parts run together.
    std::optional<QCoro::Task<QList<AiSuggestion>>> movies;
    std::optional<QCoro::Task<QList<AiSuggestion>>> series;
    // A QCoro task starts when its coroutine is called, so the series request is already under way
    // while the movies are awaited.
    if (intent.wantsMovies)
        movies.emplace(moviePart(state, intent));
    if (intent.wantsSeries)
        series.emplace(seriesPart(state, intent));
    QList<AiSuggestion> out;
    // An exception inside a part is kept in its task and surfaces at the co_await. One failing
    // part discards the other's releases too. Awaiting in this order puts movies first, whichever
    // part finishes first.
    try {
        if (movies) {
            const QList<AiSuggestion> found = co_await std::move(*movies);
            out.append(found);
        }
        if (series) {
            const QList<AiSuggestion> found = co_await std::move(*series);
            out.append(found);
        }
    } catch (...) {
        co_return QList<AiSuggestion> {};
    }
    co_return out;
}

} // namespace orvanel
