#pragma once

// The playlist pairing start record: a short-lived code bound to an account profile that
// another device uses to store the profile's playlist.

#include "core/utils/json.h"

#include <QString>

#include <chrono>
#include <cstdint>

namespace orvanel {

enum class PlaylistPairingStatus { pending, approved, expired };

struct DevicePairingStart {
    QString deviceCode;
    QString userCode;
    QString verificationUri;
    QString verificationUriComplete;
    std::chrono::seconds expiresIn {300};
    std::chrono::seconds interval {2};

    static DevicePairingStart fromJson(const json::Value &object);

    bool isValid() const
    {
        return !deviceCode.isEmpty() && (!verificationUriComplete.isEmpty() || !verificationUri.isEmpty());
    }
    // The text encoded in the QR code.
    QString qrData() const { return verificationUriComplete.isEmpty() ? verificationUri : verificationUriComplete; }
    // The poll period a caller should use: the service's interval, or the 2 s default when
    // the service sent less than a second, so a zero or negative value never busy-polls.
    std::chrono::seconds pollInterval() const;
};

namespace pairing_json {
// An integer as is; another number truncated toward zero; any other value's text parsed
// as a signed decimal integer; null, absent or unparsable give `fallback`. No range check.
std::int64_t readInt(const json::Value *value, std::int64_t fallback);
} // namespace pairing_json

} // namespace orvanel
