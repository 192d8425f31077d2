#include "core/catalog/discovery/discovery_top_ids.h"

#include "core/catalog/discovery/vod_discovery_ranking.h"

#include <algorithm>

namespace orvanel {

QList<std::int64_t> topDiscoveryIds(std::vector<DiscoveryScoredId> scored)
{
    std::sort(scored.begin(), scored.end(), [](const DiscoveryScoredId &a, const DiscoveryScoredId &b) {
        if (a.score != b.score)
            return a.score > b.score;
        return a.id < b.id;
    });
    QList<std::int64_t> ids;
    for (size_t i = 0; i < scored.size() && ids.size() < kVodDiscoveryRailSize; ++i)
        ids.append(scored[i].id);
    return ids;
}

QList<std::int64_t> newestDiscoveryIds(std::vector<DiscoveryArrival> arrivals)
{
    std::sort(arrivals.begin(), arrivals.end(), [](const DiscoveryArrival &a, const DiscoveryArrival &b) {
        if (a.freshness != b.freshness)
            return a.freshness > b.freshness;
        if (a.languageBoost != b.languageBoost)
            return a.languageBoost > b.languageBoost;
        return a.id < b.id;
    });
    QList<std::int64_t> ids;
    for (size_t i = 0; i < arrivals.size() && ids.size() < kVodDiscoveryRailSize; ++i)
        ids.append(arrivals[i].id);
    return ids;
}

} // namespace orvanel
