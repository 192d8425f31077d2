/*
 * Tests the rules behind genre rails and viewing history on the discovery page: mapping free text
 * to a genre family, naming and ranking families, scoring rails, dropping near-duplicates,
 * spreading titles across rails and condensing history into a comparable snapshot. Most tests are
 * tables of plain values fed to one function. The family lookup keeps a memo and a resolve counter
 * per thread, so the memo test measures differences and uses texts that the other tables do not
 * contain.
 */
#include "core/catalog/discovery/discovery_genre.h"
#include "whole_number_cases.h"

#include <QThread>
#include <QtTest>

using namespace orvanel;

namespace {
// Both ends are included, so range(1, 8) holds eight ids; a start above the end gives an empty
// list.
QList<int> range(int from, int to)
{
    QList<int> out;
    for (int i = from; i <= to; ++i)
        out.append(i);
    return out;
}
QSet<int> rangeSet(int from, int to)
{
    // Kept in a variable because both iterators must come from the same list.
    const auto list = range(from, to);
    return QSet<int>(list.begin(), list.end());
}
// Builds one raw history record. The fields are QVariants so that tests can pass a number as text
// or as a real, as stored data may hold it.
QVariantMap entry(const QVariant &type, const QVariant &id, const QVariant &name, const QVariant &progress,
    const QVariant &timestamp = 1)
{
    return {{QStringLiteral("type"), type}, {QStringLiteral("id"), id}, {QStringLiteral("name"), name},
        {QStringLiteral("progress"), progress}, {QStringLiteral("timestamp"), timestamp}};
}
} // namespace

class GenreFamiliesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Covers three kinds of rule: which family wins when a text names two, how accents and
    // punctuation are read, and which texts must stay without a family.
    void familyKey_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key"); // empty: no family
        QTest::addRow("action & aventure") << QStringLiteral("Action & Aventure") << QStringLiteral("action");
        QTest::addRow("films d'action") << QStringLiteral("Films d'action") << QStringLiteral("action");
        QTest::addRow("adventure alone") << QStringLiteral("Adventure") << QStringLiteral("action");
        // Two families are named here and comedy wins over drama; in the next row romance wins
        // over drama too.
        QTest::addRow("comedie dramatique") << QStringLiteral("Comédie dramatique") << QStringLiteral("comedy");
        QTest::addRow("drame romantique") << QStringLiteral("Drame romantique") << QStringLiteral("romance");
        QTest::addRow("sci-fi & fantasy") << QStringLiteral("Sci-Fi & Fantasy") << QStringLiteral("science_fiction");
        QTest::addRow("k-drama") << QStringLiteral("K-Drama") << QStringLiteral("drama");
        QTest::addRow("tele-realite") << QStringLiteral("Télé-réalité") << QStringLiteral("reality");
        QTest::addRow("kids") << QStringLiteral("Kids") << QStringLiteral("family");
        QTest::addRow("SF whole word") << QStringLiteral("SF") << QStringLiteral("science_fiction");
        QTest::addRow("SF inside a category") << QStringLiteral("FR | SF 2023") << QStringLiteral("science_fiction");
        // Short aliases count only as whole words: "SF" matches between separators but not inside
        // "SFX", just as "war" must not match inside "Warcraft".
        QTest::addRow("SFX") << QStringLiteral("SFX") << QString();
        QTest::addRow("alias inside a word") << QStringLiteral("Warcraft") << QString();
        QTest::addRow("netflix") << QStringLiteral("Netflix") << QString();
        QTest::addRow("disney+") << QStringLiteral("Disney+") << QString();
        QTest::addRow("apple tv+") << QStringLiteral("Apple TV+") << QString();
        QTest::addRow("nouveautes") << QStringLiteral("Nouveautés") << QString();
        QTest::addRow("tv") << QStringLiteral("TV") << QString();
        QTest::addRow("category id") << QStringLiteral("1234") << QString();
        QTest::addRow("amazon prime video") << QStringLiteral("Amazon Prime Video") << QString();
        QTest::addRow("blank") << QStringLiteral("  ") << QString();
    }
    void familyKey()
    {
        QFETCH(QString, text);
        QFETCH(QString, key);
        const auto got = discoveryGenreFamilyKey(text);
        // A missing family is turned into an empty string, so the table can express it without a
        // separate column.
        QCOMPARE(got.value_or(QString()), key);
        // The memo answers the same on the second ask.
        QCOMPARE(discoveryGenreFamilyKey(text).value_or(QString()), key);
    }

    void memoResolvesEachTextOnce()
    {
        // The counter already includes lookups made by earlier tests on this thread, so only the
        // difference is meaningful.
        const int before = discovery_genre_internal::resolveCountOnThisThread();
        QCOMPARE(discoveryGenreFamilyKey(QStringLiteral("Thriller psychologique")), QStringLiteral("thriller"));
        QCOMPARE(discoveryGenreFamilyKey(QStringLiteral("Thriller psychologique")), QStringLiteral("thriller"));
        QVERIFY(!discoveryGenreFamilyKey(QStringLiteral("Zzz nothing")));
        QVERIFY(!discoveryGenreFamilyKey(QStringLiteral("Zzz nothing")));
        // Four lookups cost two resolves, which shows that a text without a family is remembered
        // as well as one with a match.
        QCOMPARE(discovery_genre_internal::resolveCountOnThisThread() - before, 2);

        // Another thread starts with its own memo and finds the same families.
        std::optional<QString> onPool;
        int poolResolves = 0;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            onPool = discoveryGenreFamilyKey(QStringLiteral("Thriller psychologique"));
            // Read inside the new thread because the counter belongs to the calling thread. It
            // starts at 0 there, so the absolute value can be compared.
            poolResolves = discovery_genre_internal::resolveCountOnThisThread();
        }));
        thread->start();
        // Waiting for the thread to end makes its writes to onPool and poolResolves visible here
        // before they are read.
        QVERIFY(thread->wait(5000));
        QCOMPARE(onPool, QStringLiteral("thriller"));
        QCOMPARE(poolResolves, 1);
    }

    void labelsAndRanks()
    {
        QCOMPARE(discoveryGenreLabel(QStringLiteral("science_fiction"), QStringLiteral("fr-FR")),
            QStringLiteral("Science-fiction"));
        QCOMPARE(discoveryGenreLabel(QStringLiteral("science_fiction"), QStringLiteral("en-US")),
            QStringLiteral("Science Fiction"));
        // Spanish has no label of its own in this case and gets the English one.
        QCOMPARE(discoveryGenreLabel(QStringLiteral("science_fiction"), QStringLiteral("es-ES")),
            QStringLiteral("Science Fiction"));
        // "adventure" is an alias of the action family, so it takes that family's label, and the
        // locale is matched in upper case and without a region. The rank check below resolves the
        // alias the same way.
        QCOMPARE(discoveryGenreLabel(QStringLiteral("adventure"), QStringLiteral("FR")), QStringLiteral("Action"));
        // A key outside the table is returned unchanged as its label and ranks last with 999.
        QCOMPARE(discoveryGenreLabel(QStringLiteral("cooking"), QStringLiteral("fr")), QStringLiteral("cooking"));
        QCOMPARE(discoveryGenreEditorialRank(QStringLiteral("reality"), DiscoveryContentKind::movie), 40);
        QCOMPARE(discoveryGenreEditorialRank(QStringLiteral("reality"), DiscoveryContentKind::series), 15);
        QCOMPARE(discoveryGenreEditorialRank(QStringLiteral("adventure"), DiscoveryContentKind::series), 2);
        QCOMPARE(discoveryGenreEditorialRank(QStringLiteral("cooking"), DiscoveryContentKind::movie), 999);
    }

    void railPriority_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("score");
        QTest::addColumn<double>("priority");
        // The priority adds three parts. The score gives 0.5 * 120 = 60, the editorial rank of
        // action gives 181, and 30 titles at 0.35 each give 10.5, for 251.5 in total.
        QTest::addRow("30 action movies") << 30 << QStringLiteral("action") << 0.5 << 251.5;
        // 200 titles count as 80, and 80 * 0.35 = 28, so a huge category cannot outweigh the other
        // parts by size alone.
        QTest::addRow("count stops at 80") << 200 << QStringLiteral("action") << 0.5 << 60.0 + 181 + 28;
        // Rank 999 adds nothing and takes nothing away, leaving only 10 * 0.35 = 3.5.
        QTest::addRow("outside the table") << 10 << QStringLiteral("cooking") << 0.0 << 3.5;
        QTest::addRow("rank part clamped at 0") << 0 << QStringLiteral("talk") << 1.0 << 120.0;
    }
    void railPriority()
    {
        QFETCH(int, count);
        QFETCH(QString, key);
        QFETCH(double, score);
        QFETCH(double, priority);
        QCOMPARE(discoveryGenreRailPriority(count, key, DiscoveryContentKind::movie, score), priority);
    }

    void duplicateRail_data()
    {
        QTest::addColumn<QList<int>>("candidate");
        QTest::addColumn<QList<QSet<int>>>("accepted");
        QTest::addColumn<bool>("duplicate");
        // Only the first 12 candidate ids are compared: 1 to 8 and 100 to 103. All 8 ids of the
        // accepted rail are among them, so the rail is a duplicate.
        QTest::addRow("8 of 8") << (range(1, 8) + range(100, 110)) << QList<QSet<int>> {rangeSet(1, 8)} << true;
        // The ids 9 to 12 are shared, which is 4 of the accepted rail's 10 and too few.
        QTest::addRow("4 of 10") << range(1, 12) << QList<QSet<int>> {rangeSet(9, 18)} << false;
        // The first 12 entries hold just the ids 1 to 4, and 5 and 6 lie past the limit. All four
        // are in the accepted rail, yet so small an overlap does not make a duplicate.
        QTest::addRow("only 4 distinct") << QList<int> {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 5, 6}
                                         << QList<QSet<int>> {rangeSet(1, 4)} << false;
        // An empty accepted rail never matches and does not end the search; the match is found in
        // a later one.
        QTest::addRow("second accepted rail")
            << range(1, 12) << QList<QSet<int>> {QSet<int> {}, rangeSet(50, 60), rangeSet(1, 8)} << true;
        QTest::addRow("ids past 12 ignored")
            << (range(100, 111) + range(1, 12)) << QList<QSet<int>> {rangeSet(1, 12)} << false;
    }
    void duplicateRail()
    {
        QFETCH(QList<int>, candidate);
        QFETCH(QList<QSet<int>>, accepted);
        QFETCH(bool, duplicate);
        QCOMPARE(duplicatesDiscoveryGenreRail(candidate, accepted), duplicate);
    }

    void spread_data()
    {
        QTest::addColumn<QList<int>>("candidate");
        QTest::addColumn<QSet<int>>("shown");
        QTest::addColumn<QList<int>>("expected");
        // A rail holds at most 18 ids, so 19 to 30 are cut off.
        QTest::addRow("nothing shown") << range(1, 30) << QSet<int> {} << range(1, 18);
        // Ids not yet shown come first in their original order: 6 to 20 give 15, and the shown ids
        // 1, 2 and 3 fill the rail up to 18.
        QTest::addRow("fill with shown") << range(1, 20) << rangeSet(1, 5) << (range(6, 20) + QList<int> {1, 2, 3});
        // Twenty ids are fresh, so 18 of them fill the rail and no shown id is needed.
        QTest::addRow("enough fresh") << range(1, 30) << rangeSet(1, 10) << range(11, 28);
        // A short rail loses nothing; the id already shown just moves to the end.
        QTest::addRow("short rail") << QList<int> {1, 2, 3} << QSet<int> {2} << QList<int> {1, 3, 2};
    }
    void spread()
    {
        QFETCH(QList<int>, candidate);
        QFETCH(QSet<int>, shown);
        QFETCH(QList<int>, expected);
        QCOMPARE(spreadDiscoveryGenreRailIds(candidate, shown), expected);
    }

    void historySnapshot()
    {
        QList<QVariantMap> maps;
        for (int i = 1; i <= 50; ++i)
            maps.append(entry(QStringLiteral("movie"), i, QStringLiteral("Film %1").arg(i), 0.5));
        // The snapshot keeps at most 36 entries, however long the history is.
        QCOMPARE(discoveryHistorySnapshotFromMaps(maps).entries().size(), 36);

        // Three of these eight records survive. The second is the same title as the first once
        // case and the year are ignored, and the first one wins. The others fall to a live type,
        // progress below 0.12, an id of 0 and a blank name. Text numbers are accepted, and the id
        // 9.8 is cut to 9.
        const QList<QVariantMap> mixed = {
            entry(QStringLiteral("movie"), 42, QStringLiteral("  DUNE "), 0.7, 900),
            entry(QStringLiteral("movie"), 43, QStringLiteral("Dune (2021)"), 0.9),
            entry(QStringLiteral("live"), 7, QStringLiteral("News"), 0.9),
            entry(QStringLiteral("movie"), 8, QStringLiteral("Short"), 0.11),
            entry(QStringLiteral("series"), QStringLiteral("12"), QStringLiteral("Edge"), QStringLiteral("0.12")),
            entry(QStringLiteral("series"), 9.8, QStringLiteral("Float id"), 0.95),
            entry(QStringLiteral("series"), 0, QStringLiteral("No id"), 0.95),
            entry(QStringLiteral("movie"), 5, QStringLiteral("   "), 0.95),
        };
        const auto snapshot = discoveryHistorySnapshotFromMaps(mixed);
        // Each part reads type, id and progress bucket: 0.7 falls in bucket 3, 0.12 in bucket 1
        // and 0.95 in bucket 4.
        QCOMPARE(snapshot.signature(), QStringLiteral("movie:42:3|series:12:1|series:9:4"));
        QCOMPARE(snapshot.entries().first().name, QStringLiteral("DUNE"));
        QCOMPARE(snapshot.entries().first().timestamp, 900);

        const auto onlySeries = discoveryHistorySnapshotFromMaps(mixed, QStringLiteral("series"));
        QCOMPARE(onlySeries.signature(), QStringLiteral("series:12:1|series:9:4"));

        // Timestamps and progress within one bucket leave the snapshot equal.
        const QList<QVariantMap> later = {
            entry(QStringLiteral("movie"), 42, QStringLiteral("DUNE"), 0.8, 5000),
        };
        const QList<QVariantMap> earlier = {
            entry(QStringLiteral("movie"), 42, QStringLiteral("DUNE"), 0.66, 10),
        };
        QVERIFY(discoveryHistorySnapshotFromMaps(later) == discoveryHistorySnapshotFromMaps(earlier));
        // 0.92 lies in a higher bucket than 0.8, so the snapshots differ, while 0.66 and 0.8 above
        // share bucket 3.
        const QList<QVariantMap> finished = {entry(QStringLiteral("movie"), 42, QStringLiteral("DUNE"), 0.92)};
        QVERIFY(!(discoveryHistorySnapshotFromMaps(later) == discoveryHistorySnapshotFromMaps(finished)));
    }

    // A real that no whole number holds reads as 0: a timestamp of 0, an id that drops the entry.
    void historySnapshotNumbersPastTheRange_data()
    {
        QTest::addColumn<double>("number");
        QTest::addColumn<qint64>("timestamp");
        // The cases come from a shared table; one without a whole value expects a timestamp of 0.
        for (const testing::WholeNumberCase &c : testing::wholeNumberCases())
            QTest::addRow("%s", c.name) << c.number << c.whole.value_or(0);
    }
    void historySnapshotNumbersPastTheRange()
    {
        QFETCH(double, number);
        QFETCH(qint64, timestamp);
        // As a timestamp the number must not cost the entry, because the id, name and progress are
        // still valid.
        const auto snapshot = discoveryHistorySnapshotFromMaps(
            {entry(QStringLiteral("movie"), 42, QStringLiteral("Dune"), 0.5, number)});
        QCOMPARE(snapshot.entries().size(), 1);
        QCOMPARE(snapshot.entries().first().timestamp, timestamp);
        // The same number used as the id has to drop the entry in each row, whatever timestamp
        // that row expects.
        QVERIFY(discoveryHistorySnapshotFromMaps({entry(QStringLiteral("movie"), number, QStringLiteral("Dune"), 0.5)})
                    .entries()
                    .isEmpty());
    }
};

QTEST_GUILESS_MAIN(GenreFamiliesTest)
#include "tst_genre_families.moc"
