/*
 * Reads one short-guide entry: the title passes through decodeEpgDisplayText, a missing title
 * becomes empty, and the times stay undecoded.
 */
#include "core/models/short_epg_listing.h"

#include "core/models/catalog_json.h"

namespace orvanel {

ShortEpgListing ShortEpgListing::fromJson(const json::Value &obj)
{
    ShortEpgListing listing;
    listing.title = decodeEpgDisplayText(jsonText(obj, "title").value_or(QString()));
    listing.start = jsonText(obj, "start");
    listing.end = jsonText(obj, "end");
    return listing;
}

} // namespace orvanel
