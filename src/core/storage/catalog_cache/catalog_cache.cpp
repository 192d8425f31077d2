/*
 * Stores catalog lists per profile in one box and reads them back, in two layouts. Ordinary lists
 * are split into chunk values named by a small header; canonical lists are one large value
 * carrying a signature, converted in the background. Chunked saves, reads and entry deletions for
 * one key take turns on that key's lock. The locks, the memo of decoded lists and the last
 * generation number sit in a CatalogCacheState owned by the storage and shared by its CatalogCache
 * objects. Coroutines can outlast the storage, so they watch it through a QPointer to that state.
 */
#include "core/storage/catalog_cache/catalog_cache.h"

#include "core/storage/catalog_cache/catalog_cache_disk_files.h"
#include "core/storage/catalog_cache/catalog_cache_state.h"
#include "core/storage/catalog_cache/catalog_generation.h"
#include "core/storage/catalog_disk/catalog_disk_paths.h"
#include "core/storage/local_storage.h"
#include "core/utils/gated_catalog.h"
#include "core/utils/json.h"

#include <QPointer>

#include <algorithm>
#include <utility>

namespace orvanel {

Q_LOGGING_CATEGORY(lcCatalogCache, "orvanel.storage.catalog_cache")

namespace {
// Milliseconds since the epoch. The same number tags a memo entry, so a memoised list is served
// only while the stored header still carries the time it was decoded from.
const QString kUpdatedAt = QStringLiteral("updatedAt");
const QString kChunks = QStringLiteral("chunks");
const QString kChunkPrefix = QStringLiteral("chunkPrefix");
const QString kItems = QStringLiteral("items");
const QString kSignature = QStringLiteral("signature");
// Stands between a list's prefix and the chunk number. With cache key K, a chunk is stored as
// K|1700000000000000|chunk:0, or as K|chunk:0 when the header names no prefix.
const QString kChunkMarker = QStringLiteral("|chunk:");
// The catalog generation handed in by the caller. It is unrelated to the number in the chunk
// prefix, which _nextGenerationMicros makes for each save.
const QString kGeneration = QStringLiteral("generation");
const QString kStateName = QStringLiteral("orvanel_catalog_cache_state");

bool isMap(const QVariant &v)
{
    return v.typeId() == QMetaType::QVariantMap;
}

bool isList(const QVariant &v)
{
    return v.typeId() == QMetaType::QVariantList;
}

// Both integer widths are accepted; a double or a string is not, and callers that also take
// strings go through decimal().
bool isInteger(const QVariant &v)
{
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int;
}

// An absent value or one that is not a map gives an empty map. Looking up a field in it yields an
// invalid QVariant, which the type checks of the callers then reject, so a damaged header needs no
// separate branch.
QVariantMap mapOf(const std::optional<QVariant> &v)
{
    if (!v || !isMap(*v))
        return {};
    return v->toMap();
}

// The ok flag tells a real 0 from a failed parse: "12" gives 12, while "12a", an empty text or a
// number beyond 64 bits gives none.
std::optional<qint64> decimal(const QString &text)
{
    bool ok = false;
    const qint64 n = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return n;
}

// One element to the map stored for it; a record that does not give a JSON object fails
// the save.
template<typename T> QVariantMap toMap(const T &record)
{
    const auto doc = json::parse(record.toJson());
    if (!doc || !doc->IsObject())
        throw StorageException(QStringLiteral("A catalog element did not convert to a JSON map"));
    return json::toVariant(*doc).toMap();
}

// Home rows are already maps, so they skip the round trip through JSON text and cannot fail the
// object check of the general template.
template<> QVariantMap toMap<QVariantMap>(const QVariantMap &map)
{
    return map;
}

// The JSON document is local and dies on return, so a record's fromJson must own whatever it takes
// from it.
template<typename T> T fromMap(const QVariantMap &map)
{
    json::Document doc;
    json::fromVariant(QVariant(map), doc, doc.GetAllocator());
    return T::fromJson(doc);
}

template<> QVariantMap fromMap<QVariantMap>(const QVariantMap &map)
{
    return map;
}

// Appends the map elements of `items`, yielding after every 250th element.
template<typename T> QCoro::Task<> decodeInto(QVariantList items, QList<T> &out)
{
    // Counts skipped elements as well as decoded ones, so a list full of unusable entries still
    // gives the event loop its turns.
    int seen = 0;
    for (const QVariant &item : std::as_const(items)) {
        if (isMap(item))
            out.append(fromMap<T>(item.toMap()));
        if (++seen % CatalogCache::kChunkSize == 0)
            co_await yieldToEventLoop();
    }
}

// A pause between chunks that ends the work (OperationCancelled) when the storage went meanwhile:
// its boxes went with it.
QCoro::Task<> yieldWhileStored(QPointer<QObject> storage)
{
    co_await yieldToEventLoop();
    if (!storage)
        throw OperationCancelled();
}

// Stores the items in consecutive slices and returns how many were written, which becomes the
// header's chunk count. With a chunk size of 250, 600 items become chunks 0, 1 and 2 holding 250,
// 250 and 100 items, and the result is 3. An empty list writes nothing and returns 0. A record
// that fails to convert throws out of here before its chunk is put.
template<typename T>
QCoro::Task<int> writeCatalogChunks(QPointer<QObject> storage, Box &box, QString prefix, const QList<T> &items)
{
    int chunk = 0;
    for (qsizetype start = 0; start < items.size(); start += CatalogCache::kChunkSize, ++chunk) {
        const qsizetype end = std::min<qsizetype>(items.size(), start + CatalogCache::kChunkSize);
        QVariantList maps;
        maps.reserve(end - start);
        for (qsizetype i = start; i < end; ++i)
            maps.append(toMap(items.at(i)));
        QVariantMap value;
        value.insert(kItems, maps);
        co_await box.put(prefix + kChunkMarker + QString::number(chunk), value);
        co_await yieldWhileStored(storage);
    }
    co_return chunk;
}
} // namespace

// --- State -------------------------------------------------------------------------------

CatalogCacheState::CatalogCacheState(LocalStorage &storage) : QObject(&storage)
{
    // The name is how of() finds this object again among the storage's children; without it each
    // CatalogCache would get its own locks and memo.
    setObjectName(kStateName);
    diskFiles = &CatalogDiskStoreFiles::fromApplicationSupport;
    // Lists decoded for the profile that was open are not kept past its closing.
    QObject::connect(&storage, &LocalStorage::activeProfileScopeChanged, this,
        [this, &storage](const std::optional<QString> &previous, const std::optional<QString> &) {
            // The temporary cache resolves to this same state through of(), so it clears the memo
            // that the other CatalogCache objects of this storage use.
            if (previous && !previous->isEmpty())
                CatalogCache(storage)._clearCatalogDeserializeMemoForProfile(*previous);
        });
}

// Finds the state by object name among the storage's direct children, or creates it there on first
// use. The cast rests on the name alone, so no other direct child of the storage may carry it. As
// a child, the state is destroyed with the storage, and that is why a QPointer to it shows whether
// the storage still exists.
CatalogCacheState &CatalogCacheState::of(LocalStorage &storage)
{
    auto *found = storage.findChild<QObject *>(kStateName, Qt::FindDirectChildrenOnly);
    if (found)
        return *static_cast<CatalogCacheState *>(found);
    return *new CatalogCacheState(storage);
}

// --- CatalogCache ------------------------------------------------------------------------

CatalogCache::CatalogCache(LocalStorage &storage, Clock &clock)
    : m_storage(&storage), m_state(&CatalogCacheState::of(storage)), m_clock(&clock)
{
}

// The factory is kept in the shared state and looked up on each use, so caches already built on
// this storage pick up the new one too.
void CatalogCache::setDiskFilesFactory(LocalStorage &storage, CatalogDiskFilesFactory factory)
{
    CatalogCacheState::of(storage).diskFiles = std::move(factory);
}

// A box that cannot be had is reported as null whether the storage returns null or throws, so
// callers test one condition.
Box *CatalogCache::_playlistCatalogBox() const
{
    try {
        return m_storage->box(box_names::playlistCatalogCache);
    } catch (const std::exception &) {
        return nullptr;
    }
}

std::shared_ptr<CatalogDiskFiles> CatalogCache::_catalogDiskStore() const
{
    if (!m_state->diskFiles)
        return nullptr;
    return m_state->diskFiles();
}

std::optional<QString> CatalogCache::_catalogCacheKey(
    const QString &cacheName, const std::optional<QString> &profileId) const
{
    return m_storage->catalogCacheKey(cacheName, profileId);
}

bool CatalogCache::readableFor(const CatalogReadPass &pass) const
{
    // Checked at each read: a pass kept across a playlist change reads nothing of either playlist.
    return catalogReadPassHolds(*m_storage, pass);
}

// None when the header is missing, is not a map, or names no usable prefix. A chunked read then
// falls back to the cache key itself as the base of the chunk keys.
std::optional<QString> CatalogCache::_readChunkPrefix(const std::optional<QVariant> &header)
{
    const QVariant prefix = mapOf(header).value(kChunkPrefix);
    if (prefix.typeId() != QMetaType::QString || prefix.toString().isEmpty())
        return std::nullopt;
    return prefix.toString();
}

// Accepts an integer or a decimal string, so 3 and "3" both give 3. A negative count passes
// through unchanged; the read treats it as having no chunks and the deletion switches to a key
// scan.
std::optional<qint64> CatalogCache::_readChunkCount(const std::optional<QVariant> &header)
{
    const QVariant count = mapOf(header).value(kChunks);
    if (isInteger(count))
        return count.toLongLong();
    if (count.typeId() == QMetaType::QString)
        return decimal(count.toString());
    return std::nullopt;
}

namespace {
// One mutex per cache key, created on first request. It is handed out as a shared pointer so that
// a waiting coroutine can keep the mutex alive after the map holding it has been destroyed.
std::shared_ptr<AsyncMutex> sharedKeyLock(CatalogCacheState &state, const QString &cacheKey)
{
    auto &slot = state.locks[cacheKey];
    if (!slot)
        slot = std::make_shared<AsyncMutex>();
    return slot;
}
} // namespace

std::shared_ptr<AsyncMutex> CatalogCache::_cacheKeyLock(const QString &cacheKey)
{
    return sharedKeyLock(*m_state, cacheKey);
}

// Gives the number that makes a save's chunk prefix unique within this state. At clock time 1000
// ms the first save gets 1000000, and a second in the same tick gets 1000001. If the clock steps
// back, the last number plus one still wins, so the numbers keep rising.
qint64 CatalogCache::_nextGenerationMicros()
{
    // Two saves within one clock tick must still name two generations.
    const qint64 now = m_clock->nowMsSinceEpoch() * 1000;
    m_state->lastGenerationMicros = std::max(now, m_state->lastGenerationMicros + 1);
    return m_state->lastGenerationMicros;
}

QCoro::Task<> CatalogCache::_deleteCatalogChunkPrefix(Box &box, QString prefix, std::optional<qint64> count)
{
    // With a known count the chunk keys can be built directly, and a count of 0 removes nothing.
    // Without a usable count the keys have to be searched for by prefix instead.
    if (count && *count >= 0) {
        for (qint64 i = 0; i < *count; ++i) {
            co_await box.remove(prefix + kChunkMarker + QString::number(i));
            // The pause also checks the storage: if it went meanwhile, OperationCancelled ends the
            // loop before the box is touched again.
            if ((i + 1) % kDeleteYieldEvery == 0)
                co_await yieldWhileStored(m_state);
        }
        co_return;
    }
    for (const QString &key : box.keysWithPrefix(prefix + kChunkMarker))
        co_await box.remove(key);
}

QCoro::Task<> CatalogCache::_deleteCatalogChunksForCacheKey(Box &box, QString cacheKey)
{
    const QString prefix = cacheKey + QLatin1Char('|');
    for (const QString &key : box.keysWithPrefix(prefix)) {
        // The search starts one character early because the bar ending the prefix is also the bar
        // opening the marker. That catches K|chunk:0, with no generation number, as well as
        // K|1000000|chunk:0. Keys under the prefix without the marker are left alone.
        if (key.indexOf(kChunkMarker, prefix.size() - 1) >= 0)
            co_await box.remove(key);
    }
}

QCoro::Task<> CatalogCache::_deleteCatalogCacheEntry(Box &box, QString cacheKey)
{
    const QPointer<QObject> stored(m_state);
    // Held by this frame too: the storage, and its locks with it, may go while this waits.
    const std::shared_ptr<AsyncMutex> keyLock = sharedKeyLock(*m_state, cacheKey);
    auto guard = co_await keyLock->lock();
    // The storage may have gone while this waited for the lock, and the box reference with it, so
    // nothing may be read before this test.
    if (!stored)
        co_return;
    // The prefix and count must be read before the header is removed, as nothing else records
    // them. The final sweep by cache key then picks up chunks the header did not name, such as
    // those of a save that stopped before writing its header.
    const auto header = box.get(cacheKey);
    const auto prefix = _readChunkPrefix(header);
    const auto count = _readChunkCount(header);
    co_await box.remove(cacheKey);
    if (prefix)
        co_await _deleteCatalogChunkPrefix(box, *prefix, count);
    co_await _deleteCatalogChunksForCacheKey(box, cacheKey);
    _forgetCatalogDeserializeMemo(cacheKey);
}

// --- Memo --------------------------------------------------------------------------------

void CatalogCache::_forgetCatalogDeserializeMemo(const QString &cacheKey)
{
    m_state->memo.removeIf([&](const CatalogCacheState::MemoEntry &e) { return e.key == cacheKey; });
}

void CatalogCache::_clearCatalogDeserializeMemo()
{
    m_state->memo.clear();
}

// The bar after the id keeps profiles apart: clearing "a1" drops "a1|series" but not "a12|series".
// An empty id is ignored.
void CatalogCache::_clearCatalogDeserializeMemoForProfile(const QString &profileId)
{
    if (profileId.isEmpty())
        return;
    const QString prefix = profileId + QLatin1Char('|');
    m_state->memo.removeIf([&](const CatalogCacheState::MemoEntry &e) { return e.key.startsWith(prefix); });
}

// Keys in order of use, the least recently used first, since a chunked read moves the entry it
// finds to the end.
QStringList CatalogCache::_memoKeys() const
{
    QStringList keys;
    for (const auto &e : m_state->memo)
        keys.append(e.key);
    return keys;
}

// --- Chunked lists -----------------------------------------------------------------------

template<typename T>
QCoro::Task<> CatalogCache::saveChunked(
    QString name, QList<T> items, std::optional<QString> profileId, std::optional<QString> generation)
{
    // Replaces a list in three steps: the new chunks under a fresh prefix, then the header
    // pointing at them, then removal of the old chunks. Until the header is put, the old header
    // and its chunks stay as they were, so a save that fails while writing chunks leaves the
    // former list readable. Without an open box or a key the save quietly does nothing; conversion
    // and storage failures reach the caller.
    Box *box = _playlistCatalogBox();
    const auto key = _catalogCacheKey(name, profileId);
    if (!box || !key)
        co_return;
    const QPointer<QObject> stored(m_state);
    // Held by this frame too: the storage, and its locks with it, may go while this waits.
    const std::shared_ptr<AsyncMutex> keyLock = sharedKeyLock(*m_state, *key);
    auto guard = co_await keyLock->lock();
    if (!stored)
        co_return;

    // Read only once the lock is held. An earlier save waiting ahead of this one may have changed
    // the header, and its prefix is the one to clean up.
    const auto oldHeader = box->get(*key);
    const auto oldPrefix = _readChunkPrefix(oldHeader);
    const auto oldCount = _readChunkCount(oldHeader);

    const QString prefix = *key + QLatin1Char('|') + QString::number(_nextGenerationMicros());
    const int chunks = co_await writeCatalogChunks(stored, *box, prefix, items);

    QVariantMap header;
    header.insert(kUpdatedAt, static_cast<qlonglong>(m_clock->nowMsSinceEpoch()));
    // An empty list is stored with a count of 0 and no chunks, and reads back as an empty list.
    header.insert(kChunks, static_cast<qlonglong>(chunks));
    header.insert(kChunkPrefix, prefix);
    // The field is left out when the caller gives no generation; a read that asks for one will
    // then treat the list as absent.
    if (generation)
        header.insert(kGeneration, *generation);
    co_await box->put(*key, header);
    // A save within the same millisecond as the memoised one must not be answered from it.
    _forgetCatalogDeserializeMemo(*key);
    co_await yieldWhileStored(stored);

    // Runs last and still under the lock, so no chunked read can be halfway through the old chunks
    // while they are removed.
    if (oldPrefix && *oldPrefix != prefix)
        co_await _deleteCatalogChunkPrefix(*box, *oldPrefix, oldCount);
}

namespace {
// The work of a chunked read; failures reach the wrapper, which answers an empty list.
template<typename T>
QCoro::Task<QList<T>> readChunkedUnguarded(
    CatalogCache &cache, CatalogCacheState &state, Box &box, QString key, std::optional<QString> generation)
{
    // Taken before any wait: a decode yields, and the storage, with the state and its memo, may
    // go meanwhile.
    const QPointer<QObject> stored(&state);
    const auto header = box.get(key);
    if (!header || !header->isValid())
        co_return QList<T> {};
    const QVariantMap fields = mapOf(header);
    // A list another catalog generation stored (or one stored before generations were kept)
    // reads as absent: its titles belong to a catalog that has gone.
    if (generation) {
        const QVariant stored = fields.value(kGeneration);
        if (stored.typeId() != QMetaType::QString || stored.toString() != *generation)
            co_return QList<T> {};
    }
    // Only an integer time takes part in the memo. A header without one is still read, but decoded
    // afresh each time.
    std::optional<qint64> updatedAt;
    if (isInteger(fields.value(kUpdatedAt)))
        updatedAt = fields.value(kUpdatedAt).toLongLong();

    if (updatedAt) {
        auto &memo = state.memo;
        const auto it = std::find_if(
            memo.begin(), memo.end(), [&](const CatalogCacheState::MemoEntry &e) { return e.key == key; });
        // A hit moves to the end of the list, which keeps the least recently used entry at the
        // front for eviction. The list is returned only if the stored time matches and the element
        // type is the one asked for; the pointer form of any_cast gives null on another type, and
        // the read goes on to decode.
        if (it != memo.end()) {
            CatalogCacheState::MemoEntry entry = std::move(*it);
            memo.erase(it);
            memo.append(std::move(entry));
            const auto &recent = memo.constLast();
            if (recent.updatedAt == *updatedAt) {
                if (const auto *list = std::any_cast<QList<T>>(&recent.list))
                    co_return *list; // shares the memoised list, no copy
            }
        }
    }

    QList<T> out;
    const auto count = CatalogCache::_readChunkCount(header);
    if (count && *count > 0) {
        // Chunk keys are rebuilt from the header in the order they were written, so the items come
        // back in their saved order. A missing or malformed chunk adds nothing.
        const QString base = CatalogCache::_readChunkPrefix(header).value_or(key);
        for (qint64 i = 0; i < *count; ++i) {
            const QVariantMap chunk = mapOf(box.get(base + kChunkMarker + QString::number(i)));
            const QVariant items = chunk.value(kItems);
            if (isList(items))
                co_await decodeInto(items.toList(), out);
            co_await yieldWhileStored(stored);
        }
    } else if (isList(fields.value(kItems))) {
        // A header may also carry the items itself, with no chunks. The decode can yield, hence
        // the storage check after it and before the memo is used.
        co_await decodeInto(fields.value(kItems).toList(), out);
        if (!stored)
            throw OperationCancelled();
    } else {
        co_return out;
    }

    // The older entry for this key goes first, so a key is held once. The new one joins at the end
    // and the front is trimmed: with a capacity of 2, reading A, B and then C drops A. The memo
    // and the result share one list through Qt's implicit sharing.
    if (updatedAt) {
        cache._forgetCatalogDeserializeMemo(key);
        state.memo.append(CatalogCacheState::MemoEntry {key, *updatedAt, std::any(out)});
        while (state.memo.size() > CatalogCache::kMemoCapacity)
            state.memo.removeFirst();
    }
    co_return out;
}
} // namespace

// Guards the actual read: checks the key, the box and the pass, then holds the key's lock until
// decoding is done, so a save cannot swap the header or delete chunks midway. An empty result can
// therefore mean an empty list, no list, a refused pass or a failure; only the last of these is
// logged here.
template<typename T>
QCoro::Task<QList<T>> CatalogCache::readChunked(QString name, CatalogReadPass pass, std::optional<QString> generation)
{
    std::optional<QString> key;
    try {
        key = _catalogCacheKey(name, pass.profileId());
    } catch (const std::exception &) {
        co_return QList<T> {};
    }
    Box *box = _playlistCatalogBox();
    if (!box || !key || !readableFor(pass))
        co_return QList<T> {};
    const QPointer<QObject> stored(m_state);
    // Held by this frame too: the storage, and its locks with it, may go while this waits.
    const std::shared_ptr<AsyncMutex> keyLock = sharedKeyLock(*m_state, *key);
    auto guard = co_await keyLock->lock();
    if (!stored)
        co_return QList<T> {};
    auto task = readChunkedUnguarded<T>(*this, *m_state, *box, *key, std::move(generation));
    try {
        // An exception thrown inside the coroutine is rethrown where its task is awaited, so the
        // co_await has to stay inside this try block.
        co_return co_await std::move(task);
    } catch (const OperationCancelled &) {
        co_return QList<T> {}; // the storage went
    } catch (const std::exception &error) {
        qCWarning(lcCatalogCache) << "[CATALOG] cached list unreadable:" << name << error.what();
        co_return QList<T> {};
    }
}

// Reads only the header's time, decoding no items and taking no lock, as it never suspends. Unlike
// the memo check it also accepts a time stored as a decimal string. The catalog generation in the
// header is not compared.
std::optional<qint64> CatalogCache::_readCachedCatalogVersion(const QString &name, const CatalogReadPass &pass) const
{
    try {
        Box *box = _playlistCatalogBox();
        const auto key = _catalogCacheKey(name, pass.profileId());
        if (!box || !key || !readableFor(pass))
            return std::nullopt;
        const QVariant updatedAt = mapOf(box->get(*key)).value(kUpdatedAt);
        if (isInteger(updatedAt))
            return updatedAt.toLongLong();
        if (updatedAt.typeId() == QMetaType::QString)
            return decimal(updatedAt.toString());
        return std::nullopt;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// --- Canonical lists ---------------------------------------------------------------------

// The list and signature of a stored canonical entry, decoded in one go (on a worker thread).
template<typename T> std::optional<std::pair<QList<T>, QString>> canonicalEntry(const std::optional<QVariant> &stored)
{
    if (!stored || !isMap(*stored))
        return std::nullopt;
    const QVariantMap entry = stored->toMap();
    const QVariant signature = entry.value(kSignature);
    // An entry without a signature or an item list counts as absent. An empty item list with a
    // signature is a valid result, which lets callers tell "cached and empty" from "not cached".
    if (signature.typeId() != QMetaType::QString || signature.toString().isEmpty() || !isList(entry.value(kItems)))
        return std::nullopt;
    const QVariantList items = entry.value(kItems).toList();
    QList<T> out;
    out.reserve(items.size());
    for (const QVariant &item : items) {
        if (isMap(item))
            out.append(fromMap<T>(item.toMap()));
    }
    return std::pair<QList<T>, QString>(std::move(out), signature.toString());
}

// Converts and encodes the whole list in the background, then puts the finished bytes under a
// single key. As the entry is one value, it needs neither chunk prefixes nor the key lock.
// Failures are logged and not passed on, unlike those of saveChunked.
template<typename T>
QCoro::Task<> CatalogCache::saveCanonical(
    QString name, QString signature, QList<T> items, std::optional<QString> profileId)
{
    try {
        Box *box = _playlistCatalogBox();
        const auto key = _catalogCacheKey(name, profileId);
        if (!box || !key)
            co_return;
        const QPointer<QObject> stored(m_state);
        // A canonical list is one large value: it is converted and encoded off the UI thread.
        const qlonglong updatedAt = static_cast<qlonglong>(m_clock->nowMsSinceEpoch());
        // The task owns all it uses: copies of the codec and signature, the time, and the moved
        // list. It must not reach for the box or the shared state, which belong to the calling
        // thread and may go while it runs.
        auto encode = computeInBackground(
            [codec = box->codec(), updatedAt, signature](QList<T> list) {
                QVariantList maps;
                maps.reserve(list.size());
                for (const T &item : std::as_const(list))
                    maps.append(toMap(item));
                QVariantMap entry;
                entry.insert(kUpdatedAt, updatedAt);
                entry.insert(kSignature, signature);
                entry.insert(kItems, std::move(maps));
                return codec.encode(QVariant(std::move(entry)));
            },
            std::move(items), QStringLiteral("encode_canonical_cache"));
        QByteArray bytes = co_await std::move(encode);
        if (!stored)
            co_return;
        // The box is looked up again because the pointer from before the wait may no longer be
        // valid; if the box cannot be had now, the encoded bytes are dropped.
        if (Box *open = _playlistCatalogBox())
            open->putEncodedNow(*key, std::move(bytes));
    } catch (const std::exception &error) {
        qCWarning(lcCatalogCache) << "[CATALOG] canonical list not cached:" << name << error.what();
    }
}

// Returns the list together with its signature, or none when the pass is refused, the entry is
// absent or unusable, or anything throws. The decode is awaited inside the try block so that a
// failure on the worker thread also ends as none.
template<typename T>
QCoro::Task<std::optional<std::pair<QList<T>, QString>>> CatalogCache::readCanonical(QString name, CatalogReadPass pass)
{
    using Result = std::optional<std::pair<QList<T>, QString>>;
    try {
        Box *box = _playlistCatalogBox();
        const auto key = _catalogCacheKey(name, pass.profileId());
        if (!box || !key || !readableFor(pass))
            co_return Result {};
        if (std::optional<QByteArray> bytes = box->encodedBytes(*key)) {
            // Not decoded yet: the large value is decoded and converted off the UI thread.
            auto decode = computeInBackground(
                [codec = box->codec()](QByteArray raw) { return canonicalEntry<T>(codec.decode(raw)); },
                std::move(*bytes), QStringLiteral("decode_canonical_cache"));
            co_return co_await std::move(decode);
        }
        // Already decoded (read through the box elsewhere): rare, and converted in one go.
        co_return canonicalEntry<T>(box->get(*key));
    } catch (const std::exception &) {
        co_return Result {};
    }
}

// --- Named operations --------------------------------------------------------------------

#define ORVANEL_CHUNKED_CACHE(Suffix, Type, Name)                                                                      \
    QCoro::Task<> CatalogCache::saveCached##Suffix(QList<Type> items, std::optional<QString> profileId)                \
    {                                                                                                                  \
        co_await saveChunked<Type>(Name, std::move(items), std::move(profileId));                                      \
    }                                                                                                                  \
    QCoro::Task<QList<Type>> CatalogCache::getCached##Suffix(CatalogReadPass pass)                                     \
    {                                                                                                                  \
        co_return co_await readChunked<Type>(Name, std::move(pass));                                                   \
    }

// Each line defines a save and read pair over the chunked layout. These pass no generation, while
// the home pairs below store one and compare it with the pass's on reading; there it is copied out
// before the pass is moved away.
ORVANEL_CHUNKED_CACHE(LiveStreams, StreamItem, catalog_cache_names::liveStreams)
ORVANEL_CHUNKED_CACHE(VodMovies, Movie, catalog_cache_names::vodMovies)
ORVANEL_CHUNKED_CACHE(Series, Series, catalog_cache_names::series)
ORVANEL_CHUNKED_CACHE(LiveCategories, Category, catalog_cache_names::liveCategories)
ORVANEL_CHUNKED_CACHE(VodCategories, Category, catalog_cache_names::vodCategories)
ORVANEL_CHUNKED_CACHE(SeriesCategories, Category, catalog_cache_names::seriesCategories)

#undef ORVANEL_CHUNKED_CACHE

#define ORVANEL_HOME_CACHE(Suffix, Name)                                                                               \
    QCoro::Task<> CatalogCache::saveCached##Suffix(                                                                    \
        QList<QVariantMap> items, std::optional<QString> profileId, std::optional<QString> generation)                 \
    {                                                                                                                  \
        co_await saveChunked<QVariantMap>(Name, std::move(items), std::move(profileId), std::move(generation));        \
    }                                                                                                                  \
    QCoro::Task<QList<QVariantMap>> CatalogCache::getCached##Suffix(CatalogReadPass pass)                              \
    {                                                                                                                  \
        const QString generation = pass.generation();                                                                  \
        co_return co_await readChunked<QVariantMap>(Name, std::move(pass), generation);                                \
    }

ORVANEL_HOME_CACHE(HomeHeroTrendingMovies, catalog_cache_names::homeHeroTrendingMovies)
ORVANEL_HOME_CACHE(HomeHeroTrendingShows, catalog_cache_names::homeHeroTrendingShows)
ORVANEL_HOME_CACHE(HomeBecauseYouWatched, catalog_cache_names::homeBecauseYouWatched)
ORVANEL_HOME_CACHE(HomeGenreRows, catalog_cache_names::homeGenreRows)

#undef ORVANEL_HOME_CACHE

std::optional<qint64> CatalogCache::getCachedLiveStreamsVersion(const CatalogReadPass &pass) const
{
    return _readCachedCatalogVersion(catalog_cache_names::liveStreams, pass);
}

std::optional<qint64> CatalogCache::getCachedVodMoviesVersion(const CatalogReadPass &pass) const
{
    return _readCachedCatalogVersion(catalog_cache_names::vodMovies, pass);
}

std::optional<qint64> CatalogCache::getCachedSeriesVersion(const CatalogReadPass &pass) const
{
    return _readCachedCatalogVersion(catalog_cache_names::series, pass);
}

QCoro::Task<> CatalogCache::saveCachedCanonicalLiveStreams(
    QString signature, QList<StreamItem> items, std::optional<QString> profileId)
{
    co_await saveCanonical<StreamItem>(
        catalog_cache_names::liveCanonical, std::move(signature), std::move(items), std::move(profileId));
}

QCoro::Task<std::optional<CachedCanonicalLiveStreams>> CatalogCache::getCachedCanonicalLiveStreams(CatalogReadPass pass)
{
    auto read = co_await readCanonical<StreamItem>(catalog_cache_names::liveCanonical, std::move(pass));
    if (!read)
        co_return std::nullopt;
    // This struct takes the signature first, whereas the movie and series ones take the items
    // first, so the halves of the pair are swapped here.
    co_return CachedCanonicalLiveStreams {std::move(read->second), std::move(read->first)};
}

QCoro::Task<> CatalogCache::saveCachedCanonicalVodMovies(
    QString signature, QList<Movie> items, std::optional<QString> profileId)
{
    co_await saveCanonical<Movie>(
        catalog_cache_names::vodCanonicalMovies, std::move(signature), std::move(items), std::move(profileId));
}

QCoro::Task<std::optional<CachedCanonicalVodMovies>> CatalogCache::getCachedCanonicalVodMovies(CatalogReadPass pass)
{
    auto read = co_await readCanonical<Movie>(catalog_cache_names::vodCanonicalMovies, std::move(pass));
    if (!read)
        co_return std::nullopt;
    co_return CachedCanonicalVodMovies {std::move(read->first), std::move(read->second)};
}

QCoro::Task<> CatalogCache::saveCachedCanonicalSeries(
    QString signature, QList<Series> items, std::optional<QString> profileId)
{
    co_await saveCanonical<Series>(
        catalog_cache_names::seriesCanonical, std::move(signature), std::move(items), std::move(profileId));
}

QCoro::Task<std::optional<CachedCanonicalSeries>> CatalogCache::getCachedCanonicalSeries(CatalogReadPass pass)
{
    auto read = co_await readCanonical<Series>(catalog_cache_names::seriesCanonical, std::move(pass));
    if (!read)
        co_return std::nullopt;
    co_return CachedCanonicalSeries {std::move(read->first), std::move(read->second)};
}

// --- Home computation signatures ---------------------------------------------------------

QCoro::Task<> CatalogCache::setHomeComputeSignature(QString name, QString signature, std::optional<QString> profileId)
{
    // Stored in the app preferences box under "sig|" plus the cache key, so removing a catalog
    // entry leaves the signature in place. Without a key nothing is written, but a closed box
    // throws.
    const auto key = _catalogCacheKey(name, profileId);
    if (!key)
        co_return;
    Box *prefs = m_storage->box(box_names::appPreferences);
    if (!prefs)
        throw BoxNotOpenError(QStringLiteral("Box app_preferences is not open"));
    co_await prefs->put(QStringLiteral("sig|") + *key, signature);
}

std::optional<QString> CatalogCache::getHomeComputeSignature(
    const QString &name, const std::optional<QString> &profileId) const
{
    // The reading side is lenient: a closed box, a missing key, a value that is not a string or an
    // exception all give none.
    try {
        const auto key = _catalogCacheKey(name, profileId);
        Box *prefs = m_storage->box(box_names::appPreferences);
        if (!key || !prefs)
            return std::nullopt;
        const auto value = prefs->get(QStringLiteral("sig|") + *key);
        if (!value || value->typeId() != QMetaType::QString)
            return std::nullopt;
        return value->toString();
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace orvanel
