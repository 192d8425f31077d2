#pragma once

// TMDB's credit lists: the "cast" array of a credits reply and the cast cards read from it.

#include "core/utils/json.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <optional>

namespace orvanel {

// The first `cap` object entries of the reply's "cast" array. An entry that is not an object is
// skipped and does not count toward the cap: one bad entry must not cost the rest of the cast.
// No "cast" (or null) is an empty list; a "cast" that is not an array is none.
std::optional<QList<QVariantMap>> castListFromCreditsReply(const json::Value &reply, int cap);

// One cast card: a credit read from TMDB's map.
struct CastEntry {
    std::int64_t id = 0;
    QString name;
    QString character;
    std::optional<QString> photoUrl; // "/t/p/w185" of the profile path
    // Only a card with an id of 1 or more and a name opens the person.
    bool tappable() const { return id >= 1 && !name.isEmpty(); }
    bool operator==(const CastEntry &) const = default;
};

// At most `limit` entries, in order. A field of the wrong type reads as absent; the entry stays.
QList<CastEntry> castEntriesFromCredits(const QList<QVariantMap> &credits, int limit = 15);

} // namespace orvanel
