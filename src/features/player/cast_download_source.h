#pragma once

// A downloaded copy plays from a file on this computer, which no receiver can fetch: a cast of
// it takes the playlist's stream of the same title instead, while the playlist still offers it.

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class Scope;

// The playlist's stream of the movie (`type` "movie", its stream id) or of the episode
// ("series", the episode id) in the container `ext`; none when no playlist is connected or
// its catalog no longer lists the title (for an episode: its series).
QCoro::Task<std::optional<QString>> castStreamForDownload(Scope &scope, QString type, qint64 streamId, QString ext);

} // namespace orvanel
