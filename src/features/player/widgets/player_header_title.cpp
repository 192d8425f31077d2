/*
 * Picks the top bar's title lines from the series queue, returning an empty header when the queue
 * does not apply.
 */
#include "player_header_title.h"

#include "core/utils/text.h"
#include "shared/player/series_playback_queue.h"

#include <QCoreApplication>

#include <algorithm>

namespace orvanel {

PlayerHeaderTitle _playerHeaderTitle(
    const std::optional<SeriesPlaybackQueueState> &queue, const std::optional<qint64> &seriesId)
{
    // The empty check must come before the clamp below, whose upper bound would otherwise be -1,
    // less than its lower bound. With three entries, an index of 7 becomes 2.
    if (!seriesId || !queue || queue->seriesId != *seriesId || queue->entries.isEmpty())
        return {};
    const qsizetype index = std::clamp<qsizetype>(queue->currentIndex, 0, queue->entries.size() - 1);
    const SeriesEpisodeQueueEntry &entry = queue->entries.at(index);
    const QString title = trimUnicode(entry.title);
    if (title.isEmpty())
        return {};
    PlayerHeaderTitle header;
    if (entry.displaySeason >= 1 && entry.displayEpisode >= 1) {
        // The three-string arg call substitutes in one pass, so a title that itself contains "%1"
        // is left intact.
        header.episodeLine
            = QCoreApplication::translate("PlayerHeaderTitle", "S%1 E%2 \u00B7 %3")
                  .arg(QString::number(entry.displaySeason), QString::number(entry.displayEpisode), title);
    } else {
        header.episodeLine = title;
    }
    header.seriesName = trimUnicode(queue->seriesName);
    return header;
}

} // namespace orvanel
