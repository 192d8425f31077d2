/*
 * Tests movie matching from its smallest steps up to the final partition. Words and numbers are
 * read first, then combined into a movie identity of comparison title, year, match keys, bucket
 * keys, content tokens and ordinals; two identities are checked for compatibility, and a whole
 * list is split into groups. Movies are written as short "name;year;tmdb id" texts, where the
 * later parts may be left out, and partitions as texts of list positions. Several rows depend on
 * arrival order, so the order inside each list is part of the test.
 */
#include "core/catalog/grouping/movie_grouping.h"

#include <QtTest>

#include "catalog_test_records.h"

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// A null pointer means no value, while "" gives a value that is present but empty. The year tests
// rely on that difference.
std::optional<QString> opt(const char *text)
{
    return text ? std::optional<QString>(QString::fromUtf8(text)) : std::nullopt;
}

} // namespace

class MovieGroupingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An ordinal is returned as text, not as a number, and a word that is no ordinal gives no
    // value.
    void ordinalValue_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("value"); // "-" for none
        QTest::addRow("french suffix") << "1er"
                                       << "1";
        QTest::addRow("english suffix") << "3rd"
                                        << "3";
        // Only the suffix is ever removed, so "02" and "2" remain different values.
        QTest::addRow("leading zero kept") << "02"
                                           << "02";
        QTest::addRow("two digits and e") << "12e"
                                          << "12";
        QTest::addRow("accented suffix") << "2ème"
                                         << "2";
        // Three digits or more are refused, which keeps years and titles such as "104" from being
        // read as sequel numbers.
        QTest::addRow("three digits") << "104"
                                      << "-";
        QTest::addRow("year") << "2019"
                              << "-";
        QTest::addRow("unknown suffix") << "1a"
                                        << "-";
        QTest::addRow("roman") << "iv"
                               << "4";
        QTest::addRow("roman ten") << "x"
                                   << "10";
        // Roman numerals are looked up in a table rather than computed, so "x" gives 10 but "xi"
        // gives nothing.
        QTest::addRow("roman outside the table") << "xi"
                                                 << "-";
        QTest::addRow("ordinal word") << "second"
                                      << "2";
        QTest::addRow("accented ordinal word") << "première"
                                               << "1";
        QTest::addRow("portuguese") << "quinto"
                                    << "5";
        QTest::addRow("plain word") << "rocky"
                                    << "-";
    }
    void ordinalValue()
    {
        QFETCH(QString, word);
        QFETCH(QString, value);
        // The marker stands in for a missing value, so a single text column covers both outcomes.
        QCOMPARE(_ordinalValue(word).value_or(QStringLiteral("-")), value);
    }

    void year4_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<std::optional<QString>>("year");
        QTest::addRow("none") << opt(nullptr) << opt(nullptr);
        QTest::addRow("too short") << opt("199") << opt(nullptr);
        // The year is searched anywhere in the text without regard to word boundaries, so the last
        // four digits of 12019 are accepted.
        QTest::addRow("inside a longer number") << opt("12019") << opt("2019");
        QTest::addRow("date") << opt("2019-05-01") << opt("2019");
        QTest::addRow("spaces around") << opt("  1984 ") << opt("1984");
        QTest::addRow("outside 19xx and 20xx") << opt("1899") << opt(nullptr);
        // Six characters long as given, but only two once trimmed; the length is judged after
        // trimming.
        QTest::addRow("short after trimming") << opt("  99  ") << opt(nullptr);
        QTest::addRow("within words") << opt("released 2005") << opt("2005");
    }
    void year4()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(std::optional<QString>, year);
        QCOMPARE(_year4(text), year);
    }

    // Critical ordinals are the numbers that tell parts of a series apart, labelled with where
    // they were found. The relaxed key is the title with a loose saga number removed, so copies
    // with and without it can meet.
    void ordinalsAndRelaxedKey_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("critical");
        QTest::addColumn<QString>("relaxed");
        QTest::addRow("sequel number") << "rocky 2" << QStringList {"tail:2"} << "rocky 2";
        QTest::addRow("no number") << "rocky" << QStringList {} << "rocky";
        QTest::addRow("volume") << "kill bill volume 1" << QStringList {"volume:1"} << "kill bill volume 1";
        // "vol" and "volume" give the same kind of ordinal, but the relaxed key keeps the word as
        // it was written.
        QTest::addRow("vol") << "kill bill vol 2" << QStringList {"volume:2"} << "kill bill vol 2";
        // In this title of six words the final number is not taken as a sequel mark, and with
        // nothing after it the relaxed key keeps it as well.
        QTest::addRow("last of more than four words")
            << "the lord of the rings 2" << QStringList {} << "the lord of the rings 2";
        // The 4 has significant words on both sides and no marker, so it is not critical and the
        // relaxed key drops it.
        QTest::addRow("loose saga number dropped")
            << "star wars 4 un nouvel espoir" << QStringList {} << "star wars un nouvel espoir";
        // With the marker "episode" the same number becomes critical and must stay in the relaxed
        // key.
        QTest::addRow("episode marker keeps the number")
            << "star wars episode 4 un nouvel espoir" << QStringList {"episode:4"}
            << "star wars episode 4 un nouvel espoir";
        // Here the number comes before its marker with a suffix word between them; "2 eme partie"
        // still gives "part:2".
        QTest::addRow("marker after suffix word")
            << "2 eme partie du film" << QStringList {"part:2"} << "2 eme partie du film";
        QTest::addRow("no significant word before")
            << "a b 3 grand voyage final" << QStringList {} << "a b 3 grand voyage final";
        // "chambre" and "secrets" are the two significant words that allow the 2 to be dropped;
        // articles do not count.
        QTest::addRow("two significant words needed after")
            << "harry potter 2 la chambre des secrets" << QStringList {} << "harry potter la chambre des secrets";
        QTest::addRow("roman first word") << "x company" << QStringList {} << "x company";
        QTest::addRow("number alone") << "24" << QStringList {"tail:24"} << "24";
        // The numeral is compared as 1, but the relaxed key keeps the "i" of the title.
        QTest::addRow("roman tail") << "rocky i" << QStringList {"tail:1"} << "rocky i";
    }
    void ordinalsAndRelaxedKey()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, critical);
        QFETCH(QString, relaxed);
        QCOMPARE(_criticalMovieOrdinals(title), critical);
        QCOMPARE(_relaxedMovieTitleKey(title), relaxed);
    }

    // Text in parentheses counts as another title when it has at least two words, not all of them
    // stop words, and is neither a year nor a numbered section.
    void aliasParenthetical_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("alias");
        QTest::addRow("other title") << "The Professional" << true;
        QTest::addRow("year") << "1984" << false;
        QTest::addRow("numbered section") << "Part 2" << false;
        QTest::addRow("single word") << "Extended" << false;
        QTest::addRow("only stop words") << "The And" << false;
        // Two numbers pass, since they are two words and match none of the exclusions.
        QTest::addRow("numbers") << "12 24" << true;
        QTest::addRow("blank") << "  " << false;
    }
    void aliasParenthetical()
    {
        QFETCH(QString, text);
        QFETCH(bool, alias);
        QCOMPARE(_isMovieAliasParenthetical(text), alias);
    }

    void aliasSplitKeepsOtherParentheses()
    {
        const QString raw = QStringLiteral("Léon (The Professional) (1994) (Director's Cut)");
        QCOMPARE(_movieParentheticalAliases(raw), QStringList({"The Professional", "Director's Cut"}));
        // Each alias is replaced by one space and the spaces around it stay, which gives three
        // before the year and two at the end. The year is no alias and keeps its parentheses.
        QCOMPARE(_movieTitleWithoutAliasParentheticals(raw), QStringLiteral("Léon   (1994)  "));
        // An opening parenthesis with no closing one after it ends the search.
        QCOMPARE(
            _movieTitleWithoutAliasParentheticals(QStringLiteral("Heat (Long Cut")), QStringLiteral("Heat (Long Cut"));
    }

    void identityWorkedExamples_data()
    {
        QTest::addColumn<QString>("movie");
        QTest::addColumn<QString>("comparisonTitle");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QStringList>("matchKeys");
        QTest::addColumn<QStringList>("bucketKeys");
        QTest::addColumn<QStringList>("contentTokens");
        QTest::addColumn<QStringList>("criticalOrdinals");
        // The two match keys are the full title and the relaxed one. Both lead to the same bucket,
        // made of the first three significant words: "star wars nouvel", without the 4 and "un".
        QTest::addRow("saga number") << "Star Wars 4 Un nouvel espoir;1977"
                                     << "star wars 4 un nouvel espoir"
                                     << "1977"
                                     << QStringList {"star wars 4 un nouvel espoir", "star wars un nouvel espoir"}
                                     << QStringList {"star wars nouvel"}
                                     << QStringList {"espoir", "nouvel", "star", "wars"} << QStringList {};
        QTest::addRow("volume") << "Kill Bill Volume 1"
                                << "kill bill volume 1"
                                << "" << QStringList {"kill bill volume 1"} << QStringList {"kill bill volume"}
                                << QStringList {"bill", "kill", "volume"} << QStringList {"volume:1"};
        // Words starting with l or d also appear without that letter, as if it were an elided
        // article. The bucket still takes three tokens, so "iaisons" fills the second place.
        QTest::addRow("elided articles") << "Les liaisons dangereuses"
                                         << "les liaisons dangereuses"
                                         << "" << QStringList {"les liaisons dangereuses"}
                                         << QStringList {"liaisons iaisons dangereuses"}
                                         << QStringList {"angereuses", "dangereuses", "iaisons", "liaisons"}
                                         << QStringList {};
        // An alias yields three match keys: the title, the title with the alias, and the alias
        // alone. Each has its own bucket, so a movie listed under either name can be found.
        QTest::addRow("alias") << "Léon (The Professional)"
                               << "léon"
                               << "" << QStringList {"léon", "léon the professional", "the professional"}
                               << QStringList {"léon", "léon professional", "professional"}
                               << QStringList {"léon", "professional"} << QStringList {};
        // The 1984 in the name beats the 2021 of the year field.
        QTest::addRow("year from the name wins")
            << "Dune (1984);2021"
            << "dune"
            << "1984" << QStringList {"dune"} << QStringList {"dune"} << QStringList {"dune"} << QStringList {};
        // A name made only of noise leaves no keys, so nothing can match this movie by title.
        QTest::addRow("nothing left") << "HD"
                                      << ""
                                      << "" << QStringList {} << QStringList {} << QStringList {} << QStringList {};
    }
    void identityWorkedExamples()
    {
        QFETCH(QString, movie);
        QFETCH(QString, comparisonTitle);
        QFETCH(QString, year);
        QFETCH(QStringList, matchKeys);
        QFETCH(QStringList, bucketKeys);
        QFETCH(QStringList, contentTokens);
        QFETCH(QStringList, criticalOrdinals);
        const MovieIdentity id = _movieIdentity(movieFrom(movie, 1));
        QCOMPARE(id.comparisonTitle, comparisonTitle);
        // A missing year is compared as empty text, which is how the rows write it.
        QCOMPARE(id.year.value_or(QString()), year);
        QCOMPARE(id.matchKeys, matchKeys);
        QCOMPARE(id.bucketKeys, bucketKeys);
        QCOMPARE(id.contentTokens, contentTokens);
        QCOMPARE(id.criticalOrdinals, criticalOrdinals);
        // keyOrdinals runs parallel to matchKeys, one entry per key, so the two lists must keep
        // the same length.
        QCOMPARE(id.keyOrdinals.size(), matchKeys.size());
    }

    void identityYearSources_data()
    {
        QTest::addColumn<std::optional<QString>>("year");
        QTest::addColumn<std::optional<QString>>("releaseDate");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::addRow("release date when no year") << opt(nullptr) << opt("2010-07-16") << opt("2010");
        QTest::addRow("year before release date") << opt("2009") << opt("2010-07-16") << opt("2009");
        // An empty year text is present: the release date is not consulted.
        QTest::addRow("empty year hides release date") << opt("") << opt("2010-07-16") << opt(nullptr);
    }
    void identityYearSources()
    {
        QFETCH(std::optional<QString>, year);
        QFETCH(std::optional<QString>, releaseDate);
        QFETCH(std::optional<QString>, expected);
        // The name holds no year, so only the two fields can supply one.
        Movie m = movieFrom(QStringLiteral("Inception"), 1);
        m.year = year;
        m.releaseDate = releaseDate;
        QCOMPARE(_movieIdentity(m).year, expected);
    }

    // In the expected text a semicolon separates groups and a space separates members; the numbers
    // are list positions counted from 0. "0 2;1" puts the first and third movie together and the
    // second alone.
    void grouping_data()
    {
        QTest::addColumn<QStringList>("movies");
        QTest::addColumn<QString>("groups");
        QTest::addRow("same tmdb, different names") << QStringList {"Alpha;;5", "Beta Gamma;;5"} << "0 1";
        QTest::addRow("equal names, different tmdb") << QStringList {"Heat;;1", "Heat;;2"} << "0;1";
        // The third copy joins although its id 2 clashes with the id 1 of the second: the first
        // copy, which has no id, accepts it.
        QTest::addRow("first compatible member") << QStringList {"Heat", "Heat;;1", "Heat;;2"} << "0 1 2";
        QTest::addRow("tmdb 0 and below count as none") << QStringList {"Heat;;0", "Heat;;-3", "Heat;;8"} << "0 1 2";
        QTest::addRow("years clash") << QStringList {"Heat;1995", "Heat;1986"} << "0;1";
        QTest::addRow("sequel") << QStringList {"Rocky", "Rocky 2", "Rocky 2 FHD"} << "0;1 2";
        // "Rocky 1" and "Rocky" stay apart on a one-word title. The next two rows show what
        // changes that: a shared year, or a second word in the title.
        QTest::addRow("lone trailing one without year") << QStringList {"Rocky 1", "Rocky"} << "0;1";
        QTest::addRow("lone trailing one with a year") << QStringList {"Rocky 1 (1976)", "Rocky (1976)"} << "0 1";
        QTest::addRow("lone trailing one, two words") << QStringList {"Kill Bill 1", "Kill Bill"} << "0 1";
        QTest::addRow("volumes") << QStringList {"Kill Bill Volume 1", "Kill Bill Volume 2", "Kill Bill Volume 1 VF"}
                                 << "0 2;1";
        // "vol" and "volume" give different buckets: these two are never compared.
        QTest::addRow("vol and volume") << QStringList {"Kill Bill Volume 1", "Kill Bill Vol. 1"} << "0;1";
        QTest::addRow("long title ending in a number")
            << QStringList {"The Lord of the Rings", "The Lord of the Rings 2"} << "0 1";
        QTest::addRow("relaxed key") << QStringList {"Star Wars 4 Un nouvel espoir", "Star Wars Un nouvel espoir"}
                                     << "0 1";
        QTest::addRow("alias") << QStringList {"Léon (The Professional)", "The Professional"} << "0 1";
        QTest::addRow("alias, reverse order") << QStringList {"The Professional", "Léon (The Professional)"} << "0 1";
        // The undated copy takes in the first dated one, and from then on 2021 no longer fits that
        // group. In the next row the two dated copies come first, so the undated one joins the
        // earlier of them.
        QTest::addRow("arrival order: plain first") << QStringList {"Dune", "Dune (1984)", "Dune (2021)"} << "0 1;2";
        QTest::addRow("arrival order: plain last") << QStringList {"Dune (1984)", "Dune (2021)", "Dune"} << "0 2;1";
        QTest::addRow("provider noise") << QStringList {"FR | Inception (2010) 1080p", "|EN| Inception 4K HEVC",
            "Inception - 2010 [MULTI]", "Interstellar (2014)"}
                                        << "0 1 2;3";
        // Two movies without a title are never joined by name, not even when both are called "HD".
        // An equal TMDB id still joins the last two.
        QTest::addRow("empty titles stay apart") << QStringList {"HD", "HD", "4K;;3", "SD;;3"} << "0;1;2 3";
        // The longer title holds every word of the shorter one, so the shared content words are
        // enough.
        QTest::addRow("content overlap") << QStringList {"Mission Impossible Dead Reckoning Partie Un",
            "Mission Impossible Dead Reckoning"}
                                         << "0 1";
        // Groups are listed by their earliest member, and "Aliens" is not taken for a copy of
        // "Alien".
        QTest::addRow("interleaved") << QStringList {"Heat", "Alien", "Heat 4K", "Aliens", "Alien FHD"} << "0 2;1 4;3";
    }
    void grouping()
    {
        QFETCH(QStringList, movies);
        QFETCH(QString, groups);
        QList<Movie> list;
        // Movie ids start at 1 while the partition counts from 0, so the expected numbers are not
        // movie ids.
        for (qsizetype i = 0; i < movies.size(); ++i)
            list.append(movieFrom(movies[i], i + 1));
        QCOMPARE(partitionText(_movieGroupPartition(list)), groups);
    }

    void compatibilityIsOrdered()
    {
        // The grouped identity comes first: a year clash is checked before the titles, and
        // two TMDB ids decide alone.
        const MovieIdentity heat95 = _movieIdentity(movieFrom(QStringLiteral("Heat;1995;10"), 1));
        const MovieIdentity other = _movieIdentity(movieFrom(QStringLiteral("Totally Different;1980;10"), 2));
        // Both carry id 10, which outweighs different titles and years fifteen years apart.
        QVERIFY(_movieIdentitiesCompatible(heat95, other));
        const MovieIdentity heat86 = _movieIdentity(movieFrom(QStringLiteral("Heat;1986"), 3));
        // The second movie has no id, so the ids cannot decide and the clash of 1995 with 1986
        // does.
        QVERIFY(!_movieIdentitiesCompatible(heat95, heat86));
        // A missing year never clashes with a known one.
        QVERIFY(_movieYearsCompatible(std::nullopt, QStringLiteral("1986")));
    }

    void sameInputSameGroups()
    {
        QList<Movie> list;
        // The list mixes undated, dated and numbered copies, where arrival order matters, and
        // checks only that a second run gives the same partition.
        const QStringList names {"Dune", "Dune (1984)", "Heat", "Dune (2021)", "Heat 2", "Heat;;4"};
        for (qsizetype i = 0; i < names.size(); ++i)
            list.append(movieFrom(names[i], i + 1));
        QCOMPARE(_movieGroupPartition(list), _movieGroupPartition(list));
    }
};

QTEST_GUILESS_MAIN(MovieGroupingTest)
#include "tst_movie_grouping.moc"
