/*
 * Orders scored or dated records and keeps the ids of the leading ones. Both public functions only
 * supply a comparison, and one shared template does the sorting and cutting.
 */
#include "core/catalog/discovery/discovery_top_ids.h"

#include "core/catalog/discovery/vod_discovery_ranking.h"

#include <algorithm>

namespace orvanel {

namespace {

// The ids of the first rail's worth of `items` in `before` order; only that many are sorted.
template<typename T, typename Before> QList<std::int64_t> firstRailIds(std::vector<T> items, Before before)
{
    const auto count = std::min<size_t>(items.size(), kVodDiscoveryRailSize);
    // The count is capped by the input size, so a short or empty list is valid. The vector is
    // taken by value because the sort reorders it.
    std::partial_sort(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(count), items.end(), before);
    QList<std::int64_t> ids;
    ids.reserve(static_cast<qsizetype>(count));
    for (size_t i = 0; i < count; ++i)
        ids.append(items[i].id);
    return ids;
}

} // namespace

QList<std::int64_t> topDiscoveryIds(std::vector<DiscoveryScoredId> scored)
{
    return firstRailIds(std::move(scored), [](const DiscoveryScoredId &a, const DiscoveryScoredId &b) {
        if (a.score != b.score)
            return a.score > b.score;
        // The id tie-break keeps equal scores in the same order on each run, since a partial sort
        // is not stable.
        return a.id < b.id;
    });
}

QList<std::int64_t> newestDiscoveryIds(std::vector<DiscoveryArrival> arrivals)
{
    return firstRailIds(std::move(arrivals), [](const DiscoveryArrival &a, const DiscoveryArrival &b) {
        if (a.freshness != b.freshness)
            return a.freshness > b.freshness;
        if (a.languageBoost != b.languageBoost)
            return a.languageBoost > b.languageBoost;
        return a.id < b.id;
    });
}

} // namespace orvanel
