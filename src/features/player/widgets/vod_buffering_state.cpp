/*
 * Decides when a cover, a spinner or the connection notice lies over an on-demand picture. Two
 * inputs drive it: attachEngine follows the engine's buffering and video size, and onInterruption
 * follows the model's interruption. Both store flags, some set late by timers on the model's
 * clock, and emit changed so that the getters are read again. A new engine restarts the startup
 * and buffering part, but leaves the notice alone.
 */
#include "vod_buffering_state.h"

#include "features/player/player_screen_model.h"
#include "features/player/state/vod_interruption.h"

namespace orvanel {

VodBufferingState::VodBufferingState(QObject *parent) : QObject(parent) { }

VodBufferingState::~VodBufferingState() = default;

void VodBufferingState::setModel(PlayerScreenModel *model)
{
    if (model == m_model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        connect(m_model, &PlayerScreenModel::playerStateChanged, this, &VodBufferingState::attachEngine);
        // The model relays the interruption's changes with the cast's.
        connect(m_model, &PlayerScreenModel::castChanged, this, &VodBufferingState::onInterruption);
    }
    Q_EMIT modelChanged();
    // Both run once by hand, because the signals connected above report only later changes.
    attachEngine();
    onInterruption();
}

bool VodBufferingState::interrupted() const
{
    const VodInterruptionNotifier *interruption = m_model ? m_model->interruptionNotifier() : nullptr;
    return interruption && interruption->state().active;
}

void VodBufferingState::attachEngine()
{
    PlaybackEngine *engine = m_model ? m_model->engine() : nullptr;
    // Returning here keeps other player state changes from restarting the startup window of a
    // stream already open.
    if (engine == m_engine)
        return;
    disconnect(m_bufferingConnection);
    disconnect(m_videoConnection);
    m_bufferingTimer.reset();
    m_startupTimer.reset();
    m_engine = engine;
    m_buffering = false;
    // Without an engine no startup timer runs, so the opaque cover stays up until one is attached.
    m_startupWindow = true;
    m_hasVideo = false;
    if (engine) {
        Clock &clock = m_model->timerClock();
        m_bufferingTimer = std::make_unique<ClockTimer>(clock);
        m_startupTimer = std::make_unique<ClockTimer>(clock);
        QPointer<VodBufferingState> self(this);
        m_startupTimer->start(kStartupWindow, [self] {
            if (!self)
                return;
            self->m_startupWindow = false;
            Q_EMIT self->changed();
        });
        // The engine may already have a picture when it is attached; its size signal might then
        // not come again.
        m_hasVideo = engine->videoParams().width.value_or(0) > 0;
        m_bufferingConnection = connect(engine, &PlaybackEngine::bufferingChanged, this, [this](bool buffering) {
            // Each report cancels the pending wait. If buffering starts and ends 100 ms later, the
            // timer is stopped before it can set the flag. The end of buffering takes effect at
            // once.
            m_bufferingTimer->stop();
            if (!buffering) {
                m_buffering = false;
                Q_EMIT changed();
                return;
            }
            // A blip under 160 ms never shows.
            QPointer<VodBufferingState> self(this);
            m_bufferingTimer->start(kBufferingShows, [self] {
                if (!self)
                    return;
                self->m_buffering = true;
                Q_EMIT self->changed();
            });
        });
        m_videoConnection
            = connect(engine, &PlaybackEngine::videoParamsChanged, this, [this](const PlaybackVideoParams &params) {
                  // The first positive width settles it for this engine; later size changes cannot
                  // bring the cover back.
                  if (m_hasVideo || params.width.value_or(0) <= 0)
                      return;
                  m_hasVideo = true;
                  Q_EMIT changed();
              });
    }
    Q_EMIT changed();
}

void VodBufferingState::onInterruption()
{
    const VodInterruptionNotifier *interruption = m_model ? m_model->interruptionNotifier() : nullptr;
    const std::optional<QDateTime> since
        = interruption && interruption->state().active ? interruption->state().since : std::optional<QDateTime>();
    // The start time identifies the interruption. castChanged also arrives for other reasons, and
    // an unchanged start time then keeps the running timer and the viewer's dismissal.
    if (since != m_since) {
        m_since = since;
        m_noticeVisible = false;
        m_noticeDismissed = false;
        m_noticeTimer.reset();
        if (since && m_model) {
            Clock &clock = m_model->timerClock();
            // Counts from the start of the interruption, not from this call: one that began 12 s
            // ago leaves 18,000 ms, and one of 30 s or more shows the notice immediately.
            const qint64 remaining = kNoticeAfter.count() - since->msecsTo(clock.now());
            if (remaining <= 0) {
                m_noticeVisible = true;
            } else {
                m_noticeTimer = std::make_unique<ClockTimer>(clock);
                QPointer<VodBufferingState> self(this);
                m_noticeTimer->start(Millis(remaining), [self] {
                    if (!self)
                        return;
                    self->m_noticeVisible = true;
                    Q_EMIT self->changed();
                });
            }
        }
    }
    Q_EMIT changed();
}

void VodBufferingState::dismissNotice()
{
    if (m_noticeDismissed)
        return;
    // Holds until onInterruption sees a different start time.
    m_noticeDismissed = true;
    Q_EMIT changed();
}

} // namespace orvanel
