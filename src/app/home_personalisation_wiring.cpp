/*
 * Lets the playlist refresh wait for home rails and discard their stored results without knowing
 * the providers behind them. An override in the scope answers waits by rail index, looking the
 * provider up at the moment of the wait. Four named slots lead the refresh's invalidation calls to
 * the genre and because-you-watched functions.
 */
#include "home_personalisation_wiring.h"

#include "core/media/discovery/because_you_watched.h"
#include "core/media/discovery/home_genre_providers.h"
#include "core/media/trending/trending_providers.h"
#include "core/refresh/playlist_background_refresh.h"
#include "core/refresh/playlist_provider_invalidation.h"

#include <QPointer>

namespace orvanel {

namespace {

class AppPlaylistHomeRails : public PlaylistHomeRails {
public:
    explicit AppPlaylistHomeRails(Scope &scope) : PlaylistHomeRails(&scope), m_scope(&scope) { }

    QCoro::Task<> awaitRail(int index) override
    {
        // Tested before any provider lookup, which needs a live scope; once it is gone the wait
        // completes at once.
        if (!m_scope)
            co_return;
        // A failing rail ends the wait with its error; the refresh logs it and goes on.
        switch (index) {
        case 0: {
            auto waiting = awaitProviderValue(matchedTrendingShowsProvider(*m_scope));
            co_await std::move(waiting);
            break;
        }
        case 1: {
            auto waiting = awaitProviderValue(matchedTrendingMoviesProvider(*m_scope));
            co_await std::move(waiting);
            break;
        }
        case 2: {
            auto waiting = awaitProviderValue(homeGenreRecommendationRowsProvider(*m_scope));
            co_await std::move(waiting);
            break;
        }
        // An index outside 0 to 2 finishes immediately instead of holding up the caller.
        default:
            break;
        }
    }

private:
    QPointer<Scope> m_scope;
};

} // namespace

void installHomePersonalisation(Scope &scope)
{
    scope.override(kPlaylistHomeRailsKey, new AppPlaylistHomeRails(scope));
    // The string is the lookup key, so renaming the function alone leaves the slot's name as it
    // was.
    setPlaylistInvalidationSlot(QStringLiteral("invalidateHomeGenreDiskResult"), &invalidateHomeGenreDiskResult);
    setPlaylistInvalidationSlot(
        QStringLiteral("invalidateHomeGenreDiskResultForWidget"), &invalidateHomeGenreDiskResultForWidget);
    setPlaylistInvalidationSlot(QStringLiteral("invalidateHomeBecauseYouWatched"), &invalidateHomeBecauseYouWatched);
    setPlaylistInvalidationSlot(
        QStringLiteral("invalidateHomeBecauseYouWatchedForWidget"), &invalidateHomeBecauseYouWatchedForWidget);
}

} // namespace orvanel
