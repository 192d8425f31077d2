#pragma once

// What the Movies screen and the movie detail read of the profile's movie catalog: the
// selected pill, the movie categories in the saved order, the movies of the selected pill,
// the whole movie list and the provider's details of one movie. They live in the application
// scope and are made on first read; the playlist refresh invalidates the list providers
// (`invalidateVodCatalogProviders`). A movie's details belong to the playlist they were asked of
// and are freed after a change of playlist or profile.

#include "core/catalog_providers/catalog_view_provider.h"
#include "core/catalog_providers/raw_catalog_providers.h"
#include "core/models/category.h"
#include "core/models/movie.h"
#include "core/offline/offline_downloads.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "core/values/catalog_profile_preferences.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class Scope;

// The special pill values; any other text is a category id, none the whole catalog.
namespace vod_pill {
inline const QString favorites = QStringLiteral("__favorites__");
inline const QString downloaded = QStringLiteral("__downloaded__");
} // namespace vod_pill

namespace vod_provider_keys {
inline const QString selectedVodCategory = QStringLiteral("selectedVodCategoryProvider");
inline const QString vodCategories = QStringLiteral("vodCategoriesProvider");
inline const QString vodStreams = QStringLiteral("vodStreamsProvider");
inline const QString allVodStreams = QStringLiteral("allVodStreamsProvider");
inline const QString vodDownloadIdsKey = QStringLiteral("vodDownloadIdsKeyProvider");
} // namespace vod_provider_keys

// Categories of this many movies or more are grouped behind the catalog gate.
inline constexpr qsizetype kVodCategoryGateLimit = 700;
// Loops over movie lists let the event loop run after this many movies.
inline constexpr qsizetype kVodYieldEvery = 750;

// The selected pill: starts as none, never stored. Writers assign it directly.
class SelectedVodCategoryNotifier : public QObject {
    Q_OBJECT

public:
    explicit SelectedVodCategoryNotifier(QObject *parent = nullptr) : QObject(parent) { }
    const std::optional<QString> &state() const { return m_state; }
    // Notifies only when the value differs.
    void set(std::optional<QString> value);

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> m_state;
};

// The downloads key of the open profile's records, notifying only when the key changes, so
// progress ticks of a running download never recompute the downloads pill.
class VodDownloadIdsKeyNotifier : public QObject {
    Q_OBJECT

public:
    explicit VodDownloadIdsKeyNotifier(OfflineDownloadsNotifier *downloads, QObject *parent = nullptr);
    const QString &state() const { return m_state; }

Q_SIGNALS:
    void changed();

private:
    void recompute();
    OfflineDownloadsNotifier *m_downloads;
    QString m_state;
};

using CategoryListProvider = CatalogViewProvider<QList<Category>>;
using MovieInfoProvider = ComputedProvider<std::optional<MovieInfo>>;

SelectedVodCategoryNotifier *selectedVodCategoryProvider(Scope &scope);
CategoryListProvider *vodCategoriesProvider(Scope &scope);
MovieListProvider *vodStreamsProvider(Scope &scope);
MovieListProvider *allVodStreamsProvider(Scope &scope);
// The open playlist's film: none without an Xtream service (no credential, or an M3U playlist),
// with no request. Kept per playlist and id until the playlist or the profile changes.
MovieInfoProvider *vodInfoProvider(Scope &scope, std::int64_t streamId);
VodDownloadIdsKeyNotifier *vodDownloadIdsKeyProvider(Scope &scope);
// Artwork resolution reads the provider's movie details through these sources; install once,
// before the first artwork read.
void installVodInfoDetailSources(Scope &scope);

// The refresh's slots: the three list providers, when they exist, compute again.
void invalidateVodCatalogProviders(Scope &scope);
// Retry of a failed movie list: every failed provider of its chain (the raw catalog, the
// canonical and selected views) is asked again first, then the list itself, so the retry does
// not just hand back the cached error of the view it awaited.
void retryVodStreams(Scope &scope);

// --- steps, exposed for the tests ---

// Visible downloads: "vod" records completed with a file, downloading or queued; the stream id
// of each record key once (first wins), in list order, joined by ",".
QString _visibleVodDownloadIdsKey(const QList<OfflineDownloadRecord> &records);
bool _visibleInVodDownloadsCategory(const OfflineDownloadRecord &record);
QList<std::int64_t> _decodeDownloadIdsKey(const QString &key);
// The downloads pill, one film per visible record of `ids` in record order: the catalog's movie
// where the download pairs with it (offlineDownloadPairsWith under `openPlaylist`; listed once),
// else the completed download's own (offlineDownloadMovie); unfinished ones need the catalog's.
QList<Movie> _withDownloadedMovies(const QList<Movie> &fromCatalog, const QList<std::int64_t> &ids,
    const QList<OfflineDownloadRecord> &records, const std::optional<QString> &openPlaylist);
// Ids of the "vod_<integer>" keys.
QSet<std::int64_t> _favoriteVodIds(const QSet<QString> &keys);
// The category's shard the gate's pass names, read off the UI thread; none without a pass, for a
// missing file and on any read or decode error.
QCoro::Task<std::optional<QList<Movie>>> _shardMoviesForCategory(
    std::optional<CatalogReadPass> pass, QString categoryId);
// One pill's movies grouped: unchanged at 0 or 1, inline under 700, behind the gate from 700
// (label "canonical_movies_category"). Order of first appearance.
QCoro::Task<QList<Movie>> _canonicalMoviesForCategory(QList<Movie> movies, CatalogProfilePreferences preferences);
QCoro::Task<QList<Movie>> _filterMoviesCooperatively(QList<Movie> movies, QSet<std::int64_t> ids);
QCoro::Task<QList<Movie>> _filterMoviesByCategoryCooperatively(QList<Movie> movies, QString categoryId);
QCoro::Task<QList<Movie>> _moviesByIdsCooperatively(QList<Movie> movies, QList<std::int64_t> ids);

} // namespace orvanel
