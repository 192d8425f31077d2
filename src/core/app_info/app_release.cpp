/*
 * Builds the release record from a reply object by reading both versions as trimmed text, and
 * leaves a blank minimum as none so that it sets no lower bound.
 */
#include "core/app_info/app_release.h"

#include "core/utils/text.h"
#include "core/values/backend_models.h"

namespace orvanel {

AppRelease AppRelease::fromJson(const json::Value &object)
{
    AppRelease release;
    release.version = trimUnicode(backend_json::textOf(json::member(object, "version")));
    const QString minimum = trimUnicode(backend_json::textOf(json::member(object, "minimum_supported")));
    if (!minimum.isEmpty())
        release.minimumSupported = minimum;
    return release;
}

} // namespace orvanel
