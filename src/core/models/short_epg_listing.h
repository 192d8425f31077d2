#pragma once

#include "core/utils/json.h"

#include <QString>
#include <QTypeInfo>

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

// Records hold only Qt containers and optionals of them, with no pointers into themselves:
// QList can grow by realloc instead of moving records one by one (catalogs run to 100,000s).
Q_DECLARE_TYPEINFO(orvanel::ShortEpgListing, Q_RELOCATABLE_TYPE);
