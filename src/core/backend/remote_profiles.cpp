// The profile and playlist half of the account synchronisation.

#include "core/backend/backend_errors.h"
#include "core/backend/backend_records.h"
#include "core/backend/remote_sync_service.h"
#include "core/observability/telemetry_scrubber.h"
#include "core/storage/catalog_cache/catalog_generation.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/local_storage.h"
#include "core/storage/profile_data/favorites_store.h"
#include "core/storage/profile_data/watch_history_store.h"
#include "core/utils/text.h"

#include <QPointer>

namespace orvanel {

namespace {

constexpr std::int64_t kFallbackAccentColor = 0xff7e57c2;
// Counted in UTF-16 code units, as QString counts, so an emoji outside the basic plane uses two of
// the eight.
constexpr qsizetype kAvatarMaxUnits = 8;

// The account's name trimmed, or `fallback` when that leaves nothing.
QString nameOr(const QString &accountName, const QString &fallback)
{
    const QString trimmed = trimUnicode(accountName);
    return trimmed.isEmpty() ? fallback : trimmed;
}

QString signInFirst()
{
    return QStringLiteral("Sign in to your OrvanelTV account first");
}

} // namespace

// A non-blank account avatar wins, trimmed and cut to the limit. Otherwise the local one is
// returned as it stands, even when empty; the built-in default appears only when there is no local
// value at all.
QString OrvanelRemoteSyncService::_remoteAvatarToEmoji(
    const std::optional<QString> &remoteAvatar, const std::optional<QString> &localAvatar)
{
    const QString trimmed = remoteAvatar ? trimUnicode(*remoteAvatar) : QString();
    if (!trimmed.isEmpty()) {
        if (trimmed.size() <= kAvatarMaxUnits)
            return trimmed;
        // Never keep half of a surrogate pair.
        const qsizetype cut
            = QChar::isHighSurrogate(trimmed.at(kAvatarMaxUnits - 1).unicode()) ? kAvatarMaxUnits - 1 : kAvatarMaxUnits;
        // Seven letters followed by a two-unit emoji make 9 units with the high surrogate at index
        // 7, so 7 units are kept; eight plain letters and more keep 8.
        return trimmed.left(cut);
    }
    return localAvatar ? *localAvatar : QStringLiteral("a01");
}

// Prefers the account's own id and otherwise draws new local ids until one is not in `taken`. The
// caller must add each result to `taken` before the next call, or two profiles could receive the
// same id.
QString OrvanelRemoteSyncService::localIdForAccountProfile(const QString &accountId, const QSet<QString> &taken)
{
    // The account's id names box keys and catalog files only when it has the safe form.
    if (isValidProfileId(accountId) && !taken.contains(accountId))
        return accountId;
    QString id;
    do {
        id = ViewerProfile::newId();
    } while (taken.contains(id));
    return id;
}

// Guards the operations that cannot do their work without the account. They are coroutines, so the
// exception reaches the caller when the task is awaited. Hydrating, loading, reconciling and
// deleting return quietly instead.
void OrvanelRemoteSyncService::requireSession() const
{
    if (!hasSession())
        throw BackendApiException(signInFirst());
}

// Rebuilds the local profile list from the account's, in the account's order. Local profiles that
// match no account profile are absent from the saved list; without a session the stored list is
// returned unchanged.
QCoro::Task<QList<ViewerProfile>> OrvanelRemoteSyncService::hydrateRemoteProfiles()
{
    QPointer<OrvanelRemoteSyncService> self(this);
    if (!hasSession())
        co_return m_storage.getViewerProfiles();
    const QList<BackendProfile> accountProfiles = co_await m_client.listProfiles();
    // The service may be destroyed while the request is pending, and m_storage belongs to it, so
    // an empty list is returned before any member is used.
    if (!self)
        co_return QList<ViewerProfile>();
    // Read after the request, so local edits made while it was pending take part in the matching.
    const QList<ViewerProfile> local = m_storage.getViewerProfiles();

    QList<ViewerProfile> next;
    QSet<qsizetype> matched;
    QSet<QString> taken;
    for (const BackendProfile &account : accountProfiles) {
        // A local profile stands for one account profile only, so no two share a local id.
        const ViewerProfile *match = nullptr;
        for (qsizetype i = 0; i < local.size() && !match; ++i) {
            if (matched.contains(i))
                continue;
            const ViewerProfile &candidate = local[i];
            // Either the recorded link or an equal local id makes a match, and the first unused
            // local profile in list order wins. The second test covers a profile that took over
            // the account's id but holds no link.
            if ((candidate.remoteId && *candidate.remoteId == account.id) || candidate.id == account.id) {
                match = &candidate;
                matched.insert(i);
            }
        }
        ViewerProfile profile;
        // A match whose id was already given out in this pass gets another id, yet its colour and
        // avatar still serve as fallbacks below.
        profile.id = match && !taken.contains(match->id) ? match->id : localIdForAccountProfile(account.id, taken);
        profile.name = nameOr(account.name, QStringLiteral("Profile"));
        profile.accentColor = account.accentColor ? *account.accentColor
            : match                               ? match->accentColor
                                                  : kFallbackAccentColor;
        profile.emoji
            = _remoteAvatarToEmoji(account.avatar, match ? std::optional<QString>(match->emoji) : std::nullopt);
        profile.remoteId = account.id;
        profile.remoteHasCredentials = account.hasCredentials;
        taken.insert(profile.id);
        next.append(profile);
    }

    co_await m_storage.saveViewerProfiles(next);
    // The remembered profile may have dropped out of the new list, in which case the id would
    // point at nothing.
    if (const std::optional<QString> last = m_storage.getLastActiveProfileId(); last && !taken.contains(*last))
        co_await m_storage.setLastActiveProfileId(std::nullopt);
    co_return next;
}

namespace {

// Whether the catalog the profile holds, with `saved` now its playlist, was built for another
// playlist and is not marked replaced yet.
bool catalogBuiltForAnotherPlaylist(
    LocalStorage &storage, const QString &profileId, const std::optional<Credential> &before, const Credential &saved)
{
    PlaylistState playlists(storage);
    // Marked already: the next refresh rebuilds it whatever the playlist.
    if (playlists.isPlaylistCacheInvalidated(profileId))
        return false;
    // The generation that adopted the catalog names the playlist it was built for ...
    if (const std::optional<QString> adopted = playlists.getAdoptedCatalogGeneration(profileId)) {
        // Only the second field, index 1 between the bars, is compared: from "a|b|c" it takes "b".
        // A generation that differs in other fields alone does not count as another playlist.
        const CatalogGeneration now = catalogGenerationOf(storage, profileId);
        return adopted->section(QLatin1Char('|'), 1, 1) != now.playlist;
    }
    // ... while a catalog from before generations were recorded was built for the playlist
    // stored until now (a profile without one holds no catalog of its own).
    return before && playlistCredentialFingerprint(*before) != playlistCredentialFingerprint(saved);
}

} // namespace

// Creates the account profile or updates the linked one, then stores what the account answered. A
// blank name in the reply keeps the local name, and the accent colour stays as given. The local
// record is written after the reply, so a failed request leaves it untouched.
QCoro::Task<ViewerProfile> OrvanelRemoteSyncService::saveProfileToAccount(ViewerProfile profile)
{
    requireSession();
    const bool linked = isLinked(profile);
    // Arguments built before the co_await (see docs/architecture.md on coroutine pitfalls).
    auto send = linked ? m_client.updateProfile(*profile.remoteId, std::optional<QString>(profile.name),
                    std::optional<QString>(profile.emoji), std::optional<std::int64_t>(profile.accentColor))
                       : m_client.createProfile(profile.accentColor, profile.emoji, profile.name);
    const BackendProfile reply = co_await std::move(send);
    ViewerProfile::Changes changes;
    changes.name = nameOr(reply.name, profile.name);
    changes.emoji = _remoteAvatarToEmoji(reply.avatar, profile.emoji);
    changes.remoteHasCredentials = reply.hasCredentials;
    // A create learns the account id here; an update keeps the link it was sent to. Without this
    // step a later save would create a second account profile.
    if (!linked)
        changes.remoteId = std::optional<QString>(reply.id);
    const ViewerProfile stored = profile.copyWith(changes);
    co_await m_storage.upsertViewerProfile(stored);
    co_return stored;
}

// Removes the account's copy alone; the local profile and its data are not touched here. An
// unlinked profile has no account id to send, so the call ends without a request.
QCoro::Task<> OrvanelRemoteSyncService::deleteRemoteProfile(ViewerProfile profile)
{
    if (!hasSession() || !isLinked(profile))
        co_return;
    co_await m_client.deleteProfile(*profile.remoteId);
}

QCoro::Task<std::optional<Credential>> OrvanelRemoteSyncService::loadRemoteCredentials(ViewerProfile profile)
{
    if (!hasSession() || !isLinked(profile))
        co_return std::nullopt;
    const BackendCredentials account = co_await m_client.getProfileCredentials(*profile.remoteId);
    const Credential credential = toCredential(account);
    // Must be read before the save below replaces it: for a catalog without a recorded generation,
    // the old credential is the only hint of which playlist it was built for.
    const std::optional<Credential> before = m_storage.getCredential(profile.id);
    co_await m_storage.saveCredential(credential, profile.id);
    PlaylistState playlists(m_storage, m_clock);
    // Asked after the save because the check takes the profile's current generation from storage
    // and compares it with the adopted one.
    if (catalogBuiltForAnotherPlaylist(m_storage, profile.id, before, credential))
        co_await playlists.setPlaylistCacheInvalidated(true, profile.id);
    co_return credential;
}

QCoro::Task<> OrvanelRemoteSyncService::updateRemoteCredentialsForProfile(ViewerProfile profile, Credential credential)
{
    requireSession();
    if (!isLinked(profile))
        throw BackendApiException(
            QStringLiteral("Save this profile to your OrvanelTV account before adding a playlist"));
    // The empty optionals stand in the places of name, avatar and accent colour, so only the
    // credential is given a value.
    auto send = m_client.updateProfile(*profile.remoteId, std::nullopt, std::nullopt, std::nullopt, credential);
    const BackendProfile reply = co_await std::move(send);
    ViewerProfile::Changes changes;
    changes.remoteHasCredentials = reply.hasCredentials;
    const ViewerProfile stored = profile.copyWith(changes);
    co_await m_storage.upsertViewerProfile(stored);
    // The account is written first and the local credential last, so a rejected request throws
    // before anything local changes.
    co_await m_storage.saveCredential(credential, profile.id);
}

QCoro::Task<> OrvanelRemoteSyncService::removeRemoteCredentialsForProfile(ViewerProfile profile)
{
    requireSession();
    if (!isLinked(profile))
        throw BackendApiException(
            QStringLiteral("Save this profile to your OrvanelTV account before removing its playlist"));
    const std::optional<BackendProfile> reply = co_await m_client.clearProfileCredentials(*profile.remoteId);
    ViewerProfile::Changes changes;
    // Set without consulting the reply, which may be absent. In that case the name and avatar keep
    // their local values too.
    changes.remoteHasCredentials = false;
    changes.name = reply ? nameOr(reply->name, profile.name) : profile.name;
    changes.emoji = _remoteAvatarToEmoji(reply ? reply->avatar : std::nullopt, profile.emoji);
    const ViewerProfile stored = profile.copyWith(changes);
    co_await m_storage.upsertViewerProfile(stored);
    co_await m_storage.deleteCredential(profile.id);
}

// Brings the local playlists in line with the account, one linked profile after another. A failure
// is logged and the loop moves on, so one unreachable playlist does not hold back the others. The
// result describes the active profile alone.
QCoro::Task<ProfileCredentialSyncResult> OrvanelRemoteSyncService::reconcileAllProfileCredentials(
    std::optional<QString> activeProfileId)
{
    QPointer<OrvanelRemoteSyncService> self(this);
    ProfileCredentialSyncResult result;
    if (!hasSession())
        co_return result;
    PlaylistState playlists(m_storage, m_clock);
    const QList<ViewerProfile> profiles = m_storage.getViewerProfiles();
    for (const ViewerProfile &profile : profiles) {
        // Checked on each round because the round before may have suspended while the service was
        // destroyed.
        if (!self)
            break;
        if (!isLinked(profile))
            continue;
        const bool active = activeProfileId && *activeProfileId == profile.id;
        std::exception_ptr failure;
        try {
            const std::optional<Credential> local = m_storage.getCredential(profile.id);
            // This is the flag stored with the profile, not a fresh request, so it is as recent as
            // the last hydrate or account reply. When it is false, an existing local playlist is
            // deleted.
            if (!profile.remoteHasCredentials) {
                if (local) {
                    auto remove = playlists.deletePlaylistForProfile(profile.id);
                    co_await std::move(remove);
                    if (active)
                        result.activePlaylistRemoved = true;
                }
                continue;
            }
            auto fetch = m_client.getProfileCredentials(*profile.remoteId);
            const BackendCredentials account = co_await std::move(fetch);
            const Credential credential = toCredential(account);
            // A profile without a local credential counts as changed; otherwise the fingerprints
            // decide, not the credentials themselves.
            const bool changed
                = !local || playlistCredentialFingerprint(*local) != playlistCredentialFingerprint(credential);
            if (changed) {
                auto save = m_storage.saveCredential(credential, profile.id);
                co_await std::move(save);
            }
            // The next playlist refresh rebuilds the catalog from the new source. The local
            // playlist may already be the account's (saved without the mark) while the catalog
            // is still the one built for the playlist before.
            if (changed || catalogBuiltForAnotherPlaylist(m_storage, profile.id, local, credential)) {
                auto invalidate = playlists.setPlaylistCacheInvalidated(true, profile.id);
                co_await std::move(invalidate);
            }
            if (active) {
                // The credential is reported even when unchanged. A catalog marked for rebuilding
                // under the same credential still leaves activeCredentialChanged false.
                result.activeCredential = credential;
                result.activeCredentialChanged = changed;
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // The failure's text can repeat a playlist URL with its user name and password.
            syncLog(QStringLiteral("reconcile credentials failed for ") + profile.id + QStringLiteral(": ")
                + scrubSensitiveText(exceptionText(failure)));
        }
    }
    co_return result;
}

// Clears favourites, history and genre affinity locally, then sends empty lists to the account.
// The local clearing is not undone when the upload fails; the profile is marked dirty instead, so
// a later flush sends the emptied state.
QCoro::Task<> OrvanelRemoteSyncService::clearProfileDataAndSync(ViewerProfile profile)
{
    QPointer<OrvanelRemoteSyncService> self(this);
    const QString localId = profile.id;
    co_await FavoritesStore(m_storage).clearFavoritesForProfile(localId);
    co_await WatchHistoryStore(m_storage, m_clock).clearWatchHistoryForProfile(localId);
    co_await m_storage.clearGenreAffinityForProfile(localId);
    if (!self || !hasSession() || !isLinked(profile))
        co_return;

    const QString remoteId = *profile.remoteId;
    bool failed = false;
    try {
        auto favorites = m_client.putFavorites(remoteId, {});
        co_await std::move(favorites);
        auto history = m_client.putHistory(remoteId, {});
        co_await std::move(history);
        if (!self)
            co_return;
        // Noted after both uploads succeeded, so the next history push can skip the request while
        // the history is still empty.
        m_historySignatures.insert(localId, _historySignature({}));
        // The cleared genre affinity reaches the account with the open profile's preferences.
        if (isActive(localId)) {
            // Passing false sends the preferences without comparing them with the last signature.
            auto preferences = m_storage.withProfileScope(
                localId, [this, remoteId](ProfileStorage view) { return sendPreferences(view, remoteId, false); });
            co_await std::move(preferences);
        }
    } catch (...) {
        // co_await is not allowed inside a catch handler, so a flag carries the failure to the
        // marking below.
        failed = true;
    }
    if (failed && self)
        co_await markDirtyQuietly(localId);
}

} // namespace orvanel
