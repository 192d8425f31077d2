#pragma once

// The top bar's title: the episode line of the series queue while the route's series plays
// from it, else the title of what plays.

#include <QString>

#include <optional>

namespace orvanel {

struct SeriesPlaybackQueueState;

struct PlayerHeaderTitle {
    // "S2 E5 · Title" (or the title alone); empty when the queue gives no episode line.
    QString episodeLine;
    // The queue's trimmed series name, shown under the episode line.
    QString seriesName;

    bool operator==(const PlayerHeaderTitle &) const = default;
};

// The queue counts only for the route's series (`seriesId` given and equal), with entries;
// the entry at the current index, clamped into the list, gives the line when its trimmed
// title is not blank. Season and episode show only when both are at least 1.
PlayerHeaderTitle _playerHeaderTitle(
    const std::optional<SeriesPlaybackQueueState> &queue, const std::optional<qint64> &seriesId);

} // namespace orvanel
