/*
 * Connects a channel's inputs to a LiveProgramWatch, which gets the scope through one callback and
 * reports new results through another that emits changed().
 */
#include "features/live/live_program_info.h"

#include "features/live/live_screen_model.h"

namespace orvanel {

LiveProgramInfo::LiveProgramInfo(QObject *parent)
    : QObject(parent),
      m_watch(
          this, [this]() -> Scope * { return m_services ? &m_services->scope() : nullptr; },
          [this] { Q_EMIT changed(); })
{
}

void LiveProgramInfo::setServices(LiveServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    // The scope callback reads m_services, so the new pointer has to be stored before binding.
    m_watch.bind();
    Q_EMIT inputsChanged();
}

void LiveProgramInfo::setStreamId(qint64 streamId)
{
    if (m_watch.setStreamId(streamId))
        Q_EMIT inputsChanged();
}

void LiveProgramInfo::setCurrentProgram(const QString &text)
{
    if (m_watch.setCurrentProgram(text))
        Q_EMIT inputsChanged();
}

} // namespace orvanel
