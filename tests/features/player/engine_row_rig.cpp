#include "engine_row_rig.h"

#include "player_media.h"

#include "features/player/engine/mpv_playback_engine.h"
#include "features/player/player_recovery.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

#include <chrono>
#include <memory>
#include <utility>

namespace orvanel::testing {

QString shortMediaDir()
{
    return playerMediaDir() + QStringLiteral("/short");
}

// Rounds toward zero: 1999 µs gives 1 ms.
qint64 wholeMs(PlaybackMicros value)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(value).count();
}

PlaybackEngineFactory mpvRowFactory(std::function<void(PlaybackEngine *)> made)
{
    return [made = std::move(made)](const PlaybackEngineOptions &options) {
        MpvPlaybackEngineConfig config;
        config.bufferBytes = 65536;
        config.live = options.live;
        config.videoOutput = QStringLiteral("null");
        config.audioOutput = QStringLiteral("null");
        auto engine = std::make_unique<MpvPlaybackEngine>(config);
        // Called while the engine is still owned here, so its signals can be connected before the
        // player gets it and opens anything.
        made(engine.get());
        return std::unique_ptr<PlaybackEngine>(std::move(engine));
    };
}

bool EngineRowRig::serve()
{
    if (!scoped.open(true, kPlayerProfile))
        return false;
    xtream.setMediaDir(shortMediaDir());
    if (!xtream.listen())
        return false;
    credentialProvider(*scoped.scope)
        ->set(Credential::fromXtreamInput(xtream.serverUrl(), xtream.username(), xtream.password()));
    return true;
}

qint64 EngineRowRig::copySize(const QString &ext) const
{
    // QFileInfo gives 0 for a missing file, so a caller can tell a missing copy by its size.
    return QFileInfo(shortMediaDir() + u'/' + MediaLibrary::fileForExtension(ext)).size();
}

void EngineRowRig::makePlayer(PlaybackEngineFactory factory)
{
    player = new PlayerNotifier(*scoped.scope, std::move(factory), clock);
    scoped.scope->override(playerProviderKey, player);
}

void EngineRowRig::installRecovery()
{
    recovery = new PlaybackRecovery(*scoped.scope, clock);
    installPlayerRecovery(*scoped.scope, recovery);
    QObject::connect(player, &PlayerNotifier::vodRecoveryGaveUp, player, [this] { ++notices; });
}

void EngineRowRig::openEpisode(qint64 series, qint64 episode, const QString &ext, qint64 resumeMs)
{
    PlayerOpenOptions options;
    options.seriesId = series;
    const auto opened = runTask(player->openStream(QStringLiteral("series"), QString::number(episode), ext,
                                    QStringLiteral("Coast"), std::nullopt, resumeMs, options),
        30000);
    // A failed check returns from this function only; callers have to look at
    // QTest::currentTestFailed() before they go on.
    QVERIFY2(opened.ok(), qPrintable(opened.errorText()));
    QVERIFY(player->engine());
}

PlaybackEngine *EngineRowRig::engine() const
{
    return player ? player->engine() : nullptr;
}

PlaybackMicros EngineRowRig::position() const
{
    return engine() ? engine()->position() : PlaybackMicros {0};
}

bool EngineRowRig::ended() const
{
    const PlaybackEngine *e = engine();
    return e && !e->playing() && e->playedToEnd();
}

std::optional<QVariantMap> EngineRowRig::historyEntry(qint64 id) const
{
    for (const QVariantMap &e : WatchHistoryStore(*scoped.local).getWatchHistory()) {
        if (e.value(QStringLiteral("id")).toLongLong() == id)
            return e;
    }
    return std::nullopt;
}

bool EngineRowRig::driveUntil(const std::function<bool()> &done, int realMs, const std::function<void()> &eachTurn)
{
    QElapsedTimer real;
    real.start();
    while (!done() && real.elapsed() < realMs) {
        QTest::qWait(20);
        if (eachTurn)
            eachTurn();
        const PlaybackEngine *e = engine();
        // While stopped, each turn of at least 20 ms real time moves the clock by 250 ms: one real
        // second is at most 50 turns, so up to 12.5 s for the timers. Having no engine counts as
        // moving, at 20 ms a turn.
        clock.advance(Millis(e && !e->playing() ? 250 : 20));
    }
    // Asked once more, so a condition met during the last turn counts even though the time has run
    // out.
    return done();
}

QString EngineRowRig::engineState() const
{
    const PlaybackEngine *e = engine();
    return QStringLiteral("position %1 ms of %2, playing %3, ended %4, short %5")
        .arg(e ? wholeMs(e->position()) : -1)
        .arg(e ? wholeMs(e->duration()) : -1)
        .arg(e && e->playing())
        .arg(e && e->playedToEnd())
        .arg(e && e->endedShort());
}

QStringList EngineRowRig::seriesRequests() const
{
    QStringList requests;
    for (const HttpRequest &r : xtream.requests()) {
        if (r.path.startsWith(QLatin1String("/series/")))
            requests.append(QString::fromLatin1(r.method + ' ' + r.header("range")));
    }
    return requests;
}

} // namespace orvanel::testing
