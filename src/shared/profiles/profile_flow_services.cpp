#include "profile_flow_services.h"

#include "core/utils/provider.h"

namespace orvanel {

PlaylistBackgroundRefreshStarter *playlistBackgroundRefreshStarterProvider(Scope &scope)
{
    return scope.get<PlaylistBackgroundRefreshStarter>(kPlaylistBackgroundRefreshStarterKey,
        [](Scope &owner) { return new PlaylistBackgroundRefreshStarter(&owner); });
}

HomeWarmup *homeWarmupProvider(Scope &scope)
{
    return scope.get<HomeWarmup>(kHomeWarmupKey, [](Scope &owner) { return new HomeWarmup(&owner); });
}

ProfilePlaylistDialog *profilePlaylistDialogProvider(Scope &scope)
{
    return scope.get<ProfilePlaylistDialog>(
        kProfilePlaylistDialogKey, [](Scope &owner) { return new ProfilePlaylistDialog(&owner); });
}

} // namespace orvanel
