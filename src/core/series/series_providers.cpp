/*
 * Supplies the series screens with their category list, the series of the selected category, the
 * detail of one series and the shows that have downloads. The list view copies its selection and
 * preferences, then picks a road: a category is read from its own file when that works, otherwise
 * a catalog list is filtered in memory, and a filtered result is grouped unless the profile asks
 * for raw sources. Details come from disk for M3U playlists or from the service, with completed
 * downloads as the last resort. Shows are told apart by playlist and id together, since one id may
 * name different shows in two playlists.
 */
#include "core/series/series_providers.h"

#include "core/series/series_alternative_sources.h"

#include "core/api/playlist_scoped_details.h"
#include "core/api/xtream_service.h"
#include "core/catalog/grouping/canonical_groups.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/catalog_providers/cold_window_flags.h"
#include "core/catalog_providers/selected_catalog_providers.h"
#include "core/media/artwork/artwork_sources.h"
#include "core/models/category_order.h"
#include "core/models/credential_notifier.h"
#include "core/preferences/favorites_notifier.h"
#include "core/preferences/hidden_category_notifiers.h"
#include "core/preferences/preference_notifiers.h"
#include "core/preferences/state_notifier.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/catalog_cache/catalog_cache.h"
#include "core/storage/catalog_disk/catalog_disk_readers.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/async.h"
#include "core/utils/gated_catalog.h"
#include "core/utils/text.h"

#include <QPointer>

#include <algorithm>

namespace orvanel {

namespace {

const QString kSeriesInfoShardKind = QStringLiteral("series_info");
const QString kSeriesEpisodeKind = QStringLiteral("series_episode");

} // namespace

void SelectedSeriesCategoryNotifier::set(std::optional<QString> value)
{
    // Choosing the same category again emits nothing, so the views that watch it do not run again.
    // The state is stored before the signal because directly connected slots read it at once.
    if (value == m_state)
        return;
    m_state = std::move(value);
    Q_EMIT changed();
}

SeriesDownloadShowsNotifier::SeriesDownloadShowsNotifier(OfflineDownloadsNotifier *downloads, QObject *parent)
    : QObject(parent), m_downloads(downloads)
{
    connect(downloads, &OfflineDownloadsNotifier::changed, this, &SeriesDownloadShowsNotifier::recompute);
    // Set without a signal, as nothing can be connected to an object still under construction.
    m_state = _visibleSeriesDownloadShows(downloads->state());
}

// Stays silent while the set of shows is the same: queueing a second episode of a listed show
// changes the records but not this list. The comparison relies on _visibleSeriesDownloadShows
// returning a sorted list without duplicates.
void SeriesDownloadShowsNotifier::recompute()
{
    QList<TitleIdentity> shows = _visibleSeriesDownloadShows(m_downloads->state());
    if (shows == m_state)
        return;
    m_state = std::move(shows);
    Q_EMIT changed();
}

// An episode counts from the moment it is queued, not just once it is finished. A record without a
// series id cannot be placed under a show and is left out.
bool _visibleInSeriesDownloadsCategory(const OfflineDownloadRecord &record)
{
    if (record.contentKind != kSeriesEpisodeKind || !record.seriesId)
        return false;
    return record.isCompleted() || record.status == QLatin1String("downloading")
        || record.status == QLatin1String("queued");
}

namespace {

// The show an episode download belongs to, under the playlist it names (none when blank).
TitleIdentity showOfRecord(const OfflineDownloadRecord &record)
{
    TitleIdentity show;
    if (record.playlistIdentity && !record.playlistIdentity->isEmpty())
        show.playlist = record.playlistIdentity;
    show.kind = TitleKind::series;
    // The 0 fills in for a missing id. Callers check the record's own id before they use the
    // result, so no show 0 arises from a record without one.
    show.id = record.seriesId.value_or(0);
    return show;
}

// An empty optional equals no number, so a record without a series id is not taken for an episode
// of series 0.
bool isEpisodeOf(const OfflineDownloadRecord &record, std::int64_t seriesId)
{
    return record.contentKind == kSeriesEpisodeKind && record.seriesId == seriesId;
}

// Orders by id, then shows without a playlist before those with one, then by playlist text. (7,
// "b"), (7, none), (3, "z") become (3, "z"), (7, none), (7, "b"). The presence test must come
// before the playlists are dereferenced.
bool showsInOrder(const TitleIdentity &a, const TitleIdentity &b)
{
    if (a.id != b.id)
        return a.id < b.id;
    if (a.hasPlaylist() != b.hasPlaylist())
        return !a.hasPlaylist();
    return a.hasPlaylist() && *a.playlist < *b.playlist;
}

} // namespace

// Several episodes of one show give one entry, and the final sort makes the result independent of
// the order of the records.
QList<TitleIdentity> _visibleSeriesDownloadShows(const QList<OfflineDownloadRecord> &records)
{
    QList<TitleIdentity> shows;
    for (const OfflineDownloadRecord &record : records) {
        if (!_visibleInSeriesDownloadsCategory(record))
            continue;
        const TitleIdentity show = showOfRecord(record);
        if (!shows.contains(show))
            shows.append(show);
    }
    std::sort(shows.begin(), shows.end(), showsInOrder);
    return shows;
}

// Asks for equal identities, unlike _downloadedSeriesInfoFallback, which also accepts a record
// that compareTitles does not call different.
QList<OfflineDownloadRecord> seriesDownloadsOfShow(
    const QList<OfflineDownloadRecord> &records, const TitleIdentity &show)
{
    QList<OfflineDownloadRecord> own;
    for (const OfflineDownloadRecord &record : records) {
        if (show.kind == TitleKind::series && isEpisodeOf(record, show.id) && showOfRecord(record) == show)
            own.append(record);
    }
    return own;
}

namespace {

// Reads the file synchronously, so _shardSeriesForCategory hands it to a background job. Returning
// true asks the reader for the next line.
QList<Series> readShardNow(const CatalogFile &path)
{
    QList<Series> series;
    readCatalogJsonl(path, [&series](const json::Value &map) {
        series.append(Series::fromJson(map));
        return true;
    });
    return series;
}

// Bundles both inputs of the grouping, because the gated job passes a single argument to its
// function.
struct SeriesGrouping {
    QList<Series> series;
    CatalogProfilePreferences preferences;
};

QList<Series> groupSeries(SeriesGrouping request)
{
    return canonicalSeries(request.series, request.preferences);
}

// The last step for categories, favourites and downloads. It runs after the filter, so just the
// picked series are grouped.
QCoro::Task<QList<Series>> rawOrCanonical(QList<Series> series, CatalogProfilePreferences preferences)
{
    if (preferences.showRawIptvSources)
        co_return series;
    auto task = _canonicalSeriesForCategory(std::move(series), std::move(preferences));
    co_return co_await std::move(task);
}

// "series_42" gives 42. Keys without the prefix, or with something other than a number after it,
// are skipped without an error.
QSet<std::int64_t> favoriteSeriesIds(const QSet<QString> &keys)
{
    static const QString prefix = QStringLiteral("series_");
    QSet<std::int64_t> ids;
    for (const QString &key : keys) {
        if (!key.startsWith(prefix))
            continue;
        bool ok = false;
        const qlonglong id = QStringView(key).mid(prefix.size()).toLongLong(&ok);
        if (ok)
            ids.insert(id);
    }
    return ids;
}

// There are four roads: no selection returns the canonical catalog as it is, favourites and
// downloads filter the raw catalog, and a category tries its own file before it filters the raw
// catalog. Favourites and downloads are watched under their own pill only, so marking a favourite
// does not rebuild the list of a category.
QCoro::Task<QList<Series>> buildSeriesList(Scope *scope, ViewRun run)
{
    SelectedSeriesCategoryNotifier *selected = selectedSeriesCategoryProvider(*scope);
    run.watch(selected, &SelectedSeriesCategoryNotifier::changed);
    CatalogProfilePreferencesNotifier *preferencesNotifier = catalogProfilePreferencesProvider(*scope);
    run.watch(preferencesNotifier, &CatalogProfilePreferencesNotifier::changed);
    // Copied before the first wait, so the whole run works from one selection and one set of
    // preferences. A change during a wait is caught by the watches above.
    const std::optional<QString> selection = selected->state();
    const CatalogProfilePreferences preferences = preferencesNotifier->state();

    QSet<std::int64_t> favoriteIds;
    if (selection == series_pill::favorites) {
        FavoritesNotifier *favorites = favoritesProvider(*scope);
        run.watch(favorites, &FavoritesNotifier::changed);
        // The open playlist's favourites: another playlist's under the same id is another show.
        CredentialNotifier *credential = credentialProvider(*scope);
        run.watch(credential, &CredentialNotifier::changed);
        favoriteIds = favoriteSeriesIds(favorites->state().keysOf(openPlaylistOf(*scope)));
    }
    QList<TitleIdentity> downloadShows;
    QList<OfflineDownloadRecord> downloadRecords;
    if (selection == series_pill::downloaded) {
        SeriesDownloadShowsNotifier *downloads = seriesDownloadShowsProvider(*scope);
        run.watch(downloads, &SeriesDownloadShowsNotifier::changed);
        downloadShows = downloads->state();
        downloadRecords = offlineDownloadsProvider(*scope)->state();
    }

    const bool isCategory = selection && *selection != series_pill::favorites && *selection != series_pill::downloaded;
    if (isCategory) {
        // A category's file on disk may still be the replaced playlist's while the kind downloads.
        ColdWindowFlag *downloading = coldWindowHidesEverything(*scope, catalog_kind::series);
        run.watch(downloading, &ColdWindowFlag::changed);
        // Throwing keeps the view loading instead of showing the old playlist's series. The watch
        // has to be in place first, because the flag's change is what brings the next run.
        if (downloading->value())
            throw StayLoading {true};
        ActiveProfileIdNotifier *profile = activeProfileIdProvider(*scope);
        run.watch(profile, &ActiveProfileIdNotifier::changed);
        std::optional<CatalogReadPass> pass
            = requireReadableCatalog(run, *scope, profile->state(), catalog_kind::series, false);
        auto shardTask = _shardSeriesForCategory(std::move(pass), *selection);
        std::optional<QList<Series>> shard = co_await std::move(shardTask);
        // An empty optional means there was no usable file, and the run goes on to filter the raw
        // catalog. An empty list is a real answer and ends the run here.
        if (shard) {
            run.setSource(catalog_view_sources::file);
            if (shard->isEmpty())
                co_return QList<Series> {};
            auto grouped = rawOrCanonical(std::move(*shard), preferences);
            co_return co_await std::move(grouped);
        }
    }

    // Filters start from the raw list because grouping follows them. Without a selection nothing
    // is filtered, so the catalog that is already canonical serves directly.
    SeriesListProvider *source = selection ? vodSeriesCatalogRawProvider(*scope) : vodSeriesCatalogProvider(*scope);
    auto catalogTask = watchProviderValue(run, source);
    QList<Series> catalog = co_await std::move(catalogTask);
    run.setSource(selection ? catalog_view_sources::raw : catalog_view_sources::canonical);
    if (selection == series_pill::downloaded) {
        // Downloaded episodes stay listed (and playable) without the playlist that offered them.
        if (downloadShows.isEmpty())
            co_return QList<Series> {};
        // A coarse cut by id alone, which may let through a different show that shares the id.
        // _withDownloadedSeries then pairs what is left with the download records.
        QSet<std::int64_t> downloadIds;
        for (const TitleIdentity &show : std::as_const(downloadShows))
            downloadIds.insert(show.id);
        auto filtered = _filterSeriesCooperatively(
            std::move(catalog), [downloadIds](const Series &series) { return downloadIds.contains(series.seriesId); });
        const QList<Series> fromCatalog = co_await std::move(filtered);
        QList<Series> picked
            = _withDownloadedSeries(fromCatalog, downloadShows, downloadRecords, openOfflinePlaylistIdentity(*scope));
        if (picked.isEmpty())
            co_return picked;
        auto grouped = rawOrCanonical(std::move(picked), preferences);
        co_return co_await std::move(grouped);
    }
    // Without a selection the catalog is already canonical and needs no further step. Returning
    // here also ensures that the selection dereferenced below holds a value.
    if (catalog.isEmpty() || !selection)
        co_return catalog;

    std::function<bool(const Series &)> keep;
    if (*selection == series_pill::favorites) {
        if (favoriteIds.isEmpty())
            co_return QList<Series> {};
        keep = [favoriteIds](const Series &series) { return favoriteIds.contains(series.seriesId); };
    } else {
        // Reached when the category's file gave nothing. A series without a category equals no
        // category id and drops out.
        keep = [categoryId = *selection](const Series &series) { return series.categoryId == categoryId; };
    }
    auto filtered = _filterSeriesCooperatively(std::move(catalog), std::move(keep));
    QList<Series> picked = co_await std::move(filtered);
    if (picked.isEmpty())
        co_return picked;
    auto grouped = rawOrCanonical(std::move(picked), preferences);
    co_return co_await std::move(grouped);
}

QCoro::Task<QList<Category>> buildSeriesCategories(Scope *scope, ViewRun run)
{
    ActiveProfileIdNotifier *profile = activeProfileIdProvider(*scope);
    run.watch(profile, &ActiveProfileIdNotifier::changed);
    CategoryOrderNotifier *order = seriesCategoryOrderIdsProvider(*scope);
    run.watch(order, &CategoryOrderNotifier::changed);
    // The cached list is the open generation's only: a new playlist reads it again, and so does
    // the adoption of its catalog (until then the list reads as none).
    watchCatalogAdoption(run, *scope);
    // Both states are copied before the cache is awaited. A profile or order that changes
    // meanwhile is picked up by the next run, through the watches above.
    const std::optional<QString> profileId = profile->state();
    const QStringList orderIds = order->state();
    if (!profileId || profileId->isEmpty())
        co_return QList<Category> {};
    const std::optional<CatalogReadPass> pass = catalogReadPassFor(*localStorageProvider(*scope), *profileId);
    if (!pass)
        co_return QList<Category> {};
    // Lives in the coroutine frame, so it lasts until the task awaited below is done.
    CatalogCache cache(*localStorageProvider(*scope));
    auto task = cache.getCachedSeriesCategories(*pass);
    const QList<Category> cached = co_await std::move(task);
    co_return orderCategoriesByIds(cached, orderIds);
}

// A file without a line leaves the result unset, which loadSeriesInfo treats as no stored detail.
std::optional<SeriesInfo> readSeriesInfoShardNow(const CatalogFile &path, std::int64_t seriesId)
{
    std::optional<SeriesInfo> info;
    readCatalogJsonl(path, [&info, seriesId](const json::Value &map) {
        info = SeriesInfo::fromJson(map, seriesId);
        return false; // one line per series
    });
    return info;
}

// Dropped (OperationCancelled) once the playlist `title` was asked under is closed, before each
// read: another playlist may name another show by the same id.
QCoro::Task<SeriesInfo> loadSeriesInfo(QPointer<Scope> scope, TitleIdentity title)
{
    dropUnlessAskedUnderOpenPlaylist(scope, title);
    const std::int64_t seriesId = title.id;
    const std::optional<Credential> credential = credentialProvider(*scope)->state();
    const bool isM3u = credential && credential->isM3u();
    std::optional<CatalogReadPass> pass
        = catalogReadPass(*scope, activeProfileIdProvider(*scope)->state(), catalog_kind::series, false);
    // Gives nothing, without touching the disk, when the playlist is not M3U, so such a series
    // goes on to the service request.
    auto diskTask = _diskSeriesInfoForM3u(std::move(pass), isM3u, seriesId);
    std::optional<SeriesInfo> disk = co_await std::move(diskTask);
    if (disk)
        co_return std::move(*disk);
    // The playlist may have changed while the disk was read.
    dropUnlessAskedUnderOpenPlaylist(scope, title);

    // Read once: a later download does not rebuild a loaded or failed detail.
    // Only this playlist's downloads: another playlist's episodes under the id are another show's.
    const auto fallback = [&scope, &title]() -> std::optional<SeriesInfo> {
        // Tested on each call because the lambda also runs after the service request, during which
        // the scope may have been destroyed.
        if (!scope)
            return std::nullopt;
        return _downloadedSeriesInfoFallback(offlineDownloadsProvider(*scope)->state(), title);
    };
    // An M3U playlist has no service to ask, so completed downloads are the one source left after
    // the disk.
    if (isM3u) {
        if (auto local = fallback())
            co_return std::move(*local);
        throw AppException(QStringLiteral("Series unavailable."));
    }
    // Held for the whole request: a credential change must not free the service under it.
    const std::shared_ptr<const XtreamService> service = xtreamServiceForTitle(scope, title);
    if (!service) {
        if (auto local = fallback())
            co_return std::move(*local);
        throw AppException(QStringLiteral("Not connected."));
    }
    // The failure is held back so that completed downloads can stand in for the answer. Without
    // them the caller gets the original exception, not a generic one.
    std::exception_ptr failure;
    try {
        auto task = service->getSeriesInfo(seriesId);
        SeriesInfo info = co_await std::move(task);
        co_return info;
    } catch (...) {
        failure = std::current_exception();
    }
    if (auto local = fallback())
        co_return std::move(*local);
    std::rethrow_exception(failure);
}

// The series details for artwork resolution; the other provider copies come with their own screen.
class SeriesInfoDetailSources final : public SeriesDetailSources {
public:
    explicit SeriesInfoDetailSources(Scope &scope) : SeriesDetailSources(&scope), m_scope(&scope) { }
    QCoro::Task<std::optional<SeriesInfo>> seriesInfo(TitleIdentity title) override
    {
        // A cover asked for the former playlist's card does not read the open one's show.
        dropUnlessAskedUnderOpenPlaylist(m_scope, title);
        // Goes through the shared provider, so artwork and the detail screen use one load. The
        // provider is looked up by id under the open playlist, which is why the check above has to
        // come first.
        auto task = awaitProviderValue(seriesInfoProvider(*m_scope, title.id));
        SeriesInfo info = co_await std::move(task);
        co_return info;
    }
    QCoro::Task<QList<Series>> alternativeSeriesSources(std::int64_t seriesId) override
    {
        if (!m_scope)
            co_return QList<Series> {};
        AlternativeSeriesSourcesProvider *provider
            = alternativeSeriesSourcesProvider(*m_scope, openPlaylistTitle(*m_scope, TitleKind::series, seriesId));
        // A new catalog or index recomputes the copies, and the artwork that reads them.
        connect(
            provider, &ProviderBase::changed, this, &SeriesDetailSources::alternativesChanged, Qt::UniqueConnection);
        QList<Series> copies;
        // A failed lookup leaves the list empty and the artwork goes on without copies.
        // Cancellation is passed on, so that a dropped run is not mistaken for a series without
        // copies.
        try {
            auto waiting = awaitProviderValue<QList<AlternativeSeriesSource>>(provider);
            for (const AlternativeSeriesSource &source : co_await std::move(waiting))
                copies.append(source.series);
        } catch (const OperationCancelled &) {
            throw;
        } catch (...) {
        }
        co_return copies;
    }

private:
    QPointer<Scope> m_scope;
};

} // namespace

// Keeps two cases apart: no usable file gives an empty optional, a file without series gives an
// empty list. buildSeriesList falls back to the raw catalog in the first case only.
QCoro::Task<std::optional<QList<Series>>> _shardSeriesForCategory(
    std::optional<CatalogReadPass> pass, QString categoryId)
{
    if (!pass)
        co_return std::nullopt;
    const std::optional<CatalogFile> existing
        = CatalogReadPass::existing(pass->shardPath(catalog_kind::series, categoryId));
    if (!existing)
        co_return std::nullopt;
    const CatalogFile path = *existing;
    // An unreadable file costs the shortcut, not the list: the error is logged and the caller
    // filters the catalog instead.
    try {
        auto task = computeInBackground(&readShardNow, path, QStringLiteral("read_series_shard"));
        QList<Series> series = co_await std::move(task);
        co_return series;
    } catch (const std::exception &error) {
        qCDebug(lcCatalogViews) << "[CATALOG] series shard of" << categoryId << "unreadable:" << error.what();
    }
    co_return std::nullopt;
}

// Keeps the order of the input. The list and the predicate are taken by value because they are
// used again after each pause.
QCoro::Task<QList<Series>> _filterSeriesCooperatively(QList<Series> series, std::function<bool(const Series &)> keep)
{
    QList<Series> out;
    for (qsizetype i = 0; i < series.size(); ++i) {
        if (keep(series.at(i)))
            out.append(series.at(i));
        // Counts the series examined, not those kept, so a filter that keeps nothing still lets
        // the event loop run.
        if ((i + 1) % kSeriesYieldEvery == 0)
            co_await yieldToEventLoop();
    }
    co_return out;
}

// The size decides where the grouping runs. Up to one series there is nothing to group; below
// kSeriesCategoryGateLimit it runs on the calling thread after one yield, which lets pending
// events through first; from the limit itself upwards it goes to the gated job.
QCoro::Task<QList<Series>> _canonicalSeriesForCategory(QList<Series> series, CatalogProfilePreferences preferences)
{
    if (series.size() <= 1)
        co_return series;
    if (series.size() < kSeriesCategoryGateLimit) {
        co_await yieldToEventLoop();
        co_return canonicalSeries(series, preferences);
    }
    // The shared list crosses to the worker as is: immutable, so no JSON round trip is needed.
    auto task = gatedCatalogCompute(&groupSeries, SeriesGrouping {std::move(series), std::move(preferences)},
        QStringLiteral("canonical_series_category"));
    co_return co_await std::move(task);
}

QCoro::Task<std::optional<SeriesInfo>> _diskSeriesInfoForM3u(
    std::optional<CatalogReadPass> pass, bool isM3u, std::int64_t seriesId)
{
    // Stored details are used for M3U playlists only. A missing pass is treated like a missing
    // file.
    if (!isM3u || !pass)
        co_return std::nullopt;
    const std::optional<CatalogFile> existing
        = CatalogReadPass::existing(pass->shardPath(kSeriesInfoShardKind, QString::number(seriesId)));
    if (!existing)
        co_return std::nullopt;
    const CatalogFile path = *existing;
    try {
        // The lambda binds the series id, as the background job passes just the file to its
        // function.
        auto task = computeInBackground([seriesId](CatalogFile file) { return readSeriesInfoShardNow(file, seriesId); },
            path, QStringLiteral("read_series_info_shard"));
        std::optional<SeriesInfo> info = co_await std::move(task);
        co_return info;
    } catch (const std::exception &error) {
        qCDebug(lcCatalogViews) << "[CATALOG] stored detail of series" << seriesId << "unreadable:" << error.what();
    }
    co_return std::nullopt;
}

// Rebuilds a detail from completed downloads alone: one season, with the episodes in stream id
// order and the names cut from the record titles. Returns nothing when no completed episode fits
// the show, so callers can go on to their own error.
std::optional<SeriesInfo> _downloadedSeriesInfoFallback(
    const QList<OfflineDownloadRecord> &records, const TitleIdentity &show)
{
    if (show.kind != TitleKind::series)
        return std::nullopt;
    const std::int64_t seriesId = show.id;
    QList<OfflineDownloadRecord> kept;
    for (const OfflineDownloadRecord &record : records) {
        // A record naming no playlist may be this show's, as before records named one.
        if (isEpisodeOf(record, seriesId) && record.isCompleted()
            && compareTitles(showOfRecord(record), show) != TitleMatch::different)
            kept.append(record);
    }
    if (kept.isEmpty())
        return std::nullopt;
    // Episode numbers are given out in this order. The stable sort leaves records with the same
    // stream id in their incoming order.
    std::stable_sort(kept.begin(), kept.end(),
        [](const OfflineDownloadRecord &a, const OfflineDownloadRecord &b) { return a.streamId < b.streamId; });

    static const QString separator = QStringLiteral(" - ");
    std::optional<QString> seriesName;
    std::optional<QString> cover;
    Season season;
    season.seasonNumber = 1;
    std::int64_t number = 0;
    for (const OfflineDownloadRecord &record : std::as_const(kept)) {
        QString title;
        // Splits at the first separator: "Harbor - Part 1 - Dawn" gives the series "Harbor" and
        // the episode "Part 1 - Dawn".
        const qsizetype at = record.title.indexOf(separator);
        if (at >= 0) {
            title = trimUnicode(QStringView(record.title).mid(at + separator.size()));
            // A separator at position 0 has no series name before it. The first record that does
            // have text there names the series, and later ones do not replace it.
            if (at > 0 && !seriesName)
                seriesName = trimUnicode(QStringView(record.title).left(at));
        }
        // Covers a title without a separator and one with nothing after it: "Harbor - " becomes
        // "Harbor -", so the episode does not end up blank.
        if (title.isEmpty())
            title = trimUnicode(record.title);
        // The first poster that is not empty becomes the show's cover. Local poster files serve
        // the episodes only, where they come before the remote one.
        if (!cover && record.poster && !record.poster->isEmpty())
            cover = record.poster;

        Episode episode;
        episode.id = QString::number(record.streamId);
        // Numbers follow the sorted position, not the title: streams 41, 58 and 90 become episodes
        // 1, 2 and 3.
        episode.episodeNum = ++number;
        episode.title = title;
        episode.containerExtension = record.ext;
        if (record.posterLocalPath && !record.posterLocalPath->isEmpty())
            episode.image = record.posterLocalPath;
        else
            episode.image = record.poster;
        // Has to agree with the season number set before the loop, since both describe the single
        // season built here.
        episode.season = 1;
        episode.fromDownloads = true;
        season.episodes.append(std::move(episode));
    }
    // The category is left unset, which is how shownSeriesIdentity recognises a series made from
    // downloads. The name is empty when no title held a series part.
    SeriesInfo info;
    info.series.seriesId = seriesId;
    info.series.name = seriesName.value_or(QString());
    info.series.cover = cover;
    info.seasons.append(std::move(season));
    return info;
}

// The result starts with the catalog series that pair with a visible download, in catalog order.
// After them come series made from downloads, for shows that no listed catalog series stands for,
// ordered by id and playlist.
QList<Series> _withDownloadedSeries(const QList<Series> &fromCatalog, const QList<TitleIdentity> &shows,
    const QList<OfflineDownloadRecord> &records, const std::optional<QString> &openPlaylist)
{
    // The catalog's series only when it is the downloaded one: another playlist's ids may name
    // other shows.
    const auto pairs = [&](const Series &series, const OfflineDownloadRecord &record) {
        const TitleIdentity title {openPlaylist, TitleKind::series, series.seriesId};
        return _visibleInSeriesDownloadsCategory(record) && offlineDownloadPairsWithShow(record, title, series.name);
    };
    QList<Series> out;
    for (const Series &series : fromCatalog) {
        if (std::any_of(records.cbegin(), records.cend(),
                [&](const OfflineDownloadRecord &record) { return pairs(series, record); }))
            out.append(series);
    }
    // Taken before the loop below adds to the list, so that a series made from downloads is not
    // tested as if the open catalog held it. With 3 catalog series, the search stays on entries 0
    // to 2 however many are added.
    const qsizetype listedFromCatalog = out.size();
    QList<TitleIdentity> missing = shows;
    std::sort(missing.begin(), missing.end(), showsInOrder);
    for (const TitleIdentity &show : std::as_const(missing)) {
        // A show whose downloads a listed catalog series stands for is listed once.
        const QList<OfflineDownloadRecord> own = seriesDownloadsOfShow(records, show);
        // The iterators are fetched again for each show, because the append at the end of the loop
        // can move the list's buffer.
        const bool listed = std::any_of(out.cbegin(), out.cbegin() + listedFromCatalog, [&](const Series &series) {
            return std::any_of(
                own.cbegin(), own.cend(), [&](const OfflineDownloadRecord &record) { return pairs(series, record); });
        });
        if (listed)
            continue;
        // Only finished episodes play without the catalog; the others wait for it.
        if (std::optional<SeriesInfo> info = _downloadedSeriesInfoFallback(own, show))
            out.append(std::move(info->series));
    }
    return out;
}

// Finds the playlist a displayed series belongs to. A series without a category may come from
// another playlist's downloads, so each such show is rebuilt from its records and compared by
// name. Series 7 "Harbor" shown under "a", with completed downloads from "b" that rebuild to the
// same name, gets the identity of 7 under "b". If nothing fits, it belongs to the playlist it is
// shown under.
TitleIdentity shownSeriesIdentity(
    const Series &series, const QList<OfflineDownloadRecord> &records, const std::optional<QString> &shownUnder)
{
    // A catalog series carries its category; one made from downloads carries none.
    if (!series.categoryId) {
        QList<TitleIdentity> others;
        for (const OfflineDownloadRecord &record : records) {
            const TitleIdentity show = showOfRecord(record);
            if (isEpisodeOf(record, series.seriesId) && show.hasPlaylist() && !show.isOf(shownUnder)
                && !others.contains(show))
                others.append(show);
        }
        // With two playlists offering the same id and name, the sort makes the choice independent
        // of the order of the records.
        std::sort(others.begin(), others.end(), showsInOrder);
        for (const TitleIdentity &show : std::as_const(others)) {
            const std::optional<SeriesInfo> made
                = _downloadedSeriesInfoFallback(seriesDownloadsOfShow(records, show), show);
            // Nothing is rebuilt for a show without completed episodes, so it cannot be chosen
            // here.
            if (made && made->series.name == series.name)
                return show;
        }
    }
    return TitleIdentity {shownUnder, TitleKind::series, series.seriesId};
}

SelectedSeriesCategoryNotifier *selectedSeriesCategoryProvider(Scope &scope)
{
    return scope.get<SelectedSeriesCategoryNotifier>(series_provider_keys::selectedSeriesCategory, [](Scope &owner) {
        // The notifier is also the context of the connection below, so the lambda is no longer
        // called once the notifier is destroyed.
        auto *selected = new SelectedSeriesCategoryNotifier(&owner);
        // A category id names a category of one playlist only: another catalog starts on all.
        QObject::connect(catalogGenerationProvider(owner), &CatalogGenerationNotifier::changed, selected,
            [selected] { selected->set(std::nullopt); });
        return selected;
    });
}

SeriesDownloadShowsNotifier *seriesDownloadShowsProvider(Scope &scope)
{
    return scope.get<SeriesDownloadShowsNotifier>(series_provider_keys::seriesDownloadShows,
        [](Scope &owner) { return new SeriesDownloadShowsNotifier(offlineDownloadsProvider(owner), &owner); });
}

SeriesCategoryListProvider *seriesCategoriesProvider(Scope &scope)
{
    Scope *scopePtr = &scope;
    return scopedView<QList<Category>>(scope, series_provider_keys::seriesCategories,
        [scopePtr](ViewRun run) { return buildSeriesCategories(scopePtr, std::move(run)); });
}

SeriesListProvider *seriesListProvider(Scope &scope)
{
    Scope *scopePtr = &scope;
    return scopedView<QList<Series>>(scope, series_provider_keys::seriesList,
        [scopePtr](ViewRun run) { return buildSeriesList(scopePtr, std::move(run)); });
}

// Passes the canonical catalog through without looking at the selected category, so picking a
// category does not make this view run again.
SeriesListProvider *allSeriesListProvider(Scope &scope)
{
    Scope *scopePtr = &scope;
    return scopedView<QList<Series>>(scope, series_provider_keys::allSeriesList,
        [scopePtr](ViewRun run) { return watchProviderValue(run, vodSeriesCatalogProvider(*scopePtr)); });
}

// Must be composed exactly as in seriesInfoProvider, or a lookup by this key misses the provider.
// The open playlist is part of it, so the same id gives another key after a playlist change.
QString seriesInfoProviderKey(Scope &scope, std::int64_t seriesId)
{
    return series_provider_keys::seriesInfoPrefix + openPlaylistTitle(scope, TitleKind::series, seriesId).key();
}

SeriesInfoProvider *seriesInfoProvider(Scope &scope, std::int64_t seriesId)
{
    const TitleIdentity title = openPlaylistTitle(scope, TitleKind::series, seriesId);
    const QString key = series_provider_keys::seriesInfoPrefix + title.key();
    // The identity is fixed when the provider is created. A later refresh still asks for that
    // playlist's show, and loadSeriesInfo drops the request if another playlist is open by then.
    return scopedComputedProvider<SeriesInfoProvider>(scope, key, [title, key](Scope &owner) {
        QPointer<Scope> scopePtr(&owner);
        // Created without starting, so that the hook that forgets it on a playlist change is in
        // place before refresh() begins the load.
        auto *provider = new SeriesInfoProvider([scopePtr, title]() { return loadSeriesInfo(scopePtr, title); }, &owner,
            Clock::system(), /*startNow=*/false);
        forgetOnPlaylistChange(owner, key, provider);
        provider->refresh();
        return provider;
    });
}

void installSeriesInfoDetailSources(Scope &scope)
{
    installSeriesDetailSources(scope, new SeriesInfoDetailSources(scope));
}

void retrySeriesList(Scope &scope)
{
    // Lowest first: a view restarts by itself when the provider it awaits starts again.
    for (const QString &key : {catalog_view_keys::vodSeriesCatalogRaw, catalog_view_keys::vodSeriesCanonicalCatalog,
             catalog_view_keys::vodSeriesCatalog}) {
        // A key without a provider gives null and is passed over. Providers that hold no error are
        // left alone, so a retry does not reload a catalog that arrived.
        if (auto *provider = qobject_cast<ProviderBase *>(scope.find(key)); provider && provider->hasError())
            provider->refresh();
    }
    // Both views are invalidated whether or not they failed themselves, after the catalogs they
    // read have been restarted.
    invalidateProvider(scope, series_provider_keys::seriesList);
    invalidateProvider(scope, series_provider_keys::allSeriesList);
}

} // namespace orvanel
