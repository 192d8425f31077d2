#pragma once

// A movie whose copies are cut on the server, on the libmpv engine against the Xtream stand-in:
// the recovery walks the copies and tells the viewer when none plays on. Each row prints its
// columns (engines per copy, the time from the first stop to the notice on the player's clock,
// requests per copy) and holds to:
// - a copy whose data stopped at the same place on two engines is done with: two engines each;
// - the notice comes within 15 s of the first stop for one copy and 8 s more per further copy;
// - a stop at another place each time is a passing fault: the copy keeps its ladder of reopens;
// - the viewer's Play during the walk adds no walk of its own;
// - the interruption begins once and stands until the notice (no "Connection lost" count or
//   patience wait starting over with each engine);
// - continue watching keeps the title opened: its own entry, name and a place that was shown.

#include "playback_ending_table.h"

#include "core/api/xtream_service.h"
#include "core/media/history/history_entry.h"

#include <QTimer>

namespace orvanel::testing {

inline void addCutCopyWalkRows()
{
    QTest::addColumn<QString>("walk");
    for (const char *walk : {"four copies cut at one byte", "three cut and one whole",
             "a stop at a different byte each time", "Play pressed during the walk"})
        QTest::newRow(walk) << QString::fromLatin1(walk);
}

class CutCopyWalk {
public:
    static constexpr qint64 kFirst = 801;
    static constexpr int kCopies = 4;
    static constexpr qint64 kFirstNoticeMs = 15000;
    static constexpr qint64 kFurtherCopyMs = 8000;

    CutCopyWalk(QString ext, QString walk) : m_ext(std::move(ext)), m_walk(std::move(walk)) { }

    void run()
    {
        QVERIFY(rig.serve());
        m_size = rig.copySize(m_ext);
        QVERIFY(m_size > 0);
        // Cut at a third: the picture stops at about 2 s of the 6 s film.
        const int cutCopies = m_walk == QLatin1String("three cut and one whole") ? 3
            : m_walk == QLatin1String("a stop at a different byte each time")    ? 0
                                                                                 : kCopies;
        for (int copy = 0; copy < cutCopies; ++copy)
            rig.xtream.setFault(copyKey(copy), FaultSwitch::cutAt(m_size / 3));

        rig.makePlayer(mpvRowFactory([this](PlaybackEngine *engine) { watch(engine); }));
        PlayerNotifier *player = rig.player;
        // Each engine made is published with the URL it opens.
        QObject::connect(player, &PlayerNotifier::stateChanged, player, [this, player] {
            if (m_made == m_noted || !player->state())
                return;
            m_noted = m_made;
            m_openedUrls.append(player->state()->url());
        });
        rig.installRecovery();
        // Connected after the recovery's count: the first notice has been counted here.
        QObject::connect(player, &PlayerNotifier::vodRecoveryGaveUp, player, [this] {
            if (rig.notices == 1)
                m_noticeAt = rig.clock.monotonicMs();
        });
        VodInterruptionNotifier *interruption = vodInterruptionProvider(*rig.scoped.scope);
        QObject::connect(interruption, &VodInterruptionNotifier::changed, interruption, [this, interruption] {
            const bool active = interruption->state().active;
            if (active && !m_interrupted && rig.notices == 0)
                ++m_interruptions;
            m_interrupted = active;
        });

        PlayerOpenOptions options;
        const auto opened = runTask(player->openStream(QStringLiteral("movie"), QString::number(kFirst), m_ext,
                                        QStringLiteral("Harbour"), std::nullopt, 0, options),
            30000);
        QVERIFY2(opened.ok(), qPrintable(opened.errorText()));
        QVERIFY(player->engine());
        // The catalog lists four copies of the title.
        const std::shared_ptr<const XtreamService> service = xtreamServiceProvider(*rig.scoped.scope)->service();
        QVERIFY(service);
        QList<PlaybackSourceOption> copies;
        for (int copy = 0; copy < kCopies; ++copy) {
            PlaybackSourceOption option;
            option.streamId = kFirst + copy;
            option.name = QStringLiteral("Harbour (copy %1)").arg(copy + 1);
            option.ext = m_ext;
            option.url = service->movieStreamUrl(kFirst + copy, m_ext);
            copies.append(option);
        }
        player->replaceSourceOptions(kFirst, copies, 0);

        const bool whole = cutCopies < kCopies;
        QVERIFY2(driveUntil([&] { return rig.notices > 0 || (whole && playedToEnd()); }, 90000), qPrintable(report()));
        // Nothing more comes of it: no further notice, engine or request.
        const int engines = m_made;
        const qsizetype requests = rig.xtream.requests().size();
        driveUntil([] { return false; }, 1500);
        printColumns();
        QVERIFY2(m_firstStopAt, qPrintable(report()));
        QVERIFY2(m_made == engines, qPrintable(report()));
        QVERIFY2(rig.xtream.requests().size() == requests, qPrintable(report()));

        const QList<int> perCopy = enginesPerCopy();
        // Each engine's own requests (a TS copy's open looks for its end, backwards, in many),
        // and one more for the copy's last byte.
        const int perEngine = m_ext == QLatin1String("ts") ? 25 : 6;
        const QList<int> requested = requestsPerCopy();
        for (int copy = 0; copy < kCopies; ++copy)
            QVERIFY2(requested.value(copy) <= perEngine * perCopy.value(copy) + 1, qPrintable(report()));
        if (m_walk == QLatin1String("a stop at a different byte each time")) {
            // A fault that moves is no cut: the first copy keeps its two reopens, and the next
            // plays on to the end.
            QVERIFY2(rig.notices == 0 && playedToEnd(), qPrintable(report()));
            QVERIFY2(perCopy.value(0) == 3 && perCopy.value(1) == 1, qPrintable(report()));
            QVERIFY2(m_interruptions == 1, qPrintable(report()));
            return;
        }
        if (whole) {
            QVERIFY2(rig.notices == 0 && playedToEnd(), qPrintable(report()));
            QVERIFY2(perCopy == QList<int>({2, 2, 2, 1}), qPrintable(report()));
            QVERIFY2(m_interruptions == 1, qPrintable(report()));
            checkEntry();
            return;
        }
        QVERIFY2(rig.notices == 1, qPrintable(report()));
        QVERIFY2(noticeAfterMs() <= kFirstNoticeMs + kFurtherCopyMs * (kCopies - 1), qPrintable(report()));
        if (m_walk == QLatin1String("Play pressed during the walk")) {
            // The press met a copy already stopped: at most the one engine it asked for.
            for (int copy = 0; copy < kCopies; ++copy)
                QVERIFY2(perCopy.value(copy) >= 2 && perCopy.value(copy) <= 3, qPrintable(report()));
            QVERIFY2(m_copyOneEnginesAtPress == perCopy.value(0), qPrintable(report()));
        } else {
            QVERIFY2(perCopy == QList<int>({2, 2, 2, 2}), qPrintable(report()));
            QVERIFY2(m_interruptions == 1, qPrintable(report()));
        }
        checkEntry();
    }

private:
    static QString copyKey(int copy) { return QStringLiteral("/movie/%1").arg(kFirst + copy); }

    void watch(PlaybackEngine *engine)
    {
        ++m_made;
        // The first copy's data stops further on with each engine: 1.5 s, 3 s, 4.5 s.
        if (m_walk == QLatin1String("a stop at a different byte each time"))
            rig.xtream.setFault(copyKey(0), FaultSwitch::cutAt(m_size * m_made / 4));
        QObject::connect(engine, &PlaybackEngine::endingChanged, engine, [this, engine] {
            if (engine->isDisposed() || !engine->endedShort())
                return;
            if (!m_firstStopAt)
                m_firstStopAt = rig.clock.monotonicMs();
            // Play once the second copy has stopped for the first time.
            PlayerNotifier *player = rig.player;
            const PlayerState *state = player->state() ? &*player->state() : nullptr;
            if (m_walk == QLatin1String("Play pressed during the walk") && !m_pressed && state
                && state->streamId() == kFirst + 1 && state->engine() == engine) {
                m_pressed = true;
                m_copyOneEnginesAtPress = enginesPerCopy().value(0);
                QTimer::singleShot(0, player, [player] { player->togglePlayPause(); });
            }
        });
    }

    // Engines opened on each copy, from the URL each one was given.
    QList<int> enginesPerCopy() const
    {
        QList<int> counts(kCopies, 0);
        for (const QString &url : m_openedUrls) {
            for (int copy = 0; copy < kCopies; ++copy) {
                if (url.contains(QStringLiteral("/%1.").arg(kFirst + copy)))
                    ++counts[copy];
            }
        }
        return counts;
    }

    QList<int> requestsPerCopy() const
    {
        QList<int> counts(kCopies, 0);
        for (const HttpRequest &r : rig.xtream.requests()) {
            for (int copy = 0; copy < kCopies; ++copy) {
                if (r.path.startsWith(QLatin1String("/movie/"))
                    && r.path.contains(QStringLiteral("/%1.").arg(kFirst + copy)))
                    ++counts[copy];
            }
        }
        return counts;
    }

    qint64 noticeAfterMs() const { return m_firstStopAt && m_noticeAt ? *m_noticeAt - *m_firstStopAt : -1; }

    bool playedToEnd() const { return rig.ended(); }

    // The entry is the title opened, at a place that was shown; no copy has one of its own.
    void checkEntry()
    {
        std::optional<QVariantMap> opened;
        for (const QVariantMap &e : WatchHistoryStore(*rig.scoped.local).getWatchHistory()) {
            const qint64 id = history_entry::integerOf(e.value(history_entry::id));
            QVERIFY2(id == kFirst, qPrintable(QStringLiteral("an entry for copy %1\n").arg(id) + report()));
            opened = e;
        }
        QVERIFY2(opened, qPrintable(report()));
        QCOMPARE(opened->value(history_entry::name).toString(), QStringLiteral("Harbour"));
        if (rig.notices > 0) {
            const qint64 at = history_entry::integerOf(opened->value(QStringLiteral("lastPositionMs")));
            QVERIFY2(
                at <= 6000 / 3 + 500, qPrintable(QStringLiteral("stored at %1 ms, past the cut\n").arg(at) + report()));
        }
    }

    void printColumns() const
    {
        QStringList engines;
        QStringList requests;
        for (const int n : enginesPerCopy())
            engines.append(QString::number(n));
        for (const int n : requestsPerCopy())
            requests.append(QString::number(n));
        qInfo().noquote() << QStringLiteral("| %1 | %2 | engines per copy %3 | first stop to notice %4 ms | "
                                            "requests per copy %5 |")
                                 .arg(m_ext, m_walk, engines.join(u' '))
                                 .arg(noticeAfterMs())
                                 .arg(requests.join(u' '));
    }

    bool driveUntil(const std::function<bool()> &done, int realMs) { return rig.driveUntil(done, realMs); }

    QString report() const
    {
        QStringList engines;
        for (const int n : enginesPerCopy())
            engines.append(QString::number(n));
        QStringList requests;
        for (const HttpRequest &r : rig.xtream.requests()) {
            if (r.path.startsWith(QLatin1String("/movie/")))
                requests.append(r.path.section(u'/', -1) + u' ' + QString::fromLatin1(r.header("range")));
        }
        return QStringLiteral("%1: engines per copy %2 (%3 made), notices %4, first stop to notice %5 ms, "
                              "interruptions %6, ")
                   .arg(m_walk, engines.join(u' '))
                   .arg(m_made)
                   .arg(rig.notices)
                   .arg(noticeAfterMs())
                   .arg(m_interruptions)
            + rig.engineState() + QStringLiteral(", requests: ") + requests.join(QStringLiteral(", "));
    }

    QString m_ext;
    QString m_walk;
    qint64 m_size = 0;

    EngineRowRig rig;
    int m_made = 0;
    int m_noted = 0;
    QStringList m_openedUrls;
    int m_interruptions = 0;
    bool m_interrupted = false;
    bool m_pressed = false;
    int m_copyOneEnginesAtPress = -1;
    std::optional<std::int64_t> m_firstStopAt;
    std::optional<std::int64_t> m_noticeAt;
};

inline void runCutCopyWalk(const QString &ext)
{
    QFETCH(QString, walk);
    CutCopyWalk(ext, walk).run();
}

} // namespace orvanel::testing
