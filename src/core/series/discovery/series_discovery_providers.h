#pragma once

// What the Series tab's discovery page reads: the "Must-watch" and "New arrivals" rails and
// the popular-genre rails. The normal road is a per-profile cache file, computed in a catalog
// job from the scoring and canonical files and shown stale while a newer one is computed; when
// no cache result can be had, the rails are ranked in memory from the canonical catalog. The
// providers live in the scope, are never released when unwatched, and a playlist refresh
// invalidates the cache result (`invalidateSeriesDiscoveryDiskResult`).

#include "core/catalog/discovery/discovery_genre.h"
#include "core/catalog/discovery/series_discovery_ranking.h"
#include "core/catalog_providers/catalog_view_provider.h"
#include "core/models/series.h"
#include "core/storage/catalog_disk/catalog_disk_paths.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class CatalogIsolateGate;
class Scope;

namespace series_discovery_keys {
inline const QString mustWatch = QStringLiteral("seriesDiscoveryMustWatchProvider");
inline const QString newArrivals = QStringLiteral("seriesDiscoveryNewArrivalsProvider");
inline const QString popularGenres = QStringLiteral("seriesDiscoveryPopularGenresProvider");
inline const QString diskResult = QStringLiteral("_seriesDiscoveryDiskResultProvider");
inline const QString historySnapshot = QStringLiteral("_seriesDiscoveryHistorySnapshotProvider");
inline const QString categoryNames = QStringLiteral("_seriesDiscoveryCategoryNamesProvider");
inline const QString catalogPayload = QStringLiteral("_seriesDiscoveryCatalogPayloadProvider");
inline const QString genreCatalogPayload = QStringLiteral("_seriesDiscoveryGenreCatalogPayloadProvider");
} // namespace series_discovery_keys

// Must-watch and new-arrival candidates: the first series of the catalog.
inline constexpr qsizetype kSeriesDiscoveryItemLimit = 1800;
// Genre candidates: at most this many series counted per family.
inline constexpr int kSeriesDiscoveryGenreFamilyCap = 72;

struct SeriesGenreDiscoveryRail {
    QString genre;
    QList<Series> series;

    bool operator==(const SeriesGenreDiscoveryRail &) const = default;
};

struct SeriesDiscoveryDiskResult {
    QList<Series> mustWatch;
    QList<Series> newArrivals;
    QList<SeriesGenreDiscoveryRail> popularGenres;

    bool operator==(const SeriesDiscoveryDiskResult &) const = default;
};

struct SeriesDiscoveryDiskArgs {
    CatalogFile canonicalPath;
    CatalogFile scoringPath;
    QString cachePath;
    QString signature;
    DiscoveryCategoryNames categoryNames;
    QList<DiscoveryHistoryEntry> history;
    QString language;
    int nowYear = 0;
};

// The series history digested; notifies only when its signature changes.
class SeriesDiscoveryHistorySnapshotNotifier : public QObject {
    Q_OBJECT

public:
    explicit SeriesDiscoveryHistorySnapshotNotifier(Scope &scope, QObject *parent = nullptr);
    const DiscoveryHistorySnapshot &state() const { return m_state; }

Q_SIGNALS:
    void changed();

private:
    void recompute();
    Scope *m_scope;
    DiscoveryHistorySnapshot m_state;
};

using SeriesDiscoverySeriesProvider = CatalogViewProvider<QList<Series>>;
using SeriesDiscoveryGenresProvider = CatalogViewProvider<QList<SeriesGenreDiscoveryRail>>;
using SeriesDiscoveryDiskResultProvider = CatalogViewProvider<std::optional<SeriesDiscoveryDiskResult>>;
using SeriesDiscoveryCategoryNamesProvider = CatalogViewProvider<DiscoveryCategoryNames>;
using SeriesDiscoveryPayloadProvider = CatalogViewProvider<QList<SeriesDiscoveryItem>>;

SeriesDiscoverySeriesProvider *seriesDiscoveryMustWatchProvider(Scope &scope);
SeriesDiscoverySeriesProvider *seriesDiscoveryNewArrivalsProvider(Scope &scope);
SeriesDiscoveryGenresProvider *seriesDiscoveryPopularGenresProvider(Scope &scope);
// None tells the rail providers to rank in memory.
SeriesDiscoveryDiskResultProvider *_seriesDiscoveryDiskResultProvider(Scope &scope);
SeriesDiscoveryHistorySnapshotNotifier *_seriesDiscoveryHistorySnapshotProvider(Scope &scope);
SeriesDiscoveryCategoryNamesProvider *_seriesDiscoveryCategoryNamesProvider(Scope &scope);
SeriesDiscoveryPayloadProvider *_seriesDiscoveryCatalogPayloadProvider(Scope &scope);
SeriesDiscoveryPayloadProvider *_seriesDiscoveryGenreCatalogPayloadProvider(Scope &scope);

// The refresh's slots: the cache result (and with it the three rails) computes again.
void invalidateSeriesDiscoveryDiskResult(Scope &scope);
void invalidateSeriesDiscoveryDiskResultForWidget(Scope &scope);
// Installs the two slots above in the playlist refresh's invalidation table.
void installSeriesDiscoveryInvalidation();

// --- steps, exposed for the tests and the benchmark ---

// "v3|<language>|<size>|<mtime ms>|<category names, sorted keys>|<history signature>".
QString _seriesDiscoveryDiskSignature(const QString &language, const QString &canonicalPath,
    const DiscoveryCategoryNames &categoryNames, const QString &historySignature);
// Series first counted by a family still under its cap of 72, each once, in catalog order.
QList<SeriesDiscoveryItem> _seriesDiscoveryGenreCandidates(
    const QList<SeriesDiscoveryItem> &records, const DiscoveryCategoryNames &categories);
// The cache object's JSON text, written to `cachePath` unless the signature stopped being
// current meanwhile. Runs on a catalog thread.
QByteArray _seriesDiscoveryDiskCompute(const SeriesDiscoveryDiskArgs &args);
// The computation behind the gate (label "series_discovery"), decoded to a result.
QCoro::Task<SeriesDiscoveryDiskResult> _runSeriesDiscoveryDiskCompute(SeriesDiscoveryDiskArgs args);
std::optional<QByteArray> _readSeriesDiscoveryCacheFile(const QString &path);
SeriesDiscoveryDiskResult _seriesDiscoveryResultFromRaw(const json::Value &raw);
// Writes through a temporary file of its own and renames it over `path`; false on any error.
bool _writeSeriesDiscoveryCache(const QString &path, const QByteArray &bytes);
// Series with a wanted id, in the order of `ids`; missing ids skipped. Yields every 750 series.
QCoro::Task<QList<Series>> _seriesForIdsCooperatively(QList<Series> catalog, QList<std::int64_t> ids);
// Forgets the process's last revalidation signature and current signatures (tests).
void _resetSeriesDiscoveryRevalidation();

} // namespace orvanel
