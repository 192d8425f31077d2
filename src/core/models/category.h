#pragma once

#include "core/utils/json.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace orvanel {

// A provider category of one kind (live, movies or series).
struct Category {
    QString categoryId;
    QString categoryName;
    std::optional<std::int64_t> parentId;

    static Category fromJson(const json::Value &obj);
    // Keys, in this order: "category_id", "category_name", "parent_id" (integer or null).
    void writeJson(json::Writer &writer) const;
    QByteArray toJson() const;

    bool operator==(const Category &) const = default;
};

} // namespace orvanel
