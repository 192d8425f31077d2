#pragma once

// The state of one movie tile of the grid: the poster shown now, and the official artwork asked
// once the tile has stayed more than 6 % visible for 180 ms, once per tile and movie. An
// answer for a tile that meanwhile shows another movie is dropped; a tile given another movie
// starts over with that movie's initial poster. It also reads the two download values the
// tile shows (progress, local poster) and the card menu's extension.

#include "core/models/movie.h"
#include "core/utils/clock.h"
#include "movie_grid_model.h"
#include "vod_services.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class OfflineDownloadsNotifier;

class MovieTileState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::VodServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(orvanel::MovieGridModel *grid READ grid WRITE setGrid NOTIFY gridChanged)
    Q_PROPERTY(int row READ row WRITE setRow NOTIFY rowChanged)
    Q_PROPERTY(QString posterUrl READ posterUrlText NOTIFY posterUrlChanged)
    Q_PROPERTY(QString title READ title NOTIFY movieChanged)
    Q_PROPERTY(qint64 streamId READ streamId NOTIFY movieChanged)
    Q_PROPERTY(QString containerExtension READ containerExtension NOTIFY movieChanged)
    Q_PROPERTY(bool tileVisible READ isTileVisible NOTIFY tileVisibleChanged)
    Q_PROPERTY(bool downloading READ isDownloading NOTIFY downloadChanged)
    Q_PROPERTY(double downloadProgress READ downloadProgress NOTIFY downloadChanged)
    Q_PROPERTY(QString localPosterPath READ localPosterPath NOTIFY downloadChanged)

public:
    static constexpr double kVisibleThreshold = 0.06;
    static constexpr Millis kArtworkDelay {180};

    explicit MovieTileState(QObject *parent = nullptr);
    ~MovieTileState() override;

    VodServices *services() const { return m_services; }
    void setServices(VodServices *services);
    MovieGridModel *grid() const { return m_grid; }
    void setGrid(MovieGridModel *grid);
    int row() const { return m_row; }
    void setRow(int row);

    const std::optional<QString> &posterUrl() const { return m_posterUrl; }
    QString posterUrlText() const { return m_posterUrl.value_or(QString()); }
    QString title() const { return m_movie.name; }
    qint64 streamId() const { return m_movie.streamId; }
    // The movie's extension, "mp4" when it has none (what the card menu offers).
    QString containerExtension() const;
    bool isTileVisible() const { return m_visible; }
    bool artworkRequested() const { return m_requested; }
    bool timerRunning() const { return m_timer && m_timer->isActive(); }
    bool isDownloading() const { return m_downloading; }
    double downloadProgress() const { return m_progress; }
    QString localPosterPath() const { return m_localPoster; }

    // What the visibility detector reports.
    Q_INVOKABLE void setVisibleFraction(double fraction);
    // Tap: the detail dialog over an unmodifiable copy of the grid's list, at this row.
    Q_INVOKABLE void open();
    // The catalog generation key of the grid's titles (the card menu's); empty when unstamped.
    Q_INVOKABLE QString catalogKey() const;
    Q_INVOKABLE void hoverEnter();
    Q_INVOKABLE void hoverExit();

Q_SIGNALS:
    void servicesChanged();
    void gridChanged();
    void rowChanged();
    void posterUrlChanged();
    void movieChanged();
    void tileVisibleChanged();
    void downloadChanged();

private:
    void reload();
    void _requestOfficialArtwork();
    static QCoro::Task<> fetchOfficial(QPointer<MovieTileState> self, VodServices *services, Movie movie);
    void readDownloads();
    void setVisible(bool visible);

    QPointer<VodServices> m_services;
    QPointer<MovieGridModel> m_grid;
    int m_row = -1;
    Movie m_movie;
    bool m_hasMovie = false;
    std::optional<QString> m_posterUrl;
    bool m_requested = false;
    bool m_visible = false;
    std::unique_ptr<ClockTimer> m_timer;
    bool m_downloading = false;
    double m_progress = 0.0;
    QString m_localPoster;
    QPointer<OfflineDownloadsNotifier> m_downloads;
    QMetaObject::Connection m_downloadsConnection;
};

} // namespace orvanel
