// Series discovery ranking: genre texts and labels, dates, ratings and ages, families of 7 and
// 8 series, ties by id, spread and duplicate rails, labels by language, the history's affinity
// and the defensive messages of the background entries.

#include "catalog_fixture_files.h"
#include "catalog_view_fixture.h"
#include "core/catalog/discovery/series_discovery_ranking.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/series/discovery/series_discovery_providers.h"
#include "core/storage/catalog_disk/catalog_pass.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// A minimal series: the genre is unset unless given, and rating, year, dates and category are left
// for the test to fill. The letter repeats after 26 ids, but the id is appended too, so names stay
// distinct: id 1 is "Show B1" and id 27 is "Show B27".
SeriesDiscoveryItem item(std::int64_t id, std::optional<QString> genre = std::nullopt)
{
    SeriesDiscoveryItem s;
    s.id = id;
    s.name = QStringLiteral("Show %1").arg(QChar(u'A' + int(id % 26))) + QString::number(id);
    s.genre = std::move(genre);
    return s;
}

// `count` series of one genre text, rated so that the smaller id ranks first.
QList<SeriesDiscoveryItem> family(std::int64_t first, int count, const QString &genre)
{
    QList<SeriesDiscoveryItem> out;
    for (int i = 0; i < count; ++i) {
        SeriesDiscoveryItem s = item(first + i, genre);
        // Ratings fall by 0.1 from 9, so the eighth series has 8.3 and the tenth 8.1. Two families
        // share the same ratings place by place, which makes their series tie and interleave by id
        // when they are joined.
        s.rating = QString::number(9.0 - i * 0.1);
        out.append(s);
    }
    return out;
}

// Keeps the rails in their given order, so comparing the result checks the ranking of the genres
// as well as which ones are there.
QStringList labelsOf(const QList<VodGenreRailIds> &rails)
{
    QStringList out;
    for (const VodGenreRailIds &rail : rails)
        out.append(rail.genre);
    return out;
}

// 36 series for the cache rows: 24 drama, 12 comedy, dated and rated.
QList<Series> cacheCatalog()
{
    QList<Series> out;
    // Ids run from 100 to 135 and each release date lies 30 days after the one before, so id 135
    // is the newest, at 2017-11-16. Ratings cycle through 5.0 to 8.0 in steps of 0.5. The expected
    // texts further down rest on these numbers.
    for (int i = 0; i < 36; ++i) {
        Series s = seriesIn(100 + i, distinctTitle(100 + i));
        s.genre = i < 24 ? QStringLiteral("Drama") : QStringLiteral("Comedy");
        s.rating = QString::number(5.0 + (i % 7) * 0.5);
        s.releaseDate = QDate(2015, 1, 1).addDays(i * 30).toString(Qt::ISODate);
        out.append(s);
    }
    return out;
}

// A file that cannot be opened reads as empty text, so a poll on its content can begin before the
// file has been written.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Folds the three results into one comparable text: how many must-watch series there are, the id
// of the first new arrival, then genre and size of each rail in order. newArrivals must not be
// empty, because first() needs an element.
QString railsText(
    const QList<Series> &mustWatch, const QList<Series> &newArrivals, const QList<SeriesGenreDiscoveryRail> &genres)
{
    QStringList out {QString::number(seriesIds(mustWatch).size()), QString::number(seriesIds(newArrivals).first())};
    for (const SeriesGenreDiscoveryRail &rail : genres)
        out.append(rail.genre + u':' + QString::number(rail.series.size()));
    return out.join(u' ');
}

} // namespace

// Qt Test calls init and cleanup around each data row, so every row starts with a fixture of its
// own and no catalog or cache file is carried over through it.
class SeriesDiscoveryTest : public QObject {
    Q_OBJECT

    std::unique_ptr<CatalogViewFixture> fixture;

    Scope &scope() { return fixture->scope(); }
    // Tests plant their cache text at this path before the first read of the providers, and read
    // the rewritten file back from it.
    QString cachePath() const
    {
        return CatalogFixtureFiles::of(fixture->store(), kViewProfile).derivedPath(QStringLiteral("series_discovery"));
    }
    // Reads the providers the way a view would. In the cache tests this read is also what starts
    // the computation or the revalidation, so a log capture has to exist before it.
    QString rails()
    {
        return railsText(fixture->valueOf(seriesDiscoveryMustWatchProvider(scope())),
            fixture->valueOf(seriesDiscoveryNewArrivalsProvider(scope())),
            fixture->valueOf(seriesDiscoveryPopularGenresProvider(scope())));
    }

private Q_SLOTS:
    void init()
    {
        // The record of signatures already revalidated takes no scope and so lives outside the
        // fixture. Left in place, a row that reuses an earlier row's signature could find its one
        // revalidation already spent.
        _resetSeriesDiscoveryRevalidation();
        fixture = std::make_unique<CatalogViewFixture>();
        QVERIFY(fixture->open());
    }
    void cleanup() { fixture.reset(); }

    void genreTexts_data()
    {
        // The rows go from raw provider text to display labels: split at separators, drop noise
        // words, set the case, then remove repeats.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("labels");
        QTest::addRow("ampersand") << "Action & Adventure" << QStringList {"Action And Adventure"};
        // The dash only parts the words and does not start a new label. The three-letter word is
        // lowered to "Sci", while the two-letter one comes out as "FI".
        QTest::addRow("upper case with dash") << "SCI-FI" << QStringList {"Sci FI"};
        QTest::addRow("only noise") << "TV Series" << QStringList {};
        QTest::addRow("several separators") << "Drama / Crime, Thriller" << QStringList {"Drama", "Crime", "Thriller"};
        // Repeats are found after the case is set: both spellings become "Drama", and one remains.
        QTest::addRow("same label twice") << "drama;DRAMA" << QStringList {"Drama"};
        QTest::addRow("too short") << "uk" << QStringList {};
        // "film" is noise for movies only.
        QTest::addRow("series keep film") << "Film noir" << QStringList {"Film Noir"};
    }
    void genreTexts()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, labels);
        QCOMPARE(_seriesGenreLabelsFrom(text), labels);
    }

    void scores_data()
    {
        // A rating point is worth 100, so a full ten gives 1000. The year adds 20 less its age,
        // and the date itself adds a tiny share, divided by 1e8, that separates otherwise equal
        // series.
        QTest::addColumn<QString>("rating");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("releaseDate");
        QTest::addColumn<double>("score"); // at now-year 2025, no language boost, no TMDB id
        // 2025 less 2010 is an age of 15, and 20 less 15 leaves 5. The date share is 2010 / 1e8,
        // about 0.00002.
        QTest::addRow("2010 in 2025 adds 5") << ""
                                             << "2010"
                                             << "" << 5 + 2010 / 1e8;
        QTest::addRow("this year adds 20") << ""
                                           << "2025"
                                           << "" << 20 + 2025 / 1e8;
        // A year after the current one has age 0, not a negative age, so it gets the full 20 and
        // no more.
        QTest::addRow("future counts as now") << ""
                                              << "2031"
                                              << "" << 20 + 2031 / 1e8;
        QTest::addRow("no year adds nothing") << ""
                                              << ""
                                              << "" << 0.0;
        // The rating is held at 10 before it is weighted, hence 1000 and not 1250.
        QTest::addRow("rating above ten held") << "12.5"
                                               << ""
                                               << "" << 1000.0;
        QTest::addRow("letters are no rating") << "abc"
                                               << ""
                                               << "" << 0.0;
        // startOfDay() means local midnight, so the expected value is worked out here instead of
        // being written as a number that would hold in one time zone only.
        const double midnight = double(QDate(2021, 5, 4).startOfDay().toSecsSinceEpoch());
        // A full date counts in seconds, not as a year: 2021 is four years back and gives 16, and
        // some 1.62 billion seconds over 1e8 add about 16.2. The rating text "0" adds nothing.
        QTest::addRow("release date in seconds") << "0"
                                                 << ""
                                                 << "2021-05-04" << 16 + midnight / 1e8;
    }
    void scores()
    {
        QFETCH(QString, rating);
        QFETCH(QString, year);
        QFETCH(QString, releaseDate);
        QFETCH(double, score);
        SeriesDiscoveryItem s = item(1);
        // A plain name keeps the language boost out of the score, so the columns alone decide it.
        s.name = QStringLiteral("Plain");
        // An empty column leaves the field unset, which is how a series without that value looks,
        // instead of setting it to empty text.
        if (!rating.isEmpty())
            s.rating = rating;
        if (!year.isEmpty())
            s.year = year;
        if (!releaseDate.isEmpty())
            s.releaseDate = releaseDate;
        // The tolerance of 1e-6 is finer than the date share of about 0.00002, so a score that
        // lost this share would fail.
        QVERIFY2(qAbs(_seriesEditorialScore(s, "en-US", 2025) - score) < 1e-6,
            qPrintable(QString::number(_seriesEditorialScore(s, "en-US", 2025), 'f', 8)));
    }

    void dates()
    {
        // Thirteen digits are taken as milliseconds and divided down to the same second as the
        // ten-digit text below. The word "null" gives no date at all.
        QCOMPARE(_catalogDateScore(QStringLiteral("1700000000000")), std::optional<std::int64_t>(1'700'000'000));
        QCOMPARE(_catalogDateScore(QStringLiteral("1700000000")), std::optional<std::int64_t>(1'700'000'000));
        QCOMPARE(_catalogDateScore(QStringLiteral("null")), std::optional<std::int64_t>());
    }

    void mustWatchAndNewArrivals()
    {
        // The positions hold ids 3, 1, 2 and 4. Id 2 leads must-watch with its 9; ids 3 and 1
        // share an 8, but the release date of id 3 lifts it above id 1.
        QList<SeriesDiscoveryItem> items {item(3), item(1), item(2), item(4)};
        items[0].rating = QStringLiteral("8");
        items[1].rating = QStringLiteral("8");
        items[2].rating = QStringLiteral("9");
        items[0].releaseDate = QStringLiteral("2024-01-01");
        items[2].year = QStringLiteral("2020");
        // Equal scores by the smaller id; the undated series is never a new arrival.
        QCOMPARE(_pickSeriesMustWatchIds(items, "en-US", 2025).mid(0, 2), (QList<std::int64_t> {2, 3}));
        // The full date of id 3 ranks before the bare year of id 2. Ids 1 and 4 have neither and
        // are left out.
        QCOMPARE(_pickSeriesNewArrivalIds(items, "en-US"), (QList<std::int64_t> {3, 2}));
    }

    void genreRails_data()
    {
        QTest::addColumn<QList<SeriesDiscoveryItem>>("items");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("labels");
        // A rail needs at least eight series, so the seven dramas give none although they are
        // rated like the comedies.
        QTest::addRow("seven versus eight")
            << family(1, 7, "Drama") + family(20, 8, "Comedy") << "en-US" << QStringList {"Comedy"};
        // The genre text is matched to its family first and labelled by language afterwards:
        // "Drame" shows as "Drama" in Spanish, and in the next row "Drama" shows as "Drame" in
        // French.
        QTest::addRow("spanish gets english") << family(1, 8, "Drame") << "es-ES" << QStringList {"Drama"};
        QTest::addRow("french gets french") << family(1, 8, "Drama") << "fr-FR" << QStringList {"Drame"};
        // Both genres would hold the same eight series. Comedy ranks before Action for series, so
        // Comedy stays and the identical Action rail goes.
        QTest::addRow("duplicate rail dropped") << family(1, 8, "Action, Comedy") << "en-US" << QStringList {"Comedy"};
        // Eight series that are only Action make the two rails differ, so neither counts as a
        // duplicate and both are kept.
        QList<SeriesDiscoveryItem> spread = family(1, 10, "Action, Comedy") + family(30, 8, "Action");
        QTest::addRow("spread over the shown") << spread << "en-US" << QStringList {"Comedy", "Action"};
    }
    void genreRails()
    {
        QFETCH(QList<SeriesDiscoveryItem>, items);
        QFETCH(QString, language);
        QFETCH(QStringList, labels);
        // No category names and no history are passed, so the order comes from the catalog and the
        // built-in genre ranks alone.
        QCOMPARE(labelsOf(_pickSeriesPopularGenreRailIds(items, {}, {}, language, 2025)), labels);
    }

    void spreadPutsUnshownFirst()
    {
        // Comedy (series rank 1) takes 1..8 first; action then leads with its unshown series.
        const QList<SeriesDiscoveryItem> items = family(1, 10, "Action, Comedy") + family(30, 8, "Action");
        const QList<VodGenreRailIds> rails = _pickSeriesPopularGenreRailIds(items, {}, {}, "en-US", 2025);
        QCOMPARE(rails.size(), 2);
        QCOMPARE(rails.at(0).ids.mid(0, 3), (QList<std::int64_t> {1, 2, 3}));
        // Action by score is 1, 30, 2, 31, ...: the ten it has not shown come first, then 1 to 8.
        QCOMPARE(rails.at(1).ids.mid(0, 3), (QList<std::int64_t> {30, 31, 32}));
        // Ten unshown series, 30 to 37 and then 9 and 10, followed by the eight that Comedy has
        // shown: 18 in all.
        QCOMPARE(rails.at(1).ids.size(), 18);
        // Id 10 is in the Comedy rail too, but behind its first eight, so it still counts as
        // unshown and comes before id 1.
        QVERIFY(rails.at(1).ids.indexOf(1) > rails.at(1).ids.indexOf(10));
    }

    void categoryNameAndHistoryAffinity()
    {
        QList<SeriesDiscoveryItem> comedies = family(1, 8, QString());
        for (SeriesDiscoveryItem &s : comedies) {
            // The empty text from family() is still a set value. Resetting it makes the genre
            // absent, so the label has to come from the name of category "7".
            s.genre.reset();
            s.categoryId = QStringLiteral("7");
        }
        const QList<SeriesDiscoveryItem> items = comedies + family(20, 8, "Action, Adventure");
        const DiscoveryCategoryNames names {{"7", "Comedy"}};
        // Without history comedy leads for series (rank 1); a history of the action series turns it.
        QCOMPARE(labelsOf(_pickSeriesPopularGenreRailIds(items, names, {}, "en-US", 2025)),
            (QStringList {"Comedy", "Action"}));
        // Position 8 is id 20, the first of the action family behind the eight comedies. The entry
        // weighs 3 for each label that reaches "action", so Action and Adventure give 6.
        const QList<DiscoveryHistoryEntry> history {{20, items.at(8).name, 0.95, 0, QStringLiteral("series")}};
        // Action and Adventure both reach "action": the entry's weight counts twice.
        QCOMPARE(_seriesGenreAffinityScores(items, names, history).value(QStringLiteral("action")), 6.0);
        QCOMPARE(labelsOf(_pickSeriesPopularGenreRailIds(items, names, history, "en-US", 2025)),
            (QStringList {"Action", "Comedy"}));
        // The same entry marked as a movie must leave the series affinity empty.
        const QList<DiscoveryHistoryEntry> movies {{20, items.at(8).name, 0.95, 0, QStringLiteral("movie")}};
        QVERIFY(_seriesGenreAffinityScores(items, names, movies).isEmpty());
    }

    void backgroundMessagesAreDecodedDefensively()
    {
        // The adjacent raw strings join into one JSON text. Item 1 is the malformed one. The year
        // 2025.5 cannot change the order, since a rating of 7 gives 700 and age at most 20.
        const std::optional<json::Document> message = json::parse(
            R"({"items":[{"id":2,"name":"B","rating":"7"},{"id":1,"name":"A","rating":8},{"id":3,"name":"C","year":"2024"}],)"
            R"("lang":5,"nowYear":2025.5})");
        QVERIFY(message);
        // A numeric rating is not the item's shape; "lang" that is no text is "en-US".
        QCOMPARE(_pickSeriesMustWatchIdsInBackground(*message), (QList<std::int64_t> {2, 3}));
        QCOMPARE(_pickSeriesNewArrivalIdsInBackground(*message), (QList<std::int64_t> {3}));
        // "items" that is not a list yields no rails instead of an error.
        const std::optional<json::Document> empty = json::parse(R"({"items":"none"})");
        QVERIFY(_pickSeriesPopularGenreRailIdsInBackground(*empty).isEmpty());
    }

    // --- providers and cache ---

    void staysLoadingBeforeTheCanonicalStage()
    {
        // With true the canonical file is written as well. It is on disk from the start, so the
        // wait below comes from the cold window's stage and not from an absent file.
        fixture->writeItems(catalog_kind::series, cacheCatalog(), true);
        fixture->openColdWindow();
        fixture->coldWindow()->mark(catalog_kind::series, ColdCatalogStage::rawReady);
        QVERIFY(CatalogViewFixture::staysLoading(_seriesDiscoveryDiskResultProvider(scope())));
        fixture->coldWindow()->mark(catalog_kind::series, ColdCatalogStage::canonicalReady);
        // 18 is the cap of a rail: 36 series give 18 must-watch and 24 dramas give 18, while the
        // 12 comedies all fit. Id 135 has the latest release date.
        QCOMPARE(rails(), QStringLiteral("18 135 Comedy:12 Drama:18"));
    }

    void memoryAndCacheRoadsAgree()
    {
        // With no canonical file the disk result is empty and the rails are ranked in memory. That
        // outcome is kept to be compared with the cached one.
        fixture->writeItems(catalog_kind::series, cacheCatalog()); // raw only
        QVERIFY(!fixture->valueOf(_seriesDiscoveryDiskResultProvider(scope())));
        const QString memory = rails();
        QCOMPARE(memory, QStringLiteral("18 135 Comedy:12 Drama:18"));

        fixture->writeItems(catalog_kind::series, cacheCatalog(), true);
        LogCapture log({"orvanel.catalog.discovery"});
        // The provider still holds its empty result from before the canonical file existed, so it
        // has to be invalidated to look again. The log capture is set up first so that it sees the
        // pass.
        invalidateSeriesDiscoveryDiskResult(scope());
        CatalogViewFixture::settle();
        QVERIFY(fixture->valueOf(_seriesDiscoveryDiskResultProvider(scope())));
        QCOMPARE(rails(), memory);
        QCOMPARE(log.count(QStringLiteral("[CATALOG] series discovery pass 1: ")), 1);
        QVERIFY(readAll(cachePath()).contains(u"\"series\":["));
    }

    void brokenOrStaleCache_data()
    {
        QTest::addColumn<QString>("cache");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("computations");
        QTest::addRow("half-length file rebuilt") << "{\"signature\":\"v3|en-US\",\"mustWa"
                                                  << "18 135 Comedy:12 Drama:18" << 1;
        // The signature has the current generation but old inputs, so its rails may be shown while
        // new ones are computed. "1 100" is one must-watch series, id 100 as first arrival, and no
        // genre rails.
        QTest::addRow("stale shown, one revalidation")
            << R"({"signature":"%GEN%v3|old","mustWatch":[%S],"newArrivals":[%S],"popularGenres":[]})"
            << "1 100" << 1;
        // A replaced playlist's rails are never shown, not even stale.
        QTest::addRow("another generation's file rebuilt")
            << R"({"signature":"p1|gone|0#v3|old","mustWatch":[%S],"newArrivals":[%S],"popularGenres":[]})"
            << "18 135 Comedy:12 Drama:18" << 1;
    }
    void brokenOrStaleCache()
    {
        QFETCH(QString, cache);
        QFETCH(QString, shown);
        QFETCH(int, computations);
        fixture->writeItems(catalog_kind::series, cacheCatalog(), true);
        cache.replace(QStringLiteral("%S"), QString::fromUtf8(seriesIn(100, "Old").toJson()));
        // With empty inputs only the generation part of the signature is produced; the row's own
        // text supplies what follows it.
        cache.replace(QStringLiteral("%GEN%"), generationSignature(catalogGenerationProvider(scope())->key(), {}));
        CatalogViewFixture::writeFile(cachePath(), {cache.toUtf8()});
        LogCapture log({"orvanel.catalog.discovery"});
        QCOMPARE(rails(), shown);
        // Rebuilt again with the same inputs: nothing more is started.
        invalidateSeriesDiscoveryDiskResult(scope());
        CatalogViewFixture::settle();
        QTRY_VERIFY(readAll(cachePath()).contains(u"\"mustWatch\":[{"));
        // The planted stale file already satisfies the check above, so this poll is what waits for
        // the background run to finish.
        QTRY_COMPARE(log.count(QStringLiteral("series discovery pass 1")), computations);
        // One more rebuild after the file was rewritten: the fresh rails must now come from the
        // cache, with the number of passes unchanged.
        invalidateSeriesDiscoveryDiskResult(scope());
        CatalogViewFixture::settle();
        QCOMPARE(rails(), QStringLiteral("18 135 Comedy:12 Drama:18"));
        QCOMPARE(log.count(QStringLiteral("series discovery pass 1")), computations);
    }

    // One revalidation per new signature, even when that run failed (its stale file stays);
    // hiding a category is no new input, since the canonical file already left out what was
    // hidden when it was built.
    void revalidationRows_data()
    {
        QTest::addColumn<bool>("brokenScoring");
        QTest::addColumn<bool>("hideAfterwards");
        QTest::addColumn<int>("passes");
        QTest::addColumn<int>("failures");
        QTest::addColumn<QString>("shownAfterwards");
        // A failed run logs a failure and no pass, and the old rails, "1 100", go on being shown.
        QTest::addRow("failed revalidation starts nothing more") << true << false << 0 << 1 << "1 100";
        QTest::addRow("hidden category is no new input") << false << true << 1 << 0 << "18 135 Comedy:12 Drama:18";
    }
    void revalidationRows()
    {
        QFETCH(bool, brokenScoring);
        QFETCH(bool, hideAfterwards);
        QFETCH(int, passes);
        QFETCH(int, failures);
        QFETCH(QString, shownAfterwards);
        fixture->writeItems(catalog_kind::series, cacheCatalog(), true);
        // The scoring index is cut down to a lone brace, which is no valid JSON, so that the
        // revalidation fails while the canonical file stays intact.
        if (brokenScoring)
            CatalogViewFixture::writeFile(
                CatalogFixtureFiles::of(fixture->store(), kViewProfile).scoringIndexPath(catalog_kind::series), {"{"});
        // The current generation with old inputs makes the file stale but still showable. %1 is
        // filled before %S, so text from the series' JSON cannot be taken for a place marker.
        QString cache
            = QStringLiteral(R"({"signature":"%1","mustWatch":[%S],"newArrivals":[%S],"popularGenres":[]})")
                  .arg(generationSignature(catalogGenerationProvider(scope())->key(), QStringLiteral("v3|old")));
        cache.replace(QStringLiteral("%S"), QString::fromUtf8(seriesIn(100, "Old").toJson()));
        CatalogViewFixture::writeFile(cachePath(), {cache.toUtf8()});
        LogCapture log({"orvanel.catalog.discovery"});
        // Counts both ways a run can end, so the same wait serves the failing row and the
        // succeeding one.
        auto ended = [&] {
            return log.count(QStringLiteral("series discovery pass 1"))
                + log.count(QStringLiteral("series discovery revalidation failed"));
        };
        QCOMPARE(rails(), QStringLiteral("1 100"));
        QTRY_COMPARE(ended(), 1);
        // The category is hidden only after the first run has ended, so a further pass could only
        // come from the hiding or the rebuild.
        if (hideAfterwards)
            fixture->hide(CategoryKind::series, {QStringLiteral("1")});
        invalidateSeriesDiscoveryDiskResult(scope());
        CatalogViewFixture::settle();
        QCOMPARE(rails(), shownAfterwards);
        // Settles once more before counting, to let a wrongly started second run reach the log.
        CatalogViewFixture::settle(100);
        QCOMPARE(log.count(QStringLiteral("series discovery pass 1")), passes);
        QCOMPARE(log.count(QStringLiteral("series discovery revalidation failed")), failures);
    }
};

QTEST_MAIN(SeriesDiscoveryTest)
#include "tst_series_discovery.moc"
