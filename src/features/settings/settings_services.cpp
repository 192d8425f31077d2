#include "settings_services.h"

#include "shared/playlist/edit_provider_dialog.h"
#include "shared/utils/external_player.h"

namespace orvanel {

QCoro::Task<PlaylistHealth> SettingsServices::probeHealth(Credential credential) const
{
    if (probe)
        return probe(std::move(credential));
    return probePlaylistHealth(std::move(credential), *clock);
}

ClipboardWriter &SettingsServices::clipboardWriter() const
{
    return clipboard ? *clipboard : systemClipboard();
}

QCoro::Task<> SettingsServices::showPlaylistDialog(QQuickItem *context, std::optional<ViewerProfile> profile) const
{
    if (editPlaylist)
        return editPlaylist(context, std::move(profile));
    return showEditProviderDialog(context, *m_scope, std::move(profile));
}

} // namespace orvanel
