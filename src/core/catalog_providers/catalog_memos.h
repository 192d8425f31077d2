#pragma once

// Lists the catalog views keep for the whole process beside their providers' values.

namespace orvanel {

// Forgets the last box-cache movie list filtered and its result, so that a closed profile's
// catalog does not outlive it there.
void forgetFilteredCatalogMemo();

} // namespace orvanel
