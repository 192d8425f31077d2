#pragma once

// The titles a history entry names, as identities: its own (the film, the episode, the channel)
// and, for an episode, its show's. Both carry the playlist the entry was written under ("playlist"),
// none for an entry written before entries carried one.

#include "core/models/title_identity.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace orvanel {

// The entry's "playlist" trimmed; none when absent or blank.
std::optional<QString> historyEntryPlaylist(const QVariantMap &entry);
// Its film ("movie"), episode ("series": the episode id) or channel ("live"; any other type too).
TitleIdentity historyEntryTitle(const QVariantMap &entry);
// An episode's show (its "seriesId"); for any other entry, its own title.
TitleIdentity historyEntryShow(const QVariantMap &entry);

// How the entry's title (its show's, for an episode) compares with the title of the same kind
// and id in the playlist `open`.
TitleMatch historyEntryInPlaylist(const QVariantMap &entry, const std::optional<QString> &open);

// The entries that may be titles of the playlist `open`: those written under it and those that
// name none (the title decides for them, as before); never another playlist's.
QList<QVariantMap> historyEntriesOfPlaylist(const QList<QVariantMap> &entries, const std::optional<QString> &open);

} // namespace orvanel
