#pragma once

// The account synchronisation: keeps each viewer profile's watch history, favourites and
// synchronised preferences in step with the account profile it is linked to (its
// `remoteId`), and the local profile list and each profile's playlist in line with the
// account's profiles.
//
// Uploads of the open profile never fail towards their callers: a failure marks the profile
// dirty, and `flushDirtyProfiles` catches up later. Unchanged history and preference lists are
// not sent again (signatures kept in memory only, so the first upload after a start is always
// sent). Work on a given profile (pull, merge, snapshot upload, clear) runs on stores bound to
// that profile and never moves the open profile.

#include "core/backend/backend_client.h"
#include "core/models/credential.h"
#include "core/preferences/remote_sync_push_service.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/values/backend_models.h"
#include "core/values/viewer_profile.h"

#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

Q_DECLARE_LOGGING_CATEGORY(lcSync)

class LocalStorage;
class ProfileStorage;
class Scope;

// What `reconcileAllProfileCredentials` found for the open profile.
struct ProfileCredentialSyncResult {
    // The open profile's playlist was replaced by the account's.
    bool activeCredentialChanged = false;
    // The open profile's playlist was deleted because the account holds none.
    bool activePlaylistRemoved = false;
    // The account's playlist of the open profile, when it was fetched.
    std::optional<Credential> activeCredential;
};

// An upload that runs again at most once after the running one, however many requests
// arrive meanwhile; the repeat reads its data when it starts. Every request completes when
// the sequence has caught up with it. The upload is expected to catch its own failures: an
// unexpected one ends the sequence with "<failureLine>" and its text on the sync log.
class CoalescedUpload {
public:
    using Upload = std::function<QCoro::Task<>()>;

    CoalescedUpload(QString failureLine, Upload upload);

    QCoro::Task<> request();

private:
    QCoro::Task<> drain();

    QString m_failureLine;
    Upload m_upload;
    SingleFlight<void> m_flight;
    bool m_again = false;
};

class OrvanelRemoteSyncService final : public RemoteSyncPushService {
    Q_OBJECT

public:
    OrvanelRemoteSyncService(
        LocalStorage &storage, OrvanelBackendClient &client, QObject *parent = nullptr, Clock &clock = Clock::system());

    // Whether an account session is stored (the session notifier is never consulted).
    bool hasSession() const;

    // --- Uploads of the open profile (never fail) ---
    // Single flight: a call while one runs shares it (and with `includePreferences` then
    // pushes the preferences); changes made meanwhile wait for the next call.
    QCoro::Task<> pushHistoryForActiveProfile(bool includePreferences = true) override;
    QCoro::Task<> pushPreferencesForActiveProfile() override;
    // Coalesced like the preferences: overlapping uploads could land out of order and leave
    // the account with the older list.
    QCoro::Task<> pushFavoritesForActiveProfile() override;

    // --- Whole-profile exchanges (failures reach the caller) ---
    // The account's favourites replace the local ones, the newer history entry wins, and
    // preferences apply unless a newer local change is pending; kept local preferences of
    // the open profile are then uploaded.
    QCoro::Task<> pullProfileState(ViewerProfile profile);
    // Adds the account's missing favourites and merges its history; preferences untouched.
    QCoro::Task<> mergeProfileStateBeforePush(ViewerProfile profile);
    // Uploads favourites, history and preferences, then clears the dirty mark; a failure
    // marks the profile dirty and is passed on.
    QCoro::Task<> pushProfileSnapshot(ViewerProfile profile);
    // Snapshot uploads of every dirty profile; the first failure ends the flush.
    QCoro::Task<> flushDirtyProfiles();

    // --- Profiles and playlists ---
    // Rebuilds the stored profile list from the account's profiles (the stored list, and no
    // request, without a session).
    QCoro::Task<QList<ViewerProfile>> hydrateRemoteProfiles();
    // Updates the linked account profile or creates one; answers the stored profile.
    QCoro::Task<ViewerProfile> saveProfileToAccount(ViewerProfile profile);
    QCoro::Task<> deleteRemoteProfile(ViewerProfile profile);
    // The account's playlist of the profile, stored locally; none without a session or link.
    QCoro::Task<std::optional<Credential>> loadRemoteCredentials(ViewerProfile profile);
    QCoro::Task<> updateRemoteCredentialsForProfile(ViewerProfile profile, Credential credential);
    // An empty reply still clears the local playlist and the profile's account flag.
    QCoro::Task<> removeRemoteCredentialsForProfile(ViewerProfile profile);
    // Brings each linked profile's local playlist in line with the account's; a profile that
    // fails is logged (scrubbed) and skipped.
    QCoro::Task<ProfileCredentialSyncResult> reconcileAllProfileCredentials(std::optional<QString> activeProfileId);
    // Clears favourites, history and genre affinity locally, then on the account; an account
    // failure marks the profile dirty instead of failing.
    QCoro::Task<> clearProfileDataAndSync(ViewerProfile profile);

private:
    // The local id an account profile takes when nothing matches it: its own id when that may
    // name keys and files and is not taken, else a new one.
    static QString localIdForAccountProfile(const QString &accountId, const QSet<QString> &taken);
    // One upload step bound to a profile (its storage view and account profile id).
    using ProfileUpload = QCoro::Task<> (OrvanelRemoteSyncService::*)(ProfileStorage, QString);

    QCoro::Task<> _pushHistoryForActiveProfile(bool includePreferences);
    // Runs `upload` for the open profile when it is linked and a session is stored; a failure
    // marks the profile dirty.
    QCoro::Task<> uploadForActiveProfile(ProfileUpload upload);
    // The open profile when it is linked to an account profile.
    std::optional<ViewerProfile> linkedActiveProfile() const;
    bool isActive(const QString &localId) const;
    // Marks the profile dirty; a failing write is logged, never passed on.
    QCoro::Task<> markDirtyQuietly(QString localId);

    // The account's synchronised state of a linked profile; none without a session or link.
    QCoro::Task<std::optional<BackendSyncState>> fetchSyncState(ViewerProfile profile);
    // Inside withProfileScope.
    QCoro::Task<QSet<QString>> applySyncState(ProfileStorage view, BackendSyncState state);
    QCoro::Task<> mergeSyncState(ProfileStorage view, BackendSyncState state);
    QCoro::Task<> uploadSnapshot(ProfileStorage view, QString remoteId);
    // Uploads the profile's preference list, marks it synchronised and keeps its signature;
    // with `onlyWhenChanged` nothing is sent when the signature is the one last sent, and the
    // pending local changes are recorded first.
    QCoro::Task<> sendPreferences(ProfileStorage view, QString remoteId, bool onlyWhenChanged);
    QCoro::Task<> sendChangedPreferences(ProfileStorage view, QString remoteId);
    QCoro::Task<> sendFavorites(ProfileStorage view, QString remoteId);

    // Throws "Sign in to your OrvanelTV account first" without a session.
    void requireSession() const;
    static bool isLinked(const ViewerProfile &profile);
    // "[Sync] " + line on the sync log.
    static void syncLog(const QString &line);

    static QString _historySignature(const QList<BackendHistoryEntry> &entries);
    static QString _preferencesSignature(const QList<BackendPreference> &preferences);
    static QString _remoteAvatarToEmoji(
        const std::optional<QString> &remoteAvatar, const std::optional<QString> &localAvatar);

    LocalStorage &m_storage;
    OrvanelBackendClient &m_client;
    Clock &m_clock;
    SingleFlight<void> m_historyPush;
    CoalescedUpload m_preferencesPush;
    CoalescedUpload m_favoritesPush;
    QHash<QString, QString> m_historySignatures;
    QHash<QString, QString> m_preferenceSignatures;
};

// The scope's account synchronisation, made on first use over the scope's storage and account
// client and installed as its push service.
OrvanelRemoteSyncService *installOrvanelRemoteSyncService(Scope &scope);

} // namespace orvanel
