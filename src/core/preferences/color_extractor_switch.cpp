#include "core/preferences/color_extractor_switch.h"

#include <atomic>

namespace orvanel {

namespace {
// Read from decoding threads, written on the UI thread.
std::atomic<bool> g_enabled {true};
} // namespace

bool ColorExtractorSwitch::enabled()
{
    return g_enabled.load(std::memory_order_relaxed);
}

void ColorExtractorSwitch::setEnabled(bool enabled)
{
    g_enabled.store(enabled, std::memory_order_relaxed);
}

} // namespace orvanel
