#pragma once

#include "core/utils/json.h"

#include <QByteArray>
#include <QString>
#include <QTypeInfo>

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

// Records hold only Qt containers and optionals of them, with no pointers into themselves:
// QList can grow by realloc instead of moving records one by one (catalogs run to 100,000s).
Q_DECLARE_TYPEINFO(orvanel::Category, Q_RELOCATABLE_TYPE);
