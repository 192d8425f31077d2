#pragma once

// The `tmdb_enrichment_cache` box: the enrichment records of titles under keys the enrichment
// service chooses, and the raw recommendation lists of the detail dialogs. It is kept near
// 4500 entries: a write after which the box holds more than 5500 keys schedules one prune,
// which keeps the 4500 entries with the newest `_cachedAt`. (The TMDB key itself is kept by
// LocalStorage, sealed at rest.)

#include "core/utils/clock.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class Box;
class LocalStorage;

class TmdbEnrichmentCache {
public:
    static constexpr int kScheduleAboveKeys = 5500;
    static constexpr int kPruneAboveKeys = 5000;
    static constexpr int kKeepEntries = 4500;
    static constexpr int kYieldEvery = 250;
    // Raw recommendations are answered up to 30 days after their save, inclusive.
    static constexpr qint64 kRawRecsValidMs = 2'592'000'000LL;

    explicit TmdbEnrichmentCache(LocalStorage &storage, Clock &clock = Clock::system());

    // A copy of the stored map, or none.
    std::optional<QVariantMap> getTmdbEnrichment(const QString &key) const;
    // Stores the map, then may schedule a prune.
    QCoro::Task<> setTmdbEnrichment(QString key, QVariantMap value);
    // Keeps the 4500 newest entries of a box of more than 5000.
    QCoro::Task<> pruneTmdbEnrichmentCache();

    // "rawrecs:" + kind + ":" + id; nothing for an id of 0 or less. Failures are dropped.
    QCoro::Task<> saveCachedTmdbRawRecs(QString kind, qint64 tmdbId, QList<QVariantMap> items);
    // None when missing, older than 30 days, unreadable, or for an id of 0 or less.
    std::optional<QList<QVariantMap>> getCachedTmdbRawRecs(const QString &kind, qint64 tmdbId) const;

    // True from the scheduling of a prune until it ended.
    bool isPruneScheduled() const;
    void _scheduleTmdbEnrichmentPrune(Box &box);
    // The entry's `_cachedAt` in milliseconds since the epoch; 0 when none can be read.
    static qint64 _tmdbEnrichmentCachedAt(const std::optional<QVariant> &value);

private:
    Box *_tmdbBox() const;

    LocalStorage *m_storage;
    Clock *m_clock;
};

} // namespace orvanel
