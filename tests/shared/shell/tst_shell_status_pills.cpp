// The status pills on fake time: which health pill shows after a script of reports, the
// update pill's 20 s, the refresh pill's key and texts, and the bubbles' width limit.

#include "shared/widgets/top_nav/shell_status_pills.h"
#include "shell_fixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Sets just the three fields the tests vary; whatever else PlaylistHealthReport holds keeps its
// default. A test that needs more, such as errorStatus, sets it on the returned copy.
PlaylistHealthReport report(PlaylistHealthStatus status, int count, bool stale = false)
{
    PlaylistHealthReport r;
    r.health.status = status;
    r.noticeCount = count;
    r.stale = stale;
    return r;
}

// "online:<count>", "slow:<count>", "down:<count>", "stale:<count>", "none".
std::optional<PlaylistHealthReport> parseReport(const QString &text)
{
    // "none" stands for no report at all, which differs from a report with count 0: initHealth
    // then starts without any count to compare with.
    if (text == u"none")
        return std::nullopt;
    // split gives at least one part for any text, so parts[0] below always exists. value(1) yields
    // an empty string when there is no colon, and toInt turns that into 0.
    const auto parts = text.split(u':');
    const int count = parts.value(1).toInt();
    if (parts[0] == u"online")
        return report(PlaylistHealthStatus::online, count);
    if (parts[0] == u"slow")
        return report(PlaylistHealthStatus::slow, count);
    // A stale report carries the same unreachable status as an outage, so the stale flag alone
    // separates "stale:1" from "down:1".
    if (parts[0] == u"stale")
        return report(PlaylistHealthStatus::unreachable, count, true);
    // "down" has no test of its own: any word not matched above ends here, so a misspelled report
    // in a data row plays as an outage.
    return report(PlaylistHealthStatus::unreachable, count);
}

} // namespace

// Each test builds its own ShellStatusPillsModel, feeds it reports directly or through a
// ShellFixture, and compares the resulting key and texts. The key is the main result, because it
// names the state a pill is in. The timed tests hand the model a FakeClock, so 20 s pass in one
// advance() call and a limit can be checked to the millisecond; the refresh tests set a
// FakeFrameClock and publish through the fixture instead. No state is shared between the tests.
class ShellStatusPillsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // First the report that exists when the pill appears, then steps: a report, "wait:<ms>",
    // "tap" (on the shown bubble).
    void health_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("key");

        QTest::addRow("no report") << "none" << QStringList {} << "health-idle";
        QTest::addRow("an outage known before the pill: badge, no notice")
            << "down:1" << QStringList {} << "health-outage-badge";
        // The report given to initHealth sets the count later ones are measured against. Here 1
        // meets 1, so the badge stays and no explanation opens; in the next row 1 follows 0 and it
        // does.
        QTest::addRow("the count already present is not announced again")
            << "down:1" << QStringList {"down:1"} << "health-outage-badge";
        QTest::addRow("a new outage is explained") << "online:0" << QStringList {"down:1"} << "health-outage";
        // 10000 + 9999 = 19999 ms after the first report, one short of the 20 s at which the next
        // row expects the badge.
        QTest::addRow("the same count twice announces once: still explained at 19.9 s")
            << "online:0" << QStringList {"down:1", "wait:10000", "down:1", "wait:9999"} << "health-outage";
        QTest::addRow("outage for 20 s, then the badge")
            << "online:0" << QStringList {"down:1", "wait:20000"} << "health-outage-badge";
        QTest::addRow("a tap on the outage shrinks it at once")
            << "online:0" << QStringList {"down:1", "tap"} << "health-outage-badge";
        // The count rises with each notice: 1 for the outage, 2 for the return. Without the rise
        // to 2 the online report would have nothing to announce, as in the "same count" row for
        // slow below.
        QTest::addRow("the provider back is told")
            << "online:0" << QStringList {"down:1", "wait:20000", "online:2"} << "health-back";
        QTest::addRow("the return is told for 10 s")
            << "online:0" << QStringList {"down:1", "wait:20000", "online:2", "wait:10000"} << "health-idle";
        // The tap lands on the back notice while less than 20 s of the outage have passed. The
        // same call turns an outage into its badge but a return into idle, since a working
        // provider leaves no badge behind.
        QTest::addRow("a tap on the return removes it")
            << "online:0" << QStringList {"down:1", "online:2", "tap"} << "health-idle";
        QTest::addRow("online to slow with the same count shows nothing")
            << "online:0" << QStringList {"slow:0"} << "health-idle";
        // The count stays at 1 and the status stays unreachable, yet neither the explanation nor
        // the badge remains: a stale report takes the outage off the pill at once.
        QTest::addRow("a stale outage shows nothing")
            << "online:0" << QStringList {"down:1", "stale:1"} << "health-idle";
        // The return comes at 5 s and its own 10 s end at 15 s. The outage's timer would have run
        // until 20 s, so idle at 15 s shows that the notice follows its own time.
        QTest::addRow("the back notice's timer replaces the outage's")
            << "online:0" << QStringList {"down:1", "wait:5000", "online:2", "wait:10000"} << "health-idle";
    }

    void health()
    {
        QFETCH(QString, initial);
        QFETCH(QStringList, steps);
        QFETCH(QString, key);

        // The clock is declared before the model and so destroyed after it; the model keeps using
        // it for its timers until its own end.
        FakeClock clock;
        ShellStatusPillsModel pills;
        pills.setClock(clock);
        // Must come before the steps: this report counts as already known, while those passed to
        // _announceHealth may open a notice.
        pills.initHealth(parseReport(initial));
        // Steps run strictly in order. What is neither "wait:" nor "tap" goes to parseReport, and
        // "wait:" is five characters long, hence mid(5).
        for (const QString &step : std::as_const(steps)) {
            if (step.startsWith(u"wait:"))
                clock.advance(Millis(step.mid(5).toInt()));
            else if (step == u"tap")
                pills.hideHealthNotice();
            else
                pills._announceHealth(parseReport(step));
        }
        QCOMPARE(pills.healthKey(), key);
        // Every key but idle needs a title, the badge included. The subtitle is narrower: it
        // belongs to the full outage explanation, so the badge and the back notice must leave it
        // empty.
        const bool shown = key != u"health-idle";
        QCOMPARE(pills.healthTitle().isEmpty(), !shown);
        QCOMPARE(pills.healthSubtitle().isEmpty(), key != u"health-outage");
    }

    void theOutageSaysWhatTheServerAnswered_data()
    {
        // The subtitle depends on what the server answered: no answer points to the user's
        // connection first, 404 to the address in the profile, and 503 to the provider. The number
        // itself is part of the text whenever there was one.
        QTest::addColumn<int>("status"); // 0: no answer at all
        QTest::addColumn<QString>("subtitle");
        QTest::addRow("no answer") << 0
                                   << "Check your internet connection. If it works, the problem is your provider's, "
                                      "not the app's.";
        QTest::addRow("a link that is not there")
            << 404 << "The playlist link was not found (HTTP 404). Check its address in the profile's playlist.";
        QTest::addRow("a server error") << 503
                                        << "The provider answered with an error (HTTP 503). The problem is your "
                                           "provider's, not the app's.";
    }
    void theOutageSaysWhatTheServerAnswered()
    {
        QFETCH(int, status);
        FakeClock clock;
        ShellStatusPillsModel pills;
        pills.setClock(clock);
        // Starting online with count 0 makes the outage below, with count 1, a new one. Had it
        // been known from the start, the pill would show the badge, which has no subtitle to
        // compare.
        pills.initHealth(report(PlaylistHealthStatus::online, 0));
        PlaylistHealthReport down = report(PlaylistHealthStatus::unreachable, 1);
        // For 0 the field is left as report() built it, so the model sees "no status" and not an
        // HTTP status of 0.
        if (status)
            down.health.errorStatus = status;
        pills._announceHealth(down);
        QCOMPARE(pills.healthKey(), QStringLiteral("health-outage"));
        // QTEST compares with the current row's "subtitle" column directly, so that column needs
        // no QFETCH.
        QTEST(pills.healthSubtitle(), "subtitle");
    }

    void healthTimerDiesWithThePill()
    {
        // The clock stays outside the inner block so that it outlives the model. The outage starts
        // a 20 s timer, the model is destroyed with it still running, and 30 s then pass: a timer
        // left behind would fire for a model that is gone.
        FakeClock clock;
        {
            ShellStatusPillsModel pills;
            pills.setClock(clock);
            pills.initHealth(std::nullopt);
            pills._announceHealth(report(PlaylistHealthStatus::unreachable, 1));
        }
        clock.advance(Millis(30000));
        QCOMPARE(clock.pendingTimers(), 0);
    }

    // Steps: "available", "upToDate", "wait:<ms>", "tap", "version:<text>".
    void update_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("key");

        // A version alone shows nothing. The pill needs both a known version and an announcement
        // less than 20 s old; the rows below take away one or the other.
        QTest::addRow("hidden at first") << QStringList {"version:2.0.0"} << "app-update-idle";
        QTest::addRow("an update shows") << QStringList {"version:2.0.0", "available"} << "app-update-available";
        QTest::addRow("for 20 s") << QStringList {"version:2.0.0", "available", "wait:19999"} << "app-update-available";
        QTest::addRow("then hides") << QStringList {"version:2.0.0", "available", "wait:20000"} << "app-update-idle";
        // A later upToDate status neither hides the pill nor ends its time; 10 s after the
        // announcement it is still there.
        QTest::addRow("up to date afterwards leaves it up")
            << QStringList {"version:2.0.0", "available", "upToDate", "wait:10000"} << "app-update-available";
        // The second wait ends 30 s after the first announcement but 15 s after the second, so the
        // pill is still up only because the second one started the 20 s anew.
        QTest::addRow("a new announcement gives a fresh 20 s") << QStringList {"version:2.0.0", "available",
            "wait:15000", "available", "wait:15000"} << "app-update-available";
        QTest::addRow("no version, no pill") << QStringList {"available"} << "app-update-idle";
        // The 20 s run from the announcement even while there is no version to show. A version at
        // 5 s therefore leaves 15 s, and the next row reaches the end at 5000 + 15000 = 20000 ms.
        QTest::addRow("a release arriving within the 20 s shows for the rest")
            << QStringList {"available", "wait:5000", "version:2.0.0"} << "app-update-available";
        QTest::addRow("... and hides at the 20 s end")
            << QStringList {"available", "wait:5000", "version:2.0.0", "wait:15000"} << "app-update-idle";
    }

    void update()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, key);

        FakeClock clock;
        // The model gets no services here: the steps need just the clock and the version. Opening
        // the website is tested separately below, with a replaced launcher.
        ShellStatusPillsModel pills;
        pills.setClock(clock);
        for (const QString &step : std::as_const(steps)) {
            if (step == u"available")
                pills._announceUpdate(AppUpdateStatus::updateAvailable);
            else if (step == u"upToDate")
                pills._announceUpdate(AppUpdateStatus::upToDate);
            else if (step.startsWith(u"wait:"))
                clock.advance(Millis(step.mid(5).toInt()));
            else if (step == u"tap")
                pills._dismiss();
            else if (step.startsWith(u"version:"))
                pills.setLatestVersion(step.mid(8));
        }
        QCOMPARE(pills.updateKey(), key);
        // The host is taken from the model, so the text is checked without repeating the address
        // here. A hidden pill's subtitle is not compared.
        if (key == u"app-update-available") {
            QCOMPARE(pills.updateSubtitle(),
                QStringLiteral("Version 2.0.0 is out on %1.").arg(ShellStatusPillsModel::websiteHost()));
        }
    }

    void tapOnUpdateOpensTheWebsiteAndHides()
    {
        ShellFixture f;
        QVERIFY(f.open());
        QStringList opened;
        // Records the addresses in place of opening a browser. The lambda holds a reference to the
        // local list, so it must not be called once this test has returned.
        f.services->setLaunchUrl([&opened](const QString &address) { opened.append(address); });
        FakeClock clock;
        ShellStatusPillsModel pills;
        pills.setClock(clock);
        pills.setServices(f.services.get());
        pills.setLatestVersion(QStringLiteral("2.0.0"));
        pills._announceUpdate(AppUpdateStatus::updateAvailable);
        pills.openDownloadPage();
        QCOMPARE(pills.updateKey(), QStringLiteral("app-update-idle"));
        // Comparing the whole list also checks the number of launches: a second one would fail
        // here just as a wrong address would.
        QCOMPARE(opened, QStringList {appUpdateDownloadUri()});
        QVERIFY(ShellStatusPillsModel::websiteHost().length() > 0);
    }

    void refresh_data()
    {
        // The phase travels as an int and is cast back in refresh(). The type streamed into a row
        // must match its column, hence int(...) around each phase and 0.0 in place of 0.
        QTest::addColumn<int>("phase");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");

        using P = ShellPlaylistRefresh::Phase;
        QTest::addRow("idle") << int(P::idle) << 0.0 << ""
                              << "refresh-idle"
                              << ""
                              << "";
        // The 4 in the key is the run number that refresh() publishes. The subtitle is the
        // reported label in quotation marks, even when it equals the title, while the title stays
        // the same for the whole run.
        QTest::addRow("refreshing, spinning") << int(P::refreshing) << 0.0 << "Refreshing playlist"
                                              << "refresh-4-refreshing"
                                              << "Refreshing playlist"
                                              << "«Refreshing playlist»";
        QTest::addRow("refreshing, half way") << int(P::refreshing) << 0.5 << "Loading movies..."
                                              << "refresh-4-refreshing"
                                              << "Refreshing playlist"
                                              << "«Loading movies...»";
        // A label of spaces counts as empty; without that the subtitle would be a pair of
        // quotation marks around nothing.
        QTest::addRow("a blank label has no subtitle") << int(P::refreshing) << 0.2 << "   "
                                                       << "refresh-4-refreshing"
                                                       << "Refreshing playlist"
                                                       << "";
        // The label is not blank here, yet no subtitle is expected: once a run has ended,
        // completed or failed, the title says it all.
        QTest::addRow("completed") << int(P::completed) << 1.0 << "Playlist updated"
                                   << "refresh-4-completed"
                                   << "Playlist updated"
                                   << "";
        QTest::addRow("failed") << int(P::failed) << 0.3 << "Playlist refresh failed"
                                << "refresh-4-failed"
                                << "Playlist refresh failed"
                                << "";
    }

    void refresh()
    {
        QFETCH(int, phase);
        QFETCH(double, progress);
        QFETCH(QString, label);
        QFETCH(QString, key);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);

        ShellFixture f;
        QVERIFY(f.open());
        ShellStatusPillsModel pills;
        FakeFrameClock frames;
        pills.setFrameClock(&frames);
        pills.setServices(f.services.get());
        // Comes before publish(), so the model is already set up on the fixture's refresh when the
        // state changes.
        pills.initState();
        f.refresh->publish({static_cast<ShellPlaylistRefresh::Phase>(phase), progress, label, 4});
        QCOMPARE(pills.refreshKey(), key);
        QCOMPARE(pills.refreshTitle(), title);
        QCOMPARE(pills.refreshSubtitle(), subtitle);
        // The published value can be compared directly because each row uses a whole percent;
        // finer values are changed on the way, as refreshProgressChangesByWholePercents shows.
        QCOMPARE(pills.refreshProgress(), progress);
    }

    void newRunSwitchesThePillAndCancelRemovesIt()
    {
        ShellFixture f;
        QVERIFY(f.open());
        ShellStatusPillsModel pills;
        FakeFrameClock frames;
        pills.setFrameClock(&frames);
        pills.setServices(f.services.get());
        pills.initState();
        using P = ShellPlaylistRefresh::Phase;
        f.refresh->publish({P::completed, 1.0, QStringLiteral("Playlist updated"), 1});
        const QString completed = pills.refreshKey();
        // Run 2 follows run 1 without an idle state in between. The key must change, since it is
        // what tells one pill from the next.
        f.refresh->publish({P::refreshing, 0.0, QStringLiteral("Refreshing playlist"), 2});
        QVERIFY(pills.refreshKey() != completed);
        pills.cancelRefresh();
        // The cancel has to reach the refresh itself exactly once, not merely hide the pill.
        QCOMPARE(f.refresh->cancels, 1);
        QCOMPARE(pills.refreshKey(), QStringLiteral("refresh-idle"));
    }

    // A refresh reports every item; the pill changes only when its whole percent does.
    void refreshProgressChangesByWholePercents()
    {
        ShellFixture f;
        QVERIFY(f.open());
        ShellStatusPillsModel pills;
        FakeFrameClock frames;
        pills.setFrameClock(&frames);
        pills.setServices(f.services.get());
        pills.initState();
        using P = ShellPlaylistRefresh::Phase;
        const QString label = QStringLiteral("Loading movies...");
        QSignalSpy changes(&pills, &ShellStatusPillsModel::refreshChanged);
        QList<double> shown;
        // 2001 reports in steps of 0.0005, about 20 to each percent. The list gains an entry when
        // the shown value differs from the last one, while the spy counts signals; both must reach
        // 101, so no signal is sent without a visible change.
        for (int i = 0; i <= 2000; ++i) {
            f.refresh->publish({P::refreshing, i / 2000.0, label, 1});
            if (shown.isEmpty() || shown.last() != pills.refreshProgress())
                shown.append(pills.refreshProgress());
        }
        // 0 (the spinner), then 1 % to 100 %.
        QCOMPARE(changes.count(), 101);
        QCOMPARE(shown.size(), 101);
        QCOMPARE(shown.first(), 0.0);
        QCOMPARE(shown.at(1), 0.01);
        QCOMPARE(shown.at(50), 0.5);
        QCOMPARE(shown.last(), 1.0);
        // A run just started shows its first percent, not the spinner again.
        f.refresh->publish({P::refreshing, 0.0004, label, 2});
        // 0.0004 is far below one percent, but 0.0 is the spinner's value. Progress above zero is
        // thus shown as at least 0.01, even right after another run that ended at 1.0.
        QCOMPARE(pills.refreshProgress(), 0.01);
        // A new label still shows at once.
        changes.clear();
        // Run and progress are the same as in the report before, so the label alone causes this
        // one change.
        f.refresh->publish({P::refreshing, 0.0004, QStringLiteral("Loading series..."), 2});
        QCOMPARE(changes.count(), 1);
    }

    void widthLimit_data()
    {
        QTest::addColumn<double>("window");
        QTest::addColumn<double>("limit");
        // At 300 the limit is the window less 64. The same step at 250 would give 186, but 200 is
        // expected, and at 1920 the limit stops at 300: the rows cover the lower bound, the middle
        // and the upper bound.
        QTest::addRow("250") << 250.0 << 200.0;
        QTest::addRow("300") << 300.0 << 236.0;
        QTest::addRow("1920") << 1920.0 << 300.0;
    }

    void widthLimit()
    {
        QFETCH(double, window);
        QFETCH(double, limit);
        QCOMPARE(shellStatusBubbleWidthLimit(window), limit);
    }
};

// Supplies this program's main(). The .moc include after it is needed because the Q_OBJECT class
// is defined in a .cpp file.
QTEST_MAIN(ShellStatusPillsTest)
#include "tst_shell_status_pills.moc"
