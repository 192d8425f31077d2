#include "features/player/engine/mpv_handle.h"

#include <atomic>
#include <clocale>

namespace orvanel {

namespace {
std::atomic<int> g_liveHandles {0};
}

MpvHandle createMpvHandle()
{
    // libmpv refuses to start under a numeric locale that writes decimal commas (it would
    // misread every floating-point option). main() sets it too; this covers tests and tools.
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle *raw = mpv_create();
    if (!raw)
        return {};
    ++g_liveHandles;
    return MpvHandle(raw, [](mpv_handle *handle) {
        mpv_terminate_destroy(handle);
        --g_liveHandles;
    });
}

int liveMpvHandleCount()
{
    return g_liveHandles.load();
}

} // namespace orvanel
