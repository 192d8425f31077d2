/*
 * Gives the player its watch history, downloads, source options and recovery through objects
 * installed in the scope. The two adapters keep only a guarded scope pointer and look up the
 * provider at each call, so no provider pointer is held between calls. With the scope gone, they
 * finish without work or answer nullopt.
 */
#include "player_wiring.h"

#include "core/media/history/watch_history_notifier.h"
#include "core/offline/offline_downloads.h"
#include "core/utils/provider.h"
#include "features/player/player_recovery.h"
#include "features/player/player_seams.h"
#include "features/player/player_source_options.h"

#include <QPointer>

namespace orvanel {

namespace {

// After playback the open profile's history is read again, so rails and resume points follow.
class HistoryRefreshForPlayer final : public PlayerWatchHistoryRefresh {
public:
    explicit HistoryRefreshForPlayer(Scope &scope) : PlayerWatchHistoryRefresh(&scope), m_scope(&scope) { }
    QCoro::Task<> refresh() override
    {
        if (!m_scope)
            co_return;
        // Nothing is caught here, so an error from the refresh reaches whoever awaits it.
        auto task = watchHistoryProvider(*m_scope)->refresh();
        co_await std::move(task);
    }
    QCoro::Task<std::optional<QString>> catalogName(QString type, qint64 id) override
    {
        if (!m_scope)
            co_return std::nullopt;
        // The type is taken by value, so it lives in the coroutine's frame and can be moved on
        // even if the caller's string is gone.
        auto task = watchHistoryProvider(*m_scope)->catalogName(std::move(type), id);
        co_return co_await std::move(task);
    }
    std::optional<QString> openPlaylist() const override
    {
        return m_scope ? watchHistoryProvider(*m_scope)->openPlaylist() : std::nullopt;
    }

private:
    QPointer<Scope> m_scope;
};

// A downloaded file that turned out to be missing: the downloads list is read again, which
// drops its record.
class DownloadsReloadForPlayer final : public PlayerDownloadsReload {
public:
    explicit DownloadsReloadForPlayer(Scope &scope) : PlayerDownloadsReload(&scope), m_scope(&scope) { }
    QCoro::Task<> reloadNow() override
    {
        if (!m_scope)
            co_return;
        // The scope is not read again after the wait begins.
        auto task = offlineDownloadsProvider(*m_scope)->reloadNow();
        co_await std::move(task);
    }

private:
    QPointer<Scope> m_scope;
};

} // namespace

void installPlayerSeams(Scope &scope)
{
    installPlayerWatchHistoryRefresh(scope, new HistoryRefreshForPlayer(scope));
    installPlayerDownloadsReload(scope, new DownloadsReloadForPlayer(scope));
    // Source options and recovery are used directly; only history and downloads need an adapter.
    installPlayerSourceOptionsSource(scope, new PlayerSourceOptions(scope));
    installPlayerRecovery(scope, new PlaybackRecovery(scope));
}

} // namespace orvanel
