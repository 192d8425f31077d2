/*
 * Builds one device record from a parsed JSON object, reading both fields through the shared
 * lenient text conversion.
 */
#include "core/backend/remote_target.h"

#include "core/values/backend_models.h"

namespace orvanel {

RemoteTarget RemoteTarget::fromJson(const json::Value &object)
{
    return RemoteTarget {
        backend_json::textOf(json::member(object, "device_id")), backend_json::textOf(json::member(object, "name"))};
}

} // namespace orvanel
