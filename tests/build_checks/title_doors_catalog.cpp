// Compiled by the build checks (CMakeLists.txt here), never linked: with no case defined it goes
// through the favourites, movie page and other-sources doors with a title's identity; each case
// calls one door with a bare id, which names no playlist, and must be refused by the compiler.

#include "core/media/artwork/artwork_resolvers.h"
#include "core/media/artwork/artwork_sources.h"
#include "core/models/title_identity.h"
#include "core/preferences/favorites_notifier.h"
#include "core/storage/profile_data/favorites_store.h"
#include "core/vod/vod_alternative_sources.h"
#include "shared/detail/detail_services.h"
#include "shared/widgets/cards/media_card_menu.h"

#include <QString>

namespace orvanel {

int throughTheTitleDoors(Scope &scope, FavoritesNotifier &favorites, const FavoritesStore &store, DetailServices &page,
    VodDetailSources &sources, MediaCardMenuServices &menu)
{
    const TitleIdentity title {QStringLiteral("playlist"), TitleKind::movie, 5};
    int count = 0;
#if defined(DOOR_CASE_FAVORITE_TOGGLE)
    auto task = favorites.toggle(QStringLiteral("vod"), 5);
#elif defined(DOOR_CASE_FAVORITE_SET)
    auto task = favorites.setFavorite(QStringLiteral("vod"), 5, true);
#elif defined(DOOR_CASE_FAVORITE_READ)
    count += favorites.isFavorite(QStringLiteral("vod"), 5) ? 1 : 0;
#elif defined(DOOR_CASE_FAVORITE_TITLES)
    count += favorites.state().contains(QStringLiteral("vod_5")) ? 1 : 0;
#elif defined(DOOR_CASE_FAVORITE_STORE)
    auto task = store.removeFavorite(QStringLiteral("vod"), 5);
#elif defined(DOOR_CASE_CARD_MENU)
    auto task = menu.toggleFavorite(QStringLiteral("vod"), 5);
#elif defined(DOOR_CASE_PAGE_FAVORITE)
    page.toggleMovieFavorite(5);
#elif defined(DOOR_CASE_PAGE_DOWNLOAD)
    count += page.movieDownload(Movie {}) ? 1 : 0;
#elif defined(DOOR_CASE_PAGE_SOURCES)
    count += page.alternativeSources(5, std::nullopt) ? 1 : 0;
#elif defined(DOOR_CASE_SOURCES_PROVIDER)
    count += alternativeMovieSourcesProvider(scope, 5, std::nullopt) ? 1 : 0;
#elif defined(DOOR_CASE_VARIANT_ARTWORK)
    count += vodVariantArtworkProvider(scope, 5, std::nullopt) ? 1 : 0;
#elif defined(DOOR_CASE_DETAIL_SOURCES)
    auto task = sources.alternativeMovieSources(5, std::nullopt);
#else
    // The control: the same doors, each asked with the title.
    auto toggled = favorites.toggle(title);
    auto set = favorites.setFavorite(title, true);
    count += favorites.isFavorite(title) ? 1 : 0;
    count += favorites.state().contains(title) ? 1 : 0;
    auto removed = store.removeFavorite(title);
    auto menuToggled = menu.toggleFavorite(title);
    page.toggleMovieFavorite(title);
    count += page.movieDownload(title, QStringLiteral("Heat")) ? 1 : 0;
    count += page.alternativeSources(title, std::nullopt) ? 1 : 0;
    count += alternativeMovieSourcesProvider(scope, title, std::nullopt) ? 1 : 0;
    count += vodVariantArtworkProvider(scope, title, std::nullopt) ? 1 : 0;
    auto listed = sources.alternativeMovieSources(title, std::nullopt);
#endif
    Q_UNUSED(scope);
    Q_UNUSED(favorites);
    Q_UNUSED(store);
    Q_UNUSED(page);
    Q_UNUSED(sources);
    Q_UNUSED(menu);
    Q_UNUSED(title);
    return count;
}

} // namespace orvanel
