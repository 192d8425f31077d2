#pragma once

// One canonical catalog item: the record every screen shows for it, and every provider copy of
// the title, best first.

#include <QList>

namespace orvanel {

template<typename T> struct CanonicalCatalogGroup {
    // Movies and series: the first variant with blank artwork and a missing TMDB id filled in
    // from the other variants. Channels: the first variant itself.
    T primary;
    // Every member, best first, unchanged input records; never empty.
    QList<T> variants;

    bool operator==(const CanonicalCatalogGroup &) const = default;
};

} // namespace orvanel
