#pragma once

// What one row or tile of the channel tray shows of its channel's programmes: the channel's
// short guide when the EPG setting is on (watched only while the row or tile exists, so only the
// channels near view ask for theirs), else the catalog's current-programme text. The progress
// is taken when the guide or the setting changes; no timer moves it.

#include "core/live/live_program_summary.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

class PlayerScreenServices;
class ProviderBase;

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
    explicit LiveTrayProgramInfo(QObject *parent = nullptr) : QObject(parent) { }

    PlayerScreenServices *services() const { return m_services; }
    void setServices(PlayerScreenServices *services);
    qint64 streamId() const { return m_streamId; }
    void setStreamId(qint64 streamId);
    QString currentProgram() const { return m_currentProgram; }
    void setCurrentProgram(const QString &text);

    bool guideLoading() const { return m_guideLoading; }
    const LiveProgramSummary &summary() const { return m_summary; }
    QString lineText() const { return m_summary.lineText; }
    bool lineFromGuide() const { return m_summary.lineFromGuide; }
    bool noGuideData() const { return m_summary.noGuideData; }
    QString nowTitle() const { return m_summary.nowTitle; }
    QString nowTime() const { return m_summary.nowTime; }
    double nowProgress() const { return m_summary.nowProgress; }
    bool hasNext() const { return m_summary.hasNext; }
    QString nextTitle() const { return m_summary.nextTitle; }
    QString nextTime() const { return m_summary.nextTime; }

Q_SIGNALS:
    void inputsChanged();
    void changed();

private:
    void bind();
    void recompute();

    QPointer<PlayerScreenServices> m_services;
    qint64 m_streamId = 0;
    QString m_currentProgram;
    QPointer<ProviderBase> m_guide;
    QList<QMetaObject::Connection> m_connections;
    bool m_guideLoading = false;
    LiveProgramSummary m_summary;
};

} // namespace orvanel
