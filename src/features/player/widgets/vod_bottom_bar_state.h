#pragma once

// The on-demand bottom bar's state: the shown position and duration (the cast's while
// casting, the resume point while interrupted, else the engine's), refreshed by the engine's
// events and a 200 ms ticker while it plays; the drag on the timeline; the previous and next
// episodes of the series queue; and which buttons the bar shows.

#include "core/utils/clock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

class PlayerScreenModel;
class PlaybackEngine;

// "0:00" below zero; "mm:ss" under an hour; "h:mm:ss" from an hour on.
QString formatVodTime(qint64 ms);
// What the pill draws: nothing without a duration, a 1.8 % stub until 1.2 % has played.
double vodTimelineVisualFraction(double sliderFraction, qint64 durationMs);

class VodBottomBarState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::PlayerScreenModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(bool scrubbing READ scrubbing NOTIFY changed)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    Q_PROPERTY(double visualFraction READ visualFraction NOTIFY changed)
    Q_PROPERTY(qint64 positionMs READ positionMs NOTIFY changed)
    Q_PROPERTY(qint64 durationMs READ durationMs NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)
    Q_PROPERTY(bool hasPreviousEpisode READ hasPreviousEpisode NOTIFY changed)
    Q_PROPERTY(bool hasNextEpisode READ hasNextEpisode NOTIFY changed)
    Q_PROPERTY(bool showEpisodeNav READ showEpisodeNav NOTIFY changed)
    Q_PROPERTY(bool showEpisodeTrayButton READ showEpisodeTrayButton NOTIFY changed)

public:
    static constexpr Millis kTick {200};

    explicit VodBottomBarState(QObject *parent = nullptr);

    PlayerScreenModel *model() const { return m_model; }
    void setModel(PlayerScreenModel *model);
    bool scrubbing() const { return m_scrubbing; }
    // The slider's fraction: the drag's while dragging, else the played one, within 0..1.
    double fraction() const;
    double visualFraction() const { return vodTimelineVisualFraction(fraction(), durationMs()); }
    qint64 positionMs() const;
    qint64 durationMs() const;
    QString timeText() const
    {
        return formatVodTime(positionMs()) + QStringLiteral(" / ") + formatVodTime(durationMs());
    }
    bool hasPreviousEpisode() const;
    bool hasNextEpisode() const;
    bool showEpisodeNav() const { return hasPreviousEpisode() || hasNextEpisode(); }
    bool showEpisodeTrayButton() const;

    Q_INVOKABLE void dragStart(double fraction);
    Q_INVOKABLE void dragChange(double fraction);
    Q_INVOKABLE void dragEnd(double fraction);
    Q_INVOKABLE void navigateAdjacentEpisode(bool back);
    // The episode's remembered position in the watch history, 0 without one.
    qint64 _resumeMsForSeriesStream(qint64 episodeId) const;

Q_SIGNALS:
    void modelChanged();
    void changed();

private:
    // The engine of the player state: follow it, forget a drag of the previous one.
    void attachEngine();
    void syncTick(bool playing);
    // The played position and duration before any drag.
    qint64 rawPositionMs() const;
    bool queueOfThisSeries() const;

    QPointer<PlayerScreenModel> m_model;
    QPointer<PlaybackEngine> m_engine;
    QMetaObject::Connection m_engineConnections[3];
    std::unique_ptr<ClockTimer> m_ticker;
    bool m_scrubbing = false;
    double m_scrubFraction = 0;
};

} // namespace orvanel
