#pragma once

// The ordering the movie and series "Must-watch" and "New arrivals" rails share, over scores
// each ranking works out for its own records.

#include <QList>

#include <cstdint>
#include <vector>

namespace orvanel {

struct DiscoveryScoredId {
    std::int64_t id = 0;
    double score = 0;
};

struct DiscoveryArrival {
    std::int64_t id = 0;
    // Seconds since the epoch, or a year; above 0.
    double freshness = 0;
    int languageBoost = 0;
};

// Highest score first, ties to the smaller id; at most one rail's worth.
QList<std::int64_t> topDiscoveryIds(std::vector<DiscoveryScoredId> scored);
// Freshest first, then the larger language boost, then the smaller id; at most one rail's worth.
QList<std::int64_t> newestDiscoveryIds(std::vector<DiscoveryArrival> arrivals);

} // namespace orvanel
