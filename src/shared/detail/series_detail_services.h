#pragma once

// What the series detail dialog reads and does outside its own code, handed to it by the
// application: what the watched sources know now, and the actions it calls. Every member may be
// left empty: the pane then shows the catalog values and hides what it cannot do.

#include "core/api/tmdb/enrichment_service.h"
#include "core/media/artwork/artwork_resolvers.h"
#include "core/models/series.h"
#include "core/offline/offline_download_record.h"
#include "core/offline/offline_playback_args.h"
#include "series_detail_dialog_host.h"
#include "series_detail_playback.h"
#include "series_detail_presentation.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class SeriesDetailServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application provides the series detail services")

public:
    using QObject::QObject;

    // Starts the work the pane reads first (details, official artwork, the cover's colour).
    std::function<void(const Series &)> prefetchSeries;
    // The show's seasons and episodes, asked of the open playlist's provider: another playlist's
    // show gets none there (its id names another show in the open catalog).
    std::function<SeriesInfoState(const TitleIdentity &show)> seriesInfo;
    std::function<std::optional<EnrichedContent>(const SeriesArtworkKey &)> officialArtwork;
    std::function<std::optional<SeriesVariantArtwork>(std::int64_t seriesId)> variantArtwork;
    // None while the lookup by title has not answered.
    std::function<std::optional<std::optional<std::int64_t>>(const QString &title)> resolvedTmdbId;
    std::function<SeriesTrailerState(std::optional<std::int64_t> tmdbId, const QString &title)> trailer;
    // Opens a web address; answers whether the desktop opened it. Empty: launchUrlRobust.
    std::function<QCoro::Task<bool>(QString url)> launchUrl;

    // Playback, each for the show on screen (its playlist and id): the history entries that may
    // be its own (newest first), the ids of its copies in its catalog, whether it is a favourite
    // (none: it cannot be one here) and the heart's toggle.
    std::function<QList<QVariantMap>(const TitleIdentity &show)> history;
    std::function<QSet<qint64>(const TitleIdentity &show)> groupSeriesIds;
    std::function<std::optional<bool>(const TitleIdentity &show)> seriesFavorite;
    std::function<void(const TitleIdentity &show)> toggleSeriesFavorite;
    // Whether any playlist can play (Xtream or M3U).
    std::function<bool()> hasPlaybackService;
    // The stream Play opens, and the link the copy, outside-player and download actions take
    // (an M3U playlist's own episode address, never the Xtream form); empty: not possible.
    SeriesEpisodeStreamUrl episodeStreamUrl;
    SeriesEpisodeStreamUrl episodeLinkUrl;
    std::function<QList<OfflineDownloadRecord>()> downloads;
    // The open playlist's identity (offlinePlaylistIdentity), under which the downloads pair
    // with episodes; empty or none: no playlist.
    std::function<std::optional<QString>()> openPlaylist;
    // Whether a local picture lies in a folder of the viewer's downloads.
    std::function<bool(const QString &path)> underOfflineRoot;
    // TMDB's overview and still of an episode; none without a TV id.
    std::function<std::optional<EpisodeTmdbState>(
        const QString &seriesName, std::optional<std::int64_t> seriesTmdbId, int episode, int season)>
        episodeMedia;
    // Starts the TMDB lookups of every episode of every season, without watching them, so that
    // the queue a play builds carries the stills of all seasons, not only the shown one's.
    std::function<void(const SeriesInfo &info, std::optional<std::int64_t> seriesTmdbId)> warmEpisodeQueueMedia;
    // Replaces the player's series queue with every episode of `info`, at `startIndex`; -1 clears it.
    std::function<void(const SeriesInfo &info, std::optional<std::int64_t> seriesTmdbId,
        const std::optional<QString> &poster, int startIndex)>
        startSeriesQueue;
    std::function<void(const QString &location)> pushLocation;
    std::function<void(const OfflinePlaybackArgs &args)> playOffline;
    std::function<void(const QString &url)> copyStreamUrl;
    std::function<void(const QString &url)> openInExternalPlayer;
    std::function<void(std::int64_t episodeId, const QString &episodeTitle, const QString &extension,
        const std::optional<QString> &poster, std::int64_t seriesId, const QString &seriesName, const QString &url)>
        startEpisodeDownload;
    std::function<void(const QString &innerKey)> cancelDownload;
    std::function<void(const QString &innerKey)> removeDownload;
    // Deletes the show's own history entries and those of its copies (`copies`, in its catalog).
    std::function<QCoro::Task<>(TitleIdentity show, QSet<qint64> copies)> clearSeriesProgress;

    // The catalog generation open now, and the cards' guard (cardMayOpen). A dialog belongs to
    // the generation it opened in (that of the card that opened it, which had just passed the
    // guard); empty: dialogs are not stamped.
    std::function<CardGeneration()> openGeneration;
    std::function<bool(const CardGeneration &)> mayOpen;

    // Opens the series detail: a dialog, or a bottom sheet on small windows. Returns at once.
    void showSeriesDetailDialog(const Series &series, std::optional<SeriesDetailSequence> sequence = std::nullopt);
    // Warms the image cache for http(s) images; anything else is ignored.
    void _precacheNetworkArt(const std::optional<QString> &url);

    // The dialog layer hands a closed dialog's host back.
    Q_INVOKABLE void releaseHost(orvanel::SeriesDetailDialogHost *host);
    Q_INVOKABLE void setWindowSize(double width, double height);
    double windowWidth() const { return m_windowWidth; }
    double windowHeight() const { return m_windowHeight; }

Q_SIGNALS:
    // A watched source changed: open panes resolve again.
    void changed();
    // The QML dialog layer opens a dialog around `host` (and deletes it on close).
    void seriesDialogRequested(orvanel::SeriesDetailDialogHost *host);
    // The dialog layer loads the image into the cache and drops it; failures are ignored.
    void precacheRequested(const QString &url);

private:
    double m_windowWidth = 1280;
    double m_windowHeight = 800;
};

} // namespace orvanel
