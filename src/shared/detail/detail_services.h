#pragma once

// What the detail dialogs read and do outside their own code, handed to them by the
// application: what the watched sources know now, and the actions they call. Every member may
// be left empty: the dialog then shows the catalog values and hides what it cannot do.

#include "core/api/tmdb/enrichment_service.h"
#include "core/media/artwork/artwork_resolvers.h"
#include "core/media/person/person_catalog.h"
#include "core/media/recommendations/detail_recommendations.h"
#include "core/models/movie.h"
#include "core/models/title_identity.h"
#include "core/offline/offline_download_record.h"
#include "core/series/series_alternative_sources.h"
#include "core/trailers/trailer_resolution_service.h"
#include "core/vod/vod_alternative_sources.h"
#include "movie_detail_dialog_host.h"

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

class DetailServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application provides the detail services")

public:
    using QObject::QObject;

    // Starts the work the pane will read (enrichment, details, credits) before it opens.
    std::function<void(const Movie &)> prefetchMovie;
    std::function<std::optional<EnrichedContent>(const VodMovieArtworkKey &)> officialArtwork;
    std::function<std::optional<MovieInfo>(qint64 streamId)> vodInfo;
    // Which title a page of `movie` opened now shows: a download listed as itself is that
    // download's title, any other movie the open playlist's. The page keeps it while it is open,
    // and every door below that acts on its title is asked with it.
    std::function<TitleIdentity(const Movie &)> movieTitle;
    std::function<std::optional<VodVariantArtwork>(const TitleIdentity &title, std::optional<qint64> tmdbId)>
        variantArtwork;
    // None while the search by title and year has no answer.
    std::function<std::optional<std::optional<qint64>>(const VodMovieArtworkKey &)> searchedTmdbId;
    // The title's trailer (the application adds the content language to the key); none while it
    // resolves or when there is none.
    std::function<std::optional<ResolvedYoutubeTrailer>(
        TrailerMediaType, std::optional<qint64> tmdbId, const QString &title, const std::optional<QString> &yearText)>
        youtubeTrailer;
    // The TMDB cast of a movie: by id when the id is known, else by title and year. None while
    // it loads; then the credits, or none when TMDB has none.
    std::function<std::optional<std::optional<QList<QVariantMap>>>(
        const QString &title, const std::optional<QString> &year, std::optional<qint64> tmdbId)>
        movieCredits;
    // The catalog movies TMDB recommends for the id; none while loading or failed.
    std::function<std::optional<QList<MatchedRecommendedMovie>>(qint64 tmdbId)> movieRecommendations;
    // The other copies of the title in the open catalog (none for another playlist's title);
    // none while loading or failed.
    std::function<std::optional<QList<AlternativeSource>>(const TitleIdentity &title, std::optional<qint64> tmdbId)>
        alternativeSources;
    // The series detail's extras: the TMDB cast (by id when known, else by name; none while it
    // loads), the matched recommendations and the other copies (none while loading or failed),
    // the official poster of a copy without a cover, and a new series dialog.
    std::function<std::optional<std::optional<QList<QVariantMap>>>(const QString &name, std::optional<qint64> tmdbId)>
        seriesCredits;
    std::function<std::optional<QList<MatchedRecommendedShow>>(qint64 tmdbId)> showRecommendations;
    // The open catalog's other copies of the show; none for a show of another playlist.
    std::function<std::optional<QList<AlternativeSeriesSource>>(const TitleIdentity &show)> alternativeSeriesSources;
    std::function<std::optional<QString>(const Series &)> seriesOfficialPoster;
    std::function<void(const Series &)> openSeriesDetail;
    // The films and series of the catalog a person plays in.
    std::function<PersonCatalogState(qint64 personId, const QString &name)> personCatalog;
    // The person page's tile images: the first one known, then (once the tile shows) the
    // provider's, the official (TMDB) one and another copy's. Empty: a tile keeps its first image.
    std::function<std::optional<QString>(const Movie &)> initialMoviePoster;
    std::function<QCoro::Task<std::optional<QString>>(Movie)> providerMoviePoster;
    std::function<QCoro::Task<std::optional<QString>>(Movie)> officialMoviePoster;
    std::function<QCoro::Task<std::optional<QString>>(Movie)> variantMoviePoster;
    std::function<std::optional<QString>(const Series &)> initialSeriesCover;
    std::function<QCoro::Task<std::optional<QString>>(Series)> providerSeriesCover;
    std::function<QCoro::Task<std::optional<QString>>(Series)> officialSeriesCover;
    std::function<QCoro::Task<std::optional<QString>>(Series)> variantSeriesCover;
    // Opens a trailer's watch page in the browser (http and https only); answers whether the
    // desktop opened it.
    std::function<QCoro::Task<bool>(QUrl url)> openTrailer;
    // Whether a playback service exists (any active playlist, Xtream or M3U).
    std::function<bool()> hasPlaybackService;
    // The Xtream-form link for the copy and outside-player actions; empty (function or answer)
    // without an Xtream service. An M3U playlist plays through the player's direct URL instead.
    std::function<QString(qint64 streamId, const QString &extension)> movieStreamUrl;
    std::function<QList<QVariantMap>()> history;
    std::function<bool(const TitleIdentity &title)> isFavorite;
    std::function<void(const TitleIdentity &title)> toggleMovieFavorite;
    std::function<void(const QString &url)> copyStreamUrl;
    std::function<void(const QString &url)> openInExternalPlayer;
    // The file of the title's completed download (`name`: the movie's name, for records that name
    // no playlist).
    std::function<std::optional<QString>(const TitleIdentity &title, const QString &name)> completedDownloadPath;
    // Plays a downloaded file (with its resume position).
    std::function<void(const Movie &, const QString &localPath, const std::optional<QString> &poster, qint64 resumeMs)>
        playOfflineFile;
    std::function<void(const QString &location)> pushLocation;
    // The open profile's download record of the title, when there is one.
    std::function<std::optional<OfflineDownloadRecord>(const TitleIdentity &title, const QString &name)> movieDownload;
    // The open playlist's identity (openOfflinePlaylistIdentity): a download of another
    // playlist is shown from its own record, its id asked of no provider.
    std::function<std::optional<QString>()> openPlaylistIdentity;
    // `download` belongs to another playlist than the open one: its own record says what it is,
    // and the open provider's answer for its id is another title's.
    bool isAnotherPlaylistsDownload(const std::optional<OfflineDownloadRecord> &download) const;
    std::function<void(const Movie &, const QString &extension, const QString &streamUrl)> startMovieDownload;
    std::function<void(const QString &innerKey)> cancelDownload;
    std::function<void(const QString &innerKey)> removeDownload;

    // The catalog generation the last answer of `movieRecommendations`, `showRecommendations` or
    // `personCatalog` was read under: the cards' menus act only in it. Absent (or unstamped), the
    // cards name none and their menus act on nothing.
    std::function<CardGeneration(qint64 tmdbId)> movieRecommendationsGeneration;
    std::function<CardGeneration(qint64 tmdbId)> showRecommendationsGeneration;
    std::function<CardGeneration(qint64 personId, const QString &name)> personCatalogGeneration;

    // The catalog generation open now, and the cards' guard (cardMayOpen). A dialog belongs to
    // the generation it opened in (that of the card that opened it, which had just passed the
    // guard); empty: dialogs are not stamped.
    std::function<CardGeneration()> openGeneration;
    std::function<bool(const CardGeneration &)> mayOpen;

    // Opens the movie detail: a dialog, or a bottom sheet on small windows.
    void showVodDetailDialog(const Movie &movie, std::optional<MovieDetailSequence> sequence);

    // The dialog layer hands a closed dialog's host back.
    Q_INVOKABLE void releaseHost(orvanel::MovieDetailDialogHost *host);
    // The window size decides the form; the QML window keeps it current.
    Q_INVOKABLE void setWindowSize(double width, double height);

Q_SIGNALS:
    // A watched source changed: open panes resolve again.
    void changed();
    // The QML dialog layer opens a dialog around `host` (it deletes it on close).
    void vodDialogRequested(orvanel::MovieDetailDialogHost *host);

private:
    double m_windowWidth = 1280;
    double m_windowHeight = 800;
};

} // namespace orvanel
