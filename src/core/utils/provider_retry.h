#pragma once

#include "core/utils/clock.h"

#include <exception>
#include <optional>

namespace orvanel {

// Decides whether a failed provider computation runs again, and after how long.
// 4xx answers other than 408 and 429, failures a retry cannot help (a missing TMDB key),
// programming errors and failures of a provider this one depends on stop at once; anything else
// is retried twice (200 ms, then 400 ms).
std::optional<Millis> appProviderRetry(int retryCount, const std::exception_ptr &error);

} // namespace orvanel
