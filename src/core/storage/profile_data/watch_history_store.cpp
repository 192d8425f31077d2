/*
 * Records, updates, reads and removes watch history entries in the history box. The public methods
 * pass their arguments to free coroutines, which take the history lock before they look up the box
 * and keep it until their last write, so no other change slips in between a lookup and its write.
 * Which of several entries under one id is meant is settled by history_slots. Failed writes while
 * adding, updating or patching are logged and dropped, while a failed removal reaches the caller.
 * Reads go through collectWatchHistory, which takes no lock itself.
 */
#include "core/storage/profile_data/watch_history_store.h"

#include "core/storage/profile_data/watch_history_slots.h"
#include "core/utils/whole_number.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcHistory, "orvanel.storage.history")

namespace orvanel {

namespace {
const QString kLive = QStringLiteral("live");
const QString kMovie = QStringLiteral("movie");
const QString kSeries = QStringLiteral("series");

namespace field {
// These names are the stored format: changing one makes the matching field of existing entries
// unreadable. The slot functions spell several of them again and must stay the same.
const QString type = QStringLiteral("type");
const QString id = QStringLiteral("id");
const QString name = QStringLiteral("name");
const QString poster = QStringLiteral("poster");
const QString ext = QStringLiteral("ext");
const QString progress = QStringLiteral("progress");
const QString lastPositionMs = QStringLiteral("lastPositionMs");
const QString durationMs = QStringLiteral("durationMs");
const QString seriesId = QStringLiteral("seriesId");
const QString timestamp = QStringLiteral("timestamp");
const QString playlist = QStringLiteral("playlist");
} // namespace field

// Booleans and numeric texts do not count, so an entry whose id was stored as the text "12"
// matches no group removal.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// A number truncated to an integer; none for anything else.
std::optional<qint64> truncatedNumber(const QVariant &v)
{
    if (!isNumber(v))
        return std::nullopt;
    // Integers skip the way through double, which cannot hold every 64-bit value exactly.
    if (v.typeId() != QMetaType::Double)
        return v.toLongLong();
    return wholeNumber(v.toDouble());
}

// The stored entry under `key` when it is a map; a damaged or foreign value counts as none.
std::optional<QVariantMap> storedEntry(const Box &box, const QString &key)
{
    const auto value = box.get(key);
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value->toMap();
}

// Built outside coroutine bodies: g++ 12 rejects braced lists inside them.
QSet<qint64> singleId(qint64 id)
{
    QSet<qint64> ids;
    ids.insert(id);
    return ids;
}

// Whether an entry under a group's id is the group's title: one written under `playlist` is,
// another playlist's never is, and one that names none is when `isTitle` (if any) says so. Without
// a playlist every entry under the ids is.
bool ofGroupTitle(const QVariantMap &entry, const std::optional<QString> &playlist, const HistoryTitleTest &isTitle)
{
    if (!playlist)
        return true;
    // An entry that names a playlist is decided by it alone, without asking the title test. An
    // empty playlist therefore spares every entry that names one.
    if (history_slots::playlistOf(entry))
        return history_slots::writtenUnder(entry, playlist);
    return !isTitle || isTitle(entry);
}

// Removes every entry of one type whose matchField holds one of the ids. It walks all the
// profile's entries, because a key carries only the entry's own id and cannot be searched by show.
QCoro::Task<> removeGroup(ProfileTarget target, QString type, QString matchField, QSet<qint64> ids,
    std::optional<QString> playlist, HistoryTitleTest isTitle)
{
    if (ids.isEmpty())
        co_return;
    // The box and the prefix are looked up after the wait for the lock, so they reflect the state
    // once earlier changes are done.
    auto guard = co_await target.storage().historyLock().lock();
    Box *box = StorageBoxes::of(target.storage(), box_names::watchHistory);
    const auto prefix = target.scopePrefix();
    if (!box || !prefix)
        co_return;
    // The list of keys is taken once up front, so the removals below do not disturb the loop.
    const QStringList keys = box->keysWithPrefix(*prefix);
    for (const QString &key : keys) {
        const auto entry = storedEntry(*box, key);
        if (!entry)
            continue;
        const QVariant entryType = entry->value(field::type);
        // Movies and series are numbered apart, so the same number under another type is a
        // different title.
        if (entryType.typeId() != QMetaType::QString || entryType.toString() != type)
            continue;
        const auto match = truncatedNumber(entry->value(matchField));
        if (match && ids.contains(*match) && ofGroupTitle(*entry, playlist, isTitle))
            co_await box->remove(key);
    }
}

// Deletes one by one from a copy of the key list; the first failing deletion ends it.
QCoro::Task<> removeAllWithPrefix(Box &box, QString prefix)
{
    const QStringList keys = box.keysWithPrefix(prefix);
    for (const QString &key : keys)
        co_await box.remove(key);
}

QCoro::Task<> doClear(ProfileTarget target)
{
    auto guard = co_await target.storage().historyLock().lock();
    Box *box = StorageBoxes::of(target.storage(), box_names::watchHistory);
    const auto prefix = target.scopePrefix();
    if (!box || !prefix)
        co_return;
    co_await removeAllWithPrefix(*box, *prefix);
}

// Works on any profile by id, without the target's scope, and lets a failed deletion through so
// that a profile removal stops there.
QCoro::Task<> doClearProfile(LocalStorage &storage, QString profileId)
{
    if (profileId.isEmpty())
        co_return;
    auto guard = co_await storage.historyLock().lock();
    Box *box = StorageBoxes::of(storage, box_names::watchHistory);
    if (!box)
        co_return;
    // The separator belongs to the prefix: "7|" leaves the entries under "70|" alone. The empty id
    // was turned away above, as it would give a bare "|".
    co_await removeAllWithPrefix(*box, profileId + QLatin1Char('|'));
}

// The box and the profile's prefix, none without either.
struct HistoryPlace {
    Box *box = nullptr;
    QString prefix;
};

// Called with the history lock held, so that the box and prefix still apply when the caller
// writes.
std::optional<HistoryPlace> placeOf(const ProfileTarget &target)
{
    Box *box = StorageBoxes::of(target.storage(), box_names::watchHistory);
    const auto prefix = target.scopePrefix();
    if (!box || !prefix)
        return std::nullopt;
    return HistoryPlace {box, *prefix};
}

// The stored entry of the type and id that a change under `playlist` means (see history_slots::pick).
std::optional<history_slots::StoredEntry> entryOf(
    const HistoryPlace &place, const QString &type, qint64 id, const std::optional<QString> &playlist)
{
    // No title test is passed: a playlist without an entry of its own falls back to the newest
    // entry naming no playlist, whatever that one is called.
    return history_slots::pick(history_slots::entriesOfId(*place.box, place.prefix, type, id), playlist);
}

// Starts or refreshes the entry of a title being played. An entry found for the title is updated
// in place, keeping its progress; otherwise a new one starts at zero under a free key.
QCoro::Task<> doAdd(ProfileTarget target, Clock *clock, QString type, qint64 id, QString name,
    std::optional<QString> poster, QString ext, std::optional<qint64> seriesId, std::optional<QString> playlist)
{
    if (type == kLive)
        co_return;
    auto guard = co_await target.storage().historyLock().lock();
    const auto place = placeOf(target);
    if (!place)
        co_return;
    try {
        const qint64 now = clock->nowMsSinceEpoch();
        // An empty playlist is turned into none, because pick reads the two differently: empty
        // would limit the search to entries naming no playlist, while none searches them all.
        const std::optional<QString> stamp = playlist && !playlist->isEmpty() ? playlist : std::nullopt;
        // This playlist's entry of the id, or one that names no playlist (or, for a play of no known
        // playlist, any) when its name names this title: another title under the id keeps its entry.
        const auto same = history_slots::pick(history_slots::entriesOfId(*place->box, place->prefix, type, id), stamp,
            [&name](const QVariantMap &entry) { return history_slots::namesSameTitle(entry, name); });
        // A found entry keeps its key even when it gains a playlist. If "movie_12" is stamped with
        // playlist A, a later play of id 12 from playlist B gets "movie_12@B".
        const QString key = same ? same->key : history_slots::freeKey(*place->box, place->prefix, type, id, stamp);
        QVariantMap entry;
        if (same) {
            // Starting from the stored map keeps position, duration and progress, so a title
            // played again can still resume. A missing poster or series id leaves the stored one.
            entry = same->entry;
            entry.insert(field::name, name);
            if (poster)
                entry.insert(field::poster, *poster);
            entry.insert(field::ext, ext);
            if (seriesId)
                entry.insert(field::seriesId, static_cast<qlonglong>(*seriesId));
            entry.insert(field::timestamp, static_cast<qlonglong>(now));
        } else {
            entry.insert(field::type, type);
            entry.insert(field::id, static_cast<qlonglong>(id));
            entry.insert(field::name, name);
            // The field is written even without a poster, as a null value, so a new entry has it
            // either way.
            entry.insert(field::poster, poster ? QVariant(*poster) : QVariant());
            entry.insert(field::ext, ext);
            entry.insert(field::progress, 0.0);
            entry.insert(field::lastPositionMs, qlonglong(0));
            entry.insert(field::durationMs, qlonglong(0));
            if (seriesId)
                entry.insert(field::seriesId, static_cast<qlonglong>(*seriesId));
            entry.insert(field::timestamp, static_cast<qlonglong>(now));
        }
        // A known playlist is this play's: it names the entry from now on. A play of no known
        // playlist (a download that names none) took the entry by its title and leaves its
        // playlist as it was.
        if (stamp)
            entry.insert(field::playlist, *stamp);
        // Created before the await: g++ 12 may destroy temporaries of an awaited operand
        // twice inside a try block.
        auto write = place->box->put(key, QVariant(entry));
        co_await std::move(write);
    } catch (const std::exception &error) {
        // The entry keeps its old stored form; playback goes on.
        qCWarning(lcHistory) << "Saving a history entry failed:" << error.what();
    }
}

// Stores how far a title was played. It changes the entry that entryOf picks and leaves its name,
// poster and playlist alone.
QCoro::Task<> doUpdate(ProfileTarget target, Clock *clock, QString type, qint64 id, double progress,
    qint64 lastPositionMs, qint64 durationMs, std::optional<QString> playlist)
{
    if (type == kLive)
        co_return;
    auto guard = co_await target.storage().historyLock().lock();
    const auto place = placeOf(target);
    if (!place)
        co_return;
    auto stored = entryOf(*place, type, id, playlist);
    if (!stored)
        co_return; // progress never creates an entry
    QVariantMap &entry = stored->entry;
    entry.insert(field::progress, progress);
    entry.insert(field::lastPositionMs, static_cast<qlonglong>(lastPositionMs));
    // A duration of 0 or less means the length is not known yet and keeps the stored one: position
    // 60000 with duration 0 leaves an earlier 5400000 in place.
    if (durationMs > 0)
        entry.insert(field::durationMs, static_cast<qlonglong>(durationMs));
    // The new time also moves the entry to the front, since reads sort by it.
    entry.insert(field::timestamp, static_cast<qlonglong>(clock->nowMsSinceEpoch()));
    auto write = place->box->put(stored->key, QVariant(entry));
    try {
        co_await std::move(write);
    } catch (const std::exception &error) {
        qCWarning(lcHistory) << "Saving playback progress failed:" << error.what();
    }
}

// Corrects the name, poster and extension of an existing entry. The timestamp is left alone, so a
// patch does not move the entry in the list, and an entry that is missing is not created.
QCoro::Task<> doPatch(ProfileTarget target, QString type, qint64 id, QString name, std::optional<QString> poster,
    std::optional<QString> ext, std::optional<QString> playlist)
{
    if (type == kLive)
        co_return;
    auto guard = co_await target.storage().historyLock().lock();
    const auto place = placeOf(target);
    if (!place)
        co_return;
    auto stored = entryOf(*place, type, id, playlist);
    if (!stored)
        co_return;
    QVariantMap &entry = stored->entry;
    entry.insert(field::name, name);
    if (poster)
        entry.insert(field::poster, *poster);
    // Without a new extension or poster the stored one stays; only the name is always replaced.
    if (ext)
        entry.insert(field::ext, *ext);
    auto write = place->box->put(stored->key, QVariant(entry));
    try {
        co_await std::move(write);
    } catch (const std::exception &error) {
        qCWarning(lcHistory) << "Patching a history entry failed:" << error.what();
    }
}

QCoro::Task<> doRemove(
    ProfileTarget target, QString type, qint64 id, std::optional<qint64> seriesId, std::optional<QString> playlist)
{
    if (type == kLive)
        co_return;
    // With a show id the whole show goes, and the episode id is not looked at. Without one, or
    // with one below 1, only the entries under the given id are removed.
    if (type == kSeries && seriesId && *seriesId >= 1) {
        // Handed over before the lock: the group removal takes it itself.
        co_await removeGroup(target, kSeries, field::seriesId, singleId(*seriesId), playlist, HistoryTitleTest());
        co_return;
    }
    auto guard = co_await target.storage().historyLock().lock();
    const auto place = placeOf(target);
    if (!place)
        co_return;
    const auto entries = history_slots::entriesOfId(*place->box, place->prefix, type, id);
    for (const history_slots::StoredEntry &stored : entries) {
        // There is no fallback here as in pick: with a playlist given, entries naming none stay.
        // Without a playlist every entry under the id goes.
        if (history_slots::writtenUnder(stored.entry, playlist))
            co_await place->box->remove(stored.key);
    }
}

// Waits for running changes and then reads. The store comes in by value, so it lives in this frame
// while the lock is awaited.
QCoro::Task<QList<QVariantMap>> doReadAsync(WatchHistoryStore store)
{
    auto guard = co_await store.target().storage().historyLock().lock();
    co_return store.collectWatchHistory().entries;
}
} // namespace

// Only a pointer to the clock is kept and handed on to the writes, so the clock must outlive the
// store and any write still running.
WatchHistoryStore::WatchHistoryStore(LocalStorage &storage, Clock &clock) : m_target(storage), m_clock(&clock) { }

WatchHistoryStore::WatchHistoryStore(ProfileTarget target, Clock &clock) : m_target(std::move(target)), m_clock(&clock)
{
}

// The key without the profile prefix, such as "movie_12". The slot functions build every place of
// an id on this form, so changing it would lose the stored entries.
QString WatchHistoryStore::entryKey(const QString &type, qint64 id)
{
    return type + QLatin1Char('_') + QString::number(id);
}

QCoro::Task<> WatchHistoryStore::addToHistory(QString type, qint64 id, QString name, std::optional<QString> poster,
    QString ext, std::optional<qint64> seriesId, std::optional<QString> playlist) const
{
    return doAdd(m_target.pinned(), m_clock, std::move(type), id, std::move(name), std::move(poster), std::move(ext),
        seriesId, std::move(playlist));
}

QCoro::Task<> WatchHistoryStore::updateProgress(QString type, qint64 id, double progress, qint64 lastPositionMs,
    qint64 durationMs, std::optional<QString> playlist) const
{
    return doUpdate(
        m_target.pinned(), m_clock, std::move(type), id, progress, lastPositionMs, durationMs, std::move(playlist));
}

QCoro::Task<> WatchHistoryStore::patchHistoryMetadata(QString type, qint64 id, QString name,
    std::optional<QString> poster, std::optional<QString> ext, std::optional<QString> playlist) const
{
    return doPatch(m_target.pinned(), std::move(type), id, std::move(name), std::move(poster), std::move(ext),
        std::move(playlist));
}

QCoro::Task<> WatchHistoryStore::removeFromHistory(
    QString type, qint64 id, std::optional<qint64> seriesId, std::optional<QString> playlist) const
{
    return doRemove(m_target.pinned(), std::move(type), id, seriesId, std::move(playlist));
}

QCoro::Task<> WatchHistoryStore::removeMovieGroupFromHistory(
    QSet<qint64> ids, std::optional<QString> playlist, HistoryTitleTest isTitle) const
{
    // Movies are matched by their own id, series below by the show's id, so the latter takes show
    // ids and not episode ids.
    return removeGroup(m_target.pinned(), kMovie, field::id, std::move(ids), std::move(playlist), std::move(isTitle));
}

QCoro::Task<> WatchHistoryStore::removeSeriesGroupFromHistory(
    QSet<qint64> seriesIds, std::optional<QString> playlist, HistoryTitleTest isTitle) const
{
    return removeGroup(
        m_target.pinned(), kSeries, field::seriesId, std::move(seriesIds), std::move(playlist), std::move(isTitle));
}

QCoro::Task<> WatchHistoryStore::clearHistory() const
{
    return doClear(m_target.pinned());
}

QCoro::Task<> WatchHistoryStore::clearWatchHistoryForProfile(QString profileId) const
{
    // Only the storage of the target is used; the profile it stands for does not matter.
    return doClearProfile(m_target.storage(), std::move(profileId));
}

QList<QVariantMap> WatchHistoryStore::getWatchHistory() const
{
    return collectWatchHistory().entries;
}

QCoro::Task<QList<QVariantMap>> WatchHistoryStore::getWatchHistoryAsync() const
{
    return doReadAsync(WatchHistoryStore(m_target.pinned(), *m_clock));
}

// Collects the profile's entries, newest first, and reports how many records were damaged and
// whether the result can be relied on. A caller can so tell an empty history from one that could
// not be read.
WatchHistoryRead WatchHistoryStore::collectWatchHistory() const
{
    WatchHistoryRead read;
    const auto prefix = m_target.scopePrefix();
    if (!prefix)
        return read;
    Box *box = StorageBoxes::of(m_target.storage(), box_names::watchHistory);
    if (!box) {
        read.readable = false;
        return read;
    }
    try {
        const QStringList keys = box->keysWithPrefix(*prefix);
        for (const QString &key : keys) {
            const auto entry = storedEntry(*box, key);
            if (!entry) {
                // One damaged record must not hide the rest of the history.
                ++read.skipped;
                continue;
            }
            const QVariant type = entry->value(field::type);
            // Live entries are left out but not counted as damaged.
            if (type.typeId() == QMetaType::QString && type.toString() == kLive)
                continue;
            read.entries.append(QVariantMap(*entry));
        }
        // Equal times keep the order of their keys, so repeated reads give the same list. Entries
        // without a usable time count as 0 and sink to the end.
        std::stable_sort(read.entries.begin(), read.entries.end(), [](const QVariantMap &a, const QVariantMap &b) {
            return history_slots::timestampOf(a) > history_slots::timestampOf(b);
        });
        // Some damaged records still leave a usable history, but when all are damaged it counts as
        // unreadable: 3 skipped of 3 keys does, 2 of 3 does not. With no keys at all nothing was
        // skipped, and the history is simply empty.
        if (read.skipped > 0 && read.skipped == keys.size())
            read.readable = false;
    } catch (const std::exception &error) {
        qCWarning(lcHistory) << "Reading the watch history failed:" << error.what();
        // Entries gathered before the failure are dropped, so that a partial list is not taken for
        // the whole history.
        read.entries.clear();
        read.readable = false;
    }
    if (read.skipped > 0)
        qCWarning(lcHistory) << "Passed over" << read.skipped << "unreadable history records";
    return read;
}

} // namespace orvanel
