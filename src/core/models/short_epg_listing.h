#pragma once

#include "core/utils/json.h"

#include <QString>

#include <optional>

namespace orvanel {

// One entry of a channel's short guide; start and end exactly as the provider sends them.
struct ShortEpgListing {
    QString title;
    std::optional<QString> start;
    std::optional<QString> end;

    static ShortEpgListing fromJson(const json::Value &obj);

    bool operator==(const ShortEpgListing &) const = default;
};

} // namespace orvanel
