/*
 * Keeps each profile's playlist state in the preferences box and copies or deletes whole catalogs
 * on disk and in the box cache. Marking a profile invalidated raises its stamp and so changes its
 * generation key; recording a successful refresh clears the mark and stores the current key as
 * adopted, and isPlaylistCatalogReplaced compares the two. On sign-out the known profiles are
 * marked, the active playlist is copied to the archive profile beside a keyed hash of its
 * credential, and the other catalogs are deleted. Adoption copies the archive back to a profile;
 * comparing the credential is a separate call, playlistArchiveMatchesCredential.
 */
#include "core/storage/catalog_cache/playlist_state.h"

#include "core/storage/catalog_cache/catalog_generation.h"
#include "core/storage/local_storage.h"
#include "core/storage/storage_presence.h"
#include "core/utils/text.h"
#include "core/utils/whole_number.h"
#include "core/values/preference_enums.h"

#include <sodium.h>

namespace orvanel {

namespace {
namespace keys = playlist_state_keys;

// The closing separator keeps a profile whose id merely begins with the archive's id from counting
// as the archive.
const QString kArchiveBoxPrefix = kPlaylistArchiveProfileId + QLatin1Char('|');
// Stands between a chunk prefix and the chunk's index: chunk 3 of prefix P lies under "P|chunk:3".
const QString kChunkMarker = QStringLiteral("|chunk:");

bool isInteger(const QVariant &v)
{
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int;
}

// Spells out the archive's preference key directly. It must agree with what profilePreferenceKey
// makes for the archive id, because the getters read these values back through that method.
QString archiveStateKey(const QString &key)
{
    return QStringLiteral("profile:") + kPlaylistArchiveProfileId + QLatin1Char(':') + key;
}

// The id trimmed, checked as a profile id that may name keys and files; empty stays empty.
QString requiredProfileId(const QString &profileId)
{
    const QString id = trimUnicode(profileId);
    // Empty passes unchecked, as callers take it for nothing to do; a malformed id throws before
    // it can become part of a key or a path.
    if (!id.isEmpty())
        requireValidProfileId(id);
    return id;
}

// A plan record of a copy between profiles.
struct CopyPlan {
    // Absent when the header names no chunk count; the record is then copied as its header alone.
    std::optional<qint64> chunkCount;
    // The cache name, which is the part of the key after the profile id.
    QString kind;
    // The source header; its other fields reach the copy unchanged when the chunk count and prefix
    // are rewritten.
    QVariantMap root;
    QString sourcePrefix;
};

// With raw files on disk the three large lists are left out, since copyProfile carries them as
// files. The categories come from the box either way, so the answer has three names with raw files
// and six without.
QStringList copiedCacheNames(bool rawOnDisk)
{
    QStringList names;
    names << catalog_cache_names::liveCategories;
    if (!rawOnDisk)
        names << catalog_cache_names::liveStreams;
    names << catalog_cache_names::vodCategories;
    if (!rawOnDisk)
        names << catalog_cache_names::vodMovies;
    names << catalog_cache_names::seriesCategories;
    if (!rawOnDisk)
        names << catalog_cache_names::series;
    return names;
}

// The lists whose presence counts as catalog content; categories or home lists alone do not.
QStringList catalogContentNames()
{
    return {catalog_cache_names::liveStreams, catalog_cache_names::vodMovies, catalog_cache_names::series,
        catalog_cache_names::liveCanonical, catalog_cache_names::vodCanonicalMovies,
        catalog_cache_names::vodCanonicalIds, catalog_cache_names::seriesCanonical};
}
} // namespace

PlaylistState::PlaylistState(LocalStorage &storage, Clock &clock) : m_storage(&storage), m_cache(storage, clock) { }

Box &PlaylistState::prefs() const
{
    // Looked up again at each call, so a closed box shows as an exception here, which the getters
    // below turn into their empty answer.
    Box *box = StorageBoxes::of(*m_storage, box_names::appPreferences);
    if (!box)
        throw BoxNotOpenError(QStringLiteral("Box app_preferences is not open"));
    return *box;
}

std::optional<QVariant> PlaylistState::readPref(const std::optional<QString> &key) const
{
    // A key that could not be formed, a missing value and an invalid variant all read as absent,
    // so callers test only once.
    if (!key)
        return std::nullopt;
    auto value = prefs().get(*key);
    if (!value || !value->isValid())
        return std::nullopt;
    return value;
}

QCoro::Task<> PlaylistState::removePref(QString key)
{
    co_await prefs().remove(key);
}

// --- State keys --------------------------------------------------------------------------

std::optional<QDateTime> PlaylistState::getPlaylistLastSuccessfulRefreshAt(
    const std::optional<QString> &profileId) const
{
    try {
        const auto value = readPref(m_storage->profilePreferenceKey(keys::lastSuccessfulRefreshAt, profileId));
        if (!value)
            return std::nullopt;
        std::optional<qint64> ms;
        // The time may be held as an integer, a double or decimal text; a value of another type
        // gives no time.
        if (isInteger(*value)) {
            ms = value->toLongLong();
        } else if (value->typeId() == QMetaType::Double) {
            ms = wholeNumber(value->toDouble());
        } else if (value->typeId() == QMetaType::QString) {
            bool ok = false;
            // Plain decimal digits are needed: "1700000000000" is read, while "1.7e12" fails and
            // leaves the time unknown.
            const qint64 n = value->toString().toLongLong(&ok, 10);
            if (ok)
                ms = n;
        }
        // Zero and negative times count as never refreshed.
        if (!ms || *ms <= 0)
            return std::nullopt;
        return QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC).toLocalTime();
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QCoro::Task<> PlaylistState::setPlaylistLastSuccessfulRefreshAt(QDateTime at, std::optional<QString> profileId)
{
    const auto key = m_storage->profilePreferenceKey(keys::lastSuccessfulRefreshAt, profileId);
    if (!key)
        co_return;
    const std::optional<QString> id = profileId ? profileId : m_storage->activeProfileScope();
    // Has to be read before the writes below, which clear the mark and store the adopted key;
    // afterwards the catalog no longer counts as replaced and the signal would not be sent.
    const bool wasReplaced = id && isPlaylistCatalogReplaced(*id);
    co_await prefs().put(*key, static_cast<qlonglong>(at.toMSecsSinceEpoch()));
    co_await setPlaylistCacheInvalidated(false, profileId);
    // The catalog now held is the current generation's (callers check that it still is).
    if (!id)
        co_return;
    // Clearing the mark does not lower the stamp, so the key adopted here carries the raised one:
    // if marking moved the stamp from 4 to 5, the key ending in 5 is stored.
    const CatalogGeneration generation = catalogGenerationOf(*m_storage, *id);
    if (const auto adopted = m_storage->profilePreferenceKey(keys::adoptedGeneration, *id);
        adopted && !generation.isEmpty())
        co_await prefs().put(*adopted, generation.key());
    // The catalog files may be read from now on: views that found them unreadable read again.
    if (wasReplaced)
        Q_EMIT CatalogStampSignals::of(*m_storage).catalogAdopted(*id);
}

bool PlaylistState::isPlaylistCacheInvalidated(const std::optional<QString> &profileId) const
{
    try {
        const auto value = readPref(m_storage->profilePreferenceKey(keys::cacheInvalidated, profileId));
        if (!value)
            return false;
        if (value->typeId() == QMetaType::Bool)
            return value->toBool();
        // A mark not held as a boolean counts as set when its text reads "true", whatever its
        // letter case and surrounding spaces.
        return trimUnicode(storedValueText(*value)).toLower() == u"true";
    } catch (const std::exception &) {
        return false;
    }
}

QCoro::Task<> PlaylistState::setPlaylistCacheInvalidated(bool invalidated, std::optional<QString> profileId)
{
    const auto key = m_storage->profilePreferenceKey(keys::cacheInvalidated, profileId);
    if (!key)
        co_return;
    if (!invalidated) {
        // Only the mark goes. The stamp stays raised, because lowering it would bring back a key
        // under which data of the replaced catalog was built.
        co_await prefs().remove(*key);
        co_return;
    }
    const std::optional<QString> id = profileId ? profileId : m_storage->activeProfileScope();
    if (const auto stampKey = m_storage->profilePreferenceKey(keys::catalogStamp, id)) {
        // A missing stamp reads as 0, so the first mark stores 1. The stamp is written before the
        // mark: an adopted key stops matching at once, and the catalog already reads as replaced
        // during the waits that follow.
        const qint64 next = getPlaylistCatalogStamp(*id) + 1;
        co_await prefs().put(*stampKey, static_cast<qlonglong>(next));
    }
    co_await prefs().put(*key, true);
    if (const auto replacedKey = m_storage->profilePreferenceKey(keys::replacedAt, id))
        co_await prefs().put(*replacedKey, static_cast<qlonglong>(m_cache.clock().nowMsSinceEpoch()));
    // Sent last, so a listener that reads the state on this signal finds the new stamp, the mark
    // and the time already stored.
    if (id)
        Q_EMIT CatalogStampSignals::of(*m_storage).stampMoved(*id);
}

std::optional<qint64> PlaylistState::getPlaylistReplacedAtMs(const std::optional<QString> &profileId) const
{
    try {
        const auto value = readPref(m_storage->profilePreferenceKey(keys::replacedAt, profileId));
        if (!value)
            return std::nullopt;
        bool ok = false;
        const qint64 at = value->toLongLong(&ok);
        // Numeric text converts as well; a value that does not convert or is not above zero means
        // no known time.
        return ok && at > 0 ? std::optional(at) : std::nullopt;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

qint64 PlaylistState::getPlaylistCatalogStamp(const QString &profileId) const
{
    try {
        const auto value = readPref(m_storage->profilePreferenceKey(keys::catalogStamp, profileId));
        if (!value)
            return 0;
        bool ok = false;
        const qint64 stamp = value->toLongLong(&ok);
        // An unreadable or negative stamp counts as 0, the same as none stored, and the next mark
        // then starts again from 1.
        return ok && stamp > 0 ? stamp : 0;
    } catch (const std::exception &) {
        return 0;
    }
}

std::optional<QString> PlaylistState::getAdoptedCatalogGeneration(const QString &profileId) const
{
    try {
        const auto value = readPref(m_storage->profilePreferenceKey(keys::adoptedGeneration, profileId));
        // Anything but non-empty text counts as no recorded adoption, which leaves
        // isPlaylistCatalogReplaced with the mark alone.
        if (!value || value->typeId() != QMetaType::QString || value->toString().isEmpty())
            return std::nullopt;
        return value->toString();
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

bool PlaylistState::isPlaylistCatalogReplaced(const QString &profileId) const
{
    if (isPlaylistCacheInvalidated(profileId))
        return true;
    // A profile refreshed before generations were recorded has no adopted key: only its mark
    // tells.
    const std::optional<QString> adopted = getAdoptedCatalogGeneration(profileId);
    // An adopted "p1|h|4" against a current "p1|h|5" means replaced. Another credential changes
    // the middle part and has the same effect without any mark being set.
    return adopted && *adopted != catalogGenerationOf(*m_storage, profileId).key();
}

std::optional<QString> PlaylistState::getPlaylistContentSignature(const std::optional<QString> &profileId) const
{
    try {
        const auto value = readPref(m_storage->profilePreferenceKey(keys::contentSignature, profileId));
        if (!value || value->typeId() != QMetaType::QString || value->toString().isEmpty())
            return std::nullopt;
        return value->toString();
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QCoro::Task<> PlaylistState::setPlaylistContentSignature(QString signature, std::optional<QString> profileId)
{
    const auto key = m_storage->profilePreferenceKey(keys::contentSignature, profileId);
    if (!key)
        co_return;
    co_await prefs().put(*key, signature);
}

QStringList PlaylistState::_knownProfileIdsForPlaylistInvalidation() const
{
    QStringList ids;
    // One profile can turn up as local id, remote id, last active and open profile; trimming
    // before the comparison lists each id once, so its stamp is not raised twice in one pass.
    const auto add = [&ids](const std::optional<QString> &id) {
        if (!id)
            return;
        const QString trimmed = trimUnicode(*id);
        if (!trimmed.isEmpty() && !ids.contains(trimmed))
            ids.append(trimmed);
    };
    for (const ViewerProfile &profile : m_storage->getViewerProfiles()) {
        add(profile.id);
        // The remote id is listed beside the local one, so state held under either of them is
        // marked.
        add(profile.remoteId);
    }
    add(m_storage->getLastActiveProfileId());
    add(m_storage->activeProfileScope());
    return ids;
}

QCoro::Task<> PlaylistState::markPlaylistCacheInvalidatedForKnownProfiles()
{
    // The list is built once before the loop, so changes to the profiles during the waits do not
    // alter which ids are visited.
    for (const QString &id : _knownProfileIdsForPlaylistInvalidation()) {
        // An account id that cannot name a storage key has no state to flag.
        if (!isValidProfileId(id))
            continue;
        co_await setPlaylistCacheInvalidated(true, id);
    }
}

// --- Fingerprint -------------------------------------------------------------------------

std::optional<QString> PlaylistState::_playlistFingerprintHashHex(const Credential &credential, bool createKey) const
{
    // Has to precede the other libsodium calls. Repeated calls are allowed and answer 1, so only a
    // negative result is a failure.
    if (sodium_init() < 0)
        throw StorageException(QStringLiteral("The hashing library could not start"));
    Box &box = prefs();
    QByteArray key;
    if (const auto stored = box.get(keys::archiveFingerprintKey); stored && stored->typeId() == QMetaType::QString)
        key = QByteArray::fromHex(stored->toString().toLatin1());
    // Covers a missing key, a stored value of another type and text that decodes to another
    // length.
    if (key.size() != crypto_generichash_KEYBYTES) {
        // A mere comparison must not make a key: a hash under a fresh random key could not match
        // the stored one.
        if (!createKey)
            return std::nullopt;
        key.resize(crypto_generichash_KEYBYTES);
        randombytes_buf(key.data(), static_cast<size_t>(key.size()));
        // Later hashes need this same key; with another one, the archive's hash and the playlist
        // part of adopted generation keys would stop matching.
        box.putNow(keys::archiveFingerprintKey, QString::fromLatin1(key.toHex()), /*protect=*/true);
    }
    const QByteArray text = playlistCredentialFingerprint(credential).toUtf8();
    unsigned char out[crypto_generichash_BYTES];
    crypto_generichash(out, sizeof out, reinterpret_cast<const unsigned char *>(text.constData()),
        static_cast<unsigned long long>(text.size()), reinterpret_cast<const unsigned char *>(key.constData()),
        static_cast<size_t>(key.size()));
    // Wipes the raw key from this buffer. Unlike a plain memset just before the end of a scope,
    // sodium_memzero is not optimised away.
    sodium_memzero(key.data(), static_cast<size_t>(key.size()));
    // The 32 bytes become 64 hex characters. The archive compares all of them, while
    // catalogGenerationOf keeps the first 16.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(out), sizeof out).toHex());
}

bool PlaylistState::playlistArchiveMatchesCredential(const Credential &credential) const
{
    try {
        const auto stored = prefs().get(keys::archiveFingerprintHash);
        if (!stored || stored->typeId() != QMetaType::QString || stored->toString().isEmpty())
            return false;
        const auto hash = _playlistFingerprintHashHex(credential, /*createKey=*/false);
        // Without a usable key there is no hash, and the archive counts as not matching.
        return hash && *hash == stored->toString();
    } catch (const std::exception &) {
        return false;
    }
}

// --- Sign-out ----------------------------------------------------------------------------

QCoro::Task<> PlaylistState::invalidatePlaylistCatalogCacheAfterAccountLogout()
{
    // Marking comes first, so the catalogs already count as replaced while the copy and the
    // deletions wait and let other code run.
    co_await markPlaylistCacheInvalidatedForKnownProfiles();
    co_await _archiveActivePlaylistThenClearCatalog();
}

QCoro::Task<> PlaylistState::_archiveActivePlaylistThenClearCatalog()
{
    // The open profile is preferred; with none open, the last active one is archived.
    std::optional<QString> source = m_storage->activeProfileScope();
    if (!source)
        source = m_storage->getLastActiveProfileId();
    const QString id = trimUnicode(source.value_or(QString()));

    bool archived = false;
    // The archive is not copied onto itself, and an id that cannot name files is passed over here
    // without an exception.
    if (!id.isEmpty() && id != kPlaylistArchiveProfileId && isValidProfileId(id)) {
        const auto credential = m_storage->getCredential(id);
        const auto disk = m_cache._catalogDiskStore();
        // An archive needs a credential to be recognised by and all three raw files on disk;
        // without them the previous archive is cleared below.
        if (credential && disk && co_await disk->hasRawCatalog(id)) {
            // Both values are taken before the copy's waits, so they describe the catalog as it
            // was when the copy began.
            const auto signature = getPlaylistContentSignature(id);
            const auto lastRefresh = getPlaylistLastSuccessfulRefreshAt(id);
            if (co_await copyPlaylistCatalogCacheFromProfile(id, kPlaylistArchiveProfileId)) {
                // The archive is tied to this credential only after the copy has succeeded; a
                // failed copy leaves the flag false and leads to the clearing below.
                co_await prefs().put(keys::archiveFingerprintHash, *_playlistFingerprintHashHex(*credential));
                // The archive's state describes this catalog only: values of an earlier
                // archive must not survive beside it.
                if (signature)
                    co_await prefs().put(archiveStateKey(keys::contentSignature), *signature);
                else
                    co_await removePref(archiveStateKey(keys::contentSignature));
                // Besides storing the time, this clears a mark on the archive profile and records
                // its current generation as adopted.
                if (lastRefresh)
                    co_await setPlaylistLastSuccessfulRefreshAt(*lastRefresh, kPlaylistArchiveProfileId);
                else
                    co_await removePref(archiveStateKey(keys::lastSuccessfulRefreshAt));
                archived = true;
            }
        }
    }
    // An earlier archive must not outlive a sign-out that made none, or a later sign-in could
    // adopt an outdated catalog.
    if (!archived)
        co_await _clearPlaylistArchive();
    // Comes last because it deletes the catalog the archive was copied from.
    co_await _deletePlaylistCatalogCacheExcept();
}

QCoro::Task<> PlaylistState::_clearPlaylistArchive()
{
    // The hash goes first: adoption requires it, so an archive that is being taken apart can no
    // longer be adopted.
    co_await removePref(keys::archiveFingerprintHash);
    co_await deletePlaylistCatalogCacheForProfile(kPlaylistArchiveProfileId);
    co_await removePref(archiveStateKey(keys::contentSignature));
    co_await removePref(archiveStateKey(keys::lastSuccessfulRefreshAt));
}

QCoro::Task<> PlaylistState::_deletePlaylistCatalogCacheExcept()
{
    // The storage may go during a wait (the application closing): the clearing ends cancelled.
    const QPointer<LocalStorage> storage(m_storage);
    if (const auto disk = m_cache._catalogDiskStore())
        co_await disk->deleteAllExcept(kPlaylistArchiveProfileId);
    throwIfStorageGone(storage);
    if (Box *box = m_cache._playlistCatalogBox()) {
        for (const QString &key : box->keys()) {
            // Everything outside the archive goes, including entries of profiles that are no
            // longer known.
            if (key.startsWith(kArchiveBoxPrefix))
                continue;
            co_await box->remove(key);
            // Yielding after each removal keeps the application responsive over a large box, and
            // the storage is checked after the wait before the box is used again.
            co_await yieldToEventLoop();
            throwIfStorageGone(storage);
        }
    }
    // Drops the archive's decoded lists as well, which costs no more than decoding them again at
    // the next read.
    m_cache._clearCatalogDeserializeMemo();
}

// --- Adoption and copy -------------------------------------------------------------------

QCoro::Task<bool> PlaylistState::adoptArchivedPlaylistForProfile(QString profileId)
{
    const QString id = trimUnicode(profileId);
    if (id.isEmpty() || id == kPlaylistArchiveProfileId)
        co_return false;
    requireValidProfileId(id);
    // Without a hash there is no finished archive, whatever files may lie under its id.
    const auto hash = readPref(keys::archiveFingerprintHash);
    if (!hash || hash->typeId() != QMetaType::QString || hash->toString().isEmpty())
        co_return false;
    const auto disk = m_cache._catalogDiskStore();
    if (!disk || !co_await disk->hasRawCatalog(kPlaylistArchiveProfileId))
        co_return false;
    if (!co_await copyPlaylistCatalogCacheFromProfile(kPlaylistArchiveProfileId, id))
        co_return false;
    if (const auto signature = getPlaylistContentSignature(kPlaylistArchiveProfileId))
        co_await setPlaylistContentSignature(*signature, id);
    // This makes the copied catalog readable: it clears the profile's mark and adopts its current
    // generation, so it has to follow the complete copy.
    if (const auto lastRefresh = getPlaylistLastSuccessfulRefreshAt(kPlaylistArchiveProfileId))
        co_await setPlaylistLastSuccessfulRefreshAt(*lastRefresh, id);
    co_return true;
}

namespace {
// Steps 5 and 6 of a copy; any failure answers false in the caller, except the storage going
// during a wait (the application closing), which ends it cancelled.
QCoro::Task<bool> writeCopy(CatalogCache &cache, Box &box, std::shared_ptr<CatalogDiskFiles> disk, bool rawOnDisk,
    QString source, QString target, QList<CopyPlan> plan)
{
    // Turns null when the storage is destroyed, which is what the checks after the waits look at.
    const QPointer<LocalStorage> storage(&cache.storage());
    // False from copyProfile means that nothing was copied, and the copy ends before any box entry
    // is written.
    if (rawOnDisk && !co_await disk->copyProfile(source, target))
        co_return false;
    throwIfStorageGone(storage);
    for (const CopyPlan &record : plan) {
        const QString sourceKey = source + QLatin1Char('|') + record.kind;
        const QString targetKey = target + QLatin1Char('|') + record.kind;
        // Both keys' locks, always in the same order, so no save or read of either cache
        // sees the copy half done.
        const std::shared_ptr<AsyncMutex> sourceLock = cache._cacheKeyLock(sourceKey);
        const std::shared_ptr<AsyncMutex> targetLock = cache._cacheKeyLock(targetKey);
        // Ordering by key text and not by role lets two copies in opposite directions take the
        // locks in the same sequence, so neither waits for the other for ever. The caller has
        // ruled out equal ids, so one lock is never taken twice.
        const bool sourceFirst = sourceKey < targetKey;
        AsyncMutex &firstLock = sourceFirst ? *sourceLock : *targetLock;
        AsyncMutex &secondLock = sourceFirst ? *targetLock : *sourceLock;
        auto first = co_await firstLock.lock();
        auto second = co_await secondLock.lock();
        throwIfStorageGone(storage);

        QVariantMap header = record.root;
        // A count of 0 also gets a new prefix, so the header of an empty copied list does not
        // point at the source's chunks.
        if (record.chunkCount) {
            // The strictly rising number keeps this prefix apart from those of earlier copies, for
            // example "p2|vod_categories|copy|" followed by the microseconds.
            const QString prefix
                = targetKey + QStringLiteral("|copy|") + QString::number(cache._nextGenerationMicros());
            for (qint64 i = 0; i < *record.chunkCount; ++i) {
                const auto chunk = box.get(record.sourcePrefix + kChunkMarker + QString::number(i));
                // The plan found this chunk, but a save may have replaced the source's generation
                // during the waits since; the copy then fails and no header is written for a list
                // with a gap.
                if (!chunk)
                    co_return false;
                co_await box.put(prefix + kChunkMarker + QString::number(i), *chunk);
                // With a yield after every 20 chunks, a list of 45 yields after the 20th and the
                // 40th.
                if ((i + 1) % CatalogCache::kDeleteYieldEvery == 0) {
                    co_await yieldToEventLoop();
                    throwIfStorageGone(storage);
                }
            }
            header.insert(QStringLiteral("chunks"), static_cast<qlonglong>(*record.chunkCount));
            header.insert(QStringLiteral("chunkPrefix"), prefix);
        }
        // The header follows its chunks, so a reader that finds it also finds all the chunks it
        // counts.
        co_await box.put(targetKey, header);
        // Done while the target's lock is still held, so the next reader does not get a list
        // decoded from the former header.
        cache._forgetCatalogDeserializeMemo(targetKey);
        // Both locks are given up before the yield, so waiting saves and reads can go on between
        // two records.
        first.release();
        second.release();
        co_await yieldToEventLoop();
        throwIfStorageGone(storage);
    }
    co_return rawOnDisk || !plan.isEmpty();
}
} // namespace

QCoro::Task<bool> PlaylistState::copyPlaylistCatalogCacheFromProfile(QString sourceProfileId, QString targetProfileId)
{
    const QString source = requiredProfileId(sourceProfileId);
    const QString target = requiredProfileId(targetProfileId);
    Box *box = m_cache._playlistCatalogBox();
    if (!box || source.isEmpty() || target.isEmpty() || source == target)
        co_return false;

    const auto disk = m_cache._catalogDiskStore();
    // Decides where the three large lists come from: as files if the source has all three raw
    // ones, otherwise from the box.
    const bool rawOnDisk = disk && co_await disk->hasRawCatalog(source);

    // The whole source is checked before the target is touched: a missing header or chunk ends the
    // copy here with the target's catalog intact.
    QList<CopyPlan> plan;
    for (const QString &name : copiedCacheNames(rawOnDisk)) {
        const QString sourceKey = source + QLatin1Char('|') + name;
        const auto header = box->get(sourceKey);
        if (!header || !header->isValid())
            co_return false;
        CopyPlan record;
        record.kind = name;
        record.chunkCount = CatalogCache::_readChunkCount(header);
        // A header without a prefix of its own has its chunks directly under the cache key.
        record.sourcePrefix = CatalogCache::_readChunkPrefix(header).value_or(sourceKey);
        if (record.chunkCount && *record.chunkCount > 0) {
            for (qint64 i = 0; i < *record.chunkCount; ++i) {
                if (!box->contains(record.sourcePrefix + kChunkMarker + QString::number(i)))
                    co_return false;
            }
        }
        record.root = header->toMap();
        plan.append(std::move(record));
    }

    // The target is emptied only now that the plan is complete, so no entry of its former catalog
    // stays beside the copy.
    co_await deletePlaylistCatalogCacheForProfile(target);

    // An exception thrown inside the coroutine is kept in its task and surfaces at the co_await
    // below, within the try block.
    auto write = writeCopy(m_cache, *box, disk, rawOnDisk, source, target, std::move(plan));
    try {
        co_return co_await std::move(write);
    } catch (const OperationCancelled &) {
        // The storage went: the caller must not read it either.
        throw;
    } catch (const std::exception &error) {
        qCWarning(lcCatalogCache) << "[CATALOG] catalog copy between profiles failed:" << error.what();
        co_return false;
    }
}

// --- Deletion and queries ----------------------------------------------------------------

QCoro::Task<> PlaylistState::deletePlaylistCatalogCacheForProfile(QString profileId)
{
    const QString id = requiredProfileId(profileId);
    if (id.isEmpty())
        co_return;
    // The storage may go during a wait (the application closing): the deletion ends cancelled.
    const QPointer<LocalStorage> storage(m_storage);
    if (const auto disk = m_cache._catalogDiskStore())
        co_await disk->deleteProfile(id);
    throwIfStorageGone(storage);
    if (Box *box = m_cache._playlistCatalogBox()) {
        m_cache._clearCatalogDeserializeMemoForProfile(id);
        // The separator in the prefix keeps the deletion of "p1" away from the entries of "p10";
        // canonical and home lists under the id go as well.
        for (const QString &key : box->keysWithPrefix(id + QLatin1Char('|'))) {
            co_await box->remove(key);
            co_await yieldToEventLoop();
            throwIfStorageGone(storage);
        }
    }
}

QCoro::Task<> PlaylistState::deletePlaylistForProfile(QString profileId)
{
    const QString id = requiredProfileId(profileId);
    if (id.isEmpty())
        co_return;
    // If this throws, the credential and the state keys are still there and the deletion can be
    // run again.
    co_await deletePlaylistCatalogCacheForProfile(id);
    co_await m_storage->deleteCredential(id);
    // The generation keys go too: what was built under them went with the catalog.
    for (const QString &key : {keys::refreshFrequency, keys::lastSuccessfulRefreshAt, keys::cacheInvalidated,
             keys::contentSignature, keys::adoptedGeneration, keys::catalogStamp, keys::replacedAt})
        co_await removePref(*m_storage->profilePreferenceKey(key, id));
}

QCoro::Task<bool> PlaylistState::hasAnyPlaylistCatalogContent(QString profileId)
{
    const QString id = trimUnicode(profileId);
    if (id.isEmpty())
        co_return false;
    if (Box *box = m_cache._playlistCatalogBox()) {
        // The box answers without a wait, so the disk is asked only when none of these keys
        // exists. A header is enough: a list stored empty counts too.
        for (const QString &name : catalogContentNames()) {
            if (box->contains(id + QLatin1Char('|') + name))
                co_return true;
        }
    }
    const auto disk = m_cache._catalogDiskStore();
    if (!disk)
        co_return false;
    co_return co_await disk->hasAnyCatalogFile(id);
}

// Stricter than hasAnyPlaylistCatalogContent: the complete set of raw files has to be on disk, and
// lists held only in the box do not count. An unknown disk store answers false.
QCoro::Task<bool> PlaylistState::hasProfilePlaylistCatalog(QString profileId)
{
    const auto disk = m_cache._catalogDiskStore();
    if (!disk)
        co_return false;
    co_return co_await disk->hasRawCatalog(profileId);
}

} // namespace orvanel
