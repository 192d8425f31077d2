#pragma once

#include <QString>

#include <array>
#include <optional>

namespace orvanel {

// A Google Cast receiver of the local network. The host (IPv4, dotted decimal) is its key.
struct CastDevice {
    QString name;
    QString host;
    int port = 8009;

    bool operator==(const CastDevice &) const = default;
};

inline constexpr int kCastDefaultPort = 8009;

// Four dot-separated integers from 0 to 255, or none.
std::optional<std::array<int, 4>> castIpv4Parts(const QString &text);

} // namespace orvanel
