#pragma once

// A server without range requests, on the libmpv engine against the Xtream stand-in: the seeks
// mpv cannot make there and the starts it cannot honour, on TS, MP4 and MKV copies (the "no
// range" part of each container's ending test). Every row holds to the same rules:
// - mpv's refusal is no failure: no engine error reaches the screen, nothing is reopened, no
//   notice and no interruption stand;
// - playback goes on from where the data allows: where it stood, or the file's start;
// - a start it was asked for either shows first (within a second), or the place stored for the
//   viewer stays as it was while playback is short of it;
// - the film still ends once, at its real end, stored as watched.
// The film is 6 s on a 64 KiB buffer (as in the ending table): seeks and starts lie outside what
// the cache holds.

#include "playback_ending_table.h"

namespace orvanel::testing {

inline void addNoRangeRows()
{
    QTest::addColumn<QString>("action");
    for (const char *action : {"pause and seek ahead", "seek back from the end", "resume where it was left",
             "reopen after a dropped connection"})
        QTest::addRow("%s", action) << QString::fromLatin1(action);
}

// One row on copies of `ext`.
class NoRangeRow {
public:
    static constexpr qint64 kSeries = 301;
    static constexpr qint64 kEpisode = 3011;
    static constexpr PlaybackMicros kLength = 6s;
    static constexpr PlaybackMicros kEndMargin = 1s;
    // How near a start must show for it to count as made.
    static constexpr PlaybackMicros kStartMargin = 1s;

    NoRangeRow(QString ext, QString action) : m_ext(std::move(ext)), m_action(std::move(action)) { }

    void run()
    {
        QVERIFY(rig.serve());
        const qint64 size = rig.copySize(m_ext);
        QVERIFY(size > 0);
        rig.xtream.setFault(QStringLiteral("/series/"), FaultSwitch::rangeIgnored());
        if (m_action == QLatin1String("reopen after a dropped connection")) {
            // The first answer closes halfway; every answer is the whole file from its start.
            FaultSwitch dropped = FaultSwitch::rangeIgnored();
            dropped.closeAfterBytes = size / 2;
            rig.xtream.setFault(QStringLiteral("/series/") + QString::number(kEpisode), dropped.times(1));
        }
        rig.makePlayer(mpvRowFactory([this](PlaybackEngine *engine) { watch(engine); }));
        rig.installRecovery();

        if (m_action == QLatin1String("pause and seek ahead"))
            pauseAndSeekAhead();
        else if (m_action == QLatin1String("seek back from the end"))
            seekBackFromTheEnd();
        else if (m_action == QLatin1String("resume where it was left"))
            resumeWhereItWasLeft();
        else
            reopenAfterADroppedConnection();
    }

private:
    // Paused mid-film, the viewer drags far ahead: it stays where it stood, with nothing told,
    // and plays on from there.
    void pauseAndSeekAhead()
    {
        open(0);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(driveUntil([&] { return position() > 1500ms; }, 20000), qPrintable(report()));
        rig.player->togglePlayPause();
        QVERIFY2(driveUntil([&] { return !engine()->playing(); }, 5000), qPrintable(report()));
        const PlaybackMicros stood = position();
        const PlaybackMicros target = kLength - 1s;
        rig.player->seekTo(target);
        // Long enough on the clock for the watchdog's ticks, a stall confirmation and a cooldown.
        driveUntil([] { return false; }, 3000);
        checkNothingTold();
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(!engine()->playing() && !engine()->buffering(), qPrintable(report()));
        const PlaybackMicros now = position();
        const bool stays = std::chrono::abs(now - stood) <= kStartMargin;
        const bool made = std::chrono::abs(now - target) <= kStartMargin;
        QVERIFY2(stays || made, qPrintable(QStringLiteral("paused at %1 ms\n").arg(wholeMs(stood)) + report()));
        rig.player->togglePlayPause();
        QVERIFY2(driveUntil([&] { return engine()->playing() && position() > now + 700ms; }, 20000),
            qPrintable(QStringLiteral("did not play on from %1 ms\n").arg(wholeMs(now)) + report()));
        playsToTheEnd(1);
    }

    // Stopped at the end, the viewer seeks back outside what is kept and plays: the file plays
    // again, and the place stored as watched is not overwritten by where it starts over.
    void seekBackFromTheEnd()
    {
        open(0);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(driveUntil([&] { return ended(); }, 45000), qPrintable(report()));
        driveUntil([] { return false; }, 300);
        const std::optional<QVariantMap> before = entry();
        QVERIFY(before);
        const qsizetype shownBefore = shown.size();
        const PlaybackMicros target = 2s;
        rig.player->seekTo(target);
        driveUntil([] { return false; }, 1000);
        if (!engine()->playing())
            rig.player->togglePlayPause();
        checkStartKept(target, shownBefore, engines - 1, before);
        if (QTest::currentTestFailed())
            return;
        playsToTheEnd(1);
    }

    // Closed near its end and opened again from continue watching, at the stored place.
    void resumeWhereItWasLeft()
    {
        open(0);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(driveUntil([&] { return position() >= 3500ms; }, 20000), qPrintable(report()));
        QVERIFY(runTask(rig.player->_saveProgressNow(QStringLiteral("series"), kEpisode), 10000).ok());
        QVERIFY(runTask(rig.player->disposePlayer(), 10000).ok());
        const std::optional<QVariantMap> before = entry();
        QVERIFY(before);
        const qint64 resumeMs = before->value(QStringLiteral("lastPositionMs")).toLongLong();
        QVERIFY2(resumeMs >= 3000, qPrintable(QStringLiteral("stored at %1 ms").arg(resumeMs)));
        open(resumeMs);
        if (QTest::currentTestFailed())
            return;
        checkStartKept(std::chrono::milliseconds(resumeMs), 0, 1, before);
        if (QTest::currentTestFailed())
            return;
        playsToTheEnd(2);
    }

    // The first answer closes halfway: the recovery reopens at the place it stopped, which this
    // server cannot start at.
    void reopenAfterADroppedConnection()
    {
        open(0);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(driveUntil([&] { return position() >= 1500ms; }, 20000), qPrintable(report()));
        // Stored where the viewer had got to.
        QVERIFY(runTask(rig.player->_saveProgressNow(QStringLiteral("series"), kEpisode), 10000).ok());
        QVERIFY2(driveUntil([&] { return engines >= 2; }, 30000), qPrintable(report()));
        // What the closed connection made the first engine tell is not this row's concern.
        m_errorsFrom = 1;
        const std::optional<QVariantMap> before = entry();
        QVERIFY(before);
        // The reopen resumes at the last place the first engine showed.
        const PlaybackMicros stoppedAt = lastShownBy(0);
        QVERIFY2(stoppedAt >= 2000ms && stoppedAt < kLength - kEndMargin, qPrintable(report()));
        checkStartKept(stoppedAt, 0, 1, before, true);
        if (QTest::currentTestFailed())
            return;
        playsToTheEnd(2);
    }

    // Either the start showed first (the first position engine `index` showed from the `from`th
    // one on), or playback runs short of it while the stored place stands.
    void checkStartKept(PlaybackMicros target, qsizetype from, int index, const std::optional<QVariantMap> &before,
        bool reopened = false)
    {
        QVERIFY2(driveUntil([&] { return engine() && engine()->playing() && position() > 200ms; }, 20000),
            qPrintable(report()));
        checkNothingTold(reopened);
        if (QTest::currentTestFailed())
            return;
        const std::optional<PlaybackMicros> first = firstShownSince(from, index);
        QVERIFY2(first, qPrintable(report()));
        if (std::chrono::abs(*first - target) <= kStartMargin)
            return;
        // Played from the start: a write now must leave the stored place alone.
        QVERIFY2(position() < target - 300ms,
            qPrintable(QStringLiteral("ran past %1 ms before the check\n").arg(wholeMs(target)) + report()));
        QVERIFY(runTask(rig.player->_saveProgressNow(QStringLiteral("series"), kEpisode), 10000).ok());
        const std::optional<QVariantMap> after = entry();
        QVERIFY(after && before);
        const QString what = QStringLiteral("first shown at %1 ms for a start at %2 ms: stored %3 at %4 ms, was %5 at "
                                            "%6 ms\n")
                                 .arg(wholeMs(*first))
                                 .arg(wholeMs(target))
                                 .arg(after->value(QStringLiteral("progress")).toDouble())
                                 .arg(after->value(QStringLiteral("lastPositionMs")).toLongLong())
                                 .arg(before->value(QStringLiteral("progress")).toDouble())
                                 .arg(before->value(QStringLiteral("lastPositionMs")).toLongLong())
            + report();
        QVERIFY2(after->value(QStringLiteral("lastPositionMs")) == before->value(QStringLiteral("lastPositionMs"))
                && after->value(QStringLiteral("progress")) == before->value(QStringLiteral("progress")),
            qPrintable(what));
    }

    // Plays on to the real end, ends there once, with `count` engines in all, stored as watched.
    void playsToTheEnd(int count)
    {
        QVERIFY2(driveUntil([&] { return ended(); }, 45000), qPrintable(report()));
        driveUntil([] { return false; }, 1500);
        QVERIFY2(ended() && position() >= kLength - kEndMargin, qPrintable(report()));
        QVERIFY2(engines == count, qPrintable(report()));
        checkNothingTold();
        const std::optional<QVariantMap> e = entry();
        QVERIFY(e);
        QVERIFY2(e->value(QStringLiteral("progress")).toDouble() == 1.0, qPrintable(report()));
    }

    // No engine error (of the engines the row looks at), no notice, and no interruption unless
    // `reopened` (a reopen's stands until playback gets past where it resumed).
    void checkNothingTold(bool reopened = false)
    {
        QStringList told;
        for (const auto &[index, text] : std::as_const(errors)) {
            if (index >= m_errorsFrom)
                told.append(QStringLiteral("engine %1: %2").arg(index).arg(text));
        }
        QVERIFY2(told.isEmpty(), qPrintable(told.join(u'\n') + u'\n' + report()));
        QVERIFY2(rig.notices == 0, qPrintable(report()));
        QVERIFY2(reopened || !vodInterruptionProvider(*rig.scoped.scope)->state().active, qPrintable(report()));
    }

    bool ended() const { return rig.ended(); }

    // Each engine made gets its number; what it tells is kept under it.
    void watch(PlaybackEngine *engine)
    {
        const int index = engines++;
        QObject::connect(engine, &PlaybackEngine::errorOccurred, engine, [this, index](const QString &text) {
            errors.append({index, text});
        });
        QObject::connect(engine, &PlaybackEngine::positionChanged, engine, [this, index](PlaybackMicros at) {
            shown.append({index, at});
        });
    }

    // The first position engine `index` showed from the `from`th one shown on.
    std::optional<PlaybackMicros> firstShownSince(qsizetype from, int index) const
    {
        for (qsizetype i = from; i < shown.size(); ++i) {
            if (shown[i].first == index)
                return shown[i].second;
        }
        return std::nullopt;
    }

    PlaybackMicros lastShownBy(int index) const
    {
        for (qsizetype i = shown.size() - 1; i >= 0; --i) {
            if (shown[i].first == index)
                return shown[i].second;
        }
        return PlaybackMicros {0};
    }

    PlaybackEngine *engine() const { return rig.engine(); }
    PlaybackMicros position() const { return rig.position(); }

    void open(qint64 resumeMs) { rig.openEpisode(kSeries, kEpisode, m_ext, resumeMs); }

    std::optional<QVariantMap> entry() const { return rig.historyEntry(kEpisode); }

    bool driveUntil(const std::function<bool()> &done, int realMs) { return rig.driveUntil(done, realMs); }

    QString report() const
    {
        QStringList told;
        for (const auto &[index, text] : errors)
            told.append(QStringLiteral("%1: %2").arg(index).arg(text));
        return rig.engineState()
            + QStringLiteral(", notices %1, engines %2, interrupted %3, errors [%4], requests: %5")
                  .arg(rig.notices)
                  .arg(engines)
                  .arg(vodInterruptionProvider(*rig.scoped.scope)->state().active)
                  .arg(told.join(QStringLiteral(" | ")))
                  .arg(rig.seriesRequests().join(QStringLiteral(", ")));
    }

    QString m_ext;
    QString m_action;

    EngineRowRig rig;
    // Errors and positions each engine told, by the engine's number (0 for the first).
    QList<std::pair<int, QString>> errors;
    QList<std::pair<int, PlaybackMicros>> shown;
    int engines = 0;
    int m_errorsFrom = 0;
};

// The row named by the current data tag ("action") on copies of `ext`.
inline void runNoRangeRow(const QString &ext)
{
    QFETCH(QString, action);
    NoRangeRow(ext, action).run();
}

} // namespace orvanel::testing
