#pragma once

// The release the account service publishes (GET /app-version).

#include "core/utils/json.h"

#include <QString>

#include <optional>

namespace orvanel {

struct AppRelease {
    QString version; // latest published version, may be empty
    std::optional<QString> minimumSupported; // oldest version still allowed; none when empty

    // Each value's text (empty when absent or null), trimmed.
    static AppRelease fromJson(const json::Value &object);
    bool operator==(const AppRelease &) const = default;
};

} // namespace orvanel
