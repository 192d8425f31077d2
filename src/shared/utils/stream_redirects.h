#pragma once

// Resolves one HTTP redirect of a stream address before it is handed to an outside player,
// so the player receives the final address. The stream's own body is never downloaded.

#include "core/utils/clock.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace orvanel {

struct StreamRedirectTimeouts {
    Millis connect {4000}; // until the request is sent
    Millis head {4000}; // until the answer's head
    Millis drain {4000}; // reading and discarding a redirect's body
};

// One hop over a fresh connection: a 3xx answer with a Location gives that location resolved
// against `url` (relative ones allowed) when it is http or https; anything else, an error or a
// time-out gives `url` unchanged. Never throws.
QCoro::Task<QString> resolveStreamRedirects(
    QString url, Clock &clock = Clock::system(), StreamRedirectTimeouts timeouts = {});

} // namespace orvanel
