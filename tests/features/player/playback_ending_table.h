#pragma once

// How playback of an episode ends, on the libmpv engine against the Xtream stand-in: a table of
// server faults × viewer actions, on TS, MP4 and MKV copies (nine tests, three parts of the faults
// on each container, run in parallel). Every row holds to the same rules:
// - the end is told (endingChanged) at most once per arrival there, only at the film's real end,
//   and never taken back while the viewer leaves it be;
// - the engine never stops where the viewer did not ask it to, unless that stop is told: a copy
//   cut short ends in the recovery's notice, never in a silent still frame; a whole copy needs
//   no engine beyond the row's opens (one more for the dropped connection);
// - the stored share is of the film's real length, and the resume point is a place that was
//   shown (never inside a cut, never taken for watched when it was not); opened there again, it
//   plays on from there, not from the start;
// - the next episode is played only after a real end, and is played there once its countdown
//   has run.
// The film is 6 s (scripts/make-media.sh, short/), on a 64 KiB buffer so that seeks and the end
// of the data reach the server.

#include "engine_row_rig.h"
#include "player_media.h"

#include "features/player/engine/mpv_playback_engine.h"
#include "features/player/next_up/next_up_monitor.h"
#include "features/player/player_recovery.h"
#include "features/player/state/vod_interruption.h"
#include "shared/player/series_playback_queue.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace orvanel::testing {

using namespace std::chrono_literals;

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
    static constexpr qint64 kEpisode = 3011;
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
        QVERIFY(rig.serve());
        const qint64 size = rig.copySize(m_ext);
        QVERIFY(size > 0);
        // Where a cut copy's picture ends, read from the bytes: the share of the bytes, as a time.
        if (m_fault == QLatin1String("no range"))
            rig.xtream.setFault(QStringLiteral("/series/"), FaultSwitch::rangeIgnored());
        else if (m_fault == QLatin1String("cut at an eighth"))
            cutAt(size / 8);
        else if (m_fault == QLatin1String("cut at three quarters"))
            cutAt(size * 3 / 4);
        else if (m_fault.endsWith(QLatin1String(" %")))
            cutAt(size * m_fault.section(u' ', 2, 2).toLongLong() / 100);
        else
            rig.xtream.setFault(QStringLiteral("/series/"), FaultSwitch::closedAfter(size / 2).times(1));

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
        seriesPlaybackQueueProvider(*rig.scoped.scope)
            ->startQueue(queue, std::nullopt, kSeries, QStringLiteral("Coast"), 0);
        rig.makePlayer(mpvRowFactory([this](PlaybackEngine *engine) { watch(engine); }));
        rig.installRecovery();
        nextUp.setPlayer(rig.player);
        nextUp.setHost(NextUpHost {[] { return false; }, [] { return false; }, [] {},
            [this](int index) {
                // Never after a cut copy's stop, nor over any stop short of the end.
                const PlaybackEngine *e = engine();
                if (!e || cut() || (!e->playing() && !e->playedToEnd()))
                    failures.append(QStringLiteral("next-up played episode %1 away from the end at %2 ms")
                                        .arg(index)
                                        .arg(e ? wholeMs(e->position()) : -1));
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
        if (m_action == QLatin1String("seek back from the end")) {
            // Sought back while stopped there, then played at once: it plays on from there.
            const PlaybackMicros back = cut() ? std::min(PlaybackMicros {1s}, m_cutAt / 2) : PlaybackMicros {1s};
            seek(back);
            rig.player->togglePlayPause();
            afterLeavingTheEnd(back);
        } else if (m_action == QLatin1String("play at the end")) {
            leftEnd();
            rig.player->togglePlayPause();
            afterLeavingTheEnd(0s);
        } else {
            // The end stays told, once, while the clock runs on past the next-up countdown.
            runCountdown();
            checkSettled();
        }
        if (QTest::currentTestFailed())
            return;
        // At the real end no interruption stands (no "Connection lost" over the end).
        if (!cut()) {
            QVERIFY2(driveUntil([&] { return !vodInterruptionProvider(*rig.scoped.scope)->state().active; }, 6000),
                qPrintable(report()));
        }
        checkStoredShare(/*closed=*/false);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n') + u'\n' + report()));
    }

private:
    // The file ends at `byte` for every request; its picture reaches about as far in time.
    void cutAt(qint64 byte)
    {
        rig.xtream.setFault(QStringLiteral("/series/"), FaultSwitch::cutAt(byte));
        const qint64 size = rig.copySize(m_ext);
        m_cutAt = PlaybackMicros(kLength.count() * byte / size);
    }

    // Every engine of the row is watched for the ends it tells, and for the places it shows
    // after the row opens the title again.
    void watch(PlaybackEngine *engine)
    {
        ++engines;
        QObject::connect(engine, &PlaybackEngine::endingChanged, engine, [this, engine] { endTold(engine); });
        QObject::connect(engine, &PlaybackEngine::positionChanged, engine, [this](PlaybackMicros p) {
            if (m_shownAfterReopen && (m_shownAfterReopen->count() < 0 || p < *m_shownAfterReopen))
                m_shownAfterReopen = p;
        });
    }

    // Each telling of the end is an arrival there: once, at the real end, on a whole copy.
    void endTold(const PlaybackEngine *e)
    {
        if (e != engine() || e->isDisposed() || !e->playedToEnd())
            return;
        if (e->position() < kLength - kEndMargin)
            failures.append(QStringLiteral("end told at %1 ms").arg(wholeMs(e->position())));
        if (endedHere)
            failures.append(QStringLiteral("end told twice at %1 ms").arg(wholeMs(e->position())));
        if (cut())
            failures.append(QStringLiteral("a cut copy's stop told as the end"));
        endedHere = true;
        ++ends;
    }

    // A told end stands until the viewer leaves it.
    void sampleEnd()
    {
        const PlaybackEngine *e = engine();
        if (endedHere && e && !e->isDisposed() && !e->playedToEnd() && !m_takenBack) {
            m_takenBack = true;
            failures.append(QStringLiteral("end taken back at %1 ms").arg(wholeMs(e->position())));
        }
    }

    // The clock runs on past the next-up countdown: at a real end the next episode is played,
    // once; after a cut copy's stop, never.
    void runCountdown()
    {
        // A stop the engine still holds (asking the server for the last byte, as slow as the
        // server) keeps the countdown at its last second: the verdict comes first, in real time.
        QVERIFY2(QTest::qWaitFor([&] { return !engine() || !engine()->endPending(); }, 15000), qPrintable(report()));
        const std::int64_t until = rig.clock.monotonicMs() + (kNextUpCountdownSeconds + 5) * 1000;
        driveUntil([&] { return rig.clock.monotonicMs() >= until || (!cut() && !played.isEmpty()); }, 20000);
        if (cut()) {
            QVERIFY2(played.isEmpty(), qPrintable(report()));
            return;
        }
        // The rest of the count (a second of the clock each) is not another play.
        driveUntil([] { return false; }, 300);
        QVERIFY2(
            played == QList<int> {1}, qPrintable(QStringLiteral("played %1 times\n").arg(played.size()) + report()));
    }

    PlaybackEngine *engine() const { return rig.engine(); }
    PlaybackMicros position() const { return rig.position(); }

    // At the real end, or stopped and told (the recovery's notice).
    bool settled() const
    {
        const PlaybackEngine *e = engine();
        if (!e)
            return false;
        return (!e->playing() && e->playedToEnd()) || rig.notices > 0;
    }

    void checkSettled()
    {
        const PlaybackEngine *e = engine();
        QVERIFY(e);
        if (cut()) {
            QVERIFY2(rig.notices == 1, qPrintable(report()));
            QVERIFY2(!e->playedToEnd(), qPrintable(report()));
        } else {
            QVERIFY2(rig.notices == 0, qPrintable(report()));
            // Nothing is reopened on a whole copy, at its end or before: one engine per open, and
            // one more to mend the connection dropped once. A seek a server without ranges cannot
            // make is no failure, so it reopens nothing.
            const int allowed = m_opens + (m_fault == QLatin1String("dropped connection") ? 1 : 0);
            QVERIFY2(engines >= m_opens && engines <= allowed, qPrintable(report()));
            QVERIFY2(e->playedToEnd() && !e->playing(), qPrintable(report()));
            QVERIFY2(e->position() >= kLength - kEndMargin, qPrintable(report()));
        }
    }

    void leftEnd()
    {
        endedHere = false;
        m_takenBack = false;
        noticesBefore = rig.notices;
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
        QVERIFY2(driveUntil([&] { return settled() && (cut() ? rig.notices > noticesBefore : true); }, 45000),
            qPrintable(report()));
    }

    void seek(PlaybackMicros to)
    {
        leftEnd();
        rig.player->seekTo(to);
    }

    void open(qint64 resumeMs)
    {
        ++m_opens;
        rig.openEpisode(kSeries, kEpisode, m_ext, resumeMs);
        if (QTest::currentTestFailed())
            return;
        // Slower than the engine's bound for a seek to restart, once the title is open: the seeks,
        // the end and a reopen wait for it, the open is spared (a TS copy's asks for its end).
        if (m_fault == QLatin1String("slow server"))
            rig.xtream.setFault(QStringLiteral("/series/"), FaultSwitch::delayed(3000));
        nextUp._attachNextUpMonitor(rig.player->engine(), QStringLiteral("series"), kSeries);
    }

    // Plays to near the cut (a whole copy: to three quarters), closes there once a progress tick
    // wrote it, and opens again where continue watching would.
    void stopAndOpenAgain()
    {
        open(0);
        if (QTest::currentTestFailed())
            return;
        const PlaybackMicros near = cut() ? std::max(m_cutAt - 800ms, PlaybackMicros {0}) : 4500ms;
        QVERIFY2(driveUntil([&] { return position() >= near || rig.notices > 0; }, 30000), qPrintable(report()));
        // A progress tick writes where it stands.
        rig.clock.advance(kProgressSaveInterval);
        QTest::qWait(100);
        QVERIFY(runTask(rig.player->disposePlayer(), 10000).ok());
        const std::optional<QVariantMap> stored = entry();
        checkStoredShare(/*closed=*/true);
        if (QTest::currentTestFailed())
            return;
        const qint64 resumeMs = stored->value(QStringLiteral("lastPositionMs")).toLongLong();
        rig.notices = 0;
        leftEnd();
        m_shownAfterReopen = PlaybackMicros {-1};
        open(resumeMs);
        if (QTest::currentTestFailed())
            return;
        // Plays on from where it was left, up to a cut: never from the start where ranges are served.
        const PlaybackMicros from = std::chrono::milliseconds(resumeMs);
        const PlaybackMicros onward = std::min(PlaybackMicros {400ms}, (m_cutAt - from) / 2);
        QVERIFY2(onward > 0ms, qPrintable(QStringLiteral("stored %1 ms, at the cut\n").arg(resumeMs) + report()));
        QVERIFY2(driveUntil([&] { return position() > from + onward; }, 30000),
            qPrintable(QStringLiteral("did not play on from %1 ms\n").arg(resumeMs) + report()));
        // A server without ranges can only send the film from its start: that it keeps the stored
        // place is checked above.
        QVERIFY2(m_fault == QLatin1String("no range") || *m_shownAfterReopen >= from - 1s,
            qPrintable(QStringLiteral("opened at %1 ms, showed %2 ms\n").arg(resumeMs).arg(wholeMs(*m_shownAfterReopen))
                + report()));
        QVERIFY2(driveUntil([&] { return settled(); }, 45000), qPrintable(report()));
        checkSettled();
        if (QTest::currentTestFailed())
            return;
        runCountdown();
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n') + u'\n' + report()));
    }

    std::optional<QVariantMap> entry() const { return rig.historyEntry(kEpisode); }

    // A real end stores the whole film; anything else a share of the real length, at a place
    // that was shown, never enough to count as watched.
    void checkStoredShare(bool closed)
    {
        const std::optional<QVariantMap> e = entry();
        QVERIFY2(e, qPrintable(QStringLiteral("no watch-history entry\n") + report()));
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

    // Each turn also looks for a told end taken back.
    bool driveUntil(const std::function<bool()> &done, int realMs)
    {
        return rig.driveUntil(done, realMs, [this] { sampleEnd(); });
    }

    QString report() const
    {
        return rig.engineState()
            + QStringLiteral(", notices %1, engines %2, ends %3, requests: %4")
                  .arg(rig.notices)
                  .arg(engines)
                  .arg(ends)
                  .arg(rig.seriesRequests().join(QStringLiteral(", ")));
    }

    QString m_ext;
    QString m_fault;
    QString m_action;
    PlaybackMicros m_cutAt = kLength;

    EngineRowRig rig;
    NextUpMonitor nextUp;
    QStringList failures;
    QList<int> played;
    int noticesBefore = 0;
    int engines = 0;
    int m_opens = 0;
    int ends = 0;
    bool endedHere = false;
    bool m_takenBack = false;
    // The earliest place shown since the row opened the title again; none before.
    std::optional<PlaybackMicros> m_shownAfterReopen;
};

// A downloaded copy of `ext` (the 20 s film) played to its end by eight engines at once, as on a
// loaded machine: each tells its own end once, keeps it, and stores the whole film as watched.
inline void runDownloadedFilmEnds(const QString &ext)
{
    constexpr int kEngines = 8;
    const QString path = playerMediaDir() + u'/' + MediaLibrary::fileForExtension(ext);
    QStringList failures;
    QList<int> told(kEngines, 0);
    std::vector<std::unique_ptr<MpvPlaybackEngine>> made;
    for (int i = 0; i < kEngines; ++i) {
        MpvPlaybackEngineConfig config;
        config.videoOutput = QStringLiteral("null");
        config.audioOutput = QStringLiteral("null");
        auto e = std::make_unique<MpvPlaybackEngine>(config);
        const MpvPlaybackEngine *raw = e.get();
        QObject::connect(raw, &PlaybackEngine::endingChanged, raw, [&failures, &told, i, raw] {
            ++told[i];
            if (!raw->playedToEnd())
                failures.append(QStringLiteral("engine %1 told a stop at %2 us that is not the end")
                                    .arg(i)
                                    .arg(raw->position().count()));
        });
        made.push_back(std::move(e));
    }
    // Its last four seconds, from where continue watching resumes it (the mkv's film is 10 s).
    const PlaybackMicros start = ext == QLatin1String("mkv") ? 6s : 16s;
    for (const auto &e : made) {
        const auto opened
            = runTask(e->open(QUrl::fromLocalFile(path), start, PlaybackSourceKind::DownloadedFile), 15000);
        QVERIFY2(opened.ok(), qPrintable(opened.errorText()));
    }
    const auto allStopped = [&] {
        for (int i = 0; i < kEngines; ++i) {
            if (made[i]->playing() || told[i] == 0)
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(allStopped(), 30000);
    // The end stands while mpv steps back to the last frame and its cache is read again.
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < 1500) {
        QTest::qWait(20);
        for (int i = 0; i < kEngines; ++i) {
            if (!made[i]->playedToEnd() && !failures.contains(QStringLiteral("engine %1 taken back").arg(i)))
                failures.append(QStringLiteral("engine %1 taken back").arg(i));
        }
    }
    for (int i = 0; i < kEngines; ++i) {
        const MpvPlaybackEngine &e = *made[i];
        const std::optional<double> share = e.progressToStore().share;
        const QString what = QStringLiteral("engine %1 at %2 us of %3, told %4, short %5, cut length %6, share %7")
                                 .arg(i)
                                 .arg(e.position().count())
                                 .arg(e.duration().count())
                                 .arg(told[i])
                                 .arg(e.endedShort())
                                 .arg(e.lengthFromCutData())
                                 .arg(share ? *share : -1.0);
        if (!e.playedToEnd() || e.endedShort() || e.lengthFromCutData() || told[i] != 1 || share != 1.0
            || e.position() < e.duration() - 1s)
            failures.append(what);
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
}

// The row named by the current data tag ("fault", "action") on copies of `ext`.
inline void runEndingRow(const QString &ext)
{
    QFETCH(QString, fault);
    QFETCH(QString, action);
    EndingRow(ext, fault, action).run();
}

} // namespace orvanel::testing
