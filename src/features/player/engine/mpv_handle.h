#pragma once

// One libmpv player handle, shared between the engine (UI thread) and the video item's
// renderer (render thread). The last owner destroys it with mpv_terminate_destroy, so the
// render context is always freed before the core it draws from.

#include <mpv/client.h>

#include <memory>

namespace orvanel {

using MpvHandle = std::shared_ptr<mpv_handle>;

// A new, uninitialised handle, or null when libmpv cannot create one.
MpvHandle createMpvHandle();

// Handles created and not yet destroyed in this process (re-open checks and benchmarks).
int liveMpvHandleCount();

} // namespace orvanel
