#pragma once

// The programme summary of one channel, kept current for a tile's or a tray row's info object:
// follows the EPG setting and, while it is on, the channel's short guide, and works the summary
// out again when either changes (from the clock at that moment; no timer moves it).

#include "core/live/live_program_summary.h"

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <functional>

class QObject;

namespace orvanel {

class ProviderBase;
class Scope;

class LiveProgramWatch {
public:
    // `context` holds the connections; `scope` is asked at each bind and recompute (none: no
    // guide, the system clock); `changed` runs after each recompute.
    LiveProgramWatch(QObject *context, std::function<Scope *()> scope, std::function<void()> changed);
    ~LiveProgramWatch();
    LiveProgramWatch(const LiveProgramWatch &) = delete;
    LiveProgramWatch &operator=(const LiveProgramWatch &) = delete;

    qint64 streamId() const { return m_streamId; }
    // False when unchanged; otherwise the guide is followed anew.
    bool setStreamId(qint64 streamId);
    QString currentProgram() const { return m_currentProgram; }
    // False when unchanged; otherwise the summary is worked out again.
    bool setCurrentProgram(const QString &text);
    // Follows the setting and the guide again (the scope changed).
    void bind();

    const LiveProgramSummary &summary() const { return m_summary; }
    // The guide is being read.
    bool guideLoading() const { return m_guideLoading; }

private:
    void recompute();
    void disconnectAll();

    QObject *m_context;
    std::function<Scope *()> m_scope;
    std::function<void()> m_changed;
    qint64 m_streamId = 0;
    QString m_currentProgram;
    QPointer<ProviderBase> m_guide;
    QList<QMetaObject::Connection> m_connections;
    bool m_guideLoading = false;
    LiveProgramSummary m_summary;
};

} // namespace orvanel
