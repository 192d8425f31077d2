#pragma once

// Which playlist a credential names, the same on every device that holds it: a digest of its
// kind, address and account name, never of its password. What was written under one playlist
// (a download, a history entry) carries it, so another playlist's ids are never read as its own.

#include "core/models/credential.h"

#include <QString>

namespace orvanel {

QString playlistIdentity(const Credential &credential);

} // namespace orvanel
