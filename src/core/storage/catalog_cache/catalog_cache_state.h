#pragma once

// What the box catalog cache keeps in memory for one LocalStorage, as long as it lives: the
// decoded-catalog memo, the per-key locks, the disk files, the generation stamp and the flag
// of a pending TMDB prune. It is a child object of the storage, made on first use.

#include "core/storage/catalog_cache/catalog_cache.h"

#include <QObject>
#include <QString>

#include <any>
#include <map>
#include <memory>

namespace orvanel {

class CatalogCacheState : public QObject {
public:
    // The storage's state, made on first use.
    static CatalogCacheState &of(LocalStorage &storage);

    struct MemoEntry {
        QString key;
        qint64 updatedAt = 0;
        std::any list; // QList of the decoded record
    };

    // Least recently used first.
    QList<MemoEntry> memo;
    // Shared with their holders: a read or save holding one when the storage goes still
    // releases a live lock.
    std::map<QString, std::shared_ptr<AsyncMutex>> locks;
    CatalogDiskFilesFactory diskFiles;
    qint64 lastGenerationMicros = 0;
    bool tmdbPruneScheduled = false;

private:
    explicit CatalogCacheState(LocalStorage &storage);
};

} // namespace orvanel
