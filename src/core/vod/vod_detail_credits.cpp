/*
 * Builds providers of TMDB credits for a movie or a series, found by title or by TMDB id. The
 * public functions differ in the cache key and in the fetch coroutine they hand to
 * creditsProvider, which makes the provider, ties it to the TMDB service holder and starts the
 * first load. A title is searched first and the id of the match feeds the credits request; an id
 * goes straight to that request. Failures end as nullopt, while a cancellation is passed on.
 */
#include "core/vod/vod_detail_credits.h"

#include "core/api/tmdb/tmdb_providers.h"
#include "core/api/tmdb/tmdb_service.h"

#include <QPointer>

namespace orvanel {

namespace {

MovieCreditsProvider *creditsProvider(Scope &scope, const QString &key,
    std::function<QCoro::Task<std::optional<QList<QVariantMap>>>(std::shared_ptr<const TmdbService>)> fetch)
{
    return scopedComputedProvider<MovieCreditsProvider>(scope, key, [fetch](Scope &owner) {
        // The computation can run after the scope is destroyed, so it holds a guarded pointer and
        // answers nullopt once that reads null.
        QPointer<Scope> scopePtr(&owner);
        auto *provider = new MovieCreditsProvider(
            [scopePtr, fetch]() -> QCoro::Task<std::optional<QList<QVariantMap>>> {
                if (!scopePtr)
                    co_return std::nullopt;
                try {
                    auto fetching = fetch(tmdbServiceProvider(*scopePtr)->service());
                    co_return co_await std::move(fetching);
                } catch (const OperationCancelled &) {
                    // Cancellation must stay an exception: turned into nullopt, it would look like
                    // a title without credits.
                    throw;
                } catch (...) {
                }
                co_return std::nullopt;
            },
            &owner, Clock::system(), false);
        // The service holder is watched before the first refresh, so a service change during that
        // load is already being followed.
        provider->watch(tmdbServiceProvider(owner), &TmdbServiceHolder::changed);
        provider->refresh();
        return provider;
    });
}

} // namespace

MovieCreditsProvider *_movieCreditsProvider(Scope &scope, const QString &title, const std::optional<QString> &year)
{
    // The year part tells a missing year from a given one: "Heat" with 1995 gives
    // "_movieCreditsProvider|=1995|Heat", without a year "_movieCreditsProvider|-|Heat".
    const QString key
        = QStringLiteral("_movieCreditsProvider|") + (year ? u'=' + *year : QStringLiteral("-")) + u'|' + title;
    return creditsProvider(scope, key,
        [title, year](std::shared_ptr<const TmdbService> tmdb) -> QCoro::Task<std::optional<QList<QVariantMap>>> {
            auto searching = tmdb->searchMovie(title, year);
            const std::optional<TmdbMovie> found = co_await std::move(searching);
            // An id below 1 counts as no match, the same limit the lookup by id applies.
            if (!found || found->id < 1)
                co_return std::nullopt;
            // After the search resumes, the code uses tmdb, a parameter kept in the coroutine
            // frame, and the local result; title and year belong to the closure, not to the frame.
            auto credits = tmdb->getMovieCredits(found->id);
            co_return co_await std::move(credits);
        });
}

MovieCreditsProvider *movieCreditsByTmdbIdProvider(Scope &scope, std::int64_t tmdbId)
{
    const QString key = QStringLiteral("movieCreditsByTmdbIdProvider|") + QString::number(tmdbId);
    return creditsProvider(scope, key,
        [tmdbId](std::shared_ptr<const TmdbService> tmdb) -> QCoro::Task<std::optional<QList<QVariantMap>>> {
            if (tmdbId < 1)
                co_return std::nullopt;
            auto credits = tmdb->getMovieCredits(tmdbId);
            co_return co_await std::move(credits);
        });
}

SeriesCreditsProvider *_seriesCreditsProvider(Scope &scope, const QString &title)
{
    const QString key = QStringLiteral("_seriesCreditsProvider|") + title;
    return creditsProvider(
        scope, key, [title](std::shared_ptr<const TmdbService> tmdb) -> QCoro::Task<std::optional<QList<QVariantMap>>> {
            auto searching = tmdb->searchShow(title);
            const std::optional<TmdbShow> found = co_await std::move(searching);
            if (!found || found->id < 1)
                co_return std::nullopt;
            auto credits = tmdb->getShowCredits(found->id);
            co_return co_await std::move(credits);
        });
}

SeriesCreditsProvider *seriesCreditsByTmdbIdProvider(Scope &scope, std::int64_t tmdbId)
{
    // Movies and series share one provider type, so the function name in the key is what keeps
    // movie 603 apart from series 603.
    const QString key = QStringLiteral("seriesCreditsByTmdbIdProvider|") + QString::number(tmdbId);
    return creditsProvider(scope, key,
        [tmdbId](std::shared_ptr<const TmdbService> tmdb) -> QCoro::Task<std::optional<QList<QVariantMap>>> {
            if (tmdbId < 1)
                co_return std::nullopt;
            auto credits = tmdb->getShowCredits(tmdbId);
            co_return co_await std::move(credits);
        });
}

} // namespace orvanel
