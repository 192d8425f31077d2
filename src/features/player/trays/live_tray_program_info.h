#pragma once

// What one row or tile of the channel tray shows of its channel's programmes: the channel's
// short guide when the EPG setting is on (watched only while the row or tile exists, so only the
// channels near view ask for theirs), else the catalog's current-programme text. The progress
// is taken when the guide or the setting changes; no timer moves it.

#include "core/live/live_program_watch.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

class PlayerScreenServices;

class LiveTrayProgramInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::PlayerScreenServices *services READ services WRITE setServices NOTIFY inputsChanged)
    Q_PROPERTY(qint64 streamId READ streamId WRITE setStreamId NOTIFY inputsChanged)
    Q_PROPERTY(QString currentProgram READ currentProgram WRITE setCurrentProgram NOTIFY inputsChanged)
    // The guide is being read: the tile's line shows a tiny ring.
    Q_PROPERTY(bool guideLoading READ guideLoading NOTIFY changed)
    Q_PROPERTY(QString lineText READ lineText NOTIFY changed)
    Q_PROPERTY(bool lineFromGuide READ lineFromGuide NOTIFY changed)
    Q_PROPERTY(bool noGuideData READ noGuideData NOTIFY changed)
    Q_PROPERTY(QString nowTitle READ nowTitle NOTIFY changed)
    Q_PROPERTY(QString nowTime READ nowTime NOTIFY changed)
    Q_PROPERTY(double nowProgress READ nowProgress NOTIFY changed)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY changed)
    Q_PROPERTY(QString nextTitle READ nextTitle NOTIFY changed)
    Q_PROPERTY(QString nextTime READ nextTime NOTIFY changed)

public:
    explicit LiveTrayProgramInfo(QObject *parent = nullptr);

    PlayerScreenServices *services() const { return m_services; }
    void setServices(PlayerScreenServices *services);
    qint64 streamId() const { return m_watch.streamId(); }
    void setStreamId(qint64 streamId);
    QString currentProgram() const { return m_watch.currentProgram(); }
    void setCurrentProgram(const QString &text);

    bool guideLoading() const { return m_watch.guideLoading(); }
    const LiveProgramSummary &summary() const { return m_watch.summary(); }
    QString lineText() const { return summary().lineText; }
    bool lineFromGuide() const { return summary().lineFromGuide; }
    bool noGuideData() const { return summary().noGuideData; }
    QString nowTitle() const { return summary().nowTitle; }
    QString nowTime() const { return summary().nowTime; }
    double nowProgress() const { return summary().nowProgress; }
    bool hasNext() const { return summary().hasNext; }
    QString nextTitle() const { return summary().nextTitle; }
    QString nextTime() const { return summary().nextTime; }

Q_SIGNALS:
    void inputsChanged();
    void changed();

private:
    QPointer<PlayerScreenServices> m_services;
    LiveProgramWatch m_watch;
};

} // namespace orvanel
