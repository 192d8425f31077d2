/*
 * Reads a pairing start record from JSON leniently: a number that is absent or cannot be read
 * takes a default instead of raising an error, so callers check isValid() afterwards and take
 * their poll period from pollInterval().
 */
#include "core/backend/pairing/pairing_models.h"

#include "core/values/backend_models.h"

#include <cmath>
#include <limits>

namespace orvanel {

namespace {
constexpr std::chrono::seconds kDefaultPollInterval {2};

std::int64_t truncateReal(double v, std::int64_t fallback)
{
    if (!std::isfinite(v))
        return fallback;
    const double t = std::trunc(v);
    // Casting a double outside the int64 range is undefined, so the bound sits just inside the
    // limits of about 9.22e18. For example 2.9 gives 2, -2.9 gives -2 and 1e19 gives the fallback.
    if (t >= 9.2e18 || t <= -9.2e18)
        return fallback;
    return static_cast<std::int64_t>(t);
}
} // namespace

std::int64_t pairing_json::readInt(const json::Value *value, std::int64_t fallback)
{
    if (!value || value->IsNull())
        return fallback;
    if (value->IsInt64())
        return value->GetInt64();
    if (value->IsUint64())
        return fallback; // beyond the signed range
    if (value->IsNumber())
        return truncateReal(value->GetDouble(), fallback);
    bool ok = false;
    const std::int64_t parsed = backend_json::textOf(value).toLongLong(&ok, 10);
    return ok ? parsed : fallback;
}

DevicePairingStart DevicePairingStart::fromJson(const json::Value &object)
{
    DevicePairingStart s;
    s.deviceCode = backend_json::textOf(json::member(object, "device_code"));
    s.userCode = backend_json::textOf(json::member(object, "user_code"));
    s.verificationUri = backend_json::textOf(json::member(object, "verification_uri"));
    const QString complete = backend_json::textOf(json::member(object, "verification_uri_complete"));
    s.verificationUriComplete = complete.isEmpty() ? s.verificationUri : complete;
    s.expiresIn = std::chrono::seconds(pairing_json::readInt(json::member(object, "expires_in"), 300));
    s.interval = std::chrono::seconds(pairing_json::readInt(json::member(object, "interval"), 2));
    return s;
}

std::chrono::seconds DevicePairingStart::pollInterval() const
{
    // readInt checks no range, so 0 or -5 can arrive here; both give 2 s, while 1 s is kept.
    return interval < std::chrono::seconds(1) ? kDefaultPollInterval : interval;
}

} // namespace orvanel
