#include "cast_download_source.h"

#include "core/api/xtream_service.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/catalog_providers/raw_catalog_providers.h"
#include "core/models/credential_notifier.h"
#include "core/offline/offline_download_record.h"
#include "core/offline/offline_downloads.h"
#include "core/profiles/profile_providers.h"
#include "core/series/series_providers.h"
#include "core/utils/signal_wait.h"
#include "features/player/player_state.h"

#include <QPointer>
#include <QUrl>

namespace orvanel {

namespace {

// Only a stream a receiver fetches over the network counts.
std::optional<QString> httpUrl(const std::optional<QString> &url)
{
    if (!url)
        return std::nullopt;
    const QString trimmed = url->trimmed();
    const QUrl parsed(trimmed);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return std::nullopt;
    return trimmed;
}

// The catalog's list once it has settled; none while it still loads after `bound`.
template<typename T>
QCoro::Task<std::optional<T>> settledWithin(CatalogViewProvider<T> *catalog, Clock &clock, Millis bound)
{
    const QPointer<ProviderBase> alive(catalog);
    bool due = false;
    std::function<void()> wake;
    ClockTimer timer(clock);
    timer.start(bound, [&due, &wake] {
        due = true;
        if (wake)
            wake();
    });
    while (catalog->isLoading()) {
        if (due)
            co_return std::nullopt;
        SignalWait changed(catalog, [catalog, &wake](QObject *context, std::function<void()> fire) {
            wake = fire;
            QObject::connect(catalog, &ProviderBase::changed, context, [fire] { fire(); });
        });
        co_await changed;
        wake = nullptr;
        if (!alive)
            throw OperationCancelled();
    }
    if (catalog->hasError())
        std::rethrow_exception(catalog->error());
    co_return static_cast<const T &>(*catalog->value()); // a copy: QCoro moves from lvalues
}

template<typename Item>
QCoro::Task<std::optional<Item>> findIn(CatalogViewProvider<QList<Item>> *catalog, qint64 id, Clock &clock)
{
    auto wait = settledWithin<QList<Item>>(catalog, clock, kCastDownloadCatalogWait);
    const std::optional<QList<Item>> items = co_await std::move(wait);
    if (!items)
        co_return std::nullopt;
    for (const Item &item : *items) {
        if constexpr (requires { item.seriesId; }) {
            if (item.seriesId == id)
                co_return item;
        } else {
            if (item.streamId == id)
                co_return item;
        }
    }
    co_return std::nullopt;
}

// Whether the open catalog's title `listedName` (the movie, or the episode's show) is the one
// `download` is a copy of: by identity, or, for a download that names no playlist, by its name.
bool standsFor(const OfflineDownloadRecord &download, TitleMatch match, const Credential &open, TitleKind kind,
    const QString &listedName)
{
    if (match != TitleMatch::unknown)
        return match == TitleMatch::same;
    const std::optional<qint64> id = kind == TitleKind::series ? download.seriesId : download.streamId;
    return id && offlineDownloadPairsWith(download, TitleIdentity::of(&open, kind, *id), listedName);
}

} // namespace

QCoro::Task<std::optional<QString>> castStreamForDownload(
    Scope &scope, TitleIdentity title, QString name, QString ext, Clock &clock)
{
    const std::shared_ptr<const XtreamService> service = xtreamServiceProvider(scope)->service();
    const std::optional<Credential> credential = credentialProvider(scope)->state();
    if (!service || !credential)
        co_return std::nullopt;
    const bool m3u = credential->isM3u();
    const bool movie = title.kind == TitleKind::movie;
    if (!movie && title.kind != TitleKind::episode)
        co_return std::nullopt;
    const qint64 streamId = title.id;

    // The download of exactly this title; another playlist's of the same id is another film.
    std::optional<OfflineDownloadRecord> record;
    for (const OfflineDownloadRecord &stored : offlineDownloadsProvider(scope)->state()) {
        if (stored.identity() == title) {
            record = stored;
            break;
        }
    }
    const TitleMatch match = compareTitles(title, TitleIdentity::of(&*credential, title.kind, streamId));
    if (match == TitleMatch::different)
        co_return std::nullopt;
    // A download that names no playlist stands for the open catalog's title of the id only under
    // the same name.
    OfflineDownloadRecord download;
    if (record) {
        download = *record;
    } else {
        download.contentKind = movie ? QStringLiteral("vod") : QStringLiteral("series_episode");
        download.streamId = streamId;
        download.title = name;
    }
    try {
        if (movie) {
            auto find = findIn(vodMoviesCatalogRawProvider(scope), streamId, clock);
            const std::optional<Movie> listed = co_await std::move(find);
            if (!listed || !standsFor(download, match, *credential, TitleKind::movie, listed->name))
                co_return std::nullopt;
            co_return m3u ? httpUrl(listed->directUrl) : httpUrl(service->movieStreamUrl(streamId, ext));
        }
        // The download remembers the episode's series; the catalog lists series, not episodes.
        const std::optional<qint64> seriesId = record ? record->seriesId : std::nullopt;
        if (!seriesId)
            co_return std::nullopt;
        const std::optional<QString> profileId = activeProfileIdProvider(scope)->state();
        auto find = findIn(vodSeriesCatalogRawProvider(scope), *seriesId, clock);
        const std::optional<Series> listed = co_await std::move(find);
        if (!listed || !standsFor(download, match, *credential, TitleKind::series, listed->name))
            co_return std::nullopt;
        if (!m3u)
            co_return httpUrl(service->seriesStreamUrl(streamId, ext));
        // An M3U episode has no address of the provider's form: its own is in the series'
        // details the playlist refresh stored.
        std::optional<CatalogReadPass> pass = catalogReadPass(scope, profileId, catalog_kind::series, false);
        auto read = _diskSeriesInfoForM3u(std::move(pass), true, *seriesId);
        const std::optional<SeriesInfo> info = co_await std::move(read);
        if (!info)
            co_return std::nullopt;
        const QString wanted = QString::number(streamId);
        for (const Season &season : info->seasons) {
            for (const Episode &episode : season.episodes) {
                if (episodeIdsMatch(episode.id, wanted))
                    co_return httpUrl(episode.directUrl);
            }
        }
    } catch (...) {
        // A catalog that cannot be read offers nothing.
    }
    co_return std::nullopt;
}

} // namespace orvanel
