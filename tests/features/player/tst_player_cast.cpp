// Nothing plays under a cast. The player screen over the real recovery and the real cast
// notifier, whose receiver is a loopback stand-in: a cast starts during local play, while the
// viewer paused, while the recovery probes or reopens, and in the last 30 s of an episode with
// its next-up card shown. From the moment casting starts until the viewer stops it, the local
// engine, its place, the episode and the queue stay where they were: no engine is made, none
// plays, none is asked to seek, no next-up card counts down, no notice stands over the cast.
// Once the cast is over, the same engine goes on from the same place (when asked to), and the
// recovery watches it again.

#include "cast_receiver_stand_in.h"
#include "player_flow_fixture.h"
#include "scripted_probe.h"
#include "started_task.h"

#include "core/cast/cast_audio_transcode.h"
#include "core/cast/cast_notifier.h"
#include "core/cast/cast_session.h"
#include "core/storage/profile_data/watch_history_store.h"
#include "features/player/cast_notifier_player_link.h"
#include "features/player/next_up/next_up_monitor.h"
#include "features/player/player_recovery.h"
#include "features/player/state/vod_interruption.h"
#include "features/player/stream_connectivity.h"
#include "shared/player/series_playback_queue.h"

#include <QHostAddress>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <coroutine>
#include <memory>
#include <utility>

using namespace orvanel;
using namespace orvanel::testing;
using namespace std::chrono_literals;

namespace {

const QString kEpisode = QStringLiteral("/player/series/1200?ext=mp4&seriesId=301&title=Lake");
const QString kLive = QStringLiteral("/player/live/7?title=News");
constexpr qint64 kEpisodeMs = 600000;

SeriesEpisodeQueueEntry entry(const QString &id, const QString &title)
{
    SeriesEpisodeQueueEntry e;
    e.episodeId = id;
    e.containerExtension = QStringLiteral("mp4");
    e.title = title;
    e.seasonNumber = 1;
    e.displaySeason = 1;
    e.displayEpisode = id.toInt() - 1199;
    return e;
}

// The player screen of a flow fixture, with the real recovery and a cast notifier whose
// receiver is the stand-in.
struct CastRig {
    FlowFixture f;
    ScriptedProbe *probe = nullptr; // online, unless held by the test
    PlaybackRecovery *recovery = nullptr;
    FakeClock castClock; // never moved: the session's own timers stay quiet
    CastReceiverStandIn receiver;
    std::unique_ptr<CastNotifier> notifier;
    std::unique_ptr<CastNotifierPlayerLink> link;

    bool open(const SelfSignedIdentity &identity)
    {
        if (!f.open() || !receiver.listen(identity))
            return false;
        auto held = std::make_unique<ScriptedProbe>();
        probe = held.get();
        recovery = new PlaybackRecovery(f.scope(), f.clock, std::move(held));
        installPlayerRecovery(f.scope(), recovery);
        CastNotifier::Services services;
        services.discoverDevices = []() -> QCoro::Task<QList<CastDevice>> { co_return QList<CastDevice> {}; };
        services.makeSession = [this] {
            auto session = std::make_unique<CastSession>(castClock);
            CastTranscodeSettings settings;
            settings.clock = &castClock;
            settings.environment = [](const char *) { return QStringLiteral("/nonexistent/ffmpeg"); };
            settings.interfaceAddresses = [] { return QList<QHostAddress> {QHostAddress::LocalHost}; };
            settings.searchPaths = QStringList {QStringLiteral("/nonexistent")};
            settings.applicationDir = QStringLiteral("/nonexistent");
            session->setTranscodeSettings(settings);
            return session;
        };
        services.skipStep = [] { return std::chrono::seconds(10); };
        notifier = std::make_unique<CastNotifier>(std::move(services));
        link = std::make_unique<CastNotifierPlayerLink>(*notifier);
        f.services = std::make_unique<PlayerScreenServices>(f.scope(), *link, f.health);
        return true;
    }
    ~CastRig()
    {
        // The screen's disconnect and the player's disposal finish before the cast goes.
        QTest::qWait(100);
        f.services.reset();
    }

    void run(QCoro::Task<> task)
    {
        StartedTask<void> started(std::move(task));
        QElapsedTimer timer;
        timer.start();
        while (!started.finished() && timer.elapsed() < 10000) {
            castClock.advance(Millis(250));
            QTest::qWait(10);
        }
    }
    // The player's clock runs on, a second at a time.
    void play(Millis total)
    {
        for (Millis done {0}; done < total; done += Millis(1000)) {
            f.clock.advance(Millis(1000));
            QTest::qWait(1);
        }
    }
    int loads() const
    {
        int n = 0;
        for (const CastMessage &m : receiver.receivedOn(cast_ns::kMedia))
            n += m.payloadType() == QLatin1String("LOAD");
        return n;
    }
    std::optional<qint64> storedPlace()
    {
        for (const QVariantMap &e : WatchHistoryStore(*f.scoped.local, f.clock).getWatchHistory()) {
            if (e.value(QStringLiteral("type")).toString() == QLatin1String("series")
                && e.value(QStringLiteral("id")).toLongLong() == 1200 && e.contains(QStringLiteral("lastPositionMs")))
                return e.value(QStringLiteral("lastPositionMs")).toLongLong();
        }
        return std::nullopt;
    }
};

// The engine a file loaded on, as libmpv reports it: its length, a picture, and the place it
// started at.
void loaded(FakePlaybackEngine *engine, qint64 atMs)
{
    engine->setDuration(std::chrono::milliseconds(kEpisodeMs));
    engine->setVideo(640, 360);
    engine->reportPosition(std::chrono::milliseconds(atMs));
}

} // namespace

class PlayerCastTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    SelfSignedIdentity m_identity;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QString error;
        m_identity = makeSelfSignedIdentity(m_dir.path(), &error);
        QVERIFY2(m_identity.isValid(), qPrintable(error));
    }

    void nothingPlaysUnderACast_data()
    {
        QTest::addColumn<QString>("route");
        // What goes on locally when the cast starts: "play", "paused" (by the viewer),
        // "probe" (the recovery asks whether the host answers), "reopen" (its new engine loads).
        QTest::addColumn<QString>("local");
        QTest::addColumn<qint64>("atMs");
        // The viewer stops casting (local playback resumes), or the receiver ends the media.
        QTest::addColumn<bool>("viewerStops");
        QTest::addRow("during local play") << kEpisode << QStringLiteral("play") << qint64(300000) << true;
        QTest::addRow("during local play, the receiver ends it")
            << kEpisode << QStringLiteral("play") << qint64(300000) << false;
        QTest::addRow("while paused") << kEpisode << QStringLiteral("paused") << qint64(300000) << true;
        QTest::addRow("while paused in the last 30 s")
            << kEpisode << QStringLiteral("paused") << qint64(580000) << true;
        QTest::addRow("while the recovery probes") << kEpisode << QStringLiteral("probe") << qint64(300000) << true;
        QTest::addRow("during a reopen") << kEpisode << QStringLiteral("reopen") << qint64(300000) << true;
        QTest::addRow("in the last 30 s") << kEpisode << QStringLiteral("play") << qint64(580000) << true;
        QTest::addRow("in the last 30 s, the receiver ends it")
            << kEpisode << QStringLiteral("play") << qint64(580000) << false;
        QTest::addRow("live channel") << kLive << QStringLiteral("play") << qint64(0) << true;
    }
    void nothingPlaysUnderACast()
    {
        QFETCH(QString, route);
        QFETCH(QString, local);
        QFETCH(qint64, atMs);
        QFETCH(bool, viewerStops);
        const bool live = route == kLive;
        CastRig rig;
        QVERIFY(rig.open(m_identity));
        FlowFixture &f = rig.f;
        seriesPlaybackQueueProvider(f.scope())->startQueue({entry(QStringLiteral("1200"), QStringLiteral("Pilote")),
                                                               entry(QStringLiteral("1201"), QStringLiteral("Deux"))},
            std::nullopt, 301, QStringLiteral("La Maison du Lac"), 0);
        auto screen = f.screen(route);
        QVERIFY(FlowFixture::settle([&] { return screen->hasPlayerState() && f.engine() && f.engine()->playing(); }));
        NextUpMonitor *nextUp = screen->nextUp();
        if (live)
            f.engine()->setVideo(640, 360);
        else
            loaded(f.engine(), atMs);
        const bool lastSeconds = atMs >= kEpisodeMs - kNextUpWindowMs;
        QCOMPARE(nextUp->shown(), lastSeconds);

        if (local == QLatin1String("paused")) {
            screen->togglePlayPause();
            QVERIFY(!f.engine()->playing());
        } else if (local == QLatin1String("probe") || local == QLatin1String("reopen")) {
            // The picture stops while the engine says it plays: the recovery takes it up.
            rig.probe->hold = local == QLatin1String("probe");
            f.engines.holdOpens = local == QLatin1String("reopen");
            QVERIFY(FlowFixture::settle([&] {
                rig.play(Millis(1000));
                return local == QLatin1String("probe") ? rig.probe->holding()
                                                       : f.engines.made.size() == 2 && f.engines.last()->isHolding();
            }));
        }

        // The viewer casts what plays.
        const qint64 storedBefore = rig.storedPlace().value_or(-1);
        const QString location = f.router->location();
        const int queueIndex = seriesPlaybackQueueProvider(f.scope())->state()->currentIndex;
        const int engines = int(f.engines.made.size());
        QPointer<FakePlaybackEngine> engine = f.engine();
        const qsizetype seeks = engine->seeks.size();
        QStringList moves;
        for (const QPointer<FakePlaybackEngine> &made : f.engines.made) {
            if (!made)
                continue;
            QObject::connect(made.data(), &PlaybackEngine::playingChanged, screen.get(), [&, e = made.data()](bool on) {
                if (on && rig.notifier->state().casting)
                    moves << QStringLiteral("engine %1 played under the cast").arg(f.engines.made.indexOf(e));
            });
        }
        // A live stream reaches a receiver through FFmpeg, which the rig has not: it is handed a
        // recording of the channel instead.
        const QString cast = live ? QStringLiteral("http://127.0.0.1:9/movie/7.mp4") : f.player->state()->url();
        rig.run(rig.notifier->connectAndCast(
            {QStringLiteral("Salon"), QStringLiteral("127.0.0.1"), int(rig.receiver.port())}, cast,
            QStringLiteral("Lake"), std::nullopt));
        QVERIFY2(rig.notifier->state().casting, qPrintable(rig.notifier->state().error.value_or(QString())));
        QVERIFY(!nextUp->shown());
        const int loads = rig.loads();
        QVERIFY(loads > 0);

        // What was under way when casting started comes to its end.
        if (local == QLatin1String("probe")) {
            rig.probe->release();
        } else if (local == QLatin1String("reopen")) {
            engine->releaseOpen();
            QVERIFY(FlowFixture::settle([&] { return engine->openedStart.has_value() && !engine->isHolding(); }));
            QVERIFY(engine->openedStart);
            QCOMPARE(std::chrono::duration_cast<std::chrono::milliseconds>(*engine->openedStart).count(), atMs);
            loaded(engine, atMs);
        }

        // A minute and more of the receiver playing.
        const auto standsStill = [&](const char *when) {
            const QString at = QString::fromLatin1(when);
            QVERIFY2(moves.isEmpty(), qPrintable(at + u':' + moves.join(u'\n')));
            QVERIFY2(f.engines.made.size() == engines,
                qPrintable(
                    at + QStringLiteral(": %1 engines made under the cast").arg(f.engines.made.size() - engines)));
            QVERIFY2(engine && f.engine() == engine.data(), qPrintable(at + QStringLiteral(": another engine")));
            QVERIFY2(engine->seeks.size() == seeks, qPrintable(at + QStringLiteral(": a seek")));
            QCOMPARE(f.router->location(), location);
            QCOMPARE(seriesPlaybackQueueProvider(f.scope())->state()->currentIndex, queueIndex);
            QVERIFY2(!nextUp->shown(), qPrintable(at + QStringLiteral(": the next-up card")));
            QVERIFY2(
                !vodInterruptionProvider(f.scope())->state().active, qPrintable(at + QStringLiteral(": a notice")));
            if (!live) {
                QCOMPARE(std::chrono::duration_cast<std::chrono::milliseconds>(engine->position()).count(), atMs);
                const qint64 stored = rig.storedPlace().value_or(-1);
                QVERIFY2(stored == storedBefore || stored == atMs,
                    qPrintable(at + QStringLiteral(": stored place %1").arg(stored)));
            }
            QVERIFY2(rig.loads() == loads, qPrintable(at + QStringLiteral(": another load on the receiver")));
        };
        rig.play(Millis(65000));
        standsStill("under the cast");
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!engine->playing());

        if (viewerStops) {
            rig.run(rig.notifier->stopCasting());
            QVERIFY(!rig.notifier->state().casting);
            // The same engine goes on from the same place.
            QVERIFY(engine->playing());
        } else {
            rig.receiver.endMedia(QStringLiteral("FINISHED"));
            QTRY_VERIFY(!rig.notifier->state().casting);
            // Nobody asked to play here: it waits where it stood, until the viewer plays.
            rig.play(Millis(20000));
            QVERIFY(!engine->playing());
            standsStill("after the receiver ended it");
            if (QTest::currentTestFailed())
                return;
            screen->togglePlayPause();
            QVERIFY(engine->playing());
        }
        standsStill("after the cast");
        if (QTest::currentTestFailed() || live || local == QLatin1String("paused"))
            return;

        // The recovery watches it again: a picture that stops is taken up.
        QVERIFY2(FlowFixture::settle([&] {
            rig.play(Millis(1000));
            return f.engines.made.size() > engines;
        }),
            "a stall after the cast was left alone");
    }
};

QTEST_MAIN(PlayerCastTest)
#include "tst_player_cast.moc"
