/*
 * Checks the score that ranks the copies of one title against a profile, and the sort built on it.
 * The score is a sum of quality, language match, audio preference, subtitle preference and small
 * extras, and the tests write expected values as such sums so that a failure can be traced to one
 * part. The quality table is tested by itself first, then full scores from hand-made signals, then
 * signals read from names. The sort tests come last and show that score decides before rank,
 * backup mark and id.
 */
#include "core/catalog/grouping/variant_scoring.h"

#include <QtTest>

using namespace orvanel;

namespace {

// Every preference after the languages defaults to automatic, so a row names only what it changes.
CatalogProfilePreferences prefs(QStringList languages, CatalogAudioPreference audio = CatalogAudioPreference::automatic,
    CatalogSubtitlePreference subtitles = CatalogSubtitlePreference::automatic,
    CatalogQualityPreference quality = CatalogQualityPreference::automatic)
{
    CatalogProfilePreferences p;
    p.preferredLanguages = std::move(languages);
    p.audioPreference = audio;
    p.subtitlePreference = subtitles;
    p.qualityPreference = quality;
    return p;
}

// The flags are letters in any order: m sets multiAudio, o original, d dubbed and b backupSource.
// An empty text leaves all four off.
CatalogVariantSignals signalSet(QStringList audio, QStringList subtitles, int rank, const QString &flags = {})
{
    CatalogVariantSignals s;
    s.audioLanguages = std::move(audio);
    s.subtitleLanguages = std::move(subtitles);
    s.qualityRank = rank;
    s.multiAudio = flags.contains(u'm');
    s.original = flags.contains(u'o');
    s.dubbed = flags.contains(u'd');
    s.backupSource = flags.contains(u'b');
    return s;
}

// The sort takes ids and signals through callables, so this small struct can stand in for a
// catalog record.
struct Item {
    int id;
    QString name;
};

} // namespace

// Lets addColumn and QFETCH carry these types through the tables. The macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(CatalogVariantSignals)
Q_DECLARE_METATYPE(CatalogProfilePreferences)

class VariantScoringTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void qualityTable_data()
    {
        QTest::addColumn<int>("rank");
        QTest::addColumn<int>("stableAutomatic");
        QTest::addColumn<int>("automatic");
        QTest::addColumn<int>("best");
        QTest::addColumn<int>("hdMax");
        QTest::addColumn<int>("dataSaver");
        // 8K has the highest rank but scores just below 4K for automatic and best, 390 against
        // 400. The score therefore does not simply follow the rank.
        QTest::addRow("8K") << 500 << 180 << 390 << 390 << 220 << 20;
        QTest::addRow("4K") << 400 << 230 << 400 << 400 << 220 << 20;
        QTest::addRow("1080p") << 300 << 320 << 300 << 300 << 300 << 80;
        QTest::addRow("720p") << 200 << 260 << 200 << 200 << 240 << 130;
        QTest::addRow("SD") << 100 << 120 << 100 << 100 << 120 << 150;
        // Rank 0 still earns a middling score: for stable automatic, 170 lies above the 120 of SD
        // and below the 180 of 8K.
        QTest::addRow("Auto") << 0 << 170 << 120 << 120 << 160 << 70;
    }
    void qualityTable()
    {
        QFETCH(int, rank);
        QFETCH(int, stableAutomatic);
        QFETCH(int, automatic);
        QFETCH(int, best);
        QFETCH(int, hdMax);
        QFETCH(int, dataSaver);
        QCOMPARE(_qualityScore(rank, CatalogQualityPreference::automatic, true), stableAutomatic);
        QCOMPARE(_qualityScore(rank, CatalogQualityPreference::automatic, false), automatic);
        QCOMPARE(_qualityScore(rank, CatalogQualityPreference::best, false), best);
        // The stable flag must change nothing once the user has asked for best; it matters for
        // automatic only, as the two checks above show.
        QCOMPARE(_qualityScore(rank, CatalogQualityPreference::best, true), best);
        QCOMPARE(_qualityScore(rank, CatalogQualityPreference::hdMax, true), hdMax);
        QCOMPARE(_qualityScore(rank, CatalogQualityPreference::dataSaver, false), dataSaver);
    }

    // One row per preference mix: the full score of a copy, from its signals.
    void score_data()
    {
        // Expected sums run in the order quality, language match, audio, subtitles, extras.
        QTest::addColumn<CatalogVariantSignals>("variant");
        QTest::addColumn<CatalogProfilePreferences>("preferences");
        QTest::addColumn<bool>("stableAutoQuality");
        QTest::addColumn<int>("expected");
        const QStringList frEn {"fr-FR", "en-US"};
        using A = CatalogAudioPreference;
        using S = CatalogSubtitlePreference;
        using Q = CatalogQualityPreference;

        // The worked example: 300 + 600 + 180 + 0, and 400 + 600 + (152 + 16) + 30.
        QTest::addRow("example: french dub") << signalSet({"fr"}, {}, 300, "d") << prefs(frEn) << false << 1080;
        // English is the second language, so its boost is 152 instead of 180; being the original
        // adds 16, and French subtitles add 30. The total is 1198, which beats the French dub
        // above.
        QTest::addRow("example: english original, french subs")
            << signalSet({"en"}, {"fr"}, 400, "o") << prefs(frEn) << false << 1198;

        // With no language known, the match is neither rewarded nor punished: 0 instead of 600 or
        // -600, and a loss of 12, giving 288.
        QTest::addRow("unknown language loses 12")
            << signalSet({}, {}, 300) << prefs(frEn) << false << 300 + 0 + 0 + 0 - 12;
        // A language outside the profile costs 600 and the backup mark another 28, so the total
        // falls to -428. Scores may be negative.
        QTest::addRow("foreign backup") << signalSet({"de"}, {}, 200, "b") << prefs(frEn) << false
                                        << 200 - 600 + 0 + 0 - 28;
        // A multi-audio copy counts as a language match even though no language is listed, but it
        // gets no boost for a particular one: 120 + 600 + 24 = 744.
        QTest::addRow("multi audio") << signalSet({}, {}, 0, "m") << prefs(frEn) << false << 120 + 600 + 0 + 0 + 24;
        // Rank 500 is worth 180 here and not 390, because the stable flag is on.
        QTest::addRow("stable auto quality") << signalSet({"fr"}, {}, 500) << prefs(frEn) << true << 180 + 600 + 180;
        // Blank entries give no language code, so nothing can match or clash and only the quality
        // remains.
        QTest::addRow("no base code") << signalSet({"fr"}, {}, 300) << prefs({"", " "}) << false << 300 + 0 + 0 + 0;
        // The boost drops by 28 with each place: 180, 152, 124 and so on. The eighth place would
        // be 180 - 7 * 28 = -16, but the boost stops at 0. The match itself still brings its 600.
        QTest::addRow("eighth language gives no boost")
            << signalSet({"ar"}, {}, 300)
            << prefs({"en-US", "fr-FR", "es-ES", "de-DE", "it-IT", "pt-PT", "nl-NL", "ar-SA"}) << false
            << 300 + 600 + 0 + 0;
        // Only the better boost counts: 180 for French, not 180 + 152 for both.
        QTest::addRow("best of several audio languages")
            << signalSet({"en", "fr"}, {}, 300) << prefs(frEn) << false << 300 + 600 + 180;

        // The language boost shrinks to a third, in whole numbers: 152 / 3 is 50, and with 170 for
        // the original the audio part is 220.
        QTest::addRow("originalLanguage, original")
            << signalSet({"en"}, {}, 300, "o") << prefs(frEn, A::originalLanguage) << false
            << 300 + 600 + (152 / 3 + 170);
        // A dub gets 90 even in the first language, well below the 220 of the original above.
        QTest::addRow("originalLanguage, dub")
            << signalSet({"fr"}, {}, 300, "d") << prefs(frEn, A::originalLanguage) << false << 300 + 600 + 90;
        // The first language gets a further 180 on top of its boost. The second language in the
        // next row gets its plain 152.
        QTest::addRow("profileLanguage, first language")
            << signalSet({"fr"}, {}, 300) << prefs(frEn, A::profileLanguage) << false << 300 + 600 + 180 + 180;
        QTest::addRow("profileLanguage, second language")
            << signalSet({"en"}, {}, 300) << prefs(frEn, A::profileLanguage) << false << 300 + 600 + 152;
        // Multi audio is taken to include the first language, but earns 180 once and not twice,
        // plus the usual 24.
        QTest::addRow("profileLanguage, multi")
            << signalSet({}, {}, 300, "m") << prefs(frEn, A::profileLanguage) << false << 300 + 600 + 180 + 24;
        QTest::addRow("dubbedIfAvailable, dub")
            << signalSet({"fr"}, {}, 300, "d") << prefs(frEn, A::dubbedIfAvailable) << false << 300 + 600 + 180 + 220;
        // The extra 220 for a dub belongs to the first language only; here the dub keeps just the
        // 152 of the second.
        QTest::addRow("dubbedIfAvailable, dub in second language")
            << signalSet({"en"}, {}, 300, "d") << prefs(frEn, A::dubbedIfAvailable) << false << 300 + 600 + 152;
        // Without a known dub, multi audio earns a modest 35 beside its usual 24.
        QTest::addRow("dubbedIfAvailable, multi")
            << signalSet({}, {}, 300, "m") << prefs(frEn, A::dubbedIfAvailable) << false << 300 + 600 + 35 + 24;

        QTest::addRow("subtitles none, without")
            << signalSet({"fr"}, {}, 300) << prefs(frEn, A::automatic, S::none) << false << 300 + 600 + 180 + 25;
        // Unwanted subtitles cost 20, whereas a copy without them gains 25 in the row above.
        QTest::addRow("subtitles none, with") << signalSet({"en"}, {"fr"}, 300, "o")
                                              << prefs(frEn, A::automatic, S::none) << false << 300 + 600 + 168 - 20;
        // Asking for subtitles in the profile's language raises their part from 30 to 90.
        QTest::addRow("subtitles profileLanguage")
            << signalSet({"en"}, {"fr"}, 300, "o") << prefs(frEn, A::automatic, S::profileLanguage) << false
            << 300 + 600 + 168 + 90;
        // With no usable language in the profile, the subtitle wish falls back to English. The
        // language match stays at 0, so German audio is not punished.
        QTest::addRow("subtitles profileLanguage, no base code: en wanted") << signalSet({"de"}, {"en"},
            300) << prefs({""}, A::automatic, S::profileLanguage) << false << 300 + 0 + 0 + 90;
        // German audio is outside the profile, yet the match is worth 600: the English subtitles
        // are in a preferred language and that is enough. Compare the foreign backup, which has no
        // subtitles and loses 600.
        QTest::addRow("subtitles english")
            << signalSet({"de"}, {"en"}, 300) << prefs(frEn, A::automatic, S::english) << false << 300 + 600 + 0 + 90;

        // 4K is worth 220 under hdMax, less than the 300 of 1080p, so going over the limit is
        // punished without shutting the copy out.
        QTest::addRow("hdMax 4K") << signalSet({"fr"}, {}, 400) << prefs(frEn, A::automatic, S::automatic, Q::hdMax)
                                  << false << 220 + 600 + 180;
        QTest::addRow("dataSaver SD") << signalSet({"fr"}, {}, 100)
                                      << prefs(frEn, A::automatic, S::automatic, Q::dataSaver) << false
                                      << 150 + 600 + 180;
    }
    void score()
    {
        QFETCH(CatalogVariantSignals, variant);
        QFETCH(CatalogProfilePreferences, preferences);
        QFETCH(bool, stableAutoQuality);
        QFETCH(int, expected);
        QCOMPARE(catalogVariantScoreForMedia(variant, preferences, stableAutoQuality), expected);
    }

    // Runs the worked example from a real name, so the signals found in the text must lead to the
    // same 1080 as the hand-made ones.
    void workedExampleFromTitles()
    {
        const auto p = prefs({"fr-FR", "en-US"});
        QCOMPARE(
            catalogVariantScoreForMedia(detectCatalogVariantSignals(QStringLiteral("FR | Movie VF 1080p")), p), 1080);
    }

    void sortedVariants_data()
    {
        QTest::addColumn<QStringList>("names"); // ids 1, 2, 3 ... in this order
        QTest::addColumn<CatalogProfilePreferences>("preferences");
        QTest::addColumn<bool>("stableAutoQuality");
        QTest::addColumn<QList<int>>("order");
        const QStringList frEn {"fr-FR", "en-US"};
        using A = CatalogAudioPreference;
        using S = CatalogSubtitlePreference;
        using Q = CatalogQualityPreference;
        // Quality cannot make up for the wrong language: the German 4K copy gets 400 - 600 = -200,
        // while the French ones reach at least 200 + 600 + 180 = 980.
        QTest::addRow("language first, then quality")
            << QStringList {"DE | Movie 4K", "FR | Movie 720p", "FR | Movie 1080p"} << prefs(frEn) << false
            << QList<int> {3, 2, 1};
        // The scores differ by only 10, but that settles it before the higher rank of 8K is looked
        // at.
        QTest::addRow("best: 8K below 4K")
            << QStringList {"FR | Movie 8K", "FR | Movie 4K"} << prefs(frEn, A::automatic, S::automatic, Q::best)
            << false << QList<int> {2, 1};
        // The quality scores are 150 for SD, 130 for 720p, 80 for 1080p and 20 for 4K, which gives
        // the ids 3, 4, 2, 1.
        QTest::addRow("dataSaver: SD first")
            << QStringList {"FR | Movie 4K", "FR | Movie 1080p", "FR | Movie 480p", "FR | Movie 720p"}
            << prefs(frEn, A::automatic, S::automatic, Q::dataSaver) << false << QList<int> {3, 4, 2, 1};
        // Stable scoring gives FHD 320 and 4K 230.
        QTest::addRow("stable auto: 1080p over 4K")
            << QStringList {"FR: Chan 4K", "FR: Chan FHD"} << prefs(frEn) << true << QList<int> {2, 1};
        // Equal scores and ranks: the backup goes after; then ids ascending.
        QTest::addRow("ties") << QStringList {"FR | Movie", "FR | Movie", "FR | Movie"} << prefs(frEn) << false
                              << QList<int> {1, 2, 3};
    }
    void sortedVariants()
    {
        QFETCH(QStringList, names);
        QFETCH(CatalogProfilePreferences, preferences);
        QFETCH(bool, stableAutoQuality);
        QFETCH(QList<int>, order);
        QList<Item> items;
        // Channel groups sort with stableAutoQuality and read their names as live channels.
        // Feed the items in reverse so that input order never explains the result.
        for (qsizetype i = names.size() - 1; i >= 0; --i)
            items.append(Item {static_cast<int>(i) + 1, names[i]});
        // The same flag goes to the signal detection and to the scoring, so names and quality are
        // judged in the same mode.
        const auto sorted = _sortedVariants(
            items, [](const Item &item) { return item.id; }, preferences,
            [&](const Item &item) { return detectCatalogVariantSignals(item.name, std::nullopt, stableAutoQuality); },
            stableAutoQuality);
        QList<int> ids;
        for (const Item &item : sorted)
            ids.append(item.id);
        QCOMPARE(ids, order);
    }

    void equalScoreBackupGoesAfter()
    {
        // The backup's -28 is exactly the step between the first and second preferred language,
        // so a French backup and an English copy tie on score and rank.
        const QList<Item> items {{1, "fr backup"}, {2, "en"}};
        const auto p = prefs({"fr-FR", "en-US"});
        const auto signalsOf = [](const Item &item) {
            return item.id == 1 ? signalSet({"fr"}, {}, 300, "b") : signalSet({"en"}, {}, 300);
        };
        // Both scores are 1052, as 300 + 600 + 180 - 28 equals 300 + 600 + 152. The tie is checked
        // first, since otherwise the order below would prove nothing about the tie-break.
        QCOMPARE(
            catalogVariantScoreForMedia(signalsOf(items[0]), p), catalogVariantScoreForMedia(signalsOf(items[1]), p));
        const auto sorted = _sortedVariants(
            items, [](const Item &item) { return item.id; }, p, signalsOf);
        // The backup has the lower id and still goes last, so the backup mark is weighed before
        // the id.
        QCOMPARE(sorted.first().id, 2);
        QCOMPARE(sorted.last().id, 1);
    }

    void singleItemUnchanged()
    {
        // A list of one must come back whole, even when its language is outside the profile and
        // its score is low.
        const QList<Item> one {{7, "DE | Movie"}};
        const auto sorted = _sortedVariants(
            one, [](const Item &item) { return item.id; }, prefs({"fr-FR"}),
            [](const Item &item) { return detectCatalogVariantSignals(item.name); });
        QCOMPARE(sorted.size(), 1);
        QCOMPARE(sorted.first().id, 7);
    }
};

QTEST_GUILESS_MAIN(VariantScoringTest)
#include "tst_variant_scoring.moc"
