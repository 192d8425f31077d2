/*
 * Checks how artwork URLs are cleaned, resized, keyed and chosen, from single helper functions up
 * to the providers that combine several copies of one film. Table rows carry optional values as
 * plain text, which opt() and shown() translate at the edges of each test. Where a choice depends
 * on known TMDB results, the test first writes entries into the enrichment cache with the
 * service's own key and payload functions, then asks the resolver or provider that reads them. The
 * TMDB origin is set once for the whole run, before any row, because whether a URL counts as a
 * TMDB image depends on it.
 */
#include "core/api/tmdb/enrichment_concurrency.h"
#include "core/api/tmdb/enrichment_service.h"
#include "core/api/tmdb/tmdb_config.h"
#include "core/catalog_providers/catalog_view_provider.h"
#include "core/media/artwork/artwork_resolvers.h"
#include "core/media/artwork/artwork_sources.h"
#include "core/media/artwork/artwork_urls.h"
#include "core/models/credential_notifier.h"
#include "core/models/playlist_identity.h"
#include "core/storage/catalog_cache/tmdb_enrichment_cache.h"
#include "temp_local_storage.h"
#include "test_support.h"

#include <QtTest>

#include <qcoro/qcorosignal.h>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Local origin that initTestCase installs as the TMDB one. The tests use it as URL text and seed
// cached results, so no server is started here.
const QString kTmdbOrigin = QStringLiteral("http://127.0.0.1:18484");
// Built from kTmdbOrigin during static initialisation, which runs in order of definition within
// one source file, so these two have to stay below it.
const QString kTmdbPoster = kTmdbOrigin + QStringLiteral("/t/p/w500/p1.png");
const QString kOfficialPoster = kTmdbOrigin + QStringLiteral("/t/p/w500/official.png");
// Both provider images sit on a host other than the configured TMDB origin, which is what lets the
// tables tell a provider image from an official one.
const QString kProviderPoster = QStringLiteral("http://panel.example/images/poster.jpg");
const QString kOwnIcon = QStringLiteral("http://panel.example/icons/own.jpg");

// Only the exact marker becomes an absent value. An empty or blank text stays a present one, so a
// table can hold both an "empty" and an "absent" row and expect different answers.
std::optional<QString> opt(const QString &text)
{
    return text == QLatin1String("<none>") ? std::nullopt : std::optional<QString>(text);
}

// Reverse of opt(), so that a failed comparison prints readable text and an absent result can be
// written in a table cell.
QString shown(const std::optional<QString> &text)
{
    return text.value_or(QStringLiteral("<none>"));
}

Movie movieNamed(const QString &name, std::int64_t streamId = 7, const QString &icon = kOwnIcon,
    const std::optional<QString> &year = std::nullopt, std::optional<std::int64_t> tmdbId = std::nullopt)
{
    Movie movie;
    movie.streamId = streamId;
    movie.name = name;
    movie.streamIcon = opt(icon);
    movie.year = year;
    movie.tmdbId = tmdbId;
    return movie;
}

EnrichedContent content(const QString &title, const QString &poster, const QString &backdrop = QStringLiteral("<none>"))
{
    EnrichedContent out;
    out.title = title;
    out.posterUrl = opt(poster);
    out.backdropUrl = opt(backdrop);
    return out;
}

// Lets the test decide when each scripted lookup completes.
class LookupScript : public QObject {
    Q_OBJECT

public:
    // Wakes each lookup that is waiting on this script. They all hear the same signal and pick out
    // their own index.
    void fire(int index) { Q_EMIT fired(index); }

Q_SIGNALS:
    void fired(int index);
};

// The text is taken by value because the coroutine outlives the call that starts it. The script is
// held by pointer and has to outlive the task.
QCoro::Task<std::optional<QString>> scriptedLookup(LookupScript *script, int index, QString value)
{
    // One wait covers one emission, so a lookup woken by another index must wait again. With order
    // {1, 0, 2}, lookup 2 goes round this loop twice before its own turn comes.
    while (true) {
        const std::optional<int> fired = co_await qCoro(script, &LookupScript::fired);
        if (fired == index)
            break;
    }
    // Thrown after the wait and not at the start, so that a failure arrives at its place in the
    // scripted order like any other completion.
    if (value == QLatin1String("<fail>"))
        throw AppException(QStringLiteral("lookup failed"));
    co_return opt(value);
}

// Two levels of optional are needed: the outer one says whether the task has answered yet, the
// inner one whether the answer holds a URL. The target must live until the task is done.
QCoro::Task<> collect(QCoro::Task<std::optional<QString>> task, std::optional<std::optional<QString>> *answer)
{
    answer->emplace(co_await std::move(task));
}

// Official artwork and movie details the way a catalog with five provider copies offers them.
class FiveCopies final : public VodDetailSources {
public:
    // Filled by the test before the first request. The test also reads it afterwards to work out
    // which copies were looked up.
    QList<Movie> copies;
    QCoro::Task<QList<Movie>> alternativeMovieSources(TitleIdentity, std::optional<std::int64_t>) override
    {
        co_return static_cast<const QList<Movie> &>(copies); // a copy: QCoro moves from lvalues
    }
};

// Each playlist's catalog has its own copy of its film 999, with its own poster.
class CopiesPerPlaylist final : public VodDetailSources {
public:
    // The id asked for is ignored; the answer depends on the playlist alone. A title of playlist X
    // gives one film named "Copy of X" with the icon "X-poster", so the poster text shows which
    // playlist was asked.
    QCoro::Task<QList<Movie>> alternativeMovieSources(TitleIdentity title, std::optional<std::int64_t>) override
    {
        co_return QList<Movie> {movieNamed(QStringLiteral("Copy of ") + title.playlist.value_or(QStringLiteral("none")),
            1000, title.playlist.value_or(QStringLiteral("none")) + QStringLiteral("-poster"))};
    }
};

} // namespace

// Qt Test calls a slot once for each row its _data slot adds, so storage, resolvers and scripts
// made inside a test body are new for each row.
class ArtworkResolutionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Has to come before any row is judged: isTmdbArtworkUrl() compares with the configured
    // origin, and the URLs above are built on it.
    void initTestCase() { setTmdbOrigins(kTmdbOrigin, kTmdbOrigin); }
    void cleanupTestCase() { setTmdbOrigins(QString(), QString()); }

    void cleanUrls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("clean");
        QTest::addColumn<bool>("tmdb");
        // The word is matched after trimming and in any case, so "  NULL " counts as no URL at
        // all.
        QTest::addRow("null in capitals with spaces") << "  NULL "
                                                      << "<none>" << false;
        QTest::addRow("spaces only") << "    "
                                     << "<none>" << false;
        QTest::addRow("absent") << "<none>"
                                << "<none>" << false;
        QTest::addRow("url with spaces around") << " http://a.example/p.jpg\t"
                                                << "http://a.example/p.jpg" << false;
        // Only the whole text "null" means absent. A test on the first letters would lose real
        // file names such as this one.
        QTest::addRow("text that only starts with null") << "nullable.jpg"
                                                         << "nullable.jpg" << false;
        QTest::addRow("image of the configured TMDB host") << " " + kTmdbPoster << kTmdbPoster << true;
        // With another origin configured, the public image host no longer counts as TMDB, though
        // its URL still passes cleaning unchanged.
        QTest::addRow("public TMDB host while the stand-in is configured")
            << "https://image.tmdb.org/t/p/w500/a.jpg"
            << "https://image.tmdb.org/t/p/w500/a.jpg" << false;
    }
    void cleanUrls()
    {
        QFETCH(QString, url);
        QFETCH(QString, clean);
        QFETCH(bool, tmdb);
        QCOMPARE(shown(cleanArtworkUrl(opt(url))), clean);
        // Gets the raw text and not the cleaned one. The row with a space before kTmdbPoster
        // therefore needs the check to cope with surrounding blanks by itself.
        QCOMPARE(isTmdbArtworkUrl(opt(url)), tmdb);
    }

    void heroSizes_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("hero");
        QTest::addColumn<QString>("trendingHero");
        // The two hero sizes differ: w500 becomes w1280 for the normal hero and w1920 for the
        // trending one.
        QTest::addRow("TMDB w500") << kTmdbOrigin + "/t/p/w500/b.png" << kTmdbOrigin + "/t/p/w1280/b.png"
                                   << kTmdbOrigin + "/t/p/w1920/b.png";
        // A full-size image is left alone by the normal hero, where w1280 would be no gain, but
        // the trending hero still turns it into w1920.
        QTest::addRow("TMDB full size") << kTmdbOrigin + "/t/p/original/b.png" << kTmdbOrigin + "/t/p/original/b.png"
                                        << kTmdbOrigin + "/t/p/w1920/b.png";
        // The normal hero rewrites the size segment on any host that has the same path form, here
        // w300 to w1280. The trending hero does so only for the configured TMDB host.
        QTest::addRow("another host keeps its size for the trending hero") << "http://cdn.example/t/p/w300/b.png"
                                                                           << "http://cdn.example/t/p/w1280/b.png"
                                                                           << "http://cdn.example/t/p/w300/b.png";
        // A replacement of all matches would also change the w500 further along the path and so
        // point at another image.
        QTest::addRow("only the first size segment")
            << kTmdbOrigin + "/t/p/w92/t/p/w500/b.png" << kTmdbOrigin + "/t/p/w1280/t/p/w500/b.png"
            << kTmdbOrigin + "/t/p/w1920/t/p/w500/b.png";
        // A present but empty URL must come back present and empty, not absent; the next row holds
        // the opposite case.
        QTest::addRow("empty") << ""
                               << ""
                               << "";
        QTest::addRow("absent") << "<none>"
                                << "<none>"
                                << "<none>";
    }
    void heroSizes()
    {
        QFETCH(QString, url);
        QFETCH(QString, hero);
        QFETCH(QString, trendingHero);
        QCOMPARE(shown(tmdbBackdropHeroUrl(opt(url))), hero);
        QCOMPARE(shown(tmdbBackdropTrendingHeroUrl(opt(url))), trendingHero);
    }

    void artworkKeys_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("keyYear");
        // The name gives 2010 and the film's own field says 2012. The key takes 2010, and the
        // country prefix, the year and the quality mark all leave the title.
        QTest::addRow("year in the name wins") << "FR | Blue Harbour (2010) 1080p"
                                               << "2012"
                                               << "Blue Harbour"
                                               << "2010";
        QTest::addRow("year \"0\" dropped") << "Blue Harbour"
                                            << "0"
                                            << "Blue Harbour"
                                            << "<none>";
        QTest::addRow("blank year dropped") << "Blue Harbour"
                                            << "  "
                                            << "Blue Harbour"
                                            << "<none>";
        QTest::addRow("movie year trimmed") << "Blue Harbour"
                                            << " 2011 "
                                            << "Blue Harbour"
                                            << "2011";
    }
    void artworkKeys()
    {
        QFETCH(QString, name);
        QFETCH(QString, year);
        QFETCH(QString, title);
        QFETCH(QString, keyYear);
        // The name and year come from the row while the TMDB id is fixed at 55, so the id has to
        // reach the key whatever the title parsing did.
        const VodMovieArtworkKey key = vodMovieArtworkKey(movieNamed(name, 1, kOwnIcon, year, 55));
        QCOMPARE(key.title, title);
        QCOMPARE(shown(key.year), keyYear);
        QCOMPARE(key.tmdbId, 55);
        // Two films that differ in nothing but the TMDB id (55 and 56) need different key texts,
        // because provider names are built from that text, as variantArtwork() shows.
        QVERIFY(key.toString() != vodMovieArtworkKey(movieNamed(name, 1, kOwnIcon, year, 56)).toString());

        Series series;
        // Made of nothing but a quality mark. Stripping it like any other mark would leave an
        // empty title, so the trimmed name itself has to remain.
        series.name = QStringLiteral("  4K  ");
        QCOMPARE(seriesArtworkKey(series).title, QStringLiteral("4K"));
    }

    void initialPoster_data()
    {
        QTest::addColumn<QString>("provided");
        QTest::addColumn<QString>("cachedByTitle");
        QTest::addColumn<QString>("cachedById");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("expected");
        // Taken together the rows fix the order of choice: a provided TMDB poster, the cache by
        // TMDB id, the cache by title, the provided provider poster, and last the film's own icon.
        QTest::addRow("provided TMDB poster wins over the cache")
            << kTmdbPoster << kOfficialPoster << "<none>" << kOwnIcon << kTmdbPoster;
        QTest::addRow("cached official beats a provider poster")
            << kProviderPoster << kOfficialPoster << "<none>" << kOwnIcon << kOfficialPoster;
        QTest::addRow("cache by TMDB id before the title")
            << kProviderPoster << kOfficialPoster << kTmdbOrigin + "/t/p/w500/by-id.png" << kOwnIcon
            << kTmdbOrigin + "/t/p/w500/by-id.png";
        QTest::addRow("provider poster without a cache") << kProviderPoster << "<none>"
                                                         << "<none>" << kOwnIcon << kProviderPoster;
        // The text "null" as provided poster is cleaned away, so the choice falls through to the
        // icon and does not show a broken URL.
        QTest::addRow("own icon last") << "null"
                                       << "<none>"
                                       << "<none>" << kOwnIcon << kOwnIcon;
        QTest::addRow("nothing at all") << "  "
                                        << "<none>"
                                        << "<none>"
                                        << " NULL "
                                        << "<none>";
        // A cache entry can exist and still hold no poster. It must not stop the search, so the
        // provider poster is used.
        QTest::addRow("cached official without a poster") << kProviderPoster << "<empty>"
                                                          << "<none>" << kOwnIcon << kProviderPoster;
    }
    void initialPoster()
    {
        QFETCH(QString, provided);
        QFETCH(QString, cachedByTitle);
        QFETCH(QString, cachedById);
        QFETCH(QString, icon);
        QFETCH(QString, expected);
        TempLocalStorage storage;
        QVERIFY(storage.ok());
        // Service and cache object work on the same storage, so the entries written below are the
        // ones the resolver finds.
        auto service = std::make_shared<EnrichmentService>(nullptr, *storage, std::nullopt);
        TmdbEnrichmentCache cache(*storage);
        // The film has no year field; 2010 comes out of its name. The title entry below must
        // therefore be stored under "Blue Harbour" and 2010, and the id entry under 42, or the
        // resolver would miss them.
        const Movie movie = movieNamed(QStringLiteral("Blue Harbour (2010)"), 7, icon, std::nullopt, 42);
        if (cachedByTitle != QLatin1String("<none>")) {
            const QString poster = cachedByTitle == QLatin1String("<empty>") ? QStringLiteral("<none>") : cachedByTitle;
            QVERIFY(runTask(cache.setTmdbEnrichment(service->_cacheKey(QStringLiteral("Blue Harbour"),
                                                        ContentType::movie, QStringLiteral("2010")),
                                service->_cachePayload(content(QStringLiteral("Blue Harbour"), poster))))
                        .ok());
        }
        if (cachedById != QLatin1String("<none>"))
            QVERIFY(runTask(cache.setTmdbEnrichment(service->_movieIdCacheKey(42),
                                service->_cachePayload(content(QStringLiteral("Blue Harbour"), cachedById))))
                        .ok());
        // The details loader is left empty, since the first poster is chosen from the provided
        // URL, the cache and the icon without loading details.
        const VodArtworkResolver resolver(service, {});
        QCOMPARE(shown(resolver.initialPosterFor(movie, opt(provided))), expected);

        // The series resolver chooses the same way from its own cache and cover.
        Series series;
        series.seriesId = 9;
        series.name = QStringLiteral("Blue Harbour");
        series.cover = opt(icon);
        // Stored under the series content type and without a year, so the film entry with the same
        // title written above does not answer for the series.
        if (cachedByTitle != QLatin1String("<none>") && cachedByTitle != QLatin1String("<empty>"))
            QVERIFY(runTask(cache.setTmdbEnrichment(
                                service->_cacheKey(QStringLiteral("Blue Harbour"), ContentType::series, std::nullopt),
                                service->_cachePayload(content(QStringLiteral("Blue Harbour"), cachedByTitle))))
                        .ok());
        const SeriesArtworkResolver seriesResolver(service, {});
        // Rows with an id entry or with an entry lacking a poster are checked for films only,
        // because no matching series entry is written for them.
        if (cachedById == QLatin1String("<none>") && cachedByTitle != QLatin1String("<empty>"))
            QCOMPARE(shown(seriesResolver.initialCoverFor(series, opt(provided))), expected);
    }

    void providerPoster_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("expected");
        QTest::addRow("clean image of the details") << " " + kProviderPoster + " " << false << kProviderPoster;
        QTest::addRow("no details") << "<none>" << false << "<none>";
        QTest::addRow("details image \"null\"") << "null" << false << "<none>";
        // A failed load must reach the caller as an error. Turned into "no poster", it could not
        // be told apart from a film that has none.
        QTest::addRow("details fail") << "" << true << "<fail>";
    }
    void providerPoster()
    {
        QFETCH(QString, image);
        QFETCH(bool, fails);
        QFETCH(QString, expected);
        // Stays at -1 if the loader is never called, which the check for 1 at the end would catch.
        int runningDuringLoad = -1;
        // A coroutine lambda reaches its captures through the lambda object, so the resolver
        // holding it must outlive the load. runTask() ends before the resolver and the captured
        // locals go.
        const VodArtworkResolver resolver(nullptr, [&](TitleIdentity title) -> QCoro::Task<std::optional<MovieInfo>> {
            runningDuringLoad = EnrichmentConcurrency::running();
            // Proves that the film's stream id is what gets passed on: with any other id the first
            // row would find no image and fail.
            if (title.id != 7)
                co_return std::nullopt;
            if (fails)
                throw AppException(QStringLiteral("Not connected."));
            if (image == QLatin1String("<none>"))
                co_return std::nullopt;
            MovieInfo info;
            info.image = image;
            co_return info;
        });
        const auto result = runTask(resolver.providerPosterFor(movieNamed(QStringLiteral("Blue Harbour"))));
        QVERIFY(result.finished);
        // The error is looked at first, as the value is only there to be read when the task did
        // not fail.
        QCOMPARE(result.error ? QStringLiteral("<fail>") : shown(*result.value), expected);
        // The load ran inside the enrichment gate, and its slot is free again even after a failure.
        QCOMPARE(runningDuringLoad, 1);
        QCOMPARE(EnrichmentConcurrency::running(), 0);
    }

    void firstNonEmpty_data()
    {
        QTest::addColumn<QStringList>("values");
        // Indexes into the values in the order they complete, so {1, 0, 2} finishes the second
        // lookup first.
        QTest::addColumn<QList<int>>("order");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("answeredAfter"); // completions needed
        QTest::addRow("second completes first with a clean URL")
            << QStringList {"http://a/1", "http://a/2", "http://a/3"} << QList<int> {1, 0, 2} << "http://a/2" << 1;
        // A failure, an absent value and a blank one all count as "nothing", and none of them may
        // end the race while another lookup is still open.
        QTest::addRow("all empty or failed: none after the last")
            << QStringList {"<none>", " null ", "<fail>"} << QList<int> {2, 0, 1} << "<none>" << 3;
        // The failure and the blank text come first and are passed over; the third answer wins and
        // is trimmed on the way out.
        QTest::addRow("failure then blank then clean")
            << QStringList {"<fail>", "  ", " http://a/3 "} << QList<int> {0, 1, 2} << "http://a/3" << 3;
        // The first completion settles the answer. The failure and the other clean URL that follow
        // must neither replace it nor surface as an error.
        QTest::addRow("clean answer ignores later ones")
            << QStringList {"http://a/1", "<fail>", "http://a/3"} << QList<int> {0, 2, 1} << "http://a/1" << 1;
    }
    void firstNonEmpty()
    {
        QFETCH(QStringList, values);
        QFETCH(QList<int>, order);
        QFETCH(QString, answer);
        QFETCH(int, answeredAfter);
        // Declared before the tasks that hold its address, so it is destroyed after them.
        LookupScript script;
        std::vector<QCoro::Task<std::optional<QString>>> lookups;
        // A QCoro task runs at once up to its first wait, so each lookup is already listening when
        // the first index is fired.
        for (int i = 0; i < values.size(); ++i)
            lookups.push_back(scriptedLookup(&script, i, values.at(i)));
        std::optional<std::optional<QString>> result;
        auto running = collect(firstNonEmptyArtworkUrl(std::move(lookups)), &result);
        for (int step = 0; step < order.size(); ++step) {
            script.fire(order.at(step));
            QCoreApplication::processEvents();
            // Checks only the steps before the decisive one: with answeredAfter 3 there must be no
            // result after completions 1 and 2.
            if (step + 1 < answeredAfter)
                QVERIFY2(!result, qPrintable(QStringLiteral("answered after completion %1").arg(step + 1)));
        }
        QTRY_VERIFY(result.has_value());
        QCOMPARE(shown(*result), answer);
    }

    void firstNonEmptyOfNothing()
    {
        // With no lookups there is no completion to wait for, so the function has to answer "none"
        // by itself and not hang.
        const auto result = runTask(firstNonEmptyArtworkUrl({}));
        QVERIFY(result.ok());
        QVERIFY(!result.value->has_value());
    }

    // Five copies: official artwork of the first copies until poster and backdrop are known, at
    // most four copies in all; the copies' own images fill what the official artwork lacks.
    void variantArtwork_data()
    {
        QTest::addColumn<QStringList>("officialPosters"); // per copy; "<miss>" = TMDB knows nothing
        QTest::addColumn<QStringList>("officialBackdrops");
        QTest::addColumn<QString>("poster");
        QTest::addColumn<QString>("backdrop");
        QTest::addColumn<int>("asked");
        // Copy 1 gives P1 but no backdrop, copy 2 is a miss, copy 3 gives B3. Both images are then
        // known, so copies 4 and 5 are not asked.
        QTest::addRow("backdrop found on the third copy") << QStringList {"P1", "<miss>", "<none>", "P4", "P5"}
                                                          << QStringList {"<none>", "<miss>", "B3", "B4", "B5"} << "P1"
                                                          << "B3" << 3;
        // B5 exists but lies beyond the limit of four copies. The backdrop comes from the copies'
        // own images, where copy 1 has none and copy 2 is the first with one.
        QTest::addRow("four copies at most, then the copies' own backdrop")
            << QStringList {"P1", "<miss>", "<none>", "<none>", "P5"}
            << QStringList {"<none>", "<miss>", "<none>", "<none>", "B5"} << "P1"
            << "own-b2" << 4;
        // The backdrop is known from copy 1, but the missing poster keeps the search going to the
        // limit. Copy 1's icon is the text " null", so the first usable icon is that of copy 2.
        QTest::addRow("no official poster: first clean copy icon")
            << QStringList {"<none>", "<miss>", "<miss>", "<miss>", "P5"}
            << QStringList {"B1", "<miss>", "<miss>", "<miss>", "B5"} << "own-p2"
            << "B1" << 4;
    }
    void variantArtwork()
    {
        QFETCH(QStringList, officialPosters);
        QFETCH(QStringList, officialBackdrops);
        QFETCH(QString, poster);
        QFETCH(QString, backdrop);
        QFETCH(int, asked);
        ScopedLocalStorage scoped;
        QVERIFY(scoped.open(false, QStringLiteral("p1")));
        Scope &scope = *scoped.scope;
        auto *sources = new FiveCopies;
        for (int i = 1; i <= 5; ++i) {
            // Five different names give five different artwork keys, so each copy gets its own
            // cache entry and its own provider.
            Movie copy = movieNamed(QStringLiteral("Copy Film %1").arg(i), 100 + i);
            copy.streamIcon
                = i == 1 ? std::optional<QString>(QStringLiteral(" null")) : QStringLiteral("own-p%1").arg(i);
            copy.backdrop = i == 1 ? std::nullopt : std::optional<QString>(QStringLiteral("own-b%1").arg(i));
            sources->copies.append(copy);
        }
        installVodDetailSources(scope, sources);
        const std::shared_ptr<EnrichmentService> service = enrichmentServiceProvider(scope)->service();
        TmdbEnrichmentCache cache(*scoped.local);
        for (int i = 0; i < 5; ++i) {
            const VodMovieArtworkKey key = vodMovieArtworkKey(sources->copies.at(i));
            const QString cacheKey = service->_cacheKey(key.title, ContentType::movie, key.year);
            // A miss and a found title without images are stored as different payloads. Each of
            // the five copies gets an entry, so the official lookups find their answer in the
            // cache.
            const QVariantMap payload = officialPosters.at(i) == QLatin1String("<miss>")
                ? service->_missPayload()
                : service->_cachePayload(content(key.title, officialPosters.at(i), officialBackdrops.at(i)));
            QVERIFY(runTask(cache.setTmdbEnrichment(cacheKey, payload)).ok());
        }
        const auto result = runTask(awaitProviderValue(
            vodVariantArtworkProvider(scope, TitleIdentity {std::nullopt, TitleKind::movie, 999}, std::nullopt)));
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        QCOMPARE(shown(result.value->poster), poster);
        QCOMPARE(shown(result.value->backdrop), backdrop);
        // Counts the copies whose official artwork provider exists in the scope. One comes into
        // being only when it is asked for, so this gives the number of lookups without counting
        // requests.
        int official = 0;
        for (const Movie &copy : std::as_const(sources->copies))
            official += scope.contains(
                QStringLiteral("vodOfficialMovieArtworkProvider|") + vodMovieArtworkKey(copy).toString());
        QCOMPARE(official, asked);

        // The single-poster fallback for film 999 has to agree with the poster of the full variant
        // artwork.
        const auto fallback = runTask(resolveVodVariantPosterFallback(scope, movieNamed(QStringLiteral("X"), 999)));
        QVERIFY(fallback.ok());
        QCOMPARE(shown(*fallback.value), poster);
    }

    // A card of the next playlist's film 999 takes the variant poster of its own title's copies,
    // never the one the former playlist's film 999 resolved.
    void aCardOfTheNextPlaylistTakesItsOwnVariantPoster()
    {
        ScopedLocalStorage scoped;
        QVERIFY(scoped.open(false, QStringLiteral("p1")));
        Scope &scope = *scoped.scope;
        installVodDetailSources(scope, new CopiesPerPlaylist);
        const std::shared_ptr<EnrichmentService> service = enrichmentServiceProvider(scope)->service();
        TmdbEnrichmentCache cache(*scoped.local);
        for (const QString &playlist : {QStringLiteral("demo"), QStringLiteral("autre")}) {
            // The two credentials differ in their user name only, which is enough to give two
            // playlist identities.
            const Credential credential
                = Credential::fromXtreamInput(QStringLiteral("http://panel.test"), playlist, QStringLiteral("pw"));
            const QString identity = playlistIdentity(credential);
            // Must be spelled as CopiesPerPlaylist names its film. The stored miss then removes
            // the official poster, leaving the copy's own icon, which names its playlist.
            const VodMovieArtworkKey key = vodMovieArtworkKey(movieNamed(QStringLiteral("Copy of ") + identity, 1000));
            QVERIFY(runTask(cache.setTmdbEnrichment(
                                service->_cacheKey(key.title, ContentType::movie, key.year), service->_missPayload()))
                        .ok());
            // Set after the cache entry is in place, so the lookup that follows already finds it
            // for this playlist.
            credentialProvider(scope)->set(credential);
            const auto poster = runTask(resolveVodVariantPosterFallback(scope, movieNamed(QStringLiteral("X"), 999)));
            QVERIFY(poster.ok());
            // Both rounds ask for film 999. A result remembered by id alone would hand the second
            // playlist the first one's poster and fail here.
            QCOMPARE(shown(*poster.value), identity + QStringLiteral("-poster"));
        }
    }
};

QTEST_GUILESS_MAIN(ArtworkResolutionTest)
#include "tst_artwork_resolution.moc"
