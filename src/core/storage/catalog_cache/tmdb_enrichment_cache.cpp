/*
 * Keeps two kinds of entry in one box: enrichment maps under the caller's keys and timestamped
 * recommendation lists under "rawrecs:" keys. Storing an enrichment map checks the box size and
 * may start a detached prune, which ranks the entries by age and removes the oldest. A flag in the
 * CatalogCacheState of the storage, shared by the cache objects over that storage, keeps a second
 * prune from being scheduled meanwhile. A box that cannot be opened makes reads answer none and
 * writes do nothing.
 */
#include "core/storage/catalog_cache/tmdb_enrichment_cache.h"

#include "core/storage/catalog_cache/catalog_cache_state.h"
#include "core/storage/local_storage.h"
#include "core/utils/async.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>
#include <utility>
#include <vector>

namespace orvanel {

namespace {
// Pairs a key with its time, so that sorting needs no further reads of the box.
struct PruneRecord {
    qint64 cachedAt = 0;
    QString key;
};

QString rawRecsKey(const QString &kind, qint64 tmdbId)
{
    return QStringLiteral("rawrecs:") + kind + QLatin1Char(':') + QString::number(tmdbId);
}

// Runs detached, so it holds the storage by QPointer and builds its own cache object instead of
// relying on the one that scheduled it.
QCoro::Task<> runScheduledPrune(QPointer<LocalStorage> storage)
{
    co_await yieldToEventLoop();
    if (!storage)
        co_return;
    CatalogCacheState &state = CatalogCacheState::of(*storage);
    // Named, not a temporary: the prune reads the cache after its waits.
    TmdbEnrichmentCache cache(*storage);
    auto prune = cache.pruneTmdbEnrichmentCache();
    try {
        co_await std::move(prune);
    } catch (...) {
        // The flag is cleared on failure as well; left set, it would block every later scheduling
        // for this storage. The state is touched only while the storage lives.
        if (storage)
            state.tmdbPruneScheduled = false;
        throw;
    }
    if (storage)
        state.tmdbPruneScheduled = false;
}
} // namespace

TmdbEnrichmentCache::TmdbEnrichmentCache(LocalStorage &storage, Clock &clock) : m_storage(&storage), m_clock(&clock) { }

Box *TmdbEnrichmentCache::_tmdbBox() const
{
    // Turns a failure to open the box into null, which the callers treat as an absent cache.
    try {
        return StorageBoxes::of(*m_storage, box_names::tmdbEnrichmentCache);
    } catch (const std::exception &) {
        return nullptr;
    }
}

bool TmdbEnrichmentCache::isPruneScheduled() const
{
    return CatalogCacheState::of(*m_storage).tmdbPruneScheduled;
}

std::optional<QVariantMap> TmdbEnrichmentCache::getTmdbEnrichment(const QString &key) const
{
    Box *box = _tmdbBox();
    if (!box)
        return std::nullopt;
    const auto value = box->get(key);
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value->toMap();
}

QCoro::Task<> TmdbEnrichmentCache::setTmdbEnrichment(QString key, QVariantMap value)
{
    Box *box = _tmdbBox();
    if (!box)
        co_return;
    co_await box->put(key, value);
    // Comes after the put, so that the size checked includes the new entry.
    _scheduleTmdbEnrichmentPrune(*box);
}

void TmdbEnrichmentCache::_scheduleTmdbEnrichmentPrune(Box &box)
{
    CatalogCacheState &state = CatalogCacheState::of(*m_storage);
    if (state.tmdbPruneScheduled)
        return;
    // 5500 keys schedule nothing, 5501 do. The prune's own threshold is lower, so a scheduled
    // prune still finds enough to drop even if a few entries go before it starts.
    if (box.size() <= kScheduleAboveKeys)
        return;
    // Set before the task is started, so that another write during its first wait finds the prune
    // already scheduled.
    state.tmdbPruneScheduled = true;
    runDetached(runScheduledPrune(QPointer<LocalStorage>(m_storage)), QStringLiteral("pruneTmdbEnrichmentCache"));
}

// Accepts a QDateTime or ISO text, with or without milliseconds. Whatever cannot be read counts as
// 0, the epoch, and so ranks among the oldest in a prune. Raw recommendation lists carry "savedAt"
// instead of "_cachedAt", so they rank there too.
qint64 TmdbEnrichmentCache::_tmdbEnrichmentCachedAt(const std::optional<QVariant> &value)
{
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return 0;
    const QVariant cachedAt = value->toMap().value(QStringLiteral("_cachedAt"));
    if (cachedAt.typeId() == QMetaType::QDateTime)
        return cachedAt.toDateTime().toMSecsSinceEpoch();
    if (!cachedAt.isValid())
        return 0;
    const QString text = cachedAt.toString();
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(text, Qt::ISODate);
    return at.isValid() ? at.toMSecsSinceEpoch() : 0;
}

QCoro::Task<> TmdbEnrichmentCache::pruneTmdbEnrichmentCache()
{
    Box *box = _tmdbBox();
    if (!box || box->size() <= kPruneAboveKeys)
        co_return;
    // A snapshot: entries added during the waits below are not ranked or removed, so the box may
    // end with more than 4500.
    const QStringList keys = box->keys();
    std::vector<PruneRecord> records;
    records.reserve(static_cast<size_t>(keys.size()));
    for (const QString &key : keys) {
        records.push_back(PruneRecord {_tmdbEnrichmentCachedAt(box->get(key)), key});
        if (records.size() % kYieldEvery == 0)
            co_await yieldToEventLoop();
    }
    if (records.size() <= static_cast<size_t>(kPruneAboveKeys))
        co_return;
    std::sort(records.begin(), records.end(),
        [](const PruneRecord &a, const PruneRecord &b) { return a.cachedAt < b.cachedAt; });
    // With 5600 records, 5600 - 4500 = 1100 are dropped from the old end. The check above
    // guarantees more than 5000 records, so the unsigned subtraction cannot wrap. Among equal
    // times, which go first is unspecified.
    const size_t drop = records.size() - static_cast<size_t>(kKeepEntries);
    for (size_t i = 0; i < drop; ++i) {
        co_await box->remove(records[i].key);
        if ((i + 1) % kYieldEvery == 0)
            co_await yieldToEventLoop();
    }
}

QCoro::Task<> TmdbEnrichmentCache::saveCachedTmdbRawRecs(QString kind, qint64 tmdbId, QList<QVariantMap> items)
{
    if (tmdbId <= 0)
        co_return;
    Box *box = _tmdbBox();
    if (!box)
        co_return;
    QVariantList list;
    list.reserve(items.size());
    for (const QVariantMap &item : std::as_const(items))
        list.append(item);
    QVariantMap value;
    // Stored as a 64-bit integer because the reader rejects a "savedAt" that is neither LongLong
    // nor Int.
    value.insert(QStringLiteral("savedAt"), static_cast<qlonglong>(m_clock->nowMsSinceEpoch()));
    value.insert(QStringLiteral("items"), list);
    auto put = box->put(rawRecsKey(kind, tmdbId), value);
    try {
        co_await std::move(put);
    } catch (const std::exception &) {
        // The list is fetched again next time.
    }
}

std::optional<QList<QVariantMap>> TmdbEnrichmentCache::getCachedTmdbRawRecs(const QString &kind, qint64 tmdbId) const
{
    try {
        Box *box = _tmdbBox();
        if (tmdbId <= 0 || !box)
            return std::nullopt;
        const auto stored = box->get(rawRecsKey(kind, tmdbId));
        if (!stored || stored->typeId() != QMetaType::QVariantMap)
            return std::nullopt;
        const QVariantMap entry = stored->toMap();
        const QVariant savedAt = entry.value(QStringLiteral("savedAt"));
        if (savedAt.typeId() != QMetaType::LongLong && savedAt.typeId() != QMetaType::Int)
            return std::nullopt;
        // An age of exactly 2,592,000,000 ms still passes; one millisecond more does not. A
        // "savedAt" ahead of the clock gives a negative age and passes.
        if (m_clock->nowMsSinceEpoch() - savedAt.toLongLong() > kRawRecsValidMs)
            return std::nullopt;
        const QVariant items = entry.value(QStringLiteral("items"));
        if (items.typeId() != QMetaType::QVariantList)
            return std::nullopt;
        QList<QVariantMap> out;
        for (const QVariant &item : items.toList()) {
            // Elements that are not maps are skipped without rejecting the list. A stored empty
            // list is therefore answered as an empty list, which differs from none.
            if (item.typeId() == QMetaType::QVariantMap)
                out.append(item.toMap());
        }
        return out;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace orvanel
