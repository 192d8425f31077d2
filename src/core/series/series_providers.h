#pragma once

// What the Series screens, the card menu, the player and home read of the profile's series: the
// selected pill, the series categories in the saved order, the series of the selected pill, the
// whole series list and one series' details (seasons and episodes). They live in the application
// scope and are made on first read; the playlist refresh invalidates the list providers by their
// scope keys. A series' details belong to the playlist they were asked of and are freed after a
// change of playlist or profile.

#include "core/catalog_providers/catalog_view_provider.h"
#include "core/catalog_providers/raw_catalog_providers.h"
#include "core/models/category.h"
#include "core/models/series.h"
#include "core/offline/offline_downloads.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "core/values/catalog_profile_preferences.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class Scope;

// The special pill values; any other text is a category id, none the discovery page.
namespace series_pill {
inline const QString favorites = QStringLiteral("__favorites__");
inline const QString downloaded = QStringLiteral("__downloaded__");
} // namespace series_pill

namespace series_provider_keys {
inline const QString selectedSeriesCategory = QStringLiteral("selectedSeriesCategoryProvider");
inline const QString seriesCategories = QStringLiteral("seriesCategoriesProvider");
inline const QString seriesList = QStringLiteral("seriesListProvider");
inline const QString allSeriesList = QStringLiteral("allSeriesListProvider");
inline const QString seriesDownloadShows = QStringLiteral("seriesDownloadShowsProvider");
inline const QString seriesInfoPrefix = QStringLiteral("seriesInfoProvider:");
} // namespace series_provider_keys

// Lists of this many series or more are grouped behind the catalog gate.
inline constexpr qsizetype kSeriesCategoryGateLimit = 700;
// Loops over series lists let the event loop run after this many series.
inline constexpr qsizetype kSeriesYieldEvery = 750;

// The selected pill: starts as none (the discovery page), never stored. Writers assign it.
class SelectedSeriesCategoryNotifier : public QObject {
    Q_OBJECT

public:
    explicit SelectedSeriesCategoryNotifier(QObject *parent = nullptr) : QObject(parent) { }
    const std::optional<QString> &state() const { return m_state; }
    // Notifies only when the value differs.
    void set(std::optional<QString> value);

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> m_state;
};

// The shows the downloads pill lists, one per playlist and series id (two playlists reuse ids
// for other shows), notifying only when they change, so progress ticks of a running download
// never recompute the pill.
class SeriesDownloadShowsNotifier : public QObject {
    Q_OBJECT

public:
    explicit SeriesDownloadShowsNotifier(OfflineDownloadsNotifier *downloads, QObject *parent = nullptr);
    const QList<TitleIdentity> &state() const { return m_state; }

Q_SIGNALS:
    void changed();

private:
    void recompute();
    OfflineDownloadsNotifier *m_downloads;
    QList<TitleIdentity> m_state;
};

using SeriesCategoryListProvider = CatalogViewProvider<QList<Category>>;
using SeriesInfoProvider = ComputedProvider<SeriesInfo>;

SelectedSeriesCategoryNotifier *selectedSeriesCategoryProvider(Scope &scope);
SeriesCategoryListProvider *seriesCategoriesProvider(Scope &scope);
SeriesListProvider *seriesListProvider(Scope &scope);
SeriesListProvider *allSeriesListProvider(Scope &scope);
SeriesDownloadShowsNotifier *seriesDownloadShowsProvider(Scope &scope);
// The open playlist's series details: the M3U shard, else the provider, else the completed
// downloads. Fails with "Series unavailable." (M3U), "Not connected." (no playlist) or the
// provider's error. Kept per playlist and id until the playlist or the profile changes.
SeriesInfoProvider *seriesInfoProvider(Scope &scope, std::int64_t seriesId);
// The scope key of the open playlist's details of the series: the prefix and its title's key.
QString seriesInfoProviderKey(Scope &scope, std::int64_t seriesId);
// Artwork resolution reads the series' details through these sources; install once, before the
// first artwork read.
void installSeriesInfoDetailSources(Scope &scope);

// Retry of a failed series list: every failed provider of its chain (the raw catalog, the
// canonical and selected views) is asked again first, then the list itself, so the retry does
// not just hand back the cached error of the view it awaited.
void retrySeriesList(Scope &scope);

// --- steps, exposed for the tests ---

// Episode records queued, downloading, or completed with a file.
bool _visibleInSeriesDownloadsCategory(const OfflineDownloadRecord &record);
// The shows of those records, each once, by series id then playlist (none first).
QList<TitleIdentity> _visibleSeriesDownloadShows(const QList<OfflineDownloadRecord> &records);
// The category's shard the gate's pass names, read off the UI thread (not behind the isolate
// gate); none without a pass, for a missing file and on any read or decode error.
QCoro::Task<std::optional<QList<Series>>> _shardSeriesForCategory(
    std::optional<CatalogReadPass> pass, QString categoryId);
// The series `keep` accepts, in order, letting the event loop run every 750 series.
QCoro::Task<QList<Series>> _filterSeriesCooperatively(QList<Series> series, std::function<bool(const Series &)> keep);
// A list grouped: unchanged at 0 or 1, inline after one turn of the loop under 700, behind the
// gate from 700 (label "canonical_series_category").
QCoro::Task<QList<Series>> _canonicalSeriesForCategory(QList<Series> series, CatalogProfilePreferences preferences);

// The M3U playlist's stored detail of the series, named by the gate's pass; none for another
// playlist, without a pass, for a missing or empty file and on any read error.
QCoro::Task<std::optional<SeriesInfo>> _diskSeriesInfoForM3u(
    std::optional<CatalogReadPass> pass, bool isM3u, std::int64_t seriesId);
// One season of the show's completed episode downloads, by episode id; none without any. Only
// the downloads of `show`'s playlist, and those that name none (written before downloads kept
// it); another playlist's episodes under the same series id are another show's. Episodes built
// here carry `fromDownloads`.
std::optional<SeriesInfo> _downloadedSeriesInfoFallback(
    const QList<OfflineDownloadRecord> &records, const TitleIdentity &show);
// A bare series id names no show once two playlists' downloads share it.
std::optional<SeriesInfo> _downloadedSeriesInfoFallback(const QList<OfflineDownloadRecord> &, std::int64_t) = delete;
// The downloads pill: the catalog's series that a download pairs with (offlineDownloadPairsWithShow
// under `openPlaylist`), then each other show of `shows` made from its own playlist's completed
// episode downloads (id, name, cover), as its details fallback names it.
QList<Series> _withDownloadedSeries(const QList<Series> &fromCatalog, const QList<TitleIdentity> &shows,
    const QList<OfflineDownloadRecord> &records, const std::optional<QString> &openPlaylist);
// Which show `series` is, as a card or a page shows it: one the pill made from another playlist's
// downloads (its id and name, and no category) is that playlist's; any other is `shownUnder`'s
// (the playlist open when it was shown).
TitleIdentity shownSeriesIdentity(
    const Series &series, const QList<OfflineDownloadRecord> &records, const std::optional<QString> &shownUnder);
// The records of exactly `show`'s playlist that are episodes of it, whatever their status.
QList<OfflineDownloadRecord> seriesDownloadsOfShow(
    const QList<OfflineDownloadRecord> &records, const TitleIdentity &show);
QList<OfflineDownloadRecord> seriesDownloadsOfShow(const QList<OfflineDownloadRecord> &, std::int64_t) = delete;

} // namespace orvanel
