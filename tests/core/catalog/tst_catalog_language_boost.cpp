/*
 * Checks the points a title earns for its language tags and the orderings built on them. Tags come
 * straight from the rows or out of the title normaliser; the points then settle near-equal search
 * scores and pick the top titles for a language. Two tests put the sorting itself under strain,
 * one with comparisons that contradict each other and one with many equal keys.
 */
#include "core/catalog/catalog_language_boost.h"
#include "core/catalog/title_normalizer.h"

#include <QtTest>

using namespace orvanel;

namespace {

Movie movie(std::int64_t id, const QString &name)
{
    Movie m;
    m.streamId = id;
    m.name = name;
    return m;
}

} // namespace

class CatalogLanguageBoostTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void preferredBoost_data()
    {
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<int>("boost");
        const QStringList frEn {"fr-FR", "en-US"};
        // The totals fit 1000 points per rank counted from the last preferred language, plus
        // points per tag: French is first of two, so FRENCH gives 2000 + 90, while EN in second
        // place gives 1000 + 100.
        QTest::addRow("FRENCH") << frEn << QStringList {"FRENCH"} << 2090;
        QTest::addRow("VF FR") << frEn << QStringList {"VF", "FR"} << 2220;
        QTest::addRow("EN") << frEn << QStringList {"EN"} << 1100;
        QTest::addRow("MULTI only") << frEn << QStringList {"MULTI"} << 25;
        QTest::addRow("no tag") << frEn << QStringList {} << 0;
        // The best language counts, not the sum: 2045 for French beats 1100 for English.
        QTest::addRow("VOSTFR and EN") << frEn << QStringList {"VOSTFR", "EN"} << 2045;
        QTest::addRow("lower-case tags") << frEn << QStringList {"vf"} << 2120;
        // MULTI adds nothing here; its 25 points show up when no preferred language matches.
        QTest::addRow("MULTI with a preferred language") << frEn << QStringList {"MULTI", "EN"} << 1100;
        QTest::addRow("no preferred language means en") << QStringList {} << QStringList {"ENGLISH"} << 1100;
        // fr_CA falls together with fr-FR, leaving two languages, so English is still last with
        // 1000 + 100.
        QTest::addRow("repeated codes count once")
            << QStringList {"fr-FR", "fr_CA", "en-US"} << QStringList {"EN"} << 1100;
    }

    void preferredBoost()
    {
        QFETCH(QStringList, preferred);
        QFETCH(QStringList, tags);
        QFETCH(int, boost);
        QCOMPARE(vodCatalogPreferredLanguageBoostFromTags(preferred, tags), boost);
    }

    void languageBoost_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<int>("boost");
        QTest::addRow("SPANISH and MULTI") << "es-ES" << QStringList {"SPANISH", "MULTI"} << 120;
        // The HI tag equals the language code and still earns nothing.
        QTest::addRow("outside the table") << "hi" << QStringList {"HI", "EN"} << 0;
        QTest::addRow("outside the table, MULTI") << "hi" << QStringList {"MULTI"} << 25;
        QTest::addRow("German words add up") << "de-DE" << QStringList {"DE", "GERMAN", "DEUTSCH"} << 290;
    }

    void languageBoost()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, tags);
        QFETCH(int, boost);
        QCOMPARE(vodCatalogLanguageBoostFromTags(language, tags), boost);
    }

    void boostFromRawTitleUsesNormaliserTags()
    {
        const QString title = QStringLiteral("FR | Le Film (2019) [MULTI]");
        const QStringList tags = normalizeVodTitle(title).tags;
        QCOMPARE(vodCatalogLanguageBoost(QStringLiteral("fr-FR"), title),
            vodCatalogLanguageBoostFromTags(QStringLiteral("fr-FR"), tags));
        // Without this the comparison above would also hold for two zeros.
        QVERIFY(vodCatalogLanguageBoost(QStringLiteral("fr-FR"), title) > 0);
    }

    void searchTitle()
    {
        QCOMPARE(titleForCatalogSearch(QStringLiteral("  Inception  ")), QStringLiteral("Inception"));
        const QString raw = QStringLiteral("FR | Le Film (2019)");
        const QString cleaned = normalizeVodTitle(raw).title.trimmed();
        // Makes sure the sample does get cleaned; a title that cleaning leaves alone, like
        // Inception above, is returned once and not doubled.
        QVERIFY(!cleaned.isEmpty() && cleaned != raw);
        QCOMPARE(titleForCatalogSearch(QStringLiteral(" ") + raw), cleaned + QStringLiteral(" ") + raw);
    }

    void prioritizeNearEqualScoresByBoost()
    {
        const QStringList fr {"fr-FR"};
        QList<SearchResult<Movie>> results {
            {movie(1, "Film EN"), 0.90}, {movie(2, "FR | Film"), 0.88}, {movie(3, "Other"), 0.80}};
        const auto ordered = prioritizeMovieSearchByPreferredLanguages(results, fr);
        // 0.90 and 0.88 are close enough for the French boost to decide; 0.80 is too far below to
        // be moved.
        QCOMPARE(ordered[0].item.streamId, 2);
        QCOMPARE(ordered[1].item.streamId, 1);
        QCOMPARE(ordered[2].item.streamId, 3);

        results[1].score = 0.85; // 0.05 apart: score order whatever the boosts
        const auto kept = prioritizeMovieSearchByPreferredLanguages(results, fr);
        QCOMPARE(kept[0].item.streamId, 1);
        QCOMPARE(kept[1].item.streamId, 2);

        const QList<SearchResult<Movie>> single {{movie(9, "x"), 0.5}};
        // Same data pointer: a list of one comes back as the shared original, with no copy made.
        QVERIFY(prioritizeMovieSearchByPreferredLanguages(single, fr).constData() == single.constData());
    }

    void cyclicComparisonsStillSort()
    {
        // Scores 0.90, 0.88, 0.86 with rising boosts compare in a cycle; long chains of them
        // must neither crash nor loop, and keep every result.
        QList<SearchResult<Series>> results;
        const QStringList names {"Show", "Show EN", "Show [ENGLISH] EN"};
        for (int i = 0; i < 3000; ++i) {
            Series s;
            s.seriesId = 3000 - i;
            s.name = names[i % 3];
            // Steps of 0.02 repeat every 30 entries and the small last term keeps the rounds
            // apart; the lowest score, at i = 2999, is 0.99 - 0.58 - 0.2999 = 0.1101.
            results.append({s, 0.99 - 0.02 * (i % 30) - 0.0001 * i});
        }
        const auto ordered = prioritizeSeriesSearchByPreferredLanguages(results, {"en-US"});
        QCOMPARE(ordered.size(), results.size());
        // The count alone would miss one result stored twice in place of another; distinct ids
        // rule that out.
        QSet<std::int64_t> ids;
        for (const auto &r : ordered)
            ids.insert(r.item.seriesId);
        QCOMPARE(ids.size(), results.size());
    }

    void mergeSortIsStableForSoundComparisons()
    {
        std::vector<std::pair<int, int>> items;
        // Seven keys for 101 items give many ties; the second number is the starting position,
        // whose order a stable sort must preserve.
        for (int i = 0; i < 101; ++i)
            items.push_back({(i * 37) % 7, i});
        mergeSortBy<std::pair<int, int>>(items, [](const auto &a, const auto &b) { return a.first - b.first; });
        for (size_t i = 1; i < items.size(); ++i) {
            QVERIFY(items[i - 1].first <= items[i].first);
            if (items[i - 1].first == items[i].first)
                QVERIFY(items[i - 1].second < items[i].second);
        }
    }

    void pickTopTakesTwentyByScoreThenId()
    {
        QList<Movie> movies;
        for (int i = 0; i < 25; ++i)
            movies.append(movie(100 - i, QStringLiteral("Film %1").arg(i)));
        movies.append(movie(500, QStringLiteral("FR | Un Film")));
        const auto top = pickTopMoviesByCatalogLanguage(movies, QStringLiteral("fr-FR"));
        QCOMPARE(top.size(), 20);
        QCOMPARE(top[0].streamId, 500);
        // Ids run from 100 down to 76 and the plain films tie, so after the French one come the
        // nineteen smallest, 76 to 94.
        QCOMPARE(top[1].streamId, 76); // ties by smaller id
        QCOMPARE(top[19].streamId, 94);
        QVERIFY(pickTopSeriesByCatalogLanguage({}, QStringLiteral("fr")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(CatalogLanguageBoostTest)
#include "tst_catalog_language_boost.moc"
