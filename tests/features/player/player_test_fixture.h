/*
 * PlayerFixture::open() opens the storage and its scope, installs the three fakes through the
 * player's seams, sets the credential, and only then creates the PlayerNotifier and registers it
 * as the scope's player. A test then drives that player and reads the outcome from the fakes'
 * counters, the scripted engine and the watch history in storage. The pointers to the player and
 * the fakes stay null until open() reaches them, so it must have returned true before engine(),
 * openMovie() or the counters are used.
 */
#pragma once

// The player over scripted engines: a fresh storage with an open profile, the Xtream stand-in
// (or an M3U credential) as the active playlist, a fake clock, and seams that count what the
// player asks of the watch history, the downloads list and recovery.

#include "fake_playback_engine.h"
#include "temp_local_storage.h"
#include "test_support.h"
#include "xtream_stand_in.h"

#include "core/models/credential.h"
#include "core/models/credential_notifier.h"
#include "core/preferences/preference_notifiers.h"
#include "core/storage/profile_data/watch_history_store.h"
#include "core/utils/async.h"
#include "features/player/player_notifier.h"
#include "features/player/player_seams.h"

#include <QEventLoop>
#include <QTimer>
#include <QVariantMap>

#include <coroutine>
#include <memory>
#include <utility>

namespace orvanel::testing {

inline const QString kPlayerProfile = QStringLiteral("p1");

// No Q_OBJECT in the fakes below: the player finds them through their bases' meta-objects.
class CountingHistoryRefresh final : public PlayerWatchHistoryRefresh {
public:
    int calls = 0;
    bool hold = false;
    // The open catalog's names by "<type>_<id>", and the open playlist.
    QHash<QString, QString> catalogNames;
    std::optional<QString> playlist;
    QCoro::Task<std::optional<QString>> catalogName(QString type, qint64 id) override
    {
        // Type "movie" with id 42 looks up the key "movie_42"; a key the test did not add gives
        // nullopt, not an empty name.
        const auto it = catalogNames.constFind(type + u'_' + QString::number(id));
        co_return it == catalogNames.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    std::optional<QString> openPlaylist() const override { return playlist; }
    bool isHolding() const { return static_cast<bool>(m_waiting); }
    // Wakes the held refresh, if there is one. The handle is cleared before the resumption is
    // scheduled, so isHolding() is false at once and a second call does nothing. `hold` stays set,
    // so the next refresh waits again.
    void release()
    {
        if (auto waiting = std::exchange(m_waiting, {}))
            resumeLater(waiting);
    }
    QCoro::Task<> refresh() override
    {
        // Counted before the wait, so a refresh that is still held already shows in `calls`.
        ++calls;
        if (hold)
            co_await Hold {this};
    }

private:
    struct Hold {
        CountingHistoryRefresh *owner;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) noexcept { owner->m_waiting = h; }
        void await_resume() const noexcept { }
    };
    // Room for one waiting refresh: a second held call would overwrite the first handle, so
    // release one before the next starts.
    std::coroutine_handle<> m_waiting;
};

class CountingDownloadsReload final : public PlayerDownloadsReload {
public:
    int calls = 0;
    QCoro::Task<> reloadNow() override
    {
        ++calls;
        co_return;
    }
};

// Recovery that takes nothing over; the test flips the interruption.
class FakeRecovery final : public PlayerRecovery {
public:
    bool interrupted = false;
    bool takesOverPlay = false;
    bool stoppedAtItsEnd = false;
    int livePauses = 0;
    int liveWatchdogs = 0;
    int vodWatchdogs = 0;
    int detaches = 0;
    int stallsConfirmed = 0;
    void attachLiveWatchdogs(PlayerNotifier &, qint64) override { ++liveWatchdogs; }
    void attachVodWatchdog(PlayerNotifier &) override { ++vodWatchdogs; }
    void detachAll(PlayerNotifier &) override { ++detaches; }
    void resetLiveAttempts() override { }
    void resetVodAttempts() override { }
    QCoro::Task<bool> recoverLive(PlayerNotifier &, LiveReason) override { co_return false; }
    QCoro::Task<bool> recoverVodOpenFailure(PlayerNotifier &) override { co_return false; }
    bool vodInterruptionActive() const override { return interrupted; }
    // Resets the same flag the test sets, so `interrupted` turning false shows that the player
    // cleared it.
    void clearVodInterruption() override { interrupted = false; }
    bool takeOverPlayPause(PlayerNotifier &) override { return takesOverPlay; }
    void livePausedByViewer(PlayerNotifier &) override { ++livePauses; }
    void vodStallConfirmed(PlayerNotifier &) override { ++stallsConfirmed; }
    bool vodStoppedAtItsEnd(const PlayerNotifier &) const override { return stoppedAtItsEnd; }
};

struct PlayerFixture {
    FakeClock clock; // outlives the scope: the player's timers run on it
    FakeEngineFactory engines;
    ScopedLocalStorage scoped;
    std::unique_ptr<XtreamStandIn> xtream;
    PlayerNotifier *player = nullptr; // owned by the scope
    CountingHistoryRefresh *refresh = nullptr;
    CountingDownloadsReload *downloads = nullptr;
    FakeRecovery *recovery = nullptr;

    // `playlist`: "xtream", "m3u" or "none".
    bool open(const QString &playlist = QStringLiteral("xtream"))
    {
        if (!scoped.open(true, kPlayerProfile))
            return false;
        Scope &scope = *scoped.scope;
        refresh = new CountingHistoryRefresh;
        installPlayerWatchHistoryRefresh(scope, refresh);
        downloads = new CountingDownloadsReload;
        installPlayerDownloadsReload(scope, downloads);
        recovery = new FakeRecovery;
        installPlayerRecovery(scope, recovery);
        if (playlist == QStringLiteral("xtream")) {
            xtream = std::make_unique<XtreamStandIn>();
            // The server must be listening before its address goes into the credential.
            if (!xtream->listen())
                return false;
            credentialProvider(scope)->set(
                Credential::fromXtreamInput(xtream->serverUrl(), xtream->username(), xtream->password()));
        } else if (playlist == QStringLiteral("m3u")) {
            // No server is started here, so `xtream` stays null; any other `playlist` value leaves
            // the credential unset as well.
            credentialProvider(scope)->set(Credential::m3uList(QStringLiteral("http://playlist.test/list.m3u")));
        }
        // Created last, so the fakes and the credential are in place before the player can look
        // for them.
        player = new PlayerNotifier(scope, engines.factory(), clock);
        scope.override(playerProviderKey, player);
        return true;
    }

    Scope &scope() { return *scoped.scope; }
    LocalStorage &storage() { return *scoped.local; }
    // The unchecked cast relies on the player's engines coming from `engines`; the result is null
    // while the player has no engine.
    FakePlaybackEngine *engine() const { return static_cast<FakePlaybackEngine *>(player->engine()); }
    QStringList pushes() const { return scoped.push->pushes; }

    // Builds a new store on each call, so it reads what storage holds now, not a list kept from
    // earlier.
    QList<QVariantMap> history() { return WatchHistoryStore(storage(), clock).getWatchHistory(); }
    // Returns a copy of the first entry matching both type and id, since different types may share
    // an id.
    std::optional<QVariantMap> historyEntry(const QString &type, qint64 id)
    {
        for (const QVariantMap &entry : history()) {
            if (entry.value(QStringLiteral("type")).toString() == type
                && entry.value(QStringLiteral("id")).toLongLong() == id)
                return entry;
        }
        return std::nullopt;
    }

    // Id 7 opens stream "7" with the title "Movie 7", starting from the beginning unless
    // `resumeMs` is given.
    TaskResult<void> openMovie(qint64 id, qint64 resumeMs = 0, const QString &ext = QStringLiteral("mkv"))
    {
        return runTask(player->openStream(QStringLiteral("movie"), QString::number(id), ext,
            QStringLiteral("Movie ") + QString::number(id), std::nullopt, resumeMs));
    }
};

// Lets posted work (engine disposals, released opens) run.
inline void spinEventLoop(int turns = 5)
{
    // Each turn runs a nested loop until a zero timer fires. Work that posts more work may need a
    // later turn, so a long chain needs a higher count.
    for (int i = 0; i < turns; ++i) {
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

} // namespace orvanel::testing
