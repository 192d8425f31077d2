/*
 * Sorts a failure by its exception type and returns either the delay before the next attempt or
 * nothing, which means stop.
 */
#include "core/utils/provider_retry.h"

#include "core/utils/errors.h"
#include "core/utils/provider.h"

#include <stdexcept>

namespace orvanel {

std::optional<Millis> appProviderRetry(int retryCount, const std::exception_ptr &error)
{
    constexpr int kMaxRetries = 2;
    try {
        // The pointer must hold an exception, since rethrowing a null one is undefined.
        std::rethrow_exception(error);
    } catch (const ProviderDependencyError &) {
        return std::nullopt;
    } catch (const ProgrammingError &) {
        return std::nullopt;
    } catch (const AppException &e) {
        if (!e.retryCanHelp())
            return std::nullopt;
        if (const auto status = e.httpStatus();
            status && *status >= 400 && *status <= 499 && *status != 408 && *status != 429)
            return std::nullopt;
    } catch (const std::logic_error &) {
        return std::nullopt;
    } catch (...) {
    }
    if (retryCount >= kMaxRetries)
        return std::nullopt;
    // Counts 0 and 1 give 200 and 400; the ceiling would first cut at count 6 (12800).
    const std::int64_t delay = std::min<std::int64_t>(200LL << retryCount, 6400);
    return Millis(delay);
}

} // namespace orvanel
