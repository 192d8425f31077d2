#pragma once

// Numbers read from JSON or storage become integers only when they fit.

#include <cmath>
#include <cstdint>
#include <optional>

namespace orvanel {

// `value` truncated, when it is finite and fits an int64; a plain cast of anything else is
// undefined.
inline std::optional<std::int64_t> wholeNumber(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double whole = std::trunc(value);
    // 2^63 is exact as a double; everything below it in magnitude converts safely.
    if (whole >= 9223372036854775808.0 || whole < -9223372036854775808.0)
        return std::nullopt;
    return static_cast<std::int64_t>(whole);
}

} // namespace orvanel
