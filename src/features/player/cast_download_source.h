#pragma once

// A downloaded copy plays from a file on this computer, which no receiver can fetch: a cast of
// it takes the playlist's stream of the same title instead, while the playlist it was
// downloaded from still offers it.

#include "core/utils/clock.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class Scope;

// How long a cast waits for a catalog that is still loading (a refresh under way) before it
// tells that the title cannot be found.
inline constexpr Millis kCastDownloadCatalogWait {5000};

// The playlist's stream of the movie (`type` "movie", its stream id) or of the episode
// ("series", the episode id) in the container `ext`. None when no playlist is connected, when
// the download came from another playlist than the connected one (ids name titles only within
// a playlist), or when the catalog no longer lists the title (for an episode: its series) or
// is still loading after kCastDownloadCatalogWait on `clock`. An M3U episode's stream is the
// one its series' stored details name.
QCoro::Task<std::optional<QString>> castStreamForDownload(
    Scope &scope, QString type, qint64 streamId, QString ext, Clock &clock = Clock::system());

} // namespace orvanel
