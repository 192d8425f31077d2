#include "core/api/trailer_scoring.h"
#include "core/trailers/trailer_resolution_service.h"
#include "core/trailers/video_site_config.h"
#include "core/trailers/youtube_search_service.h"
#include "video_site_stand_in.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;
using namespace orvanel::trailer_scoring_internal;
using namespace orvanel::youtube_search_internal;

namespace {
// Eleven characters, the length the validator accepts, with both _ and - in it so the two
// non-alphanumeric characters of the id alphabet are covered.
const QString kId = QStringLiteral("abcDEF12_-x");

// Builds one TMDB video entry under the field names the scorer reads. Site and key default to
// acceptable values, so a row spells them out when it wants a rejection or needs to tell two
// entries apart.
QVariantMap video(const QString &lang, const QString &type, bool official, const QString &name,
    const QString &site = QStringLiteral("YouTube"), const QString &key = QStringLiteral("abcDEF12_-x"))
{
    return {{QStringLiteral("iso_639_1"), lang}, {QStringLiteral("type"), type}, {QStringLiteral("official"), official},
        {QStringLiteral("name"), name}, {QStringLiteral("site"), site}, {QStringLiteral("key"), key}};
}

// Keeps result order and repeats, so that removeDuplicates() on the returned list can count how
// many ids occurred twice.
QStringList ids(const QList<YoutubeSearchResult> &results)
{
    QStringList out;
    for (const auto &r : results)
        out.append(r.videoId);
    return out;
}
} // namespace

class TrailerScoringTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textHelpers()
    {
        // Surrounding spaces are tolerated, so a caller that stores the id has to trim it as well.
        QVERIFY(isValidYoutubeVideoId(QStringLiteral(" abcDEF12_-x ")));
        // One character too few, then one too many: the length must be exactly eleven.
        QVERIFY(!isValidYoutubeVideoId(QStringLiteral("abcDEF12_-")));
        QVERIFY(!isValidYoutubeVideoId(QStringLiteral("abcDEF12_-xy")));
        // + and / belong to the ordinary base64 alphabet, not to the URL-safe one that ids use.
        QVERIFY(!isValidYoutubeVideoId(QStringLiteral("abcDEF12+-x")));
        QVERIFY(!isValidYoutubeVideoId(QStringLiteral("abcDEF12/-x")));
        QVERIFY(!isValidYoutubeVideoId(std::nullopt));

        // The region is dropped after either separator and the case is folded; a blank setting
        // falls back to English.
        QCOMPARE(preferredTrailerLanguageCode(QStringLiteral("fr_CA")), QStringLiteral("fr"));
        QCOMPARE(preferredTrailerLanguageCode(QStringLiteral("FR-fr")), QStringLiteral("fr"));
        QCOMPARE(preferredTrailerLanguageCode(QStringLiteral("  ")), QStringLiteral("en"));

        QCOMPARE(extractYearFromText(QStringLiteral("2021-09-15")), QStringLiteral("2021"));
        // Years still to come count too, so a number that is part of the title is taken as the
        // year when the text holds no other.
        QCOMPARE(extractYearFromText(QStringLiteral("Blade Runner 2049")), QStringLiteral("2049"));
        // Three near misses: a letter glued to the digits, five digits in a row, and a year before
        // the accepted range.
        QCOMPARE(extractYearFromText(QStringLiteral("x2021 21999 1899")), std::nullopt);
        QCOMPARE(extractYearFromText(QStringLiteral("_2020 (2020)")), QStringLiteral("2020"));

        // Case, hyphens, colons and repeated spaces vanish, so titles that differ in punctuation
        // alone compare equal.
        QCOMPARE(normalizedTrailerText(QStringLiteral("Le Comte de Monte-Cristo : Bande-Annonce VF")),
            QStringLiteral("le comte de monte cristo bande annonce vf"));
        // The HTML entity has to go as a whole; replacing just its punctuation would leave a stray
        // word "amp" in the title.
        QCOMPARE(normalizedTrailerText(QStringLiteral("Fast &amp; Furious")), QStringLiteral("fast furious"));
        // Accents can be split off by Unicode decomposition, but the ligatures have no
        // decomposition and need a replacement of their own.
        QCOMPARE(normalizedTrailerText(QStringLiteral("Œuvre ÆON Ñandú")), QStringLiteral("oeuvre aeon nandu"));

        QVERIFY(_containsPhrase(QStringLiteral("dune official trailer"), QStringLiteral("official trailer")));
        // Phrases match on word boundaries, so "trailers" does not count as "trailer".
        QVERIFY(!_containsPhrase(QStringLiteral("dune trailers"), QStringLiteral("trailer")));
        QVERIFY(!_containsPhrase(QString(), QStringLiteral("a")));
        // Filler words are left out, otherwise "the" and "of" would make unrelated titles look
        // alike.
        QCOMPARE(_significantTitleWords(QStringLiteral("the lord of the rings")),
            (QStringList {QStringLiteral("lord"), QStringLiteral("rings")}));
        // When every word is filler they are all kept, so that such a title still has something to
        // match.
        QCOMPARE(
            _significantTitleWords(QStringLiteral("a to")), (QStringList {QStringLiteral("a"), QStringLiteral("to")}));

        // The title is trimmed, the full date is cut down to its year, and the closing words
        // follow the language.
        QCOMPARE(buildYoutubeTrailerSearchQuery(
                     QStringLiteral("en-US"), QStringLiteral(" Dune "), QStringLiteral("2021-09-15")),
            QStringLiteral("Dune 2021 official trailer"));
        QCOMPARE(buildYoutubeTrailerSearchQuery(QStringLiteral("fr-FR"), QStringLiteral("Dune"), std::nullopt),
            QStringLiteral("Dune bande annonce officielle"));
        // A blank title gives no query even though a year is known, because a year alone would
        // find arbitrary trailers.
        QCOMPARE(buildYoutubeTrailerSearchQuery(QStringLiteral("fr-FR"), QStringLiteral("   "), QStringLiteral("2021")),
            QString());
    }

    // Each row gives the exact score, so changing one weight in the scorer shows up here. Where a
    // score is written as a sum, its terms are the contributions: 70 for the whole title, 35 for
    // "trailer", 14 for "teaser".
    void searchScore_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("yearText");
        QTest::addColumn<QString>("resultTitle");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("score");
        const QString en = QStringLiteral("en-US");
        const QString dune = QStringLiteral("Dune");
        const QString date = QStringLiteral("2021-09-15");
        QTest::addRow("official trailer") << en << dune << date << "Dune | Official Trailer (2021)" << kId << 143;
        // A word such as "reaction" outweighs the match of the whole title and pushes the score
        // below zero.
        QTest::addRow("reaction") << en << dune << date << "Dune Reaction" << kId << -10;
        QTest::addRow("ending explained") << en << dune << date << "Dune Ending Explained" << kId << -65;
        QTest::addRow("french trailer") << "fr-FR"
                                        << "Le Comte de Monte-Cristo"
                                        << "2024"
                                        << "LE COMTE DE MONTE-CRISTO Bande Annonce (2024)" << kId << 135;
        // A different year in the result costs 45: 70 + 35 - 45 = 60.
        QTest::addRow("other year") << en << "Top Gun Maverick"
                                    << "2022"
                                    << "Top Gun Maverick trailer 2009" << kId << 70 - 45 + 35;
        // A result that names no year is not penalised, so it stays at 105, well above one with
        // the wrong year.
        QTest::addRow("no year in result") << en << "Top Gun Maverick"
                                           << "2022"
                                           << "Top Gun Maverick trailer" << kId << 70 + 35;
        // Partial titles are graded by the share of words found: half of them gives 30, a quarter
        // gives 8, none gives -40. The empty year text becomes "no year" in the test body.
        QTest::addRow("2 of 4 words") << en << "alpha beta gamma delta"
                                      << ""
                                      << "alpha beta teaser" << kId << 30 + 14;
        QTest::addRow("1 of 4 words") << en << "alpha beta gamma delta"
                                      << ""
                                      << "alpha teaser" << kId << 8 + 14;
        QTest::addRow("no word") << en << "alpha beta gamma delta"
                                 << ""
                                 << "zeta teaser" << kId << -40 + 14;
        // An unusable id or a blank title gives a fixed floor that no bonus could lift, however
        // good the other field is.
        QTest::addRow("invalid id") << en << dune << date << "Dune Official Trailer"
                                    << "short" << -100000;
        QTest::addRow("empty title") << en << dune << date << "  " << kId << -100000;
    }
    void searchScore()
    {
        QFETCH(QString, language);
        QFETCH(QString, wanted);
        QFETCH(QString, yearText);
        QFETCH(QString, resultTitle);
        QFETCH(QString, id);
        QFETCH(int, score);
        // A table cell cannot be absent, so an empty text marks the missing year.
        const std::optional<QString> year = yearText.isEmpty() ? std::nullopt : std::optional<QString>(yearText);
        QCOMPARE(scoreYoutubeSearchResult({id, resultTitle}, language, wanted, year), score);
    }

    // Pins the acceptance limit from both sides: 84 is refused and 85 is taken.
    void pickNeedsEightyFive()
    {
        const QString en = QStringLiteral("en-US");
        const QString year = QStringLiteral("2020");
        // 70 for the title and 14 for "teaser" make 84.
        const YoutubeSearchResult at84 {QStringLiteral("aaaaaaaaaa1"), QStringLiteral("Alpha teaser")};
        // Title and "trailer" make 105; the matching year and the word "recap" together take off
        // 20, which lands exactly on the limit.
        const YoutubeSearchResult at85 {QStringLiteral("aaaaaaaaaa2"), QStringLiteral("Alpha trailer 2020 recap")};
        QCOMPARE(scoreYoutubeSearchResult(at84, en, QStringLiteral("Alpha"), year), 84);
        QCOMPARE(scoreYoutubeSearchResult(at85, en, QStringLiteral("Alpha"), year), 85);
        QVERIFY(!pickYoutubeSearchTrailer({at84}, en, QStringLiteral("Alpha"), year));
        QCOMPARE(pickYoutubeSearchTrailer({at84, at85}, en, QStringLiteral("Alpha"), year), at85);
    }

    // The second and third titles normalise to the same text and so tie. The earlier one must win,
    // which keeps the order of the site as the tie-breaker.
    void pickTheFirstBest()
    {
        const QString en = QStringLiteral("en-US");
        const QList<YoutubeSearchResult> results {
            {QStringLiteral("aaaaaaaaaa1"), QStringLiteral("Dune Reaction")},
            {QStringLiteral("aaaaaaaaaa2"), QStringLiteral("Dune Official Trailer")},
            {QStringLiteral("aaaaaaaaaa3"), QStringLiteral("Dune - Official Trailer")},
        };
        QCOMPARE(pickYoutubeSearchTrailer(results, en, QStringLiteral("Dune"), std::nullopt)->videoId,
            QStringLiteral("aaaaaaaaaa2"));
        QVERIFY(!pickYoutubeSearchTrailer({}, en, QStringLiteral("Dune"), std::nullopt));
        // The reaction video is the sole candidate here, and being the best of a bad list is not
        // enough.
        QVERIFY(!pickYoutubeSearchTrailer(results.mid(0, 1), en, QStringLiteral("Dune"), std::nullopt));
    }

    // The weights are balanced so that language decides first: an unofficial trailer in the wanted
    // language beats an official one in English by a single point, 185 to 184.
    void tmdbCandidates()
    {
        const QString fr = QStringLiteral("fr-FR");
        QCOMPARE(scoreTmdbTrailerCandidate(video("en", "Trailer", true, "Official Trailer"), fr), 184);
        QCOMPARE(scoreTmdbTrailerCandidate(video("fr", "Trailer", false, "Bande-annonce"), fr), 185);
        // Type weighs more than the official flag: an official French teaser stays at 137, far
        // below the unofficial French trailer.
        QCOMPARE(scoreTmdbTrailerCandidate(video("fr", "Teaser", true, "Teaser"), fr), 137);
        // The word "officielle" in the name adds nothing; the score equals that of the plain name
        // above.
        QCOMPARE(scoreTmdbTrailerCandidate(video("fr", "Trailer", false, "Bande-annonce officielle"), fr), 185);
        // Another site, an unsupported type and a malformed key are refused outright with no
        // score, not merely ranked low.
        QCOMPARE(scoreTmdbTrailerCandidate(video("fr", "Trailer", true, "x", "Vimeo"), fr), std::nullopt);
        QCOMPARE(scoreTmdbTrailerCandidate(video("fr", "Featurette", true, "x"), fr), std::nullopt);
        QCOMPARE(scoreTmdbTrailerCandidate(video("fr", "Trailer", true, "x", "YouTube", "bad"), fr), std::nullopt);

        // An entry that is not a map is skipped. The English trailer scores 184, the two French
        // ones 185 each; the first of these wins and its key comes back without the padding.
        const QVariantList list {QStringLiteral("not a map"),
            video("en", "Trailer", true, "Official Trailer", "YouTube", "aaaaaaaaaa1"),
            video("fr", "Trailer", false, "Bande-annonce", "YouTube", " aaaaaaaaaa2 "),
            video("fr", "Trailer", false, "Bande-annonce", "YouTube", "aaaaaaaaaa3")};
        QCOMPARE(pickTmdbYoutubeTrailerKey(list, fr), QStringLiteral("aaaaaaaaaa2"));
        QCOMPARE(pickTmdbYoutubeTrailerKey({video("fr", "Clip", true, "x")}, fr), std::nullopt);
    }

    // The same results are served in several page layouts. The enum travels as int because the
    // column is declared with that type.
    void pageReaders_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addRow("var marker") << int(VideoSiteStandIn::PageShape::varMarker);
        QTest::addRow("plain marker") << int(VideoSiteStandIn::PageShape::plainMarker);
        QTest::addRow("window marker") << int(VideoSiteStandIn::PageShape::windowMarker);
        QTest::addRow("fallback only") << int(VideoSiteStandIn::PageShape::fallbackOnly);
    }
    void pageReaders()
    {
        QFETCH(int, shape);
        const QString page = QString::fromUtf8(VideoSiteStandIn::resultsPage(
            QStringLiteral("Dune 2021 official trailer"), false, VideoSiteStandIn::PageShape(shape)));
        const auto results = _parseSearchResults(page);
        // 30 distinct videos on the page, one repeated: 12 read, in page order, the repeat once.
        QCOMPARE(results.size(), 12);
        QCOMPARE(results.at(0).title, QStringLiteral("Dune Reaction"));
        QCOMPARE(results.at(2).videoId, VideoSiteStandIn::trailerIdFor(QStringLiteral("Dune")));
        QCOMPARE(results.at(2).title, QStringLiteral("Dune | Official Trailer (2021)"));
        // The brace inside this title must not end the JSON object early.
        QCOMPARE(results.at(3).title, QStringLiteral("Fans } react to Dune"));
        // removeDuplicates() returns the number of entries it removed, so 0 means each id is there
        // once.
        QCOMPARE(ids(results).removeDuplicates(), 0);
        const auto picked = pickYoutubeSearchTrailer(
            results, QStringLiteral("en-US"), QStringLiteral("Dune"), QStringLiteral("2021"));
        QCOMPARE(picked->videoId, VideoSiteStandIn::trailerIdFor(QStringLiteral("Dune")));
    }

    // The scanner counts braces but has to ignore those inside strings, and an escaped quote must
    // not end a string. On this page the depth goes 1, 2, 1, 0 and the scan stops there, leaving "
    // tail}" out.
    void braceScanner()
    {
        const QString page = QStringLiteral("x = {\"a\":\"}\\\"{\",\"b\":{\"c\":1}} tail}");
        QCOMPARE(_extractJsonObjectAfter(page, 0), QStringLiteral("{\"a\":\"}\\\"{\",\"b\":{\"c\":1}}"));
        // Two braces open and one closes, so the depth never returns to zero and nothing is
        // returned rather than a fragment.
        QCOMPARE(_extractJsonObjectAfter(QStringLiteral("{\"a\":{\"b\":1}"), 0), std::nullopt);
        QCOMPARE(_extractJsonObjectAfter(QStringLiteral("no brace"), 0), std::nullopt);
        QCOMPARE(_extractYtInitialData(QStringLiteral("window[\"ytInitialData\"] = {\"k\":1};")),
            QStringLiteral("{\"k\":1}"));
        // A regex title with a JSON escape, and one whose escape is broken.
        QCOMPARE(_extractRegexTitle(u"\"title\":{\"runs\":[{\"text\":\"Fast \\u0026 Furious\""),
            QStringLiteral("Fast & Furious"));
        // \x is no valid JSON escape, so the title cannot be decoded as JSON; the escaped quotes
        // are still resolved and the broken escape stays as written.
        QCOMPARE(
            _extractRegexTitle(u"\"title\":{\"simpleText\":\"Say \\\"hi\\\" \\x\""), QStringLiteral("Say \"hi\" \\x"));
        QVERIFY(_parseSearchResults(QStringLiteral("<html>nothing</html>")).isEmpty());
    }

    // With a positive id on both sides, title and year do not matter. Without one, the key falls
    // back on language, normalised title and year.
    void keyEquality()
    {
        TrailerResolutionKey a {TrailerMediaType::movie, 603, QStringLiteral("fr-FR"), QStringLiteral("Matrix"), {}};
        TrailerResolutionKey b {TrailerMediaType::movie, 603, QStringLiteral("fr-FR"), QStringLiteral("The Matrix"),
            QStringLiteral("1999")};
        QVERIFY(a == b);
        // Equal keys must hash alike, or a hash lookup would miss an entry that operator==
        // accepts.
        QCOMPARE(qHash(a), qHash(b));
        // An id of 0 counts as no id, so this key does not equal the one with 603 despite the same
        // title.
        TrailerResolutionKey noId {TrailerMediaType::movie, 0, QStringLiteral("fr-FR"), QStringLiteral("Matrix"), {}};
        QVERIFY(!(a == noId));
        TrailerResolutionKey amelie {TrailerMediaType::movie, std::nullopt, QStringLiteral("FR-fr "),
            QStringLiteral("Amélie"), QStringLiteral("2001-04-25")};
        // A negative id is treated like an absent one. Case, padding, accent, punctuation and the
        // rest of the date all differ, yet both keys mean the same film.
        TrailerResolutionKey amelie2 {
            TrailerMediaType::movie, -3, QStringLiteral("fr-fr"), QStringLiteral("Amelie!"), QStringLiteral("2001")};
        QVERIFY(amelie == amelie2);
        QCOMPARE(amelie.identity(), amelie2.identity());
        amelie2.mediaType = TrailerMediaType::series;
        QVERIFY(!(amelie == amelie2));
        // The type is put back first so that the year is the one difference left.
        amelie2.mediaType = TrailerMediaType::movie;
        amelie2.yearText = QStringLiteral("2002");
        QVERIFY(!(amelie == amelie2));

        // The trailing slash must be absorbed, as the expected address has a single slash before
        // "watch".
        setVideoSiteOrigin(QStringLiteral("http://127.0.0.1:9/"));
        QCOMPARE(ResolvedYoutubeTrailer {kId}.youtubeUri().toString(),
            QStringLiteral("http://127.0.0.1:9/watch?v=abcDEF12_-x"));
        // A bare + would be read as a space and a bare & would start a new parameter, so both must
        // be percent-encoded. The second argument selects the French interface and region.
        QCOMPARE(YoutubeSearchService::_searchUrl(QStringLiteral("C++ & more"), true).toString(QUrl::FullyEncoded),
            QStringLiteral("http://127.0.0.1:9/results?search_query=C%2B%2B%20%26%20more&hl=fr&gl=FR"));
        // The origin is not tied to any object here, so it would otherwise outlive this test.
        setVideoSiteOrigin(QString());
    }
};

QTEST_GUILESS_MAIN(TrailerScoringTest)
#include "tst_trailer_scoring.moc"
