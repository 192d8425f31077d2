/*
 * Hands a row's inputs to its programme watch, whose callback comes back as the changed signal;
 * each setter stays silent when its value is the same.
 */
#include "features/player/trays/live_tray_program_info.h"

#include "features/player/player_screen_services.h"

namespace orvanel {

LiveTrayProgramInfo::LiveTrayProgramInfo(QObject *parent)
    : QObject(parent),
      m_watch(
          this, [this]() -> Scope * { return m_services ? &m_services->scope() : nullptr; },
          [this] { Q_EMIT changed(); })
{
}

void LiveTrayProgramInfo::setServices(PlayerScreenServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    // The watch's scope lambda reads m_services, so the new pointer must be stored before the
    // watch binds again.
    m_watch.bind();
    Q_EMIT inputsChanged();
}

void LiveTrayProgramInfo::setStreamId(qint64 streamId)
{
    if (m_watch.setStreamId(streamId))
        Q_EMIT inputsChanged();
}

void LiveTrayProgramInfo::setCurrentProgram(const QString &text)
{
    if (m_watch.setCurrentProgram(text))
        Q_EMIT inputsChanged();
}

} // namespace orvanel
