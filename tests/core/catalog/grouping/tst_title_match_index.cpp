/*
 * Checks how a title key and an optional year are looked up in an index built from movies or
 * series. The tests follow the roads a lookup can take: an exact key, then candidates that share a
 * word or the year, then a scan of all entries. Their catalogs are built so that each road would
 * give a different id, which makes the returned id show which road was taken. Further tests cover
 * large candidate sets and repeated series ids.
 */
#include "core/catalog/grouping/title_match_index.h"

#include <QtTest>

using namespace orvanel;

namespace {

Movie movie(std::int64_t id, const QString &name, std::optional<QString> year = std::nullopt)
{
    Movie m;
    m.streamId = id;
    m.name = name;
    m.year = std::move(year);
    return m;
}

// Only a null pointer means "no year"; an empty text would give a present but empty value.
std::optional<QString> opt(const char *text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

// Turns a miss into -1, which no test movie uses as its id, so hits and misses share one
// comparison.
std::int64_t idOf(const std::optional<Movie> &m)
{
    return m ? m->streamId : -1;
}

// One movie sharing the word "kingdom" with the query and matching it without a year, many
// fillers sharing only that word, and one movie of the asked year at the end.
QList<Movie> kingdomCatalog(int fillers)
{
    // Movie 1 has no year and so cannot clash with the one asked for. Standing first, it wins
    // whenever list order decides. Filler ids start at 100 and never meet ids 1 and 2.
    QList<Movie> out {movie(1, QStringLiteral("Nightwatch Kingdom X"))};
    for (int i = 0; i < fillers; ++i)
        out.append(movie(100 + i, QStringLiteral("Kingdom Filler %1").arg(i), QStringLiteral("2001")));
    out.append(movie(2, QStringLiteral("Nightwatch Kingdom Y"), QStringLiteral("2005-03-01")));
    return out;
}

} // namespace

class TitleMatchIndexTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roads_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<std::optional<QString>>("year");
        QTest::addColumn<qint64>("id"); // -1 for none
        QTest::addRow("empty key") << "" << opt(nullptr) << qint64(-1);
        // Movies 2 and 3 both clean to "the matrix"; the earlier one must be returned.
        QTest::addRow("exact hit, first of equal keys") << "the matrix" << opt(nullptr) << qint64(2);
        // Movie 2 is from 1999, yet asking for 2005 still finds it, because an exact key is not
        // checked against the year.
        QTest::addRow("exact hit ignores the year") << "the matrix" << opt("2005") << qint64(2);
        // The swapped words rule out an exact hit, so the shared word "matrix" has to lead to the
        // movie. On this road the year counts: 1999 agrees, and 2005 in the next row does not.
        QTest::addRow("word candidate") << "matrix the" << opt("1999") << qint64(2);
        QTest::addRow("years clash everywhere") << "matrix the" << opt("2005") << qint64(-1);
        // The extra "x" means no indexed word equals the query, so only the scan can find a close
        // title. It meets movie 4 before movie 6.
        QTest::addRow("full scan without a shared word") << "supercalifragilisticx" << opt(nullptr) << qint64(4);
        // Same query, but 2010 makes movie 6 a candidate, and candidates are tried before the scan
        // would reach movie 4. Its year comes from the name, as the field is unset.
        QTest::addRow("year widens the candidates") << "supercalifragilisticx" << opt("2010") << qint64(6);
        QTest::addRow("full scan, only stop words shared") << "and of the" << opt(nullptr) << qint64(7);
        QTest::addRow("nothing") << "unrelated words" << opt(nullptr) << qint64(-1);
    }
    void roads()
    {
        QFETCH(QString, key);
        QFETCH(std::optional<QString>, year);
        QFETCH(qint64, id);
        // Besides the titles the rows ask for, movie 5 carries the two-digit year "19", which
        // building the index has to cope with.
        const auto index = CatalogMovieTitleMatchIndex::fromMovies({
            movie(1, QStringLiteral("HD")), // cleans to nothing: never indexed
            movie(2, QStringLiteral("The Matrix"), QStringLiteral("1999")),
            movie(3, QStringLiteral("FR | The Matrix (1999) 4K")),
            movie(4, QStringLiteral("Supercalifragilistic")),
            movie(5, QStringLiteral("Heat"), QStringLiteral("19")),
            movie(6, QStringLiteral("Supercalifragilistic 2010")),
            movie(7, QStringLiteral("The Of And")),
        });
        // Seven movies go in and six remain, because "HD" leaves no key.
        QCOMPARE(index.size(), 6);
        QCOMPARE(idOf(index.findMatch(key, year)), id);
    }

    void yearNarrowsAboveSixHundredCandidates_data()
    {
        QTest::addColumn<int>("fillers");
        QTest::addColumn<std::optional<QString>>("year");
        QTest::addColumn<qint64>("id");
        QTest::addRow("no year: word order") << 700 << opt(nullptr) << qint64(1);
        // 702 candidates: only those of 2005 stay; movie 1 could still match in the full scan.
        QTest::addRow("narrowed to the year") << 700 << opt("2005-03-01") << qint64(2);
        // With 12 candidates there is no narrowing: those of the year are added to the rest, so
        // movie 1 stays in and wins by its place.
        QTest::addRow("few candidates: the year widens") << 10 << opt("2005-03-01") << qint64(1);
    }
    void yearNarrowsAboveSixHundredCandidates()
    {
        QFETCH(int, fillers);
        QFETCH(std::optional<QString>, year);
        QFETCH(qint64, id);
        const auto index = CatalogMovieTitleMatchIndex::fromMovies(kingdomCatalog(fillers));
        // The key lacks the final "X" or "Y" of both titles, so it is no exact hit and the
        // candidates must decide.
        QCOMPARE(idOf(index.findMatch(QStringLiteral("nightwatch kingdom"), year)), id);
    }

    void seriesIndexReplacesEntriesOfOneId()
    {
        Series first;
        first.seriesId = 7;
        first.name = QStringLiteral("Supercalifragilistic Show");
        // Copying keeps id 7, so the index receives two differently named entries for one series,
        // with another series between them.
        Series second = first;
        second.name = QStringLiteral("Supercalifragilistic Shows");
        Series other;
        other.seriesId = 8;
        other.name = QStringLiteral("Other");
        const auto index = CatalogSeriesTitleMatchIndex::fromSeries({first, other, second});
        // Both copies of id 7 match; the later one took the earlier one's place among the candidates.
        QCOMPARE(index.findMatch(QStringLiteral("supercalifragilistic sho"), std::nullopt)->name, second.name);
        QCOMPARE(index.findMatch(QStringLiteral("other"), std::nullopt)->seriesId, 8);
        QVERIFY(!index.findMatch(QStringLiteral("missing"), std::nullopt));
    }
};

QTEST_GUILESS_MAIN(TitleMatchIndexTest)
#include "tst_title_match_index.moc"
