/*
 * Checks how series records are sorted into groups of one show, from the helper functions up to
 * the finished partition. The first tests pin down the parts: the short-token veto, the bucket
 * keys and content tokens of an identity, the aliases in parentheses, the year. The grouping test
 * then feeds whole lists through _seriesGroupPartition and compares the result as text. Most tests
 * are table-driven: a slot ending in _data fills the rows, and Qt Test runs the slot of the same
 * name once for each row, so the columns and the QFETCH names and types must agree.
 */
#include "core/catalog/grouping/series_grouping.h"

#include <QtTest>

#include "catalog_test_records.h"

using namespace orvanel;
using namespace orvanel::testing;

class SeriesGroupingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shortTokenVeto_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("vetoed");
        QTest::addRow("different numbers") << "room 104"
                                           << "room 222" << true;
        // A single letter on one side only is enough for a veto: "x company" against "company".
        QTest::addRow("leading single letter") << "x company"
                                               << "company" << true;
        // Both sides hold the numbers 9, 1 and 1. Single digits must not count as single letters,
        // and the extra words "lone star" raise no veto by themselves.
        QTest::addRow("same numbers, digit is no letter") << "9 1 1"
                                                          << "9 1 1 lone star" << false;
        // "us" has two letters, so it is no single-letter token and the pair passes.
        QTest::addRow("no numbers") << "the office"
                                    << "the office us" << false;
        QTest::addRow("number on one side only") << "prison break"
                                                 << "prison break 2" << true;
        QTest::addRow("same leading letter") << "x company"
                                             << "x company uk" << false;
    }
    void shortTokenVeto()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, vetoed);
        QCOMPARE(_seriesFuzzyShortTokensVetoed(a, b), vetoed);
        // The veto must not depend on which name comes first, so each row is also run with its
        // arguments swapped.
        QCOMPARE(_seriesFuzzyShortTokensVetoed(b, a), vetoed);
    }

    void keysAndTokens_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("bucketKeys");
        QTest::addColumn<QStringList>("contentTokens");
        // "of" drops out, leaving two tokens and therefore a single bucket key.
        QTest::addRow("one window") << "Game of Thrones" << QStringList {"game thrones"}
                                    << QStringList {"game", "thrones"};
        // "liaisons" also yields the variant "iaisons", which takes a place of its own. That makes
        // three entries, hence one key of three words and one of two. Bucket keys keep the order
        // of the name, while content tokens come sorted, without "les" and without the variant.
        QTest::addRow("token variants count in the window")
            << "Les liaisons dangereuses" << QStringList {"liaisons iaisons dangereuses", "liaisons iaisons"}
            << QStringList {"dangereuses", "liaisons"};
        QTest::addRow("number counts twice") << "24" << QStringList {"24 24"} << QStringList {"24"};
        QTest::addRow("single token") << "Dark" << QStringList {"dark"} << QStringList {"dark"};
        // Bucket keys are not folded; content tokens are.
        QTest::addRow("accents") << "Les Misérables" << QStringList {"misérables"} << QStringList {"miserables"};
        // The bucket key keeps the ligature, but the content token spells it out as "coeur".
        QTest::addRow("ligature") << "Cœur de pirate" << QStringList {"cœur pirate"} << QStringList {"coeur", "pirate"};
    }
    void keysAndTokens()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, bucketKeys);
        QFETCH(QStringList, contentTokens);
        const MovieIdentity id = _seriesIdentity(seriesFrom(name, 1));
        QCOMPARE(id.bucketKeys, bucketKeys);
        QCOMPARE(id.contentTokens, contentTokens);
        // None of these names gives an ordinal, not even the bare number "24".
        QVERIFY(id.keyOrdinals.isEmpty());
    }

    void aliasNeedsALetter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("seriesAliases");
        QTest::addColumn<QStringList>("movieAliases");
        // The two helpers differ here: "12 24" has no letter, so it is no alias for a series, yet
        // the movie helper accepts it.
        QTest::addRow("numbers") << "Show (12 24)" << QStringList {} << QStringList {"12 24"};
        QTest::addRow("words") << "La casa de papel (Money Heist)" << QStringList {"Money Heist"}
                               << QStringList {"Money Heist"};
        QTest::addRow("year") << "Dark (2017)" << QStringList {} << QStringList {};
    }
    void aliasNeedsALetter()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, seriesAliases);
        QFETCH(QStringList, movieAliases);
        QCOMPARE(_seriesParentheticalAliases(name), seriesAliases);
        QCOMPARE(_movieParentheticalAliases(name), movieAliases);
    }

    void yearIgnoresReleaseDate()
    {
        Series s = seriesFrom(QStringLiteral("Dark"), 1);
        s.releaseDate = QStringLiteral("2017-12-01");
        // A release date alone leaves the identity without a year; only the year field, set next,
        // supplies one.
        QCOMPARE(_seriesIdentity(s).year, std::nullopt);
        s.year = QStringLiteral("2017");
        QCOMPARE(_seriesIdentity(s).year, QStringLiteral("2017"));
    }

    void grouping_data()
    {
        // An entry reads "name;year;tmdb id", with later fields left out or empty. In the expected
        // text, groups are parted by ";" and hold positions in the list counted from 0, so "0 2;1"
        // puts the first and third entries together.
        QTest::addColumn<QStringList>("series");
        QTest::addColumn<QString>("groups");
        QTest::addRow("veto stops the fuzzy steps") << QStringList {"X Company", "Company"} << "0;1";
        // This is the pair of the row above, now with the shared id 7: an equal TMDB id must win
        // over the veto.
        QTest::addRow("tmdb joins what the veto keeps apart") << QStringList {"X Company;;7", "Company;;7"} << "0 1";
        QTest::addRow("sequel number") << QStringList {"Prison Break", "Prison Break 2"} << "0;1";
        QTest::addRow("lone number") << QStringList {"24", "24 Legacy"} << "0;1";
        // The bucket keys "misérables" and "miserables" differ, so the two stay apart although
        // their folded content tokens are equal.
        QTest::addRow("accents file under other buckets") << QStringList {"Les Misérables", "Les Miserables"} << "0;1";
        QTest::addRow("same name, own years") << QStringList {"Dark;2017", "Dark;2018", "Dark;2017"} << "0 2;1";
        QTest::addRow("same name, own tmdb ids") << QStringList {"Dark;;1", "Dark;;2"} << "0;1";
        // The year stands only in the name here, and it still has to keep the two shows apart.
        QTest::addRow("parenthesised years clash") << QStringList {"Dark (2017)", "Dark (2018)"} << "0;1";
        QTest::addRow("word order, fuzzy") << QStringList {"The Walking Dead", "Walking Dead, The"} << "0 1";
        // The veto alone would let "9 1 1" and "9 1 1 lone star" through, as shortTokenVeto shows,
        // so the grouping needs more than that check to keep them apart. Differing punctuation and
        // the quality tag must not split entries 0 and 2.
        QTest::addRow("digits-only title keys itself")
            << QStringList {"9-1-1", "9 1 1 Lone Star", "9.1.1 FHD"} << "0 2;1";
        QTest::addRow("alias") << QStringList {"La casa de papel (Money Heist)", "Money Heist"} << "0 1";
        // Language prefixes, a year, a quality tag and a language suffix must all be ignored for
        // the first three names to meet.
        QTest::addRow("provider noise") << QStringList {"FR | Breaking Bad (2008)", "|EN| Breaking Bad 4K",
            "Breaking Bad VOSTFR", "Better Call Saul"}
                                        << "0 1 2;3";
    }
    void grouping()
    {
        QFETCH(QStringList, series);
        QFETCH(QString, groups);
        QList<Series> list;
        for (qsizetype i = 0; i < series.size(); ++i)
            list.append(seriesFrom(series[i], i + 1));
        QCOMPARE(partitionText(_seriesGroupPartition(list)), groups);
    }

    void contentTokensJaccard()
    {
        // The tokens are given in alphabetical order, the order in which keysAndTokens expects an
        // identity to hold them.
        const QStringList a {"alpha", "beta", "delta", "gamma"};
        QVERIFY(!_seriesContentTokensCompatible(a, {"alpha", "beta", "gamma"})); // 3/4 < 0.82
        QVERIFY(_seriesContentTokensCompatible(a, a));
        QVERIFY(!_seriesContentTokensCompatible({"alpha", "beta"}, {"alpha", "beta"})); // fewer than 3
        // Each ligature becomes two letters. The capital É comes back unchanged, so callers must
        // lower the case first if they want it folded.
        QCOMPARE(_foldDiacritics(QStringLiteral("àâäéèêëïîôùûüÿçœæ É")), QStringLiteral("aaaeeeeiiouuuycoeae É"));
    }
};

QTEST_GUILESS_MAIN(SeriesGroupingTest)
#include "tst_series_grouping.moc"
