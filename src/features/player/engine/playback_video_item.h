#pragma once

// The picture of a playback engine, drawn by libmpv's OpenGL render API into a framebuffer
// object. The item only draws: subtitles and controls are QML on top of it, and every
// playback decision stays with the player.

#include "core/lifecycle/app_lifecycle_state.h"
#include "features/player/engine/mpv_handle.h"
#include "features/player/engine/playback_engine.h"
#include "features/player/engine/playback_wake_lock.h"

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace orvanel {

class MpvPlaybackEngine;

class PlaybackVideoItem : public QQuickFramebufferObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::PlaybackEngine *engine READ engine WRITE setEngine NOTIFY engineChanged)
    Q_PROPERTY(int framesRendered READ framesRendered NOTIFY framesRenderedChanged)

public:
    explicit PlaybackVideoItem(QQuickItem *parent = nullptr);
    ~PlaybackVideoItem() override;

    PlaybackEngine *engine() const { return m_engine; }
    void setEngine(PlaybackEngine *engine);
    int framesRendered() const { return m_framesRendered; }

    Renderer *createRenderer() const override;

    // Read by the renderer while the GUI thread is blocked in synchronisation.
    MpvHandle currentHandle() const;

    // Shared with the renderer so libmpv's update callback (any thread) reaches the item only
    // while it exists.
    struct UpdateSink;

Q_SIGNALS:
    void engineChanged();
    void framesRenderedChanged();

private:
    void onLifecycleStateChanged(orvanel::AppLifecycleState state);
    void noteFrameRendered();

    QPointer<PlaybackEngine> m_engine;
    std::shared_ptr<UpdateSink> m_sink;
    int m_framesRendered = 0;
    // The display stays awake while the engine plays.
    PlaybackWakeLock m_wakeLock;
    friend class PlaybackVideoRenderer;
};

} // namespace orvanel
