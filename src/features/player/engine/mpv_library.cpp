// libmpv brings some two hundred codec, device and filter libraries with it; linked with the
// program, the dynamic loader maps and relocates every one of them before main() and the window
// waits for it. The program links none of them: these definitions stand in for the entry points
// the player calls and open libmpv with the first call, so only a viewer who plays pays for it.

#include <mpv/client.h>
#include <mpv/render.h>

#include "mpv_library.h"

#include <dlfcn.h>

#include <QByteArray>
#include <QLoggingCategory>
#include <QThread>
#include <QThreadPool>

Q_LOGGING_CATEGORY(lcMpvLibrary, "orvanel.player.library", QtInfoMsg)

namespace {

// The library of the headers' major API version; null when it cannot be opened.
void *mpvLibrary()
{
    static void *const handle = [] {
        const QByteArray name = "libmpv.so." + QByteArray::number(int(MPV_CLIENT_API_VERSION >> 16));
        void *opened = dlopen(name.constData(), RTLD_LAZY | RTLD_LOCAL);
        if (!opened)
            qCWarning(lcMpvLibrary).noquote() << "[PLAYBACK] libmpv could not be opened:" << dlerror();
        return opened;
    }();
    return handle;
}

template<typename Fn> Fn mpvEntry(const char *name)
{
    void *library = mpvLibrary();
    if (!library)
        return nullptr;
    auto *entry = reinterpret_cast<Fn>(dlsym(library, name));
    if (!entry)
        qCWarning(lcMpvLibrary).noquote() << "[PLAYBACK] libmpv has no" << name;
    return entry;
}

} // namespace

namespace orvanel {

void preloadMpvLibrary()
{
    QThreadPool::globalInstance()->start([] {
        QThread::currentThread()->setPriority(QThread::LowestPriority);
        mpvLibrary();
        QThread::currentThread()->setPriority(QThread::InheritPriority);
    });
}

} // namespace orvanel

// Each entry point is looked up once; without the library the call answers like a refusal.
#define ORVANEL_MPV_FORWARD(result, name, refused, params, args)                                                       \
    result name params                                                                                                 \
    {                                                                                                                  \
        static const auto real = mpvEntry<decltype(&name)>(#name);                                                     \
        if (!real)                                                                                                     \
            return refused;                                                                                            \
        return real args;                                                                                              \
    }

ORVANEL_MPV_FORWARD(mpv_handle *, mpv_create, nullptr, (), ())
ORVANEL_MPV_FORWARD(int, mpv_initialize, MPV_ERROR_UNINITIALIZED, (mpv_handle * ctx), (ctx))
ORVANEL_MPV_FORWARD(void, mpv_terminate_destroy, , (mpv_handle * ctx), (ctx))
ORVANEL_MPV_FORWARD(void, mpv_free, , (void *data), (data))
ORVANEL_MPV_FORWARD(void, mpv_free_node_contents, , (mpv_node * node), (node))
ORVANEL_MPV_FORWARD(int, mpv_set_option_string, MPV_ERROR_UNINITIALIZED,
    (mpv_handle * ctx, const char *name, const char *data), (ctx, name, data))
ORVANEL_MPV_FORWARD(int, mpv_command, MPV_ERROR_UNINITIALIZED, (mpv_handle * ctx, const char **args), (ctx, args))
ORVANEL_MPV_FORWARD(int, mpv_set_property, MPV_ERROR_UNINITIALIZED,
    (mpv_handle * ctx, const char *name, mpv_format format, void *data), (ctx, name, format, data))
ORVANEL_MPV_FORWARD(int, mpv_set_property_string, MPV_ERROR_UNINITIALIZED,
    (mpv_handle * ctx, const char *name, const char *data), (ctx, name, data))
ORVANEL_MPV_FORWARD(int, mpv_get_property, MPV_ERROR_UNINITIALIZED,
    (mpv_handle * ctx, const char *name, mpv_format format, void *data), (ctx, name, format, data))
ORVANEL_MPV_FORWARD(char *, mpv_get_property_string, nullptr, (mpv_handle * ctx, const char *name), (ctx, name))
ORVANEL_MPV_FORWARD(int, mpv_observe_property, MPV_ERROR_UNINITIALIZED,
    (mpv_handle * mpv, uint64_t reply_userdata, const char *name, mpv_format format),
    (mpv, reply_userdata, name, format))
ORVANEL_MPV_FORWARD(
    int, mpv_request_log_messages, MPV_ERROR_UNINITIALIZED, (mpv_handle * ctx, const char *min_level), (ctx, min_level))
ORVANEL_MPV_FORWARD(mpv_event *, mpv_wait_event, nullptr, (mpv_handle * ctx, double timeout), (ctx, timeout))
ORVANEL_MPV_FORWARD(void, mpv_set_wakeup_callback, , (mpv_handle * ctx, void (*cb)(void *d), void *d), (ctx, cb, d))
ORVANEL_MPV_FORWARD(int, mpv_hook_add, MPV_ERROR_UNINITIALIZED,
    (mpv_handle * ctx, uint64_t reply_userdata, const char *name, int priority), (ctx, reply_userdata, name, priority))
ORVANEL_MPV_FORWARD(int, mpv_hook_continue, MPV_ERROR_UNINITIALIZED, (mpv_handle * ctx, uint64_t id), (ctx, id))
ORVANEL_MPV_FORWARD(int, mpv_render_context_create, MPV_ERROR_UNINITIALIZED,
    (mpv_render_context * *res, mpv_handle *mpv, mpv_render_param *params), (res, mpv, params))
ORVANEL_MPV_FORWARD(void, mpv_render_context_set_update_callback, ,
    (mpv_render_context * ctx, mpv_render_update_fn callback, void *callback_ctx), (ctx, callback, callback_ctx))
ORVANEL_MPV_FORWARD(int, mpv_render_context_render, MPV_ERROR_UNINITIALIZED,
    (mpv_render_context * ctx, mpv_render_param *params), (ctx, params))
ORVANEL_MPV_FORWARD(void, mpv_render_context_free, , (mpv_render_context * ctx), (ctx))

// The error text is asked for when the library itself failed to open, too.
const char *mpv_error_string(int error)
{
    static const auto real = mpvEntry<decltype(&mpv_error_string)>("mpv_error_string");
    return real ? real(error) : "libmpv could not be loaded";
}

#undef ORVANEL_MPV_FORWARD
