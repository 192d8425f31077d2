#include "core/api/tmdb/tmdb_test_support.h"
#include "core/trailers/trailer_resolution_service.h"
#include "core/trailers/video_site_config.h"
#include "core/trailers/youtube_search_service.h"
#include "started_task.h"
#include "test_support.h"
#include "tmdb_stand_in.h"
#include "video_site_stand_in.h"
#include "xtream_catalog.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {
// A TMDB title without videos (every fifth id has none in the stand-in).
constexpr qint64 kNoVideosId = 811010;
} // namespace

class TrailerResolutionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each data row as well as each plain slot, so request counts start
    // from zero every time. A failed QVERIFY here skips the test body.
    void init()
    {
        tmdbStandIn = std::make_unique<TmdbStandIn>();
        tmdbStandIn->addCatalog(XtreamCatalog::small());
        TmdbSeedTitle harbor;
        harbor.id = kNoVideosId;
        harbor.title = QStringLiteral("Silent Harbor");
        harbor.originalTitle = harbor.title;
        harbor.date = QStringLiteral("2018-03-02");
        tmdbStandIn->addTitle(harbor);
        QVERIFY(tmdbStandIn->listen());
        useTmdbOrigin(tmdbStandIn->baseUrl());
        site = std::make_unique<VideoSiteStandIn>();
        QVERIFY(site->listen());
        setVideoSiteOrigin(site->baseUrl().toString());
        client = std::make_unique<HttpClient>(nullptr, nullptr, clock);
    }
    void cleanup()
    {
        // The client goes first, while the servers it talks to still exist.
        client.reset();
        site.reset();
        tmdbStandIn.reset();
        setVideoSiteOrigin(QString());
    }

    void searchSendsOneEncodedGet_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QByteArray>("acceptLanguage");
        QTest::addColumn<QString>("hl");
        QTest::addColumn<QString>("gl");
        // The locale is split for the site: fr-FR gives hl=fr and gl=FR. French also lists English
        // as a weaker choice in the header, while for en-US plain English already fills that
        // place.
        QTest::addRow("french") << "fr-FR" << QByteArray("fr-FR,fr;q=0.9,en;q=0.6") << "fr"
                                << "FR";
        QTest::addRow("english") << "en-US" << QByteArray("en-US,en;q=0.9") << "en"
                                 << "US";
    }
    void searchSendsOneEncodedGet()
    {
        QFETCH(QString, language);
        QFETCH(QByteArray, acceptLanguage);
        QFETCH(QString, hl);
        QFETCH(QString, gl);
        YoutubeSearchService service(client.get());
        // Spaces, & and + each break a query that is pasted in raw: & would end the parameter and
        // + can be read as a space. Getting the same text back on the server proves the encoding.
        const QString query = QStringLiteral("C++ & Rock+Roll 2020 official trailer");
        const auto result = runTask(service.search(query, language));
        QVERIFY(result.finished && !result.error);
        QCOMPARE(result.value->size(), 12);
        QCOMPARE(site->requests().size(), 1);
        const HttpRequest &request = site->requests().first();
        QCOMPARE(request.path, QStringLiteral("/results"));
        QCOMPARE(request.queryValue(QStringLiteral("search_query")), query);
        QCOMPARE(request.queryValue(QStringLiteral("hl")), hl);
        QCOMPARE(request.queryValue(QStringLiteral("gl")), gl);
        QCOMPARE(request.header("accept-language"), acceptLanguage);
        QCOMPARE(request.header("user-agent"), YoutubeSearchService::kUserAgent);
    }

    void searchFailuresGiveNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("empty");
        QTest::addRow("server error") << 500 << false;
        QTest::addRow("not found") << 404 << false;
        // Status 0 means no fault is set: the server answers normally, but with an empty page.
        QTest::addRow("empty page") << 0 << true;
    }
    void searchFailuresGiveNothing()
    {
        QFETCH(int, status);
        QFETCH(bool, empty);
        if (status)
            site->setFault(QStringLiteral("/results"), FaultSwitch::withStatus(status));
        site->setEmptyPage(empty);
        YoutubeSearchService service(client.get());
        const auto result = runTask(service.search(QStringLiteral("Dune official trailer"), QStringLiteral("en")));
        // A failed search counts as finding nothing: the task finishes without an error and holds
        // an empty list.
        QVERIFY(result.finished && !result.error);
        QVERIFY(result.value->isEmpty());
    }

    // Without a deadline a stalled page held the trailer lookup for the whole run.
    void aStalledPageEndsAfterEightSeconds()
    {
        site->setFault(QStringLiteral("/results"), FaultSwitch::stalled(40));
        YoutubeSearchService service(client.get());
        StartedTask<QList<YoutubeSearchResult>> started(service.search(QStringLiteral("Dune"), QStringLiteral("en")));
        // Wait until the request has reached the server, so the clock is not moved before the
        // search is under way.
        QTRY_COMPARE(site->requests().size(), 1);
        clock.advance(Millis(7999));
        // Let a deadline that fired too early deliver its result; without this the next check
        // could pass merely because no event had been handled. At 7999 ms the task must still be
        // open, and one more millisecond makes the 8000.
        QCoreApplication::processEvents();
        QVERIFY(!started.finished());
        clock.advance(Millis(1));
        QTRY_VERIFY(started.finished());
        QVERIFY(started.result().value->isEmpty());
    }

    void tmdbVideoRequests_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("key");
        QTest::addRow("en-US: the language, then none") << "en-US" << qint64(811001) << 2 << "T00811001en";
        QTest::addRow("fr-FR: three") << "fr-FR" << qint64(811001) << 3 << "T00811001fr";
        QTest::addRow("id 0: none") << "fr-FR" << qint64(0) << 0 << "";
        // Empty answers do not cut the lookup short: all three requests are still sent before it
        // gives up.
        QTest::addRow("no videos") << "fr-FR" << kNoVideosId << 3 << "";
    }
    void tmdbVideoRequests()
    {
        QFETCH(QString, language);
        QFETCH(qint64, id);
        QFETCH(int, requests);
        QFETCH(QString, key);
        const auto tmdb = makeTmdb(*client, QString::fromLatin1(TmdbStandIn::kDefaultKey), nullptr, {}, language);
        const auto result = runTask(tmdb->getMovieYoutubeTrailerKey(id));
        QVERIFY(result.finished && !result.error);
        // A missing key becomes an empty string, so the rows without a trailer share this
        // comparison.
        QCOMPARE(result.value->value_or(QString()), key);
        QCOMPARE(tmdbStandIn->requests().size(), requests);
        for (const auto &request : tmdbStandIn->requests())
            QCOMPARE(request.path, QStringLiteral("/3/movie/%1/videos").arg(id));
    }

    void aFailingLanguageLeavesTheOthers()
    {
        const auto tmdb
            = makeTmdb(*client, QString::fromLatin1(TmdbStandIn::kDefaultKey), nullptr, {}, QStringLiteral("fr-FR"));
        // The requests for the different languages share this path, so the fault is limited by
        // count: one request gets the 503 and the rest are answered.
        tmdbStandIn->setFault(QStringLiteral("/3/movie/811001/videos"), FaultSwitch::withStatus(503).times(1));
        const auto result = runTask(tmdb->getMovieYoutubeTrailerKey(811001));
        QCOMPARE(result.value->value_or(QString()), QStringLiteral("T00811001fr"));
    }

    void resolveRoads_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("key"); // empty: nothing
        QTest::addColumn<int>("searches");
        QTest::addRow("TMDB video") << qint64(811001) << "Whatever"
                                    << "T00811001en" << 0;
        // The expected id is built from the TMDB title, so the row fails if the resolver searches
        // for "Other name" instead.
        QTest::addRow("no TMDB video: TMDB title searched")
            << kNoVideosId << "Other name" << VideoSiteStandIn::trailerIdFor("Silent Harbor") << 1;
        QTest::addRow("no id: catalog title searched")
            << qint64(0) << "Blade Runner 2049" << VideoSiteStandIn::trailerIdFor("Blade Runner 2049") << 1;
        QTest::addRow("no id, blank title") << qint64(0) << "   "
                                            << "" << 0;
    }
    void resolveRoads()
    {
        QFETCH(qint64, id);
        QFETCH(QString, title);
        QFETCH(QString, key);
        QFETCH(int, searches);
        const auto tmdb = makeTmdb(*client, QString::fromLatin1(TmdbStandIn::kDefaultKey));
        YoutubeSearchService youtube(client.get());
        TrailerResolverService resolver(tmdb, &youtube);
        const auto result = runTask(resolver.resolve(title, std::nullopt, id, TrailerMediaType::movie));
        QVERIFY(result.finished && !result.error);
        QCOMPARE(result.value->value_or(ResolvedYoutubeTrailer {}).key, key);
        QCOMPARE(site->requestCount(QStringLiteral("/results")), searches);
        // No date is passed, so the second 2049 comes from the title itself: a year found there is
        // appended even though the title already ends with it.
        if (searches && title.contains(u"2049"))
            QCOMPARE(site->requests().first().queryValue(QStringLiteral("search_query")),
                QStringLiteral("Blade Runner 2049 2049 official trailer"));
        // With neither an id nor a usable title, TMDB must not be asked either.
        if (id == 0 && key.isEmpty())
            QCOMPARE(tmdbStandIn->requests().size(), 0);
    }

    void theSiteFallbackPageResolvesToo()
    {
        site->setPageShape(VideoSiteStandIn::PageShape::fallbackOnly);
        const auto tmdb = makeTmdb(*client, QString::fromLatin1(TmdbStandIn::kDefaultKey));
        YoutubeSearchService youtube(client.get());
        TrailerResolverService resolver(tmdb, &youtube);
        // A missing id leads to the title search, just as id 0 does above.
        const auto result = runTask(resolver.resolve(
            QStringLiteral("Night Train"), QStringLiteral("1999-01-01"), std::nullopt, TrailerMediaType::series));
        QCOMPARE(result.value->value_or(ResolvedYoutubeTrailer {}).key, VideoSiteStandIn::trailerIdFor("Night Train"));
        QVERIFY(result.value->value().hasValidKey());
        QCOMPARE(result.value->value().youtubeUri().toString(),
            site->baseUrl().toString() + QStringLiteral("/watch?v=") + VideoSiteStandIn::trailerIdFor("Night Train"));
    }

private:
    // Declared first and so destroyed last, because the client measures its deadlines on this
    // clock. It is not reset between tests, so tests should only advance it by relative steps.
    FakeClock clock;
    std::unique_ptr<TmdbStandIn> tmdbStandIn;
    std::unique_ptr<VideoSiteStandIn> site;
    std::unique_ptr<HttpClient> client;
};

// Creates a QCoreApplication, which supplies the event loop the servers and tasks need without
// requiring a display.
QTEST_GUILESS_MAIN(TrailerResolutionTest)
#include "tst_trailer_resolution.moc"
