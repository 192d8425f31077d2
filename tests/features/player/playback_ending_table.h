#pragma once

// How playback of an episode ends, on the libmpv engine against the Xtream stand-in: a table of
// server faults × viewer actions, on TS, MP4 and MKV copies (nine tests, three parts of the faults
// on each container, run in parallel). Every row holds to the same rules:
// - the end is told at most once per arrival there, and only at the film's real end;
// - the engine never stops where the viewer did not ask it to, unless that stop is told: a copy
//   cut short ends in the recovery's notice, never in a silent still frame;
// - the stored share is of the film's real length, and the resume point is a place that was
//   shown (never inside a cut, never taken for watched when it was not);
// - the next episode is played only after a real end.
// The film is 6 s (scripts/make-media.sh, short/), on a 64 KiB buffer so that seeks and the end
// of the data reach the server.

#include "player_media.h"
#include "player_test_fixture.h"

#include "features/player/engine/mpv_playback_engine.h"
#include "features/player/next_up/next_up_monitor.h"
#include "features/player/player_recovery.h"
#include "features/player/state/vod_interruption.h"
#include "shared/player/series_playback_queue.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace orvanel::testing {

using namespace std::chrono_literals;

inline QString shortMediaDir()
{
    return playerMediaDir() + QStringLiteral("/short");
}

// The table's faults in three parts, each container's part a test of its own: a server slower
// than the engine's bound, the other faults a whole copy meets, and copies cut on the server.
inline QStringList endingSlowServerFaults()
{
    return {QStringLiteral("slow server")};
}

inline QStringList endingServerFaults()
{
    return {QStringLiteral("no range"), QStringLiteral("dropped connection")};
}

inline QStringList endingCutFaults()
{
    return {QStringLiteral("cut at an eighth"), QStringLiteral("cut at three quarters")};
}

// Copies cut in their last tenth: only the server can tell such a stop from the end.
inline QStringList endingLateCutFaults()
{
    return {QStringLiteral("cut at 92 %"), QStringLiteral("cut at 97 %")};
}

inline void addEndingRows(const QStringList &faults)
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("action");
    const QStringList actions {QStringLiteral("play through"), QStringLiteral("seek forward"),
        QStringLiteral("seek back from the end"), QStringLiteral("play at the end"),
        QStringLiteral("stop near the cut and open again")};
    for (const QString &fault : faults) {
        for (const QString &action : actions)
            QTest::addRow("%s, %s", qPrintable(fault), qPrintable(action)) << fault << action;
    }
}

// One row of the table on copies of `ext`.
class EndingRow {
public:
    static constexpr qint64 kSeries = 301;
    static constexpr PlaybackMicros kLength = 6s;
    // The real end, as near as a stop there may be told.
    static constexpr PlaybackMicros kEndMargin = 1s;

    EndingRow(QString ext, QString fault, QString action)
        : m_ext(std::move(ext)), m_fault(std::move(fault)), m_action(std::move(action))
    {
    }

    bool cut() const { return m_fault.startsWith(QLatin1String("cut")); }

    void run()
    {
        QVERIFY(scoped.open(true, kPlayerProfile));
        xtream.setMediaDir(shortMediaDir());
        QVERIFY(xtream.listen());
        credentialProvider(*scoped.scope)
            ->set(Credential::fromXtreamInput(xtream.serverUrl(), xtream.username(), xtream.password()));
        const qint64 size = QFileInfo(shortMediaDir() + u'/' + MediaLibrary::fileForExtension(m_ext)).size();
        QVERIFY(size > 0);
        // Where a cut copy's picture ends, read from the bytes: the share of the bytes, as a time.
        if (m_fault == QLatin1String("no range"))
            xtream.setFault(QStringLiteral("/series/"), FaultSwitch::rangeIgnored());
        else if (m_fault == QLatin1String("cut at an eighth"))
            cutAt(size / 8);
        else if (m_fault == QLatin1String("cut at three quarters"))
            cutAt(size * 3 / 4);
        else if (m_fault.endsWith(QLatin1String(" %")))
            cutAt(size * m_fault.section(u' ', 2, 2).toLongLong() / 100);
        else
            xtream.setFault(QStringLiteral("/series/"), FaultSwitch::closedAfter(size / 2).times(1));

        QList<SeriesEpisodeQueueEntry> queue;
        for (const int episode : {1, 2}) {
            SeriesEpisodeQueueEntry entry;
            entry.episodeId = QString::number(3010 + episode);
            entry.containerExtension = m_ext;
            entry.title = QStringLiteral("Episode ") + QString::number(episode);
            entry.seasonNumber = 1;
            entry.displaySeason = 1;
            entry.displayEpisode = episode;
            queue.append(entry);
        }
        seriesPlaybackQueueProvider(*scoped.scope)
            ->startQueue(queue, std::nullopt, kSeries, QStringLiteral("Coast"), 0);
        player = new PlayerNotifier(*scoped.scope, factory(), clock);
        scoped.scope->override(playerProviderKey, player);
        recovery = new PlaybackRecovery(*scoped.scope, clock);
        installPlayerRecovery(*scoped.scope, recovery);
        QObject::connect(player, &PlayerNotifier::vodRecoveryGaveUp, player, [this] { ++notices; });
        nextUp.setPlayer(player);
        nextUp.setHost(NextUpHost {[] { return false; }, [] { return false; }, [] {},
            [this](int index) {
                // Never over an episode stopped short of its end.
                if (const PlaybackEngine *e = engine(); e && !e->playing() && !e->playedToEnd())
                    failures.append(QStringLiteral("next-up played episode %1 at a stop short of the end at %2 ms")
                                        .arg(index)
                                        .arg(wholeMs(e->position())));
                played.append(index);
            }});

        if (m_action == QLatin1String("stop near the cut and open again")) {
            stopAndOpenAgain();
            return;
        }
        const qint64 startMs = m_action.contains(QLatin1String("end")) ? 4000 : 0;
        open(startMs);
        if (QTest::currentTestFailed())
            return;
        if (m_action == QLatin1String("seek forward")) {
            QVERIFY2(driveUntil([&] { return position() > 300ms || settled(); }, 20000), qPrintable(report()));
            seek(5s);
        }
        // To the end, or to the told stop of a cut copy.
        QVERIFY2(driveUntil([&] { return settled(); }, 45000), qPrintable(report()));
        checkSettled();
        if (QTest::currentTestFailed())
            return;
        m_enginesAtEnd = engines;
        if (m_action == QLatin1String("seek back from the end")) {
            // Sought back while stopped there, then played at once: it plays on from there.
            const PlaybackMicros back = cut() ? std::min(PlaybackMicros {1s}, m_cutAt / 2) : PlaybackMicros {1s};
            seek(back);
            player->togglePlayPause();
            afterLeavingTheEnd(back);
        } else if (m_action == QLatin1String("play at the end")) {
            leftEnd();
            player->togglePlayPause();
            afterLeavingTheEnd(0s);
        } else {
            // The end stays told, once: the clock runs on past the next-up countdown.
            driveUntil([] { return false; }, 1500);
            checkSettled();
        }
        if (QTest::currentTestFailed())
            return;
        // At the real end no interruption stands (no "Connection lost" over the end).
        if (!cut()) {
            QVERIFY2(driveUntil([&] { return !vodInterruptionProvider(*scoped.scope)->state().active; }, 6000),
                qPrintable(report()));
        }
        checkStoredShare(/*closed=*/false);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n') + u'\n' + report()));
    }

private:
    // The file ends at `byte` for every request; its picture reaches about as far in time.
    void cutAt(qint64 byte)
    {
        xtream.setFault(QStringLiteral("/series/"), FaultSwitch::cutAt(byte));
        const qint64 size = QFileInfo(shortMediaDir() + u'/' + MediaLibrary::fileForExtension(m_ext)).size();
        m_cutAt = PlaybackMicros(kLength.count() * byte / size);
    }

    PlaybackEngineFactory factory()
    {
        return [this](const PlaybackEngineOptions &options) {
            MpvPlaybackEngineConfig config;
            config.bufferBytes = 65536;
            config.live = options.live;
            config.videoOutput = QStringLiteral("null");
            config.audioOutput = QStringLiteral("null");
            auto engine = std::make_unique<MpvPlaybackEngine>(config);
            watch(engine.get());
            return std::unique_ptr<PlaybackEngine>(std::move(engine));
        };
    }

    // Every engine of the row is watched for the ends it tells.
    void watch(PlaybackEngine *engine)
    {
        ++engines;
        QObject::connect(engine, &PlaybackEngine::playingChanged, engine, [this] { sampleEnd(); });
    }

    void sampleEnd()
    {
        const PlaybackEngine *e = engine();
        const bool ended = e && !e->isDisposed() && e->playedToEnd();
        if (ended && !std::exchange(m_endSampled, true)) {
            if (e->position() < kLength - kEndMargin)
                failures.append(QStringLiteral("end told at %1 ms").arg(wholeMs(e->position())));
            if (endedHere)
                failures.append(QStringLiteral("end told twice at %1 ms").arg(wholeMs(e->position())));
            if (cut())
                failures.append(QStringLiteral("a cut copy's stop told as the end"));
            endedHere = true;
            ++ends;
        }
        if (!ended)
            m_endSampled = false;
    }

    static qint64 wholeMs(PlaybackMicros value)
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(value).count();
    }

    PlaybackEngine *engine() const { return player ? player->engine() : nullptr; }
    PlaybackMicros position() const { return engine() ? engine()->position() : PlaybackMicros {0}; }

    // At the real end, or stopped and told (the recovery's notice).
    bool settled() const
    {
        const PlaybackEngine *e = engine();
        if (!e)
            return false;
        return (!e->playing() && e->playedToEnd()) || notices > 0;
    }

    void checkSettled()
    {
        const PlaybackEngine *e = engine();
        QVERIFY(e);
        if (cut()) {
            QVERIFY2(notices == 1, qPrintable(report()));
            QVERIFY2(!e->playedToEnd(), qPrintable(report()));
        } else {
            QVERIFY2(notices == 0, qPrintable(report()));
            // Nothing is reopened at the end (a film that never ends plays again from its start).
            if (m_enginesAtEnd >= 0)
                QVERIFY2(engines == m_enginesAtEnd, qPrintable(report()));
            QVERIFY2(e->playedToEnd() && !e->playing(), qPrintable(report()));
            QVERIFY2(e->position() >= kLength - kEndMargin, qPrintable(report()));
        }
    }

    void leftEnd()
    {
        endedHere = false;
        noticesBefore = notices;
    }

    // After a seek back or Play at the end: playback goes on from there, nobody pauses it, and
    // it ends once more only at the real end (a cut copy: at its cut, told again).
    void afterLeavingTheEnd(PlaybackMicros from)
    {
        leftEnd();
        const PlaybackMicros target = from + (cut() ? std::min(PlaybackMicros {700ms}, m_cutAt / 3) : 700ms);
        // A cut copy may stop again at once: that it moved past the place tells it played.
        QVERIFY2(driveUntil([&] { return position() > target && (cut() || engine()->playing()); }, 20000),
            qPrintable(QStringLiteral("did not play on from %1 ms\n").arg(wholeMs(from)) + report()));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n') + u'\n' + report()));
        QVERIFY2(driveUntil([&] { return settled() && (cut() ? notices > noticesBefore : true); }, 45000),
            qPrintable(report()));
    }

    void seek(PlaybackMicros to)
    {
        leftEnd();
        player->seekTo(to);
    }

    void open(qint64 resumeMs)
    {
        PlayerOpenOptions options;
        options.seriesId = kSeries;
        const auto opened = runTask(player->openStream(QStringLiteral("series"), QStringLiteral("3011"), m_ext,
                                        QStringLiteral("Coast"), std::nullopt, resumeMs, options),
            30000);
        QVERIFY2(opened.ok(), qPrintable(opened.errorText()));
        QVERIFY(player->engine());
        // Slower than the engine's bound for a seek to restart, once the title is open: the seeks,
        // the end and a reopen wait for it, the open is spared (a TS copy's asks for its end).
        if (m_fault == QLatin1String("slow server"))
            xtream.setFault(QStringLiteral("/series/"), FaultSwitch::delayed(3000));
        nextUp._attachNextUpMonitor(player->engine(), QStringLiteral("series"), kSeries);
    }

    // Plays to near the cut (a whole copy: to three quarters), closes there once a progress tick
    // wrote it, and opens again where continue watching would.
    void stopAndOpenAgain()
    {
        open(0);
        if (QTest::currentTestFailed())
            return;
        const PlaybackMicros near = cut() ? std::max(m_cutAt - 800ms, PlaybackMicros {0}) : 4500ms;
        QVERIFY2(driveUntil([&] { return position() >= near || notices > 0; }, 30000), qPrintable(report()));
        // A progress tick writes where it stands.
        clock.advance(kProgressSaveInterval);
        QTest::qWait(100);
        QVERIFY(runTask(player->disposePlayer(), 10000).ok());
        const std::optional<QVariantMap> stored = entry();
        checkStoredShare(/*closed=*/true);
        if (QTest::currentTestFailed())
            return;
        const qint64 resumeMs = stored ? stored->value(QStringLiteral("lastPositionMs")).toLongLong() : 0;
        notices = 0;
        noticesBefore = 0;
        open(resumeMs);
        if (QTest::currentTestFailed())
            return;
        // Plays on from where it was left: a place that was shown, before any cut.
        const PlaybackMicros from = std::chrono::milliseconds(resumeMs);
        if (!cut() || from + 900ms < m_cutAt) {
            QVERIFY2(driveUntil([&] { return position() > from + 400ms && engine()->playing(); }, 30000),
                qPrintable(QStringLiteral("did not play on from %1 ms\n").arg(resumeMs) + report()));
        }
        QVERIFY2(driveUntil([&] { return settled(); }, 45000), qPrintable(report()));
        checkSettled();
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n') + u'\n' + report()));
    }

    std::optional<QVariantMap> entry() const
    {
        for (const QVariantMap &e : WatchHistoryStore(*scoped.local).getWatchHistory()) {
            if (e.value(QStringLiteral("id")).toLongLong() == 3011)
                return e;
        }
        return std::nullopt;
    }

    // A real end stores the whole film; anything else a share of the real length, at a place
    // that was shown, never enough to count as watched.
    void checkStoredShare(bool closed)
    {
        const std::optional<QVariantMap> e = entry();
        if (!e)
            return;
        const double progress = e->value(QStringLiteral("progress")).toDouble();
        const qint64 at = e->value(QStringLiteral("lastPositionMs")).toLongLong();
        const QString what = QStringLiteral("stored %1 at %2 ms\n").arg(progress).arg(at) + report();
        if (!closed && !cut()) {
            QVERIFY2(progress == 1.0, qPrintable(what));
            return;
        }
        if (cut())
            QVERIFY2(at <= wholeMs(m_cutAt) + 500, qPrintable(what));
        QVERIFY2(progress < kFinishedPercent / 100.0, qPrintable(what));
        const double share = double(at) / double(wholeMs(kLength));
        QVERIFY2(std::abs(progress - share) < 0.1, qPrintable(what));
    }

    // The player's clock keeps pace with real time while playback moves, and runs ahead while it
    // is stopped, so that the watchdog's ticks and the cooldowns pass without waiting for them.
    bool driveUntil(const std::function<bool()> &done, int realMs)
    {
        QElapsedTimer real;
        real.start();
        while (!done() && real.elapsed() < realMs) {
            QTest::qWait(20);
            sampleEnd();
            const PlaybackEngine *e = engine();
            clock.advance(Millis(e && !e->playing() ? 250 : 20));
        }
        return done();
    }

    QString report() const
    {
        const PlaybackEngine *e = engine();
        QStringList requests;
        for (const HttpRequest &r : xtream.requests()) {
            if (r.path.startsWith(QLatin1String("/series/")))
                requests.append(QString::fromLatin1(r.method + ' ' + r.header("range")));
        }
        return QStringLiteral("position %1 ms of %2, playing %3, ended %4, short %5, notices %6, engines %7, "
                              "ends %8, requests: %9")
            .arg(e ? wholeMs(e->position()) : -1)
            .arg(e ? wholeMs(e->duration()) : -1)
            .arg(e && e->playing())
            .arg(e && e->playedToEnd())
            .arg(e && e->endedShort())
            .arg(notices)
            .arg(engines)
            .arg(ends)
            .arg(requests.join(QStringLiteral(", ")));
    }

    QString m_ext;
    QString m_fault;
    QString m_action;
    PlaybackMicros m_cutAt = kLength;

    FakeClock clock; // outlives the scope: the player's and recovery's timers run on it
    ScopedLocalStorage scoped;
    XtreamStandIn xtream;
    PlayerNotifier *player = nullptr;
    PlaybackRecovery *recovery = nullptr;
    NextUpMonitor nextUp;
    QStringList failures;
    QList<int> played;
    int notices = 0;
    int noticesBefore = 0;
    int engines = 0;
    int m_enginesAtEnd = -1;
    int ends = 0;
    bool endedHere = false;
    bool m_endSampled = false;
};

// The row named by the current data tag ("fault", "action") on copies of `ext`.
inline void runEndingRow(const QString &ext)
{
    QFETCH(QString, fault);
    QFETCH(QString, action);
    EndingRow(ext, fault, action).run();
}

} // namespace orvanel::testing
