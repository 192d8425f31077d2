/*
 * Holds the constructor of the playback arguments, which moves its by-value strings into the
 * members, so callers can hand over temporaries without a copy.
 */
#include "core/offline/offline_playback_args.h"

#include <utility>

namespace orvanel {

OfflinePlaybackArgs::OfflinePlaybackArgs(
    QString localPath, QString type, qint64 streamId, QString title, std::optional<QString> poster, qint64 resumeMs)
    : m_localPath(std::move(localPath)),
      m_type(std::move(type)),
      m_streamId(streamId),
      m_title(std::move(title)),
      m_poster(std::move(poster)),
      m_resumeMs(resumeMs)
{
}

} // namespace orvanel
