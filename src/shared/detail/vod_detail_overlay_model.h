#pragma once

// One movie detail page: what the pane shows and what its actions do, resolved again whenever
// a watched source changes.

#include "core/models/movie.h"
#include "core/models/title_identity.h"
#include "core/offline/offline_download_record.h"
#include "core/trailers/trailer_resolution_service.h"
#include "vod_detail_presentation.h"
#include "vod_detail_sections.h"
#include "vod_playback_info.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace orvanel {

class DetailServices;
class MovieDetailDialogHost;

class VodDetailOverlayModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::DetailServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(orvanel::MovieDetailDialogHost *host READ host WRITE setHost NOTIFY hostChanged)
    Q_PROPERTY(int pageToken READ pageToken WRITE setPageToken NOTIFY hostChanged)
    Q_PROPERTY(QString title READ title NOTIFY presentationChanged)
    Q_PROPERTY(QString posterUrl READ posterUrl NOTIFY presentationChanged)
    Q_PROPERTY(QString bannerUrl READ bannerUrl NOTIFY presentationChanged)
    Q_PROPERTY(QString fallbackBannerUrl READ fallbackBannerUrl NOTIFY presentationChanged)
    Q_PROPERTY(bool bannerFromPoster READ bannerFromPoster NOTIFY presentationChanged)
    Q_PROPERTY(QString ambientSource READ ambientSource NOTIFY presentationChanged)
    Q_PROPERTY(QString dateLabel READ dateLabel NOTIFY presentationChanged)
    Q_PROPERTY(QString ratingLabel READ ratingLabel NOTIFY presentationChanged)
    Q_PROPERTY(QString duration READ duration NOTIFY presentationChanged)
    Q_PROPERTY(QString genre READ genre NOTIFY presentationChanged)
    Q_PROPERTY(QString synopsis READ synopsis NOTIFY presentationChanged)
    Q_PROPERTY(bool playEnabled READ playEnabled NOTIFY presentationChanged)
    Q_PROPERTY(bool showQuickActions READ showQuickActions NOTIFY presentationChanged)
    Q_PROPERTY(bool showDownloadActions READ showDownloadActions NOTIFY presentationChanged)
    Q_PROPERTY(bool hasTrailer READ hasTrailer NOTIFY presentationChanged)
    Q_PROPERTY(orvanel::VodDetailSectionsModel *sections READ sections CONSTANT)
    Q_PROPERTY(bool favorite READ favorite NOTIFY presentationChanged)
    Q_PROPERTY(qint64 resumePositionMs READ resumePositionMs NOTIFY presentationChanged)
    // "none", "queued", "downloading", "completed", "failed" or "cancelled"
    Q_PROPERTY(QString downloadState READ downloadState NOTIFY presentationChanged)
    Q_PROPERTY(double downloadProgress READ downloadProgress NOTIFY presentationChanged)
    Q_PROPERTY(QString downloadStatusText READ downloadStatusText NOTIFY presentationChanged)

public:
    // The date is written in the app language: it is written again when that changes.
    explicit VodDetailOverlayModel(QObject *parent = nullptr);

    DetailServices *services() const { return m_services; }
    void setServices(DetailServices *services);
    MovieDetailDialogHost *host() const { return m_host; }
    void setHost(MovieDetailDialogHost *host);
    int pageToken() const { return m_pageToken; }
    void setPageToken(int token);
    // Tests show a movie without a host.
    void setMovie(const Movie &movie);
    // A movie that replaced the series of a series dialog: that host's page `token`.
    Q_INVOKABLE void showSeriesDialogMoviePage(QObject *seriesHost, int token);

    QString title() const { return m_movie.name; }
    QString posterUrl() const { return m_presentation.artwork.posterUrl.value_or(QString()); }
    QString bannerUrl() const { return m_presentation.artwork.bannerUrl.value_or(QString()); }
    QString fallbackBannerUrl() const { return m_presentation.artwork.fallbackBannerUrl.value_or(QString()); }
    bool bannerFromPoster() const { return m_presentation.artwork.bannerFromPoster; }
    QString ambientSource() const { return m_ambientSource; }
    QString dateLabel() const;
    QString ratingLabel() const { return vodDetailRatingLabel(m_presentation.copy.rating); }
    QString duration() const { return m_presentation.copy.duration.value_or(QString()); }
    QString genre() const { return m_presentation.copy.genre.value_or(QString()); }
    QString synopsis() const { return m_presentation.copy.synopsis.value_or(QString()); }
    bool playEnabled() const;
    bool showQuickActions() const { return !m_playback.streamUrl.isEmpty(); }
    // The download buttons and status: with a stream to download, or a download of the title to
    // cancel or delete (another playlist's download has no stream here, but is still the
    // viewer's file).
    bool showDownloadActions() const { return showQuickActions() || m_download.has_value(); }
    bool favorite() const { return m_playback.favorite; }
    bool hasTrailer() const { return m_trailer.has_value() && m_trailer->hasValidKey(); }
    const std::optional<ResolvedYoutubeTrailer> &trailer() const { return m_trailer; }
    VodDetailSectionsModel *sections() const { return m_sections; }
    qint64 resumePositionMs() const { return m_playback.resumePositionMs; }
    QString downloadState() const;
    double downloadProgress() const;
    // Under the download buttons: progress, saved or failure text; empty for the other states.
    QString downloadStatusText() const;
    const VodDetailPresentation &presentation() const { return m_presentation; }
    const VodPlaybackInfo &playback() const { return m_playback; }

    // Closes the dialog (`closeRequested`), then plays the downloaded file or the stream.
    Q_INVOKABLE void play();
    Q_INVOKABLE void copyLink();
    Q_INVOKABLE void openInExternalPlayer();
    Q_INVOKABLE void toggleFavorite();
    // Opens the trailer's watch page in the browser.
    Q_INVOKABLE void openTrailer();
    // Downloading: cancel. Completed: nothing. Otherwise: start (again).
    Q_INVOKABLE void downloadTapped();
    Q_INVOKABLE void removeDownload();

Q_SIGNALS:
    void servicesChanged();
    void hostChanged();
    void presentationChanged();
    void closeRequested();

private:
    void _resolve();

    QPointer<DetailServices> m_services;
    QPointer<MovieDetailDialogHost> m_host;
    int m_pageToken = 0;
    Movie m_movie;
    bool m_hasMovie = false;
    VodDetailPresentation m_presentation;
    VodPlaybackInfo m_playback;
    std::optional<OfflineDownloadRecord> m_download;
    // The movie is another playlist's download: shown from its record alone.
    bool m_anotherPlaylists = false;
    // The playlist open when the movie was shown (known once the services are).
    std::optional<std::optional<QString>> m_openedUnder;
    // The title the page shows, fixed when it first resolves: a change of playlist while it is
    // open does not make it the next playlist's title of that id.
    std::optional<TitleIdentity> m_title;
    std::optional<ResolvedYoutubeTrailer> m_trailer;
    VodDetailSectionsModel *m_sections;
    VodAmbientSource m_ambient;
    QString m_ambientSource;
};

} // namespace orvanel
