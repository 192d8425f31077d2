/*
 * Draws an mpv engine's picture inside a Qt Quick item, with the work split between two threads.
 * On the GUI thread the item holds the engine and asks for repaints. On the render thread the
 * renderer takes the engine's handle in synchronize(), makes the libmpv render context when the
 * framebuffer is made, and draws in render(). News travels back through the shared sink, which
 * posts queued calls to the item. The item also pauses the engine when the application goes away.
 */
#include "features/player/engine/playback_video_item.h"

#include "features/player/engine/mpv_playback_engine.h"
#include "shared/platform/display_sleep_inhibitor.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>

#include <mpv/render_gl.h>

#include <mutex>

namespace orvanel {

// The mutex guards `item`. The item's destructor clears the pointer under the same lock, so a
// callback on another thread either posts its call while the item still exists or finds null and
// does nothing. Qt drops calls still queued for an object that is destroyed.
struct PlaybackVideoItem::UpdateSink {
    std::mutex mutex;
    PlaybackVideoItem *item = nullptr;

    void requestUpdate()
    {
        std::lock_guard lock(mutex);
        // Queued because QQuickItem::update() belongs to the GUI thread and the caller may be on
        // any other.
        if (item)
            QMetaObject::invokeMethod(item, &QQuickItem::update, Qt::QueuedConnection);
    }
    void frameRendered()
    {
        std::lock_guard lock(mutex);
        if (item)
            QMetaObject::invokeMethod(item, &PlaybackVideoItem::noteFrameRendered, Qt::QueuedConnection);
    }
};

namespace {

void *glProcAddress(void *, const char *name)
{
    // Lookups need a current OpenGL context, so the render context has to be created on the render
    // thread; without one every name resolves to null.
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(QByteArray(name))) : nullptr;
}

} // namespace

// Lives on the render thread. Owns the render context and a share of the handle, so the
// core outlives the context that draws from it.
class PlaybackVideoRenderer : public QQuickFramebufferObject::Renderer {
public:
    explicit PlaybackVideoRenderer(std::shared_ptr<PlaybackVideoItem::UpdateSink> sink) : m_sink(std::move(sink)) { }
    ~PlaybackVideoRenderer() override { freeContext(); }

    void synchronize(QQuickFramebufferObject *item) override
    {
        // Compared at each synchronisation. An unchanged handle keeps its context; an empty one,
        // from a released or destroyed engine, drops the context and makes render() paint black.
        MpvHandle handle = static_cast<PlaybackVideoItem *>(item)->currentHandle();
        if (handle == m_handle)
            return;
        // The old context belongs to the old core, so it goes before the handle is replaced.
        freeContext();
        m_handle = std::move(handle);
        // A new engine gets a fresh context, made where the framebuffer is made.
        invalidateFramebufferObject();
    }

    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override
    {
        // After a failed creation m_context stays null, so the next framebuffer, for instance
        // after a resize, tries again.
        if (!m_context && m_handle)
            createContext();
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        return new QOpenGLFramebufferObject(size, format);
    }

    void render() override
    {
        QOpenGLFramebufferObject *fbo = framebufferObject();
        if (m_context && fbo) {
            mpv_opengl_fbo target {static_cast<int>(fbo->handle()), fbo->width(), fbo->height(), 0};
            // Works together with setMirrorVertically(false) in the item: changing just one of the
            // two turns the picture upside down.
            int flipY = 0;
            mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &target}, {MPV_RENDER_PARAM_FLIP_Y, &flipY},
                {MPV_RENDER_PARAM_INVALID, nullptr}};
            mpv_render_context_render(m_context, params);
            m_sink->frameRendered();
        } else if (fbo) {
            // No engine: black, never the last frame of a closed one.
            fbo->bind();
            QOpenGLContext::currentContext()->functions()->glClearColor(0, 0, 0, 1);
            QOpenGLContext::currentContext()->functions()->glClear(GL_COLOR_BUFFER_BIT);
            fbo->release();
        }
        // libmpv changes OpenGL state that Qt Quick's scene graph relies on, so it is reset before
        // the scene graph draws on.
        QQuickOpenGLUtils::resetOpenGLState();
    }

private:
    // May run on a thread of libmpv's, where render calls are not allowed; it just posts a repaint
    // request.
    static void onUpdate(void *context) { static_cast<PlaybackVideoRenderer *>(context)->m_sink->requestUpdate(); }

    void createContext()
    {
        mpv_opengl_init_params glInit {&glProcAddress, nullptr};
        const char *api = MPV_RENDER_API_TYPE_OPENGL;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(api)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit}, {MPV_RENDER_PARAM_INVALID, nullptr}};
        if (mpv_render_context_create(&m_context, m_handle.get(), params) < 0) {
            m_context = nullptr;
            return;
        }
        // libmpv keeps `this` as the callback's argument, so the context must be freed before the
        // renderer is gone, as the destructor does.
        mpv_render_context_set_update_callback(m_context, &PlaybackVideoRenderer::onUpdate, this);
        // Now the picture has somewhere to go: the engine's video track is chosen (libmpv's
        // client API may be called from any thread).
        mpv_set_property_string(m_handle.get(), "vid", "auto");
    }

    // Context first, handle second: libmpv requires its render context to be freed before the core
    // is destroyed. Calling it with neither set does nothing.
    void freeContext()
    {
        if (m_context) {
            mpv_render_context_free(m_context);
            m_context = nullptr;
        }
        m_handle.reset();
    }

    std::shared_ptr<PlaybackVideoItem::UpdateSink> m_sink;
    MpvHandle m_handle;
    mpv_render_context *m_context = nullptr;
};

PlaybackVideoItem::PlaybackVideoItem(QQuickItem *parent)
    : QQuickFramebufferObject(parent), m_sink(std::make_shared<UpdateSink>()), m_wakeLock(displaySleepInhibitor())
{
    m_sink->item = this;
    // The picture already fits inside the item (libmpv letterboxes it on black).
    setMirrorVertically(false);
    connect(&appLifecycle(), &AppLifecycle::stateChanged, this, &PlaybackVideoItem::onLifecycleStateChanged);
}

PlaybackVideoItem::~PlaybackVideoItem()
{
    std::lock_guard lock(m_sink->mutex);
    m_sink->item = nullptr;
}

void PlaybackVideoItem::setEngine(PlaybackEngine *engine)
{
    if (engine == m_engine)
        return;
    // Removes just this item's connections; the wake lock keeps and removes its own.
    if (m_engine)
        disconnect(m_engine, nullptr, this, nullptr);
    m_engine = engine;
    m_wakeLock.follow(engine);
    // The repaint leads to a synchronize() that reads the handle again, which is how the renderer
    // lets go of its share.
    if (auto *mpv = qobject_cast<MpvPlaybackEngine *>(engine))
        connect(mpv, &MpvPlaybackEngine::handleReleased, this, &QQuickItem::update);
    if (engine)
        connect(engine, &QObject::destroyed, this, &QQuickItem::update);
    Q_EMIT engineChanged();
    update();
}

QQuickFramebufferObject::Renderer *PlaybackVideoItem::createRenderer() const
{
    return new PlaybackVideoRenderer(m_sink);
}

MpvHandle PlaybackVideoItem::currentHandle() const
{
    // An engine of another kind, or none, gives an empty handle.
    auto *mpv = qobject_cast<MpvPlaybackEngine *>(m_engine.data());
    return mpv ? mpv->handle() : MpvHandle();
}

void PlaybackVideoItem::onLifecycleStateChanged(AppLifecycleState state)
{
    // The application was paused (suspended, or its window minimised or hidden) or is
    // ending: playback pauses with it.
    const bool away = state == AppLifecycleState::paused || state == AppLifecycleState::detached;
    // Coming back to the foreground does not resume playback here.
    if (away && m_engine && !m_engine->isDisposed())
        m_engine->pause();
}

void PlaybackVideoItem::noteFrameRendered()
{
    ++m_framesRendered;
    Q_EMIT framesRenderedChanged();
}

} // namespace orvanel
