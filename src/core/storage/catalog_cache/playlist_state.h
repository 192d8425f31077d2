#pragma once

// The state of each profile's playlist beside its catalog (last successful refresh, the
// invalidated flag, the content signature), and the moves of whole catalogs between profiles:
// a copy, the archive of the open profile's catalog under a reserved id when the account
// signs out, the adoption of that archive by a profile with the same playlist, and the
// deletion of a profile's playlist.
//
// The archive is recognised by a keyed hash of the credential's fingerprint: the key is a
// random device secret kept sealed in the storage, so the hash kept in the clear says
// nothing about the password to whoever reads the file. Only equality is ever asked of it.

#include "core/models/credential.h"
#include "core/storage/catalog_cache/catalog_cache.h"
#include "core/storage/catalog_disk/catalog_disk_paths.h" // kPlaylistArchiveProfileId

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

namespace playlist_state_keys {
inline const QString lastSuccessfulRefreshAt = QStringLiteral("playlist_last_successful_refresh_at");
inline const QString cacheInvalidated = QStringLiteral("playlist_cache_invalidated");
inline const QString contentSignature = QStringLiteral("playlist_content_signature");
// The profile's catalog stamp (an integer that only grows) and the generation key of the
// catalog it holds.
inline const QString catalogStamp = QStringLiteral("playlist_catalog_stamp");
inline const QString adoptedGeneration = QStringLiteral("playlist_adopted_generation");
inline const QString refreshFrequency = QStringLiteral("playlist_refresh_frequency");
// When the profile's playlist was last replaced (ms since the epoch): history written before it
// holds the former playlist's ids.
inline const QString replacedAt = QStringLiteral("playlist_replaced_at");
// Device-wide.
inline const QString archiveFingerprintHash = QStringLiteral("playlist_archive_fingerprint_hash");
inline const QString archiveFingerprintKey = QStringLiteral("playlist_archive_fingerprint_key");
} // namespace playlist_state_keys

class PlaylistState {
public:
    explicit PlaylistState(LocalStorage &storage, Clock &clock = Clock::system());

    CatalogCache &cache() { return m_cache; }

    // --- State keys (optional ids fall back to the open profile) ---
    std::optional<QDateTime> getPlaylistLastSuccessfulRefreshAt(
        const std::optional<QString> &profileId = std::nullopt) const;
    // Also clears the profile's invalidated flag, and records that its catalog is the one of
    // its current generation.
    QCoro::Task<> setPlaylistLastSuccessfulRefreshAt(QDateTime at, std::optional<QString> profileId = std::nullopt);
    bool isPlaylistCacheInvalidated(const std::optional<QString> &profileId = std::nullopt) const;
    // Marking moves the profile's catalog stamp, so everything built from its catalog so far
    // belongs to a generation that has gone.
    QCoro::Task<> setPlaylistCacheInvalidated(bool invalidated, std::optional<QString> profileId = std::nullopt);
    // When the profile's catalog was last marked replaced; none before the first mark.
    std::optional<qint64> getPlaylistReplacedAtMs(const std::optional<QString> &profileId = std::nullopt) const;
    // The profile's catalog stamp (0 until first marked).
    qint64 getPlaylistCatalogStamp(const QString &profileId) const;
    // The generation key of the catalog the profile holds; none before its first refresh.
    std::optional<QString> getAdoptedCatalogGeneration(const QString &profileId) const;
    // The catalog the profile holds is not its current generation's: marked replaced, or
    // adopted for another playlist (a credential saved without the mark) or another stamp.
    bool isPlaylistCatalogReplaced(const QString &profileId) const;
    std::optional<QString> getPlaylistContentSignature(const std::optional<QString> &profileId = std::nullopt) const;
    QCoro::Task<> setPlaylistContentSignature(QString signature, std::optional<QString> profileId = std::nullopt);
    QCoro::Task<> markPlaylistCacheInvalidatedForKnownProfiles();

    // --- Moving catalogs (ids required) ---
    QCoro::Task<> invalidatePlaylistCatalogCacheAfterAccountLogout();
    QCoro::Task<bool> adoptArchivedPlaylistForProfile(QString profileId);
    bool playlistArchiveMatchesCredential(const Credential &credential) const;
    QCoro::Task<bool> copyPlaylistCatalogCacheFromProfile(QString sourceProfileId, QString targetProfileId);
    QCoro::Task<> deletePlaylistCatalogCacheForProfile(QString profileId);
    QCoro::Task<> deletePlaylistForProfile(QString profileId);
    QCoro::Task<bool> hasAnyPlaylistCatalogContent(QString profileId);
    QCoro::Task<bool> hasProfilePlaylistCatalog(QString profileId);

    // --- Private steps, open for tests ---
    QStringList _knownProfileIdsForPlaylistInvalidation() const;
    // The keyed hash of the credential's fingerprint; none while no device key exists and
    // `createKey` is false.
    std::optional<QString> _playlistFingerprintHashHex(const Credential &credential, bool createKey = true) const;
    QCoro::Task<> _archiveActivePlaylistThenClearCatalog();
    QCoro::Task<> _clearPlaylistArchive();
    QCoro::Task<> _deletePlaylistCatalogCacheExcept();

private:
    Box &prefs() const;
    std::optional<QVariant> readPref(const std::optional<QString> &key) const;
    QCoro::Task<> removePref(QString key);

    LocalStorage *m_storage;
    CatalogCache m_cache;
};

} // namespace orvanel
