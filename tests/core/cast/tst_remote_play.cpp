/*
 * Tests playing on a remote TV: the location text, the poll for targets, the presence beats and
 * the send dialogue. FakeRemote supplies the backend functions, records each call and fails as
 * scripted. Profiles supplies the active profile, and FakeUi answers the dialogs and notes what
 * was shown. A test sets the profile reading, calls recompute(), builds a provider or controller
 * on both fakes, and then moves a fake clock or waits for the first snapshot. The checks read the
 * recorded calls, reports and snapshots.
 */
#include "core/backend/backend_client.h"
#include "core/backend/backend_providers.h"
#include "core/cast/remote_play.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/json.h"
#include "core/utils/provider.h"

#include "fake_account_store.h"
#include "started_task.h"
#include "test_http_server.h"
#include "test_support.h"

#include <QtTest>

using namespace orvanel::testing;

namespace orvanel {

namespace {

// A failure that isTransient() does not recognise, so it has to be reported.
class LookupError : public AppException {
public:
    using AppException::AppException;
};
// The one type isTransient() accepts: the lookup or beat fails, but no report may follow.
class TransientError : public AppException {
public:
    using AppException::AppException;
};

// One recorded request. The order of args is set by the functions in FakeRemote::backend(), not by
// their parameter lists.
struct Call {
    QString what;
    QStringList args;
};

// The remote messages recorded, with scripted failures.
struct FakeRemote {
    QList<Call> calls;
    QList<QPair<QString, QString>> reports; // context, message
    // Each lookup takes the next outcome: "ok", "fail" or "transient"; the last one repeats.
    QStringList lookups {"ok"};
    // The reply to a successful lookup; sendToTv() replaces it for each row.
    QList<RemoteTarget> targets {{"tv-1", "Salon TV"}};
    QStringList beats {"ok"};
    bool sendFails = false;
    int lookupCount = 0;
    int beatCount = 0;
    // The watchers of the account client and the storage; `replaceInputs` tells them.
    QList<std::function<void()>> inputWatchers;
    // Calls every watcher registered through any backend made from this object, so a provider and
    // a controller are told together. The watchers are not removed when their owner goes away, so
    // both must still exist at this point.
    void replaceInputs() const
    {
        for (const auto &watcher : inputWatchers)
            watcher();
    }

    // Takes the entry at count, held at the last one, and moves count on. With {"fail", "ok"} the
    // calls give fail, ok, ok and so on. The list must have at least one entry.
    static QString next(const QStringList &list, int &count)
    {
        const QString out = list.at(std::min<int>(count, int(list.size()) - 1));
        ++count;
        return out;
    }

    // The functions keep a pointer to this object, so it has to outlive each provider or
    // controller that uses them; the tests declare it first. Several backends may be made: they
    // share one record and one set of counters.
    RemotePlayBackend backend()
    {
        RemotePlayBackend b;
        b.getRemoteTargets = [this](QString profileId, QString deviceId) -> QCoro::Task<QList<RemoteTarget>> {
            // Recorded before the outcome is chosen, so count() includes failed requests.
            calls.append({"targets", {profileId, deviceId}});
            const QString outcome = next(lookups, lookupCount);
            if (outcome == u"fail")
                throw LookupError("500");
            // The co_return below makes this a coroutine, so the exception is stored in the task
            // and reaches the code that awaits it.
            if (outcome == u"transient")
                throw TransientError("offline");
            co_return targets;
        };
        b.postRemotePresence
            = [this](QString deviceId, QString kind, QString name, QString profileId) -> QCoro::Task<> {
            // The profile id is recorded right after the device id, although it comes last among
            // the parameters.
            calls.append({"presence", {deviceId, profileId, kind, name}});
            const QString outcome = next(beats, beatCount);
            if (outcome == u"fail")
                throw LookupError("500");
            if (outcome == u"transient")
                throw TransientError("offline");
            co_return;
        };
        b.sendRemotePlay = [this](QByteArray content, QString profileId, QString target) -> QCoro::Task<> {
            calls.append({"play", {QString::fromUtf8(content), profileId, target}});
            if (sendFails)
                throw LookupError("503");
            co_return;
        };
        // A fixed id, so that the tests can compare the recorded arguments in full.
        b.deviceId = [] { return QStringLiteral("0123456789abcdef0123456789abcdef"); };
        b.reportError = [this](std::exception_ptr e, const QString &context) {
            reports.append({context, exceptionText(e)});
        };
        b.watchInputs = [this](QObject *, std::function<void()> onChange) { inputWatchers.append(onChange); };
        b.isTransient = [](const std::exception_ptr &e) {
            // An exception_ptr does not reveal its type, so it is thrown again and sorted by the
            // handlers.
            try {
                std::rethrow_exception(e);
            } catch (const TransientError &) {
                return true;
            } catch (...) {
                return false;
            }
        };
        return b;
    }

    int count(const QString &what) const
    {
        return int(std::count_if(calls.begin(), calls.end(), [&](const Call &c) { return c.what == what; }));
    }
};

// The holder reads `reading` through its function when recompute() is called, so a test changes
// the reading first and then calls it. The function keeps a pointer to this object, which must
// therefore not be moved or copied.
struct Profiles {
    ActiveRemoteProfileId::Reading reading;
    ActiveRemoteProfileId holder {[this] { return reading; }};
};

// Scripted dialogs; records what was shown.
class FakeUi : public SendToTvUi {
public:
    bool isMounted = true;
    // An index into the list offered, which must be within it.
    std::optional<int> pick; // none: the picker is dismissed
    bool confirm = true;
    // What was shown, in order, as a keyword and a text, so that one comparison covers a whole
    // dialogue.
    QStringList shown;

    bool mounted() const override { return isMounted; }
    QCoro::Task<std::optional<RemoteTarget>> pickTarget(QList<RemoteTarget> targets) override
    {
        shown << "picker";
        if (!pick)
            co_return std::nullopt;
        co_return targets.at(*pick);
    }
    QCoro::Task<bool> confirmSend(RemoteTarget target) override
    {
        shown << "confirm " + target.name;
        co_return confirm;
    }
    QCoro::Task<> showNoTargetHelp(RemoteTargetsStatus status) override
    {
        shown << "help " + send_to_tv_text::helpTitle(status);
        co_return;
    }
    void showSnack(const QString &text) override { shown << "snack " + text; }
};

} // namespace

class RemotePlayTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void locations_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("title");
        // An absent poster and an empty one are separate cases: "-" becomes no value, while "" is
        // passed on as it is.
        QTest::addColumn<QString>("poster"); // "-": none
        QTest::addColumn<qint64>("resume");
        QTest::addColumn<qint64>("seriesId"); // 0: none
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<QString>("location");

        // Live puts the title first and writes a space as %20. Without a poster the parameter is
        // left out, and pinSource appears only when pinned.
        QTest::addRow("live pinned") << "live" << 17LL << "ts"
                                     << "Le Mans"
                                     << "-" << 0LL << 0LL << true
                                     << "/player/live/17?title=Le%20Mans&ext=ts&pinSource=1";
        // A movie keeps the empty poster parameter and a resume position of 0.
        QTest::addRow("movie") << "movie" << 5LL << "mkv"
                               << "Up"
                               << "-" << 0LL << 0LL << false << "/player/movie/5?ext=mkv&title=Up&poster=&resume=0";
        // A series writes the space in the title as a plus sign, unlike live.
        QTest::addRow("series episode") << "series" << 9LL << "mp4"
                                        << "Le Mans"
                                        << "-" << 1500LL << 3LL << false
                                        << "/player/series/9?ext=mp4&resume=1500&seriesId=3&title=Le+Mans&poster=";
        // The spaces around the poster are trimmed before encoding, while the one inside becomes
        // %20.
        QTest::addRow("live with poster, not pinned")
            << "live" << 4LL << "m3u8"
            << "A&B"
            << " http://i/p q.png " << 0LL << 0LL << false
            << "/player/live/4?title=A%26B&ext=m3u8&poster=http%3A%2F%2Fi%2Fp%20q.png";
        // Without a series id its parameter is missing altogether. É is encoded from its two UTF-8
        // bytes as %C3%89.
        QTest::addRow("series without series id")
            << "series" << 9LL << "mkv"
            << "É t"
            << "" << 0LL << 0LL << false << "/player/series/9?ext=mkv&resume=0&title=%C3%89+t&poster=";
        // The kind changes to movie in the path, and being pinned leaves no trace outside live.
        QTest::addRow("vod is a movie") << "vod" << 6LL << "mp4"
                                        << "Up"
                                        << "http://i/a.jpg" << 42LL << 0LL << true
                                        << "/player/movie/6?ext=mp4&title=Up&poster=http%3A%2F%2Fi%2Fa.jpg&resume=42";
        // The extension is encoded too: it cannot add a parameter.
        QTest::addRow("movie ext encoded")
            << "movie" << 7LL << "mp4&resume=9"
            << "Up"
            << "-" << 0LL << 0LL << false << "/player/movie/7?ext=mp4%26resume%3D9&title=Up&poster=&resume=0";
    }

    void locations()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, id);
        QFETCH(QString, ext);
        QFETCH(QString, title);
        QFETCH(QString, poster);
        QFETCH(qint64, resume);
        QFETCH(qint64, seriesId);
        QFETCH(bool, pinned);
        QFETCH(QString, location);
        const std::optional<QString> cover = poster == u"-" ? std::nullopt : std::optional<QString>(poster);
        // 0 in the table stands for no series.
        const std::optional<qint64> series = seriesId ? std::optional<qint64>(seriesId) : std::nullopt;
        QCOMPARE(buildRemotePlayLocation(kind, id, ext, title, cover, resume, series, pinned), location);
    }

    // The first snapshot of the target poll for a profile situation.
    void targetSnapshots_data()
    {
        QTest::addColumn<QString>("remoteId"); // "-": no link
        QTest::addColumn<QStringList>("lookups");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("reports");
        // Without a link the answer is known beforehand, so no request may go out.
        QTest::addRow("no profile link") << "-" << QStringList {"ok"} << int(RemoteTargetsStatus::noProfile) << 0 << 0;
        QTest::addRow("ok") << "acc-1" << QStringList {"ok"} << int(RemoteTargetsStatus::ok) << 1 << 0;
        QTest::addRow("failure") << "acc-1" << QStringList {"fail"} << int(RemoteTargetsStatus::unavailable) << 1 << 1;
        // The view gets the same status as for the failure above; only the report is left out.
        QTest::addRow("transient failure")
            << "acc-1" << QStringList {"transient"} << int(RemoteTargetsStatus::unavailable) << 1 << 0;
    }

    void targetSnapshots()
    {
        QFETCH(QString, remoteId);
        QFETCH(QStringList, lookups);
        QFETCH(int, status);
        QFETCH(int, requests);
        QFETCH(int, reports);
        FakeClock clock;
        FakeRemote remote;
        remote.lookups = lookups;
        Profiles profiles;
        profiles.reading = {"local-1", remoteId == u"-" ? std::nullopt : std::optional<QString>(remoteId), 1};
        profiles.holder.recompute();
        RemoteTargetsProvider provider(profiles.holder, remote.backend(), clock);
        // Attached before listening starts, so that the first snapshot cannot be missed.
        QSignalSpy snapshots(&provider, &RemoteTargetsProvider::snapshot);
        {
            // The listener lives until the end of this block; letting go of it releases the
            // provider, which must then drop its value.
            auto listener = provider.listen();
            QTRY_COMPARE(snapshots.size(), 1);
            QCOMPARE(int(provider.value()->status), status);
        }
        QVERIFY(!provider.value());
        QCOMPARE(remote.count("targets"), requests);
        QCOMPARE(remote.reports.size(), reports);
        if (requests)
            QCOMPARE(remote.calls.first().args, (QStringList {"acc-1", "0123456789abcdef0123456789abcdef"}));
        // Released: no further lookups.
        clock.advance(Millis(60000));
        // Five poll periods of fake time have passed; the short real wait gives a stray lookup the
        // chance to show up before the count.
        QTest::qWait(20);
        QCOMPARE(remote.count("targets"), requests);
    }

    // Every 12 s while listened to; one report per run of failures, re-armed by a success.
    void pollAndReports()
    {
        FakeClock clock;
        FakeRemote remote;
        // Two runs of failures, split by the ok: the first three give one report and the last
        // gives another.
        remote.lookups = {"fail", "fail", "fail", "ok", "fail"};
        Profiles profiles;
        profiles.reading = {"local-1", QStringLiteral("acc-1"), 1};
        profiles.holder.recompute();
        RemoteTargetsProvider provider(profiles.holder, remote.backend(), clock);
        QList<int> statuses;
        connect(&provider, &RemoteTargetsProvider::snapshot, this,
            [&](const RemoteTargetsSnapshot &s) { statuses << int(s.status); });
        // The first lookup comes at once, without any move of the clock.
        auto listener = provider.listen();
        QTRY_COMPARE(statuses.size(), 1);
        for (int i = 2; i <= 5; ++i) {
            // One millisecond short of the period there must be no new snapshot; the last
            // millisecond brings it. This pins the cycle to exactly 12 s.
            clock.advance(Millis(11999));
            QTest::qWait(5);
            QCOMPARE(statuses.size(), i - 1);
            clock.advance(Millis(1));
            QTRY_COMPARE(statuses.size(), i);
        }
        const int u = int(RemoteTargetsStatus::unavailable);
        QCOMPARE(statuses, (QList<int> {u, u, u, int(RemoteTargetsStatus::ok), u}));
        QCOMPARE(remote.reports.size(), 2);
        QCOMPARE(remote.reports.first().first, QStringLiteral("remote_targets"));

        // The account profile goes away: noProfile at once, the poll stops.
        profiles.reading.remoteId.reset();
        profiles.holder.recompute();
        // Compared without waiting, since the snapshot has to come within recompute() itself.
        QCOMPARE(statuses.last(), int(RemoteTargetsStatus::noProfile));
        clock.advance(Millis(30000));
        QTest::qWait(20);
        // More than two periods later the count still stands at the five lookups from above.
        QCOMPARE(remote.count("targets"), 5);
    }

    // A new account client or storage starts both over at once, with their reports re-armed.
    void restartWhenInputsAreReplaced()
    {
        FakeClock clock;
        FakeRemote remote;
        // A single entry repeats, so each lookup fails, and likewise each beat below. Further
        // reports can then come only from re-arming.
        remote.lookups = {"fail"};
        remote.beats = {"fail"};
        Profiles profiles;
        profiles.reading = {"local-1", QStringLiteral("acc-1"), 1};
        profiles.holder.recompute();
        RemoteTargetsProvider targets(profiles.holder, remote.backend(), clock);
        RemotePresenceController presence(profiles.holder, remote.backend(), clock);
        // Not listened to, not started: a replacement starts nothing.
        remote.replaceInputs();
        QTest::qWait(10);
        QCOMPARE(remote.calls.size(), 0);

        auto listener = targets.listen();
        presence.start();
        QTRY_COMPARE(remote.count("targets"), 1);
        QTRY_COMPARE(remote.count("presence"), 1);
        // One report from each of the two.
        QCOMPARE(remote.reports.size(), 2);

        remote.replaceInputs();
        QTRY_COMPARE(remote.count("targets"), 2);
        QTRY_COMPARE(remote.count("presence"), 2);
        // Without re-arming, the second failures would belong to the same run and the count would
        // stay at 2.
        QTRY_COMPARE(remote.reports.size(), 4);
        // The 12 s and 30 s cycles run from the restart.
        clock.advance(Millis(12000));
        QTRY_COMPARE(remote.count("targets"), 3);
        // 12 s after the restart the 30 s cycle of the beats is not yet due.
        QCOMPARE(remote.count("presence"), 2);
    }

    // The application's backend watches the scope: a new base URL (a new client) and another
    // installed storage are told; the first installation is not a replacement.
    void scopeInputsAreWatched()
    {
        Scope scope;
        QObject context;
        int told = 0;
        // Registered before any storage is installed, so the first installation could be noticed
        // but must not be told.
        remotePlayBackend(scope).watchInputs(&context, [&told] { ++told; });
        // The storages have no box store behind them; being replaced is all that matters here.
        installLocalStorage(scope, new LocalStorage(std::shared_ptr<BoxStore>()));
        QCOMPARE(told, 0);
        installLocalStorage(scope, new LocalStorage(std::shared_ptr<BoxStore>()));
        QCOMPARE(told, 1);
        setOrvanelBackendBaseUrl(scope, QStringLiteral("http://127.0.0.1:9/"));
        QCOMPARE(told, 2);
    }

    // The reply entries as the account client reads them: text values, empty ids dropped.
    void targetEntriesFromTheService()
    {
        TestHttpServer server;
        QVERIFY(server.listen());
        // The number 42 becomes the text "42" and the null name an empty one. The entry with an
        // empty id, the one without an id and the bare 7 are dropped, which leaves one target.
        server.route(QStringLiteral("/remote/targets"), [](const HttpRequest &) {
            return HttpReply::json(R"([{"device_id": 42, "name": null}, {"device_id": ""}, {"name": "x"}, 7])");
        });
        FakeAccountStore store;
        store.session = BackendSession::fromTokens(QStringLiteral("A1"), QStringLiteral("R1"));
        OrvanelBackendClient client(server.baseUrl().toString(), store);
        FakeRemote remote;
        RemotePlayBackend backend = remote.backend();
        // Only the lookup goes through the real client and the test server; the other functions
        // stay fake.
        backend.getRemoteTargets
            = [&client](QString profileId, QString deviceId) { return client.getRemoteTargets(profileId, deviceId); };
        Profiles profiles;
        profiles.reading = {"local-1", QStringLiteral("acc-1"), 1};
        profiles.holder.recompute();
        // No fake clock is needed, as the first lookup does not wait for a period.
        RemoteTargetsProvider provider(profiles.holder, backend);
        auto listener = provider.listen();
        QTRY_VERIFY(provider.value());
        QCOMPARE(provider.value()->status, RemoteTargetsStatus::ok);
        QCOMPARE(provider.value()->targets, (QList<RemoteTarget> {{"42", ""}}));
    }

    void presence()
    {
        FakeClock clock;
        FakeRemote remote;
        // One outcome per beat: the first at the start, the other four at 30 s steps.
        remote.beats = {"fail", "fail", "transient", "ok", "fail"};
        Profiles profiles;
        profiles.reading = {"local-1", QStringLiteral("acc-1"), 2};
        profiles.holder.recompute();
        RemotePresenceController controller(profiles.holder, remote.backend(), clock);
        controller.start();
        // A second start must not add a second cycle.
        controller.start();
        QTRY_COMPARE(remote.count("presence"), 1);
        QCOMPARE(remote.calls.first().args,
            (QStringList {"0123456789abcdef0123456789abcdef", "acc-1", "phone", QStringLiteral("Téléphone")}));
        for (int beat = 2; beat <= 5; ++beat) {
            clock.advance(Millis(30000));
            QTRY_COMPARE(remote.count("presence"), beat);
        }
        // fail, fail, transient: one report; ok re-arms; fail: a second one.
        QCOMPARE(remote.reports.size(), 2);
        QCOMPARE(remote.reports.first().first, QStringLiteral("remote_presence"));

        // The link goes away: no more beats; a profile open without a link is reported each time.
        profiles.reading.remoteId.reset();
        profiles.holder.recompute();
        // Checked without waiting: the beats have to stop within recompute().
        QVERIFY(!controller.isBeating());
        // The third report names the missing link and has its own context, apart from the failed
        // beats.
        QCOMPARE(remote.reports.size(), 3);
        QCOMPARE(remote.reports.last(),
            (QPair<QString, QString> {"remote_presence_no_profile", "active profile has no backend remoteId"}));
        // Three periods pass without a beat.
        clock.advance(Millis(90000));
        QTest::qWait(20);
        QCOMPARE(remote.count("presence"), 5);

        // A new link: a fresh beat at once.
        profiles.reading.remoteId = QStringLiteral("acc-2");
        profiles.holder.recompute();
        QTRY_COMPARE(remote.count("presence"), 6);
        QCOMPARE(remote.calls.last().args[1], QStringLiteral("acc-2"));
    }

    void presenceWithoutProfiles_data()
    {
        QTest::addColumn<QString>("activeProfile");
        QTest::addColumn<int>("profileCount");
        QTest::addColumn<int>("reports");
        // Only a profile that is open, in a list that is not empty, deserves a report about its
        // missing link. Here none is open; in the next row the list is empty.
        QTest::addRow("no profile open") << "" << 2 << 0;
        QTest::addRow("no profiles") << "local-1" << 0 << 0;
        QTest::addRow("open without a link") << "local-1" << 1 << 1;
    }

    void presenceWithoutProfiles()
    {
        QFETCH(QString, activeProfile);
        QFETCH(int, profileCount);
        QFETCH(int, reports);
        FakeClock clock;
        FakeRemote remote;
        Profiles profiles;
        profiles.reading = {activeProfile, std::nullopt, profileCount};
        profiles.holder.recompute();
        RemotePresenceController controller(profiles.holder, remote.backend(), clock);
        controller.start();
        // Two beat periods: the missing link must be reported once and not again with each period.
        clock.advance(Millis(60000));
        QTest::qWait(10);
        QCOMPARE(remote.count("presence"), 0);
        QCOMPARE(remote.reports.size(), reports);
    }

    void incomingPlayEndsAtOnce()
    {
        // The task has to finish by itself, with an empty value.
        const auto result = runTask(remoteIncomingPlay());
        QVERIFY(result.ok());
        QVERIFY(result.value->isEmpty());
    }

    void sendToTv_data()
    {
        QTest::addColumn<QList<RemoteTarget>>("targets");
        QTest::addColumn<QString>("lookup");
        QTest::addColumn<QString>("remoteId"); // "-": no link
        QTest::addColumn<int>("pick"); // -1: dismissed
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("sendFails");
        QTest::addColumn<QStringList>("shown");
        // Tells whether a request went out, which differs from the result: a request that fails
        // was sent but gives false.
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("result");

        const QList<RemoteTarget> one {{"tv-1", "Salon TV"}};
        const QList<RemoteTarget> two {{"tv-1", "Salon TV"}, {"tv-2", "Chambre"}};
        // A single target skips the picker but not the confirmation.
        QTest::addRow("one target") << one << "ok"
                                    << "acc-1" << -1 << true << false
                                    << QStringList {"confirm Salon TV", "snack Sent to Salon TV"} << true << true;
        QTest::addRow("two targets, second picked")
            << two << "ok"
            << "acc-1" << 1 << true << false << QStringList {"picker", "confirm Chambre", "snack Sent to Chambre"}
            << true << true;
        // The same pick of -1 does no harm with one target, but here it dismisses the picker and
        // ends the dialogue without a snack.
        QTest::addRow("picker dismissed") << two << "ok"
                                          << "acc-1" << -1 << true << false << QStringList {"picker"} << false << false;
        QTest::addRow("confirmation cancelled")
            << one << "ok"
            << "acc-1" << -1 << false << false << QStringList {"confirm Salon TV"} << false << false;
        QTest::addRow("no target") << QList<RemoteTarget> {} << "ok"
                                   << "acc-1" << -1 << true << false << QStringList {"help No TV connected"} << false
                                   << false;
        QTest::addRow("profile not linked")
            << one << "ok"
            << "-" << -1 << true << false << QStringList {"help Profile not synced"} << false << false;
        // The target is there, but the failed lookup decides which help is shown.
        QTest::addRow("lookup failed") << one << "fail"
                                       << "acc-1" << -1 << true << false << QStringList {"help Lookup failed"} << false
                                       << false;
        QTest::addRow("request failed") << one << "ok"
                                        << "acc-1" << -1 << true << true
                                        << QStringList {"confirm Salon TV", "snack TV unavailable"} << true << false;
    }

    void sendToTv()
    {
        QFETCH(QList<RemoteTarget>, targets);
        QFETCH(QString, lookup);
        QFETCH(QString, remoteId);
        QFETCH(int, pick);
        QFETCH(bool, confirm);
        QFETCH(bool, sendFails);
        QFETCH(QStringList, shown);
        QFETCH(bool, sent);
        QFETCH(bool, result);

        FakeRemote remote;
        remote.targets = targets;
        remote.lookups = {lookup};
        remote.sendFails = sendFails;
        Profiles profiles;
        profiles.reading = {"local-1", remoteId == u"-" ? std::nullopt : std::optional<QString>(remoteId), 1};
        profiles.holder.recompute();
        FakeClock clock;
        RemoteTargetsProvider provider(profiles.holder, remote.backend(), clock);
        FakeUi ui;
        ui.pick = pick < 0 ? std::nullopt : std::optional<int>(pick);
        ui.confirm = confirm;
        // The qualification is needed because the slot of the same name would hide the free
        // function.
        const auto outcome = runTask(orvanel::sendToTv(ui, provider, profiles.holder, remote.backend(),
            "/player/movie/5?ext=mkv&title=Up&poster=&resume=0", "Up"));
        QVERIFY(outcome.ok());
        QCOMPARE(*outcome.value, result);
        QCOMPARE(ui.shown, shown);
        QCOMPARE(remote.count("play"), sent ? 1 : 0);
        // The lookup is released after its first snapshot.
        QVERIFY(!provider.isListened());
        // At most one report for the whole dialogue, whichever step failed.
        QVERIFY(remote.reports.size() <= 1);
        if (sent) {
            // The lookup comes before the send, so the play request is the last call.
            const Call play = remote.calls.last();
            // The text is compared as a whole: location first, then title, without spaces between
            // the members.
            const QString content
                = QStringLiteral(R"({"location":"/player/movie/5?ext=mkv&title=Up&poster=&resume=0","title":"Up"})");
            QCOMPARE(play.args[0], content);
            QCOMPARE(play.args[1], QStringLiteral("acc-1"));
            // Only a pick of 1 leads to the second target; with a single target the first is used
            // without a pick.
            QCOMPARE(play.args[2], pick == 1 ? QStringLiteral("tv-2") : QStringLiteral("tv-1"));
        }
    }

    // A view that went away during the confirmation: nothing is sent, no snack.
    void viewGoneBeforeSending()
    {
        FakeRemote remote;
        Profiles profiles;
        profiles.reading = {"local-1", QStringLiteral("acc-1"), 1};
        profiles.holder.recompute();
        RemoteTargetsProvider provider(profiles.holder, remote.backend());
        // Says yes but is gone by then, so only a fresh look at mounted() after the confirmation
        // can stop the send. It adds nothing to `shown`, so the list must stay empty unless
        // something else was displayed.
        class GoingUi final : public FakeUi {
        public:
            QCoro::Task<bool> confirmSend(RemoteTarget) override
            {
                isMounted = false;
                co_return true;
            }
        } ui;
        const auto outcome = runTask(orvanel::sendToTv(ui, provider, profiles.holder, remote.backend(), "/x", "X"));
        QVERIFY(outcome.ok());
        // Giving up in this way is a normal end with the value false, not an error.
        QVERIFY(!*outcome.value);
        QCOMPARE(remote.count("play"), 0);
        QVERIFY(ui.shown.isEmpty());
    }
};

} // namespace orvanel

QTEST_MAIN(orvanel::RemotePlayTest)
#include "tst_remote_play.moc"
