/*
 * Chooses, call by call, between a replacement set on the object and the application's own
 * implementation. The choice is not stored, so a seam assigned later applies from the next call
 * on.
 */
#include "settings_services.h"

#include "core/app_info/env_config.h"
#include "shared/playlist/edit_provider_dialog.h"
#include "shared/utils/external_player.h"
#include "shared/utils/safe_url_launch.h"

namespace orvanel {

QCoro::Task<PlaylistHealth> SettingsServices::probeHealth(Credential credential) const
{
    if (probe)
        return probe(std::move(credential));
    // Only the built-in probe receives the clock, and it is dereferenced here, so `clock` must not
    // be null when no probe is set.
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

QCoro::Task<bool> SettingsServices::launch(QString address) const
{
    if (launcher)
        return launcher(std::move(address));
    return launchUrlRobust(std::move(address));
}

namespace {
QString envText(const char *key)
{
    // The configuration is loaded once, on the first call, and later edits to it have no effect
    // while the program runs. A missing key gives an empty string.
    static const EnvConfig config = EnvConfig::load();
    return config.value(QString::fromLatin1(key)).value_or(QString()).trimmed();
}
} // namespace

QString SettingsServices::communityInvite() const
{
    // An override that is set but blank still wins over the configuration and gives an empty text,
    // which hides the card.
    return communityInviteUrl ? communityInviteUrl->trimmed() : envText(kEnvCommunityInviteUrl);
}

QString SettingsServices::supportAddress() const
{
    return supportEmail ? supportEmail->trimmed() : envText(kEnvSupportEmail);
}

} // namespace orvanel
