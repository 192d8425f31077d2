// The short guide of a channel against the Xtream stand-in, and what a tile or guide row shows
// of it: "Now" and "Next", the line under the name, the fallbacks; no request when the setting
// is off or the playlist is M3U; at most 4 requests at once; requests given up while the views
// are hidden and asked for again when they come back; a guide read again once "Now" has ended.

#include "temp_local_storage.h"
#include "test_support.h"
#include "xtream_stand_in.h"

#include "core/api/xtream_service.h"
#include "core/live/live_epg_provider.h"
#include "core/models/credential_notifier.h"
#include "core/preferences/preference_notifiers.h"
#include "features/live/live_program_info.h"

#include <QtTest>

#include <ctime>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

constexpr qint64 kScripted = 107;

// Writes one listing as JSON. The title has to arrive in base64, and both times are quoted, so
// even epoch seconds reach the reader as text. Nothing is escaped here.
QByteArray listing(const QString &titleBase64, const QString &start, const QString &end)
{
    return QStringLiteral(R"({"title":"%1","start":"%2","end":"%3"})").arg(titleBase64, start, end).toUtf8();
}

} // namespace

class TestLiveEpgProvider : public QObject {
    Q_OBJECT

private:
    ScopedLocalStorage m_storage;
    std::unique_ptr<XtreamStandIn> m_xtream;
    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<LiveServices> m_services;

    Scope &scope() { return *m_storage.scope; }
    int requests() const { return m_xtream->actionCount(QStringLiteral("get_short_epg")); }

    // Channel 106 answers 500; channel 107 is on air around the fake clock's now, with a blank
    // second title.
    XtreamCatalog catalog() const
    {
        XtreamCatalog c = XtreamCatalog::small();
        c.shortEpgFails = [](qint64 id) { return id == 106; };
        const qint64 now = m_clock->now().toSecsSinceEpoch();
        // The first programme began 15 minutes ago and ends in 45, so a quarter of its hour has
        // passed. The second begins at the very moment the first ends, but its title is empty.
        c.shortEpg.insert(kScripted,
            "{\"epg_listings\":["
                + listing(QString::fromLatin1(base64Text(QStringLiteral("Midday News"))),
                    QString::number(now - 15 * 60), QString::number(now + 45 * 60))
                + "," + listing(QString(), QString::number(now + 45 * 60), QString::number(now + 90 * 60)) + "]}");
        return c;
    }

    // Called by the tests and not by init, so that a test can also start with an M3U playlist.
    void useXtream()
    {
        credentialProvider(scope())->set(
            Credential::fromXtreamInput(m_xtream->serverUrl(), QStringLiteral("demo"), QStringLiteral("orvanel")));
    }

    // Asks for the guide of the channel and waits for it, giving null on a timeout so that QVERIFY
    // fails. A guide whose request failed counts as settled as well, which channel 106 relies on.
    ShortEpgProvider *settled(std::int64_t streamId)
    {
        ShortEpgProvider *guide = shortEpgForStreamProvider(scope(), streamId);
        if (!QTest::qWaitFor([guide] { return !guide->isLoading(); }, 8000))
            return nullptr;
        return guide;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The expected labels are written in UTC; without this they would shift with the zone of
        // the machine. tzset() makes the C library take up the new value.
        qputenv("TZ", "UTC");
        tzset();
    }

    void init()
    {
        // Comes first because catalog() reads the clock to place its programmes.
        m_clock = std::make_unique<FakeClock>();
        QVERIFY(m_storage.open(true, QStringLiteral("p1")));
        m_xtream = std::make_unique<XtreamStandIn>(catalog());
        QVERIFY(m_xtream->listen());
        // The first call in the scope hands over the fake clock. Later calls name only the scope
        // and count on getting this same gate, whose expiries then follow the clock the tests
        // advance.
        liveEpgRequestsProvider(scope(), *m_clock);
        m_services = std::make_unique<LiveServices>(scope(), LiveServices::Navigate {});
    }

    void cleanup()
    {
        // The users go before what they use: the services before the scope they were built on, and
        // the clock last, since the gate in that scope was given it.
        m_services.reset();
        m_storage.close();
        m_xtream.reset();
        m_clock.reset();
    }

    void whatEachChannelShows_data()
    {
        QTest::addColumn<qint64>("streamId");
        QTest::addColumn<QString>("catalogText");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("lineFromGuide");
        QTest::addColumn<QString>("nowTitle"); // "-": "No guide data"
        QTest::addColumn<QString>("nowTime");
        QTest::addColumn<QString>("nextTitle"); // empty: no "Next"
        QTest::addColumn<QString>("nextTime");
        QTest::addRow("text and epoch forms, blank listing dropped")
            << qint64(101) << QString() << QStringLiteral("Le Journal") << true << QStringLiteral("Le Journal")
            << QStringLiteral("19:00 - 19:45") << QStringLiteral("Météo") << QStringLiteral("20:00 - 20:30");
        QTest::addRow("one listing: Now alone")
            << qint64(104) << QStringLiteral("Match en direct") << QStringLiteral("Live Football") << true
            << QStringLiteral("Live Football") << QStringLiteral("18:00 - 20:00") << QString() << QString();
        // The catalog's text is shown without its outer blanks, both as the line and as "Now". It
        // carries no times, so the time label stays empty.
        QTest::addRow("no listings: the catalog's text")
            << qint64(105) << QStringLiteral("  Evening Film ") << QStringLiteral("Evening Film") << false
            << QStringLiteral("Evening Film") << QString() << QString() << QString();
        QTest::addRow("failed request and no text: no guide data")
            << qint64(106) << QString() << QString() << false << QStringLiteral("-") << QString() << QString()
            << QString();
        // The times come from the scripted listing: 15 minutes before and 45 minutes after a fake
        // clock that stands at 12:00. The empty second title is dropped, so there is no "Next".
        QTest::addRow("blank second title: no Next")
            << kScripted << QString() << QStringLiteral("Midday News") << true << QStringLiteral("Midday News")
            << QStringLiteral("11:45 - 12:45") << QString() << QString();
    }

    void whatEachChannelShows()
    {
        QFETCH(qint64, streamId);
        QFETCH(QString, catalogText);
        QFETCH(QString, line);
        QFETCH(bool, lineFromGuide);
        QFETCH(QString, nowTitle);
        QFETCH(QString, nowTime);
        QFETCH(QString, nextTitle);
        QFETCH(QString, nextTime);
        useXtream();
        // Lives on the stack and so is gone before cleanup releases the services it points to.
        LiveProgramInfo info;
        info.setServices(m_services.get());
        info.setCurrentProgram(catalogText);
        info.setStreamId(streamId);
        // This waits on the same guide that the info object reads, as the single request counted
        // at the end confirms.
        QVERIFY(settled(streamId));
        QCOMPARE(info.lineText(), line);
        QCOMPARE(info.lineFromGuide(), lineFromGuide);
        QCOMPARE(info.noGuideData(), nowTitle == QLatin1String("-"));
        if (nowTitle != QLatin1String("-"))
            QCOMPARE(info.nowTitle(), nowTitle);
        QCOMPARE(info.nowTime(), nowTime);
        QCOMPARE(info.hasNext(), !nextTitle.isEmpty());
        QCOMPARE(info.nextTitle(), nextTitle);
        QCOMPARE(info.nextTime(), nextTime);
        // One request for each row, also for the channel that fails: the failure is not asked for
        // again by itself.
        QCOMPARE(requests(), 1);
    }

    void progressOfTheProgrammeOnAir()
    {
        useXtream();
        LiveProgramInfo info;
        info.setServices(m_services.get());
        info.setStreamId(kScripted);
        QVERIFY(settled(kScripted));
        // 15 of 60 minutes.
        QCOMPARE(info.nowProgress(), 0.25);
        // Programmes long over have no bar.
        LiveProgramInfo old;
        old.setServices(m_services.get());
        old.setStreamId(101);
        QVERIFY(settled(101));
        // Minus one means that no bar is shown, which differs from 0, a programme that has just
        // begun.
        QCOMPARE(old.nowProgress(), -1.0);
    }

    void nothingAskedWithoutXtreamOrSetting_data()
    {
        QTest::addColumn<bool>("settingOn");
        QTest::addColumn<bool>("m3u");
        QTest::addRow("setting off") << false << false;
        QTest::addRow("M3U playlist") << true << true;
    }

    void nothingAskedWithoutXtreamOrSetting()
    {
        QFETCH(bool, settingOn);
        QFETCH(bool, m3u);
        // Saved before a channel is set, so that the first look at the guide already meets the
        // setting.
        QVERIFY(runTask(epgVisibleForLiveProvider(scope())->setEnabled(settingOn)).ok());
        if (m3u)
            credentialProvider(scope())->set(Credential::m3uList(QStringLiteral("http://127.0.0.1:9/playlist.m3u")));
        else
            useXtream();
        LiveProgramInfo info;
        info.setServices(m_services.get());
        info.setCurrentProgram(QStringLiteral("From the catalog"));
        info.setStreamId(101);
        ShortEpgProvider *guide = settled(101);
        QVERIFY(guide);
        // Without a request the guide is still settled, with an empty list, so the row falls back
        // to the catalog's text instead of staying in its loading state.
        QVERIFY(guide->value()->isEmpty());
        QCOMPARE(info.lineText(), QStringLiteral("From the catalog"));
        QCOMPARE(info.nowTitle(), QStringLiteral("From the catalog"));
        QCOMPARE(info.nowTime(), QString());
        // Leaves time for a stray request to arrive; counting at once could miss one that was
        // still on its way.
        QTest::qWait(50);
        QCOMPARE(requests(), 0);
    }

    void atMostFourAtOnce()
    {
        useXtream();
        // Holds each answer back so that the requests overlap. Ten channels, four at a time, then
        // take about three rounds: 4, 4 and 2.
        FaultSwitch slow = FaultSwitch::delayed(150);
        m_xtream->setFault(QStringLiteral("action:get_short_epg"), slow);
        LiveEpgRequests *requestsGate = liveEpgRequestsProvider(scope());
        QList<ShortEpgProvider *> guides;
        for (qint64 id = 1001; id <= 1010; ++id)
            guides << shortEpgForStreamProvider(scope(), id);
        int most = 0;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Sampled on each turn of the wait. The comparison below is exact, so it fails
                // when the limit is passed and also when the gate never fills up.
                most = std::max(most, requestsGate->inFlight());
                return std::none_of(guides.cbegin(), guides.cend(), [](auto *g) { return g->isLoading(); });
            },
            10000));
        QCOMPARE(most, LiveEpgRequests::kMaxInFlight);
        QCOMPARE(requests(), 10);
    }

    void hiddenViewsGiveUpAndAskAgain()
    {
        useXtream();
        m_xtream->setFault(QStringLiteral("action:get_short_epg"), FaultSwitch::delayed(200));
        LiveEpgRequests *gate = liveEpgRequestsProvider(scope());
        QList<ShortEpgProvider *> guides;
        for (qint64 id = 2001; id <= 2006; ++id)
            guides << shortEpgForStreamProvider(scope(), id);
        // The gate must be full before it is closed; six guides then stand as four running and two
        // waiting.
        QTRY_COMPARE(gate->inFlight(), 4);
        gate->setActive(false);
        // Twice as long as the delay of the answers. They would have come in by now, so guides
        // still loading show that the answers were not taken.
        QTest::qWait(400);
        // The four running answers were dropped, the two waiting never asked.
        QCOMPARE(requests(), 4);
        for (ShortEpgProvider *guide : guides)
            QVERIFY(guide->isLoading());
        // New readers while hidden wait too.
        ShortEpgProvider *late = shortEpgForStreamProvider(scope(), 2007);
        QTest::qWait(50);
        QVERIFY(late->isLoading());

        m_xtream->clearFaults();
        gate->setActive(true);
        guides << late;
        QTRY_VERIFY_WITH_TIMEOUT(
            std::none_of(guides.cbegin(), guides.cend(), [](auto *g) { return g->isLoading(); }), 8000);
        // Four from before the gate closed, then seven after it opened: the six first guides and
        // the late one. The four that were given up are thus asked for twice.
        QCOMPARE(requests(), 4 + 7);
    }

    void guideReadAgainWhenNowHasEnded()
    {
        useXtream();
        ShortEpgProvider *guide = settled(kScripted);
        QVERIFY(guide);
        QCOMPARE(requests(), 1);
        LiveEpgRequests *gate = liveEpgRequestsProvider(scope());
        QVERIFY(gate->hasExpiry(kScripted));
        // "Now" ends 45 minutes after the start of the test. At 44 it is still on air and nothing
        // may be sent; two minutes more make 46, and the guide must be read a second time.
        m_clock->advance(Millis(44 * 60 * 1000));
        QTest::qWait(20);
        QCOMPARE(requests(), 1);
        m_clock->advance(Millis(2 * 60 * 1000));
        QTRY_COMPARE(requests(), 2);
        // Another channel is asked for once, on its own.
        QVERIFY(settled(101));
        QCOMPARE(requests(), 3);
    }
};

QTEST_MAIN(TestLiveEpgProvider)
#include "tst_live_epg_provider.moc"
