/*
 * Checks how a film is found by name: the search texts a raw title yields, the folding of texts
 * for comparison, the score of a candidate, and the way searchMovie joins these steps. The
 * matching functions are called directly with plain values. The search tests instead run a
 * TmdbService against a local TestHttpServer, then read back the requests that server received.
 * Slots ending in _data fill the table that the slot of the same name fetches row by row. The ids
 * expected in the search table follow from the scores fixed in the scoring table.
 */
#include "core/api/tmdb/tmdb_movie_matching.h"
#include "test_support.h"
#include "tmdb_test_support.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;
using namespace orvanel::tmdb_match;

class TmdbMovieSearchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The order of the expected texts matters, because QCOMPARE compares the lists position by
    // position and the search sends its queries in that order.
    void queries_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("yearKnown");
        QTest::addColumn<QStringList>("expected");
        // The widest text comes first: the whole title with its brackets removed, then the part
        // outside the brackets, then the alias inside them.
        QTest::addRow("French name (English name)")
            << "Le Grand Voyage (The Great Journey)" << false
            << QStringList {"Le Grand Voyage The Great Journey", "Le Grand Voyage", "The Great Journey"};
        // The year stays in the widest text but gives no query of its own, so the list stops at
        // two entries instead of adding "2019".
        QTest::addRow("a parenthesised year is never an alias")
            << "Film Noir (2019)" << true << QStringList {"Film Noir 2019", "Film Noir"};
        // Without a year, dropping the 1 would leave the single word "Harbour", which is too
        // little to search by. The next row has a known year, and there the shortened form is
        // allowed.
        QTest::addRow("two words ending in 1, no year") << "Harbour 1" << false << QStringList {"Harbour 1"};
        QTest::addRow("two words ending in 1, year") << "Harbour 1" << true << QStringList {"Harbour 1", "Harbour"};
        // "The" is not counted, yet "Night" and "Garden" still make two words, enough to drop the
        // 1 without a year.
        QTest::addRow("stop word does not count")
            << "The Night Garden 1" << false << QStringList {"The Night Garden 1", "The Night Garden"};
        QTest::addRow("only stop words before the 1") << "The Of 1" << false << QStringList {"The Of 1"};
        // A year is known here, which was enough to shorten "Harbour 1", but a 1 that follows
        // "Part" belongs to the title and stays.
        QTest::addRow("Part 1 keeps its 1") << "Mission Part 1" << true << QStringList {"Mission Part 1"};
        QTest::addRow("roman and word ones")
            << "Broken Crown I" << true << QStringList {"Broken Crown I", "Broken Crown"};
        // The code "AB1" is dropped as an extra, last variant because three words remain after it.
        // In the next row only "Name" would remain, so that alias is searched with its code alone.
        QTest::addRow("four-word alias with a saga code")
            << "Titre (AB1 The Long Name)" << false
            << QStringList {"Titre AB1 The Long Name", "Titre", "AB1 The Long Name", "The Long Name"};
        QTest::addRow("two-word alias keeps its code")
            << "Titre (AB12 Name)" << false << QStringList {"Titre AB12 Name", "Titre", "AB12 Name"};
        // The alias equals the main title once accents are folded, so it is left out and the
        // spelling that came first is kept.
        QTest::addRow("accents searched once")
            << "Été Rouge (Ete Rouge)" << false << QStringList {"Été Rouge Ete Rouge", "Été Rouge"};
        QTest::addRow("separators cleaned")
            << "Mission: Impossible_[Final]" << false << QStringList {"Mission Impossible Final"};
        // The alias "Eta" would be the seventh query and is cut off. It still appears in the
        // widest text, which is built from the whole title.
        QTest::addRow("at most six") << "Alpha Beta 1 (Gamma One 1) (CD2 Delta Epsilon Zeta) (Eta)" << false
                                     << QStringList {"Alpha Beta 1 Gamma One 1 CD2 Delta Epsilon Zeta Eta",
                                            "Alpha Beta 1", "Alpha Beta", "Gamma One 1", "CD2 Delta Epsilon Zeta",
                                            "Delta Epsilon Zeta"};
    }
    void queries()
    {
        QFETCH(QString, title);
        QFETCH(bool, yearKnown);
        QFETCH(QStringList, expected);
        QCOMPARE(_movieSearchQueries(title, yearKnown), expected);
    }

    void matchForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The apostrophe, and the colon with its space, each end up as one space, and the final
        // mark leaves no space at the end. The ÿ in the expected text is turned into y by
        // matchForm() before comparing.
        QTest::addRow("accents and ligatures") << "Œuvre d'Ÿves: Ça Été!"
                                               << "oeuvre d ÿves ca ete";
        // ø and ß have no folded form here, so they split words just as punctuation does: "Straße"
        // becomes "stra e".
        QTest::addRow("unfolded letters separate") << "Smørrebrød Straße"
                                                   << "sm rrebr d stra e";
        QTest::addRow("capitals folded after lower-casing") << "ÀÉÎÕÜ Æther"
                                                            << "aeiou aether";
    }
    void matchForm()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // ÿ folds to y only in lower case: Ÿ lower-cases to ÿ first.
        QCOMPARE(_normalizeForMatch(text), QString(expected).replace(QStringLiteral("ÿ"), QStringLiteral("y")));
    }

    void scores_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("original");
        QTest::addColumn<QString>("date");
        QTest::addColumn<double>("vote");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QVariant>("year");
        QTest::addColumn<double>("expected");
        // An equal title gives 120 and the vote adds a tenth of its value: 120 + 0.7 = 120.7. The
        // release date changes nothing because no year is asked for.
        QTest::addRow("equal, no year") << "The Great Journey"
                                        << ""
                                        << "2019-01-01" << 7.0 << "the great journey" << QVariant() << 120.7;
        QTest::addRow("prefix") << "The Great Journey Home"
                                << ""
                                << "" << 0.0 << "the great journey" << QVariant() << 100.0;
        QTest::addRow("contains") << "Return of The Great Journey"
                                  << ""
                                  << "" << 0.0 << "the great journey" << QVariant() << 85.0;
        // Neither text contains the other and only "great" is shared, so the result is 12 - 6 = 6,
        // far below the 85 for a contained title.
        QTest::addRow("shared words") << "Great Night"
                                      << ""
                                      << "" << 0.0 << "the great journey" << QVariant() << 12.0 - 6.0;
        // Both titles are tried and the better one counts: "Red Hills" shares no word with the
        // query, while the original title equals it and gives 120.
        QTest::addRow("original title wins") << "Red Hills"
                                             << "Les Collines Rouges"
                                             << "" << 0.0 << "les collines rouges" << QVariant() << 120.0;
        // The year adjusts the 120 of an equal title. In this row and the next three, the same
        // year adds 20, one year off adds 12, two years off adds 6, and eight years off takes away
        // 16.
        QTest::addRow("same year") << "A"
                                   << ""
                                   << "2001-05-01" << 0.0 << "a" << QVariant(2001) << 140.0;
        QTest::addRow("one year off") << "A"
                                      << ""
                                      << "2002" << 0.0 << "a" << QVariant(2001) << 132.0;
        QTest::addRow("2003 against 2001") << "A"
                                           << ""
                                           << "2003-01-01" << 0.0 << "a" << QVariant(2001) << 126.0;
        QTest::addRow("2003 against 1995") << "A"
                                           << ""
                                           << "2003-01-01" << 0.0 << "a" << QVariant(1995) << 104.0;
        // A film without a date is neither rewarded nor punished, so it ranks above one that is
        // eight years off (120 against 104).
        QTest::addRow("no release date") << "A"
                                         << ""
                                         << "" << 0.0 << "a" << QVariant(1995) << 120.0;
        // An empty query scores zero outright; even the vote of 9.0 adds nothing.
        QTest::addRow("empty query") << "A"
                                     << ""
                                     << "" << 9.0 << "" << QVariant() << 0.0;
    }
    void scores()
    {
        QFETCH(QString, title);
        QFETCH(QString, original);
        QFETCH(QString, date);
        QFETCH(double, vote);
        QFETCH(QString, query);
        QFETCH(QVariant, year);
        QFETCH(double, expected);
        TmdbMovie movie;
        movie.title = title;
        // An empty column means that the film has no such value, so the field is left untouched
        // instead of being set to an empty text.
        if (!original.isEmpty())
            movie.originalTitle = original;
        if (!date.isEmpty())
            movie.releaseDate = date;
        movie.voteAverage = vote;
        // An invalid QVariant stands for "no year", which differs from any number the column could
        // hold.
        const std::optional<int> y = year.isValid() ? std::optional<int>(year.toInt()) : std::nullopt;
        QCOMPARE(_scoreMovieMatch(movie, query, y), expected);
    }

    void helpers()
    {
        // The first year in the text wins, even with a letter directly before it.
        QCOMPARE(_extractYear(QStringLiteral("x2005 and 1999")), 2005);
        // Both numbers have four digits but lie outside the accepted range, one on each side.
        QCOMPARE(_extractYear(QStringLiteral("1899 2100")), std::nullopt);
        // Only the language part counts: outer spaces, letter case, the kind of separator and the
        // region are all ignored.
        QVERIFY(_sameLanguage(QStringLiteral(" fr-FR"), QStringLiteral("FR_ca")));
        QVERIFY(!_sameLanguage(QStringLiteral("en-GB"), QStringLiteral("fr-FR")));
        // Years and blank brackets give no alias. An alias runs from its opening bracket to the
        // next closing one, so an inner "(" stays in the text: "C (D".
        QCOMPARE(_parentheticalAliases(QStringLiteral("A (B) (2019) ( ) (C (D)")),
            (QStringList {QStringLiteral("B"), QStringLiteral("C (D")}));
    }

    void search_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QVariant>("yearText");
        QTest::addColumn<QVariant>("label");
        QTest::addColumn<QString>("serviceLanguage");
        QTest::addColumn<qint64>("expectedId");
        QTest::addColumn<QStringList>("expectedRequests"); // "language|query"
        // Film 2 scores 120 + 20 + 0.61 = 140.61 and beats film 1 despite its vote of 9.0. The
        // country prefix, year and quality tag do not reach the query.
        QTest::addRow("exact title with its year: one request")
            << "FR | Nuit Blanche (2021) [HD]" << QVariant() << QVariant() << "en-US" << qint64(2)
            << QStringList {"en-US|Nuit Blanche"};
        // 2020 against a release in 2021 is one year off, so film 2 still gets 120 + 12 + 0.61 =
        // 132.61, and one request is enough.
        QTest::addRow("year text wins over the title's")
            << "Nuit Blanche" << QVariant(QStringLiteral("2020")) << QVariant() << "en-US" << qint64(2)
            << QStringList {"en-US|Nuit Blanche"};
        // The first pass finds only "Harbour Les Feux", a contained title worth 85.5. The label's
        // language is then tried and gives an equal title worth 120.7, so film 11 replaces film
        // 10.
        QTest::addRow("unreliable first pass, better second pass")
            << "Les Feux" << QVariant() << QVariant(QStringLiteral("fr-FR")) << "en-US" << qint64(11)
            << QStringList {"en-US|Les Feux", "fr-FR|Les Feux"};
        // Both passes return the same title and vote, 85.5 each, under different ids. A later film
        // must score higher to replace an earlier one, so 20 stays.
        QTest::addRow("equal scores keep the first pass")
            << "Les Ombres" << QVariant() << QVariant(QStringLiteral("fr-FR")) << "en-US" << qint64(20)
            << QStringList {"en-US|Les Ombres", "fr-FR|Les Ombres"};
        // The score is the same 85.5 that led to a second pass above, but fr_CA and fr-FR share a
        // language, so asking again is pointless.
        QTest::addRow("same language: no second pass")
            << "Les Ombres" << QVariant() << QVariant(QStringLiteral("fr_CA")) << "fr-FR" << qint64(21)
            << QStringList {"fr-FR|Les Ombres"};
        // The full title finds nothing, and only then is the shortened one sent.
        QTest::addRow("trailing one tried after the title")
            << "The Night Garden 1" << QVariant() << QVariant() << "en-US" << qint64(30)
            << QStringList {"en-US|The Night Garden 1", "en-US|The Night Garden"};
        QTest::addRow("nothing found") << "Unknown Thing" << QVariant() << QVariant() << "en-US" << qint64(0)
                                       << QStringList {"en-US|Unknown Thing"};
    }
    void search()
    {
        QFETCH(QString, title);
        QFETCH(QVariant, yearText);
        QFETCH(QVariant, label);
        QFETCH(QString, serviceLanguage);
        QFETCH(qint64, expectedId);
        QFETCH(QStringList, expectedRequests);
        TestHttpServer server;
        QVERIFY(server.listen());
        useTmdbOrigin(server.baseUrl());
        // The ids differ by language, so the id that comes back tells which pass won.
        server.route(QStringLiteral("/3/search/movie"), [](const HttpRequest &r) {
            const QString q = r.queryValue(QStringLiteral("query"));
            const bool fr = r.queryValue(QStringLiteral("language")).startsWith(QLatin1String("fr"));
            QList<QByteArray> items;
            if (q == QLatin1String("Nuit Blanche")) {
                items = {movieJson(1, QStringLiteral("White Night"), QStringLiteral("2021-01-01"), 9.0),
                    movieJson(2, QStringLiteral("Nuit Blanche"), QStringLiteral("2021-06-02"), 6.1)};
            } else if (q == QLatin1String("Les Feux")) {
                items = {fr ? movieJson(11, QStringLiteral("Les Feux"), QStringLiteral("2008"), 7.0)
                            : movieJson(10, QStringLiteral("Harbour Les Feux"), QStringLiteral("2008"), 5.0)};
            } else if (q == QLatin1String("Les Ombres")) {
                items = {movieJson(fr ? 21 : 20, QStringLiteral("Des Ombres Les Ombres"), QStringLiteral("2008"), 5.0)};
            } else if (q == QLatin1String("The Night Garden")) {
                items = {movieJson(30, QStringLiteral("The Night Garden"), QStringLiteral("2015"), 7.8)};
            }
            // A query without a branch above gets an empty result list, not an error, so the
            // search moves on instead of failing.
            return HttpReply::json(resultsBody(items));
        });
        HttpClient client;
        const auto tmdb = makeTmdb(client, QStringLiteral("k"), nullptr, {}, serviceLanguage);
        const std::optional<QString> year
            = yearText.isValid() ? std::optional<QString>(yearText.toString()) : std::nullopt;
        const std::optional<QString> labelLanguage
            = label.isValid() ? std::optional<QString>(label.toString()) : std::nullopt;
        const auto result = runTask(tmdb->searchMovie(title, year, labelLanguage));
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        // Id 0 stands for "no film" in the table; no film served above uses it.
        QCOMPARE(result.value->has_value() ? (*result.value)->id : qint64(0), expectedId);
        QStringList requests;
        for (const HttpRequest &r : server.requests()) {
            QCOMPARE(r.queryValue(QStringLiteral("include_adult")), QStringLiteral("false"));
            requests.append(
                r.queryValue(QStringLiteral("language")) + QLatin1Char('|') + r.queryValue(QStringLiteral("query")));
        }
        QCOMPARE(requests, expectedRequests);
    }

    // A server error must reach the caller as a failure, not pass for "nothing found". The alert
    // names the status and the path without its "/3" prefix. A blank title gives an empty answer,
    // although this server answers 503 to any request.
    void aFailedRequestFailsTheSearch()
    {
        TestHttpServer server;
        QVERIFY(server.listen());
        useTmdbOrigin(server.baseUrl());
        server.setFallback([](const HttpRequest &) { return HttpReply::json("{}", 503); });
        HttpClient client;
        AlertRecorder alerts;
        const auto tmdb = makeTmdb(client, QStringLiteral("k"), &alerts);
        const auto result = runTask(tmdb->searchMovie(QStringLiteral("Anything")));
        QVERIFY(result.finished && result.error);
        QCOMPARE(alerts.alerts, QStringList {"503 /search/movie"});
        QCOMPARE(*runTask(tmdb->searchMovie(QStringLiteral("   "))).value, std::nullopt);
    }
};

// The class has Q_OBJECT but lives in a .cpp file, so its moc output has to be included below, or
// the link fails.
QTEST_GUILESS_MAIN(TmdbMovieSearchTest)
#include "tst_tmdb_movie_search.moc"
