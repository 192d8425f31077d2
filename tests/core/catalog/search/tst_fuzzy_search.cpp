/*
 * Checks fuzzy search from its text helpers up to the complete filter. Texts are normalized first,
 * then a cheap pass scores equality, prefix, containment and shared words; only if that leaves
 * room under the limit does a second pass compute edit distances for a bounded number of typo
 * candidates. The early tests fix the scores of the single stages, and the later ones check
 * ranking, limits, memoizing and the index built on top of them. Normalized texts are kept in a
 * cache that outlives a single test, so init() clears it each time.
 */
#include "core/catalog/search/fuzzy_search.h"

#include <QtTest>

using namespace orvanel;

namespace {

// The id is the position in the source list, so a test can tell after ranking which item came
// back.
struct Title {
    int id = 0;
    QString name;
};

QString nameOf(const Title &t)
{
    return t.name;
}

QList<Title> titles(const QStringList &names)
{
    QList<Title> out;
    for (int i = 0; i < names.size(); ++i)
        out.append(Title {i, names[i]});
    return out;
}

} // namespace

class FuzzySearchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. cacheEmptiesWhenFull()
    // counts entries exactly and relies on starting from zero.
    void init() { _clearNormalizedTextCache(); }

    // Normalizing lower-cases, strips accents, turns runs of punctuation and spaces into one space
    // and trims the ends. Apostrophes, quotes, & and + are kept.
    void normalizeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addRow("accents, year, tag")
            << QString::fromUtf8("  Amélie (2001) - VOSTFR  ") << QStringLiteral("amelie 2001 vostfr");
        QTest::addRow("apostrophe stays") << QString::fromUtf8("L'Été") << QStringLiteral("l'ete");
        QTest::addRow("underscore and slash") << QString::fromUtf8("Ça_va/bien") << QStringLiteral("ca va bien");
        // A text without letters, digits or kept symbols becomes empty, which the filters treat as
        // nothing to search.
        QTest::addRow("only punctuation") << QStringLiteral(" -- ()|[] ") << QString();
        // Two no-break spaces collapse into one plain space, the ideographic space becomes a plain
        // one, and the trailing U+FEFF is trimmed like a space.
        QTest::addRow("no-break and ideographic spaces")
            << QString::fromUtf8("A\u00a0\u00a0B\u3000C\uFEFF") << QStringLiteral("a b c");
        QTest::addRow("symbols stay") << QStringLiteral("Tom & Jerry + \"Co\"")
                                      << QStringLiteral("tom & jerry + \"co\"");
        QTest::addRow("mixed run of punctuation and spaces") << QStringLiteral("a .-. b") << QStringLiteral("a b");
        // These letters are still lower-cased, but not split into oe, ij or ss.
        QTest::addRow("letters outside the table keep their accent")
            << QString::fromUtf8("Œuvre Ĳ ß") << QString::fromUtf8("œuvre ĳ ß");
        QTest::addRow("strokes and carons")
            << QString::fromUtf8("ĐorĐe Šiška Žan") << QStringLiteral("dorde siska zan");
    }

    void normalizeTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(normalize(text), expected);
    }

    // Each letter maps to exactly one letter, so positions in the text stay valid. The size check
    // on the input also catches a source file that was read in the wrong encoding.
    void removeDiacriticsKeepsLength()
    {
        const QString from = QString::fromUtf8("ÀÁÂÃÄÅàáâãäåÈÉÊËèéêëÌÍÎÏìíîïÒÓÔÕÖØòóôõöøÙÚÛÜùúûüÝýÿÑñÇçŠšŽžĐđ");
        QCOMPARE(from.size(), 61);
        QCOMPARE(
            removeDiacritics(from), QStringLiteral("AAAAAAaaaaaaEEEEeeeeIIIIiiiiOOOOOOooooooUUUUuuuuYyyNnCcSsZzDd"));
    }

    // The rows descend through the stages: 1.0 for equal, 0.97 for a prefix, 0.9 for containment,
    // 0.8 when all words occur in another order, and less for a part of them. Both arguments must
    // already be normalized.
    void fastScore_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("score");
        QTest::addRow("equal") << "matrix"
                               << "matrix" << 1.0;
        QTest::addRow("prefix") << "matrix"
                                << "matrix reloaded" << 0.97;
        QTest::addRow("contained") << "matrix"
                                   << "the matrix" << 0.9;
        QTest::addRow("all words, other order") << "star wars empire"
                                                << "empire strikes back star wars" << 0.8;
        // The two partial rows agree with 0.1 + 0.5 * found / total: two of three words give 0.1 +
        // 0.3333 = 0.4333, and four of five give 0.1 + 0.4 = 0.5.
        QTest::addRow("two of three words") << "star wars empire"
                                            << "star wars a new hope" << 0.4333333;
        // One word out of three is too little and scores nothing at all.
        QTest::addRow("one of three words") << "star wars empire"
                                            << "star trek" << 0.0;
        // The cheap pass knows no typos; a misspelled single word is left to the slow score.
        QTest::addRow("single word, not contained") << "matrx"
                                                    << "matrix" << 0.0;
        QTest::addRow("empty text") << "matrix"
                                    << "" << 0.0;
        // One-letter words do not count, so this reordered pair scores 0 although both letters
        // occur in the text.
        QTest::addRow("short words ignored") << "a b"
                                             << "b a" << 0.0;
        QTest::addRow("four of five words") << "aa bb cc dd ee"
                                            << "aa bb cc dd" << 0.5;
    }

    void fastScore()
    {
        QFETCH(QString, query);
        QFETCH(QString, text);
        QFETCH(double, score);
        // The tolerance is needed because 0.4333333 is a rounded form of a repeating fraction.
        QVERIFY2(qAbs(_fastScoreNormalized(query, text) - score) < 1e-6,
            qPrintable(QString::number(_fastScoreNormalized(query, text))));
    }

    // This is a cheap gate in front of the edit distance. A text passes if it contains the query's
    // first three letters, or if its length is close to the query's and it contains the first
    // letter.
    void typoCandidates_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("candidate");
        // "mat" occurs in the text, so the large difference in length does not matter.
        QTest::addRow("first three letters") << "matrx"
                                             << "the matrix reloaded forever" << true;
        // "xyz" does not occur, but 3 and 4 characters are close and the text contains an x.
        QTest::addRow("near length, first letter") << "xyz"
                                                   << "axbc" << true;
        QTest::addRow("near length, no first letter") << "xyz"
                                                      << "abcd" << false;
        // 5 against 28 characters is too far apart, and "mat" is nowhere in the text.
        QTest::addRow("far length, no prefix") << "matrx"
                                               << "a very long title without it" << false;
        QTest::addRow("empty query") << ""
                                     << "abc" << false;
    }

    void typoCandidates()
    {
        QFETCH(QString, query);
        QFETCH(QString, text);
        QFETCH(bool, candidate);
        QCOMPARE(_isPotentialTypoCandidate(query, text), candidate);
    }

    void levenshtein_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("distance");
        QTest::addRow("equal") << "abc"
                               << "abc" << 0;
        // Against an empty text the distance is the length of the other one, here four insertions.
        QTest::addRow("empty") << ""
                               << "abcd" << 4;
        // k becomes s, e becomes i, and a g is added.
        QTest::addRow("kitten") << "kitten"
                                << "sitting" << 3;
        QTest::addRow("insertion") << "matrx"
                                   << "matrix" << 1;
        // The distance works on UTF-16 units. The emoji takes two of them, so removing it costs
        // two edits.
        QTest::addRow("surrogate pair counts twice") << QString::fromUtf8("a😀") << "a" << 2;
    }

    void levenshtein()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, distance);
        QCOMPARE(_levenshtein(a, b), distance);
        // The distance must not depend on the order of its arguments.
        QCOMPARE(_levenshtein(b, a), distance);
    }

    // Scores for texts with typos, again on normalized input. The best value listed, 0.75, stays
    // below the 0.8 and more of the strong matches in the cheap pass, so a corrected typo cannot
    // outrank those.
    void slowScore_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("score");
        // One missing letter takes 0.1 off the 0.75 that the same stage gives an exact match in
        // the next row.
        QTest::addRow("prefix stage") << "matrx"
                                      << "matrix" << 0.65;
        QTest::addRow("prefix stage, exact") << "matrix"
                                             << "matrix" << 0.75;
        // The text even begins with the query, but the prefix stage does not accept it. The word
        // "termix", one edit away, then gives 0.55.
        QTest::addRow("head too far, word stage") << "termi"
                                                  << "termix is long" << 0.55;
        QTest::addRow("word stage") << "matrx"
                                    << "the matrix" << 0.55;
        // Both query words are one letter short of a word in the text, which earns slightly more
        // than a single corrected word.
        QTest::addRow("overlap stage") << "mtrix reloded"
                                       << "the matrix reloaded" << 0.58;
        // Queries of one or two characters score 0 here even against an identical text, since one
        // edit would turn them into almost anything. Equal texts are already found by the cheap
        // pass.
        QTest::addRow("one-character query") << "m"
                                             << "m" << 0.0;
        QTest::addRow("two-character query") << "ma"
                                             << "ma" << 0.0;
        QTest::addRow("too far") << "abcdef"
                                 << "zzzzzzzz" << 0.0;
    }

    void slowScore()
    {
        QFETCH(QString, query);
        QFETCH(QString, text);
        QFETCH(double, score);
        QVERIFY2(qAbs(_slowScoreNormalized(query, text) - score) < 1e-6,
            qPrintable(QString::number(_slowScoreNormalized(query, text))));
    }

    void filterRanksAndCuts()
    {
        // Expected order is Matrix with 1.0, Matrix Reloaded as a prefix match with 0.97, and The
        // Matrix as a containment match with 0.9. Inception and the two blank names drop out.
        const QList<Title> items = titles({"The Matrix", "Matrix", "Matrix Reloaded", "Inception", "   ", ""});
        const auto results = fuzzyFilter(QStringLiteral("MATRIX"), items, nameOf, 10);
        QCOMPARE(results.size(), 3);
        QCOMPARE(results[0].item.id, 1);
        QCOMPARE(results[0].score, 1.0);
        QCOMPARE(results[1].item.id, 2);
        QCOMPARE(results[2].item.id, 0);
        QCOMPARE(fuzzyFilter(QStringLiteral("MATRIX"), items, nameOf, 2).size(), 2);
        // The query normalizes to an empty text, which must match nothing rather than everything.
        QVERIFY(fuzzyFilter(QStringLiteral(" ?!. "), items, nameOf, 10).isEmpty());
    }

    void typoPassOnlyWhenShort()
    {
        const QList<Title> items = titles({"Matrix", "The Matrix", "Mat"});
        // No name contains "matrx", so the cheap pass finds nothing and all three results come
        // from the typo pass.
        const auto typo = fuzzyFilter(QStringLiteral("matrx"), items, nameOf, 10);
        QCOMPARE(typo.size(), 3);
        QCOMPARE(typo[0].item.id, 0);
        QVERIFY(qAbs(typo[0].score - 0.65) < 1e-9);
        // The counter belongs to the most recent search and has to be read before the next one.
        QVERIFY(FuzzyIndex::lastTypoCandidatesScored() > 0);

        // The cheap pass already fills the limit: no edit distance at all.
        const auto full = fuzzyFilter(QStringLiteral("mat"), items, nameOf, 2);
        QCOMPARE(full.size(), 2);
        QCOMPARE(FuzzyIndex::lastTypoCandidatesScored(), 0);

        // A one-character query gets no typo results.
        QVERIFY(fuzzyFilter(QStringLiteral("q"), items, nameOf, 10).isEmpty());
    }

    void typoBudgetTakesTheFirstCandidates()
    {
        QStringList names;
        // None of the 130 names contains "matrix", yet all of them share "mat" with it and qualify
        // as typo candidates. With a limit of 600, only the budget of 120 can cut the results.
        for (int i = 0; i < 130; ++i)
            names << QStringLiteral("matrox %1").arg(i);
        const auto results = fuzzyFilter(QStringLiteral("matrix"), titles(names), nameOf, 600);
        QCOMPARE(FuzzyIndex::lastTypoCandidatesScored(), 120);
        QCOMPARE(results.size(), 120);
        for (const auto &r : results)
            QVERIFY(r.item.id < 120);
    }

    // Only the query is normalized here; the texts must come in normalized. "Matrix" at index 2 is
    // therefore missed, and it is no typo candidate either, because it contains no lower-case m.
    // Result indexes refer to the full input, so the empty text at index 1 still counts.
    void prenormalizedUsesTextsUnchanged()
    {
        const QStringList texts {"matrix", "", "Matrix", "the matrix"};
        const auto results = fuzzyFilterPrenormalized(QStringLiteral("  Matrix "), texts, 10);
        QCOMPARE(results.size(), 2);
        QCOMPARE(results[0], (IndexedScore {0, 1.0}));
        QCOMPARE(results[1], (IndexedScore {3, 0.9}));
        QVERIFY(fuzzyFilterPrenormalized(QStringLiteral("--"), texts, 10).isEmpty());
    }

    void memoizerReturnsTheSameList()
    {
        FuzzySearchMemoizer<Title> memo(nameOf);
        const QList<Title> items = titles({"Matrix", "The Matrix"});
        const auto first = memo.filter(QStringLiteral("Matrix"), items);
        const auto second = memo.filter(QStringLiteral("matrix "), items);
        QCOMPARE(first.size(), 2);
        // Equal data pointers prove that the stored list was handed out again instead of being
        // recomputed. Both spellings normalize to the same query. constData() matters here, since
        // data() on a shared list would detach it.
        QVERIFY(first.constData() == second.constData());

        QList<Title> copy = titles({"Matrix", "The Matrix"});
        // The texts are the same but the list is another one, so the result is computed anew.
        const auto third = memo.filter(QStringLiteral("matrix"), copy);
        QVERIFY(third.constData() != second.constData());
        QCOMPARE(third.size(), 2);

        // Changing the list in place is a new list.
        copy[1].name = QStringLiteral("Other");
        // A stale result would still hold two entries.
        QCOMPARE(memo.filter(QStringLiteral("matrix"), copy).size(), 1);
    }

    void cacheEmptiesWhenFull()
    {
        // Fills the cache with distinct texts exactly up to its limit, which must not yet empty
        // it.
        for (int i = 0; i < kNormalizedTextCacheLimit; ++i)
            _normalizeCached(QStringLiteral("title %1").arg(i));
        QCOMPARE(_normalizedTextCacheSize(), kNormalizedTextCacheLimit);
        _normalizeCached(QStringLiteral("title 5")); // a hit adds nothing
        QCOMPARE(_normalizedTextCacheSize(), kNormalizedTextCacheLimit);
        QCOMPARE(_normalizeCached(QStringLiteral("  New Title ")), QStringLiteral("new title"));
        // A new text beyond the limit clears the whole cache before it is stored, so it is the
        // only entry left.
        QCOMPARE(_normalizedTextCacheSize(), 1);
    }

    void indexMatchesThePlainFilter()
    {
        // The masks only skip work: results equal a plain scan over the same texts.
        QStringList raw;
        // Builds varied but repeatable titles. For i = 1 the letter is b, 7919 % 1000 gives 919
        // and the year is 2001, so the title reads "FR| Titre b 919 (2001) - VOSTFR". Multiples of
        // 3 end in the accented word instead.
        for (int i = 0; i < 3000; ++i)
            raw << QStringLiteral("FR| Titre %1 %2 (20%3) - %4")
                       .arg(QChar(u'a' + i % 26))
                       .arg(i * 7919 % 1000)
                       .arg(i % 25, 2, 10, QChar(u'0'))
                       .arg(i % 3 ? QStringLiteral("VOSTFR") : QString::fromUtf8("Été"));
        const FuzzyIndex index = FuzzyIndex::fromRaw(raw);
        // The queries cover containment, words in another order, a typo with swapped letters, and
        // a short word next to a number.
        for (const char *query : {"titre b", "ete 2003", "vostfr titre", "tirte", "b 79"}) {
            const QString q = normalize(QString::fromUtf8(query));
            const auto fromIndex = index.search(q, 600);
            QList<IndexedScore> plain;
            QList<IndexedScore> typo;
            // Repeats the search rules without the index. Texts that fail the cheap pass are
            // collected as typo candidates in list order until the budget is full, before any of
            // them is scored. A different order here would choose other candidates than the index
            // does.
            for (int i = 0; i < raw.size(); ++i) {
                const QString t = normalize(raw[i]);
                const double s = _fastScoreNormalized(q, t);
                if (s >= kFuzzyMinScore)
                    plain.append({i, s});
                else if (typo.size() < kFuzzyTypoBudget && _isPotentialTypoCandidate(q, t))
                    typo.append({i, 0});
            }
            // As in the index, typos are only tried when the cheap pass left room under the limit.
            if (plain.size() < 600) {
                for (const auto &c : typo) {
                    const double s = _slowScoreNormalized(q, normalize(raw[c.index]));
                    if (s >= kFuzzyMinScore)
                        plain.append({c.index, s});
                }
            }
            // Ties are broken by the lower index. Without that, std::sort could leave equal scores
            // in any order and the comparison below would be unreliable.
            std::sort(plain.begin(), plain.end(), [](const IndexedScore &a, const IndexedScore &b) {
                return a.score != b.score ? a.score > b.score : a.index < b.index;
            });
            // The cut comes after sorting, so that the best 600 remain and not the first 600
            // found.
            plain = plain.mid(0, 600);
            QCOMPARE(fromIndex, plain);
        }
    }
};

QTEST_GUILESS_MAIN(FuzzySearchTest)
#include "tst_fuzzy_search.moc"
