#pragma once

// A downloaded copy plays from a file on this computer, which no receiver can fetch: a cast of
// it takes the playlist's stream of the same title instead, while the playlist it was
// downloaded from still offers it.

#include "core/models/title_identity.h"
#include "core/utils/clock.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class Scope;

// How long a cast waits for a catalog that is still loading (a refresh under way) before it
// tells that the title cannot be found.
inline constexpr Millis kCastDownloadCatalogWait {5000};

// The open playlist's stream of `title`, the title a played download is a copy of (its record's
// identity: a movie or an episode under the playlist it was downloaded from), in the container
// `ext`. The download cast is exactly the record of `title`; `name` names the title when no
// record does. None when no playlist is connected, when the title is another playlist's (ids
// name titles only within a playlist), when a title of no known playlist is not the open
// catalog's title of the id by its name, or when the catalog no longer lists the title (for an
// episode: its series) or is still loading after kCastDownloadCatalogWait on `clock`. An M3U
// episode's stream is the one its series' stored details name.
QCoro::Task<std::optional<QString>> castStreamForDownload(
    Scope &scope, TitleIdentity title, QString name, QString ext, Clock &clock = Clock::system());

} // namespace orvanel
