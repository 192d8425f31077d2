/*
 * Adapts the background refresh engine of the open profile to the shell's refresh interface. Reads
 * and commands go through _follow, which fetches the current engine, moves the signal connection
 * over if it was replaced, and returns it. With the scope gone, state is a default value and
 * commands do nothing.
 */
#include "shell_refresh_adapter.h"

#include "core/refresh/playlist_background_refresh.h"
#include "core/refresh/playlist_refresh_labels.h"
#include "core/utils/provider.h"

#include <QPointer>

namespace orvanel {

namespace {

class EngineShellRefresh final : public ShellPlaylistRefresh {
public:
    EngineShellRefresh(Scope &scope, QObject *parent) : ShellPlaylistRefresh(parent), m_scope(&scope) { _follow(); }

    State state() const override
    {
        auto *engine = const_cast<EngineShellRefresh *>(this)->_follow();
        if (!engine)
            return {};
        const PlaylistRefreshState &s = engine->state();
        // The phase is converted by number, so both enums must list their phases in the same
        // order.
        return {static_cast<Phase>(static_cast<int>(s.phase)), s.progress, s.label, static_cast<int>(s.generation)};
    }
    void start(Millis initialDelay) override
    {
        if (auto *engine = _follow())
            engine->startDetached(false, static_cast<int>(initialDelay.count()));
    }
    void cancel() override
    {
        if (auto *engine = _follow())
            engine->cancel();
    }
    QString localizedLabel(const QString &label) const override { return localizedPlaylistRefreshLabel(label); }

private:
    // The engine lives in the profile's part of the scope: a new profile brings a new one.
    PlaylistBackgroundRefreshNotifier *_follow()
    {
        if (!m_scope)
            return nullptr;
        auto *engine = playlistBackgroundRefreshProvider(*m_scope);
        if (engine != m_engine) {
            if (m_engine)
                disconnect(m_engine, nullptr, this, nullptr);
            m_engine = engine;
            if (m_engine)
                connect(
                    m_engine, &PlaylistBackgroundRefreshNotifier::stateChanged, this, &ShellPlaylistRefresh::changed);
            // This can fire from inside state(), and a listener may read state() again; m_engine
            // is already updated by then, so the nested call finds no change and the recursion
            // ends.
            Q_EMIT changed();
        }
        return engine;
    }

    QPointer<Scope> m_scope;
    QPointer<PlaylistBackgroundRefreshNotifier> m_engine;
};

} // namespace

std::shared_ptr<ShellPlaylistRefresh> makeShellPlaylistRefresh(Scope &scope)
{
    return std::make_shared<EngineShellRefresh>(scope, nullptr);
}

} // namespace orvanel
