/*
 * Checks, on plain values and without network or database, how an AI suggestion becomes a catalog
 * hit: title keys are built, a label is chosen by those keys, and the hits of several suggestions
 * are put in order. The _data slots fill tables that Qt Test feeds row by row to the slot of the
 * same name, so a new case is usually a new row. No state passes between rows; the helpers build
 * small records whose names derive from their ids.
 */
#include "core/ai_search/ai_catalog_matcher.h"

#include <QtTest>

using namespace orvanel;

namespace {
AiSuggestion suggestion(const QString &title, const QString &originalTitle, int year)
{
    return AiSuggestion {AiSuggestionKind::movie, title, originalTitle, year};
}

Movie movie(std::int64_t id)
{
    Movie m;
    m.streamId = id;
    m.name = QStringLiteral("movie %1").arg(id);
    return m;
}

Series series(std::int64_t id)
{
    Series s;
    s.seriesId = id;
    s.name = QStringLiteral("series %1").arg(id);
    return s;
}

// "m7" / "s7": a movie or a series hit of that id.
QString describe(const AiSearchHit &hit)
{
    if (const auto *m = std::get_if<AiMovieHit>(&hit))
        return QStringLiteral("m%1").arg(m->movie.streamId);
    return QStringLiteral("s%1").arg(std::get<AiSeriesHit>(hit).series.seriesId);
}
} // namespace

class AiCatalogMatcherTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lookupKeys_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("originalTitle");
        QTest::addColumn<QStringList>("keys");
        QTest::addRow("same comparison key: one key") << "Heat"
                                                      << "HEAT!" << QStringList {"heat"};
        QTest::addRow("two titles, title first") << "The Quiet Hour" << QString::fromUtf8("L'Heure tranquille")
                                                 << QStringList {"the quiet hour", "l heure tranquille"};
        // The title reduces to heat once (1995) is dropped, which equals the key of the original
        // title, so a single key remains.
        QTest::addRow("year and tags are no part of the key") << "Heat (1995)"
                                                              << "Heat" << QStringList {"heat"};
        QTest::addRow("empty key skipped") << "!!!"
                                           << "Heat" << QStringList {"heat"};
    }

    void lookupKeys()
    {
        QFETCH(QString, title);
        QFETCH(QString, originalTitle);
        QFETCH(QStringList, keys);
        QCOMPARE(aiSuggestionLookupKeys(suggestion(title, originalTitle, 1995)), keys);
    }

    void looseKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("loose");
        QTest::addRow("blanks dropped, accents folded")
            << QString::fromUtf8("les misérables") << QStringLiteral("lesmiserables");
        QTest::addRow("ligatures and letters outside the key set")
            << QString::fromUtf8("œuvre æon señor ã") << QStringLiteral("oeuvreaeonsenora");
        // The input is expected in lower case already: É and Ñ pass through unchanged and only the
        // blank goes.
        QTest::addRow("capitals are not folded") << QString::fromUtf8("Éclair Ñ") << QString::fromUtf8("ÉclairÑ");
        // The emoji and the script letter each take two UTF-16 units; dropping or changing one of
        // them would leave a broken string, while é next to them must still fold.
        QTest::addRow("a surrogate pair is kept whole") << QString::fromUtf8("a 😀 é 𝒜") << QString::fromUtf8("a😀e𝒜");
    }

    void looseKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, loose);
        QCOMPARE(aiLooseTitleKey(key), loose);
    }

    void match_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("originalTitle");
        QTest::addColumn<int>("year");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("expected"); // -1: no match

        QTest::addRow("exact key") << "Heat"
                                   << "Heat" << 1995 << QStringList {"Heat 2 (2020)", "Heat (1995)"} << 1;
        QTest::addRow("exact on the original title")
            << "The Quiet Hour"
            << "L'Heure tranquille" << 2020 << QStringList {"L Heure Tranquille"} << 0;
        // Label 0 equals the title only after the accent is folded, label 1 as it stands. The
        // exact pass therefore has to cover the whole list before a loose match may win.
        QTest::addRow("a later exact key beats an earlier loose one")
            << QString::fromUtf8("Amélie") << QString::fromUtf8("Amélie") << 2001
            << QStringList {"Amelie", QString::fromUtf8("Amélie")} << 1;
        QTest::addRow("loose key: blanks and accents") << "Spider-Man"
                                                       << "Spider-Man" << 2002 << QStringList {"Spiderman"} << 0;
        // Label 0 would pass as whole words with the right year, yet label 1 equals the title once
        // accents are folded, and that closer form wins despite its later place.
        QTest::addRow("loose beats an earlier whole-words match")
            << QString::fromUtf8("Les Misérables") << QString::fromUtf8("Les Misérables") << 2012
            << QStringList {QString::fromUtf8("Les Misérables Live (2012)"), "Les Miserables"} << 1;
        QTest::addRow("first of two loose matches")
            << "Spider-Man"
            << "Spider-Man" << 2002 << QStringList {"Spiderman", "SPIDERMAN"} << 0;
        QTest::addRow("whole words with the year") << "Dune"
                                                   << "Dune" << 2021 << QStringList {"Dune Part One (2021)"} << 0;
        // Extra words in a label are tolerated only when its year confirms the film; here nothing
        // tells Dune from another title starting with that word.
        QTest::addRow("whole words without a year in the label")
            << "Dune"
            << "Dune" << 2021 << QStringList {"Dune Part One"} << -1;
        QTest::addRow("whole words, other year") << "Dune"
                                                 << "Dune" << 2021 << QStringList {"Dune Part One (1984)"} << -1;
        QTest::addRow("whole words only at word edges") << "Dune"
                                                        << "Dune" << 2021 << QStringList {"Dunes of Mars (2021)"} << -1;
        // Word and year both fit, so only the length refuses it: her has 3 characters, while dune
        // with 4 is accepted above.
        QTest::addRow("3-character key never matches as words")
            << "Her"
            << "Her" << 2013 << QStringList {"Her Story (2013)"} << -1;
        // II and 2 are both read as instalment 2, and the rest, sky harbour, agrees; the two rows
        // below show that the year and the number are both required.
        QTest::addRow("instalment: II against 2 with the year")
            << "Sky Harbour II"
            << "Sky Harbour II" << 2019 << QStringList {"Sky Harbour 2 (2019)"} << 0;
        QTest::addRow("instalment without the year in the label")
            << "Sky Harbour II"
            << "Sky Harbour II" << 2019 << QStringList {"Sky Harbour 2"} << -1;
        QTest::addRow("instalment, other number")
            << "Sky Harbour II"
            << "Sky Harbour II" << 2019 << QStringList {"Sky Harbour 3 (2019)"} << -1;
        QTest::addRow("instalment after a marker word")
            << "Saga Chapter 3"
            << "Saga Chapter 3" << 2020 << QStringList {"Saga III (2020)"} << 0;
        QTest::addRow("a marker word alone is no franchise")
            << "Part 2"
            << "Part 2" << 2019 << QStringList {"Part II (2019)"} << -1;
        QTest::addRow("a two-letter franchise is too short") << "Up 2"
                                                             << "Up 2" << 2019 << QStringList {"Up II (2019)"} << -1;
        // Both sides say story, 31 and 2020, so the refusal comes from the upper bound on
        // instalment numbers.
        QTest::addRow("no instalment above 30") << "Story 31"
                                                << "Story 31" << 2020 << QStringList {"Story Chapter 31 (2020)"} << -1;
        // XXI is not read as 21 and the match fails; the next row shows XX, the last numeral that
        // is read, matching 20.
        QTest::addRow("roman numerals stop at xx") << "Story XXI"
                                                   << "Story XXI" << 2020 << QStringList {"Story 21 (2020)"} << -1;
        QTest::addRow("roman xx is 20") << "Story XX"
                                        << "Story XX" << 2020 << QStringList {"Story 20 (2020)"} << 0;
        // The DE prefix is outside the preferred fr and en that match() passes, so label 0 is
        // passed over and the plain label at 1 is taken.
        QTest::addRow("a foreign-tagged candidate is skipped even on an exact key")
            << "Heat"
            << "Heat" << 1995 << QStringList {"DE | Heat", "Heat"} << 1;
        QTest::addRow("only foreign candidates") << "Heat"
                                                 << "Heat" << 1995 << QStringList {"DE | Heat"} << -1;
        QTest::addRow("no candidates") << "Heat"
                                       << "Heat" << 1995 << QStringList {} << -1;
    }

    void match()
    {
        QFETCH(QString, title);
        QFETCH(QString, originalTitle);
        QFETCH(int, year);
        QFETCH(QStringList, labels);
        QFETCH(int, expected);
        const QStringList preferred {QStringLiteral("fr"), QStringLiteral("en")};
        const auto index = matchAiSuggestion(suggestion(title, originalTitle, year), labels, preferred);
        QCOMPARE(index ? int(*index) : -1, expected);

        // The typed forms read each record's name and return that record.
        QList<Movie> movies;
        for (qsizetype i = 0; i < labels.size(); ++i) {
            // Ids start at 1, so streamId - 1 below gives back the label's index and can be
            // compared with the same expected column.
            movies.append(movie(i + 1));
            movies.last().name = labels.at(i);
        }
        const auto found = matchAiSuggestion(suggestion(title, originalTitle, year), movies, preferred);
        QCOMPARE(found ? int(found->streamId) - 1 : -1, expected);
    }

    void ordered_data()
    {
        QTest::addColumn<QStringList>("hitsBySuggestion"); // "" where the suggestion found nothing
        QTest::addColumn<int>("modelCount");
        QTest::addColumn<QStringList>("hits");
        QTest::addColumn<int>("keptFromModel");
        QTest::addRow("no hits") << QStringList {"", ""} << 2 << QStringList {} << 0;
        // Places 0 and 1 belong to the model and both hold m7, which counts once; s7 at place 2
        // comes after modelCount and adds nothing to the kept number.
        QTest::addRow("two suggestions on one movie: one hit at the first place")
            << QStringList {"m7", "m7", "s7"} << 2 << QStringList {"m7", "s7"} << 1;
        // s3 and m3 share a number but not a kind, so both stay. The second s3 is dropped, leaving
        // 3 hits from 4 suggestions.
        QTest::addRow("movies and series counted apart")
            << QStringList {"s3", "m3", "s3", "m4"} << 4 << QStringList {"s3", "m3", "m4"} << 3;
        // The model's two places hold nothing and m1, so 1 is kept. Of the completions, m2 and s9
        // are added and the repeated m1 is dropped.
        QTest::addRow("completions after the model's suggestions")
            << QStringList {"", "m1", "m2", "m1", "s9"} << 2 << QStringList {"m1", "m2", "s9"} << 1;
    }

    void ordered()
    {
        QFETCH(QStringList, hitsBySuggestion);
        QFETCH(int, modelCount);
        QFETCH(QStringList, hits);
        QFETCH(int, keptFromModel);
        // Keyed by the suggestion's place; a place without a hit has no entry, which is why the
        // total count is passed separately to orderedAiSearchHits.
        QMap<qsizetype, AiSearchHit> map;
        for (qsizetype i = 0; i < hitsBySuggestion.size(); ++i) {
            const QString &code = hitsBySuggestion.at(i);
            if (code.isEmpty())
                continue;
            const std::int64_t id = code.mid(1).toLongLong();
            if (code.startsWith(u'm'))
                map.insert(i, AiMovieHit {movie(id)});
            else
                map.insert(i, AiSeriesHit {series(id)});
        }
        const AiCrossingResult result = orderedAiSearchHits(hitsBySuggestion.size(), map, modelCount);
        QStringList described;
        for (const AiSearchHit &hit : result.hits)
            described.append(describe(hit));
        QCOMPARE(described, hits);
        QCOMPARE(result.keptFromModel, keptFromModel);
    }
};

QTEST_GUILESS_MAIN(AiCatalogMatcherTest)
#include "tst_ai_catalog_matcher.moc"
