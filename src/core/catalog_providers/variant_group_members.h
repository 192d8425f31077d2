#pragma once

// The ids a variant group (one line of the variant index) lists.

#include "core/storage/catalog_disk/catalog_disk_readers.h"

#include <QList>

#include <cstdint>

namespace orvanel {

// The members' ids, best first; members without a whole-number "id" that fits are skipped.
QList<std::int64_t> variantGroupMemberIds(const CatalogVariantGroup &group);

} // namespace orvanel
