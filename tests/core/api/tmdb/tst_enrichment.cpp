/*
 * Runs the enrichment of film and series titles against a loopback TMDB server, temporary storage
 * and a clock that stands at noon UTC on 1 June 2026. A test usually builds a service with make(),
 * asks for a title or id, then checks the answer, the rows left in the cache and the server's
 * request log. The log matters most: it shows whether an answer came from the cache or the
 * network. The last tests cover the gate that limits parallel jobs and the providers, which take
 * their API key from a storage of their own.
 */
#include "core/api/tmdb/enrichment_concurrency.h"
#include "core/api/tmdb/enrichment_service.h"
#include "core/api/tmdb/tmdb_providers.h"
#include "core/storage/catalog_cache/tmdb_enrichment_cache.h"
#include "temp_local_storage.h"
#include "test_support.h"
#include "tmdb_test_support.h"
#include "whole_number_cases.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Served by both the title search and the id lookup, so either path ends at id 42 and year 2010.
// Tests that must tell the paths apart look at the request log instead.
QByteArray blueHarbour()
{
    return movieJson(42, QStringLiteral("Blue Harbour"), QStringLiteral("2010-04-01"), 6.5);
}

} // namespace

class EnrichmentTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Gives every test row new storage, server, client and clock, so no cached answer or logged
    // request carries over. The server has to listen before its address is handed to the TMDB
    // configuration.
    void init()
    {
        storage = std::make_unique<TempLocalStorage>();
        QVERIFY(storage->ok());
        server = std::make_unique<TestHttpServer>();
        QVERIFY(server->listen());
        useTmdbOrigin(server->baseUrl());
        client = std::make_unique<HttpClient>();
        clock = std::make_unique<FakeClock>(QDateTime(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC));
        // Matches the exact query and ignores the year. Any other title gets a successful but
        // empty answer, which is a miss and not a failure.
        server->route(QStringLiteral("/3/search/movie"), [](const HttpRequest &r) {
            if (r.queryValue(QStringLiteral("query")) == QLatin1String("Blue Harbour"))
                return HttpReply::json(resultsBody({blueHarbour()}));
            return HttpReply::json(resultsBody({}));
        });
        server->route(
            QStringLiteral("/3/movie/42"), [](const HttpRequest &) { return HttpReply::json(blueHarbour()); });
        // The exact match means a series is found only if its playlist tags were stripped before
        // the search.
        server->route(QStringLiteral("/3/search/tv"), [](const HttpRequest &r) {
            if (r.queryValue(QStringLiteral("query")) == QLatin1String("The Lake House"))
                return HttpReply::json(
                    R"({"results":[{"id":912001,"name":"The Lake House","first_air_date":"2021-03-01"}]})");
            return HttpReply::json(R"({"results":[]})");
        });
    }
    // The client goes before the server it talks to. Services are local to the tests and already
    // gone by now.
    void cleanup()
    {
        client.reset();
        server.reset();
        storage.reset();
    }

    // The service's own language is en-US throughout. The label language adds a suffix only when
    // its base language differs: fr-FR does, en-GB does not.
    void cacheKeys_data()
    {
        QTest::addColumn<QVariant>("label");
        QTest::addColumn<QString>("movieKey");
        QTest::addRow("label in another language")
            << QVariant(QStringLiteral("fr-FR")) << "v4_movie_blue harbour_2010_en-US_lfr-FR";
        QTest::addRow("label of the same language")
            << QVariant(QStringLiteral("en-GB")) << "v4_movie_blue harbour_2010_en-US";
        QTest::addRow("blank label") << QVariant(QStringLiteral("  ")) << "v4_movie_blue harbour_2010_en-US";
        QTest::addRow("no label") << QVariant() << "v4_movie_blue harbour_2010_en-US";
    }
    void cacheKeys()
    {
        QFETCH(QVariant, label);
        QFETCH(QString, movieKey);
        // An invalid variant becomes no label at all, while the blank row still passes its two
        // spaces, so the two cases stay distinct on the way in.
        const auto service = make(label.isValid() ? std::optional<QString>(label.toString()) : std::nullopt);
        // Title and year are trimmed and the title is lower-cased, so differently typed forms
        // share one row.
        QCOMPARE(service->_cacheKey(QStringLiteral("  Blue HARBOUR "), ContentType::movie, QStringLiteral(" 2010 ")),
            movieKey);
        const auto found = runTask(service->enrichMovie(QStringLiteral("Blue Harbour"), QStringLiteral("2010")));
        QVERIFY(found.ok() && found.value->has_value());
        QCOMPARE((*found.value)->tmdbId, 42);
        QCOMPARE((*found.value)->year, QStringLiteral("2010"));
        TmdbEnrichmentCache cache(**storage);
        const auto stored = cache.getTmdbEnrichment(movieKey);
        QVERIFY(stored);
        QCOMPARE(stored->value(QStringLiteral("_cacheVersion")).toString(), QStringLiteral("v4"));
        QCOMPARE(stored->value(QStringLiteral("_cachedAt")).toString(), QStringLiteral("2026-06-01T12:00:00.000Z"));
        // The same answer is also stored under its TMDB id. This key has no label suffix, even in
        // the fr-FR row.
        QVERIFY(cache.getTmdbEnrichment(QStringLiteral("v4_movie_id_42_en-US")));
        // Without a year its part of the key drops out, with no empty slot left behind. The suffix
        // is expected exactly when the row's film key has one.
        QCOMPARE(service->_cacheKey(QStringLiteral("The Lake House"), ContentType::series, std::nullopt),
            QStringLiteral("v4_series_the lake house_en-US") + (movieKey.contains(u"_l") ? "_lfr-FR" : ""));
    }

    // The limit lies at 45 full days: a row from 18 April is still used on 1 June, one from 17
    // April is not.
    void freshness_data()
    {
        QTest::addColumn<int>("ageDays");
        QTest::addColumn<int>("requests");
        QTest::addRow("44 days: used") << 44 << 0;
        QTest::addRow("45 days: asked again") << 45 << 1;
    }
    void freshness()
    {
        QFETCH(int, ageDays);
        QFETCH(int, requests);
        const auto service = make();
        EnrichedContent cached;
        // The server never sends this title, so seeing it in the answer proves the row was used.
        cached.title = QStringLiteral("Cached");
        QVariantMap payload = cached.toMap();
        // The service reads the same standing clock, so the age is exact and the 45-day row sits
        // right on the limit.
        payload.insert(QStringLiteral("_cachedAt"), clock->now().toUTC().addDays(-ageDays).toString(Qt::ISODateWithMs));
        QVERIFY(
            runTask(TmdbEnrichmentCache(**storage).setTmdbEnrichment(QStringLiteral("v4_movie_id_42_en-US"), payload))
                .ok());
        const auto found = runTask(service->enrichMovieByTmdbId(42));
        QVERIFY(found.ok() && found.value->has_value());
        // The request count doubles as the flag: 0 expects the stored title, 1 the server's.
        QCOMPARE((*found.value)->title, requests ? QStringLiteral("Blue Harbour") : QStringLiteral("Cached"));
        QCOMPARE(server->requests().size(), requests);
    }

    // A remembered miss stops further requests, so it may be stored only when TMDB really answered
    // that there is nothing. Overload, rate limits and a missing key are passing states and must
    // leave no row.
    void onlyNotFoundIsRemembered_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("missCached");
        QTest::addRow("404: a miss") << 404 << "k" << true;
        QTest::addRow("answer without id: a miss") << 200 << "k" << true;
        QTest::addRow("503: nothing") << 503 << "k" << false;
        QTest::addRow("429: nothing") << 429 << "k" << false;
        QTest::addRow("no key at first launch: nothing") << 200 << "" << false;
    }
    void onlyNotFoundIsRemembered()
    {
        QFETCH(int, status);
        QFETCH(QString, key);
        QFETCH(bool, missCached);
        // The body is the same for every status and carries no id, so the status alone separates
        // the 200 and 404 misses from the failures.
        server->route(QStringLiteral("/3/movie/77"),
            [status](const HttpRequest &) { return HttpReply::json(R"({"status_code":34})", status); });
        const auto service = make(std::nullopt, key);
        QCOMPARE(*runTask(service->enrichMovieByTmdbId(77)).value, std::nullopt);
        const auto stored = TmdbEnrichmentCache(**storage).getTmdbEnrichment(QStringLiteral("v4_movie_id_77_en-US"));
        QCOMPARE(stored.has_value(), missCached);
        if (stored)
            QCOMPARE(stored->value(QStringLiteral("_miss")).toBool(), true);
        const qsizetype before = server->requests().size();
        QCOMPARE(*runTask(service->enrichMovieByTmdbId(77)).value, std::nullopt);
        // The second lookup costs nothing after a stored miss, and nothing without a key, since no
        // request is sent then. After 503 or 429 it asks once more.
        QCOMPARE(server->requests().size() - before, qsizetype(missCached || key.isEmpty() ? 0 : 1));
    }

    // The same rule for title searches: an empty result list is stored as a miss under the title's
    // key, a 500 is not.
    void titleSearchMissAndFailure()
    {
        const auto service = make();
        QCOMPARE(*runTask(service->enrich(QStringLiteral("Nobody Knows"), ContentType::movie)).value, std::nullopt);
        QVERIFY(TmdbEnrichmentCache(**storage).getTmdbEnrichment(QStringLiteral("v4_movie_nobody knows_en-US")));
        // Registering the path again replaces the route from init() for the rest of this test.
        server->route(
            QStringLiteral("/3/search/movie"), [](const HttpRequest &) { return HttpReply::json("{}", 500); });
        QCOMPARE(*runTask(service->enrich(QStringLiteral("Failing Title"), ContentType::movie)).value, std::nullopt);
        QVERIFY(!TmdbEnrichmentCache(**storage).getTmdbEnrichment(QStringLiteral("v4_movie_failing title_en-US")));
        // A title of spaces is nothing, without a request or a cache read.
        const qsizetype before = server->requests().size();
        QCOMPARE(*runTask(service->enrich(QStringLiteral("   "), ContentType::movie)).value, std::nullopt);
        QCOMPARE(server->requests().size(), before);
    }

    // A miss stored for a title says only that the search found nothing. A caller who knows the
    // TMDB id must still get through.
    void aCachedMissStillAllowsAnIdLookup()
    {
        const auto service = make();
        // The row has no time stamp and still counts as a miss, as the zero requests below show.
        QVERIFY(runTask(TmdbEnrichmentCache(**storage).setTmdbEnrichment(QStringLiteral("v4_movie_blue harbour_en-US"),
                            QVariantMap {{QStringLiteral("_miss"), true}}))
                    .ok());
        QCOMPARE(*runTask(service->enrich(QStringLiteral("Blue Harbour"), ContentType::movie)).value, std::nullopt);
        QCOMPARE(service->cachedMovie(QStringLiteral("Blue Harbour")), std::nullopt);
        QCOMPARE(server->requests().size(), 0);
        const auto byId = runTask(service->enrichMovie(QStringLiteral("Blue Harbour"), std::nullopt, 42));
        QVERIFY(byId.value->has_value());
        QCOMPARE(server->requests().last().path, QStringLiteral("/3/movie/42"));
        // The id lookup has replaced the miss under the title's key as well, so the title alone
        // now finds the film in the cache.
        QCOMPARE(service->cachedMovie(QStringLiteral("Blue Harbour"))->tmdbId, 42);
        QCOMPARE(service->cachedMovieByTmdbId(42)->title, QStringLiteral("Blue Harbour"));
        // 0 is not a usable id and gives nothing.
        QCOMPARE(service->cachedMovieByTmdbId(0), std::nullopt);
    }

    // Decides whether a given id is believed. The title's year may differ from the film's by one:
    // 2011 against 2010 keeps the id, while 2008 is two away and sends the service to the title
    // search.
    void yearConflicts_data()
    {
        QTest::addColumn<QString>("yearText");
        QTest::addColumn<bool>("searched");
        QTest::addRow("2008 against 2010: title search") << "2008" << true;
        QTest::addRow("2011 against 2010: id kept") << "2011" << false;
        QTest::addRow("no year text: id kept") << "" << false;
    }
    void yearConflicts()
    {
        QFETCH(QString, yearText);
        QFETCH(bool, searched);
        const auto service = make();
        const std::optional<QString> year = yearText.isEmpty() ? std::nullopt : std::optional<QString>(yearText);
        const auto found = runTask(service->enrichMovie(QStringLiteral("Blue Harbour"), year, 42));
        QVERIFY(found.value->has_value());
        // Both paths return the same film here, so only the request log shows which one was taken.
        QCOMPARE(server->requestCount(QStringLiteral("/3/search/movie")) > 0, searched);
        // The year is picked out of the surrounding text: x2008 reads as 2008, three years from
        // 2005. A missing year conflicts with nothing.
        QVERIFY(EnrichmentService::_yearConflicts(QStringLiteral("2005"), QStringLiteral("x2008")));
        QVERIFY(!EnrichmentService::_yearConflicts(QStringLiteral("2005"), QStringLiteral("2006")));
        QVERIFY(!EnrichmentService::_yearConflicts(std::nullopt, QStringLiteral("2006")));
    }

    // Playlist titles are cleaned first: the language tag, the year in brackets and MULTI all go,
    // and the server sees just The Lake House.
    void seriesAndAdultTitles()
    {
        const auto service = make();
        const auto show = runTask(service->enrichSeries(QStringLiteral("|EN| The Lake House (2021) MULTI")));
        QVERIFY(show.value->has_value());
        QCOMPARE((*show.value)->tmdbId, 912001);
        // For a series the year stays empty even though the first air date is known; the date is
        // kept in releaseDate.
        QCOMPARE((*show.value)->year, std::nullopt);
        QCOMPARE((*show.value)->releaseDate, QStringLiteral("2021-03-01"));
        QCOMPARE(server->requests().last().queryValue(QStringLiteral("query")), QStringLiteral("The Lake House"));
        QVERIFY(TmdbEnrichmentCache(**storage).getTmdbEnrichment(QStringLiteral("v4_series_id_912001_en-US")));
        const qsizetype before = server->requests().size();
        // An adult title is turned away before any request, even with a valid id beside it.
        QCOMPARE(*runTask(service->enrichMovie(QStringLiteral("XXX Night"), std::nullopt, 42)).value, std::nullopt);
        QCOMPARE(server->requests().size(), before);
    }

    void contentJson()
    {
        // Fields are filled by position, so reordering them in the struct would break this line.
        // Empty ones must appear in the JSON as null, not vanish.
        EnrichedContent c {QStringLiteral("T"), QStringLiteral("p"), std::nullopt, QStringLiteral("s"), 7.5, 3,
            QStringLiteral("2001"), std::nullopt};
        QCOMPARE(c.toJson(),
            QByteArray(R"({"title":"T","posterUrl":"p","backdropUrl":null,"synopsis":"s","rating":7.5,"tmdbId":3,)"
                       R"("year":"2001","releaseDate":null})"));
        QCOMPARE(EnrichedContent::fromMap(c.toMap()), c);
    }

    // A cached id that no whole number holds reads as no id.
    void cachedIdNumbers_data()
    {
        QTest::addColumn<double>("number");
        QTest::addColumn<std::optional<qint64>>("id");
        for (const testing::WholeNumberCase &c : testing::wholeNumberCases())
            QTest::addRow("%s", c.name) << c.number << c.whole;
    }
    void cachedIdNumbers()
    {
        QFETCH(double, number);
        QFETCH(std::optional<qint64>, id);
        const QVariantMap cached {{QStringLiteral("title"), QStringLiteral("T")}, {QStringLiteral("tmdbId"), number}};
        const std::optional<std::int64_t> read = EnrichedContent::fromMap(cached).tmdbId;
        // qint64 and std::int64_t can be different types of the same width, and QCOMPARE wants
        // both sides alike, hence the conversion.
        QCOMPARE(read ? std::optional<qint64>(*read) : std::nullopt, id);
    }

    // With two places, a (300 ms) holds one throughout while the other passes from b to c to d: b
    // ends near 50, c near 100, d near 110. So a starts first and ends last.
    void theGateRunsTwoJobsInArrivalOrder()
    {
        QStringList events;
        int finished = 0;
        QEventLoop loop;
        // Catches the failure itself, so a failed job still counts as finished and the loop can
        // end after four.
        const auto job = [&](QString name, int ms, bool fails) -> QCoro::Task<> {
            try {
                auto running = EnrichmentConcurrency::run<int>([&events, name, ms, fails]() -> QCoro::Task<int> {
                    events.append(QStringLiteral("start ") + name);
                    co_await sleepFor(Clock::system(), Millis(ms));
                    events.append(QStringLiteral("end ") + name);
                    if (fails)
                        throw AppException(QStringLiteral("boom"));
                    co_return ms;
                });
                co_await std::move(running);
            } catch (const AppException &) {
                events.append(QStringLiteral("failed ") + name);
            }
            if (++finished == 4)
                loop.quit();
        };
        auto a = job(QStringLiteral("a"), 300, false);
        auto b = job(QStringLiteral("b"), 50, true);
        auto c = job(QStringLiteral("c"), 50, false);
        auto d = job(QStringLiteral("d"), 10, false);
        // The jobs run as far as they can when called: a and b are already sleeping, c and d are
        // queued. The counts are static, so a job left running by an earlier test would upset
        // them.
        QCOMPARE(EnrichmentConcurrency::running(), 2);
        QCOMPARE(EnrichmentConcurrency::waiting(), 2);
        // Ends the loop if some job never finishes; the event list then fails the comparison
        // instead of the test hanging.
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        // "start c" after "failed b" is the point: a job that throws gives its place back like any
        // other.
        QCOMPARE(events,
            (QStringList {"start a", "start b", "end b", "failed b", "start c", "end c", "start d", "end d", "end a"}));
        QCOMPARE(EnrichmentConcurrency::running(), 0);
    }

    void providersFollowTheStoredKey()
    {
        ScopedLocalStorage s;
        QVERIFY(s.open(false, QStringLiteral("p1")));
        QVERIFY(runTask(s.local->setTmdbApiKey(QStringLiteral("k"))).ok());
        EnrichmentProvider *movie
            = enrichMovieProvider(*s.scope, QStringLiteral("Blue Harbour"), QStringLiteral("2010"));
        QTRY_VERIFY(!movie->isLoading() && movie->hasValue());
        QVERIFY(movie->value()->has_value());
        QCOMPARE((*movie->value())->tmdbId, 42);
        QCOMPARE(server->requests().last().queryValue(QStringLiteral("api_key")), QStringLiteral("k"));
        // Equal arguments give the same provider object, so widgets or providers asking for one
        // film share its answer.
        QCOMPARE(enrichMovieProvider(*s.scope, QStringLiteral("Blue Harbour"), QStringLiteral("2010")), movie);
        TmdbIdProvider *tvId = seriesTmdbTvIdForEpisodesProvider(*s.scope, QStringLiteral("FR | The Lake House"));
        QTRY_VERIFY(!tvId->isLoading() && tvId->hasValue());
        QCOMPARE(*tvId->value(), 912001);
    }

    // The id for the episodes comes out of the series enrichment, so it must wait for that one and
    // not start its own.
    void theEpisodeTvIdWaitsForTheSeriesEnrichment()
    {
        ScopedLocalStorage s;
        QVERIFY(s.open(false, QStringLiteral("p1")));
        QVERIFY(runTask(s.local->setTmdbApiKey(QStringLiteral("k"))).ok());
        server->clearLog();
        // Both read at once, as the series detail does: one enrichment of the series, not two.
        EnrichmentProvider *series = enrichSeriesProvider(*s.scope, QStringLiteral("FR | The Lake House"));
        TmdbIdProvider *tvId = seriesTmdbTvIdForEpisodesProvider(*s.scope, QStringLiteral("FR | The Lake House"));
        QTRY_VERIFY(!tvId->isLoading() && tvId->hasValue());
        QVERIFY(!series->isLoading());
        QCOMPARE(*tvId->value(), 912001);
        // Counts searches only, so other requests to the server do not disturb the check.
        int searches = 0;
        for (const auto &request : server->requests())
            searches += request.path.contains(QLatin1String("/search/tv")) ? 1 : 0;
        QCOMPARE(searches, 1);
    }

private:
    // Hands over the test's own client, storage and clock, so the service must not outlive the
    // test. An empty key stands for a first launch.
    std::shared_ptr<EnrichmentService> make(
        std::optional<QString> label = std::nullopt, const QString &key = QStringLiteral("k"))
    {
        return std::make_shared<EnrichmentService>(makeTmdb(*client, key), **storage, label, *clock);
    }

    // Destruction runs from the bottom up, which also takes the client down before the server, as
    // cleanup() does.
    std::unique_ptr<TempLocalStorage> storage;
    std::unique_ptr<TestHttpServer> server;
    std::unique_ptr<HttpClient> client;
    std::unique_ptr<FakeClock> clock;
};

QTEST_GUILESS_MAIN(EnrichmentTest)
#include "tst_enrichment.moc"
