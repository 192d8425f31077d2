#pragma once

// Refreshes the catalog of a profile whose playlist is an M3U or M3U8 link: one download of
// the whole playlist, one parse on a catalog thread into the rows an Xtream provider would
// give, the three raw files, the movie and series category shards and one "series_info" shard
// per series, then one signature over the whole playlist. The canonical and index files are
// rebuilt only when that signature changed.

#include "core/models/category.h"
#include "core/refresh/playlist_refresh_hooks.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "core/utils/clock.h"
#include "core/utils/errors.h"
#include "core/values/catalog_profile_preferences.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class CatalogIsolateGate;
class LocalStorage;

// Messages: "empty M3U URL", "no playable entries found in playlist", "HTTP <status>".
class M3uRefreshFailure : public AppException {
public:
    explicit M3uRefreshFailure(const QString &message)
        : AppException(QStringLiteral("M3uRefreshFailure: ") + message), m_reason(message)
    {
    }
    const QString &reason() const { return m_reason; }

private:
    QString m_reason;
};

class M3uRefreshCancelled : public AppException {
public:
    M3uRefreshCancelled() : AppException(QStringLiteral("M3U refresh cancelled")) { }
};

// One row as compact JSON, with the text that files it: the category id (live, movies,
// series) or the series id (series info).
struct M3uDiskRow {
    QByteArray json;
    QString key;
    // Kept out of the category shards.
    bool adultTitle = false;
};

// What parseM3uForDisk hands back from its thread.
struct M3uDiskCatalog {
    QList<M3uDiskRow> live;
    QList<M3uDiskRow> movies;
    QList<M3uDiskRow> series;
    // {"info": <series row>, "episodes": {"<season>": [<episode rows>]}}, one per series.
    QList<M3uDiskRow> seriesInfo;
    QList<Category> liveCategories;
    QList<Category> vodCategories;
    QList<Category> seriesCategories;
};

// Parses the playlist (UTF-8, malformed sequences replaced) and converts it to rows.
M3uDiskCatalog parseM3uForDisk(QByteArray playlist);
// The same over the pieces of a download, joined first (on the calling thread).
M3uDiskCatalog _parseM3uPiecesForDisk(QList<QByteArray> pieces);

struct M3uRefreshInputs {
    std::optional<CatalogProfilePreferences> preferences;
    QString fingerprint;
    std::optional<CatalogDiskStore> diskStore;
    QSet<QString> hiddenLive;
    QSet<QString> hiddenSeries;
    QSet<QString> hiddenMovies;
    // Only isCancelled and onProgress are used.
    PlaylistRefreshHooks hooks;
    QString m3uUrl;
    QString profileId;
    LocalStorage *storage = nullptr;

    // Measures the download's 45 s limit.
    Clock *clock = nullptr; // null: the system clock
    // The gate of the parse and the builds; null: the process-wide one.
    CatalogIsolateGate *gate = nullptr;
};

inline constexpr Millis kM3uDownloadLimit {45'000};

// True when the catalog was written and rebuilt (or stored in the box cache), false when the
// playlist was unchanged and its derived files exist.
QCoro::Task<bool> refreshM3uPlaylistCache(M3uRefreshInputs inputs);

// The playlist's bytes in the pieces they arrived in: one GET, 2xx only ("HTTP <status>"
// otherwise), at most 45 s.
QCoro::Task<QList<QByteArray>> _downloadM3u(QString url, Clock &clock);

} // namespace orvanel
