// Profile activation over a fake flow host and the account and Xtream stand-ins, and the
// provider-expiry warning on a fake clock.

#include "activation_fixture.h"

#include "core/backend/backend_providers.h"
#include "core/catalog/search/search_query_state.h"
#include "core/models/credential_notifier.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "shared/profiles/profile_activation.h"

#include <QSignalSpy>
#include <QtTest>

#include <ctime>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

enum AccountPlaylist { NoPlaylist, XtreamPlaylist, HostlessPlaylist };

// The store and the id are taken by value: a coroutine keeps such parameters in its own frame, so
// they stay valid across each co_await. One small item per kind gives the archive some raw
// content.
QCoro::Task<> writeRawFiles(CatalogDiskStore store, QString profileId)
{
    for (const QString &kind : {QStringLiteral("movies"), QStringLiteral("series"), QStringLiteral("live")}) {
        auto writer = co_await store.openWriter(profileId, kind);
        writer->addJson("{\"stream_id\":1}");
        // The commit is awaited before the next kind starts, so the three files are finished when
        // the task ends.
        co_await writer->commit();
    }
}

// Signs out with the catalog of profile "old" (on `credential`) archived, as a sign-out leaves it.
QCoro::Task<> archiveCatalog(LocalStorage &storage, Credential credential)
{
    // The credential is stored under "old" first. The archive row later stores the same credential
    // for "p1", so both profiles stand for one playlist.
    co_await storage.saveCredential(credential, QStringLiteral("old"));
    co_await writeRawFiles(CatalogDiskStore(*LocalStorage::applicationSupportPath()), QStringLiteral("old"));
    PlaylistState state(storage);
    const QList<Category> none;
    // Empty category lists are saved for live, movies and series, so each kind has a cache entry
    // although it holds no category.
    co_await state.cache().saveCachedLiveCategories(none, QStringLiteral("old"));
    co_await state.cache().saveCachedVodCategories(none, QStringLiteral("old"));
    co_await state.cache().saveCachedSeriesCategories(none, QStringLiteral("old"));
    // The logout call below is given no profile id, so the active scope has to name "old" before
    // it runs.
    storage.setActiveProfileScope(QStringLiteral("old"));
    co_await state.invalidatePlaylistCatalogCacheAfterAccountLogout();
}

// Flattens the refresh delays to one string a data row can hold: {1600, 900} becomes "1600,900",
// and an empty list becomes an empty string, which the rows use for no refresh.
QString joined(const QList<qint64> &values)
{
    QStringList out;
    for (qint64 v : values)
        out.append(QString::number(v));
    return out.join(QLatin1Char(','));
}

} // namespace

class TestProfileActivation : public QObject {
    Q_OBJECT

private:
    ActivationFixture fx;
    // Counts the expiry rows across the run; it must not be reset in init(), or profile ids would
    // repeat.
    int m_expiryRow = 0;

private Q_SLOTS:
    void initTestCase()
    {
        // A zone with a daylight-saving change, for the calendar-day count.
        qputenv("TZ", "Europe/Paris");
        // tzset() makes the C library read TZ again. Qt Test runs initTestCase() before the data
        // functions, so the local times built there already use this zone.
        tzset();
    }
    void init()
    {
        // When a check fails in init(), Qt Test skips the test function for that row, so no row
        // runs on a fixture that did not open.
        QVERIFY(fx.open());
        // Far away: the activation rows show no expiry warning.
        fx.xtream->setExpiry(QDateTime::currentDateTimeUtc().addDays(90));
    }
    // Qt Test also calls this after a failed row, so the next init() starts from a closed fixture.
    void cleanup() { fx.close(); }

    void activation_data();
    void activation();
    void notLinkedSnackOpensProfileManagement();
    void actionSnackLeavesWithoutItsAction_data();
    void actionSnackLeavesWithoutItsAction();
    void searchTextIsCleared();
    void texts_data();
    void texts();
    void expiryWarning_data();
    void expiryWarning();
};

// Each row sets up the account, storage and host, then lists the expected outcome. The first nine
// columns are input, the rest are compared by name in activation(). A mountedChecks of -1 lets the
// run finish, while 0, 1 and 2 make the caller disappear at three successively later points.
void TestProfileActivation::activation_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("linked");
    QTest::addColumn<bool>("remoteHasCredentials");
    QTest::addColumn<bool>("localCredential");
    QTest::addColumn<int>("accountPlaylist");
    QTest::addColumn<bool>("sessionGoneDuringLoad");
    QTest::addColumn<bool>("archive");
    QTest::addColumn<bool>("navigateHome");
    QTest::addColumn<int>("mountedChecks");
    // Expected
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("went");
    QTest::addColumn<QString>("snack");
    QTest::addColumn<int>("pings");
    QTest::addColumn<QString>("active");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("refreshStarts"); // at once, then after the account exchange
    QTest::addColumn<bool>("credential");
    QTest::addColumn<bool>("storedRemoteHasCredentials");

    const QStringList home {QStringLiteral("/")};
    const QStringList account {QStringLiteral("/orvanel-connect")};
    const QString notLinked = QStringLiteral("This profile is not linked to your OrvanelTV account yet.");

    // clang-format off
    QTest::addRow("no session")
        << false << true << true << true << int(XtreamPlaylist) << false << false << true << -1
        << false << account << QString() << 0 << QString() << false << QString() << false << true;
    // The health ping is sent although the run ends here, but no profile becomes active: the
    // refusal comes after the ping and before the switch.
    QTest::addRow("not linked")
        << true << false << true << true << int(XtreamPlaylist) << false << false << true << -1
        << false << QStringList() << notLinked << 1 << QString() << false << QString() << false << true;
    // A profile without an account playlist still opens. The credential stored locally beforehand
    // must be gone afterwards, and with no credential there is no catalog refresh.
    QTest::addRow("no account playlist")
        << true << true << false << true << int(XtreamPlaylist) << false << false << true << -1
        << true << home << QString() << 1 << QStringLiteral("p1") << true << QString() << false << false;
    // The plain successful case, which later rows vary. The two refresh delays arrive in this
    // order: 1600 from the activation itself, then 900 after the account exchange.
    QTest::addRow("local credential")
        << true << true << true << true << int(XtreamPlaylist) << false << false << true << -1
        << true << home << QString() << 1 << QStringLiteral("p1") << true << QStringLiteral("1600,900") << true << true;
    // Nothing is stored locally here, so the credential has to come from the account service; from
    // then on the outcome equals the row above.
    QTest::addRow("account credential")
        << true << true << true << false << int(XtreamPlaylist) << false << false << true << -1
        << true << home << QString() << 1 << QStringLiteral("p1") << true << QStringLiteral("1600,900") << true << true;
    // A URL without a host counts as no playlist: the stored remoteHasCredentials flag turns from
    // true to false and the profile opens as in "no account playlist", without a credential or a
    // refresh.
    QTest::addRow("xtream url without host repaired")
        << true << true << true << false << int(HostlessPlaylist) << false << false << true << -1
        << true << home << QString() << 1 << QStringLiteral("p1") << true << QString() << false << false;
    // The account claims credentials but returns none. "p1" is already active when this shows, yet
    // the session stays unconfirmed and the stored flag stays true, unlike in the repaired row.
    QTest::addRow("no credential from the account")
        << true << true << true << false << int(NoPlaylist) << false << false << true << -1
        << false << QStringList() << QStringLiteral("Could not open Demo: no_credentials") << 1 << QStringLiteral("p1")
        << false << QString() << false << true;
    // The signed-in check at the start passes, as the ping and the active profile show; the loss
    // is noticed only while loading the credential, and the viewer is sent to the account screen
    // without a snack.
    QTest::addRow("session gone during the load")
        << true << true << true << false << int(XtreamPlaylist) << true << false << true << -1
        << false << account << QString() << 1 << QStringLiteral("p1") << false << QString() << false << true;
    // With the first mounted check failing, the credential is already set but nothing is
    // confirmed, shown or navigated to.
    QTest::addRow("caller gone after the credential load")
        << true << true << true << false << int(XtreamPlaylist) << false << false << true << 0
        << false << QStringList() << QString() << 1 << QStringLiteral("p1") << false << QString() << true << true;
    // Same outcome as the row before, reached one check later: the local credential is used and
    // the second check fails.
    QTest::addRow("caller gone after the catalog check")
        << true << true << true << true << int(XtreamPlaylist) << false << false << true << 1
        << false << QStringList() << QString() << 1 << QStringLiteral("p1") << false << QString() << true << true;
    // Here the session is confirmed before the caller disappears, so the run counts as a success
    // and both refreshes start; only the navigation is dropped.
    QTest::addRow("caller gone before going home")
        << true << true << true << true << int(XtreamPlaylist) << false << false << true << 2
        << true << QStringList() << QString() << 1 << QStringLiteral("p1") << true << QStringLiteral("1600,900") << true << true;
    // The expected values equal those of "local credential"; what differs is the extra check in
    // activation() that "p1" now has a catalog.
    QTest::addRow("archive adopted")
        << true << true << true << true << int(XtreamPlaylist) << false << true << true << -1
        << true << home << QString() << 1 << QStringLiteral("p1") << true << QStringLiteral("1600,900") << true << true;
    // Differs from "local credential" only in the empty navigation list: confirmation, exchange
    // and refreshes do not depend on going home.
    QTest::addRow("navigate home false")
        << true << true << true << true << int(XtreamPlaylist) << false << false << false << -1
        << true << QStringList() << QString() << 1 << QStringLiteral("p1") << true << QStringLiteral("1600,900") << true << true;
    // clang-format on
}

// Prepares the row in a fixed order (session, archive, profile, credentials), clears the request
// log, runs the activation once and compares what it left in the host, the providers, storage and
// the account service.
void TestProfileActivation::activation()
{
    QFETCH(bool, signedIn);
    QFETCH(bool, linked);
    QFETCH(bool, remoteHasCredentials);
    QFETCH(bool, localCredential);
    QFETCH(int, accountPlaylist);
    QFETCH(bool, sessionGoneDuringLoad);
    QFETCH(bool, archive);
    QFETCH(bool, navigateHome);
    QFETCH(int, mountedChecks);

    LocalStorage &storage = fx.storage();
    const Credential credential = fx.xtreamCredential();
    if (signedIn)
        QVERIFY(fx.signIn());
    if (archive)
        QVERIFY(runTask(archiveCatalog(storage, credential), 20000).ok());
    // Without a remote id the profile is unlinked, which is a different case from a linked profile
    // whose account has no credentials.
    const ViewerProfile profile = ActivationFixture::profile(
        QStringLiteral("p1"), linked ? std::optional<QString>(kDemoRemoteId) : std::nullopt, remoteHasCredentials);
    QVERIFY(runTask(storage.upsertViewerProfile(profile)).ok());
    if (localCredential)
        QVERIFY(runTask(storage.saveCredential(credential, QStringLiteral("p1"))).ok());
    if (accountPlaylist == XtreamPlaylist)
        QVERIFY(fx.account->setProfileCredentialsJson(
            kDemoEmail, kDemoRemoteId, fx.xtreamAccountJson(fx.xtream->serverUrl())));
    if (accountPlaylist == HostlessPlaylist)
        QVERIFY(fx.account->setProfileCredentialsJson(
            kDemoEmail, kDemoRemoteId, fx.xtreamAccountJson(QStringLiteral("http://"))));
    if (sessionGoneDuringLoad)
        QVERIFY(runTask(storage.saveBackendSession(std::nullopt)).ok()); // the notifier still holds it
    // Requests made while preparing the row must not count towards the expected pings and pulls.
    fx.account->clearLog();

    auto host = std::make_shared<FakeFlowHost>(fx.scope());
    host->mountedChecks = mountedChecks;
    // The spy has to exist before the run, since it records only signals emitted after its
    // creation.
    QSignalSpy snacks(&AppSnackHost::instance(), &AppSnackHost::actionSnackRequested);
    const auto run = runTask(activateViewerProfileSession(host, profile, navigateHome), 20000);
    QVERIFY(run.ok());

    QTEST(*run.value, "result");
    QTEST(host->went, "went");
    QTEST(snacks.isEmpty() ? QString() : snacks.first().at(0).toString(), "snack");
    QFETCH(int, pings);
    // Polled, because the ping may reach the service after the activation returned.
    QTRY_COMPARE(fx.account->requestCount(QStringLiteral("/health")), pings);
    QTEST(activeProfileIdProvider(fx.scope())->activeProfileId(), "active");
    QTEST(fx.gate->isConfirmed(), "confirmed");
    QTEST(credentialProvider(fx.scope())->hasCredential(), "credential");
    // The flag is read back from storage: the local profile is const, so a repair made by the
    // activation can only be seen there.
    QTEST(storage.getViewerProfile(QStringLiteral("p1")).value_or(profile).remoteHasCredentials,
        "storedRemoteHasCredentials");
    // Matters for "no account playlist", where a credential was stored above and the activation
    // has to remove it.
    if (!remoteHasCredentials)
        QVERIFY(!storage.getCredential(QStringLiteral("p1")));
    if (archive)
        QCOMPARE(*runTask(PlaylistState(storage).hasProfilePlaylistCatalog(QStringLiteral("p1"))).value, true);
    // The notifier still reported a session before the run, so this shows that the activation
    // updated it as well.
    if (sessionGoneDuringLoad)
        QVERIFY(!backendSessionProvider(fx.scope())->isSignedIn());

    QFETCH(QString, refreshStarts);
    if (*run.value) {
        // The account exchange runs after the activation returned: a pull, as nothing is dirty.
        const QString sync = QStringLiteral("/profiles/") + kDemoRemoteId + QStringLiteral("/sync");
        QTRY_COMPARE(fx.accountRequests("GET", sync), 1);
        // The first delay is recorded at once and the second after the exchange, so the comparison
        // is repeated until the list reads "1600,900".
        QTRY_COMPARE(joined(fx.refresh->delays), refreshStarts);
        QVERIFY(!fx.refresh->forced.contains(true));
    } else {
        // Compared without waiting: a failed activation must not have started a refresh by the
        // time it returns.
        QCOMPARE(joined(fx.refresh->delays), refreshStarts);
    }
}

// The profile is not even stored, as an unlinked one is refused first. The snack only offers the
// way to profile management; the push happens when its action runs.
void TestProfileActivation::notLinkedSnackOpensProfileManagement()
{
    QVERIFY(fx.signIn());
    auto host = std::make_shared<FakeFlowHost>(fx.scope());
    const ViewerProfile profile = ActivationFixture::profile(QStringLiteral("p1"), std::nullopt, false);
    QVERIFY(!*runTask(activateViewerProfileSession(host, profile)).value);
    QCOMPARE(AppSnackHost::instance().lastActionLabel(), QStringLiteral("Manage"));
    QVERIFY(host->pushed.isEmpty());
    AppSnackHost::instance().runAction();
    QCOMPARE(host->pushed, QStringList {QStringLiteral("/settings/profiles")});
    AppSnackHost::instance().runAction(); // runs once
    QCOMPARE(host->pushed.size(), 1);
}

void TestProfileActivation::actionSnackLeavesWithoutItsAction_data()
{
    QTest::addColumn<bool>("closed"); // by its close control, else by its time
    QTest::addRow("its time runs out") << false;
    QTest::addRow("its close control") << true;
}

// Both ways of leaving must emit the dismissed signal exactly once and drop the action, so a late
// press cannot run it.
void TestProfileActivation::actionSnackLeavesWithoutItsAction()
{
    QFETCH(bool, closed);
    AppSnackHost &snacks = AppSnackHost::instance();
    QSignalSpy dismissed(&snacks, &AppSnackHost::actionSnackDismissed);
    int runs = 0;
    // The last value is the display time in milliseconds; 40 keeps the timed row short.
    snacks.showActionSnack({QStringLiteral("Not linked"), QStringLiteral("Manage"), [&runs] { ++runs; }, 40});
    QVERIFY(snacks.hasAction());
    if (closed)
        snacks.dismiss();
    QTRY_COMPARE(dismissed.count(), 1);
    QVERIFY(!snacks.hasAction());
    snacks.runAction(); // the bar is gone: nothing runs
    QCOMPARE(runs, 0);

    // Without a time of its own, a message with an action still leaves, later than a plain one.
    snacks.showActionSnack({QStringLiteral("Not linked"), QStringLiteral("Manage"), [] {}, 0});
    // A time of 0 means none was given, and the host substitutes its own duration for messages
    // with an action.
    QCOMPARE(snacks.lastDurationMs(), AppSnackHost::kActionDurationMs);
    // Clears the singleton, so this message does not stay up in the following tests.
    snacks.dismiss();
}

// The profile has no account playlist, so the activation succeeds without any credential set up.
// Both providers first get non-default values; otherwise the comparisons at the end would hold
// even if nothing was cleared.
void TestProfileActivation::searchTextIsCleared()
{
    QVERIFY(fx.signIn());
    appSearchQueryProvider(fx.scope())->set(QStringLiteral("matrix"));
    searchSessionActiveProvider(fx.scope())->set(true);
    auto host = std::make_shared<FakeFlowHost>(fx.scope());
    const ViewerProfile profile = ActivationFixture::profile(QStringLiteral("p1"), kDemoRemoteId, false);
    QVERIFY(runTask(fx.storage().upsertViewerProfile(profile)).ok());
    QVERIFY(*runTask(activateViewerProfileSession(host, profile)).value);
    QCOMPARE(appSearchQueryProvider(fx.scope())->state(), QString());
    QCOMPARE(searchSessionActiveProvider(fx.scope())->state(), false);
}

// The function takes the day count and the date separately, so one fixed date serves all rows. The
// count only selects the sentence: negative is expired, 0 is today, 1 is the singular and more is
// the plural.
void TestProfileActivation::texts_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("expected");
    // 18 January 2026 is a Sunday.
    QTest::addRow("en expired") << "en" << -1 << "Your IPTV subscription expired on Sun, Jan 18.";
    QTest::addRow("en today") << "en" << 0 << "Heads up: your IPTV subscription expires today (Sun, Jan 18).";
    QTest::addRow("en one day") << "en" << 1 << "Heads up: your IPTV subscription expires in 1 day (Sun, Jan 18).";
    QTest::addRow("en seven days") << "en" << 7 << "Heads up: your IPTV subscription expires in 7 days (Sun, Jan 18).";
    // At -3 the wording is that of any past date, without a number. The French month abbreviation
    // already ends in a dot, so no second one follows.
    QTest::addRow("fr expired") << "fr" << -3 << "Votre abonnement IPTV a expiré le dim. 18 janv.";
    QTest::addRow("fr today") << "fr" << 0 << "Attention, votre abonnement IPTV expire aujourd'hui (dim. 18 janv.).";
    QTest::addRow("fr one day") << "fr" << 1 << "Attention, votre abonnement IPTV expire dans 1 jour (dim. 18 janv.).";
    QTest::addRow("fr two days") << "fr" << 2
                                 << "Attention, votre abonnement IPTV expire dans 2 jours (dim. 18 janv.).";
    QTest::addRow("es expired") << "es" << -1 << "Tu suscripción IPTV caducó el dom, 18 ene.";
    QTest::addRow("es today") << "es" << 0 << "Atención: tu suscripción IPTV caduca hoy (dom, 18 ene).";
    QTest::addRow("es one day") << "es" << 1 << "Atención: tu suscripción IPTV caduca en 1 día (dom, 18 ene).";
    QTest::addRow("es five days") << "es" << 5 << "Atención: tu suscripción IPTV caduca en 5 días (dom, 18 ene).";
}

void TestProfileActivation::texts()
{
    QFETCH(QString, language);
    QFETCH(int, days);
    QTEST(subscriptionExpiryWarningText(language, days, QDate(2026, 1, 18)), "expected");
}

// Times are local, because the warning counts calendar days and not elapsed hours. The rows cover
// both sides of the seven-day limit, the singular, today, the past, repeated activations and a
// clock change.
void TestProfileActivation::expiryWarning_data()
{
    QTest::addColumn<QDateTime>("now"); // local
    QTest::addColumn<QDateTime>("expiry"); // local
    QTest::addColumn<bool>("failFirstLookup");
    QTest::addColumn<int>("activations");
    QTest::addColumn<QStringList>("snacks");

    // 15 January 2026 is a Thursday, which fixes the weekday in the expected texts.
    const QDateTime noon(QDate(2026, 1, 15), QTime(12, 0));
    const auto soon = [](const QString &count, const QString &date) {
        return QStringLiteral("Heads up: your IPTV subscription expires in ") + count + QStringLiteral(" (") + date
            + QStringLiteral(").");
    };
    // 23 January is one day beyond the limit, so no snack is expected.
    QTest::addRow("8 days") << noon << noon.addDays(8) << false << 1 << QStringList();
    QTest::addRow("7 days") << noon << noon.addDays(7) << false << 1
                            << QStringList {soon(QStringLiteral("7 days"), QStringLiteral("Thu, Jan 22"))};
    // Expires on 16 January at 06:00, only 18 hours after now. Dividing hours by 24 would give 0,
    // but the date differs by one day.
    QTest::addRow("1 day") << noon << noon.addDays(1).addSecs(-6 * 3600) << false << 1
                           << QStringList {soon(QStringLiteral("1 day"), QStringLiteral("Fri, Jan 16"))};
    // Expires at 15:00 on the same date: still ahead, yet zero calendar days away.
    QTest::addRow("0 days") << noon << noon.addSecs(3 * 3600) << false << 1
                            << QStringList {
                                   QStringLiteral("Heads up: your IPTV subscription expires today (Thu, Jan 15).")};
    QTest::addRow("-1 day") << noon << noon.addDays(-1) << false << 1
                            << QStringList {QStringLiteral("Your IPTV subscription expired on Wed, Jan 14.")};
    // Two activations of one profile give one snack, since the first warning is remembered.
    QTest::addRow("second activation") << noon << noon.addDays(3) << false << 2
                                       << QStringList {soon(QStringLiteral("3 days"), QStringLiteral("Sun, Jan 18"))};
    // The first lookup gets a server error and shows nothing. It must not be remembered as a
    // warning, or the second activation would stay silent.
    QTest::addRow("failed lookup then retry")
        << noon << noon.addDays(3) << true << 2
        << QStringList {soon(QStringLiteral("3 days"), QStringLiteral("Sun, Jan 18"))};
    // Paris moves to summer time in the night of 29 March: 48 elapsed hours, three calendar days.
    QTest::addRow("daylight-saving change")
        << QDateTime(QDate(2026, 3, 28), QTime(23, 30)) << QDateTime(QDate(2026, 3, 31), QTime(0, 30)) << false << 1
        << QStringList {soon(QStringLiteral("3 days"), QStringLiteral("Tue, Mar 31"))};
}

// Calls the warning step directly instead of a whole activation, so no sign-in or stored profile
// is needed: the credential goes straight into the provider and the clock is the row's own.
void TestProfileActivation::expiryWarning()
{
    QFETCH(QDateTime, now);
    QFETCH(QDateTime, expiry);
    QFETCH(bool, failFirstLookup);
    QFETCH(int, activations);

    // The host keeps only a pointer to this clock. Declared first, the clock is destroyed after
    // the local host reference, and each task has ended by then.
    FakeClock clock(now);
    fx.xtream->setExpiry(expiry.toUTC());
    credentialProvider(fx.scope())->set(fx.xtreamCredential());
    auto host = std::make_shared<FakeFlowHost>(fx.scope());
    host->time = &clock;
    // Warnings are remembered for the run: every row warns its own profile.
    const ViewerProfile profile
        = ActivationFixture::profile(QStringLiteral("exp%1").arg(++m_expiryRow), kDemoRemoteId, true);

    // One spy spans all activations of the row, so a repeated warning would show up as an extra
    // text.
    QSignalSpy shown(&AppSnackHost::instance(), &AppSnackHost::actionSnackRequested);
    for (int i = 0; i < activations; ++i) {
        // Only the first pass answers with status 500; the second pass removes the fault again, so
        // the retry reaches a working service.
        if (failFirstLookup)
            fx.xtream->setFault(
                QStringLiteral("/player_api.php"), i == 0 ? std::optional(FaultSwitch::withStatus(500)) : std::nullopt);
        QVERIFY(runTask(_maybeShowSubscriptionExpirationWarning(host, profile)).ok());
    }
    QStringList texts;
    for (const auto &args : shown) {
        texts.append(args.at(0).toString());
        QCOMPARE(args.at(1).toString(), QString()); // no action
        // This warning sets its own display time of 7000 ms.
        QCOMPARE(args.at(2).toInt(), 7000);
    }
    QTEST(texts, "snacks");
}

// No window is opened here, so an application object without a GUI is enough. The .moc include has
// to follow because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestProfileActivation)
#include "tst_profile_activation.moc"
