#include "core/storage/profile_data/account_snapshots.h"

#include "core/storage/profile_data/favorites_store.h"
#include "core/storage/profile_data/watch_history_store.h"
#include "core/utils/whole_number.h"
#include "core/values/preference_enums.h"
#include "core/values/preference_sync_values.h"

#include <cmath>

namespace orvanel {

namespace {
// Halves away from zero.
qint64 roundedDiv(qint64 value, double by)
{
    return static_cast<qint64>(std::llround(static_cast<double>(value) / by));
}

// Seconds from the account as milliseconds; 0 when no whole number holds them.
qlonglong millisecondsOf(std::int64_t seconds)
{
    return wholeNumber(static_cast<double>(seconds) * 1000.0).value_or(0);
}

QCoro::Task<> doUpsert(AccountSnapshots self, QList<BackendHistoryEntry> entries)
{
    if (entries.isEmpty())
        co_return;
    const ProfileTarget &target = self.target();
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
        const auto key = target.scopedHiveKey(WatchHistoryStore::entryKey(localType, *id));
        if (!key)
            continue;
        std::optional<QVariantMap> local;
        if (const auto stored = box->get(*key); stored && stored->typeId() == QMetaType::QVariantMap)
            local = stored->toMap();

        qint64 accountTime = 0;
        if (remote.watchedAt) {
            accountTime = remote.watchedAt->toMSecsSinceEpoch();
        } else if (local) {
            continue; // no watch time: never overrides what the device has
        } else {
            accountTime = remote.updatedAt ? remote.updatedAt->toMSecsSinceEpoch() : self.clock().nowMsSinceEpoch();
        }
        if (local && sync_values::readIntValue(local->value(QStringLiteral("timestamp"))) >= accountTime)
            continue;

        QVariantMap entry;
        if (local) {
            entry = *local;
            // Watched again on another device: under which playlist only its metadata may say.
            entry.remove(QStringLiteral("playlist"));
        } else {
            entry.insert(QStringLiteral("name"), AccountSnapshots::fallbackHistoryName(localType, *id));
        }
        entry.insert(QStringLiteral("type"), localType);
        entry.insert(QStringLiteral("id"), static_cast<qlonglong>(*id));
        if (localType == u"series" && remote.seriesId && *remote.seriesId > 0)
            entry.insert(QStringLiteral("seriesId"), static_cast<qlonglong>(*remote.seriesId));
        entry.insert(QStringLiteral("progress"),
            remote.durationSeconds > 0
                ? static_cast<double>(remote.positionSeconds) / static_cast<double>(remote.durationSeconds)
                : 0.0);
        entry.insert(QStringLiteral("lastPositionMs"), millisecondsOf(remote.positionSeconds));
        entry.insert(QStringLiteral("durationMs"), millisecondsOf(remote.durationSeconds));
        entry.insert(QStringLiteral("timestamp"), static_cast<qlonglong>(accountTime));
        co_await box->put(*key, entry);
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

Box &favoritesBox(const ProfileTarget &target)
{
    Box *box = StorageBoxes::of(target.storage(), box_names::favorites);
    if (!box)
        throw BoxNotOpenError(QStringLiteral("Box favorites is not open"));
    return *box;
}

QCoro::Task<> doReplace(ProfileTarget target, QList<BackendFavorite> favorites)
{
    const auto prefix = target.scopePrefix();
    if (!prefix)
        co_return;
    Box &box = favoritesBox(target);
    const QStringList keys = box.keysWithPrefix(*prefix);
    for (const QString &key : keys)
        co_await box.remove(key);
    for (const BackendFavorite &favorite : favorites) {
        if (const auto key = favoriteKeyOf(favorite))
            co_await box.put(*prefix + *key, *key);
    }
}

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
    qint64 duration = sync_values::readIntValue(entry.value(QStringLiteral("durationMs")));
    const double progress = sync_values::readDoubleValue(entry.value(QStringLiteral("progress")));
    // An entry saved before the duration was known: the duration follows from the fraction.
    if (duration < 1 && progress > 0 && position > 0)
        duration = wholeNumber(std::round(static_cast<double>(position) / progress)).value_or(0);

    BackendHistoryEntry out;
    out.type = type;
    out.itemId = QString::number(id);
    out.positionSeconds = roundedDiv(position, 1000.0);
    out.durationSeconds = roundedDiv(duration, 1000.0);
    const qint64 seriesId = sync_values::readIntValue(entry.value(QStringLiteral("seriesId")));
    if (localType == u"series" && seriesId > 0)
        out.seriesId = seriesId;
    const qint64 timestamp = sync_values::readIntValue(entry.value(QStringLiteral("timestamp")));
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
    for (const QVariantMap &entry : read.entries) {
        if (auto record = historyMapToBackendEntry(entry))
            out.append(std::move(*record));
    }
    return out;
}

QCoro::Task<> AccountSnapshots::upsertHistoryFromBackend(QList<BackendHistoryEntry> entries) const
{
    return doUpsert(AccountSnapshots(m_target.pinned(), *m_clock), std::move(entries));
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
    return doReplace(m_target, std::move(favorites));
}

QCoro::Task<> AccountSnapshots::mergeFavoritesFromBackend(QList<BackendFavorite> favorites) const
{
    return doMerge(m_target, std::move(favorites));
}

} // namespace orvanel
