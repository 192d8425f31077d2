#include "cast_download_source.h"

#include "core/api/xtream_service.h"
#include "core/catalog_providers/raw_catalog_providers.h"
#include "core/models/credential_notifier.h"
#include "core/offline/offline_download_record.h"
#include "core/offline/offline_downloads.h"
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

template<typename Item> QCoro::Task<std::optional<Item>> findIn(CatalogViewProvider<QList<Item>> *catalog, qint64 id)
{
    auto wait = awaitProviderValue<QList<Item>>(catalog);
    const QList<Item> items = co_await std::move(wait);
    for (const Item &item : items) {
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

} // namespace

QCoro::Task<std::optional<QString>> castStreamForDownload(Scope &scope, QString type, qint64 streamId, QString ext)
{
    const std::shared_ptr<const XtreamService> service = xtreamServiceProvider(scope)->service();
    if (!service)
        co_return std::nullopt;
    const bool m3u = credentialProvider(scope)->isM3u();
    try {
        if (type == player_types::movie) {
            auto find = findIn(vodMoviesCatalogRawProvider(scope), streamId);
            const std::optional<Movie> movie = co_await std::move(find);
            if (!movie)
                co_return std::nullopt;
            co_return m3u ? httpUrl(movie->directUrl) : httpUrl(service->movieStreamUrl(streamId, ext));
        }
        if (type == player_types::series && !m3u) {
            // The download remembers the episode's series; the catalog lists series, not episodes.
            std::optional<qint64> seriesId;
            const QString key = OfflineDownloadRecord::innerKeySeriesEpisode(streamId);
            for (const OfflineDownloadRecord &record : offlineDownloadsProvider(scope)->state()) {
                if (record.innerKey() == key)
                    seriesId = record.seriesId;
            }
            if (!seriesId)
                co_return std::nullopt;
            auto find = findIn(vodSeriesCatalogRawProvider(scope), *seriesId);
            const std::optional<Series> series = co_await std::move(find);
            if (!series)
                co_return std::nullopt;
            co_return httpUrl(service->seriesStreamUrl(streamId, ext));
        }
    } catch (...) {
        // A catalog that cannot be read offers nothing.
    }
    co_return std::nullopt;
}

} // namespace orvanel
