#pragma once

// One series pane of the detail dialog: what it shows, resolved again whenever a watched source
// answers, and its trailer action.

#include "core/models/series.h"
#include "series_detail_dialog_host.h"
#include "series_detail_presentation.h"
#include "series_detail_services.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace orvanel {

class SeriesDetailOverlayModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::SeriesDetailServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(orvanel::SeriesDetailDialogHost *host READ host WRITE setHost NOTIFY hostChanged)
    Q_PROPERTY(int pageToken READ pageToken WRITE setPageToken NOTIFY hostChanged)
    // "loading", "error" or "ready": which view the body shows.
    Q_PROPERTY(QString bodyKind READ bodyKind NOTIFY presentationChanged)
    Q_PROPERTY(QString title READ title NOTIFY presentationChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY presentationChanged)
    Q_PROPERTY(QString posterUrl READ posterUrl NOTIFY presentationChanged)
    Q_PROPERTY(QString bannerUrl READ bannerUrl NOTIFY presentationChanged)
    Q_PROPERTY(QString bannerFallbackUrl READ bannerFallbackUrl NOTIFY presentationChanged)
    Q_PROPERTY(bool bannerWithoutBackdrop READ bannerWithoutBackdrop NOTIFY presentationChanged)
    Q_PROPERTY(QString ambientSource READ ambientSource NOTIFY presentationChanged)
    Q_PROPERTY(QString dateLabel READ dateLabel NOTIFY presentationChanged)
    Q_PROPERTY(QString genre READ genre NOTIFY presentationChanged)
    Q_PROPERTY(QString rating READ rating NOTIFY presentationChanged)
    Q_PROPERTY(QString synopsis READ synopsis NOTIFY presentationChanged)
    Q_PROPERTY(bool hasTmdbId READ hasTmdbId NOTIFY presentationChanged)
    Q_PROPERTY(bool hasTrailer READ hasTrailer NOTIFY presentationChanged)
    Q_PROPERTY(bool trailerLoading READ trailerLoading NOTIFY presentationChanged)

public:
    explicit SeriesDetailOverlayModel(QObject *parent = nullptr);

    SeriesDetailServices *services() const { return m_services; }
    void setServices(SeriesDetailServices *services);
    SeriesDetailDialogHost *host() const { return m_host; }
    void setHost(SeriesDetailDialogHost *host);
    int pageToken() const { return m_pageToken; }
    void setPageToken(int token);
    // Tests show a series without a host.
    void setSeries(const Series &series);
    // A series that replaced the movie of a movie dialog: that host's page `token`.
    Q_INVOKABLE void showMovieDialogSeriesPage(QObject *movieHost, int token);
    const Series &series() const { return m_series; }
    // The show on screen: another playlist's when the pane lists it from that playlist's
    // downloads, else the show of the playlist open when it was shown. Its doors (history,
    // progress, favourite, downloads, other sources) act on this title alone.
    const TitleIdentity &shownTitle() const { return m_title; }

    QString bodyKind() const;
    QString title() const;
    QString errorMessage() const;
    QString posterUrl() const { return m_presentation.artwork.posterUrl.value_or(QString()); }
    QString bannerUrl() const { return m_presentation.artwork.bannerUrl.value_or(QString()); }
    QString bannerFallbackUrl() const { return m_presentation.artwork.bannerFallbackUrl.value_or(QString()); }
    bool bannerWithoutBackdrop() const { return m_presentation.artwork.bannerWithoutBackdrop; }
    // Empty while the details fail: the frame gets no tint.
    QString ambientSource() const;
    QString dateLabel() const;
    QString genre() const { return m_presentation.copy.genre.value_or(QString()); }
    QString rating() const { return m_presentation.copy.rating.value_or(QString()); }
    QString synopsis() const { return m_presentation.copy.synopsis.value_or(QString()); }
    bool hasTmdbId() const { return m_presentation.tmdbId && *m_presentation.tmdbId > 0; }
    bool hasTrailer() const;
    bool trailerLoading() const { return m_presentation.trailerLoading; }
    const SeriesDetailPresentation &presentation() const { return m_presentation; }
    const SeriesInfoState &seriesInfoState() const { return m_info; }
    // Whether the pane's episodes may play now: its dialog's generation is still the open one
    // (DetailDialogActions::entriesMayOpen); a pane outside a dialog may.
    bool entriesMayOpen() const;

    // Opens the trailer's page; a desktop that cannot open it gives "Could not open YouTube.".
    Q_INVOKABLE void openTrailer();

Q_SIGNALS:
    void servicesChanged();
    void hostChanged();
    void presentationChanged();
    void closeRequested();

private:
    void _resolve();

    QPointer<SeriesDetailServices> m_services;
    QPointer<SeriesDetailDialogHost> m_host;
    // The dialog the pane is shown in: its own series host, or the movie dialog it replaced.
    QPointer<DetailDialogActions> m_dialog;
    int m_pageToken = 0;
    Series m_series;
    bool m_hasSeries = false;
    // The playlist open when the show was shown (known once the services are).
    std::optional<std::optional<QString>> m_openedUnder;
    TitleIdentity m_title {std::nullopt, TitleKind::series, 0};
    SeriesInfoState m_info;
    SeriesDetailPresentation m_presentation;
    SeriesPaletteAmbientSource m_ambient;
    QString m_ambientSource;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

public:
    ~SeriesDetailOverlayModel() override { *m_alive = false; }
};

// The "Error: " line under "Series details could not load", with secrets scrubbed.
QString _seriesDetailErrorMessage(const QString &errorText);
// The month and year of a year-month-day release date in the app language; empty otherwise.
QString _seriesReleaseDateChip(const std::optional<QString> &releaseDate);

// A deferred section of the pane's body: built once more than 12 % of its placeholder shows,
// and then for good; nothing happens after the pane is gone.
class SeriesLazySectionGate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool built READ built NOTIFY builtChanged)

public:
    using QObject::QObject;
    bool built() const { return m_built; }
    Q_INVOKABLE void reportVisibleFraction(double fraction);
    Q_INVOKABLE void dispose() { m_disposed = true; }

Q_SIGNALS:
    void builtChanged();

private:
    bool m_built = false;
    bool m_disposed = false;
};

} // namespace orvanel
