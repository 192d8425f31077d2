/*
 * Stores and finds four optional collaborators of the player in a scope, by string key. Each
 * installer puts its object under a key that the matching getter searches again and casts to the
 * expected type. Nothing is cached here, so a getter reflects what the scope holds at the time of
 * the call, and its callers must handle null.
 */
#include "features/player/player_seams.h"

#include "core/utils/provider.h"

namespace orvanel {

namespace {

template<typename T> T *installed(Scope &scope, const QString &key)
{
    // An object of another type under the key also gives null, rather than a wrongly typed
    // pointer.
    return qobject_cast<T *>(scope.find(key));
}

} // namespace

void installPlayerWatchHistoryRefresh(Scope &scope, PlayerWatchHistoryRefresh *seam)
{
    scope.override(player_seam_keys::watchHistoryRefresh, seam);
}

void installPlayerDownloadsReload(Scope &scope, PlayerDownloadsReload *seam)
{
    scope.override(player_seam_keys::downloadsReload, seam);
}

void installPlayerSourceOptionsSource(Scope &scope, PlayerSourceOptionsSource *seam)
{
    scope.override(player_seam_keys::sourceOptions, seam);
}

void installPlayerRecovery(Scope &scope, PlayerRecovery *seam)
{
    scope.override(player_seam_keys::recovery, seam);
}

PlayerWatchHistoryRefresh *playerWatchHistoryRefresh(Scope &scope)
{
    return installed<PlayerWatchHistoryRefresh>(scope, player_seam_keys::watchHistoryRefresh);
}

PlayerDownloadsReload *playerDownloadsReload(Scope &scope)
{
    return installed<PlayerDownloadsReload>(scope, player_seam_keys::downloadsReload);
}

PlayerSourceOptionsSource *playerSourceOptionsSource(Scope &scope)
{
    return installed<PlayerSourceOptionsSource>(scope, player_seam_keys::sourceOptions);
}

PlayerRecovery *playerRecovery(Scope &scope)
{
    return installed<PlayerRecovery>(scope, player_seam_keys::recovery);
}

} // namespace orvanel
