#pragma once

// The one persistence service: eight named boxes in the application-support folder, the
// keys that scope per-profile data, the stored settings and the records that tie the
// device to its viewers (credentials, account session, profiles, device id).
//
// Per-profile operations take the profile id they work on when they are called: the open
// profile's id for the methods of LocalStorage, a fixed id for a ProfileStorage view. A
// view handed out by withProfileScope never changes what the open profile reads or writes.

#include "core/models/credential.h"
#include "core/storage/boxes/box_store.h"
#include "core/storage/boxes/secret_store.h"
#include "core/storage/storage_errors.h"
#include "core/utils/async.h"
#include "core/values/app_language.h"
#include "core/values/backend_models.h"
#include "core/values/catalog_profile_preferences.h"
#include "core/values/preference_enums.h"
#include "core/values/viewer_profile.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace orvanel {

class LocalStorage;
class CatalogCache;
namespace testing {
struct CatalogFixtureFiles;
}

namespace box_names {
inline const QString credentials = QStringLiteral("credentials");
inline const QString favorites = QStringLiteral("favorites");
inline const QString watchHistory = QStringLiteral("watch_history");
inline const QString offlineDownloads = QStringLiteral("offline_downloads");
inline const QString tmdbEnrichmentCache = QStringLiteral("tmdb_enrichment_cache");
inline const QString playlistCatalogCache = QStringLiteral("playlist_catalog_cache");
inline const QString paletteColorCache = QStringLiteral("palette_color_cache");
inline const QString appPreferences = QStringLiteral("app_preferences");
} // namespace box_names

// True for ids of the form [A-Za-z0-9_-]{1,64}, the only ids that may name keys and files.
bool isValidProfileId(QStringView id);
// Throws InvalidProfileIdError for any other id.
void requireValidProfileId(QStringView id);

// The preferred playback tracks of a profile as stored.
struct PreferredPlaybackTracks {
    std::optional<QString> audio;
    std::optional<QString> sub;
    bool subOff = false;
};

// Per-profile operations bound to one profile id (none: no profile, every read answers
// its default and every write does nothing).
class ProfileStorage {
public:
    ProfileStorage(LocalStorage &storage, std::optional<QString> profileId);

    const std::optional<QString> &profileId() const { return m_profileId; }
    bool hasProfile() const { return m_profileId && !m_profileId->isEmpty(); }

    // "profile:" + id + ":" + key, none without a profile.
    std::optional<QString> profilePreferenceKey(const QString &key) const;
    // id + "|" + inner key (favourites, watch history), none without a profile.
    std::optional<QString> scopedHiveKey(const QString &innerKey) const;
    // id + "|" + cache name (playlist catalog cache), none without a profile.
    std::optional<QString> catalogCacheKey(const QString &cacheName) const;

    // The profile's credential ("profile:" + id; "active" when bound to no profile).
    std::optional<Credential> getCredential() const;
    QCoro::Task<> saveCredential(Credential credential);
    std::optional<ViewerProfile> getViewerProfile() const;

    std::optional<QString> getGenreAffinity() const;
    QCoro::Task<> setGenreAffinity(QString value);
    // Box failures reach the caller (unlike the other getters).
    std::optional<QVariantMap> getPreferredPlaybackTracks() const;
    QCoro::Task<> setPreferredPlaybackTracks(PreferredPlaybackTracks tracks);

    // Id sets under the profile's key for `key`; empty / nothing without a profile.
    QSet<QString> readScopedIdSet(const QString &key) const;
    QCoro::Task<> writeScopedIdSet(QString key, QSet<QString> ids);

private:
    LocalStorage *m_storage;
    std::optional<QString> m_profileId;
};

struct LocalStorageInitOptions {
    // The application-support directory; empty: the platform's.
    QString appSupportDir;
    // The per-user secret service; null: the system's through QtKeychain.
    std::shared_ptr<SecretService> secrets;
};

class LocalStorage : public QObject {
    Q_OBJECT

public:
    // The folder of the box store inside the application-support directory.
    static const QString kBoxFolderName;

    // Prepares the folder, obtains the storage key, opens the eight boxes, re-seals secrets
    // found stored unprotected and moves pre-profile data into a first profile. Failures
    // reach the caller.
    static QCoro::Task<> init(LocalStorageInitOptions options = {});
    // The application-support path, none until init prepared the folder.
    static std::optional<QString> applicationSupportPath();
    // The store opened by init (null before).
    static std::shared_ptr<BoxStore> sharedStore();
    // Closes the store opened by init (tests and orderly shutdown).
    static void closeSharedStore();

    // On the store opened by init.
    explicit LocalStorage(QObject *parent = nullptr);
    // On a given store (tests).
    explicit LocalStorage(std::shared_ptr<BoxStore> store, QObject *parent = nullptr);
    ~LocalStorage() override;

    AsyncMutex &historyLock() { return m_historyLock; }

    // --- Profile scope ---
    const std::optional<QString> &activeProfileScope() const { return m_activeProfileScope; }
    // The open profile's view, bound to the scope as it is now.
    ProfileStorage openProfile() { return ProfileStorage(*this, m_activeProfileScope); }
    ProfileStorage forProfile(const QString &profileId);
    // Sets the open profile (none closes it); moves legacy hidden-category lists into the
    // first profile opened. Throws InvalidProfileIdError for an invalid id.
    void setActiveProfileScope(const std::optional<QString> &profileId);
    // Runs `action` with a view bound to `profileId`; the open profile's scope is untouched,
    // so work of the open profile that runs during the action's waits stays in its own profile.
    template<typename Action>
    auto withProfileScope(QString profileId, Action action)
        -> QCoro::Task<typename decltype(action(std::declval<ProfileStorage>()))::value_type>
    {
        requireValidProfileId(profileId);
        co_return co_await action(ProfileStorage(*this, profileId));
    }

    // --- Credentials ---
    std::optional<Credential> getCredential(const std::optional<QString> &profileId = std::nullopt) const;
    QCoro::Task<> saveCredential(Credential credential, std::optional<QString> profileId = std::nullopt);
    QCoro::Task<> deleteCredential(QString profileId);
    QCoro::Task<> deleteAllCredentials();

    // --- Account session ---
    std::optional<BackendSession> getBackendSession() const;
    QCoro::Task<> saveBackendSession(std::optional<BackendSession> session);
    bool hasBackendSession() const { return getBackendSession().has_value(); }

    // --- Viewer profiles ---
    QList<ViewerProfile> getViewerProfiles() const;
    QCoro::Task<> saveViewerProfiles(QList<ViewerProfile> profiles);
    QCoro::Task<> upsertViewerProfile(ViewerProfile profile);
    std::optional<ViewerProfile> getViewerProfile(const QString &profileId) const;
    std::optional<ViewerProfile> getActiveViewerProfile() const;
    std::optional<QString> getLastActiveProfileId() const;
    QCoro::Task<> setLastActiveProfileId(std::optional<QString> profileId);

    // --- Account synchronisation marks ---
    QSet<QString> getDirtyRemoteProfileIds() const;
    QCoro::Task<> markRemoteProfileDirty(QString profileId);
    QCoro::Task<> clearRemoteProfileDirty(QString profileId);

    // --- Device id ---
    QString getOrCreateRemoteDeviceId();

    // --- TMDB key (protected at rest) ---
    std::optional<QString> getTmdbApiKey() const;
    QCoro::Task<> setTmdbApiKey(QString key);

    // --- Device-wide settings ---
    AppAppearanceMode getAppAppearanceMode() const;
    QCoro::Task<> setAppAppearanceMode(AppAppearanceMode mode);
    AppLanguageMode getAppLanguageMode() const;
    QCoro::Task<> setAppLanguageMode(AppLanguageMode mode);
    bool isAmbientBackgroundHoverEnabled() const;
    QCoro::Task<> setAmbientBackgroundHoverEnabled(bool enabled);
    bool isEpgVisibleForLive() const;
    QCoro::Task<> setEpgVisibleForLive(bool visible);
    QString getDefaultLiveStreamExt() const;
    QCoro::Task<> setDefaultLiveStreamExt(QString extension);
    int getPlaybackBufferMegabytes() const;
    qint64 getPlaybackBufferBytes() const { return static_cast<qint64>(getPlaybackBufferMegabytes()) * 1048576; }
    QCoro::Task<> setPlaybackBufferMegabytes(int megabytes);
    double getPlaybackVolume() const;
    QCoro::Task<> setPlaybackVolume(double volume);
    int getSkipDurationSeconds() const;
    QCoro::Task<> setSkipDurationSeconds(int seconds);
    QString getSubtitleSizeValue() const;
    QCoro::Task<> setSubtitleSizeValue(QString value);
    std::optional<QString> getOfflineDownloadDirectory() const;
    QCoro::Task<> setOfflineDownloadDirectory(std::optional<QString> path);

    // --- Per-profile settings of the open profile ---
    std::optional<QString> getGenreAffinity() const;
    QCoro::Task<> setGenreAffinity(QString value);
    // Deletes the key of the given profile, or of the open profile for none.
    QCoro::Task<> clearGenreAffinityForProfile(std::optional<QString> profileId);
    std::optional<QVariantMap> getPreferredPlaybackTracks() const;
    QCoro::Task<> setPreferredPlaybackTracks(PreferredPlaybackTracks tracks);

    // --- Id lists ---
    // Device-wide ordered ids (category orders), normalised.
    QStringList readIdList(const QString &key) const;
    QSet<QString> readIdSet(const QString &key) const;
    QSet<QString> readScopedIdSet(const QString &key) const;
    QCoro::Task<> writeScopedIdSet(QString key, QSet<QString> ids);

    // --- Catalog preferences (device-wide) ---
    CatalogProfilePreferences getCatalogProfilePreferences() const;
    QCoro::Task<> setCatalogPreferredLanguages(QStringList languages);
    QCoro::Task<> setCatalogAudioPreference(CatalogAudioPreference value);
    QCoro::Task<> setCatalogSubtitlePreference(CatalogSubtitlePreference value);
    QCoro::Task<> setCatalogQualityPreference(CatalogQualityPreference value);
    QCoro::Task<> setCatalogShowRawIptvSources(bool value);

    // --- Language ---
    QString getTmdbContentLanguage() const;
    // Where the system's preferred locales come from (tests pass fixed ones).
    void setSystemLocalesSource(std::function<QList<AppLocale>()> source) { m_systemLocales = std::move(source); }

    // Key forms (explicit ids are checked).
    std::optional<QString> profilePreferenceKey(
        const QString &key, const std::optional<QString> &profileId = std::nullopt) const;
    std::optional<QString> scopedKey(const QString &innerKey) const;
    std::optional<QString> catalogCacheKey(
        const QString &cacheName, const std::optional<QString> &profileId = std::nullopt) const;
    static QString profileCredentialKey(const QString &profileId);

Q_SIGNALS:
    // The open profile changed (memoised per-profile data of the previous one may go).
    void activeProfileScopeChanged(const std::optional<QString> &previous, const std::optional<QString> &current);

private:
    friend class ProfileStorage;
    // The playlist catalog cache box is read through the catalog gate alone (CatalogCache takes a
    // read pass); every other store reaches its box through StorageBoxes.
    friend class CatalogCache;
    friend struct StorageBoxes;
    friend struct testing::CatalogFixtureFiles;

    // A box opened by init, by name; null when it is not open.
    Box *box(const QString &name) const;

    Box &_prefsBox() const;
    Box &_credBox() const;
    Box &_favBox() const;
    // None instead of a failure when the box is not open.
    Box *_historyBox() const;
    Box *_playlistCatalogBox() const;
    Box *_tmdbBox() const;
    Box &requireBox(const QString &name) const;

    // The value of an app_preferences key; none when absent or null. Throws when the box
    // is not open.
    std::optional<QVariant> readPref(const QString &key) const;
    // The same, answering none on every failure.
    std::optional<QVariant> readPrefQuietly(const QString &key) const;
    QSet<QString> readIdSetUnchecked(const QString &key) const;
    QCoro::Task<> writeIdSet(QString key, QSet<QString> ids);

    void _migrateLegacyHiddenCategoriesIfNeeded(const std::optional<QString> &profileId);
    static QCoro::Task<> _initHive(const LocalStorageInitOptions &options, QString &boxFolder);
    static QCoro::Task<> _migrateViewerProfilesIfNeeded(BoxStore &store);
    static void protectSecretsFoundInClear(BoxStore &store);

    std::shared_ptr<BoxStore> m_store;
    AsyncMutex m_historyLock;
    std::optional<QString> m_activeProfileScope;
    std::function<QList<AppLocale>()> m_systemLocales;
};

// The boxes by name, for the stores over them (profile data, playlist state, preferences, the
// offline downloads, the colour cache); null when the box is not open. Never the playlist catalog
// cache: its entries belong to a catalog generation and are read through the gate alone.
struct StorageBoxes {
    static Box *of(const LocalStorage &storage, const QString &name);
};

} // namespace orvanel
