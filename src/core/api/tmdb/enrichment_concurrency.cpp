#include "core/api/tmdb/enrichment_concurrency.h"

namespace orvanel {

AsyncGate &EnrichmentConcurrency::gate()
{
    // Never destroyed: jobs may still hold slots while the process ends.
    static AsyncGate *instance = new AsyncGate(kSlots);
    return *instance;
}

} // namespace orvanel
