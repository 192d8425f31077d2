/*
 * Derives a profile's catalog generation from storage and decides whether data built or read under
 * a generation may still be used. No generation is kept in memory: each check reads the stamp, the
 * credential and the adoption state again, so keys and passes are compared with the storage as it
 * is at the call. A read pass is handed out by catalogReadPassFor once the catalog proves
 * readable, and is judged later by catalogReadPassCurrent and catalogReadPassHolds.
 */
#include "core/storage/catalog_cache/catalog_generation.h"

#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "core/storage/local_storage.h"

namespace orvanel {

namespace {
// Enough of the keyed hash to tell playlists apart; the rest adds nothing to a key.
constexpr int kPlaylistHashLength = 16;
} // namespace

CatalogStampSignals &CatalogStampSignals::of(LocalStorage &storage)
{
    static const QString name = QStringLiteral("orvanel_catalog_stamp_signals");
    if (auto *found = storage.findChild<CatalogStampSignals *>(name, Qt::FindDirectChildrenOnly))
        return *found;
    // The storage owns the object as its parent, and the name set below is what the next call
    // finds it by, so emitters and listeners meet on one instance.
    auto *made = new CatalogStampSignals(&storage);
    made->setObjectName(name);
    return *made;
}

QString CatalogGeneration::key() const
{
    // No profile gives no key, while a profile without a playlist still has one: profile "p1" with
    // stamp 3 gives "p1||3".
    if (profileId.isEmpty())
        return QString();
    return profileId + QLatin1Char('|') + playlist + QLatin1Char('|') + QString::number(stamp);
}

CatalogGeneration catalogGenerationOf(LocalStorage &storage, const QString &profileId)
{
    if (profileId.isEmpty() || !isValidProfileId(profileId))
        return {};
    CatalogGeneration generation;
    generation.profileId = profileId;
    try {
        PlaylistState state(storage);
        generation.stamp = state.getPlaylistCatalogStamp(profileId);
        // The credential a refresh of the profile downloads with.
        std::optional<Credential> credential = storage.getCredential(profileId);
        // A profile without a credential of its own shares this one, so replacing it moves the
        // generation of such a profile too.
        if (!credential)
            credential = storage.getCredential(std::nullopt);
        if (credential) {
            if (const auto hash = state._playlistFingerprintHashHex(*credential))
                generation.playlist = hash->left(kPlaylistHashLength);
        }
    } catch (const std::exception &) {
        // Storage not open: the generation is the profile's alone until it is.
    }
    return generation;
}

bool profileCatalogReadable(LocalStorage &storage, const QString &profileId)
{
    if (profileId.isEmpty() || !isValidProfileId(profileId))
        return false;
    try {
        return !PlaylistState(storage).isPlaylistCatalogReplaced(profileId);
    } catch (const std::exception &) {
        // An error that reaches this point counts as unreadable, so nothing of an uncertain
        // generation is answered.
        return false;
    }
}

bool catalogGenerationHolds(LocalStorage &storage, const QString &profileId, const QString &key)
{
    // The empty key is refused first, because an unusable profile id also yields an empty key and
    // the two would match.
    if (key.isEmpty() || catalogGenerationOf(storage, profileId).key() != key)
        return false;
    return profileCatalogReadable(storage, profileId);
}

std::optional<CatalogReadPass> catalogReadPassFor(LocalStorage &storage, const QString &profileId)
{
    if (!profileCatalogReadable(storage, profileId))
        return std::nullopt;
    const QString generation = catalogGenerationOf(storage, profileId).key();
    std::optional<CatalogDiskPaths> paths;
    if (const std::optional<CatalogDiskStore> store = catalogDiskStoreProvider())
        paths = *store;
    return CatalogReadPass(CatalogPassKey(), storage, std::move(paths), profileId, generation);
}

std::optional<CatalogReadPass> catalogReadPassUnder(
    LocalStorage &storage, const std::optional<QString> &profileId, const QString &generation)
{
    if (!profileId)
        return std::nullopt;
    std::optional<CatalogReadPass> pass = catalogReadPassFor(storage, *profileId);
    // The profile may have moved on since the caller noted its generation; a pass of the new one
    // would mix two playlists.
    if (pass && pass->generation() != generation)
        return std::nullopt;
    return pass;
}

bool catalogReadPassCurrent(LocalStorage &storage, const CatalogReadPass &pass)
{
    // Opening another profile ends a bound pass even while its own generation is unchanged.
    if (pass.boundToOpenProfile() && storage.activeProfileScope() != pass.profileId())
        return false;
    if (pass.adopted())
        return catalogGenerationHolds(storage, pass.profileId(), pass.generation());
    // A first load's files are its generation's while the generation lasts, adopted or not.
    return !pass.generation().isEmpty() && catalogGenerationOf(storage, pass.profileId()).key() == pass.generation();
}

bool catalogReadPassHolds(LocalStorage &storage, const CatalogReadPass &pass)
{
    return pass.adopted() && catalogReadPassCurrent(storage, pass);
}

QString generationSignature(const QString &key, const QString &signature)
{
    return key + QLatin1Char('#') + signature;
}

bool isGenerationSignature(const QString &stored, const QString &key)
{
    // The separator is part of the compared prefix, so key "p1|a|1" does not match a signature
    // made under "p1|a|12".
    return !key.isEmpty() && stored.startsWith(key + QLatin1Char('#'));
}

} // namespace orvanel
