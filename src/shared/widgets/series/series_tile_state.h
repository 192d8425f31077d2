#pragma once

// The state of one series tile: the cover shown, improved once the tile has been more than 6 %
// visible (the provider's and the official cover, the first usable one kept; a TMDB cover is
// never replaced), one request for another copy's cover after a failing non-TMDB cover, the
// download values the tile shows, and the tap that opens the detail. An answer for a tile that
// meanwhile shows another series is dropped; another series starts the tile over.

#include "core/models/series.h"
#include "core/offline/offline_downloads.h"
#include "series_grid_model.h"
#include "series_services.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

// The two download values of a series tile: the mean progress of its running episode
// downloads, and the poster file of its first completed episode that has one. Only the
// episodes of this show count (offlineDownloadPairsWithShow under `openPlaylist`): another
// playlist's show under the same id is not this one.
struct SeriesTileDownloads {
    bool downloading = false;
    double progress = 0.0;
    QString localPoster;
    bool operator==(const SeriesTileDownloads &) const = default;
};
SeriesTileDownloads seriesTileDownloads(
    const QList<OfflineDownloadRecord> &records, const Series &series, const std::optional<QString> &openPlaylist);

class SeriesTileState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::SeriesServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(orvanel::SeriesGridModel *grid READ grid WRITE setGrid NOTIFY gridChanged)
    Q_PROPERTY(int row READ row WRITE setRow NOTIFY rowChanged)
    Q_PROPERTY(QString coverUrl READ coverUrlText NOTIFY coverChanged)
    Q_PROPERTY(QString title READ title NOTIFY seriesChanged)
    Q_PROPERTY(qint64 seriesId READ seriesId NOTIFY seriesChanged)
    Q_PROPERTY(bool tileVisible READ isTileVisible NOTIFY tileVisibleChanged)
    Q_PROPERTY(bool downloading READ isDownloading NOTIFY downloadChanged)
    Q_PROPERTY(double downloadProgress READ downloadProgress NOTIFY downloadChanged)
    Q_PROPERTY(QString localPosterPath READ localPosterPath NOTIFY downloadChanged)

public:
    static constexpr double kVisibleThreshold = 0.06;

    explicit SeriesTileState(QObject *parent = nullptr);
    ~SeriesTileState() override;

    SeriesServices *services() const { return m_services; }
    void setServices(SeriesServices *services);
    SeriesGridModel *grid() const { return m_grid; }
    void setGrid(SeriesGridModel *grid);
    int row() const { return m_row; }
    void setRow(int row);

    // The cover the tile keeps (`_coverUrl`) and the one it shows.
    const std::optional<QString> &keptCover() const { return m_coverUrl; }
    std::optional<QString> shownCover() const;
    QString coverUrlText() const { return shownCover().value_or(QString()); }
    QString title() const { return m_series.name; }
    qint64 seriesId() const { return m_series.seriesId; }
    bool isTileVisible() const { return m_visible; }
    bool resolutionStarted() const { return m_resolving; }
    bool variantRequested() const { return m_variantRequested; }
    bool isDownloading() const { return m_downloads.downloading; }
    double downloadProgress() const { return m_downloads.progress; }
    QString localPosterPath() const { return m_downloads.localPoster; }

    // What the visibility detector reports.
    Q_INVOKABLE void setVisibleFraction(double fraction);
    // The cover at `url` failed to load.
    Q_INVOKABLE void _onCoverError(const QString &url);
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
    void coverChanged();
    void seriesChanged();
    void tileVisibleChanged();
    void downloadChanged();

private:
    void reload();
    void _onBecameVisible();
    void _requestVariantCoverFallback();
    void readDownloads();
    void setKeptCover(std::optional<QString> url);
    static QCoro::Task<> resolve(QPointer<SeriesTileState> self, Series series, bool wantProvider);
    static QCoro::Task<std::optional<QString>> lookup(
        QPointer<SeriesTileState> self, std::int64_t seriesId, bool official, QCoro::Task<std::optional<QString>> task);
    static QCoro::Task<> fetchVariant(QPointer<SeriesTileState> self, Series series);
    bool shows(std::int64_t seriesId) const { return m_hasSeries && m_series.seriesId == seriesId; }

    QPointer<SeriesServices> m_services;
    QPointer<SeriesGridModel> m_grid;
    int m_row = -1;
    Series m_series;
    bool m_hasSeries = false;
    std::optional<QString> m_coverUrl;
    std::optional<QString> m_officialCover;
    std::optional<QString> m_providerCover;
    bool m_visible = false;
    bool m_resolving = false;
    bool m_variantRequested = false;
    SeriesTileDownloads m_downloads;
    QPointer<OfflineDownloadsNotifier> m_downloadsNotifier;
    QMetaObject::Connection m_downloadsConnection;
};

} // namespace orvanel
