#pragma once

// The series episode tray's state: the queue's entries grouped by catalog season (lowest
// first, queue order inside), the season shown (the viewer's pick while the tray is open, else
// the playing episode's, else the first), the cards of that season numbered from 1 with the
// playing one marked. A card's synopsis and thumbnail come from `SeriesEpisodeTrayCardInfo`,
// which reads TMDB for that card only.

#include "shared/player/series_playback_queue.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <cstdint>
#include <optional>

namespace orvanel {

class PlayerScreenServices;
class ProviderBase;

struct SeriesTraySeasonGroup {
    int season = 0;
    QList<int> positions; // in the queue's entries, queue order
    bool operator==(const SeriesTraySeasonGroup &) const = default;
};

QList<SeriesTraySeasonGroup> seriesEpisodeTraySeasonGroups(const QList<SeriesEpisodeQueueEntry> &entries);
// The catalog season of the first entry matching the playing episode; none when none matches.
std::optional<int> seriesEpisodeTrayCurrentSeason(
    const QList<SeriesEpisodeQueueEntry> &entries, const QString &currentEpisodeId);
// None with a single group; else the pick, the current season or the first group's, whichever a
// group has first.
std::optional<int> selectedSeasonForTray(
    const QList<SeriesTraySeasonGroup> &groups, std::optional<int> picked, std::optional<int> current);
// The TMDB still, else the entry's still or the series poster when it is an http(s) address;
// empty for the fallback.
QString seriesEpisodeTrayThumbnail(const std::optional<QString> &tmdbStill, const std::optional<QString> &entryStill,
    const std::optional<QString> &poster);

class SeriesEpisodeTrayModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::PlayerScreenServices *services READ services WRITE setServices NOTIFY servicesChanged)
    // The player route's id.
    Q_PROPERTY(QString currentEpisodeId READ currentEpisodeId WRITE setCurrentEpisodeId NOTIFY changed)
    Q_PROPERTY(bool hasQueue READ hasQueue NOTIFY changed)
    Q_PROPERTY(QString seriesName READ seriesName NOTIFY changed)
    Q_PROPERTY(QString posterUrl READ posterUrl NOTIFY changed)
    // The season numbers of the pills, ascending; empty when the queue spans one season.
    Q_PROPERTY(QVariantList seasons READ seasons NOTIFY changed)
    // -1 when every entry is shown.
    Q_PROPERTY(int shownSeason READ shownSeason NOTIFY changed)
    // [{position, number, episodeId, title, synopsis, stillUrl, episode, season, seriesTmdbId, playing}]
    Q_PROPERTY(QVariantList episodes READ episodes NOTIFY changed)
    // The playing card's place in the shown list, -1 when not there.
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)

public:
    explicit SeriesEpisodeTrayModel(QObject *parent = nullptr) : QObject(parent) { }

    PlayerScreenServices *services() const { return m_services; }
    void setServices(PlayerScreenServices *services);
    QString currentEpisodeId() const { return m_currentEpisodeId; }
    void setCurrentEpisodeId(const QString &id);
    bool hasQueue() const { return m_hasQueue; }
    QString seriesName() const { return m_seriesName; }
    QString posterUrl() const { return m_posterUrl; }
    QVariantList seasons() const { return m_seasons; }
    int shownSeason() const { return m_shownSeason.value_or(-1); }
    QVariantList episodes() const { return m_episodes; }
    int currentIndex() const { return m_currentIndex; }

    // A pill's click; the same season again changes nothing.
    Q_INVOKABLE void selectSeason(int season);

Q_SIGNALS:
    void servicesChanged();
    void changed();

private:
    void rebuild();

    QPointer<PlayerScreenServices> m_services;
    QMetaObject::Connection m_queueConnection;
    QString m_currentEpisodeId;
    std::optional<int> m_picked;

    bool m_hasQueue = false;
    QString m_seriesName;
    QString m_posterUrl;
    QVariantList m_seasons;
    std::optional<int> m_shownSeason;
    QVariantList m_episodes;
    int m_currentIndex = -1;
};

// One card's synopsis and thumbnail: the entry's own, bettered by TMDB's episode overview and
// still once the series' TMDB id and the episode's media are known; a failed lookup leaves the
// catalog's in place.
class SeriesEpisodeTrayCardInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::PlayerScreenServices *services READ services WRITE setServices NOTIFY inputsChanged)
    Q_PROPERTY(QVariantMap entry READ entry WRITE setEntry NOTIFY inputsChanged)
    Q_PROPERTY(QString seriesName READ seriesName WRITE setSeriesName NOTIFY inputsChanged)
    Q_PROPERTY(QString posterUrl READ posterUrl WRITE setPosterUrl NOTIFY inputsChanged)
    Q_PROPERTY(QString synopsis READ synopsis NOTIFY changed)
    // Empty: the fallback box.
    Q_PROPERTY(QString thumbnail READ thumbnail NOTIFY changed)

public:
    explicit SeriesEpisodeTrayCardInfo(QObject *parent = nullptr) : QObject(parent) { }

    PlayerScreenServices *services() const { return m_services; }
    void setServices(PlayerScreenServices *services);
    QVariantMap entry() const { return m_entry; }
    void setEntry(const QVariantMap &entry);
    QString seriesName() const { return m_seriesName; }
    void setSeriesName(const QString &name);
    QString posterUrl() const { return m_posterUrl; }
    void setPosterUrl(const QString &url);
    QString synopsis() const { return m_synopsis; }
    QString thumbnail() const { return m_thumbnail; }

Q_SIGNALS:
    void inputsChanged();
    void changed();

private:
    void bind();
    void recompute();

    QPointer<PlayerScreenServices> m_services;
    QVariantMap m_entry;
    QString m_seriesName;
    QString m_posterUrl;
    QList<QMetaObject::Connection> m_connections;
    QPointer<ProviderBase> m_tvId;
    QPointer<ProviderBase> m_media;
    QString m_synopsis;
    QString m_thumbnail;
};

} // namespace orvanel
