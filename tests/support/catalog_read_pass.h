#pragma once

// Reads of the box cache in tests go through the storage's gate like every reader.

#include "core/storage/catalog_cache/catalog_cache.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "core/storage/local_storage.h"

#include <optional>

namespace orvanel::testing {

// The gate's pass for the profile (none: the storage's open profile); none when the gate gives
// none, which a test that expects a pass must check first.
inline std::optional<CatalogReadPass> testReadPass(
    const CatalogCache &cache, const std::optional<QString> &profileId = std::nullopt)
{
    const std::optional<QString> id = profileId ? profileId : cache.storage().activeProfileScope();
    if (!id)
        return std::nullopt;
    return catalogReadPassFor(cache.storage(), *id);
}

} // namespace orvanel::testing
