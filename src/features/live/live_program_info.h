#pragma once

// What a channel's tile or guide row shows of its programmes: the current-programme line and
// the "Now" / "Next" blocks, from the channel's short guide when the EPG setting is on, else
// (and while the guide loads, failed or is empty) from the catalog's own current-programme
// text. Worked out when the guide or the setting changes, from the clock at that moment: there
// is no timer, so a progress bar shows the state of the last change.

#include "features/live/live_screen_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

namespace orvanel {

class ProviderBase;

class LiveProgramInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::LiveServices *services READ services WRITE setServices NOTIFY inputsChanged)
    Q_PROPERTY(qint64 streamId READ streamId WRITE setStreamId NOTIFY inputsChanged)
    Q_PROPERTY(QString currentProgram READ currentProgram WRITE setCurrentProgram NOTIFY inputsChanged)
    // The line under the name; empty when there is nothing to show.
    Q_PROPERTY(QString lineText READ lineText NOTIFY changed)
    // Whether the line is a guide title (muted colour) rather than the catalog's text (dim).
    Q_PROPERTY(bool lineFromGuide READ lineFromGuide NOTIFY changed)
    // No guide and no catalog text: the "Now" block reads "No guide data", muted.
    Q_PROPERTY(bool noGuideData READ noGuideData NOTIFY changed)
    Q_PROPERTY(QString nowTitle READ nowTitle NOTIFY changed)
    Q_PROPERTY(QString nowTime READ nowTime NOTIFY changed)
    // 0..1, or -1 without a bar.
    Q_PROPERTY(double nowProgress READ nowProgress NOTIFY changed)
    Q_PROPERTY(bool hasNext READ hasNext NOTIFY changed)
    Q_PROPERTY(QString nextTitle READ nextTitle NOTIFY changed)
    Q_PROPERTY(QString nextTime READ nextTime NOTIFY changed)

public:
    explicit LiveProgramInfo(QObject *parent = nullptr) : QObject(parent) { }

    LiveServices *services() const { return m_services; }
    void setServices(LiveServices *services);
    qint64 streamId() const { return m_streamId; }
    void setStreamId(qint64 streamId);
    QString currentProgram() const { return m_currentProgram; }
    void setCurrentProgram(const QString &text);

    QString lineText() const { return m_lineText; }
    bool lineFromGuide() const { return m_lineFromGuide; }
    bool noGuideData() const { return m_noGuideData; }
    QString nowTitle() const { return m_nowTitle; }
    QString nowTime() const { return m_nowTime; }
    double nowProgress() const { return m_nowProgress; }
    bool hasNext() const { return m_hasNext; }
    QString nextTitle() const { return m_nextTitle; }
    QString nextTime() const { return m_nextTime; }

Q_SIGNALS:
    void inputsChanged();
    void changed();

private:
    void bind();
    void recompute();

    QPointer<LiveServices> m_services;
    qint64 m_streamId = 0;
    QString m_currentProgram;
    QPointer<ProviderBase> m_guide;
    QList<QMetaObject::Connection> m_connections;

    QString m_lineText;
    bool m_lineFromGuide = false;
    bool m_noGuideData = true;
    QString m_nowTitle;
    QString m_nowTime;
    double m_nowProgress = -1;
    bool m_hasNext = false;
    QString m_nextTitle;
    QString m_nextTime;
};

} // namespace orvanel
