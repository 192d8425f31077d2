#pragma once

// Details fetched for one id (a film's or a show's info) belong to the playlist they were asked
// of: another playlist may name another title by the same id.

#include <QString>

namespace orvanel {

class ProviderBase;
class Scope;

// Lets go of the provider kept under `key` when the playlist or the profile changes: it is not
// run again (that would ask the new provider for an id of the old playlist); the next reader
// makes a new one.
void forgetOnPlaylistChange(Scope &scope, const QString &key, ProviderBase *provider);

} // namespace orvanel
