#include "core/api/tmdb/tmdb_api_key.h"
#include "temp_local_storage.h"
#include "test_support.h"
#include "tmdb_stand_in.h"
#include "tmdb_test_support.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// A key holder whose account service answers `served` and counts the fetches.
struct KeyHolder {
    TempLocalStorage storage;
    FakeClock clock;
    QString served;
    int fetches = 0;
    // Zero answers at once. A positive delay keeps the fetch open, so that a second rejection can
    // arrive while it runs.
    int fetchDelayMs = 0;
    // Declared last, so it is destroyed first, while the storage and clock it was built with still
    // exist.
    std::unique_ptr<TmdbApiKeyNotifier> notifier;

    // Separate from construction, so a test can fill the storage before the notifier exists. The
    // fetch reads `served` and `fetchDelayMs` through `this` each time it runs: changing them
    // affects the next fetch, and the holder must not move.
    void make()
    {
        notifier = std::make_unique<TmdbApiKeyNotifier>(
            *storage,
            [this]() -> QCoro::Task<QString> {
                // Counted before the wait, so a fetch still in progress is already included.
                ++fetches;
                // The wait runs on real time, unlike the notifier. The test that sets a delay does
                // not advance the fake clock, so a wait on that clock would not end.
                if (fetchDelayMs > 0)
                    co_await sleepFor(Clock::system(), Millis(fetchDelayMs));
                co_return served;
            },
            clock);
    }
    TmdbService::KeyRejected recovery()
    {
        // Looks up `notifier` when it is called, not when it is made, so make() must have run by
        // then and the holder must still be alive.
        return [this] { return notifier->recoverRejectedKey(); };
    }
};

} // namespace

class TmdbTransportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every data row as well, so request counts and recorded alerts
    // start from nothing each time.
    void init()
    {
        standIn = std::make_unique<TmdbStandIn>();
        QVERIFY(standIn->listen());
        useTmdbOrigin(standIn->baseUrl());
        client = std::make_unique<HttpClient>();
        alerts = std::make_unique<AlertRecorder>();
    }
    void cleanup()
    {
        // The client goes first, so it is not left with connections to a server that has been
        // destroyed.
        client.reset();
        standIn.reset();
    }

    void aMissingKeySendsNothing_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addRow("empty") << "";
        QTest::addRow("placeholder") << "your_key_here";
    }
    void aMissingKeySendsNothing()
    {
        QFETCH(QString, key);
        const auto tmdb = makeTmdb(*client, key, alerts.get());
        const auto result = runTask(tmdb->_get(QStringLiteral("/movie/811001")));
        // `finished` tells a call that failed from one that was still pending when the wait ended.
        QVERIFY(result.finished && result.error);
        QCOMPARE(result.errorText(), QStringLiteral("TMDB API key unavailable"));
        // The check for a usable key comes before any network work, and a missing key raises no
        // alert.
        QCOMPARE(standIn->requests().size(), 0);
        QVERIFY(alerts->alerts.isEmpty());
    }

    void queryOrderAndEncoding_data()
    {
        QTest::addColumn<TmdbQuery>("query");
        // An invalid QVariant means "no override"; the test turns it into std::nullopt.
        QTest::addColumn<QVariant>("languageOverride");
        QTest::addColumn<bool>("includeLanguage");
        QTest::addColumn<QString>("expectedQuery");
        // The escapes matter here: a bare & would split the value into two parameters, and a bare
        // + is commonly read as a space.
        QTest::addRow("key, language, then the caller's query")
            << TmdbQuery {{QStringLiteral("query"), QStringLiteral("C++ & more")}, {QStringLiteral("page"), "1"}}
            << QVariant() << true << "api_key=k&language=en-US&query=C%2B%2B%20%26%20more&page=1";
        QTest::addRow("override") << TmdbQuery {} << QVariant(QStringLiteral("fr-FR")) << true
                                  << "api_key=k&language=fr-FR";
        // The caller lists language after page, yet it comes out before it: the value replaces the
        // default en-US in its own slot instead of being appended as a second language.
        QTest::addRow("caller's language wins in place")
            << TmdbQuery {{QStringLiteral("page"), "2"}, {QStringLiteral("language"), QStringLiteral("es-ES")}}
            << QVariant() << true << "api_key=k&language=es-ES&page=2";
        QTest::addRow("no language at all") << TmdbQuery {} << QVariant() << false << "api_key=k";
        // Accented letters become their UTF-8 bytes, É giving %C3%89. The slash and question mark
        // are escaped as well.
        QTest::addRow("accents and slashes") << TmdbQuery {{QStringLiteral("query"), QStringLiteral("Été/Noël?")}}
                                             << QVariant() << false << "api_key=k&query=%C3%89t%C3%A9%2FNo%C3%ABl%3F";
    }
    void queryOrderAndEncoding()
    {
        QFETCH(TmdbQuery, query);
        QFETCH(QVariant, languageOverride);
        QFETCH(bool, includeLanguage);
        QFETCH(QString, expectedQuery);
        const auto tmdb = makeTmdb(*client, QStringLiteral("k"));
        const std::optional<QString> override
            = languageOverride.isValid() ? std::optional<QString>(languageOverride.toString()) : std::nullopt;
        const QUrl url
            = tmdb->_requestUrl(QStringLiteral("k"), QStringLiteral("/search/movie"), includeLanguage, override, query);
        QCOMPARE(url.path(), QStringLiteral("/3/search/movie"));
        // FullyEncoded keeps the escapes as they will be sent. The default form of query() decodes
        // some of them and could hide a wrong encoding.
        QCOMPARE(QString::fromLatin1(url.query(QUrl::FullyEncoded).toLatin1()), expectedQuery);
    }

    // Complements the URL comparison with a full round trip: the server has to decode the value
    // back to the same three characters.
    void aPlusReachesTheServerAsWritten()
    {
        const auto tmdb = makeTmdb(*client, QString::fromLatin1(TmdbStandIn::kDefaultKey));
        const auto result
            = runTask(tmdb->_get(QStringLiteral("/search/movie"), TmdbQuery {{QStringLiteral("query"), "C++"}}));
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        QCOMPARE(standIn->requests().last().queryValue(QStringLiteral("query")), QStringLiteral("C++"));
        QCOMPARE(standIn->requests().last().queryValue(QStringLiteral("language")), QStringLiteral("en-US"));
    }

    void failedStatuses_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QStringList>("expectedAlerts");
        QTest::addColumn<int>("expectedReports");
        QTest::addRow("404 is not reported") << 404 << 1 << QStringList {} << 0;
        QTest::addRow("429 is reported") << 429 << 1 << QStringList {"429 /movie/811001"} << 1;
        // Each 503 raises its own alert, but the two requests run back to back, so the second adds
        // no report.
        QTest::addRow("two 503 in ten minutes: one report")
            << 503 << 2 << QStringList {"503 /movie/811001", "503 /movie/811001"} << 1;
        QTest::addRow("422 is not reported") << 422 << 1 << QStringList {} << 0;
    }
    void failedStatuses()
    {
        QFETCH(int, status);
        QFETCH(int, requests);
        QFETCH(QStringList, expectedAlerts);
        QFETCH(int, expectedReports);
        // The path is the one the server sees, with the /3 that the client puts in front of
        // /movie. The body is given so that the error text can be compared whole.
        standIn->setFault(QStringLiteral("/3/movie/"), FaultSwitch::withStatus(status, "{\"status_code\":1}"));
        const auto tmdb = makeTmdb(*client, QString::fromLatin1(TmdbStandIn::kDefaultKey), alerts.get());
        for (int i = 0; i < requests; ++i) {
            const auto result = runTask(tmdb->_get(QStringLiteral("/movie/811001")));
            QVERIFY(result.finished && result.error);
            QCOMPARE(result.errorText(), QStringLiteral("TMDB error %1: {\"status_code\":1}").arg(status));
            // Rethrowing the captured error gives access to the typed exception and its status. An
            // exception without a status yields 0, which matches no row.
            QCOMPARE(result.error ? [&] {
                try {
                    result.rethrow();
                } catch (const TmdbException &e) {
                    return e.httpStatus().value_or(0);
                }
                return 0;
            }() : 0, status);
        }
        QCOMPARE(alerts->alerts, expectedAlerts);
        QCOMPARE(alerts->reports, expectedReports);
        // One request per call: none of these statuses makes the client send again.
        QCOMPARE(standIn->requests().size(), requests);
    }

    void aRejectedKeyIsReplacedOnce_data()
    {
        QTest::addColumn<QString>("served");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<int>("expectedRequests");
        // The server accepts fresh-key, so the first request gets a 401, the fetch brings the new
        // key and the resend succeeds: two requests.
        QTest::addRow("new key: one resend") << "fresh-key" << true << 2;
        // Getting the rejected key back gives nothing new to try, so the first 401 becomes the
        // result.
        QTest::addRow("same key: no resend, reported") << "old-key" << false << 1;
        QTest::addRow("empty key: no resend") << "" << false << 1;
    }
    void aRejectedKeyIsReplacedOnce()
    {
        QFETCH(QString, served);
        QFETCH(bool, succeeds);
        QFETCH(int, expectedRequests);
        KeyHolder keys;
        QVERIFY(keys.storage.ok());
        QVERIFY(runTask(keys.storage->setTmdbApiKey(QStringLiteral("old-key"))).ok());
        keys.served = served;
        keys.make();
        standIn->setApiKey(QStringLiteral("fresh-key"));
        const auto tmdb = makeTmdb(*client, QStringLiteral("old-key"), alerts.get(), keys.recovery());
        const auto result = runTask(tmdb->_get(QStringLiteral("/movie/811001")));
        QCOMPARE(result.ok(), succeeds);
        // The service is asked once in each row, even where its answer turns out to be of no use.
        QCOMPARE(keys.fetches, 1);
        QCOMPARE(standIn->requests().size(), expectedRequests);
        // A 401 is alerted only when recovery did not help; a successful resend leaves no trace
        // here.
        QCOMPARE(alerts->alerts, succeeds ? QStringList {} : QStringList {"401 /movie/811001"});
        if (!succeeds)
            QVERIFY(result.errorText().startsWith(QStringLiteral("TMDB error 401: ")));
        // The key travels in the request's query string, so an error text that quoted the URL
        // would expose it.
        QVERIFY(!result.errorText().contains(QStringLiteral("old-key")));
    }

    void twoRejectionsShareOneRecovery()
    {
        KeyHolder keys;
        QVERIFY(keys.storage.ok());
        keys.served = QStringLiteral("fresh-key");
        // Long enough for both 401 answers to arrive before the single fetch completes.
        keys.fetchDelayMs = 100;
        keys.make();
        standIn->setApiKey(QStringLiteral("fresh-key"));
        const auto tmdb = makeTmdb(*client, QStringLiteral("old-key"), alerts.get(), keys.recovery());
        TaskResult<std::shared_ptr<json::Document>> a, b;
        int done = 0;
        QEventLoop loop;
        // The coroutine reaches its captures through this closure, so `run` is a named local that
        // outlives both tasks. `path` is taken by value and so is kept in the coroutine's own
        // frame.
        const auto run = [&](TaskResult<std::shared_ptr<json::Document>> &into, QString path) -> QCoro::Task<> {
            try {
                auto request = tmdb->_get(path);
                into.value = co_await std::move(request);
            } catch (...) {
                into.error = std::current_exception();
            }
            into.finished = true;
            if (++done == 2)
                loop.quit();
        };
        // QCoro tasks start when called, so both requests are under way before the loop runs.
        auto first = run(a, QStringLiteral("/movie/811001"));
        auto second = run(b, QStringLiteral("/movie/811002"));
        // Ends the loop if a request hangs; the ok() checks below then fail instead of the test
        // blocking.
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        QVERIFY(a.ok() && b.ok());
        QCOMPARE(keys.fetches, 1);
        // Two rejected requests plus two resends. The single fetch above shows that both shared
        // one recovery.
        QCOMPARE(standIn->requests().size(), 4);
        QCOMPARE(standIn->requests().last().queryValue(QStringLiteral("api_key")), QStringLiteral("fresh-key"));
        QCOMPARE(keys.notifier->state(), std::optional<QString>(QStringLiteral("fresh-key")));
        QCOMPARE(keys.storage->getTmdbApiKey(), std::optional<QString>(QStringLiteral("fresh-key")));
    }

    void recoveryAtMostOnceInFiveMinutes_data()
    {
        QTest::addColumn<int>("minutesLater");
        QTest::addColumn<int>("expectedFetches");
        // The first recovery opens a five-minute window. At 4 minutes the fetch count stays at 1;
        // at 6 minutes a second fetch is allowed.
        QTest::addRow("4 minutes after: none") << 4 << 1;
        QTest::addRow("6 minutes after: one more") << 6 << 2;
    }
    void recoveryAtMostOnceInFiveMinutes()
    {
        QFETCH(int, minutesLater);
        QFETCH(int, expectedFetches);
        KeyHolder keys;
        QVERIFY(keys.storage.ok());
        keys.served = QStringLiteral("second-key");
        keys.make();
        QCOMPARE(runTask(keys.notifier->recoverRejectedKey()).value->value_or(QString()), QStringLiteral("second-key"));
        keys.clock.advance(std::chrono::minutes(minutesLater));
        keys.served = QStringLiteral("third-key");
        const auto again = runTask(keys.notifier->recoverRejectedKey());
        QVERIFY(again.ok());
        QCOMPARE(keys.fetches, expectedFetches);
        // Inside the window the call still completes without an error but returns no key, not even
        // the one found before.
        QCOMPARE(again.value->has_value(), expectedFetches == 2);
    }

    void refreshKeepsTheKeyWhenTheServiceFails_data()
    {
        QTest::addColumn<QString>("served");
        QTest::addColumn<bool>("throws");
        QTest::addColumn<QString>("expected");
        // Two spaces trim down to nothing, so they count as an empty key.
        QTest::addRow("empty key changes nothing") << "  " << false << "stored-key";
        QTest::addRow("a failure is swallowed") << "x" << true << "stored-key";
        QTest::addRow("a new key is stored trimmed") << " next-key " << false << "next-key";
    }
    void refreshKeepsTheKeyWhenTheServiceFails()
    {
        QFETCH(QString, served);
        QFETCH(bool, throws);
        QFETCH(QString, expected);
        TempLocalStorage storage;
        QVERIFY(storage.ok());
        QVERIFY(runTask(storage->setTmdbApiKey(QStringLiteral("stored-key"))).ok());
        TmdbApiKeyNotifier notifier(*storage, [served, throws]() -> QCoro::Task<QString> {
            if (throws)
                throw AppException(QStringLiteral("Cannot reach OrvanelTV backend"));
            co_return served;
        });
        QSignalSpy changed(&notifier, &TmdbApiKeyNotifier::changed);
        // Succeeds in the throwing row too: the refresh keeps the service's exception to itself.
        QVERIFY(runTask(notifier.refreshFromBackend()).ok());
        QCOMPARE(notifier.state(), std::optional<QString>(expected));
        QCOMPARE(storage->getTmdbApiKey(), std::optional<QString>(expected));
        // The signal is tied to a real change, so keeping stored-key emits nothing.
        QCOMPARE(changed.count(), expected == QLatin1String("stored-key") ? 0 : 1);
    }

    void aStalledAnswerTimesOutAfterEightSeconds()
    {
        FakeClock clock;
        HttpClient timed(nullptr, nullptr, clock);
        standIn->setFault(QStringLiteral("/3/movie/"), FaultSwitch::stalled(0));
        const auto tmdb = makeTmdb(timed, QString::fromLatin1(TmdbStandIn::kDefaultKey), alerts.get());
        // Moves the clock one second per 20 ms of real time, so eight seconds pass in about 160
        // ms. Small repeated steps work whenever the timeout gets armed, while one early jump
        // could be over before the request has started.
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, [&clock] { clock.advance(Millis(1000)); });
        ticker.start(20);
        const auto result = runTask(tmdb->_get(QStringLiteral("/movie/811001")), 5000);
        QVERIFY(result.finished && result.error);
        // The request URL carries the key as api_key, so its absence shows that the URL is not
        // quoted.
        QVERIFY(!result.errorText().contains(QStringLiteral("api_key")));
        QVERIFY(alerts->alerts.isEmpty());
    }

private:
    std::unique_ptr<TmdbStandIn> standIn;
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<AlertRecorder> alerts;
};

// Runs the tests on a QCoreApplication, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TmdbTransportTest)
#include "tst_tmdb_transport.moc"
