#pragma once

// One device of the account that can receive playback (GET /remote/targets).

#include "core/utils/json.h"

#include <QString>

namespace orvanel {

struct RemoteTarget {
    QString deviceId;
    QString name;

    // Texts of "device_id" and "name" (numbers as decimal text, absent or null as empty).
    static RemoteTarget fromJson(const json::Value &object);
    bool operator==(const RemoteTarget &) const = default;
};

} // namespace orvanel
