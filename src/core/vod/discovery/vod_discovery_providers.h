#pragma once

// What the Movies tab's discovery view reads: the "Must-watch" and "New arrivals" rails and
// the popular-genre rails. The normal road is a per-profile cache file, computed in a catalog
// job from the scoring and canonical files and shown stale while a newer one is computed; when
// no cache result can be had, the rails are ranked in memory from the canonical catalog. The
// providers live in the scope, are never released when unwatched, and a playlist refresh
// invalidates the cache result (`invalidateVodDiscoveryDiskResult`).

#include "core/catalog/discovery/discovery_genre.h"
#include "core/catalog/discovery/vod_discovery_ranking.h"
#include "core/catalog_providers/catalog_view_provider.h"
#include "core/models/movie.h"
#include "core/storage/catalog_disk/catalog_disk_paths.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class CatalogIsolateGate;
class Scope;

namespace vod_discovery_keys {
inline const QString mustWatch = QStringLiteral("vodDiscoveryMustWatchProvider");
inline const QString newArrivals = QStringLiteral("vodDiscoveryNewArrivalsProvider");
inline const QString popularGenres = QStringLiteral("vodDiscoveryPopularGenresProvider");
inline const QString diskResult = QStringLiteral("_vodDiscoveryDiskResultProvider");
inline const QString historySnapshot = QStringLiteral("_vodDiscoveryHistorySnapshotProvider");
inline const QString categoryNames = QStringLiteral("_vodDiscoveryCategoryNamesProvider");
inline const QString catalogPayload = QStringLiteral("_vodDiscoveryCatalogPayloadProvider");
inline const QString genreCatalogPayload = QStringLiteral("_vodDiscoveryGenreCatalogPayloadProvider");
} // namespace vod_discovery_keys

// Must-watch and new-arrival candidates: the first movies of the catalog.
inline constexpr qsizetype kVodDiscoveryPayloadLimit = 1800;
// Genre candidates: at most this many movies counted per family.
inline constexpr int kVodDiscoveryGenreFamilyCap = 72;

struct VodGenreDiscoveryRail {
    QString genre;
    QList<Movie> movies;

    bool operator==(const VodGenreDiscoveryRail &) const = default;
};

struct VodDiscoveryDiskResult {
    QList<Movie> mustWatch;
    QList<Movie> newArrivals;
    QList<VodGenreDiscoveryRail> popularGenres;

    bool operator==(const VodDiscoveryDiskResult &) const = default;
};

struct VodDiscoveryDiskArgs {
    CatalogFile canonicalPath;
    CatalogFile scoringPath;
    QString cachePath;
    QString signature;
    DiscoveryCategoryNames categoryNames;
    QList<DiscoveryHistoryEntry> history;
    QString language;
    int nowYear = 0;
};

// The movie history digested; notifies only when its signature changes.
class VodDiscoveryHistorySnapshotNotifier : public QObject {
    Q_OBJECT

public:
    explicit VodDiscoveryHistorySnapshotNotifier(Scope &scope, QObject *parent = nullptr);
    const DiscoveryHistorySnapshot &state() const { return m_state; }

Q_SIGNALS:
    void changed();

private:
    void recompute();
    Scope *m_scope;
    DiscoveryHistorySnapshot m_state;
};

using VodDiscoveryMoviesProvider = CatalogViewProvider<QList<Movie>>;
using VodDiscoveryGenresProvider = CatalogViewProvider<QList<VodGenreDiscoveryRail>>;
using VodDiscoveryDiskResultProvider = CatalogViewProvider<std::optional<VodDiscoveryDiskResult>>;
using VodDiscoveryCategoryNamesProvider = CatalogViewProvider<DiscoveryCategoryNames>;
using VodDiscoveryPayloadProvider = CatalogViewProvider<QList<VodDiscoveryPayload>>;

VodDiscoveryMoviesProvider *vodDiscoveryMustWatchProvider(Scope &scope);
VodDiscoveryMoviesProvider *vodDiscoveryNewArrivalsProvider(Scope &scope);
VodDiscoveryGenresProvider *vodDiscoveryPopularGenresProvider(Scope &scope);
// None tells the rail providers to rank in memory.
VodDiscoveryDiskResultProvider *_vodDiscoveryDiskResultProvider(Scope &scope);
VodDiscoveryHistorySnapshotNotifier *_vodDiscoveryHistorySnapshotProvider(Scope &scope);
VodDiscoveryCategoryNamesProvider *_vodDiscoveryCategoryNamesProvider(Scope &scope);
VodDiscoveryPayloadProvider *_vodDiscoveryCatalogPayloadProvider(Scope &scope);
VodDiscoveryPayloadProvider *_vodDiscoveryGenreCatalogPayloadProvider(Scope &scope);

// The refresh's slots: the cache result (and with it the three rails) computes again.
void invalidateVodDiscoveryDiskResult(Scope &scope);
void invalidateVodDiscoveryDiskResultForWidget(Scope &scope);
// Installs the two slots above in the playlist refresh's invalidation table.
void installVodDiscoveryInvalidation();

// --- steps, exposed for the tests and the benchmark ---

// "v3|<language>|<size>|<mtime ms>|<category names, sorted keys>|<history signature>".
QString _vodDiscoveryDiskSignature(const QString &language, const QString &canonicalPath,
    const DiscoveryCategoryNames &categoryNames, const QString &historySignature);
// Movies first counted by a family still under its cap of 72, each once, in catalog order.
QList<VodDiscoveryPayload> _vodDiscoveryGenreCandidates(
    const QList<VodDiscoveryPayload> &records, const DiscoveryCategoryNames &categories);
// The cache object's JSON text, written to `cachePath` unless the signature stopped being
// current meanwhile. Runs on a catalog thread.
QByteArray _vodDiscoveryDiskCompute(const VodDiscoveryDiskArgs &args);
// The computation behind the gate (label "vod_discovery"), decoded to a result.
QCoro::Task<VodDiscoveryDiskResult> _runVodDiscoveryDiskCompute(VodDiscoveryDiskArgs args);
std::optional<QByteArray> _readVodDiscoveryCacheFile(const QString &path);
VodDiscoveryDiskResult _vodDiscoveryResultFromRaw(const json::Value &raw);
// Writes through a temporary file of its own and renames it over `path`; false on any error.
bool _writeVodDiscoveryCache(const QString &path, const QByteArray &bytes);
// Movies with a wanted id, in the order of `ids`; missing ids skipped. Yields every 750 movies.
QCoro::Task<QList<Movie>> _moviesForIdsCooperatively(QList<Movie> catalog, QList<std::int64_t> ids);
// Forgets the process's last revalidation signature and current signatures (tests).
void _resetVodDiscoveryRevalidation();

} // namespace orvanel
