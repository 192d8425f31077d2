/*
 * Builds the player's state record and derives a changed one from it. The constructor takes over
 * its arguments and raises a negative selected index to 0, but does not compare the index with the
 * number of options.
 */
#include "features/player/player_state.h"

#include <utility>

namespace orvanel {

PlayerState::PlayerState(PlaybackEngine *engine, QString type, qint64 streamId, QString ext, QString title,
    std::optional<QString> poster, QString url, std::optional<qint64> seriesId,
    QList<PlaybackSourceOption> sourceOptions, int selectedSourceIndex)
    : m_engine(engine),
      m_type(std::move(type)),
      m_streamId(streamId),
      m_ext(std::move(ext)),
      m_title(std::move(title)),
      m_poster(std::move(poster)),
      m_url(std::move(url)),
      m_seriesId(seriesId),
      m_sourceOptions(std::move(sourceOptions)),
      m_selectedSourceIndex(selectedSourceIndex < 0 ? 0 : selectedSourceIndex)
{
}

// Goes through the constructor, so -1 becomes 0 here too; this object stays unchanged.
PlayerState PlayerState::copyWith(QList<PlaybackSourceOption> sourceOptions, int selectedSourceIndex) const
{
    return PlayerState(m_engine, m_type, m_streamId, m_ext, m_title, m_poster, m_url, m_seriesId,
        std::move(sourceOptions), selectedSourceIndex);
}

} // namespace orvanel
