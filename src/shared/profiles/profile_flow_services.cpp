/*
 * Connects the profile flows to the playlist refresh engine and the shared playlist dialog. Each
 * provider asks the scope for a service under its fixed key and passes a factory that parents the
 * new object to that scope. The home warm-up gets the plain base class, whose prefetch completes
 * at once with true.
 */
#include "profile_flow_services.h"

#include "core/refresh/playlist_background_refresh.h"
#include "core/utils/async.h"
#include "core/utils/provider.h"
#include "profile_flow_host.h"
#include "shared/playlist/edit_provider_dialog.h"

#include <QPointer>

namespace orvanel {

namespace {

// The flows' starter over the scope's refresh engine.
class EngineRefreshStarter final : public PlaylistBackgroundRefreshStarter {
public:
    explicit EngineRefreshStarter(Scope &scope) : PlaylistBackgroundRefreshStarter(&scope), m_scope(&scope) { }
    void start(bool force, Millis initialDelay) override
    {
        // Does nothing once the scope is gone. The engine takes its delay as int milliseconds, so
        // the default of 900 ms arrives as 900.
        if (m_scope)
            playlistBackgroundRefreshProvider(*m_scope)->startDetached(force, static_cast<int>(initialDelay.count()));
    }

private:
    QPointer<Scope> m_scope;
};

// The profile screens' playlist dialog: the shared one, over the flow's window.
class EditProviderProfilePlaylistDialog final : public ProfilePlaylistDialog {
public:
    using ProfilePlaylistDialog::ProfilePlaylistDialog;
    QCoro::Task<bool> showEditProviderDialog(std::shared_ptr<ProfileFlowHost> host, ViewerProfile profile) override
    {
        // The coroutine's own shared_ptr keeps the host alive until the dialog's task completes.
        auto shown = showEditProviderDialogForResult(host->contextItem(), host->scope(), std::move(profile));
        co_return co_await std::move(shown);
    }
};

} // namespace

PlaylistBackgroundRefreshStarter *playlistBackgroundRefreshStarterProvider(Scope &scope)
{
    return scope.get<PlaylistBackgroundRefreshStarter>(
        kPlaylistBackgroundRefreshStarterKey, [](Scope &owner) { return new EngineRefreshStarter(owner); });
}

HomeWarmup *homeWarmupProvider(Scope &scope)
{
    return scope.get<HomeWarmup>(kHomeWarmupKey, [](Scope &owner) { return new HomeWarmup(&owner); });
}

ProfilePlaylistDialog *profilePlaylistDialogProvider(Scope &scope)
{
    return scope.get<ProfilePlaylistDialog>(
        kProfilePlaylistDialogKey, [](Scope &owner) { return new EditProviderProfilePlaylistDialog(&owner); });
}

} // namespace orvanel
