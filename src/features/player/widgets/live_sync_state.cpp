/*
 * Follows the engine of the current model and decides whether playback still sits at the live
 * edge. Engine signals feed evaluate(), which either lets a countdown run or calls setBehind();
 * attachEngine() clears all of this when the model reports another engine. tap() starts resync()
 * as a detached coroutine, and its result counts only while m_generation is still the number it
 * began with.
 */
#include "live_sync_state.h"

#include "core/utils/async.h"
#include "features/player/player_notifier.h"
#include "features/player/player_screen_model.h"

namespace orvanel {

LiveSyncState::LiveSyncState(QObject *parent) : QObject(parent) { }

LiveSyncState::~LiveSyncState() = default;

void LiveSyncState::setModel(PlayerScreenModel *model)
{
    if (model == m_model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model)
        connect(m_model, &PlayerScreenModel::playerStateChanged, this, &LiveSyncState::attachEngine);
    Q_EMIT modelChanged();
    attachEngine();
}

void LiveSyncState::attachEngine()
{
    PlaybackEngine *engine = m_model ? m_model->engine() : nullptr;
    if (engine == m_engine)
        return;
    // The old engine can outlive the switch, so its connections go first; otherwise its signals
    // would keep driving evaluate() for the new one.
    disconnect(m_playing);
    disconnect(m_buffering);
    m_behindTimer.reset();
    m_engine = engine;
    // A new stream starts at the live edge; a resync still running for the old one is dropped.
    ++m_generation;
    m_atLiveEdge = true;
    m_resyncing = false;
    // An engine that arrives already playing counts as having played, so its first pause turns the
    // pill grey; one that has not started yet may sit paused at the edge.
    m_hasPlayed = engine && engine->playing();
    if (engine) {
        m_behindTimer = std::make_unique<ClockTimer>(m_model->timerClock());
        m_playing = connect(engine, &PlaybackEngine::playingChanged, this, [this](bool playing) {
            if (playing)
                m_hasPlayed = true;
            evaluate();
        });
        m_buffering = connect(engine, &PlaybackEngine::bufferingChanged, this, &LiveSyncState::evaluate);
        evaluate();
    }
    Q_EMIT changed();
}

void LiveSyncState::evaluate()
{
    if (m_resyncing || !m_engine || !m_behindTimer)
        return;
    if (m_engine->playing()) {
        m_hasPlayed = true;
        if (!m_engine->buffering()) {
            m_behindTimer->stop();
            return;
        }
        // Several signals can arrive during one stall. A countdown that is already running is left
        // alone, so they do not push the 5 s further out.
        if (!m_behindTimer->isActive()) {
            QPointer<LiveSyncState> self(this);
            m_behindTimer->start(kBehindAfter, [self] {
                if (self) {
                    self->m_behindTimer->stop();
                    self->setBehind();
                }
            });
        }
        return;
    }
    // A pause after playback counts as falling behind.
    if (m_hasPlayed)
        setBehind();
}

void LiveSyncState::setBehind()
{
    if (!m_atLiveEdge)
        return;
    // evaluate() never sets this back: recovering from buffering leaves the pill grey until a
    // resync succeeds or a new engine comes.
    m_atLiveEdge = false;
    Q_EMIT changed();
}

void LiveSyncState::tap()
{
    if (!tappable())
        return;
    runDetached(resync(), QStringLiteral("player_live_resync"));
}

QCoro::Task<> LiveSyncState::resync()
{
    QPointer<LiveSyncState> self(this);
    const int generation = m_generation;
    m_resyncing = true;
    Q_EMIT changed();
    bool restored = false;
    try {
        if (m_resync) {
            auto running = m_resync();
            restored = co_await std::move(running);
        } else if (m_model && m_model->playerNotifier()) {
            auto running = m_model->playerNotifier()->resyncLive();
            restored = co_await std::move(running);
        }
    } catch (...) {
        restored = false; // tappable again; the player tells its own failures
    }
    // self is tested first, as reading m_generation needs a living object. After an engine switch
    // the flags already belong to the new stream and must not be overwritten.
    if (!self || generation != m_generation)
        co_return;
    m_resyncing = false;
    m_atLiveEdge = restored;
    m_hasPlayed = restored;
    if (m_behindTimer)
        m_behindTimer->stop();
    Q_EMIT changed();
}

} // namespace orvanel
