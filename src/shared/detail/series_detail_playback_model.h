#pragma once

// The playing part of a series pane: the seasons and the shown season's episode cards, the
// Play or Resume button with its quick actions and downloads, and what each of them starts.
// It follows its pane: the details, the services and the watched sources.

#include "series_detail_overlay_model.h"
#include "series_detail_playback.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

class SeriesDetailPlaybackModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::SeriesDetailOverlayModel *pane READ pane WRITE setPane NOTIFY paneChanged)
    // [{label, number}] in the details' order.
    Q_PROPERTY(QVariantList seasons READ seasons NOTIFY changed)
    Q_PROPERTY(int selectedSeasonIndex READ selectedSeasonIndex NOTIFY changed)
    Q_PROPERTY(int shownSeasonNumber READ shownSeasonNumber NOTIFY changed)
    // The shown season's cards: {heading, duration, synopsis, synopsisLoading, pictures,
    // placeholder, showDownload, downloadIcon, downloadSvg, downloadCompleted}.
    Q_PROPERTY(QVariantList episodes READ episodes NOTIFY changed)
    Q_PROPERTY(bool hasCluster READ hasCluster NOTIFY changed)
    Q_PROPERTY(QString playLabel READ playLabel NOTIFY changed)
    Q_PROPERTY(bool playEnabled READ playEnabled NOTIFY changed)
    Q_PROPERTY(bool showLinkActions READ showLinkActions NOTIFY changed)
    Q_PROPERTY(bool favorite READ favorite NOTIFY changed)
    // Whether the show can be a favourite here (the heart is shown).
    Q_PROPERTY(bool favoriteAvailable READ favoriteAvailable NOTIFY changed)
    Q_PROPERTY(bool hasHistory READ hasHistory NOTIFY changed)
    Q_PROPERTY(QString downloadLabel READ downloadLabel NOTIFY changed)
    Q_PROPERTY(QString downloadIcon READ downloadIcon NOTIFY changed)
    Q_PROPERTY(QString downloadSvg READ downloadSvg NOTIFY changed)
    Q_PROPERTY(bool downloadCompleted READ downloadCompleted NOTIFY changed)
    // "none", "downloading", "failed", "completed" or "other".
    Q_PROPERTY(QString downloadState READ downloadState NOTIFY changed)
    Q_PROPERTY(double downloadProgress READ downloadProgress NOTIFY changed)
    Q_PROPERTY(QString downloadStatusText READ downloadStatusText NOTIFY changed)
    // The label of the hovered quick action, for the caption.
    Q_PROPERTY(QString activeLabel READ activeLabel NOTIFY activeLabelChanged)

public:
    explicit SeriesDetailPlaybackModel(QObject *parent = nullptr);

    SeriesDetailOverlayModel *pane() const { return m_pane; }
    void setPane(SeriesDetailOverlayModel *pane);

    QVariantList seasons() const;
    int selectedSeasonIndex() const;
    int shownSeasonNumber() const;
    QVariantList episodes() const;
    bool hasCluster() const { return m_info && (m_first || m_playback.isResume); }
    QString playLabel() const;
    bool playEnabled() const;
    bool showLinkActions() const { return !m_linkUrl.isEmpty(); }
    bool favorite() const { return m_playback.isFavorite; }
    bool favoriteAvailable() const { return m_favoriteAvailable; }
    bool hasHistory() const { return m_playback.hasHistory; }
    QString downloadLabel() const { return _downloadLabel(m_playback.download); }
    QString downloadIcon() const { return _downloadIcon(m_playback.download); }
    QString downloadSvg() const { return _downloadSvgAsset(m_playback.download); }
    bool downloadCompleted() const { return m_playback.download && m_playback.download->isCompleted(); }
    QString downloadState() const;
    double downloadProgress() const;
    QString downloadStatusText() const;
    QString activeLabel() const { return m_activeLabel; }
    const SeriesPlaybackInfo &playback() const { return m_playback; }
    QString linkUrl() const { return m_linkUrl; }

    Q_INVOKABLE void selectSeason(int index);
    // Closes the dialog, then plays the downloaded file or the stream with the series queue.
    Q_INVOKABLE void play();
    // The same for the card at `index` of the shown season.
    Q_INVOKABLE void playEpisode(int index);
    Q_INVOKABLE void copyLink();
    Q_INVOKABLE void openInExternalPlayer();
    Q_INVOKABLE void toggleFavorite();
    Q_INVOKABLE void downloadTapped();
    Q_INVOKABLE void removeDownload();
    Q_INVOKABLE void episodeDownloadTapped(int index);
    Q_INVOKABLE void removeEpisodeDownload(int index);
    // Clears the watch progress of every copy of the show, then says "Series progress cleared".
    Q_INVOKABLE void clearProgress();
    Q_INVOKABLE void setActiveAction(const QString &label, bool hovered);
    // Whole synopsis lines that fit the room left on a card.
    Q_INVOKABLE int synopsisLines(double remainingHeight, bool tmdbLoading) const
    {
        return _episodeSynopsisLines(remainingHeight, tmdbLoading);
    }

    static QString _downloadLabel(const std::optional<OfflineDownloadRecord> &record);
    static QString _downloadIcon(const std::optional<OfflineDownloadRecord> &record);
    static QString _downloadSvgAsset(const std::optional<OfflineDownloadRecord> &record);

Q_SIGNALS:
    void paneChanged();
    void changed();
    void activeLabelChanged();

private:
    void _resolve();
    const Season *_shownSeason() const;
    void _startDownload(std::int64_t episodeId, std::int64_t seriesId, const QString &title, const QString &extension,
        const QString &url);
    void _closeThen(std::function<void()> action);

    QPointer<SeriesDetailOverlayModel> m_pane;
    int m_selectedSeasonIndex = 0;
    std::optional<SeriesInfo> m_info;
    std::optional<Episode> m_first;
    SeriesPlaybackInfo m_playback;
    QString m_linkUrl;
    QList<EpisodeCardPresentation> m_cards;
    QList<Episode> m_cardEpisodes;
    QList<QStringList> m_cardPictures;
    QList<EpisodeCardSynopsis> m_cardSynopses;
    QList<QString> m_cardLinks;
    TitleIdentity m_show {std::nullopt, TitleKind::series, 0};
    QSet<qint64> m_group;
    bool m_favoriteAvailable = false;
    QString m_activeLabel;
};

} // namespace orvanel
