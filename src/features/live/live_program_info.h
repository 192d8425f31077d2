#pragma once

// What a channel's tile or guide row shows of its programmes: the current-programme line and
// the "Now" / "Next" blocks, from the channel's short guide when the EPG setting is on, else
// (and while the guide loads, failed or is empty) from the catalog's own current-programme
// text. Worked out when the guide or the setting changes, from the clock at that moment: there
// is no timer, so a progress bar shows the state of the last change.

#include "core/live/live_program_watch.h"
#include "features/live/live_screen_model.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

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
    explicit LiveProgramInfo(QObject *parent = nullptr);

    LiveServices *services() const { return m_services; }
    void setServices(LiveServices *services);
    qint64 streamId() const { return m_watch.streamId(); }
    void setStreamId(qint64 streamId);
    QString currentProgram() const { return m_watch.currentProgram(); }
    void setCurrentProgram(const QString &text);

    QString lineText() const { return m_watch.summary().lineText; }
    bool lineFromGuide() const { return m_watch.summary().lineFromGuide; }
    bool noGuideData() const { return m_watch.summary().noGuideData; }
    QString nowTitle() const { return m_watch.summary().nowTitle; }
    QString nowTime() const { return m_watch.summary().nowTime; }
    double nowProgress() const { return m_watch.summary().nowProgress; }
    bool hasNext() const { return m_watch.summary().hasNext; }
    QString nextTitle() const { return m_watch.summary().nextTitle; }
    QString nextTime() const { return m_watch.summary().nextTime; }

Q_SIGNALS:
    void inputsChanged();
    void changed();

private:
    QPointer<LiveServices> m_services;
    LiveProgramWatch m_watch;
};

} // namespace orvanel
