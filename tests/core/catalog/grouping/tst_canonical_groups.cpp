/*
 * Runs recorded movie, series and live-channel catalogs through the canonical grouping functions
 * and checks which copies share a group, how they rank and what the primary borrows from the
 * others. Fixtures hold one JSON object per line: one reader turns them into typed records,
 * another turns the expectation file into "primary: variants" text, and the computed groups are
 * flattened to the same text so one list comparison covers everything. Hand-made movies then pin
 * down the merge rules for artwork and TMDB ids. The tests share no state, as each builds its own
 * preferences and records.
 */
#include "core/catalog/grouping/canonical_groups.h"
#include "core/utils/json.h"
#include "test_paths.h"

#include <QFile>
#include <QtTest>

using namespace orvanel;

namespace {

// The name is appended as it is, so the directory literal must keep its trailing slash.
QString dataPath(const QString &name)
{
    return orvanel::testing::sourcePath(u"/tests/core/catalog/data/grouping/") + name;
}

// T must offer a static fromJson that takes the parsed document. Errors end the whole program
// through qFatal, because QVERIFY expands to a plain return and cannot be used in a function that
// returns a value.
template<typename T> QList<T> readRecords(const QString &name)
{
    QFile file(dataPath(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    QList<T> out;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // Splitting on newlines leaves an empty last piece when the file ends with one; that piece
        // is not a record.
        if (line.trimmed().isEmpty())
            continue;
        const auto document = json::parse(line);
        if (!document)
            qFatal("bad fixture line in %s", qPrintable(name));
        out.append(T::fromJson(*document));
    }
    return out;
}

// "primary: variants" per group, e.g. "106: 106 105".
template<typename T, typename IdFn> QStringList describe(const QList<CanonicalCatalogGroup<T>> &groups, IdFn idOf)
{
    QStringList out;
    for (const auto &group : groups) {
        QStringList variants;
        // The variants keep their order, so comparing the text checks the ranking as well as the
        // membership.
        for (const T &v : group.variants)
            variants.append(QString::number(idOf(v)));
        // The primary is written apart from the variants, so a primary that differs from the first
        // variant shows up in a failed comparison.
        out.append(QString::number(idOf(group.primary)) + QStringLiteral(": ") + variants.join(u' '));
    }
    return out;
}

// Builds the same text as describe() from lines holding a "primary" id and a "variants" array. The
// two formats must change together, or every row of fixtureCatalog fails.
QStringList expected(const QString &name)
{
    QStringList out;
    QFile file(dataPath(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const auto document = json::parse(line);
        QStringList variants;
        for (const auto &v : (*document)["variants"].GetArray())
            variants.append(QString::number(v.GetInt64()));
        out.append(QString::number((*document)["primary"].GetInt64()) + QStringLiteral(": ") + variants.join(u' '));
    }
    return out;
}

// Sets only the id and the name; a test that needs artwork or a TMDB id adds it afterwards.
Movie movie(std::int64_t id, const QString &name)
{
    Movie m;
    m.streamId = id;
    m.name = name;
    return m;
}

// Series carry their id in seriesId while movies and channels use streamId, so describe() is
// handed the accessor instead of naming a field.
const auto movieId = [](const Movie &m) { return m.streamId; };
const auto seriesId = [](const Series &s) { return s.seriesId; };
const auto channelId = [](const StreamItem &c) { return c.streamId; };

} // namespace

// Qt Test calls each slot ending in _data before the test of the same name, then runs that test
// once per row.
class CanonicalGroupsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A small catalog with the real hazards: arrival order, saga numbers, aliases, TMDB ids,
    // artwork to merge, backups, scoped channel keys and EPG ids.
    void fixtureCatalog_data()
    {
        // The kind is also the file stem: "movies" reads movies.jsonl and movies.expected.jsonl. A
        // new kind needs its own branch in the test, since whatever is neither movies nor series
        // is read as live channels.
        QTest::addColumn<QString>("kind");
        QTest::addRow("movies") << "movies";
        QTest::addRow("series") << "series";
        QTest::addRow("live") << "live";
    }
    void fixtureCatalog()
    {
        QFETCH(QString, kind);
        const CatalogProfilePreferences prefs;
        QStringList actual;
        if (kind == QLatin1String("movies"))
            actual = describe(canonicalMovieGroups(readRecords<Movie>(kind + ".jsonl"), prefs), movieId);
        else if (kind == QLatin1String("series"))
            actual = describe(canonicalSeriesGroups(readRecords<Series>(kind + ".jsonl"), prefs), seriesId);
        else
            actual = describe(canonicalLiveGroups(readRecords<StreamItem>(kind + ".jsonl"), prefs), channelId);
        // Whole lists are compared, so the order of the groups counts too.
        QCOMPARE(actual, expected(kind + ".expected.jsonl"));
    }

    void fixtureMerges()
    {
        const CatalogProfilePreferences prefs;
        const QList<Movie> movies = readRecords<Movie>(QStringLiteral("movies.jsonl"));
        const auto groups = canonicalMovieGroups(movies, prefs);
        // Looks the group up by its best-ranked variant. If the ranking changes and 109 is no
        // longer in front, the lookup finds nothing even though the group still exists.
        const auto heat = std::find_if(
            groups.begin(), groups.end(), [](const auto &g) { return g.variants.front().streamId == 109; });
        // A failed QVERIFY leaves the test here, before the end iterator could be dereferenced.
        QVERIFY(heat != groups.end());
        // Blank poster, "NULL" passed over, spaces trimmed; TMDB id 0 replaced in the primary only.
        QCOMPARE(heat->primary.streamIcon, QStringLiteral("heat.jpg"));
        QCOMPARE(heat->primary.backdrop, QStringLiteral("b.jpg"));
        QCOMPARE(heat->primary.tmdbId, 77);
        // The merge works on a copy: the first variant keeps its own id and its poster of three
        // spaces, while the primary built from it shows 77 and "heat.jpg".
        QVERIFY(heat->variants.front().tmdbId != 77);
        QCOMPARE(heat->variants.front().streamIcon, QStringLiteral("   "));
        QCOMPARE(heat->primary.name, heat->variants.front().name);

        const auto series = canonicalSeriesGroups(readRecords<Series>(QStringLiteral("series.jsonl")), prefs);
        const auto bad = std::find_if(
            series.begin(), series.end(), [](const auto &g) { return g.variants.front().seriesId == 205; });
        QVERIFY(bad != series.end());
        // Series follow the same rules, with the cover in place of the poster.
        QCOMPARE(bad->primary.cover, QStringLiteral("bb.jpg"));
        QCOMPARE(bad->primary.tmdbId, 1396);

        // Channels get no merge, even when a later copy has the logo.
        const auto live = canonicalLiveGroups(readRecords<StreamItem>(QStringLiteral("live.jsonl")), prefs);
        QCOMPARE(live.front().primary, live.front().variants.front());
        QCOMPARE(live.front().primary.streamIcon, std::nullopt);
    }

    void emptyAndSingle()
    {
        const CatalogProfilePreferences prefs;
        QVERIFY(canonicalMovieGroups({}, prefs).isEmpty());
        QVERIFY(canonicalMovies({}, prefs).isEmpty());
        QVERIFY(canonicalSeriesGroups({}, prefs).isEmpty());
        QVERIFY(canonicalSeries({}, prefs).isEmpty());
        QVERIFY(canonicalLiveGroups({}, prefs).isEmpty());
        QVERIFY(canonicalLiveStreams({}, prefs).isEmpty());

        Movie lone = movie(1, QStringLiteral("Alone"));
        // With no second copy to borrow from, the blank poster must survive as " ", neither
        // trimmed nor cleared, so that the primary equals its input.
        lone.streamIcon = QStringLiteral(" ");
        const auto groups = canonicalMovieGroups({lone}, prefs);
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups[0].primary, lone);
        QCOMPARE(groups[0].variants, QList<Movie> {lone});
    }

    void groupsFollowEarliestMember()
    {
        const CatalogProfilePreferences prefs;
        // Movies 1 and 3 share a group. It comes before Brazil because its earliest member arrived
        // first, although movie 3, which arrived last, represents it.
        const QList<Movie> movies {movie(1, QStringLiteral("Alien")), movie(2, QStringLiteral("Brazil")),
            movie(3, QStringLiteral("Alien FHD"))};
        const auto primaries = canonicalMovies(movies, prefs);
        QCOMPARE(primaries.size(), 2);
        QCOMPARE(primaries[0].streamId, 3); // the FHD copy ranks first
        QCOMPARE(primaries[1].streamId, 2);
    }

    void mergeRules_data()
    {
        QTest::addColumn<QStringList>("posters"); // "-" for none, in variant order
        QTest::addColumn<QString>("poster"); // "-" for none
        // Trimming applies to borrowed values only; a usable poster of the movie's own keeps its
        // spaces.
        QTest::addRow("own poster kept untrimmed") << QStringList {" own.jpg ", "other.jpg"} << " own.jpg ";
        QTest::addRow("blank replaced, trimmed") << QStringList {"  ", " next.jpg "} << "next.jpg";
        QTest::addRow("null in any case passed over") << QStringList {"-", "nUlL", "last.jpg"} << "last.jpg";
        // When no copy has a usable poster the primary keeps its own value, so "" stays "" here
        // and a missing poster stays missing in the next row.
        QTest::addRow("nothing to take") << QStringList {"", "null", "-"} << "";
        QTest::addRow("nothing at all") << QStringList {"-", "-"} << "-";
    }
    void mergeRules()
    {
        QFETCH(QStringList, posters);
        QFETCH(QString, poster);
        QList<Movie> variants;
        QList<Series> seriesVariants;
        for (qsizetype i = 0; i < posters.size(); ++i) {
            Movie m = movie(i + 1, QStringLiteral("Same"));
            Series s;
            s.seriesId = i + 1;
            // The marker leaves the fields unset, which is a different case from the empty text of
            // the "nothing to take" row.
            if (posters[i] != QLatin1String("-")) {
                m.streamIcon = posters[i];
                m.backdrop = posters[i];
                s.cover = posters[i];
            }
            variants.append(m);
            seriesVariants.append(s);
        }
        const auto want = poster == QLatin1String("-") ? std::nullopt : std::optional<QString>(poster);
        // The merge is called directly, without grouping or ranking, so the first copy is the base
        // and the rest are tried in list order.
        const Movie merged = _movieWithBestArtwork(variants.front(), variants);
        QCOMPARE(merged.streamIcon, want);
        QCOMPARE(merged.backdrop, want);
        QCOMPARE(_seriesWithBestArtwork(seriesVariants.front(), seriesVariants).cover, want);
    }

    void tmdbMerge_data()
    {
        QTest::addColumn<QList<int>>("ids"); // -1 for none
        QTest::addColumn<int>("merged"); // -1 for none
        QTest::addRow("own id kept") << QList<int> {5, 9} << 5;
        QTest::addRow("zero replaced by first valid") << QList<int> {0, -1, 77} << 77;
        // The first copy has no id, since -1 is the marker, and the second really stores -3. Both
        // are passed over and 8 is taken.
        QTest::addRow("negative counts as none") << QList<int> {-1, -3, 8} << 8;
        QTest::addRow("own zero kept when nothing better") << QList<int> {0, -1} << 0;
        QTest::addRow("none stays none") << QList<int> {-1, -1} << -1;
    }
    void tmdbMerge()
    {
        QFETCH(QList<int>, ids);
        QFETCH(int, merged);
        QList<Movie> variants;
        for (const int id : ids) {
            Movie m = movie(variants.size() + 1, QStringLiteral("Same"));
            // Only -1 means unset; 0 and -3 are stored, so the rows can test ids that are present
            // but unusable.
            if (id != -1)
                m.tmdbId = id;
            variants.append(m);
        }
        const auto result = _movieWithBestArtwork(variants.front(), variants).tmdbId;
        QCOMPARE(result, merged == -1 ? std::nullopt : std::optional<std::int64_t>(merged));
    }

    void sameInputSameGroups()
    {
        CatalogProfilePreferences prefs;
        prefs.preferredLanguages = {QStringLiteral("fr-FR")};
        const QList<Movie> movies = readRecords<Movie>(QStringLiteral("movies.jsonl"));
        // This shows only that two runs agree; the fixture tests say what the groups should be.
        QCOMPARE(canonicalMovieGroups(movies, prefs), canonicalMovieGroups(movies, prefs));
        const QList<StreamItem> channels = readRecords<StreamItem>(QStringLiteral("live.jsonl"));
        QCOMPARE(canonicalLiveStreams(channels, prefs), canonicalLiveStreams(channels, prefs));
    }

    void preferencesChangeOnlyTheOrder()
    {
        // The same members, whatever the profile; only the primary changes.
        const QList<StreamItem> channels = readRecords<StreamItem>(QStringLiteral("live.jsonl"));
        CatalogProfilePreferences english;
        CatalogProfilePreferences best;
        // The quality preference is the only difference between the two profiles; the other one
        // keeps its defaults.
        best.qualityPreference = CatalogQualityPreference::best;
        const auto a = canonicalLiveGroups(channels, english);
        const auto b = canonicalLiveGroups(channels, best);
        QCOMPARE(a.size(), b.size());
        // Groups are compared by position, so the profile must leave the order of the groups
        // unchanged as well as their members.
        for (qsizetype i = 0; i < a.size(); ++i) {
            // A text such as "106: 106 105" splits into "106:", "106" and "105". Dropping the
            // first piece leaves the members, and sorting them removes the ranking, which may
            // differ.
            auto idsA = describe(QList<CanonicalCatalogGroup<StreamItem>> {a[i]}, channelId).front().split(u' ');
            auto idsB = describe(QList<CanonicalCatalogGroup<StreamItem>> {b[i]}, channelId).front().split(u' ');
            idsA.removeFirst();
            idsB.removeFirst();
            std::sort(idsA.begin(), idsA.end());
            std::sort(idsB.begin(), idsB.end());
            QCOMPARE(idsA, idsB);
        }
        QCOMPARE(b.front().primary.streamId, 304); // 4K first under "best", backup or not
    }
};

// The main function creates an application object without a GUI. The .moc include after it is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(CanonicalGroupsTest)
#include "tst_canonical_groups.moc"
