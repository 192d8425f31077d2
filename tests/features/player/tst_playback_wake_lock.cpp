// The display stays awake exactly while an engine plays: real libmpv playback of a short
// file, the desktop's screen saver stood in on a private session bus.

#include "features/player/engine/mpv_playback_engine.h"
#include "features/player/engine/playback_wake_lock.h"
#include "player_media.h"
#include "session_bus_stand_in.h"
#include "shared/platform/display_sleep_inhibitor.h"
#include "test_support.h"

#include <QTest>

using namespace orvanel;
using namespace orvanel::testing;
using namespace std::chrono_literals;

class TestPlaybackWakeLock : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<PrivateSessionBus> m_bus;
    std::unique_ptr<ScreenSaverStandIn> m_saver;
    std::unique_ptr<DisplaySleepInhibitor> m_inhibitor;
    // Grows with each init() and is not reset, so connection names differ between tests: standin-1
    // and client-1 first, then standin-2 and client-2.
    int m_connection = 0;

    static std::unique_ptr<MpvPlaybackEngine> makeEngine()
    {
        MpvPlaybackEngineConfig config;
        config.videoOutput = QStringLiteral("null");
        config.audioOutput = QStringLiteral("null");
        return std::make_unique<MpvPlaybackEngine>(config);
    }

    static void open(MpvPlaybackEngine &engine, std::optional<PlaybackMicros> start = {})
    {
        const QUrl file = QUrl::fromLocalFile(playerMediaDir() + QStringLiteral("/movie.ts"));
        const auto result = runTask(engine.open(file, start, PlaybackSourceKind::DownloadedFile));
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
    }

    bool inhibited() const { return m_saver->activeCount() == 1 && m_inhibitor->isInhibited(); }
    bool released() const { return m_saver->activeCount() == 0 && !m_inhibitor->isInhibited(); }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(ensurePlayerMedia(), "media could not be made (ffmpeg missing?)"); }
    void init()
    {
        m_bus = std::make_unique<PrivateSessionBus>();
        QVERIFY2(m_bus->isRunning(), "dbus-daemon did not start");
        ++m_connection;
        m_saver = std::make_unique<ScreenSaverStandIn>(m_bus->connect(QStringLiteral("standin-%1").arg(m_connection)));
        QVERIFY(m_saver->isRegistered());
        m_inhibitor
            = std::make_unique<DisplaySleepInhibitor>(m_bus->connect(QStringLiteral("client-%1").arg(m_connection)));
    }
    void cleanup()
    {
        m_inhibitor.reset();
        m_saver.reset();
        m_bus.reset();
    }

    void releasedWhenPlaybackStops_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addRow("pause") << "pause";
        QTest::addRow("end of file") << "end";
        QTest::addRow("error") << "error";
        QTest::addRow("dispose") << "dispose";
        QTest::addRow("engine destroyed") << "destroy";
        QTest::addRow("another engine followed") << "unfollow";
        QTest::addRow("wake lock destroyed") << "lock";
    }
    void releasedWhenPlaybackStops()
    {
        QFETCH(QString, how);
        auto engine = makeEngine();
        auto lock = std::make_unique<PlaybackWakeLock>(*m_inhibitor);
        lock->follow(engine.get());
        QVERIFY(released());

        // Starting at 19 s leaves the "end" row little to play, so the file ends within the
        // ten-second wait below.
        open(*engine, how == u"end" ? std::optional<PlaybackMicros>(19s) : std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(inhibited(), 10000);

        if (how == u"pause") {
            engine->pause();
        } else if (how == u"error") {
            // The signal is raised by hand, so this row tests the lock's reaction to an error and
            // not a real stream failure.
            Q_EMIT engine->errorOccurred(QStringLiteral("stream: failed"));
        } else if (how == u"dispose") {
            engine->dispose();
        } else if (how == u"destroy") {
            engine.reset();
        } else if (how == u"unfollow") {
            lock->follow(nullptr);
        } else if (how == u"lock") {
            lock.reset();
        }
        QTRY_VERIFY_WITH_TIMEOUT(released(), 10000);
        // One call to inhibit and one to release; a repeated request would raise the count.
        QCOMPARE(m_saver->calls().size(), 2);
    }

    // Resuming after a pause asks again.
    void resumeInhibitsAgain()
    {
        auto engine = makeEngine();
        PlaybackWakeLock lock(*m_inhibitor);
        lock.follow(engine.get());
        open(*engine);
        QTRY_VERIFY_WITH_TIMEOUT(inhibited(), 10000);
        engine->pause();
        QTRY_VERIFY_WITH_TIMEOUT(released(), 10000);
        engine->play();
        QTRY_VERIFY_WITH_TIMEOUT(inhibited(), 10000);
        // Hold, release, hold again.
        QCOMPARE(m_saver->calls().size(), 3);
    }

    // Following an engine that already plays holds at once.
    void followingAPlayingEngineHolds()
    {
        auto engine = makeEngine();
        open(*engine);
        QTRY_VERIFY_WITH_TIMEOUT(engine->playing(), 10000);
        PlaybackWakeLock lock(*m_inhibitor);
        lock.follow(engine.get());
        // Checked without waiting: follow() itself must take up the playing state, while the bus
        // call may arrive later.
        QVERIFY(lock.isHolding());
        QTRY_VERIFY_WITH_TIMEOUT(inhibited(), 10000);
    }
};

// A core application is enough, as the engine draws to a null output.
QTEST_GUILESS_MAIN(TestPlaybackWakeLock)
#include "tst_playback_wake_lock.moc"
