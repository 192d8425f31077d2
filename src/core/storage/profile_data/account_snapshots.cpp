/*
 * Turns the stored history and favourites of a profile into account records and merges account
 * lists back into the boxes. Outgoing history is cut to one entry per type and id, then converted
 * field by field. Incoming history runs under the history lock: each record is matched with
 * metadata, a local entry is picked for it, and it is written only when newer. Metadata is trusted
 * against a small stored memory of this device's last upload, so that memory must be taken from
 * the same history as the metadata sent. The coroutines own their arguments, since they can
 * outlive the calling object.
 */
#include "core/storage/profile_data/account_snapshots.h"

#include "core/storage/profile_data/favorites_store.h"
#include "core/storage/profile_data/watch_history_slots.h"
#include "core/storage/profile_data/watch_history_store.h"
#include "core/utils/json.h"
#include "core/utils/text.h"
#include "core/utils/whole_number.h"
#include "core/values/preference_enums.h"
#include "core/values/preference_sync_values.h"

#include <cmath>

namespace orvanel {

namespace {
// Halves away from zero.
qint64 roundedDiv(qint64 value, double by)
{
    // For example 1500 ms by 1000.0 gives 2 and 1499 ms gives 1.
    return static_cast<qint64>(std::llround(static_cast<double>(value) / by));
}

// Seconds from the account as milliseconds; 0 when no whole number holds them.
qlonglong millisecondsOf(std::int64_t seconds)
{
    // The product is formed as a double, because a large count of seconds could overflow a 64-bit
    // integer before the range is checked.
    return wholeNumber(static_cast<double>(seconds) * 1000.0).value_or(0);
}

const QString kHistoryMetadata = QStringLiteral("history_metadata");

// Metadata items, sent memory and account entries are all matched through this form, for example
// "movie_7". Pass the local type, not the account's: a key built from the other spelling would
// find nothing.
QString idKey(const QString &localType, qint64 id)
{
    return localType + QLatin1Char('_') + QString::number(id);
}

// The account's metadata items by type and id (the first item of each).
QHash<QString, HistoryMetadataItem> metadataById(const QList<BackendPreference> &preferences)
{
    QHash<QString, HistoryMetadataItem> out;
    for (const BackendPreference &preference : preferences) {
        if (preference.key != kHistoryMetadata)
            continue;
        // The list is a temporary owned by this loop, so its items can be moved into the hash
        // instead of copied.
        for (HistoryMetadataItem &item : AccountSnapshots::historyMetadataItems(preference.value)) {
            const QString key = idKey(item.localType, item.id);
            if (!out.contains(key))
                out.insert(key, std::move(item));
        }
    }
    return out;
}

// A digest of what an item names (its playlist and name), as this device's memory keeps it.
qint64 saidOf(const std::optional<QString> &playlist, const std::optional<QString> &name)
{
    // The "p:" and "n:" marks keep a missing value apart from an empty one or from a text that is
    // itself "-". Playlist A without a name gives "p:A", a line break and "-". The digests are
    // stored between runs, so a change of this form makes the remembered ones stop matching, and
    // metadataDescribesWatch then takes this device's own words for another device's.
    const QString text = (playlist ? QStringLiteral("p:") + *playlist : QStringLiteral("-")) + QLatin1Char('\n')
        + (name ? QStringLiteral("n:") + *name : QStringLiteral("-"));
    return fnv1a64Signed(text);
}

// Merges the records one at a time. A record with an unknown type or an unreadable id is skipped
// and the rest go on. Everything is taken by value because the coroutine still needs it after its
// first wait.
QCoro::Task<> doUpsert(AccountSnapshots self, QList<BackendHistoryEntry> entries,
    QHash<QString, HistoryMetadataItem> metadata, SentHistoryMetadata sent)
{
    if (entries.isEmpty())
        co_return;
    const ProfileTarget &target = self.target();
    // Held until the coroutine ends, so that no other holder of the lock changes the entries
    // between the comparison and the write.
    auto guard = co_await target.storage().historyLock().lock();
    Box *box = StorageBoxes::of(target.storage(), box_names::watchHistory);
    if (!box)
        co_return;
    for (const BackendHistoryEntry &remote : entries) {
        const QString localType = sync_types::fromBackendSyncType(remote.type);
        if (!sync_types::isValidSyncType(localType))
            continue;
        const auto id = sync_types::parseInteger(remote.itemId);
        if (!id)
            continue;
        const auto prefix = target.scopePrefix();
        if (!prefix)
            continue;
        // Read again for each record: when the list repeats an id, the later record is compared
        // with what the earlier one wrote.
        const QList<history_slots::StoredEntry> locals = history_slots::entriesOfId(*box, *prefix, localType, *id);
        // The value -1 stands for no entry at all.
        qint64 newestLocal = -1;
        QSet<qint64> localTimes;
        for (const history_slots::StoredEntry &stored : locals) {
            const qint64 time = sync_values::readIntValue(stored.entry.value(QStringLiteral("timestamp")));
            newestLocal = std::max(newestLocal, time);
            localTimes.insert(time);
        }

        qint64 accountTime = 0;
        if (remote.watchedAt) {
            accountTime = remote.watchedAt->toMSecsSinceEpoch();
        } else if (!locals.isEmpty()) {
            continue; // no watch time: never overrides what the device has
        } else {
            // Reached only when the device has no entry of the id, so a substitute time cannot
            // displace a real watch. The record's update time is preferred to the present time.
            accountTime = remote.updatedAt ? remote.updatedAt->toMSecsSinceEpoch() : self.clock().nowMsSinceEpoch();
        }
        // The watch an entry here already carries: this device's own upload, or one pulled before.
        if (remote.watchedAt && localTimes.contains(accountTime))
            continue;

        // The record is the entry of the playlist its metadata names, else of none.
        const auto meta = metadata.constFind(idKey(localType, *id));
        // Metadata that may belong to another watch is dropped whole: the record then has neither
        // playlist nor name and is compared with every entry of the id.
        const bool described = meta != metadata.cend()
            && AccountSnapshots::metadataDescribesWatch(*meta, accountTime, remote.seriesId, sent);
        const std::optional<QString> playlist = described ? meta->playlist : std::nullopt;
        const std::optional<QString> metaName = described ? meta->name : std::nullopt;
        // Nothing is picked when no local entry may take the record; a new one is then made under
        // a free key.
        const auto same = history_slots::pick(
            locals, playlist.value_or(QString()), AccountSnapshots::metadataTitleTest(playlist, metaName));
        // A watch of a known playlist is newer or not than that playlist's entry (another title's
        // entry under the id says nothing of it); one of no known playlist than every entry.
        const qint64 newest = playlist ? (same ? history_slots::timestampOf(same->entry) : -1) : newestLocal;
        // An equal time counts as not newer. Say playlist A has an entry at 5000 and playlist B
        // one at 9000, and a record arrives at 7000. If its metadata names A, newest is 5000 and
        // the record is written; if no playlist is known, newest is 9000 and it is skipped.
        if (!locals.isEmpty() && newest >= accountTime)
            continue;
        // Starting from the picked entry keeps the fields a record does not carry, its name among
        // them. The metadata's name, or else the fallback, is used for a new entry only.
        QVariantMap entry;
        if (same)
            entry = same->entry;
        else
            entry.insert(
                QStringLiteral("name"), metaName.value_or(AccountSnapshots::fallbackHistoryName(localType, *id)));
        // This also ties a picked entry that named no playlist to the one now known.
        if (playlist)
            entry.insert(QStringLiteral("playlist"), *playlist);
        entry.insert(QStringLiteral("type"), localType);
        entry.insert(QStringLiteral("id"), static_cast<qlonglong>(*id));
        // Left alone when the record has no usable series, so a picked entry keeps the series it
        // already had.
        if (localType == u"series" && remote.seriesId && *remote.seriesId > 0)
            entry.insert(QStringLiteral("seriesId"), static_cast<qlonglong>(*remote.seriesId));
        // A duration of 0 means unknown and must not be divided by. Otherwise 30 s of 120 s gives
        // 0.25.
        entry.insert(QStringLiteral("progress"),
            remote.durationSeconds > 0
                ? static_cast<double>(remote.positionSeconds) / static_cast<double>(remote.durationSeconds)
                : 0.0);
        entry.insert(QStringLiteral("lastPositionMs"), millisecondsOf(remote.positionSeconds));
        entry.insert(QStringLiteral("durationMs"), millisecondsOf(remote.durationSeconds));
        entry.insert(QStringLiteral("timestamp"), static_cast<qlonglong>(accountTime));
        // The picked entry is overwritten in place; a new key there would leave two entries for
        // one watch.
        const QString key = same ? same->key : history_slots::freeKey(*box, *prefix, localType, *id, playlist);
        co_await box->put(key, entry);
    }
}

// The favourite key of an account record ("007" gives 7); none when it is not acceptable.
std::optional<QString> favoriteKeyOf(const BackendFavorite &favorite)
{
    if (!sync_types::isValidSyncType(favorite.type))
        return std::nullopt;
    const auto id = sync_types::parseInteger(favorite.itemId);
    if (!id || *id < 1)
        return std::nullopt;
    return FavoritesStore::favoriteKey(favorite.type, *id);
}

// A closed box throws here, where a missing profile merely ends the merge: the caller can tell
// that the favourites were not stored.
Box &favoritesBox(const ProfileTarget &target)
{
    Box *box = StorageBoxes::of(target.storage(), box_names::favorites);
    if (!box)
        throw BoxNotOpenError(QStringLiteral("Box favorites is not open"));
    return *box;
}

// Works in three steps: collect the keys to keep, delete from the box, then write the account's
// favourites. The deletion depends on the complete set, so the first loop cannot be folded into
// the last.
QCoro::Task<> doReplace(ProfileTarget target, QList<BackendFavorite> favorites)
{
    const auto prefix = target.scopePrefix();
    if (!prefix)
        co_return;
    Box &box = favoritesBox(target);
    // Holds keys without the profile prefix, the form in which a playlist record names its
    // favourite.
    QSet<QString> kept;
    for (const BackendFavorite &favorite : favorites) {
        if (const auto key = favoriteKeyOf(favorite))
            kept.insert(*key);
    }
    // The keys are listed up front, so removals do not disturb the loop.
    const QStringList keys = box.keysWithPrefix(*prefix);
    for (const QString &key : keys) {
        // The playlists a kept favourite was made under stay beside it.
        const auto value = box.get(key);
        // A plain favourite is a text and not a playlist record, so it gives none here and is
        // deleted even when kept; the last loop writes it again. With series_7 kept and series_9
        // not, the playlist records of series_7 stay and those of series_9 go.
        const auto beside = value ? FavoritesStore::favoriteOfPlaylistRecord(*value) : std::nullopt;
        if (!beside || !kept.contains(*beside))
            co_await box.remove(key);
    }
    for (const BackendFavorite &favorite : favorites) {
        if (const auto key = favoriteKeyOf(favorite))
            co_await box.put(*prefix + *key, *key);
    }
}

// Tests and writes the plain key alone, so the playlist records beside a favourite are untouched.
// A favourite listed twice is found present the second time.
QCoro::Task<> doMerge(ProfileTarget target, QList<BackendFavorite> favorites)
{
    const auto prefix = target.scopePrefix();
    if (!prefix)
        co_return;
    Box &box = favoritesBox(target);
    for (const BackendFavorite &favorite : favorites) {
        const auto key = favoriteKeyOf(favorite);
        if (key && !box.contains(*prefix + *key))
            co_await box.put(*prefix + *key, *key);
    }
}
} // namespace

const QString AccountSnapshots::kSentMetadataKey = QStringLiteral("history_metadata_sent");

// The clock is kept as a pointer and not owned: it must outlive this object and the merges started
// from it, which carry the same pointer.
AccountSnapshots::AccountSnapshots(LocalStorage &storage, Clock &clock) : m_target(storage), m_clock(&clock) { }

AccountSnapshots::AccountSnapshots(ProfileTarget target, Clock &clock)
    : m_target(std::move(target)), m_clock(&clock) { }

QString AccountSnapshots::fallbackHistoryName(const QString &localType, qint64 id)
{
    if (localType == u"movie")
        return QStringLiteral("Movie ") + QString::number(id);
    if (localType == u"series")
        return QStringLiteral("Episode ") + QString::number(id);
    return QStringLiteral("Stream ") + QString::number(id);
}

// The reverse of the fields doUpsert writes: milliseconds become whole seconds and the local type
// becomes the account's. A field added on one side usually needs its counterpart on the other.
std::optional<BackendHistoryEntry> AccountSnapshots::historyMapToBackendEntry(const QVariantMap &entry)
{
    const QVariant typeValue = entry.value(QStringLiteral("type"));
    const QString localType = typeValue.isValid() ? storedValueText(typeValue) : QString();
    const QString type = sync_types::toBackendSyncType(localType);
    if (!sync_types::isValidSyncType(type))
        return std::nullopt;
    const qint64 id = sync_values::readIntValue(entry.value(QStringLiteral("id")));
    if (id <= 0)
        return std::nullopt;
    const qint64 position = sync_values::readIntValue(entry.value(QStringLiteral("lastPositionMs")));
    // Not const because it may be derived below: a position of 30000 ms at progress 0.25 gives
    // 120000 ms. Both must be above 0, and a quotient that fits no whole number leaves 0, which is
    // unknown.
    qint64 duration = sync_values::readIntValue(entry.value(QStringLiteral("durationMs")));
    const double progress = sync_values::readDoubleValue(entry.value(QStringLiteral("progress")));
    // An entry saved before the duration was known: the duration follows from the fraction.
    if (duration < 1 && progress > 0 && position > 0)
        duration = wholeNumber(std::round(static_cast<double>(position) / progress)).value_or(0);

    BackendHistoryEntry out;
    out.type = type;
    out.itemId = QString::number(id);
    // Precision below a second is lost here: 90500 ms goes out as 91 s and would come back as
    // 91000 ms.
    out.positionSeconds = roundedDiv(position, 1000.0);
    out.durationSeconds = roundedDiv(duration, 1000.0);
    const qint64 seriesId = sync_values::readIntValue(entry.value(QStringLiteral("seriesId")));
    if (localType == u"series" && seriesId > 0)
        out.seriesId = seriesId;
    const qint64 timestamp = sync_values::readIntValue(entry.value(QStringLiteral("timestamp")));
    // An entry without a usable time goes out with no watch time instead of one in 1970.
    if (timestamp >= 1)
        out.watchedAt = QDateTime::fromMSecsSinceEpoch(timestamp, Qt::UTC);
    return out;
}

QList<BackendHistoryEntry> AccountSnapshots::getBackendHistorySnapshot() const
{
    if (!m_target.profileId())
        return {};
    const WatchHistoryRead read = WatchHistoryStore(m_target, *m_clock).collectWatchHistory();
    if (!read.readable)
        throw HistoryUnreadableError(QStringLiteral("The watch history could not be read"));
    QList<BackendHistoryEntry> out;
    // Thinned before conversion, which relies on the history being newest first: otherwise an
    // older watch would be sent for the id.
    for (const QVariantMap &entry : accountEntries(read.entries)) {
        if (auto record = historyMapToBackendEntry(entry))
            out.append(std::move(*record));
    }
    return out;
}

QCoro::Task<> AccountSnapshots::upsertHistoryFromBackend(
    QList<BackendHistoryEntry> entries, QList<BackendPreference> preferences) const
{
    // This method is not a coroutine itself, so the metadata and the sent memory are read at the
    // call, before the wait for the history lock. The merge works on its own copies and does not
    // need this object afterwards.
    return doUpsert(AccountSnapshots(m_target.pinned(), *m_clock), std::move(entries), metadataById(preferences),
        sentHistoryMetadata());
}

bool AccountSnapshots::metadataDescribesWatch(
    const HistoryMetadataItem &item, qint64 watchedAt, std::optional<qint64> seriesId, const SentHistoryMetadata &sent)
{
    // An unknown series on either side rules nothing out; series 12 against 15 does.
    if (item.seriesId > 0 && seriesId && *seriesId > 0 && *seriesId != item.seriesId)
        return false;
    const auto own = sent.constFind(idKey(item.localType, item.id));
    if (own == sent.cend() || own->said != saidOf(item.playlist, item.name))
        return true; // another device's words: nothing here tells them from the record
    // The item repeats this device's own words, so it fits only the watch they were sent for.
    // Words sent for a watch at 5000 do not describe a record watched at 7000, even though type
    // and id agree.
    return own->watchedAt == watchedAt;
}

// Goes through accountEntries like the history snapshot, so each digest belongs to the entry whose
// record is sent for that id.
SentHistoryMetadata AccountSnapshots::historyMetadataSaid() const
{
    SentHistoryMetadata out;
    for (const QVariantMap &entry : accountEntries(WatchHistoryStore(m_target, *m_clock).getWatchHistory())) {
        const QVariant type = entry.value(QStringLiteral("type"));
        const QString localType = type.isValid() ? storedValueText(type) : QString();
        const qint64 id = sync_values::readIntValue(entry.value(QStringLiteral("id")));
        if (id <= 0)
            continue;
        // Playlist and name are read with the same helper that historyMetadataItems uses. Both
        // digests must come from equally read values, or this device would not recognise its own
        // item when it comes back.
        out.insert(idKey(localType, id),
            SentHistoryItem {saidOf(sync_values::readOptionalStringValue(entry.value(QStringLiteral("playlist"))),
                                 sync_values::readOptionalStringValue(entry.value(QStringLiteral("name")))),
                history_slots::timestampOf(entry)});
    }
    return out;
}

// Replaces the whole memory: an id missing from the new map is forgotten. Without a profile key or
// an open box nothing is kept.
QCoro::Task<> AccountSnapshots::rememberSentHistoryMetadata(SentHistoryMetadata said) const
{
    const auto key = m_target.view().profilePreferenceKey(kSentMetadataKey);
    Box *box = StorageBoxes::of(m_target.storage(), box_names::appPreferences);
    if (!key || !box)
        co_return;
    json::Writer writer;
    writer.startObject();
    QStringList ids = said.keys();
    // A QHash has no dependable order; sorting gives the same text for the same content.
    ids.sort();
    for (const QString &id : std::as_const(ids)) {
        writer.key(id).startObject();
        // The digest goes under "s" and the watch time under "t", the two names
        // sentHistoryMetadata looks for.
        writer.key("s").value(static_cast<std::int64_t>(said.value(id).said));
        writer.key("t").value(static_cast<std::int64_t>(said.value(id).watchedAt));
        writer.endObject();
    }
    writer.endObject();
    co_await box->put(*key, writer.text());
}

// A missing, mistyped or unparsable value gives an empty memory instead of an error. The merge
// then accepts metadata as another device's words, with the series check alone left to refuse it.
SentHistoryMetadata AccountSnapshots::sentHistoryMetadata() const
{
    SentHistoryMetadata out;
    const auto key = m_target.view().profilePreferenceKey(kSentMetadataKey);
    Box *box = StorageBoxes::of(m_target.storage(), box_names::appPreferences);
    if (!key || !box)
        return out;
    const auto value = box->get(*key);
    if (!value || value->typeId() != QMetaType::QString)
        return out;
    const auto doc = json::parse(value->toString().toUtf8());
    if (!doc || !doc->IsObject())
        return out;
    for (const auto &member : doc->GetObject()) {
        const json::Value *s = json::member(member.value, "s");
        const json::Value *t = json::member(member.value, "t");
        // Both numbers must be present as 64-bit integers; a damaged member is dropped and the
        // others still count.
        if (s && t && s->IsInt64() && t->IsInt64())
            out.insert(json::toQString(member.name), SentHistoryItem {s->GetInt64(), t->GetInt64()});
    }
    return out;
}

// The first entry met for a key wins, so the order of the input decides. With movie 7 at 9000
// under playlist A followed by movie 7 at 5000 under playlist B, only the first is returned.
QList<QVariantMap> AccountSnapshots::accountEntries(const QList<QVariantMap> &newestFirst)
{
    QList<QVariantMap> out;
    QSet<QString> seen;
    for (const QVariantMap &entry : newestFirst) {
        const QVariant type = entry.value(QStringLiteral("type"));
        const QString key = idKey(type.isValid() ? storedValueText(type) : QString(),
            sync_values::readIntValue(entry.value(QStringLiteral("id"))));
        if (!seen.contains(key)) {
            seen.insert(key);
            out.append(entry);
        }
    }
    return out;
}

std::function<bool(const QVariantMap &)> AccountSnapshots::metadataTitleTest(
    const std::optional<QString> &playlist, const std::optional<QString> &name)
{
    // An empty function means that there is no title to test. Calling it would throw, so whoever
    // receives it has to check first.
    if (!playlist || !name)
        return {};
    // The name is copied into the function, which may therefore outlive the argument.
    return [title = *name](const QVariantMap &entry) { return history_slots::namesSameTitle(entry, title); };
}

QList<HistoryMetadataItem> AccountSnapshots::historyMetadataItems(const QString &text)
{
    QList<HistoryMetadataItem> out;
    const QString trimmed = trimUnicode(text);
    if (trimmed.isEmpty())
        return out;
    const auto doc = json::parse(trimmed.toUtf8());
    if (!doc || !doc->IsArray())
        return out;
    for (const auto &item : doc->GetArray()) {
        if (!item.IsObject())
            continue;
        const QString type = backend_json::textOf(json::member(item, "type"));
        if (!sync_types::isValidSyncType(type))
            continue;
        HistoryMetadataItem read;
        // Validity is tested on the account's spelling and the local one is stored, because the
        // keys are built from local types.
        read.localType = sync_types::fromBackendSyncType(type);
        if (read.localType == u"live")
            continue;
        const json::Value *idValue = json::member(item, "item_id");
        // A JSON null counts as missing, so the other spelling of the field still gets its chance;
        // the series below is read the same way.
        if (!idValue || idValue->IsNull())
            idValue = json::member(item, "id");
        read.id = backend_json::readInt(idValue);
        if (read.id < 1)
            continue;
        const json::Value *seriesValue = json::member(item, "series_id");
        if (!seriesValue || seriesValue->IsNull())
            seriesValue = json::member(item, "seriesId");
        read.seriesId = seriesValue ? backend_json::readInt(seriesValue) : 0;
        read.name = sync_values::readOptionalStringValue(json::member(item, "name"));
        read.poster = sync_values::readOptionalStringValue(json::member(item, "poster"));
        read.ext = sync_values::readOptionalStringValue(json::member(item, "ext"));
        read.playlist = sync_values::readOptionalStringValue(json::member(item, "playlist"));
        out.append(std::move(read));
    }
    return out;
}

QList<BackendFavorite> AccountSnapshots::getBackendFavoritesSnapshot() const
{
    QList<BackendFavorite> out;
    for (const QString &key : FavoritesStore(m_target).allFavorites()) {
        if (auto record = FavoritesStore::favoriteKeyToBackendFavorite(key))
            out.append(std::move(*record));
    }
    return out;
}

QCoro::Task<> AccountSnapshots::replaceFavoritesFromBackend(QList<BackendFavorite> favorites) const
{
    // The coroutine receives its own copy of the target.
    return doReplace(m_target, std::move(favorites));
}

QCoro::Task<> AccountSnapshots::mergeFavoritesFromBackend(QList<BackendFavorite> favorites) const
{
    return doMerge(m_target, std::move(favorites));
}

} // namespace orvanel
