/*
 * Checks how a person's film and television credits are matched to catalog entries. The first test
 * gives the matcher prepared entries with a key, id and year and compares the ids it returns; the
 * second runs the asynchronous function on whole catalog records and checks which come back and in
 * what order. Movies and series are matched in separate lists throughout.
 */
#include "core/media/person/person_catalog.h"
#include "test_support.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Television credits keep their title and date under other keys than films do, so the type decides
// both. Without a date the key is left out altogether rather than set to an empty text.
QVariantMap credit(const QString &type, const QString &title, const QString &date = QString())
{
    QVariantMap map {{QStringLiteral("media_type"), type}};
    map.insert(type == u"tv" ? QStringLiteral("name") : QStringLiteral("title"), title);
    if (!date.isEmpty())
        map.insert(type == u"tv" ? QStringLiteral("first_air_date") : QStringLiteral("release_date"), date);
    return map;
}

PersonCatalogEntry entry(const QString &k, std::int64_t id, const QString &year = QString())
{
    // An empty text becomes "no year", which the matcher has to tell apart from a year that
    // differs.
    return {k, id, year.isEmpty() ? std::nullopt : std::optional<QString>(year)};
}

std::shared_ptr<const QList<PersonCatalogEntry>> list(const QList<PersonCatalogEntry> &entries)
{
    return std::make_shared<const QList<PersonCatalogEntry>>(entries);
}

} // namespace

class PersonCatalogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matching_data()
    {
        QTest::addColumn<QList<QVariantMap>>("credits");
        QTest::addColumn<QList<std::int64_t>>("movies");
        QTest::addColumn<QList<std::int64_t>>("series");
        // The credit is from 1995 and entry 1 from 1990, yet equal keys are enough. Entry 2 has
        // the same key but is not returned, because one credit takes one entry.
        QTest::addRow("key match whatever the years") << QList<QVariantMap> {credit("movie", "Heat", "1995-12-15")}
                                                      << QList<std::int64_t> {1} << QList<std::int64_t> {};
        QTest::addRow("no date: title alone")
            << QList<QVariantMap> {credit("movie", "Heat Wave")} << QList<std::int64_t> {3} << QList<std::int64_t> {};
        // "Heat Waves" is close to the key "heat wave", but the keys differ and so do the years,
        // 2011 and 1990, so the near miss is refused.
        QTest::addRow("different key and year") << QList<QVariantMap> {credit("movie", "Heat Waves", "2011-01-01")}
                                                << QList<std::int64_t> {} << QList<std::int64_t> {};
        QTest::addRow("other media types ignored") << QList<QVariantMap> {credit("person", "Heat"), credit("", "Heat")}
                                                   << QList<std::int64_t> {} << QList<std::int64_t> {};
        // Two entries have the key "heat". The first two credits take ids 1 and 2, and the third
        // finds none left and adds nothing, so no id is repeated.
        QTest::addRow("one film credited twice takes two copies")
            << QList<QVariantMap> {credit("movie", "Heat"), credit("movie", "Heat"), credit("movie", "Heat")}
            << QList<std::int64_t> {1, 2} << QList<std::int64_t> {};
        // The entry's key has an extra "x", so this match rests on the looser title comparison and
        // not on equal keys.
        QTest::addRow("'the' first: every entry") << QList<QVariantMap> {credit("movie", "The Last Station Returns")}
                                                  << QList<std::int64_t> {4} << QList<std::int64_t> {};
        // The film credit "Dark" finds no film of that name and must not fall back on the series
        // with the same title.
        QTest::addRow("series") << QList<QVariantMap> {credit("tv", "Dark", "2017-12-01"), credit("movie", "Dark")}
                                << QList<std::int64_t> {} << QList<std::int64_t> {30};
        QTest::addRow("no match") << QList<QVariantMap> {credit("movie", "Zyqxor")} << QList<std::int64_t> {}
                                  << QList<std::int64_t> {};
    }
    void matching()
    {
        QFETCH(QList<QVariantMap>, credits);
        QFETCH(QList<std::int64_t>, movies);
        QFETCH(QList<std::int64_t>, series);
        PersonCatalogMatchInput input {credits,
            list({entry("heat", 1, "1990"), entry("heat", 2), entry("heat wave", 3, "1990"),
                entry("the last station returns x", 4, "2001")}),
            list({entry("dark", 30, "2017")})};
        const auto ids = matchCreditsToStreamIds(input);
        QCOMPARE(ids.movieStreamIds, movies);
        QCOMPARE(ids.seriesStreamIds, series);
    }

    void asyncMatchReturnsRecordsInCreditOrder()
    {
        Movie a;
        a.streamId = 10;
        a.name = QStringLiteral("FR | Heat (1995)");
        Movie b;
        b.streamId = 11;
        b.name = QStringLiteral("Alien");
        Series s;
        s.seriesId = 40;
        s.name = QStringLiteral("Dark");
        const auto result = runTask(matchCatalogToPersonCreditsAsync(
            {a, b}, {s}, {credit("movie", "Alien"), credit("tv", "Dark"), credit("movie", "Heat", "1995-01-01")}));
        // The value is read through a pointer-like access below, so success has to be checked
        // first.
        QVERIFY(result.ok());
        QCOMPARE(result.value->movies.size(), 2);
        // The catalog lists 10 before 11, but the credits name Alien first, so 11 leads. Heat is
        // found although its catalog name carries a language prefix and a year.
        QCOMPARE(result.value->movies.at(0).streamId, 11);
        QCOMPARE(result.value->movies.at(1).streamId, 10);
        QCOMPARE(result.value->series.size(), 1);
    }
};

QTEST_GUILESS_MAIN(PersonCatalogTest)
#include "tst_person_catalog.moc"
