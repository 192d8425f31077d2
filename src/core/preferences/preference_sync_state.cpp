/*
 * Finds out which preference values have changed locally since the account last had them, and
 * writes the account's values into local storage unless a newer local change is waiting. Settings
 * are rendered as a key and a text, and the text's hash is compared with a per-profile record of
 * the synced hash, the observed hash and the change time. An apply has a fixed order: refresh the
 * pending changes, write the records that win, then mark the re-read local values as synced.
 * History metadata and genre affinity travel in the same list but stay outside the hash record.
 */
#include "core/preferences/preference_sync_state.h"

#include "core/storage/profile_data/account_snapshots.h"
#include "core/storage/profile_data/favorites_store.h"
#include "core/storage/profile_data/hidden_category_store.h"
#include "core/storage/profile_data/watch_history_slots.h"
#include "core/storage/profile_data/watch_history_store.h"
#include "core/utils/json.h"
#include "core/utils/text.h"
#include "core/values/preference_enums.h"
#include "core/values/preference_sync_values.h"

#include <algorithm>

namespace orvanel {

namespace {
namespace pref {
// These names are the keys of the account records and also of the stored sync record. After a
// rename, applyOne no longer recognises records under the old name, and the next refresh sees the
// new name as a key without a record and takes its current value as synced.
const QString tmdbLang = QStringLiteral("tmdb_lang");
const QString ambient = QStringLiteral("ambient_background_hover");
const QString appearance = QStringLiteral("app_appearance_mode");
const QString liveStreamExt = QStringLiteral("live_stream_ext");
const QString epgVisible = QStringLiteral("epg_visible_for_live");
const QString hiddenVod = QStringLiteral("hidden_vod_category_ids");
const QString hiddenSeries = QStringLiteral("hidden_series_category_ids");
const QString hiddenLive = QStringLiteral("hidden_live_category_ids");
const QString orderVod = QStringLiteral("vod_category_order_ids");
const QString orderSeries = QStringLiteral("series_category_order_ids");
const QString orderLive = QStringLiteral("live_category_order_ids");
const QString bufferMb = QStringLiteral("playback_buffer_mb");
const QString languages = QStringLiteral("catalog_preferred_languages");
const QString audio = QStringLiteral("catalog_audio_preference");
const QString subtitle = QStringLiteral("catalog_subtitle_preference");
const QString quality = QStringLiteral("catalog_quality_preference");
const QString rawSources = QStringLiteral("catalog_show_raw_iptv_sources");
const QString genreAffinity = QStringLiteral("genre_affinity");
const QString historyMetadata = QStringLiteral("history_metadata");
} // namespace pref

// The exact spelling matters because the text is hashed: with other words for true and false, the
// boolean settings would look locally changed at the next refresh.
QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Keeps the order of the list, since for the category orders and preferred languages the order is
// part of the value. An empty list gives an empty JSON array, not an empty text.
QString jsonArray(const QStringList &items)
{
    json::Writer writer;
    writer.startArray();
    for (const QString &item : items)
        writer.value(item);
    writer.endArray();
    return writer.text();
}

// A QSet has no stable iteration order, so without the sort the same ids could give another text,
// another hash and a change that nobody made.
QString sortedJsonArray(const QSet<QString> &ids)
{
    QStringList sorted(ids.cbegin(), ids.cend());
    std::sort(sorted.begin(), sorted.end()); // code unit order: "12" before "7"
    return jsonArray(sorted);
}

// Fills in the key and value and leaves updatedAt alone: the time of a local change is kept in the
// sync record, not in the snapshot.
BackendPreference preference(const QString &key, const QString &value)
{
    BackendPreference p;
    p.key = key;
    p.value = value;
    return p;
}

// No kind means the key is not one of the hidden category lists, which lets the chain in applyOne
// go on to its next branch.
std::optional<CategoryKind> hiddenKindOf(const QString &key)
{
    if (key == pref::hiddenVod)
        return CategoryKind::vod;
    if (key == pref::hiddenSeries)
        return CategoryKind::series;
    if (key == pref::hiddenLive)
        return CategoryKind::live;
    return std::nullopt;
}

std::optional<CategoryKind> orderKindOf(const QString &key)
{
    if (key == pref::orderVod)
        return CategoryKind::vod;
    if (key == pref::orderSeries)
        return CategoryKind::series;
    if (key == pref::orderLive)
        return CategoryKind::live;
    return std::nullopt;
}

// The view, key and ids are taken by value, so they live in this coroutine's frame until the write
// has ended.
QCoro::Task<> writeHiddenIds(ProfileStorage view, QString key, QSet<QString> ids)
{
    co_await view.writeScopedIdSet(std::move(key), std::move(ids));
}

QCoro::Task<> writeGenreAffinity(ProfileStorage view, QString value)
{
    co_await view.setGenreAffinity(std::move(value));
}

// Writes one account value through the local setter of its key.
QCoro::Task<> applyOne(PreferenceSyncState state, BackendPreference record)
{
    // The references below point into the state and record parameters, which the coroutine holds
    // by value, so they stay valid across each co_await.
    LocalStorage &storage = state.target().storage();
    const QString &key = record.key;
    const QString &text = record.value;
    if (key == pref::tmdbLang) {
        co_return; // follows the app language
    } else if (key == pref::ambient) {
        co_await storage.setAmbientBackgroundHoverEnabled(sync_values::readBoolValue(text));
    } else if (key == pref::appearance) {
        co_await storage.setAppAppearanceMode(app_appearance_mode::fromStorage(QVariant(text)));
    } else if (key == pref::liveStreamExt) {
        co_await storage.setDefaultLiveStreamExt(text);
    } else if (key == pref::epgVisible) {
        co_await storage.setEpgVisibleForLive(sync_values::readBoolValue(text));
    } else if (const auto hidden = hiddenKindOf(key)) {
        co_await writeHiddenIds(
            state.target().view(), HiddenCategoryStore::hiddenKey(*hidden), sync_values::readStringSetValue(text));
    } else if (const auto order = orderKindOf(key)) {
        co_await HiddenCategoryStore(state.target())
            .setCategoryOrderIds(*order, sync_values::readStringListValue(text));
    } else if (key == pref::bufferMb) {
        // Parsed wider than int and checked before the cast, so a large number is not cut down to
        // some other size. For example "64" is passed on as 64, while "5000000000" and text that
        // is no integer become 48.
        const auto parsed = sync_types::parseInteger(text);
        const bool fits
            = parsed && *parsed >= std::numeric_limits<int>::min() && *parsed <= std::numeric_limits<int>::max();
        co_await storage.setPlaybackBufferMegabytes(fits ? static_cast<int>(*parsed) : 48);
    } else if (key == pref::languages) {
        co_await storage.setCatalogPreferredLanguages(normalizeCatalogPreferredLanguages(text));
    } else if (key == pref::audio) {
        co_await storage.setCatalogAudioPreference(catalog_audio_preference::fromStorage(std::optional<QString>(text)));
    } else if (key == pref::subtitle) {
        co_await storage.setCatalogSubtitlePreference(
            catalog_subtitle_preference::fromStorage(std::optional<QString>(text)));
    } else if (key == pref::quality) {
        co_await storage.setCatalogQualityPreference(
            catalog_quality_preference::fromStorage(std::optional<QString>(text)));
    } else if (key == pref::rawSources) {
        co_await storage.setCatalogShowRawIptvSources(sync_values::readBoolValue(text));
    } else if (key == pref::genreAffinity) {
        // The snapshot renders a missing genre affinity as an empty text, so a blank value from
        // the account is skipped and does not erase the local one.
        if (!trimUnicode(text).isEmpty())
            co_await writeGenreAffinity(state.target().view(), text);
    } else if (key == pref::historyMetadata) {
        co_await state.applyBackendHistoryMetadata(text);
    }
}

// Answers the keys whose current hash differs from the synced one, with the time of the change.
// Example: synced and observed are 10 and the value now hashes to 20 at time 1000, so the record
// becomes time 1000, observed 20, synced 10. A refresh at 2000 that still sees 20 keeps 1000 and
// writes nothing; a value hashing to 30 at 3000 moves the time to 3000; going back to 10 clears
// the change.
QCoro::Task<QMap<QString, QDateTime>> doRefresh(PreferenceSyncState self)
{
    QMap<QString, QDateTime> pending;
    // Without a profile there is no record to compare with, so nothing is pending, and doApply
    // then lets the account's records through.
    if (!self.target().profileId())
        co_return pending;
    PreferenceSyncMap state = self.readPreferenceSyncState();
    const qint64 now = self.clock().nowMsSinceEpoch();
    bool changed = false;
    for (const BackendPreference &p : self.getBackendPreferencesSnapshot()) {
        if (!PreferenceSyncState::isTrackedKey(p.key))
            continue;
        const qint64 h = PreferenceSyncState::preferenceValueHash(p.value);
        const auto it = state.constFind(p.key);
        // There is no earlier value to compare with, so the current one becomes the baseline and
        // is not reported as a change.
        if (it == state.constEnd()) {
            state.insert(p.key, PreferenceSyncRecord {std::nullopt, h, h});
            changed = true;
            continue;
        }
        const PreferenceSyncRecord r = it.value();
        if (r.synced == h) {
            // The value is back at what the account has. A leftover time or observed hash is
            // cleared, so that a later change gets its own time and not the old one.
            if (r.observed != h || r.localAt) {
                state.insert(p.key, PreferenceSyncRecord {std::nullopt, h, h});
                changed = true;
            }
            continue;
        }
        // The change time is the first refresh that saw the current value.
        const qint64 at = r.observed == h ? r.localAt.value_or(now) : now;
        // The old synced hash is carried over, because it is what shows on a later refresh that
        // the value has returned to the account's.
        const PreferenceSyncRecord next {at, h, r.synced};
        if (!(next == r)) {
            state.insert(p.key, next);
            changed = true;
        }
        pending.insert(p.key, QDateTime::fromMSecsSinceEpoch(at));
    }
    // All changed records go out in one write, and a refresh that found nothing new does not touch
    // the box.
    if (changed)
        co_await self.writePreferenceSyncState(std::move(state));
    co_return pending;
}

// Records the values it is given, not the current ones. If a value hashing to 20 was sent and the
// setting has since moved to 30, the record says 20 and the next refresh reports 30 as pending.
QCoro::Task<> doMark(PreferenceSyncState self, QList<BackendPreference> preferences)
{
    if (!self.target().profileId())
        co_return;
    PreferenceSyncMap state = self.readPreferenceSyncState();
    bool changed = false;
    for (const BackendPreference &p : preferences) {
        if (!PreferenceSyncState::isTrackedKey(p.key))
            continue;
        const qint64 h = PreferenceSyncState::preferenceValueHash(p.value);
        const PreferenceSyncRecord synced {std::nullopt, h, h};
        // The fallback record is built from ~h, which differs from h for every h, so a key without
        // a record compares unequal and gets written.
        if (state.value(p.key, PreferenceSyncRecord {std::nullopt, ~h, ~h}) == synced)
            continue;
        state.insert(p.key, synced);
        changed = true;
    }
    if (changed)
        co_await self.writePreferenceSyncState(std::move(state));
}

// Answers the keys whose local change was kept against the account's record. Keys outside the hash
// record are not in the pending map, so their records go on to applyOne whatever their time.
QCoro::Task<QSet<QString>> doApply(PreferenceSyncState self, QList<BackendPreference> records)
{
    // Has to run before the first write: afterwards a local change could not be told from a value
    // that has just come from the account.
    const QMap<QString, QDateTime> pending = co_await doRefresh(self);
    QSet<QString> kept;
    QSet<QString> applied;
    for (const BackendPreference &record : records) {
        const auto localAt = pending.constFind(record.key);
        // The local change wins over an older record and over one without a time; on a tie the
        // account wins. With a local change at 5000 ms, a record of 4999 is kept out and one of
        // 5000 is written.
        if (localAt != pending.constEnd()
            && (!record.updatedAt || record.updatedAt->toMSecsSinceEpoch() < localAt.value().toMSecsSinceEpoch())) {
            kept.insert(record.key);
            continue;
        }
        applied.insert(record.key);
        // Writes run one after another. If one throws, the apply ends here, before doMark, and no
        // key of this call is recorded as synced.
        co_await applyOne(self, record);
    }
    if (!applied.isEmpty()) {
        // The synced hash is that of the local rendering after the write, not of the text
        // received (a rejected buffer size is synced as the size actually kept).
        QList<BackendPreference> now;
        // Read again after the writes, so doMark hashes the same rendering that the next refresh
        // will compute. Received keys that the snapshot does not contain drop out here.
        for (const BackendPreference &p : self.getBackendPreferencesSnapshot()) {
            if (applied.contains(p.key))
                now.append(p);
        }
        co_await doMark(self, std::move(now));
    }
    co_return kept;
}

// A placeholder entry the account merge made for the record of the item before its metadata said
// which playlist it is: when newer than that playlist's own entry `own`, and when the item may
// describe its watch (`describes`), its playback state moves into `own`, so the title keeps one
// entry. Answers the placeholder's key, to be removed.
std::optional<QString> foldMergedRecord(history_slots::StoredEntry &own,
    const QList<history_slots::StoredEntry> &entries, const std::function<bool(qint64)> &describes)
{
    // Strictly newer is required: with the playlist's own entry at 1000, a placeholder at 1500 is
    // folded in and one at 1000 is left. Only `own` in memory changes here; the caller removes the
    // placeholder and stores the entry.
    const qint64 ownTime = history_slots::timestampOf(own.entry);
    const auto merged = history_slots::pick(entries, QString(), [ownTime, &describes](const QVariantMap &entry) {
        const qint64 time = history_slots::timestampOf(entry);
        return history_slots::saysNoTitle(entry) && time > ownTime && describes(time);
    });
    if (!merged)
        return std::nullopt;
    // The four fields move together so that position, duration and time come from the same watch.
    // Name, poster and playlist of `own` stay. A field the placeholder lacks replaces the old one
    // with an invalid variant and does not leave a mixed state.
    for (const QString key : {QStringLiteral("progress"), QStringLiteral("lastPositionMs"),
             QStringLiteral("durationMs"), QStringLiteral("timestamp")})
        own.entry.insert(key, merged->entry.value(key));
    return merged->key;
}

QCoro::Task<> doApplyHistoryMetadata(ProfileTarget target, QString text)
{
    const QList<HistoryMetadataItem> items = AccountSnapshots::historyMetadataItems(text);
    if (items.isEmpty())
        co_return;
    // Held until the function returns, so other holders of the history lock cannot change an entry
    // between reading it and putting it back. Text without items returns earlier and never waits
    // for the lock.
    auto guard = co_await target.storage().historyLock().lock();
    // Box and prefix are looked up after the wait for the lock, so neither is left over from
    // before it.
    Box *box = StorageBoxes::of(target.storage(), box_names::watchHistory);
    const auto prefix = target.scopePrefix();
    if (!box || !prefix)
        co_return;
    const SentHistoryMetadata sent = AccountSnapshots(target).sentHistoryMetadata();
    for (const HistoryMetadataItem &item : items) {
        // The entry of the playlist the item names, else one that names no playlist (whose name
        // names the item's title, when the item names a playlist); never another playlist's.
        // Nothing is created.
        const QList<history_slots::StoredEntry> entries
            = history_slots::entriesOfId(*box, *prefix, item.localType, item.id);
        // The entries were read from the box for this item, so an item sees what earlier items of
        // the same text have written. An item without a playlist searches with an empty playlist
        // name.
        auto stored = history_slots::pick(
            entries, item.playlist.value_or(QString()), AccountSnapshots::metadataTitleTest(item.playlist, item.name));
        if (!stored)
            continue;
        const auto describes = [&item, &sent](qint64 watchedAt) {
            return AccountSnapshots::metadataDescribesWatch(item, watchedAt, std::nullopt, sent);
        };
        // An entry that already names its playlist takes the metadata whatever its time, and the
        // time test decides only about folding in a placeholder. An entry without a playlist must
        // pass the test itself.
        if (history_slots::playlistOf(stored->entry)) {
            if (const std::optional<QString> merged = foldMergedRecord(*stored, entries, describes))
                co_await box->remove(*merged);
        } else if (!describes(history_slots::timestampOf(stored->entry))) {
            continue; // an entry of another watch than the one the item speaks of
        }
        // Fields the item does not carry keep their stored values, so metadata adds or replaces
        // but does not clear.
        QVariantMap &entry = stored->entry;
        if (item.name)
            entry.insert(QStringLiteral("name"), *item.name);
        if (item.poster)
            entry.insert(QStringLiteral("poster"), *item.poster);
        if (item.ext)
            entry.insert(QStringLiteral("ext"), *item.ext);
        if (item.seriesId > 0)
            entry.insert(QStringLiteral("seriesId"), static_cast<qlonglong>(item.seriesId));
        // The playlist the other device played it from: its ids are that playlist's.
        if (item.playlist)
            entry.insert(QStringLiteral("playlist"), *item.playlist);
        // Put back under the key it was read from, even when the item has just given the entry a
        // playlist.
        co_await box->put(stored->key, entry);
    }
}
} // namespace

// profilePreferenceKey turns this name into the key actually used, and the read and the write must
// both go through it to find the same entry.
const QString PreferenceSyncState::kStateKey = QStringLiteral("preference_sync_state");

// The clock is kept by address, so it must outlive this object and the copies its coroutines hold.
PreferenceSyncState::PreferenceSyncState(LocalStorage &storage, Clock &clock) : m_target(storage), m_clock(&clock) { }

PreferenceSyncState::PreferenceSyncState(ProfileTarget target, Clock &clock)
    : m_target(std::move(target)), m_clock(&clock)
{
}

// These hashes are stored and compared in later runs. Any change to the formula, the added line
// feed included, makes the recorded keys look locally changed at the next refresh.
qint64 PreferenceSyncState::preferenceValueHash(const QString &value)
{
    return fnv1a64Signed(value + QLatin1Char('\n'));
}

// Works by exclusion: a key added to the snapshot is tracked unless it is named here. The two
// excluded keys get no record and are never reported as pending.
bool PreferenceSyncState::isTrackedKey(const QString &key)
{
    return key != pref::historyMetadata && key != pref::genreAffinity;
}

QList<BackendPreference> PreferenceSyncState::getBackendPreferencesSnapshot() const
{
    LocalStorage &storage = m_target.storage();
    const HiddenCategoryStore categories(m_target);
    const CatalogProfilePreferences catalog = storage.getCatalogProfilePreferences();
    // Each text must come out the same for the same stored state, because a difference in
    // rendering counts as a change. Hidden ids are sorted for this reason, while order lists are
    // written as they stand. A new key here also needs its branch in applyOne, or received values
    // for it are dropped.
    return {
        preference(pref::tmdbLang, storage.getTmdbContentLanguage()),
        preference(pref::ambient, boolText(storage.isAmbientBackgroundHoverEnabled())),
        preference(pref::appearance, app_appearance_mode::toStorage(storage.getAppAppearanceMode())),
        preference(pref::liveStreamExt, storage.getDefaultLiveStreamExt()),
        preference(pref::epgVisible, boolText(storage.isEpgVisibleForLive())),
        preference(pref::hiddenVod, sortedJsonArray(categories.getHiddenVodCategoryIds())),
        preference(pref::hiddenSeries, sortedJsonArray(categories.getHiddenSeriesCategoryIds())),
        preference(pref::hiddenLive, sortedJsonArray(categories.getHiddenLiveCategoryIds())),
        preference(pref::orderVod, jsonArray(categories.getVodCategoryOrderIds())),
        preference(pref::orderSeries, jsonArray(categories.getSeriesCategoryOrderIds())),
        preference(pref::orderLive, jsonArray(categories.getLiveCategoryOrderIds())),
        preference(pref::bufferMb, QString::number(storage.getPlaybackBufferMegabytes())),
        preference(pref::languages, jsonArray(catalog.preferredLanguages)),
        preference(pref::audio, catalog_audio_preference::toStorage(catalog.audioPreference)),
        preference(pref::subtitle, catalog_subtitle_preference::toStorage(catalog.subtitlePreference)),
        preference(pref::quality, catalog_quality_preference::toStorage(catalog.qualityPreference)),
        preference(pref::rawSources, boolText(catalog.showRawIptvSources)),
        preference(pref::genreAffinity, m_target.view().getGenreAffinity().value_or(QString())),
        preference(pref::historyMetadata, backendHistoryMetadataSnapshot()),
    };
}

QString PreferenceSyncState::backendHistoryMetadataSnapshot() const
{
    json::Writer writer;
    writer.startArray();
    // One item per type and id, of the entry the account's history keeps.
    for (const QVariantMap &entry :
        AccountSnapshots::accountEntries(WatchHistoryStore(m_target, *m_clock).getWatchHistory())) {
        const QVariant typeValue = entry.value(QStringLiteral("type"));
        // An entry without a type is converted as an empty text, and types that are not valid for
        // the sync are left out below.
        const QString type
            = sync_types::toBackendSyncType(typeValue.isValid() ? storedValueText(typeValue) : QString());
        if (!sync_types::isValidSyncType(type))
            continue;
        const qint64 id = sync_values::readIntValue(entry.value(QStringLiteral("id")));
        if (id <= 0)
            continue;
        const auto name = sync_values::readOptionalStringValue(entry.value(QStringLiteral("name")));
        const auto poster = sync_values::readOptionalStringValue(entry.value(QStringLiteral("poster")));
        const auto ext = sync_values::readOptionalStringValue(entry.value(QStringLiteral("ext")));
        const qint64 seriesId = sync_values::readIntValue(entry.value(QStringLiteral("seriesId")));
        const auto playlist = sync_values::readOptionalStringValue(entry.value(QStringLiteral("playlist")));
        // A playlist alone does not make an item: an entry with just an id and a playlist is left
        // out, while an id with a name is written.
        if (!name && !poster && !ext && seriesId <= 0)
            continue;
        writer.startObject();
        writer.key("type").value(type);
        // The item id is written as JSON text but the series id as a number, so 42 appears as "42"
        // in the first and as 42 in the second.
        writer.key("item_id").value(QString::number(id));
        writer.field("name", name);
        writer.field("poster", poster);
        writer.field("ext", ext);
        // Zero or less means no series, and the field is left out; the applying side likewise
        // takes only ids above zero.
        if (seriesId > 0)
            writer.key("series_id").value(static_cast<std::int64_t>(seriesId));
        writer.field("playlist", playlist);
        writer.endObject();
    }
    writer.endArray();
    return writer.text();
}

// This and the next methods are plain functions that hand a copy of the object to a free
// coroutine. A member coroutine would hold just the this pointer, and its task would dangle if the
// object went away before it finished.
QCoro::Task<QMap<QString, QDateTime>> PreferenceSyncState::refreshPendingPreferenceChanges() const
{
    return doRefresh(*this);
}

QCoro::Task<> PreferenceSyncState::markPreferencesSynced(QList<BackendPreference> preferences) const
{
    return doMark(*this, std::move(preferences));
}

QCoro::Task<QSet<QString>> PreferenceSyncState::applyBackendPreferences(QList<BackendPreference> preferences) const
{
    return doApply(*this, std::move(preferences));
}

QCoro::Task<> PreferenceSyncState::applyBackendHistoryMetadata(QString text) const
{
    // The pinned target is taken here, at the call, so the whole pass uses one target even if it
    // has to wait for the lock.
    return doApplyHistoryMetadata(m_target.pinned(), std::move(text));
}

// Unreadable text gives an empty state, and a broken member is skipped while the others are kept.
// A key lost this way counts as first seen in doRefresh: its current value becomes the synced one
// and a pending change of it is forgotten.
PreferenceSyncMap PreferenceSyncState::decodeState(const QString &text)
{
    PreferenceSyncMap state;
    if (text.isEmpty())
        return state;
    const auto doc = json::parse(text.toUtf8());
    if (!doc || !doc->IsObject())
        return state;
    for (const auto &member : doc->GetObject()) {
        const json::Value *s = json::member(member.value, "s");
        const json::Value *o = json::member(member.value, "o");
        // Read as 64-bit integers, never through a double: the hashes must come back exactly.
        if (!s || !o || !s->IsInt64() || !o->IsInt64())
            continue;
        PreferenceSyncRecord record;
        record.synced = s->GetInt64();
        record.observed = o->GetInt64();
        // The time is optional: without it the record still loads, and doRefresh uses the current
        // time if it finds the value changed.
        if (const json::Value *t = json::member(member.value, "t"); t && t->IsInt64())
            record.localAt = t->GetInt64();
        state.insert(json::toQString(member.name), record);
    }
    return state;
}

// The counterpart of decodeState, which needs the same member names. A pending change is written
// as {"playback_buffer_mb":{"s":10,"o":20,"t":1000}}; a synced value has equal "s" and "o" and no
// "t".
QByteArray PreferenceSyncState::encodeState(const PreferenceSyncMap &state)
{
    json::Writer writer;
    writer.startObject();
    for (auto it = state.cbegin(); it != state.cend(); ++it) {
        writer.key(it.key());
        writer.startObject();
        writer.key("s").value(static_cast<std::int64_t>(it->synced));
        writer.key("o").value(static_cast<std::int64_t>(it->observed));
        if (it->localAt)
            writer.key("t").value(static_cast<std::int64_t>(*it->localAt));
        writer.endObject();
    }
    writer.endObject();
    return writer.data();
}

// A missing key, a closed box, a value of another type and a thrown standard exception all answer
// an empty state, so a refresh starts from a new baseline and does not fail.
PreferenceSyncMap PreferenceSyncState::readPreferenceSyncState() const
{
    try {
        const auto key = m_target.view().profilePreferenceKey(kStateKey);
        Box *box = StorageBoxes::of(m_target.storage(), box_names::appPreferences);
        if (!key || !box)
            return {};
        const auto value = box->get(*key);
        if (!value || value->typeId() != QMetaType::QString)
            return {};
        return decodeState(value->toString());
    } catch (const std::exception &) {
        return {};
    }
}

QCoro::Task<> PreferenceSyncState::writePreferenceSyncState(PreferenceSyncMap state) const
{
    const auto key = m_target.view().profilePreferenceKey(kStateKey);
    // Without a profile key there is nowhere to store the state, so the answer is a task that does
    // nothing. The lambda captures nothing, so its coroutine does not depend on the closure, which
    // is gone after this statement.
    if (!key)
        return []() -> QCoro::Task<> { co_return; }();
    Box *box = StorageBoxes::of(m_target.storage(), box_names::appPreferences);
    // The read treats a closed box as empty, but a write must fail here, or the caller would take
    // the state for stored. This is no coroutine, so the exception leaves the call itself and not
    // the task.
    if (!box)
        throw BoxNotOpenError(QStringLiteral("Box app_preferences is not open"));
    // Stored as a QString because the read accepts no other type; the raw byte array would be read
    // back as an empty state.
    return box->put(*key, QString::fromUtf8(encodeState(state)));
}

} // namespace orvanel
