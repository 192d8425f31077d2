// Compiled by the build checks (CMakeLists.txt here), never linked: with no case defined it goes
// through each door of a show's page with the show's TitleIdentity (its playlist and id); each case
// hands one door a bare series id instead and must be refused by the compiler, since two playlists
// reuse ids for other shows.

#include "core/media/history/watch_history_notifier.h"
#include "core/series/series_alternative_sources.h"
#include "core/series/series_providers.h"
#include "core/series/series_resume_target.h"
#include "shared/detail/detail_services.h"
#include "shared/detail/series_detail_extras.h"
#include "shared/detail/series_detail_services.h"

#include <QList>
#include <QSet>
#include <QVariantMap>

namespace orvanel {

int throughTheDoors(Scope &scope, WatchHistoryNotifier &history, SeriesDetailServices &page, DetailServices &details,
    SeriesDetailExtrasModel &extras, const QList<OfflineDownloadRecord> &records, const QList<QVariantMap> &entries)
{
    const TitleIdentity show {QStringLiteral("playlist"), TitleKind::series, 300};
    const Series series;
    int opened = 0;
#if defined(DOOR_CASE_DOWNLOADS_FALLBACK)
    opened += _downloadedSeriesInfoFallback(records, std::int64_t(300)) ? 1 : 0;
#elif defined(DOOR_CASE_SHOW_DOWNLOADS)
    opened += int(seriesDownloadsOfShow(records, std::int64_t(300)).size());
#elif defined(DOOR_CASE_OTHER_SOURCES)
    opened += alternativeSeriesSourcesProvider(scope, std::int64_t(300)) ? 1 : 0;
#elif defined(DOOR_CASE_PAGE_SOURCES)
    opened += details.alternativeSeriesSources(std::int64_t(300)) ? 1 : 0;
#elif defined(DOOR_CASE_EXTRAS_SHOW)
    extras.setSeries(series, std::int64_t(300), std::nullopt);
#elif defined(DOOR_CASE_WATCH_HISTORY)
    opened += hasSeriesWatchHistory(entries, std::int64_t(300), {}) ? 1 : 0;
#elif defined(DOOR_CASE_CLEAR_PROGRESS)
    auto clearing = history.removeSeriesGroup(qint64(300), {});
#elif defined(DOOR_CASE_PAGE_CLEAR)
    auto clearing = page.clearSeriesProgress(std::int64_t(300), {});
#elif defined(DOOR_CASE_PAGE_HISTORY)
    opened += int(page.history(std::int64_t(300)).size());
#elif defined(DOOR_CASE_PAGE_FAVOURITE)
    page.toggleSeriesFavorite(std::int64_t(300));
#elif defined(DOOR_CASE_PAGE_DETAILS)
    opened += page.seriesInfo(std::int64_t(300)).value ? 1 : 0;
#else
    // The control: every door above, with the show.
    opened += _downloadedSeriesInfoFallback(records, show) ? 1 : 0;
    opened += int(seriesDownloadsOfShow(records, show).size());
    opened += alternativeSeriesSourcesProvider(scope, show) ? 1 : 0;
    opened += details.alternativeSeriesSources(show) ? 1 : 0;
    extras.setSeries(series, show, std::nullopt);
    opened += hasSeriesWatchHistory(entries, show, {}) ? 1 : 0;
    auto clearing = history.removeSeriesGroup(show, {});
    auto clearingPage = page.clearSeriesProgress(show, {});
    opened += int(page.history(show).size());
    page.toggleSeriesFavorite(show);
    opened += page.seriesInfo(show).value ? 1 : 0;
#endif
    Q_UNUSED(scope);
    Q_UNUSED(history);
    Q_UNUSED(page);
    Q_UNUSED(details);
    Q_UNUSED(extras);
    Q_UNUSED(records);
    Q_UNUSED(entries);
    Q_UNUSED(show);
    Q_UNUSED(series);
    return opened;
}

} // namespace orvanel
