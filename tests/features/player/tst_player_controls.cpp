// The player chrome's pieces without a window: the full/compact layout rule and its insets,
// the header title from the series queue, the volume pill's mute memory and slider, and the
// engine readings the controls follow from one engine to the next.

#include "fake_playback_engine.h"

#include "features/player/widgets/player_chrome_layout.h"
#include "features/player/widgets/player_engine_watch.h"
#include "features/player/widgets/player_header_title.h"
#include "features/player/widgets/volume_control_state.h"
#include "shared/player/series_playback_queue.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

// Runs the chrome's pieces directly in code, with no event loop turn between a call and its check.
// Layout, header title and volume take their cases from data tables, where a _data method fills
// typed columns and its namesake fetches them row by row; the engine watch is driven by hand with
// fake engines. This macro, like the two further down, makes a column type known to Qt's meta-type
// system and has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Sets seasonNumber and displaySeason to the same value, so a test built on this helper cannot
// tell which of the two the header reads.
SeriesEpisodeQueueEntry entry(const QString &id, const QString &title, int season, int episode)
{
    SeriesEpisodeQueueEntry e;
    e.episodeId = id;
    e.containerExtension = QStringLiteral("mp4");
    e.title = title;
    e.seasonNumber = season;
    e.displaySeason = season;
    e.displayEpisode = episode;
    return e;
}

// The default series name is padded with spaces on purpose: rows that expect "The Long Coast" also
// check that the name is trimmed. The index is stored as given, without a range check, so that
// rows can hand over one outside the list.
SeriesPlaybackQueueState queueOf(std::int64_t seriesId, QList<SeriesEpisodeQueueEntry> entries, int index,
    const QString &seriesName = QStringLiteral("  The Long Coast "))
{
    SeriesPlaybackQueueState queue;
    queue.seriesId = seriesId;
    queue.seriesName = seriesName;
    queue.entries = std::move(entries);
    queue.currentIndex = index;
    return queue;
}

// One scripted step on the volume control.
enum class VolumeStep { report, toggleMute, dragStart, dragUpdate, dragEnd, tap };

// toggleMute and dragEnd ignore the value, which is why rows may leave it out. For the pointer
// steps it is a position, not a volume: x = 24 on the 96 px track means 24 / 96 * 100 = 25.
struct VolumeAction {
    VolumeStep step;
    double value = 0; // reported volume, or the pointer's x on the 96 px track
};

} // namespace

// Comes after the unnamed namespace closes because VolumeAction must be complete here, while the
// macro itself must be at global scope.
Q_DECLARE_METATYPE(QList<VolumeAction>)
Q_DECLARE_METATYPE(std::optional<SeriesPlaybackQueueState>)

class PlayerControlsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows sit on both sides of each limit. 720 x 430 is the smallest full chrome, and losing
    // one pixel in either direction makes it compact, so both dimensions have to reach their
    // limit. Within compact, a width of 380 still gets the 14 inset and 379 drops to 10.
    void layout_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<double>("horizontalInset");
        QTest::addRow("720 x 430 is the full chrome") << 720.0 << 430.0 << false << 24.0;
        QTest::addRow("719 wide is compact") << 719.0 << 430.0 << true << 14.0;
        QTest::addRow("429 high is compact") << 720.0 << 429.0 << true << 14.0;
        QTest::addRow("large window") << 1920.0 << 1080.0 << false << 24.0;
        QTest::addRow("narrow compact from 380") << 380.0 << 800.0 << true << 14.0;
        QTest::addRow("narrower than 380") << 379.0 << 800.0 << true << 10.0;
    }
    void layout()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, compact);
        QFETCH(double, horizontalInset);
        QCOMPARE(_useCompactPlayerChrome(width, height), compact);
        QCOMPARE(_playerHorizontalInset(width, height), horizontalInset);
        // The rule can be reached in two ways; both must agree, or parts of the chrome could
        // choose different layouts for the same size.
        QCOMPARE(PlayerChromeLayout::compact(width, height), compact);
    }

    void bottomInsetAndTransportWidth()
    {
        // Two points are needed because the result is not the argument plus a constant: going from
        // 0 to 20 raises the inset by 18, from 10 to 28.
        QCOMPARE(_playerBottomInset(0), 10.0);
        QCOMPARE(_playerBottomInset(20), 28.0);
        QCOMPARE(_playerTransportMaxWidth(), 900.0);
    }

    // A title appears only when the queue's series id equals the route's. When the ids differ, or
    // the queue, its entries or the route's id are missing, both lines stay empty, so a queue left
    // from another series cannot label what plays.
    void headerTitle_data()
    {
        QTest::addColumn<std::optional<SeriesPlaybackQueueState>>("queue");
        QTest::addColumn<std::optional<qint64>>("seriesId");
        QTest::addColumn<QString>("episodeLine");
        QTest::addColumn<QString>("seriesName");

        // The second entry has a padded title and differs from the first in season and episode, so
        // a wrong index or a missing trim shows up in the expected line.
        const QList<SeriesEpisodeQueueEntry> entries {entry(QStringLiteral("11"), QStringLiteral("Pilot"), 1, 1),
            entry(QStringLiteral("25"), QStringLiteral(" The Reef "), 2, 5)};
        QTest::addRow("episode of the route's series")
            << std::optional(queueOf(7, entries, 1)) << std::optional<qint64>(7)
            << QStringLiteral("S2 E5 \u00B7 The Reef") << QStringLiteral("The Long Coast");
        QTest::addRow("queue of another series")
            << std::optional(queueOf(8, entries, 1)) << std::optional<qint64>(7) << QString() << QString();
        QTest::addRow("route without a series")
            << std::optional(queueOf(7, entries, 1)) << std::optional<qint64>() << QString() << QString();
        QTest::addRow("no queue") << std::optional<SeriesPlaybackQueueState>() << std::optional<qint64>(7) << QString()
                                  << QString();
        QTest::addRow("empty queue") << std::optional(queueOf(7, {}, 0)) << std::optional<qint64>(7) << QString()
                                     << QString();
        // U+3000 is the ideographic space, which Qt counts as whitespace, so this title trims to
        // nothing. The series name is then dropped too, although it is set.
        QTest::addRow("blank title") << std::optional(
            queueOf(7, {entry(QStringLiteral("3"), QStringLiteral(" \u3000 "), 1, 2)}, 0))
                                     << std::optional<qint64>(7) << QString() << QString();
        QTest::addRow("season 0 shows the title alone")
            << std::optional(queueOf(7, {entry(QStringLiteral("3"), QStringLiteral("Special"), 0, 2)}, 0))
            << std::optional<qint64>(7) << QStringLiteral("Special") << QStringLiteral("The Long Coast");
        QTest::addRow("episode 0 shows the title alone")
            << std::optional(queueOf(7, {entry(QStringLiteral("3"), QStringLiteral("Special"), 3, 0)}, 0))
            << std::optional<qint64>(7) << QStringLiteral("Special") << QStringLiteral("The Long Coast");
        // With two entries, index 9 is clamped to 1 and the -3 of the next row to 0; neither
        // leaves the header empty.
        QTest::addRow("index past the end shows the last entry")
            << std::optional(queueOf(7, entries, 9)) << std::optional<qint64>(7)
            << QStringLiteral("S2 E5 \u00B7 The Reef") << QStringLiteral("The Long Coast");
        QTest::addRow("negative index shows the first entry")
            << std::optional(queueOf(7, entries, -3)) << std::optional<qint64>(7)
            << QStringLiteral("S1 E1 \u00B7 Pilot") << QStringLiteral("The Long Coast");
        // The reverse of the blank title: an empty series name leaves the episode line in place.
        QTest::addRow("blank series name")
            << std::optional(queueOf(7, entries, 0, QStringLiteral("  "))) << std::optional<qint64>(7)
            << QStringLiteral("S1 E1 \u00B7 Pilot") << QString();
    }
    void headerTitle()
    {
        QFETCH(std::optional<SeriesPlaybackQueueState>, queue);
        QFETCH(std::optional<qint64>, seriesId);
        QFETCH(QString, episodeLine);
        QFETCH(QString, seriesName);
        const PlayerHeaderTitle header = _playerHeaderTitle(queue, seriesId);
        QCOMPARE(header.episodeLine, episodeLine);
        QCOMPARE(header.seriesName, seriesName);
    }

    // "requested" lists every volume the control asks for, in order, while "shown" and "muted" are
    // read after the last step. A request alone does not change the shown value outside a drag;
    // that takes a report, which the row must script itself.
    void volume_data()
    {
        QTest::addColumn<QList<VolumeAction>>("actions");
        QTest::addColumn<QList<double>>("requested");
        QTest::addColumn<double>("shown");
        QTest::addColumn<bool>("muted");

        using S = VolumeStep;
        QTest::addRow("35, mute, unmute gives 35 again")
            << QList<VolumeAction> {{S::report, 35}, {S::toggleMute}, {S::report, 0}, {S::toggleMute}, {S::report, 35}}
            << QList<double> {0, 35} << 35.0 << false;
        // Start at x = 30 asks for 30 / 96 * 100 = 31.25, the update asks for 0, and the end asks
        // for 0 once more. Unmuting asks for 50, the volume before the drag, not the 31.25
        // reported during it. No report follows that request, so the control still shows 0 and
        // counts as muted.
        QTest::addRow("a drag to 0, then unmute restores 50") << QList<VolumeAction> {{S::report, 50},
            {S::dragStart, 30}, {S::report, 31.25}, {S::dragUpdate, 0}, {S::report, 0}, {S::dragEnd}, {S::toggleMute}}
                                                              << QList<double> {31.25, 0, 0, 50} << 0.0 << true;
        // A volume of 0.1 is already muted, so the button unmutes; with no audible volume
        // remembered it falls back to 100.
        QTest::addRow("never above 0.1 restores 100")
            << QList<VolumeAction> {{S::report, 0.1}, {S::toggleMute}} << QList<double> {100} << 0.1 << true;
        QTest::addRow("0.1 counts as muted")
            << QList<VolumeAction> {{S::report, 0.1}} << QList<double> {} << 0.1 << true;
        QTest::addRow("0.2 does not") << QList<VolumeAction> {{S::report, 0.2}} << QList<double> {} << 0.2 << false;
        // The smallest audible values are remembered exactly: the second press asks for 0.2, not
        // for the fallback of 100.
        QTest::addRow("0.2 is muted by the button")
            << QList<VolumeAction> {{S::report, 0.2}, {S::toggleMute}, {S::report, 0}, {S::toggleMute}}
            << QList<double> {0, 0.2} << 0.0 << true;
        QTest::addRow("a drag past the left end gives 0")
            << QList<VolumeAction> {{S::report, 60}, {S::dragStart, 40}, {S::dragUpdate, -30}, {S::dragEnd}}
            << QList<double> {40.0 / 96 * 100, 0, 0} << 60.0 << false;
        QTest::addRow("a drag past the right end gives 100")
            << QList<VolumeAction> {{S::report, 60}, {S::dragStart, 40}, {S::dragUpdate, 500}, {S::dragEnd}}
            << QList<double> {40.0 / 96 * 100, 100, 100} << 60.0 << false;
        // There is no dragEnd, so the drag is still open at the check: x = 48 gives 50, and the
        // report of 90 does not move the slider under the pointer.
        QTest::addRow("the drag value shows while dragging, whatever the engine says")
            << QList<VolumeAction> {{S::report, 60}, {S::dragStart, 48}, {S::report, 90}} << QList<double> {50} << 50.0
            << false;
        QTest::addRow("a tap sets the volume at once")
            << QList<VolumeAction> {{S::report, 60}, {S::tap, 24}} << QList<double> {25} << 60.0 << false;
        QTest::addRow("no report yet shows 100") << QList<VolumeAction> {} << QList<double> {} << 100.0 << false;
        QTest::addRow("a report above 100 shows 100")
            << QList<VolumeAction> {{S::report, 130}} << QList<double> {} << 100.0 << false;
    }
    void volume()
    {
        QFETCH(QList<VolumeAction>, actions);
        QFETCH(QList<double>, requested);
        QFETCH(double, shown);
        QFETCH(bool, muted);

        VolumeControlState control;
        QList<double> asked;
        // The connection is direct, so each request is recorded before the next step runs. Nothing
        // passes it back to the control as a report.
        connect(&control, &VolumeControlState::volumeChangeRequested, this, [&](double v) { asked.append(v); });
        for (const VolumeAction &action : actions) {
            switch (action.step) {
            case VolumeStep::report:
                control.setReportedVolume(action.value);
                break;
            case VolumeStep::toggleMute:
                control.toggleMute();
                break;
            case VolumeStep::dragStart:
                control.sliderDragStart(action.value);
                break;
            case VolumeStep::dragUpdate:
                control.sliderDragUpdate(action.value);
                break;
            case VolumeStep::dragEnd:
                control.sliderDragEnd();
                break;
            case VolumeStep::tap:
                control.sliderTapDown(action.value);
                break;
            }
        }
        // Checked first because a mismatch ends the test here, which keeps requested.at(i) in
        // range below.
        QCOMPARE(asked.size(), requested.size());
        // qFuzzyCompare compares relative to the operands and is of no use against 0, a frequent
        // value here; adding 1 to both sides avoids that.
        for (qsizetype i = 0; i < asked.size(); ++i)
            QVERIFY2(qFuzzyCompare(1 + asked.at(i), 1 + requested.at(i)),
                qPrintable(QStringLiteral("request %1: %2, expected %3").arg(i).arg(asked.at(i)).arg(requested.at(i))));
        QVERIFY2(qFuzzyCompare(1 + control.shownValue(), 1 + shown), qPrintable(QString::number(control.shownValue())));
        QCOMPARE(control.muted(), muted);
    }

    // The controls follow each engine from its own current values; the replaced engine's
    // signals no longer reach them.
    void engineWatchFollowsTheNewEngine()
    {
        FakePlaybackEngine first {PlaybackEngineOptions {}};
        FakePlaybackEngine second {PlaybackEngineOptions {}};
        // State is set before the watch sees the engine, so the values checked after setEngine can
        // only come from reading the engine, not from its signals.
        first.play();
        first.setVolume(35);
        PlayerEngineWatch watch;
        QSignalSpy hdr(&watch, &PlayerEngineWatch::hdrChanged);
        watch.setEngine(&first);
        QVERIFY(watch.playing());
        QCOMPARE(watch.volume(), 35.0);
        Q_EMIT first.hdrInfoChanged(PlaybackHdrInfo {true});
        QVERIFY(watch.hdr());

        // The second engine was never started or changed, so the readings must fall back to its
        // own: not playing, volume 100, no HDR.
        watch.setEngine(&second);
        QVERIFY(!watch.playing());
        QCOMPARE(watch.volume(), 100.0);
        QVERIFY(!watch.hdr());
        // The first engine is still alive and emits on purpose; a connection left over from before
        // the swap would turn these readings true.
        Q_EMIT first.hdrInfoChanged(PlaybackHdrInfo {true});
        Q_EMIT first.playingChanged(true);
        QVERIFY(!watch.hdr());
        QVERIFY(!watch.playing());
        Q_EMIT second.hdrInfoChanged(PlaybackHdrInfo {true});
        QVERIFY(watch.hdr());
        Q_EMIT second.hdrInfoChanged(PlaybackHdrInfo {false});
        QVERIFY(!watch.hdr());
        // The four changes are on with the first engine, off at the swap, then on and off with the
        // second. The late signal from the first engine adds none.
        QCOMPARE(hdr.count(), 4);
    }

    // The watch is declared outside the inner scope so that it outlives the engine, which is
    // destroyed while still being watched and without a setEngine call to detach it. Afterwards
    // the volume reads -1, which tells "no engine" apart from any real volume, 0 included.
    void engineWatchLetsGoOfADestroyedEngine()
    {
        PlayerEngineWatch watch;
        {
            FakePlaybackEngine engine {PlaybackEngineOptions {}};
            engine.play();
            watch.setEngine(&engine);
            QVERIFY(watch.playing());
        }
        QCOMPARE(watch.engine(), nullptr);
        QVERIFY(!watch.playing());
        QCOMPARE(watch.volume(), -1.0);
    }
};

// Starts a QCoreApplication only, which is enough while the tests create no window or widget; one
// that does needs QTEST_MAIN.
QTEST_GUILESS_MAIN(PlayerControlsTest)
#include "tst_player_controls.moc"
