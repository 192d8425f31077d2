/*
 * Checks how replies from the TMDB API become records, and what callers get when a reply is
 * partial, malformed or an error. The film and show readers are first run on plain JSON. The
 * service calls then run against a local TestHttpServer, with each test setting the replies it
 * needs before the call. Server, client and service are shared members, made anew by init() and
 * taken down by cleanup(), so routes and the request log never carry over. Several tests read that
 * log to prove what was sent, or that nothing was.
 */
#include "core/api/tmdb/tmdb_credits.h"
#include "test_support.h"
#include "tmdb_test_support.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

class TmdbRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this before each test function and, in data-driven tests, before each row, so
    // request counts start from zero every time.
    void init()
    {
        server = std::make_unique<TestHttpServer>();
        QVERIFY(server->listen());
        useTmdbOrigin(server->baseUrl());
        client = std::make_unique<HttpClient>();
        tmdb = makeTmdb(*client, QStringLiteral("k"));
    }
    // The service goes first because it was built on *client, and the server goes last so that it
    // outlives both its users.
    void cleanup()
    {
        tmdb.reset();
        client.reset();
        server.reset();
    }

    void movieReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QByteArray>("written");
        // The outer spaces of the original title are trimmed and the unknown key "extra" is
        // dropped, so the written form is not simply the input.
        QTest::addRow("full") << QByteArray(R"({"id":7,"title":"A","original_title":" B ","overview":"o",)"
                                            R"("poster_path":"/p.jpg","backdrop_path":"/b.jpg","vote_average":7.5,)"
                                            R"("release_date":"2001-02-03","genre_ids":[1,2],"extra":true})")
                              << false
                              << QByteArray(R"({"id":7,"title":"A","original_title":"B","overview":"o",)"
                                            R"("poster_path":"/p.jpg","backdrop_path":"/b.jpg","vote_average":7.5,)"
                                            R"("release_date":"2001-02-03","genre_ids":[1,2]})");
        // A whole number written as 7.0 is a valid id. A blank original title turns into null, and
        // absent fields take the defaults seen here: empty text for title and overview, null for
        // the paths and date, 0.0 for the vote.
        QTest::addRow("blank original title, real id") << QByteArray(R"({"id":7.0,"original_title":"   "})") << false
                                                       << QByteArray(R"({"id":7,"title":"","original_title":null,)"
                                                                     R"("overview":"","poster_path":null,)"
                                                                     R"("backdrop_path":null,"vote_average":0.0,)"
                                                                     R"("release_date":null,"genre_ids":[]})");
        // Titles are lenient, so a number becomes its text; ids, genres and votes are strict, and
        // the rows below fail on a wrong type.
        QTest::addRow("number title is text")
            << QByteArray(R"({"id":1,"title":1984})") << false
            << QByteArray(R"({"id":1,"title":"1984","original_title":null,)"
                          R"("overview":"","poster_path":null,"backdrop_path":null,)"
                          R"("vote_average":0.0,"release_date":null,"genre_ids":[]})");
        QTest::addRow("text id fails") << QByteArray(R"({"id":"7","title":"A"})") << true << QByteArray();
        // One bad genre rejects the whole film instead of being skipped. The service's list
        // readers, tested further down, do skip bad entries.
        QTest::addRow("text genre fails") << QByteArray(R"({"id":7,"genre_ids":[1,"2"]})") << true << QByteArray();
        QTest::addRow("genre object fails") << QByteArray(R"({"id":7,"genre_ids":{"a":1}})") << true << QByteArray();
        QTest::addRow("text vote fails") << QByteArray(R"({"id":7,"vote_average":"7"})") << true << QByteArray();
    }
    void movieReading()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        QFETCH(QByteArray, written);
        const auto doc = json::parse(json);
        // Checked on its own, so that a failing row fails in fromJson() and not because its JSON
        // is broken.
        QVERIFY(doc);
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(TmdbParseError, TmdbMovie::fromJson(*doc));
            return;
        }
        const TmdbMovie movie = TmdbMovie::fromJson(*doc);
        // The comparison is byte for byte, so the order of the keys and the form of numbers, such
        // as 0.0, are part of what is fixed here.
        QCOMPARE(movie.toJson(), written);
        const auto again = json::parse(movie.toJson());
        // Reading the written form back must give an equal film, so nothing may be lost between
        // fromJson() and toJson().
        QCOMPARE(TmdbMovie::fromJson(*again), movie);
    }

    void showAndImageUrls()
    {
        const auto doc = json::parse(R"({"id":9,"name":"S","poster_path":"","backdrop_path":"/b.png",)"
                                     R"("first_air_date":"2020-01-01","genre_ids":[18]})");
        const TmdbShow show = TmdbShow::fromJson(*doc);
        // An empty poster path is written back as "" and not as null: present but empty stays
        // distinct from absent, unlike the blank original title of a film.
        QCOMPARE(show.toJson(),
            QByteArray(R"({"id":9,"name":"S","overview":"","poster_path":"","backdrop_path":"/b.png",)"
                       R"("vote_average":0.0,"first_air_date":"2020-01-01","genre_ids":[18]})"));
        const QString origin = server->baseUrl().toString();
        // A present but empty path still gives the bare size URL.
        QCOMPARE(show.posterUrl(), std::optional<QString>(origin + QStringLiteral("/t/p/w500")));
        QCOMPARE(show.backdropUrl(), std::optional<QString>(origin + QStringLiteral("/t/p/w500/b.png")));
        // With no path at all there is no address, in contrast to the empty path above.
        QCOMPARE(TmdbMovie {}.posterUrl(), std::nullopt);
    }

    // A path from a reply becomes an address only when it is a plain path: anything else would
    // leave the size's folder (a query or fragment mark, a step up) or ask for the folder itself.
    void imagePathsStayInTheirFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("kept");
        QTest::addRow("plain") << "/a1B2.jpg" << true;
        QTest::addRow("query mark first") << "?/p.jpg" << false;
        QTest::addRow("query after the file") << "/p.jpg?size=original" << false;
        QTest::addRow("fragment") << "/p.jpg#x" << false;
        QTest::addRow("no leading slash") << "p.jpg" << false;
        QTest::addRow("step up") << "/../p.jpg" << false;
        QTest::addRow("backslash") << "/\\p.jpg" << false;
        // A lone slash is refused, although an empty path gives the address of that same folder
        // without the slash.
        QTest::addRow("the folder itself") << "/" << false;
    }
    void imagePathsStayInTheirFolder()
    {
        QFETCH(QString, path);
        QFETCH(bool, kept);
        const QString origin = server->baseUrl().toString();
        // Builds the address expected for one image size, or nothing when the row's path must be
        // refused. The same path is then tried for posters and backdrops (w500), episode stills
        // (w780) and cast photos (w185).
        const auto expected = [&](const char *size) {
            return kept ? std::optional<QString>(origin + QStringLiteral("/t/p/") + QLatin1String(size) + path)
                        : std::nullopt;
        };
        TmdbMovie movie;
        movie.posterPath = path;
        movie.backdropPath = path;
        QCOMPARE(movie.posterUrl(), expected("w500"));
        QCOMPARE(movie.backdropUrl(), expected("w500"));
        TmdbShow show;
        show.posterPath = path;
        show.backdropPath = path;
        QCOMPARE(show.posterUrl(), expected("w500"));
        QCOMPARE(show.backdropUrl(), expected("w500"));

        // The writer builds the body because the path cannot simply be pasted into JSON text: the
        // backslash in one row has to be escaped.
        json::Writer body;
        body.startObject().key("still_path").value(path).endObject();
        const QByteArray reply = body.data();
        server->route(QStringLiteral("/3/tv/5/season/1/episode/1"),
            [reply](const HttpRequest &) { return HttpReply::json(reply); });
        const auto result = runTask(tmdb->getTvEpisodeDetails(5, 1, 1));
        // A refused path only leaves stillUrl empty; the call itself still succeeds.
        QVERIFY(result.ok());
        QCOMPARE(result.value->stillUrl, expected("w780"));

        // Cast entries are read from a list of maps, so no request is needed. The entry is kept
        // even when its photo path is refused.
        const QList<CastEntry> cast = castEntriesFromCredits(
            QList<QVariantMap> {QVariantMap {{"id", 1}, {"name", "A"}, {"profile_path", path}}});
        QCOMPARE(cast.size(), 1);
        QCOMPARE(cast.at(0).photoUrl, expected("w185"));
    }

    void trendingMergesPages()
    {
        server->route(QStringLiteral("/3/trending/movie/week"), [](const HttpRequest &r) {
            QList<QByteArray> items;
            // The second page repeats 3, 1 and 4. Each film is kept where it first appeared, so
            // only 5 and 6 are added after the first page.
            const QList<int> ids = r.queryValue(QStringLiteral("page")) == QLatin1String("1")
                ? QList<int> {1, 2, 3, 4}
                : QList<int> {3, 5, 1, 4, 6};
            for (int id : ids)
                items.append(movieJson(id, QStringLiteral("T%1").arg(id), QStringLiteral("2020-01-01")));
            // Each page also carries a text where a film should be; it has to be skipped without
            // failing the page.
            items.append("\"not an object\"");
            return HttpReply::json(resultsBody(items));
        });
        const auto result = runTask(tmdb->getTrendingMovies());
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        QList<qint64> ids;
        for (const TmdbMovie &m : *result.value)
            ids.append(m.id);
        QCOMPARE(ids, (QList<qint64> {1, 2, 3, 4, 5, 6}));
        QCOMPARE(server->requests().size(), 2);
    }

    // The first page is good, but its show is not returned as a partial list: one failed page
    // fails the whole call. The error text joins the status and the reply's body.
    void trendingFailsWhenAPageFails()
    {
        server->route(QStringLiteral("/3/trending/tv/week"), [](const HttpRequest &r) {
            if (r.queryValue(QStringLiteral("page")) == QLatin1String("2"))
                return HttpReply::json("{}", 500);
            return HttpReply::json(R"({"results":[{"id":1,"name":"A"}]})");
        });
        const auto result = runTask(tmdb->getTrendingShows());
        QVERIFY(result.finished && result.error);
        QCOMPARE(result.errorText(), QStringLiteral("TMDB error 500: {}"));
    }

    void episodeDetails_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QVariant>("overview");
        QTest::addColumn<QVariant>("still");
        QTest::addRow("both") << QByteArray(R"({"overview":" Hi ","still_path":"/s.jpg"})") << 200
                              << QVariant(QStringLiteral("Hi")) << QVariant(QStringLiteral("/t/p/w780/s.jpg"));
        // The word "null" sent as text counts as no path, and a blank overview counts as no
        // overview.
        QTest::addRow("null text and blanks")
            << QByteArray(R"({"overview":"   ","still_path":"null"})") << 200 << QVariant() << QVariant();
        // Episode details are optional extras, so a 503 gives an empty answer and the call still
        // succeeds, unlike the trending lists.
        QTest::addRow("error answers nothing") << QByteArray("{}") << 503 << QVariant() << QVariant();
    }
    void episodeDetails()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QVariant, overview);
        QFETCH(QVariant, still);
        server->route(QStringLiteral("/3/tv/5/season/2/episode/3"),
            [body, status](const HttpRequest &) { return HttpReply::json(body, status); });
        const auto result = runTask(tmdb->getTvEpisodeDetails(5, 2, 3));
        QVERIFY(result.ok());
        // A missing overview is compared as an empty text, since an invalid QVariant also converts
        // to one.
        QCOMPARE(result.value->overview.value_or(QString()), overview.toString());
        QCOMPARE(result.value->stillUrl.has_value(), still.isValid());
        if (still.isValid())
            QCOMPARE(*result.value->stillUrl, server->baseUrl().toString() + still.toString());
        // Show id 0 gives an answer without a still, whatever the row.
        QCOMPARE(runTask(tmdb->getTvEpisodeDetails(0, 1, 1)).value->stillUrl, std::nullopt);
    }

    void translations()
    {
        // Two of the six entries survive. The first is trimmed and its language lower-cased. The
        // others fall out for data that is not an object, a blank title, an empty language, or not
        // being an object at all. The last one has no region and is kept without it.
        server->route(QStringLiteral("/3/movie/4/translations"), [](const HttpRequest &) {
            return HttpReply::json(R"({"translations":[
                {"iso_639_1":" FR ","iso_3166_1":" CA ","data":{"title":"  Le Titre "}},
                {"iso_639_1":"de","data":"nope"},
                {"iso_639_1":"es","data":{"title":"  "}},
                {"iso_639_1":"","data":{"title":"X"}},
                7,
                {"iso_639_1":"en","data":{"title":"The Title"}}]})");
        });
        const auto result = runTask(tmdb->getMovieTranslations(4));
        QVERIFY(result.ok());
        QCOMPARE(*result.value,
            (QList<MovieTranslationInfo> {{QStringLiteral("fr"), QStringLiteral("CA"), QStringLiteral("Le Titre")},
                {QStringLiteral("en"), std::nullopt, QStringLiteral("The Title")}}));
        QCOMPARE(runTask(tmdb->getMovieTranslations(0)).value->size(), 0);
        // Still one request after two calls, so movie id 0 was answered without asking the server.
        QCOMPARE(server->requests().size(), 1);
    }

    void genresAndDiscovery()
    {
        // The text id "12" is skipped, a genre without a name keeps an empty one, and for the
        // repeated id 28 the later name wins. That leaves two genres out of four entries.
        server->route(QStringLiteral("/3/genre/movie/list"), [](const HttpRequest &) {
            return HttpReply::json(
                R"({"genres":[{"id":28,"name":"Action"},{"id":"12","name":"x"},{"id":18},{"id":28,"name":"Act"}]})");
        });
        server->route(QStringLiteral("/3/discover/tv"),
            [](const HttpRequest &) { return HttpReply::json(R"({"results":[{"id":3,"name":"S"},null]})"); });
        const auto genres = runTask(tmdb->movieGenres());
        QVERIFY(genres.ok());
        QCOMPARE(*genres.value, (QMap<std::int64_t, QString> {{18, QString()}, {28, QStringLiteral("Act")}}));
        const auto shows = runTask(tmdb->discoverShows(18, 2020));
        QVERIFY(shows.ok());
        QCOMPARE(shows.value->size(), 1);
        // The whole target is compared, so the order of the parameters is fixed too, with the
        // genre filter last.
        QCOMPARE(server->requests().last().target,
            QByteArray("/3/discover/tv?api_key=k&language=en-US&first_air_date_year=2020&sort_by=popularity.desc&page=1"
                       "&with_genres=18"));
    }

    void credits_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // -1 keeps "no answer" apart from 0, an answer with an empty list.
        QTest::addColumn<int>("expected"); // -1: none
        QByteArray many = "{\"cast\":[";
        for (int i = 0; i < 60; ++i)
            many += (i ? "," : "") + QByteArray("{\"id\":") + QByteArray::number(i) + "}";
        many += "]}";
        QTest::addRow("movie: first 15") << "movie" << many << 200 << 15;
        QTest::addRow("person: first 50") << "person" << many << 200 << 50;
        QTest::addRow("no cast: empty") << "movie" << QByteArray("{}") << 200 << 0;
        // A film's credits and a person's credits treat a 404 differently: the first gives no
        // list, the second an empty one.
        QTest::addRow("404: none") << "movie" << QByteArray("{}") << 404 << -1;
        QTest::addRow("person 404: empty") << "person" << QByteArray("{}") << 404 << 0;
        QTest::addRow("cast not an array: none") << "movie" << QByteArray(R"({"cast":{"id":1}})") << 200 << -1;
        // One bad entry is skipped, the rest kept; it takes no place under the cap.
        QTest::addRow("element not an object: skipped")
            << "movie" << QByteArray(R"({"cast":[{"id":1},2,null,"x",[],{"id":2}]})") << 200 << 2;
        // One bad entry comes before twenty good ones. Cutting to 15 before dropping the bad entry
        // would leave 14, so the expected 15 shows that the cap counts kept entries only.
        QByteArray badFirst = "{\"cast\":[7";
        for (int i = 0; i < 20; ++i)
            badFirst += ",{\"id\":" + QByteArray::number(i) + "}";
        badFirst += "]}";
        QTest::addRow("bad entry first: still 15") << "movie" << badFirst << 200 << 15;
        QTest::addRow("person, bad entry: the rest")
            << "person" << QByteArray(R"({"cast":[{"id":1},false,{"id":2},{"id":3}]})") << 200 << 3;
    }
    void credits()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(int, expected);
        server->setFallback([body, status](const HttpRequest &) { return HttpReply::json(body, status); });
        // For a person the answer is the list itself, without an inner optional, so it is checked
        // apart from the film case.
        if (path == QLatin1String("person")) {
            const auto result = runTask(tmdb->getPersonCombinedCredits(3));
            QCOMPARE(result.value->size(), expected);
            QCOMPARE(server->requests().last().path, QStringLiteral("/3/person/3/combined_credits"));
            return;
        }
        const auto result = runTask(tmdb->getMovieCredits(3));
        QVERIFY(result.ok());
        QCOMPARE(result.value->has_value(), expected >= 0);
        // The inner optional may be read only when a list is expected; for -1 it is empty.
        if (expected >= 0)
            QCOMPARE((*result.value)->size(), expected);
    }

    void lookupsTellNotFoundFromFailure_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // The outcome is stored as an int, so the enum needs no metatype for the table.
        QTest::addColumn<int>("outcome");
        QTest::addRow("found") << 200 << QByteArray(R"({"id":5,"title":"A"})") << int(TmdbLookupOutcome::found);
        QTest::addRow("404") << 404 << QByteArray("{}") << int(TmdbLookupOutcome::notFound);
        // A 200 reply without an id counts as "not found", whereas an id of the wrong type, two
        // rows below, counts as a failure.
        QTest::addRow("answer without id")
            << 200 << QByteArray(R"({"success":false})") << int(TmdbLookupOutcome::notFound);
        QTest::addRow("503") << 503 << QByteArray("{}") << int(TmdbLookupOutcome::failed);
        QTest::addRow("not JSON") << 200 << QByteArray("<html>") << int(TmdbLookupOutcome::failed);
        QTest::addRow("wrong id type") << 200 << QByteArray(R"({"id":"5"})") << int(TmdbLookupOutcome::failed);
    }
    void lookupsTellNotFoundFromFailure()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, outcome);
        server->route(QStringLiteral("/3/movie/5"), [=](const HttpRequest &) { return HttpReply::json(body, status); });
        const auto lookup = runTask(tmdb->lookupMovieById(5));
        // The lookup succeeds as a call even when the request failed; the failure is reported
        // through the outcome.
        QVERIFY(lookup.ok());
        QCOMPARE(int(lookup.value->outcome), outcome);
        // getMovieById() gives a film only for "found", so its callers cannot tell a missing film
        // from a failed request. Those who need the difference use lookupMovieById().
        const auto plain = runTask(tmdb->getMovieById(5));
        QCOMPARE(plain.value->has_value(), outcome == int(TmdbLookupOutcome::found));
    }

    // Ids start at 1, so zero and negative ones are answered with nothing and the request log
    // stays empty.
    void idsBelowOneSendNothing()
    {
        QCOMPARE(*runTask(tmdb->getMovieById(0)).value, std::nullopt);
        QCOMPARE(*runTask(tmdb->getShowById(-3)).value, std::nullopt);
        QCOMPARE(server->requests().size(), 0);
    }

    void showSearchForm()
    {
        server->route(QStringLiteral("/3/search/tv"), [](const HttpRequest &) {
            return HttpReply::json(R"({"results":[{"id":1,"name":"First"},{"id":2,"name":"Second"}]})");
        });
        const auto found = runTask(tmdb->searchShow(QStringLiteral("FR | La Maison du Lac (2021) MULTI")));
        QVERIFY(found.ok());
        // The first result is taken as it comes, although neither name resembles the title; no
        // later result replaces it.
        QCOMPARE((*found.value)->id, 1);
        // The country prefix, the year and the language tag are removed before the title is sent.
        QCOMPARE(server->requests().last().queryValue(QStringLiteral("query")), QStringLiteral("La Maison du Lac"));
        // A title that cleans to nothing is searched as written.
        QVERIFY(runTask(tmdb->searchShow(QStringLiteral(" 4K "))).ok());
        QCOMPARE(server->requests().last().queryValue(QStringLiteral("query")), QStringLiteral("4K"));
    }

private:
    // Declared in the order init() fills them, so if cleanup() has not run, the members are still
    // destroyed in reverse: service, client, server.
    std::unique_ptr<TestHttpServer> server;
    std::unique_ptr<HttpClient> client;
    std::shared_ptr<TmdbService> tmdb;
};

QTEST_GUILESS_MAIN(TmdbRecordsTest)
#include "tst_tmdb_records.moc"
