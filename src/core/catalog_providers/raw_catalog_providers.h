#pragma once

// The open profile's catalog of one kind as it was downloaded, minus what the viewer must not
// see: hidden categories and, for movies and series, titles that look like adult content. The
// raw JSON-lines file is read on a catalog job behind the gate; an existing file is the catalog
// even when nothing in it is visible. Only when it is missing or unreadable is the box cache
// filtered instead, on the UI thread in slices.
//
// The providers live in the application scope, are made on first read and never disposed.
// Kinds are the words of `catalog_kind`.

#include "core/catalog_providers/catalog_view_provider.h"
#include "core/models/movie.h"
#include "core/models/series.h"
#include "core/models/stream_item.h"
#include "core/storage/catalog_disk/catalog_pass.h"

#include <QList>
#include <QLoggingCategory>
#include <QSet>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class Scope;

Q_DECLARE_LOGGING_CATEGORY(lcCatalogViews)

using MovieListProvider = CatalogViewProvider<QList<Movie>>;
using SeriesListProvider = CatalogViewProvider<QList<Series>>;
using LiveListProvider = CatalogViewProvider<QList<StreamItem>>;

// The names the views live under in the scope (`invalidateProvider` takes them).
namespace catalog_view_keys {
inline const QString vodMoviesCatalogRaw = QStringLiteral("vodMoviesCatalogRawProvider");
inline const QString vodSeriesCatalogRaw = QStringLiteral("vodSeriesCatalogRawProvider");
inline const QString liveStreamsCatalogRaw = QStringLiteral("liveStreamsCatalogRawProvider");
inline const QString vodMoviesCanonicalCatalog = QStringLiteral("vodMoviesCanonicalCatalogProvider");
inline const QString vodSeriesCanonicalCatalog = QStringLiteral("vodSeriesCanonicalCatalogProvider");
inline const QString liveStreamsCatalog = QStringLiteral("liveStreamsCatalogProvider");
inline const QString vodMoviesCatalog = QStringLiteral("vodMoviesCatalogProvider");
inline const QString vodSeriesCatalog = QStringLiteral("vodSeriesCatalogProvider");
inline const QString allMovies = QStringLiteral("allMoviesProvider");
inline const QString allSeries = QStringLiteral("allSeriesProvider");
inline const QString allLiveStreams = QStringLiteral("allLiveStreamsProvider");
inline const QString movieSourceVariantIndex = QStringLiteral("movieSourceVariantIndexProvider");
inline const QString seriesSourceVariantIndex = QStringLiteral("seriesSourceVariantIndexProvider");
inline const QString homeMovies = QStringLiteral("homeMoviesProvider");
inline const QString homeSeries = QStringLiteral("homeSeriesProvider");
inline const QString featuredMovie = QStringLiteral("featuredMovieProvider");
inline const QString homeLiveStreams = QStringLiteral("homeLiveStreamsProvider");
inline const QString homeHasMovies = QStringLiteral("homeHasMoviesProvider");
inline const QString liveCatalogPreview = QStringLiteral("liveCatalogPreviewProvider");
} // namespace catalog_view_keys

// Where a view's current value came from, for the diagnostics and the catalog tool.
namespace catalog_view_sources {
inline const QString file = QStringLiteral("file");
inline const QString boxCache = QStringLiteral("box cache");
inline const QString raw = QStringLiteral("raw");
inline const QString inlineGrouping = QStringLiteral("inline");
inline const QString signatureCache = QStringLiteral("cache");
inline const QString gate = QStringLiteral("gate");
inline const QString canonical = QStringLiteral("canonical");
inline const QString none = QStringLiteral("none");
} // namespace catalog_view_sources

MovieListProvider *vodMoviesCatalogRawProvider(Scope &scope);
SeriesListProvider *vodSeriesCatalogRawProvider(Scope &scope);
LiveListProvider *liveStreamsCatalogRawProvider(Scope &scope);

// The path of the raw (or canonical) file of the kind that the gate's pass names, when it exists.
// None without a pass (no catalog may be read) and for what the pass does not grant.
std::optional<CatalogFile> _catalogDiskPathIfExists(
    const std::optional<CatalogReadPass> &pass, const QString &kind, bool canonical);

// The visible items of a catalog file, read on a catalog job behind the gate (labels
// "read_disk_movies", "read_disk_series", "read_disk_live"). A failed read fails the answer.
QCoro::Task<QList<Movie>> _readDiskMovies(CatalogFile path, QSet<QString> hiddenIds);
QCoro::Task<QList<Series>> _readDiskSeries(CatalogFile path, QSet<QString> hiddenIds);
QCoro::Task<QList<StreamItem>> _readDiskLive(CatalogFile path, QSet<QString> hiddenIds);

// The visible items in order, on the calling thread, letting the event loop run every 750 items.
QCoro::Task<QList<Movie>> _filterVodCatalogCooperatively(QList<Movie> items, QSet<QString> hiddenIds);
QCoro::Task<QList<Series>> _filterSeriesCatalogCooperatively(QList<Series> items, QSet<QString> hiddenIds);
QCoro::Task<QList<StreamItem>> _filterLiveCatalogCooperatively(QList<StreamItem> items, QSet<QString> hiddenIds);

// The visible items of a file read on the calling thread, stopping after `limit` kept items
// (0: no limit); movies and series drop adult titles when `dropAdultTitles` is set.
QList<Movie> readVisibleMovies(
    const CatalogFile &path, const QSet<QString> &hiddenIds, bool dropAdultTitles, int limit);
QList<Series> readVisibleSeries(const CatalogFile &path, const QSet<QString> &hiddenIds, int limit);
QList<StreamItem> readVisibleLive(const CatalogFile &path, const QSet<QString> &hiddenIds, int limit);

// The profile id to hand to the box cache: the id when it may name keys, else none (the
// storage's open profile).
std::optional<QString> catalogCacheProfileId(const std::optional<QString> &profileId);

} // namespace orvanel
