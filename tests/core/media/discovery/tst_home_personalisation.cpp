// Home personalisation: the genre affinity computation over small fixed catalogs, its readers
// and labels, the stored affinity and its push, the disk cache (signature, first start, stale
// rails with one revalidation, broken files) and the because-you-watched rows against the TMDB
// stand-in (seed time limit, signature reuse, a profile switch while seeds are looked up).

#include "catalog_fixture_files.h"
#include "catalog_read_pass.h"
#include "catalog_view_fixture.h"
#include "core/api/tmdb/tmdb_test_support.h"
#include "core/catalog_providers/canonical_catalog_providers.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/catalog_providers/catalog_signature.h"
#include "core/catalog_providers/selected_catalog_providers.h"
#include "core/media/discovery/because_you_watched.h"
#include "core/media/discovery/home_genre_providers.h"
#include "core/media/history/watch_history_notifier.h"
#include "core/models/credential_notifier.h"
#include "core/offline/offline_download_record.h"
#include "core/preferences/profile_scope_invalidation.h"
#include "core/preferences/remote_sync_push_service.h"
#include "core/profiles/profile_providers.h"
#include "core/refresh/playlist_background_refresh.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "core/storage/profile_data/watch_history_store.h"
#include "recording_push_service.h"
#include "tmdb_stand_in.h"
#include "whole_number_cases.h"

#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <cmath>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Wednesday 15 January 2026, 12:00 local time.
const QDateTime kNow(QDate(2026, 1, 15), QTime(12, 0));

// Leaves out the category, so the genre text is the only thing that can place the film in a family
// unless the test sets a category itself.
Movie film(std::int64_t id, const QString &name, std::optional<QString> genre, std::optional<double> rating = {})
{
    Movie m = movieIn(id, name, std::nullopt);
    m.genre = std::move(genre);
    m.rating = rating;
    return m;
}

// The rating of a series is text where that of a film is a number, so the computation has to read
// both forms.
Series show(std::int64_t id, const QString &name, std::optional<QString> genre, std::optional<QString> rating = {})
{
    Series s = seriesIn(id, name, std::nullopt);
    s.genre = std::move(genre);
    s.rating = std::move(rating);
    return s;
}

// The struct wants the series id before the name; here it comes last with 0 as default, since most
// entries in the tables have none.
HomeGenreHistoryItem seen(
    const QString &type, std::int64_t id, const QString &name, double progress = 0.5, std::int64_t seriesId = 0)
{
    return {type, id, seriesId, name, progress};
}

// A missing list and an empty one give the same empty text, so the summary cannot tell them apart.
QString idsText(const json::Value *ids)
{
    QStringList out;
    if (ids && ids->IsArray()) {
        for (const json::Value &id : ids->GetArray())
            out.append(QString::number(id.GetInt64()));
    }
    return out.join(u',');
}

// Keeps the order of the stored scores, so the expected texts check the ranking as well as the
// numbers.
QString scoresText(const json::Value *scores)
{
    QStringList out;
    if (scores && scores->IsArray()) {
        for (const json::Value &s : scores->GetArray())
            out.append(json::string(json::member(s, "familyKey")) + u'='
                + QString::number(json::integer(json::member(s, "score"))));
    }
    return out.join(u' ');
}

// "scores M[..] S[..] | watched [..][..] | movie/action=0:1,2 ..."
QString summary(const QByteArray &result)
{
    const std::optional<json::Document> doc = json::parse(result);
    if (!doc || !doc->IsObject())
        return QStringLiteral("not an object");
    QStringList rails;
    const json::Value *rows = json::member(*doc, "rows");
    for (const json::Value &row : rows->GetArray()) {
        // One rail reads like "movie/action=0:3,2,5": kind, family, score, then the ids in display
        // order.
        rails.append(json::string(json::member(row, "kind")) + u'/' + json::string(json::member(row, "familyKey"))
            + u'=' + QString::number(json::integer(json::member(row, "score"))) + u':'
            + idsText(json::member(row, "ids")));
    }
    // The form of arg() with several texts fills all places in one pass, so a percent sign inside
    // an inserted text is not taken for another place.
    return QStringLiteral("M[%1] S[%2] | watched [%3][%4] | %5")
        .arg(scoresText(json::member(*doc, "movieScores")), scoresText(json::member(*doc, "seriesScores")),
            idsText(json::member(*doc, "watchedMovieIds")), idsText(json::member(*doc, "watchedSeriesIds")),
            rails.join(u' '));
}

// Goes the whole way through the message: encode, parse, compute. Names or fields that the writer
// and the reader spell differently therefore show up as a wrong result.
QString compute(const QList<Movie> &movies, const QList<Series> &series, const QList<HomeGenreHistoryItem> &history,
    const HomeGenreCategoryNames &movieCategories = {})
{
    const QByteArray message = _homeGenreInputMessage(movies, series, movieCategories, {}, history, "en-US");
    const std::optional<json::Document> doc = json::parse(message);
    return summary(_homeGenreComputationInBackground(*doc));
}

// A file that cannot be opened reads as empty text, so callers that need it to exist have to check
// for more than equality of two reads.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A small catalog: two action films, one action-comedy, one comedy, one drama, and a film whose
// genre is only noise words in a category the names do not know.
QList<Movie> baseMovies()
{
    return {film(1, "Alpha", "Drama", 8.0), film(2, "Bravo", "Action", 7.0), film(3, "Charlie", "Action, Comedy", 9.0),
        film(4, "Delta", "Comedy", 6.0), film(5, "Echo", "Action & Adventure", 5.0), [] {
            // Its 9.9 would put it at the head of any rail it got into, so a noise word wrongly
            // taken as a genre shows at once in the expected ids.
            Movie m = film(6, "Foxtrot", "VOD | FR | 4K", 9.9);
            m.categoryId = QStringLiteral("77");
            return m;
        }()};
}

QList<Series> baseSeries()
{
    // Each of the three series belongs to one family, and the ids start at 10 so that they do not
    // collide with film ids in the printed texts.
    return {show(10, "Some Show", "Drama", "7"), show(11, "Other Show", "Comedy", "8"),
        show(12, "Third Show", "Action", "6")};
}

// An FNV-1a written out here, to check the order and form of what the signature mixes.
struct Fnv {
    // The 32-bit starting value of FNV-1a. The unsigned type makes the multiplications wrap, which
    // the algorithm relies on.
    std::uint32_t hash = 0x811c9dc5u;
    // Mixes the low 32 bits in a single step, not byte by byte. A larger value, such as a time in
    // milliseconds, loses its upper half here.
    void word(std::int64_t value) { hash = (hash ^ static_cast<std::uint32_t>(value & 0xffffffff)) * 16777619u; }
    // Trims the text, then mixes one UTF-16 unit per step. The closing 0 separates neighbours:
    // without it "ab" followed by "c" would give the same hash as "a" followed by "bc".
    void text(const QString &value)
    {
        for (QChar c : value.trimmed())
            hash = (hash ^ c.unicode()) * 16777619u;
        word(0);
    }
};

// Title and original title are equal and the date is the same for all, so films made here differ
// by id and title. A test about years has to set the date itself.
TmdbSeedTitle tmdbFilm(qint64 id, const QString &title)
{
    TmdbSeedTitle t;
    t.id = id;
    t.title = title;
    t.originalTitle = title;
    t.date = QStringLiteral("2015-05-05");
    return t;
}

} // namespace

// init() builds a new scope, storage and clock for each test or row, so no catalog, history or
// provider carries over. Counters and the revalidation memory outside the scope do, which is why
// tests compare differences of counts.
class HomePersonalisationTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CatalogViewFixture> fixture;
    // The object handed to the scope in init(), kept here to read what was pushed. It is used only
    // while the fixture of the same test is alive.
    RecordingPushService *push = nullptr;
    // The scope works with a reference to this clock, so the clock has to be the last of the two
    // to go; cleanup() keeps that order.
    std::unique_ptr<FakeClock> clock;

    Scope &scope() { return fixture->scope(); }

    // The entry has to exist before its progress can be updated, hence two writes. A check that
    // fails in here leaves only this helper, and the calling test goes on.
    void addHistory(const QString &type, qint64 id, const QString &name, double progress,
        std::optional<qint64> seriesId = std::nullopt)
    {
        WatchHistoryStore store(fixture->storage(), *clock);
        QVERIFY(runTask(store.addToHistory(type, id, name, std::nullopt, QStringLiteral("mp4"), seriesId)).ok());
        QVERIFY(runTask(store.updateProgress(type, id, progress, 1000, 100000)).ok());
        // One minute passes after each entry, so entries added later are strictly newer and their
        // order by time is fixed.
        clock->advance(Millis(60'000));
    }
    // addHistory() writes straight to the store, past the notifier. Without this refresh the
    // providers would go on working with the history they read before.
    void reloadHistory() { QVERIFY(runTask(watchHistoryProvider(scope())->refresh()).ok()); }
    QString cachePath() const
    {
        return CatalogFixtureFiles::of(fixture->store(), kViewProfile).derivedPath(home_genre_names::diskFile);
    }
    QString storedAffinity()
    {
        return fixture->storage().forProfile(kViewProfile).getGenreAffinity().value_or(QString());
    }
    QList<HomeGenreRecommendationRow> rails() { return fixture->valueOf(homeGenreRecommendationRowsProvider(scope())); }
    // The stored copy as read now (the copy is written without anyone waiting for it).
    QList<HomeGenreRecommendationRow> cachedRails()
    {
        // Refreshed on each call, so a QTRY_COMPARE around this function reads the store anew at
        // every attempt and sees the background write as soon as it has landed.
        cachedHomeGenreRowsProvider(scope())->refresh();
        return fixture->valueOf(cachedHomeGenreRowsProvider(scope()));
    }
    // Leaves out kind and score. A film rail and a series rail of the same family are told apart
    // by their ids alone, as in "action:3,2,5 comedy:3,4 action:12".
    static QString railsText(const QList<HomeGenreRecommendationRow> &rows)
    {
        QStringList out;
        for (const HomeGenreRecommendationRow &row : rows) {
            QStringList ids;
            for (const Movie &m : row.movies)
                ids.append(QString::number(m.streamId));
            for (const Series &s : row.series)
                ids.append(QString::number(s.seriesId));
            out.append(row.score.familyKey + u':' + ids.join(u','));
        }
        return out.join(u' ');
    }

private Q_SLOTS:
    void init()
    {
        // kNow is a local time, so the zone is fixed before the test's clock is built from it.
        qputenv("TZ", "Europe/Paris");
        fixture = std::make_unique<CatalogViewFixture>();
        QVERIFY(fixture->open());
        push = new RecordingPushService;
        // Installed before any provider is asked for, so the first push of a test is already
        // recorded.
        installRemoteSyncService(scope(), push);
        clock = std::make_unique<FakeClock>(kNow);
        setHomePersonalisationClock(scope(), *clock);
        // What has been revalidated is remembered outside the scope. Left from an earlier test, it
        // could hold back the one revalidation that a test here waits for.
        _resetHomeGenreRevalidation();
    }
    void cleanup()
    {
        // Ends the scope and its storage while the clock still exists.
        fixture.reset();
        // Seed lookups cut short by the scope's end finish before their clock goes.
        CatalogViewFixture::settle(20);
        clock.reset();
    }

    void computation_data()
    {
        QTest::addColumn<QList<Movie>>("movies");
        QTest::addColumn<QList<Series>>("series");
        QTest::addColumn<QList<HomeGenreHistoryItem>>("history");
        QTest::addColumn<QString>("expected");

        const QList<Movie> movies = baseMovies();
        const QList<Series> series = baseSeries();
        // With nothing watched, both kinds show action and comedy with score 0. Ratings order the
        // films: 3 (9.0), 2 (7.0), 5 (5.0) for action, where "Action & Adventure" counts too, and
        // 3, 4 for comedy.
        QTest::addRow("empty history: action then comedy, best first")
            << movies << series << QList<HomeGenreHistoryItem> {}
            << "M[] S[] | watched [][] | movie/action=0:3,2,5 movie/comedy=0:3,4 series/action=0:12 "
               "series/comedy=0:11";
        // Film 1 is the only drama, so the drama rail keeps it although it was watched. A kind
        // shows two rails, so the counted family pushes comedy out. The series have no counts and
        // stay with the default pair.
        QTest::addRow("one counted family comes first, then action")
            << movies << series << QList<HomeGenreHistoryItem> {seen("movie", 1, "Alpha")}
            << "M[drama=1] S[] | watched [1][] | movie/drama=1:1 movie/action=0:3,2,5 series/action=0:12 "
               "series/comedy=0:11";
        // Film 3 carries two labels and gives one point to each. It has the best rating, yet
        // stands last in both rails because it was watched, even if only to one percent.
        QTest::addRow("counted action is followed by comedy; a one-percent watch goes last")
            << movies << series << QList<HomeGenreHistoryItem> {seen("movie", 3, "Charlie", 0.01)}
            << "M[action=1 comedy=1] S[] | watched [3][] | movie/action=1:2,5,3 movie/comedy=1:4,3 "
               "series/action=0:12 series/comedy=0:11";
        // Three entries lead to one film: id 1 twice, and an unknown id 999 whose name comes down
        // to "Alpha" once the prefix and year are gone. Drama therefore stays at 1.
        QTest::addRow("the same film by id and by title counts once")
            << movies << series
            << QList<HomeGenreHistoryItem> {seen("movie", 1, "Alpha"), seen("movie", 999, "FR | Alpha (2010)"),
                   seen("movie", 1, "Alpha")}
            << "M[drama=1] S[] | watched [1][] | movie/drama=1:1 movie/action=0:3,2,5 series/action=0:12 "
               "series/comedy=0:11";
        // Entry 501 has no series id and finds series 10 by the name before the episode mark.
        // Episode 502 appears twice but counts once, so drama gets 2 (501 and 502) and comedy 1
        // (503).
        QTest::addRow("episodes count once each; a name without series id finds its series")
            << movies << series
            << QList<HomeGenreHistoryItem> {seen("series", 501, "Some Show - S01E02"),
                   seen("series", 502, "Episode", 0.3, 10), seen("series", 502, "Episode", 0.3, 10),
                   seen("series", 503, "Other Show - S01E01", 0.2, 11)}
            << "M[] S[drama=2 comedy=1] | watched [][10,11] | movie/action=0:3,2,5 movie/comedy=0:3,4 "
               "series/drama=2:10 series/comedy=1:11";
        // Id 0, progress below zero and the type "live" each rule an entry out, so the result
        // equals that of an empty history.
        QTest::addRow("entries without id, with negative progress or of another type are ignored")
            << movies << series
            << QList<HomeGenreHistoryItem> {seen("movie", 0, "Alpha"), seen("movie", 1, "Alpha", -0.1),
                   seen("live", 1, "Alpha")}
            << "M[] S[] | watched [][] | movie/action=0:3,2,5 movie/comedy=0:3,4 series/action=0:12 "
               "series/comedy=0:11";

        // Only the first three labels count, noise-only texts give nothing, and a film without
        // genre takes its category's name.
        QList<Movie> labels {film(1, "One", "Thriller, Drama, Horror, Action", 5.0),
            film(2, "Two", "VOD | FR | 4K", 9.0), film(3, "Three", std::nullopt, 7.0)};
        labels[1].categoryId = QStringLiteral("9");
        labels[2].categoryId = QStringLiteral("8");
        // Film 1 names four genres, and the fourth, action, gets no point. All three counted
        // families have score 1; their order is not that of the text, as horror comes before
        // drama. Only the first two become rails.
        QTest::addRow("first three labels, noise words, category names")
            << labels << QList<Series> {} << QList<HomeGenreHistoryItem> {seen("movie", 1, "One")}
            << "M[thriller=1 horror=1 drama=1] S[] | watched [1][] | movie/thriller=1:1 movie/horror=1:1 "
               "series/action=0: series/comedy=0:";

        // A 5-based 4.5 is 9 and beats a 10-clamped 12 only on id; dates break the rest.
        QList<Movie> rated {film(1, "R1", "Action", 12.0), film(2, "R2", "Action"), film(3, "R3", "Action", 7.0),
            film(4, "R4", "Action", 7.0), film(5, "R5", "Action", 7.0), film(6, "R6", "Action", 7.0)};
        // A rating on a scale of five counts double, so 4.5 becomes 9. That puts film 2 behind
        // film 1 and ahead of the films rated 7.0.
        rated[1].rating5based = QStringLiteral("4.5");
        rated[3].added = QStringLiteral("1700000000000"); // milliseconds
        // The "0" in this field does not hold film 5 back: its release date of June 2024 places it
        // ahead of film 4, whose added time in milliseconds falls in November 2023.
        rated[4].added = QStringLiteral("0");
        rated[4].releaseDate = QStringLiteral("2024-06-01");
        rated[5].year = QStringLiteral("2025");
        // Films 3 to 6 share the rating 7.0. They come out as 5 and 4 by their full dates, then 6
        // with only a year, then 3 with no date at all.
        QTest::addRow("ratings, dates and ties by id")
            << rated << QList<Series> {} << QList<HomeGenreHistoryItem> {}
            << "M[] S[] | watched [][] | movie/action=0:1,2,5,4,6,3 series/action=0: series/comedy=0:";

        QList<Movie> many;
        // Filled from 30 down to 1, so the expected rising ids cannot simply be the input order.
        // With equal ratings and no dates the id decides, and the rail is cut at 18.
        for (int i = 30; i >= 1; --i)
            many.append(film(i, distinctTitle(i), "Comedy", 5.0));
        QTest::addRow("thirty equal candidates give the 18 smallest ids")
            << many << QList<Series> {} << QList<HomeGenreHistoryItem> {}
            << "M[] S[] | watched [][] | movie/comedy=0:1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18 "
               "series/action=0: series/comedy=0:";
    }
    void computation()
    {
        QFETCH(QList<Movie>, movies);
        QFETCH(QList<Series>, series);
        QFETCH(QList<HomeGenreHistoryItem>, history);
        QFETCH(QString, expected);
        // Rails without candidates are left out; the expected texts list them with no ids only
        // to show the family was chosen.
        QString text = compute(movies, series, history);
        QString want = expected;
        // The removed text begins with the space that joins two rails, so nothing is left over at
        // the end. Only rows without any series contain it.
        want.replace(QStringLiteral(" series/action=0: series/comedy=0:"), QString());
        QCOMPARE(text, want);
    }

    void malformedMessagesReadAsEmpty_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addRow("not an object") << QByteArray("[1,2]");
        // Each field is present but has the wrong shape: an object for a list, a text for a list,
        // history items that are no objects or carry an id that is no number. Each must be skipped
        // without losing the rest of the run.
        QTest::addRow("lists of the wrong type")
            << QByteArray(R"({"movies":{"id":1},"series":"x","history":[7,null,{"type":"movie","id":"abc"}],)"
                          R"("movieCategories":[],"lang":null})");
    }
    void malformedMessagesReadAsEmpty()
    {
        QFETCH(QByteArray, message);
        const std::optional<json::Document> doc = json::parse(message);
        // The messages are valid JSON; it is only their shape that is wrong. A parse failure here
        // would mean that the row does not test what it should.
        QVERIFY(doc);
        // The text ends in a space because the place for the rails is filled with nothing.
        QCOMPARE(summary(_homeGenreComputationInBackground(*doc)), QStringLiteral("M[] S[] | watched [][] | "));
    }

    void readers_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("integer");
        QTest::addColumn<double>("real");
        QTest::addColumn<QString>("text"); // "<none>" when absent
        QTest::addRow("integer") << QByteArray("12") << qint64(12) << 12.0 << "12";
        // Cut towards zero, so -3.7 gives -3 and not -4.
        QTest::addRow("real truncated") << QByteArray("-3.7") << qint64(-3) << -3.7 << "-3.7";
        // Stored values may hold numbers as text; blanks around them are dropped before reading.
        QTest::addRow("numeric text") << QByteArray("\" 42 \"") << qint64(42) << 42.0 << "42";
        // The word "null" in any case counts as no value, for the numbers as well as for the text.
        QTest::addRow("null text") << QByteArray("\" NULL \"") << qint64(0) << 0.0 << "<none>";
        QTest::addRow("blank") << QByteArray("\"  \"") << qint64(0) << 0.0 << "<none>";
        QTest::addRow("json null") << QByteArray("null") << qint64(0) << 0.0 << "<none>";
        // A boolean is no number and reads as 0, while the text reader still returns its spelling.
        QTest::addRow("boolean") << QByteArray("true") << qint64(0) << 0.0 << "true";
    }
    void readers()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, integer);
        QFETCH(double, real);
        QFETCH(QString, text);
        // Wrapped in a list so that a bare value can be parsed as part of a document. The pointer
        // taken below belongs to that document and is good only while it lives.
        const std::optional<json::Document> doc = json::parse(QByteArray("[") + value + "]");
        QVERIFY(doc);
        const json::Value *v = &(*doc)[0];
        QCOMPARE(_readIntValue(v), integer);
        QCOMPARE(_readDoubleValue(v), real);
        // The nullable reader answers only from 1 upwards: 12 and 42 give a value, 0 and -3 give
        // none. That suits ids, where 0 means "not set".
        QCOMPARE(_readNullableIntValue(v).has_value(), integer >= 1);
        // The real counterpart wants a value above zero, so -3.7 and 0 both read as absent.
        QCOMPARE(_readNullableDoubleValue(v).has_value(), real > 0);
        if (text == u"<none>")
            QVERIFY(!_readNullableString(v));
        else
            QCOMPARE(*_readNullableString(v), text);
        // Looking up a member that does not exist gives a null pointer, so the reader has to
        // answer 0 for it.
        QCOMPARE(_readIntValue(nullptr), 0);
    }

    // Stored JSON with a number that no whole number holds reads as 0.
    void integerReaderOfReals_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("integer");
        for (const testing::WholeNumberCase &c : testing::wholeNumberCases()) {
            // JSON has no form for infinity or NaN, so those shared cases are left out. A case
            // without a whole number expects 0. The "%s" keeps a percent sign in a case name from
            // being read as a format.
            if (std::isfinite(c.number))
                QTest::addRow("%s", c.name) << testing::jsonNumber(c.number) << c.whole.value_or(0);
        }
        // One more than the largest signed 64-bit value, 9223372036854775807. It must give 0 and
        // not wrap round to a negative number.
        QTest::addRow("integer 2^63") << QByteArray("9223372036854775808") << qint64(0);
    }
    void integerReaderOfReals()
    {
        QFETCH(QByteArray, value);
        QFETCH(qint64, integer);
        const std::optional<json::Document> doc = json::parse(QByteArray("[") + value + "]");
        QVERIFY(doc);
        QCOMPARE(_readIntValue(&(*doc)[0]), integer);
    }

    void genreLabels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("labels");
        // The hyphen turns into a space and words in capitals are recased, though the two-letter
        // "FI" keeps its capitals.
        QTest::addRow("capitals") << "SCI-FI / drame" << QStringList {"Sci FI", "Drame"};
        QTest::addRow("noise only") << "VOD | FR | 4K" << QStringList {};
        // "Films" and "Movies" say nothing about a genre on a home rail and are dropped, even
        // when, as here, another word of the same label stays.
        QTest::addRow("home noise words") << "Films d'action; Movies" << QStringList {"D'action"};
        QTest::addRow("null") << " null " << QStringList {};
        // "&" and "and" come to the same label, so the second entry is a repeat and leaves one
        // label.
        QTest::addRow("ampersand, repeats")
            << "Action & Adventure, action and adventure" << QStringList {"Action And Adventure"};
    }
    void genreLabels()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, labels);
        QCOMPARE(home_genre::_genreLabelsFrom(text), labels);
        QCOMPARE(home_genre::_genreLabelsFrom(text), labels); // the memo answers the same
    }

    void historyPayloadKeepsTheLastYear()
    {
        const qint64 now = kNow.toMSecsSinceEpoch();
        const qint64 day = 86400000;
        // Of the five entries two survive. The one from 366 days ago is too old, the one with
        // negative progress and the live one do not count. A missing time stamp is no reason to
        // drop an entry.
        const QList<QVariantMap> entries {
            {{"type", "movie"}, {"id", 1}, {"name", "Recent"}, {"progress", 0.5}, {"timestamp", now - 10 * day}},
            {{"type", "movie"}, {"id", 2}, {"name", "Old"}, {"progress", 0.5}, {"timestamp", now - 366 * day}},
            {{"type", "series"}, {"id", 3}, {"seriesId", "30"}, {"name", "No stamp"}, {"progress", "0.2"}},
            {{"type", "movie"}, {"id", 4}, {"progress", -0.1}}, {{"type", "live"}, {"id", 5}, {"progress", 1}}};
        const QList<HomeGenreHistoryItem> payload = _homeGenreHistoryPayload(entries, now);
        QCOMPARE(payload.size(), 2);
        QCOMPARE(payload.at(0), seen("movie", 1, "Recent", 0.5));
        // The series id "30" and the progress "0.2" were stored as text and have to arrive as
        // numbers.
        QCOMPARE(payload.at(1), seen("series", 3, "No stamp", 0.2, 30));
        // A history of episodes alone asks for the series catalog only, which spares reading the
        // film file.
        const HomeGenreKindsNeeded seriesOnly = _homeGenreKindsNeeded({payload.at(1)});
        QVERIFY(!seriesOnly.movies && seriesOnly.series);
        // With no history the default rails are shown for both kinds, so both catalogs are needed.
        const HomeGenreKindsNeeded none = _homeGenreKindsNeeded({});
        QVERIFY(none.movies && none.series);
    }

    void affinityTextIsCompactAndOrdered()
    {
        // Only family key and score are written; the label "Action" is left out. The text
        // therefore does not change with the wording of a label, which matters because an
        // unchanged text is not pushed again.
        QCOMPARE(_encodeGenreAffinity({{"action", "Action", 3}, {"drama", "", 1}}, {}),
            QStringLiteral(R"({"movieScores":[{"familyKey":"action","score":3},{"familyKey":"drama","score":1}],)"
                           R"("seriesScores":[]})"));
    }

    void signature()
    {
        const QString movies
            = CatalogFixtureFiles::of(fixture->store(), kViewProfile).canonicalPath(catalog_kind::movies);
        // The file must be written before its size and time are read below, since both go into the
        // expected hash.
        fixture->writeItems(catalog_kind::movies, baseMovies(), true);
        const QFileInfo info(movies);
        // Given as 2 before 10, but the expected text lists "10" first: the ids are texts and
        // sorted as such. A fixed order is needed for equal names to give an equal signature.
        const HomeGenreCategoryNames cats {{"2", "Drama"}, {"10", "Action"}};
        // The order of these calls is the contract: language, film file, series file, film
        // categories, series categories, then the last argument. A changed order makes stored
        // files count as stale.
        Fnv expected;
        expected.text("en-US");
        expected.word(info.size());
        // With the time mixed in beside the size, a catalog rewritten to the same length still
        // changes the signature.
        expected.word(info.lastModified().toMSecsSinceEpoch());
        expected.word(0); // series not needed
        expected.text(R"({"10":"Action","2":"Drama"})");
        expected.text("{}");
        expected.text("sig");
        // Written in base 16 without padding, so a hash with leading zeros gives a shorter text.
        QCOMPARE(
            _homeGenreDiskSignature("en-US", movies, QString(), cats, {}, "sig"), QString::number(expected.hash, 16));

        // Series-only history: the movie file mixes one 0 word, whether or not it exists.
        Fnv seriesOnly;
        // A file that is absent and one that is not needed both mix a single 0 in place of size
        // and time, so this hash has two words fewer than one with two existing files would have.
        seriesOnly.text("fr-FR");
        seriesOnly.word(0);
        seriesOnly.word(0); // the series file is missing
        seriesOnly.text("{}");
        seriesOnly.text("{}");
        seriesOnly.text("");
        QCOMPARE(
            _homeGenreDiskSignature("fr-FR", QString(),
                CatalogFixtureFiles::of(fixture->store(), kViewProfile).canonicalPath("series"), {}, {}, QString()),
            QString::number(seriesOnly.hash, 16));
        // The two calls differ in the language alone. Labels depend on it, so rails stored for one
        // language must not pass as current for another.
        QVERIFY(_homeGenreDiskSignature("en-US", movies, QString(), cats, {}, "sig")
            != _homeGenreDiskSignature("es-ES", movies, QString(), cats, {}, "sig"));
    }

    // The rails belong to the catalog generation they were computed in. Once the profile's
    // playlist is replaced, neither the stored copy nor the cache file (current or stale) gives
    // the old catalog's rails, and the old catalog still on disk writes no file for the new
    // generation; once the new catalog has landed, its rails are kept again.
    void aReplacedPlaylistsRailsNeverShow()
    {
        fixture->writeItems(catalog_kind::movies, baseMovies(), true);
        fixture->writeItems(catalog_kind::series, baseSeries(), true);
        const QString old = railsText(rails());
        QVERIFY(!old.isEmpty());
        // The stored copy is written in the background. Going on before it has landed would let
        // the later check for an empty copy succeed without proving anything.
        QTRY_COMPARE(railsText(cachedRails()), old);
        const QByteArray oldFile = readAll(cachePath()).toUtf8();

        const Credential other = Credential::fromXtreamInput(
            QStringLiteral("http://other.test"), QStringLiteral("bob"), QStringLiteral("pw"));
        // The new credential is stored and the old catalog marked invalid before the live
        // credential changes, so what starts again on that change already finds both in place.
        QVERIFY(runTask(fixture->storage().saveCredential(other, kViewProfile)).ok());
        QVERIFY(runTask(PlaylistState(fixture->storage()).setPlaylistCacheInvalidated(true, kViewProfile)).ok());
        credentialProvider(scope())->set(other);
        invalidateHomeGenreDiskResult(scope());
        // The old catalog still on disk is not read at all: no rails, not even "for now".
        QVERIFY(CatalogViewFixture::staysLoading(_homeGenreDiskResultProvider(scope())));
        // Stronger than "still loading": a provider that reloads can keep its last value, and here
        // even that must be gone.
        QVERIFY(!_homeGenreDiskResultProvider(scope())->holdsValue());
        QVERIFY(!homeGenreRecommendationRowsProvider(scope())->holdsValue());
        QVERIFY2(cachedRails().isEmpty(), qPrintable(railsText(cachedRails())));
        // The same bytes as before the switch show that no rails worked out from the old catalog
        // were written under the new generation.
        QCOMPARE(readAll(cachePath()).toUtf8(), oldFile);

        // The new catalog lands: its rails are computed and kept under the new generation.
        QList<Movie> landed = baseMovies();
        // Moves each film id up by 20, so 3, 2, 5 become 23, 22, 25 and any rail left from the old
        // catalog is recognisable by its ids.
        for (Movie &movie : landed)
            movie.streamId += 20;
        fixture->writeItems(catalog_kind::movies, landed, true);
        // Recorded only after the new film file is in place, so the rails that start next read the
        // catalog that has landed.
        QVERIFY(runTask(PlaylistState(fixture->storage())
                            .setPlaylistLastSuccessfulRefreshAt(QDateTime::currentDateTime(), kViewProfile))
                    .ok());
        invalidateHomeGenreDiskResult(scope());
        QTRY_VERIFY(!homeGenreRecommendationRowsProvider(scope())->isLoading());
        const QString fresh = railsText(rails());
        // Only the start is compared, because this test replaces the film file and leaves the
        // series file as it was.
        QVERIFY2(fresh.startsWith(QStringLiteral("action:23,22,25")), qPrintable(fresh));
        QTRY_COMPARE(railsText(cachedRails()), fresh);
        // The file names the generation it was computed for, which is how a later read can turn
        // away one of another playlist.
        QVERIFY(readAll(cachePath()).contains(catalogGenerationProvider(scope())->key()));
    }

    // A first load of the new playlist that failed, was cancelled or still runs shows no rail of
    // the replaced playlist's catalog still on disk: Home's genre rails have no rows at all, and a
    // failed load's text is what they answer.
    void aFirstLoadOfAnotherPlaylistShowsNoOldRails_data()
    {
        QTest::addColumn<QString>("load");
        QTest::newRow("failed") << QStringLiteral("failed");
        QTest::newRow("cancelled") << QStringLiteral("cancelled");
        QTest::newRow("running") << QStringLiteral("running");
    }
    // The failure the window keeps when the load ends: a cancelled first load fails with the
    // cancel's own text, as the refresh engine's cancel does.
    static std::optional<QString> firstLoadFailure(const QString &load)
    {
        // Kept apart from the cancelled case, because the text itself is checked at the end.
        if (load == u"failed")
            return QStringLiteral("Cannot reach server");
        if (load == u"cancelled")
            return kFirstLoadCancelledText;
        // A load that still runs has no failure to show; the test then expects the rails to keep
        // loading.
        return std::nullopt;
    }
    void aFirstLoadOfAnotherPlaylistShowsNoOldRails()
    {
        QFETCH(QString, load);
        fixture->writeItems(catalog_kind::movies, baseMovies(), true);
        fixture->writeItems(catalog_kind::series, baseSeries(), true);
        // The old playlist's rails are worked out first, so there is a cached value, a stored copy
        // and a file that could wrongly show up later.
        QVERIFY(!rails().isEmpty());

        const Credential other = Credential::fromXtreamInput(
            QStringLiteral("http://other.test"), QStringLiteral("bob"), QStringLiteral("pw"));
        QVERIFY(runTask(fixture->storage().saveCredential(other, kViewProfile)).ok());
        QVERIFY(runTask(PlaylistState(fixture->storage()).setPlaylistCacheInvalidated(true, kViewProfile)).ok());
        credentialProvider(scope())->set(other);
        // Opened after the switch of credentials, so the window belongs to the load of the new
        // playlist.
        fixture->openColdWindow();
        for (const QString &kind : catalog_kind::all())
            fixture->coldWindow()->mark(kind, ColdCatalogStage::rawReady);
        const std::optional<QString> failure = firstLoadFailure(load);
        // The failure is given with the key of the current generation, which ties it to the new
        // playlist and not to the one it replaced.
        if (failure)
            fixture->coldWindow()->fail(*failure, catalogGenerationProvider(scope())->key());

        auto *rows = homeGenreRecommendationRowsProvider(scope());
        // Old rails would arrive late, not at once, so the check that none show needs some time to
        // pass first.
        CatalogViewFixture::settle(300);
        // No value at all and an empty list are both accepted; what must not appear is a rail with
        // titles.
        QVERIFY2(!rows->hasValue() || rows->value()->isEmpty(),
            qPrintable(railsText(rows->value().value_or(QList<HomeGenreRecommendationRow> {}))));
        QVERIFY(cachedRails().isEmpty());
        if (failure) {
            // The failure travels from the window to the rails provider on its own, hence the wait
            // before its text is read.
            QTRY_VERIFY(rows->hasError());
            QCOMPARE(rows->errorText(), *failure);
        } else {
            QVERIFY(rows->isLoading());
        }
    }

    // The disk road: first start computes and writes the file; an unchanged run reads it; a new
    // history shows the old file once and revalidates it once; broken files count as missing.
    void diskCache()
    {
        fixture->writeItems(catalog_kind::movies, baseMovies(), true);
        fixture->writeItems(catalog_kind::series, baseSeries(), true);
        // The counter belongs to the whole process and not to this test, so each step compares
        // with a value taken earlier.
        const int before = _homeGenreDiskComputeCount();
        QCOMPARE(railsText(rails()), QStringLiteral("action:3,2,5 comedy:3,4 action:12 comedy:11"));
        QCOMPARE(_homeGenreDiskComputeCount(), before + 1);
        QVERIFY(QFileInfo::exists(cachePath()));
        // A temporary file left beside the result would mean that the write was not carried
        // through to its end.
        QCOMPARE(QDir(CatalogFixtureFiles::catalogDir(fixture->store())).entryList({"*.tmp"}).size(), 0);

        invalidateHomeGenreDiskResult(scope());
        QTRY_VERIFY(!homeGenreRecommendationRowsProvider(scope())->isLoading());
        // The source tells the two roads apart: the same rails could also come from a second
        // computation, which the unchanged count below rules out too.
        QCOMPARE(_homeGenreDiskResultProvider(scope())->source(), QStringLiteral("file"));
        QCOMPARE(_homeGenreDiskComputeCount(), before + 1);

        // A finished drama: the old rails show at once, one revalidation rewrites the file, and
        // the rails follow it without being asked to.
        addHistory("movie", 1, "Alpha", 0.95);
        reloadHistory();
        // The count goes up by one in all: the stale file is shown first, and a single run in the
        // background replaces it.
        QTRY_COMPARE(_homeGenreDiskComputeCount(), before + 2);
        // The series rails disappear along with comedy. The history now holds a film only, so only
        // the film catalog is needed and its two rails are drama and action.
        QTRY_COMPARE(railsText(rails()), QStringLiteral("drama:1 action:3,2,5"));
        QTRY_COMPARE(_homeGenreDiskResultProvider(scope())->source(), QStringLiteral("file"));
        // Leaves time for a surplus run, since a second revalidation would come after the first
        // has finished.
        CatalogViewFixture::settle(100);
        QCOMPARE(_homeGenreDiskComputeCount(), before + 2);

        // A file whose signature is not current, met twice: one revalidation.
        _resetHomeGenreRevalidation();
        QFile file(cachePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        const std::optional<json::Document> stored = json::parse(bytes);
        // Only the signature is exchanged, and its generation stays the current one. The file is
        // then out of date but not of another playlist, so it may still be shown while it is
        // revalidated.
        bytes.replace(json::string(json::member(*stored, "signature")).toUtf8(),
            generationSignature(catalogGenerationProvider(scope())->key(), QStringLiteral("0")).toUtf8());
        // Truncated because the new signature can be shorter than the old one, and bytes left at
        // the end would break the JSON.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        const int counted = _homeGenreDiskComputeCount();
        // Started twice, 50 ms apart, so the stale file can be met by both runs. The second must
        // join or skip the revalidation that the first one asked for.
        invalidateHomeGenreDiskResult(scope());
        CatalogViewFixture::settle(50);
        invalidateHomeGenreDiskResult(scope());
        QTRY_VERIFY(!_homeGenreDiskResultProvider(scope())->isLoading());
        QTRY_COMPARE(_homeGenreDiskComputeCount(), counted + 1);
        CatalogViewFixture::settle(100);
        QCOMPARE(_homeGenreDiskComputeCount(), counted + 1);

        // "[]" and broken text count as missing: computed and rewritten at once.
        for (const QByteArray &broken : {QByteArray("[]"), QByteArray("{\"signature\":")}) {
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(broken);
            file.close();
            const int runs = _homeGenreDiskComputeCount();
            invalidateHomeGenreDiskResult(scope());
            QTRY_VERIFY(!homeGenreRecommendationRowsProvider(scope())->isLoading());
            QCOMPARE(_homeGenreDiskComputeCount(), runs + 1);
            // "worker" says the result was computed for this request and not read from the file.
            QCOMPARE(_homeGenreDiskResultProvider(scope())->source(), QStringLiteral("worker"));
            // The broken file must have been replaced by a readable one, otherwise each later
            // start would compute again.
            QVERIFY(_readHomeGenreCacheFile(cachePath()).has_value());
        }
    }

    // Only the series file is needed for a series-only history; without a needed canonical file
    // the memory road serves, from the catalog held in the box cache.
    void neededFilesDecideTheRoad()
    {
        // The entry names series 10, so drama gets the point. No film file is written in this
        // test; a run that insisted on one could not take the disk road.
        addHistory("series", 501, "Some Show - S01E02", 0.5, 10);
        reloadHistory();
        fixture->writeItems(catalog_kind::series, baseSeries(), true);
        // No film rails at all: with a series-only history the defaults for films are not added.
        QCOMPARE(railsText(rails()), QStringLiteral("drama:10 action:12"));
        QCOMPARE(homeGenreRecommendationRowsProvider(scope())->source(), QStringLiteral("disk"));

        // A film in the history makes the film catalog needed as well, and since its file does not
        // exist, the disk road is no longer open.
        addHistory("movie", 1, "Alpha", 0.5);
        reloadHistory();
        // Stored before the source is checked, so the memory road has a film catalog to work on.
        QVERIFY(runTask(fixture->cache().saveCachedVodMovies(baseMovies(), kViewProfile)).ok());
        QTRY_COMPARE(homeGenreRecommendationRowsProvider(scope())->source(), QStringLiteral("memory"));
        QTRY_VERIFY(!homeGenreRecommendationRowsProvider(scope())->isLoading());
        // Both kinds now show their counted family followed by action, films before series.
        QCOMPARE(railsText(rails()), QStringLiteral("drama:1 action:3,2,5 drama:10 action:12"));
    }

    // The application closes while the rails read the category names of the first kind: the
    // storage goes with the scope, and the second kind's names are never read from it.
    void scopeGoneWhileNamingCategoriesEndsTheRun_data()
    {
        QTest::addColumn<bool>("fromDisk");
        QTest::addRow("catalog files on disk") << true;
        QTest::addRow("catalog in memory") << false;
    }
    void scopeGoneWhileNamingCategoriesEndsTheRun()
    {
        QFETCH(bool, fromDisk);
        if (fromDisk) {
            fixture->writeItems(catalog_kind::movies, baseMovies(), true);
            fixture->writeItems(catalog_kind::series, baseSeries(), true);
        }
        addHistory("movie", 1, "Alpha", 0.5);
        // One entry of each kind, so the run needs the category names of both and would turn to
        // the storage a second time.
        addHistory("series", 501, "Some Show - S01E02", 0.5, 10);
        reloadHistory();
        QVERIFY(runTask(fixture->cache().saveCachedVodCategories(
                            {Category {QStringLiteral("1"), QStringLiteral("Action"), std::nullopt}}, kViewProfile))
                    .ok());
        QVERIFY(runTask(fixture->cache().saveCachedSeriesCategories(
                            {Category {QStringLiteral("1"), QStringLiteral("Drama"), std::nullopt}}, kViewProfile))
                    .ok());
        // Set up before the run starts, so that nothing logged by it or by its abrupt end is
        // missed.
        LogCapture log({QByteArrayLiteral("orvanel.catalog.home"), QByteArrayLiteral("orvanel.gate"),
            QByteArrayLiteral("default")});
        const int computed = _homeGenreDiskComputeCount();
        // Started, then the scope (and its storage) goes while the run waits for the first names.
        fromDisk ? (void)_homeGenreDiskResultProvider(scope()) : (void)homeGenreRecommendationRowsProvider(scope());
        // No event loop turn lies between the start and this reset, so the run is still at its
        // first wait when its storage goes.
        fixture.reset();
        // A run that wrongly went on would do so in these 200 ms, and the counts below would show
        // it.
        CatalogViewFixture::settle(200);
        // The run ended there: no rails worked out (nor their file written), no error left over.
        QCOMPARE(_homeGenreDiskComputeCount(), computed);
        // No line with the label of the computation or the gate means that the work behind the
        // names was not reached. The two checks after these look for an error that nobody caught.
        QCOMPARE(log.count(home_genre_names::diskLabel), 0);
        QCOMPARE(log.count(home_genre_names::gateLabel), 0);
        QCOMPARE(log.count(QStringLiteral("disk road failed")), 0);
        QCOMPARE(log.count(QStringLiteral("Unhandled error")), 0);
    }

    // The affinity is stored and pushed once; the same text again pushes nothing. The rails copy
    // keeps the last non-empty rails.
    void affinityPushedOnceAndRailsCopied()
    {
        fixture->writeItems(catalog_kind::movies, baseMovies(), true);
        fixture->writeItems(catalog_kind::series, baseSeries(), true);
        addHistory("movie", 2, "Bravo", 0.95);
        reloadHistory();
        // Film 2 was watched and so comes after film 5 in spite of its better rating. With films
        // alone in the history there are two rails and none for series.
        QCOMPARE(railsText(rails()), QStringLiteral("action:3,5,2 comedy:3,4"));
        // Stored without anyone waiting for it, so it is polled. One finished action film gives
        // action one point and leaves the series list empty.
        QTRY_COMPARE(storedAffinity(),
            QStringLiteral(R"({"movieScores":[{"familyKey":"action","score":1}],"seriesScores":[]})"));
        QTRY_COMPARE(push->pushes, QStringList {"preferences"});
        QTRY_COMPARE(cachedRails().size(), 2);

        // Runs the rails again on unchanged input, which leads to the same affinity text and so
        // must not push a second time.
        invalidateHomeGenreDiskResult(scope());
        QTRY_VERIFY(!homeGenreRecommendationRowsProvider(scope())->isLoading());
        // A second push would come late, so the list is compared only after a pause.
        CatalogViewFixture::settle(100);
        QCOMPARE(push->pushes, QStringList {"preferences"});

        const QList<HomeGenreRecommendationRow> cached = cachedRails();
        // The copy has to hold enough of a film to draw a card without the catalog, so a name is
        // checked and not just the id.
        QCOMPARE(cached.first().movies.first().name, QStringLiteral("Charlie"));
        QCOMPARE(cached.at(1).kind, HomeGenreRecommendationKind::movie);
        QCOMPARE(cached.at(1).score.label, QStringLiteral("Comedy"));
    }

    // A refresh of the same playlist left none of the titles: the empty rails replace the stored
    // copy, which Home falls back to, and that copy follows without being asked to.
    void railsThatCameOutEmptyReplaceTheStoredCopy()
    {
        fixture->writeItems(catalog_kind::movies, baseMovies(), true);
        fixture->writeItems(catalog_kind::series, baseSeries(), true);
        addHistory("movie", 2, "Bravo", 0.95);
        reloadHistory();
        QCOMPARE(rails().size(), 2);
        QTRY_COMPARE(cachedRails().size(), 2);

        // The files exist but hold no titles. That differs from missing files, which would close
        // the disk road, and it is what makes empty rails a true result.
        fixture->writeItems(catalog_kind::movies, QList<Movie> {}, true);
        fixture->writeItems(catalog_kind::series, QList<Series> {}, true);
        // The stored file is stale now: shown at once, then replaced by the revalidation.
        invalidateHomeGenreDiskResult(scope());
        QTRY_VERIFY2(rails().isEmpty(), qPrintable(railsText(rails())));
        // Reads the provider without cachedRails(), which would refresh it. The stored copy has to
        // show the change by itself.
        QTRY_VERIFY(fixture->valueOf(cachedHomeGenreRowsProvider(scope())).isEmpty());
    }

    void cachedRailMaps_data()
    {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<QString>("expected"); // "" for no rail
        const QVariantMap movie {{"stream_id", 7}, {"name", "Seven"}};
        // The score comes as text and is read as 3. The list item 5 is no film and is skipped
        // without costing the rail its other film.
        QTest::addRow("movie rail") << QVariantMap {{"kind", "movie"}, {"familyKey", "drama"}, {"score", "3"},
            {"movies", QVariantList {movie, 5}}}
                                    << "movie drama=3 Seven";
        // An unknown kind falls back to films, and a missing score reads as 0.
        QTest::addRow("any other kind reads as movies") << QVariantMap {{"kind", "x"}, {"familyKey", "drama"},
            {"movies", QVariantList {movie}}} << "movie drama=0 Seven";
        // The film list does not stand in for the missing series list, and a rail without titles
        // is no rail.
        QTest::addRow("series without a series list")
            << QVariantMap {{"kind", "series"}, {"familyKey", "drama"}, {"movies", QVariantList {movie}}} << "";
        QTest::addRow("no family") << QVariantMap {{"kind", "movie"}, {"movies", QVariantList {movie}}} << "";
    }
    void cachedRailMaps()
    {
        QFETCH(QVariantMap, map);
        QFETCH(QString, expected);
        const std::optional<HomeGenreRecommendationRow> row = _genreRowFromJson(map, "en-US");
        if (expected.isEmpty()) {
            QVERIFY(!row);
            // Leaves here because the lines below read the rail, which does not exist in these
            // rows.
            return;
        }
        QVERIFY(row);
        const QString kind
            = row->kind == HomeGenreRecommendationKind::series ? QStringLiteral("series") : QStringLiteral("movie");
        QCOMPARE(kind + u' ' + row->score.familyKey + u'=' + QString::number(row->score.score) + u' '
                + row->movies.first().name,
            expected);
        // Writing the rail and reading it back has to give an equal one, or the stored copy would
        // slowly differ from the computed rails.
        QCOMPARE(_genreRowFromJson(_genreRowToJson(*row), "en-US"), row);
    }

    // --- because you watched ---

    void seedsAndOrder()
    {
        // Twenty entries with ids 1 to 20, newest first, none of them finished. The changes that
        // follow each break one of these properties.
        QList<DiscoveryHistoryEntry> entries;
        for (int i = 0; i < 20; ++i)
            entries.append({i + 1, distinctTitle(i), 0.7, 1000 - i, "movie"});
        // Id 16, finished. Finished titles move to the front only within the 12 chosen seeds, so
        // this one must not be pulled in from behind the limit.
        entries[15].progress = 0.95; // beyond the 12 seeds: not a seed
        // Id 6 keeps its place in the list but gets an old time stamp. As it is finished it must
        // come first all the same.
        entries[5] = {6, distinctTitle(5), 0.95, 10, "movie"}; // older but finished
        // The same title as id 1 once the prefix and year are gone. It has to drop out as a repeat
        // and leave its place to another seed.
        entries.insert(1, {99, QStringLiteral("FR | ") + distinctTitle(0) + " (2012)", 0.9, 999, "movie"});
        // A name of blanks gives nothing to look up, so it takes no place among the seeds either.
        entries.insert(2, {100, "   ", 0.9, 998, "movie"});
        const QList<DiscoveryHistoryEntry> seeds = _becauseYouWatchedSeeds(entries);
        // The repeat and the blank name are removed before the cut, so the 12 seeds are ids 1 to
        // 12. Id 6 comes first because it is finished, then id 1.
        QCOMPARE(seeds.size(), 12);
        QCOMPARE(seeds.first().id, 6);
        QCOMPARE(seeds.at(1).id, 1);
        QVERIFY(std::none_of(seeds.cbegin(), seeds.cend(), [](const auto &s) { return s.id == 99 || s.id >= 13; }));
    }

    // The cut to 18 comes before the removal of what earlier rows used.
    void cutBeforeDedupe_data()
    {
        QTest::addColumn<QList<int>>("second");
        QTest::addColumn<QList<int>>("kept");
        QList<int> oneTo20;
        for (int i = 1; i <= 20; ++i)
            oneTo20.append(i);
        QList<int> nineteenFirst {19, 20};
        for (int i = 1; i <= 18; ++i)
            nineteenFirst.append(i);
        // The second row is cut to 1 to 18, and the first row has used exactly those. Films 19 and
        // 20 were cut before the removal and do not come back.
        QTest::addRow("1 to 20: no row") << oneTo20 << QList<int> {};
        // The cut leaves 19, 20 and 1 to 16. The first row has used the latter, so 19 and 20
        // remain.
        QTest::addRow("19, 20, then 1 to 18") << nineteenFirst << QList<int> {19, 20};
    }
    void cutBeforeDedupe()
    {
        QFETCH(QList<int>, second);
        QFETCH(QList<int>, kept);
        // TMDB id n belongs to catalog film 1000 + n. The two number ranges are kept apart so that
        // a mix-up of the ids would show.
        QHash<std::int64_t, MatchedRecommendedMovie> matches;
        for (int id = 1; id <= 20; ++id) {
            TmdbMovie t;
            t.id = id;
            matches.insert(id, {t, movieIn(1000 + id, distinctTitle(id))});
        }
        // Builds the recommendations of one seed in the order given, since that order decides what
        // the cut keeps.
        auto recsOf = [](std::int64_t seedId, const QList<int> &ids) {
            _SeedRecs recs {{int(seedId), QStringLiteral("Seed (2001)"), 1.0, 0, "movie"}, {}, {}};
            for (int id : ids) {
                TmdbMovie t;
                t.id = id;
                recs.movies.append(t);
            }
            return recs;
        };
        QList<int> first;
        for (int i = 1; i <= 18; ++i)
            first.append(i);
        // Passed from row to row; they collect what has been shown so far and are what makes the
        // second row lose titles.
        QSet<std::int64_t> usedMovies;
        QSet<std::int64_t> usedShows;
        const auto firstRow = _buildRowFromMatches(recsOf(1, first), matches, {});
        QVERIFY(firstRow);
        // This call also enters the first row's films into the used sets, so it has to come before
        // the second row is treated. The seed's name loses its year for the heading.
        QCOMPARE(_dedupeRowAgainstCatalog(*firstRow, usedMovies, usedShows)->watchedTitle, QStringLiteral("Seed"));
        const auto secondRow = _buildRowFromMatches(recsOf(2, second), matches, {});
        const auto deduped = _dedupeRowAgainstCatalog(*secondRow, usedMovies, usedShows);
        QList<int> ids;
        // No row at all is a proper outcome when nothing is left; the list then stays empty and
        // matches the first table row.
        if (deduped) {
            for (const auto &m : deduped->movies)
                ids.append(int(m.tmdb.id));
        }
        QCOMPARE(ids, kept);
        // A movie seed never shows in its own row.
        const auto own = _buildRowFromMatches(recsOf(1005, {5, 6}), matches, {});
        // The seed is catalog film 1005, the match of TMDB id 5, so that one falls out and only 6
        // remains.
        QCOMPARE(own->movies.size(), 1);
        QCOMPARE(own->movies.first().tmdb.id, 6);
    }

    void storedRowMaps()
    {
        TmdbMovie t;
        t.id = 4;
        t.title = QStringLiteral("Four");
        const BecauseYouWatchedRow row {"Seed", {{t, movieIn(40, "Four")}}, {}};
        QVariantMap map = _rowToJson(row);
        QCOMPARE(_rowFromJson(map), row);
        QVariantList movies = map.value("movies").toList();
        QVariantMap broken = movies.first().toMap();
        // One item whose catalog film is a bare number. It stands beside a good item first, and
        // alone afterwards.
        broken.insert("iptv", 5);
        movies.append(broken);
        map.insert("movies", movies);
        // The broken item is dropped and the good one still gives a row.
        QCOMPARE(_rowFromJson(map)->movies.size(), 1);
        map.insert("movies", QVariantList {broken});
        // With no readable title left there must be no row, as an empty heading on Home would be
        // the result.
        QVERIFY(!_rowFromJson(map));
        // Without a read pass there is no catalog state to sign, so there is no signature and
        // nothing could be taken as unchanged.
        QCOMPARE(_becauseYouWatchedSignature(std::nullopt, "s"), std::nullopt);
        // Version, the given text, then one part per catalog. No catalog was written in this test,
        // so the last two parts are 0:0.
        QCOMPARE(*_becauseYouWatchedSignature(fixture->readPass(), "s"), QStringLiteral("v1|s|0:0|0:0"));
    }

    // Against the TMDB stand-in: a seed whose lookup outlasts 8 s is dropped and the next seed
    // gives the row; an unchanged signature answers the stored rows without TMDB; a signature
    // with no stored rows computes.
    void becauseYouWatchedRows()
    {
        TmdbStandIn standIn;
        QList<Movie> catalog;
        for (int i = 0; i < 40; ++i) {
            // TMDB id 7000 + i and stream id i + 1 share a title, so film 1 matches 7000 and film
            // 2 matches 7001. The requests below are counted by those TMDB ids.
            standIn.addTitle(tmdbFilm(7000 + i, distinctTitle(i)));
            catalog.append(movieIn(i + 1, distinctTitle(i)));
        }
        // The base URL is read only after the server listens, when its address is settled.
        QVERIFY(standIn.listen());
        useTmdbOrigin(standIn.baseUrl());
        QVERIFY(runTask(fixture->storage().setTmdbApiKey(QString::fromLatin1(TmdbStandIn::kDefaultKey))).ok());
        // The catalog goes both to the files and to the box cache, so the run finds the same films
        // wherever it reads them.
        fixture->writeItems(catalog_kind::movies, catalog, true);
        QVERIFY(runTask(fixture->cache().saveCachedVodMovies(catalog, kViewProfile)).ok());

        addHistory("movie", 1, distinctTitle(0), 0.95); // older, finished: first seed, but slow
        addHistory("movie", 2, distinctTitle(1), 0.5);
        reloadHistory();
        // The first seed's answers are held back while the clock passes 9 s.
        standIn.setFault(QStringLiteral("/3/movie/7000/"), FaultSwitch::delayed(1500));

        BecauseYouWatchedProvider *provider = homeBecauseYouWatchedProvider(scope());
        // The clock may only move once the slow lookup is under way; moved earlier, the time limit
        // might not have started to count.
        QTRY_VERIFY(standIn.requestCount(QStringLiteral("/3/movie/7000/recommendations")) == 1);
        // The second seed's answer is in before the time passes.
        QTRY_VERIFY(rawMovieRecommendationsProvider(scope(), 7001)->hasValue());
        CatalogViewFixture::settle(50);
        // The second seed is ready, but the run still waits for the first one, which stands before
        // it.
        QVERIFY(provider->isLoading());
        // Crosses the limit of 8 s at once on the test clock, while the held-back answer needs
        // 1500 ms of real time.
        clock->advance(Millis(9000));
        QTRY_VERIFY(!provider->isLoading());
        QVERIFY(!provider->hasError());
        const QList<BecauseYouWatchedRow> rows = *provider->value();
        // The timed-out seed gives no row and no error; the one row belongs to the second seed.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().watchedTitle, distinctTitle(1));
        QVERIFY(!rows.first().movies.isEmpty());
        QVERIFY(rows.first().movies.size() <= 18);
        // Film 2 is the seed of this row, and a film is not recommended to someone because they
        // watched that same film.
        QVERIFY(std::none_of(rows.first().movies.cbegin(), rows.first().movies.cend(),
            [](const auto &m) { return m.iptv.streamId == 2; }));
        QCOMPARE(runTask(fixture->cache().getCachedHomeBecauseYouWatched(*testReadPass(fixture->cache(), kViewProfile)))
                     .value->size(),
            1);
        const std::optional<QString> signature
            = fixture->cache().getHomeComputeSignature(kBecauseYouWatchedName, kViewProfile);
        // The stored signature starts with the catalog generation, so rows of a replaced playlist
        // cannot match it later.
        QVERIFY(
            signature && signature->startsWith(generationSignature(catalogGenerationProvider(scope())->key(), "v1|")));

        standIn.clearFaults();
        // Emptied so that the count of requests below covers the next run alone.
        standIn.clearLog();
        invalidateHomeBecauseYouWatched(scope());
        QTRY_VERIFY(!provider->isLoading());
        QCOMPARE(*provider->value(), rows);
        // Equal rows could also come from a repeated lookup; no request at all proves that the
        // stored ones were used.
        QCOMPARE(standIn.requests().size(), 0);

        // Equal signature, nothing stored: computed again (both seeds answer now).
        QVERIFY(runTask(fixture->cache().saveCachedHomeBecauseYouWatched({}, kViewProfile)).ok());
        // The provider of the stored rows still holds the old list in memory and would otherwise
        // hand it to the next run.
        cachedHomeBecauseYouWatchedProvider(scope())->refresh();
        invalidateHomeBecauseYouWatched(scope());
        QTRY_VERIFY(!provider->isLoading());
        // Without the delay both seeds answer, and the finished one leads although it is the older
        // entry.
        QCOMPARE(provider->value()->size(), 2);
        QCOMPARE(provider->value()->first().watchedTitle, distinctTitle(0));

        // The stored rows read before are not what a later signature hit answers: the new ones are.
        const QList<BecauseYouWatchedRow> fresh = *provider->value();
        standIn.clearLog();
        invalidateHomeBecauseYouWatched(scope());
        QTRY_VERIFY(!provider->isLoading());
        QCOMPARE(*provider->value(), fresh);
        // source() is read through the base view provider, so the cast is needed. It holds as long
        // as the provider is one of that type.
        QCOMPARE(static_cast<CatalogViewProvider<QList<BecauseYouWatchedRow>> *>(provider)->source(),
            QStringLiteral("signature hit"));

        // A refresh of the same playlist left none of the recommended titles: no rows, and the
        // stored rows Home falls back to are emptied too.
        QList<Movie> others;
        // New titles under the ids 1 to 3. They match nothing that TMDB recommends, so no row can
        // be filled.
        for (int i = 0; i < 3; ++i)
            others.append(movieIn(i + 1, QStringLiteral("Unrelated %1").arg(i)));
        fixture->writeItems(catalog_kind::movies, others, true);
        QVERIFY(runTask(fixture->cache().saveCachedVodMovies(others, kViewProfile)).ok());
        // The file and the box cache are new, but the catalog providers still hold the former
        // films. Both are refreshed before the rows are asked to run again.
        vodMoviesCanonicalCatalogProvider(scope())->refresh();
        allMoviesProvider(scope())->refresh();
        invalidateHomeBecauseYouWatched(scope());
        QTRY_VERIFY(!provider->isLoading());
        QVERIFY(provider->value()->isEmpty());
        // The empty list is written after the provider has answered, so the store is polled.
        QTRY_VERIFY(
            runTask(fixture->cache().getCachedHomeBecauseYouWatched(*testReadPass(fixture->cache(), kViewProfile)))
                .value->isEmpty());
        BecauseYouWatchedProvider *stored = cachedHomeBecauseYouWatchedProvider(scope());
        // The provider that Home falls back to must end up with an empty value, not merely with
        // none.
        QTRY_VERIFY(!stored->isLoading() && stored->hasValue() && stored->value()->isEmpty());
    }

    // A seed's year: the open catalog's film of the seed's id gives it only when it is the seed's
    // title (the open playlist's entry, or an entry naming no playlist with the film's name);
    // another playlist's seed keeps the year its own name gives. TMDB holds two films of that name,
    // one per year: the seed's recommendations are asked of the right one.
    void aSeedOfAnotherPlaylistKeepsItsOwnYear_data()
    {
        QTest::addColumn<QString>("entryPlaylist");
        QTest::addColumn<QString>("entryName");
        QTest::addColumn<QString>("catalogName");
        QTest::addColumn<qint64>("asked");
        // Cleans to the title of both TMDB films and carries 2025, the year that points to 7101.
        const QString seen = QStringLiteral("CA | Le Jardin Grand 2025 4K");
        // In the open catalog id 1 is quite another film from 1974. Taking the year by id alone
        // would ask for 7102.
        QTest::addRow("another playlist's seed") << "demo" << seen << "[EN] Frozen Night - 1974 VOSTFR" << qint64(7101);
        // With no playlist named, the titles decide; they differ, so the year in the entry's own
        // name stands.
        QTest::addRow("no playlist named, another film")
            << "" << seen << "[EN] Frozen Night - 1974 VOSTFR" << qint64(7101);
        // The name has no year, and the catalog film of the same playlist supplies 1974, which
        // leads to 7102.
        QTest::addRow("the open playlist's seed") << "autre"
                                                  << "Le Jardin Grand"
                                                  << "Le Jardin Grand" << qint64(7102);
        // Equal titles stand in for the missing playlist, so the catalog film may give the year
        // here as well.
        QTest::addRow("no playlist named, the catalog's film") << ""
                                                               << "Le Jardin Grand"
                                                               << "Le Jardin Grand" << qint64(7102);
    }
    void aSeedOfAnotherPlaylistKeepsItsOwnYear()
    {
        QFETCH(QString, entryPlaylist);
        QFETCH(QString, entryName);
        QFETCH(QString, catalogName);
        QFETCH(qint64, asked);

        const Credential demo = Credential::fromXtreamInput(
            QStringLiteral("http://panel-a.test"), QStringLiteral("alice"), QStringLiteral("pw"));
        const Credential autre = Credential::fromXtreamInput(
            QStringLiteral("http://panel-b.test"), QStringLiteral("bob"), QStringLiteral("pw"));
        // This playlist is the open one in all rows; the other credential is only used to mark an
        // entry as coming from elsewhere.
        QVERIFY(runTask(fixture->storage().saveCredential(autre, kViewProfile)).ok());
        credentialProvider(scope())->set(autre);
        TmdbStandIn standIn;
        // Two films of one title, so the title alone cannot decide and the year sent along makes
        // the difference.
        TmdbSeedTitle recent = tmdbFilm(7101, QStringLiteral("Le Jardin Grand"));
        recent.date = QStringLiteral("2025-03-01");
        TmdbSeedTitle old = tmdbFilm(7102, QStringLiteral("Le Jardin Grand"));
        old.date = QStringLiteral("1974-03-01");
        standIn.addTitle(recent);
        standIn.addTitle(old);
        QVERIFY(standIn.listen());
        useTmdbOrigin(standIn.baseUrl());
        QVERIFY(runTask(fixture->storage().setTmdbApiKey(QString::fromLatin1(TmdbStandIn::kDefaultKey))).ok());
        Movie film = movieIn(1, catalogName);
        // Set for each row, also where the film's name carries a year, so a request for 7102 shows
        // that the catalog film's year was used.
        film.year = QStringLiteral("1974");
        fixture->writeItems(catalog_kind::movies, QList<Movie> {film}, true);
        QVERIFY(runTask(fixture->cache().saveCachedVodMovies({film}, kViewProfile)).ok());

        // An empty cell becomes "no playlist", not a playlist with an empty name.
        const std::optional<QString> playlist = entryPlaylist.isEmpty()
            ? std::nullopt
            : std::optional(entryPlaylist == u"demo" ? offlinePlaylistIdentity(demo) : offlinePlaylistIdentity(autre));
        WatchHistoryStore store(fixture->storage(), *clock);
        QVERIFY(runTask(
            store.addToHistory("movie", 1, entryName, std::nullopt, QStringLiteral("mp4"), std::nullopt, playlist))
                    .ok());
        // The playlist is passed again so that the update reaches the entry just added and not one
        // of the same id under another playlist.
        QVERIFY(runTask(store.updateProgress("movie", 1, 0.9, 1000, 100000, playlist)).ok());
        reloadHistory();

        BecauseYouWatchedProvider *provider = homeBecauseYouWatchedProvider(scope());
        QTRY_VERIFY(!provider->isLoading());
        const qint64 other = asked == 7101 ? 7102 : 7101;
        QCOMPARE(standIn.requestCount(QStringLiteral("/3/movie/%1/recommendations").arg(asked)), 1);
        // Asking for both films and picking one later would hide a wrong year, so the other film
        // must not have been asked for at all.
        QCOMPARE(standIn.requestCount(QStringLiteral("/3/movie/%1/recommendations").arg(other)), 0);
    }

    // A profile switch while seeds are looked up: nothing lands in either profile.
    void profileSwitchMidRunStoresNothing()
    {
        TmdbStandIn standIn;
        QList<Movie> catalog;
        for (int i = 0; i < 20; ++i) {
            standIn.addTitle(tmdbFilm(7000 + i, distinctTitle(i)));
            catalog.append(movieIn(i + 1, distinctTitle(i)));
        }
        QVERIFY(standIn.listen());
        useTmdbOrigin(standIn.baseUrl());
        QVERIFY(runTask(fixture->storage().setTmdbApiKey(QString::fromLatin1(TmdbStandIn::kDefaultKey))).ok());
        fixture->writeItems(catalog_kind::movies, catalog, true);
        QVERIFY(runTask(fixture->cache().saveCachedVodMovies(catalog, kViewProfile)).ok());
        // A single seed, so while its answer is held back the whole run is waiting on it.
        addHistory("movie", 1, distinctTitle(0), 0.95);
        reloadHistory();
        // The answer is held back for 400 ms, long enough for the profile to change while the
        // request is open.
        standIn.setFault(QStringLiteral("/3/movie/7000/"), FaultSwitch::delayed(400));

        BecauseYouWatchedProvider *provider = homeBecauseYouWatchedProvider(scope());
        // The request must be out before the switch, otherwise the run could start under the new
        // profile from the beginning.
        QTRY_VERIFY(standIn.requestCount(QStringLiteral("/3/movie/7000/recommendations")) == 1);
        // The profile changes first and the content tied to it is dropped second, so what starts
        // again already belongs to p2.
        activeProfileIdProvider(scope())->activate(QStringLiteral("p2"), fixture->storage());
        invalidateProfileScopedContentIn(scope());
        QTRY_VERIFY(!provider->isLoading());
        // Longer than the delay of 400 ms, so the late answer has come in and had its chance to be
        // stored.
        CatalogViewFixture::settle(600);
        QVERIFY(runTask(fixture->cache().getCachedHomeBecauseYouWatched(*testReadPass(fixture->cache(), kViewProfile)))
                    .value->isEmpty());
        QVERIFY(runTask(
            fixture->cache().getCachedHomeBecauseYouWatched(*testReadPass(fixture->cache(), QStringLiteral("p2"))))
                    .value->isEmpty());
        // Signatures are checked as well as rows: one left behind would mark a run as done that
        // was in fact cut short.
        QVERIFY(!fixture->cache().getHomeComputeSignature(kBecauseYouWatchedName, kViewProfile));
        QVERIFY(!fixture->cache().getHomeComputeSignature(kBecauseYouWatchedName, QStringLiteral("p2")));
    }
};

// Starts the tests with an event loop but without a GUI. The waiting macros, tasks and local
// server used above depend on that loop.
QTEST_GUILESS_MAIN(HomePersonalisationTest)
#include "tst_home_personalisation.moc"
