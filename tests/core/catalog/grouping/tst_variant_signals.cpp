/*
 * Checks what a catalog title reveals about a variant: audio and subtitle languages, flags,
 * quality and tags. Rows from detect_data() go through detectCatalogVariantSignals() in detect(),
 * which compares the resulting fields one by one. The comprehension rows take that result a step
 * further and hand it to classifyCatalogComprehension() with the preferred languages, so a change
 * in detection can also shift those verdicts. The remaining slots call languageUnknown() and the
 * tag helpers directly. The tests share no state, so their order does not matter.
 */
#include "core/catalog/grouping/variant_signals.h"

#include <QtTest>

using namespace orvanel;

class VariantSignalsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this function with detect() through the _data suffix. Values are streamed into
    // a row in the order of the addColumn() calls and must have exactly the column's type, hence
    // the explicit QString() and QStringList {} for empty expectations. Expected tags are in
    // sorted order, not title order, with digits before letters.
    void detect_data()
    {
        QTest::addColumn<QString>("title");
        // A QString column cannot hold "no value", so the dash stands for an absent extension. A
        // blank string stays a separate case, tested further down.
        QTest::addColumn<QString>("extension"); // "-": none
        QTest::addColumn<bool>("live");
        QTest::addColumn<QStringList>("audio");
        QTest::addColumn<QStringList>("subtitles");
        // A letter that is missing is an expectation too: detect() then requires that flag to be
        // false.
        QTest::addColumn<QString>("flags"); // letters: m multi, o original, d dubbed, b backup
        QTest::addColumn<QString>("quality");
        QTest::addColumn<QStringList>("tags");

        // The FR prefix supplies the audio language and VF the dubbed flag. The label keeps its
        // lower-case p while the tag is upper case.
        QTest::addRow("french dub 1080p")
            << QStringLiteral("FR | Movie VF 1080p") << QStringLiteral("-") << false << QStringList {"fr"}
            << QStringList {} << QStringLiteral("d") << QStringLiteral("1080p") << QStringList {"1080P", "FR", "VF"};
        // Word order matters for SUB. Here the language stands before it, and fr is expected as
        // audio and as subtitle language.
        QTest::addRow("language then SUB")
            << QStringLiteral("Movie [FR] [SUB]") << QStringLiteral("-") << false << QStringList {"fr"}
            << QStringList {"fr"} << QString() << QStringLiteral("Auto") << QStringList {"FR", "SUB"};
        // The same two tags reversed: fr is now audio only, while the tag list stays the same
        // because it is sorted.
        QTest::addRow("SUB then language")
            << QStringLiteral("Movie [SUB] [FR]") << QStringLiteral("-") << false << QStringList {"fr"}
            << QStringList {} << QString() << QStringLiteral("Auto") << QStringList {"FR", "SUB"};
        // One word yields three signals: the original flag, and fr in both language lists.
        QTest::addRow("VOSTFR") << QStringLiteral("Movie VOSTFR") << QStringLiteral("-") << false << QStringList {"fr"}
                                << QStringList {"fr"} << QStringLiteral("o") << QStringLiteral("Auto")
                                << QStringList {"VOSTFR"};
        // Unlike VOSTFR, this one leaves the audio list empty and reports English only as
        // subtitles.
        QTest::addRow("VOSTENG") << QStringLiteral("Movie [VOSTENG]") << QStringLiteral("-") << false << QStringList {}
                                 << QStringList {"en"} << QStringLiteral("o") << QStringLiteral("Auto")
                                 << QStringList {"VOSTENG"};
        // Without a language suffix only the original flag remains; no language may be invented.
        QTest::addRow("VOST alone") << QStringLiteral("Movie [VOST]") << QStringLiteral("-") << false << QStringList {}
                                    << QStringList {} << QStringLiteral("o") << QStringLiteral("Auto")
                                    << QStringList {"VOST"};
        QTest::addRow("multi original") << QStringLiteral("Movie MULTI VO") << QStringLiteral("-") << false
                                        << QStringList {} << QStringList {} << QStringLiteral("mo")
                                        << QStringLiteral("Auto") << QStringList {"MULTI", "VO"};
        // The dash is dropped and the letters are raised, so multi-audio becomes MULTIAUDIO, and
        // the multi flag is still set.
        QTest::addRow("cleaned bracket tag")
            << QStringLiteral("Movie [multi-audio]") << QStringLiteral("-") << false << QStringList {} << QStringList {}
            << QStringLiteral("m") << QStringLiteral("Auto") << QStringList {"MULTIAUDIO"};
        // The two words must be taken as one. Read as a lone HD, the title would give 720p and the
        // tag HD, as in the next row.
        QTest::addRow("FULL HD") << QStringLiteral("Movie FULL HD") << QStringLiteral("-") << false << QStringList {}
                                 << QStringList {} << QString() << QStringLiteral("1080p") << QStringList {"FULLHD"};
        QTest::addRow("HD alone") << QStringLiteral("Movie HD") << QStringLiteral("-") << false << QStringList {}
                                  << QStringList {} << QString() << QStringLiteral("720p") << QStringList {"HD"};
        QTest::addRow("UHD") << QStringLiteral("Movie UHD") << QStringLiteral("-") << false << QStringList {}
                             << QStringList {} << QString() << QStringLiteral("4K") << QStringList {"UHD"};
        QTest::addRow("4320p lower case")
            << QStringLiteral("Movie 4320p") << QStringLiteral("-") << false << QStringList {} << QStringList {}
            << QString() << QStringLiteral("8K") << QStringList {"4320P"};
        QTest::addRow("SD") << QStringLiteral("Movie 480p") << QStringLiteral("-") << false << QStringList {}
                            << QStringList {} << QString() << QStringLiteral("SD") << QStringList {"480P"};
        // 8K is tried before 4K: the first pattern that matches decides.
        QTest::addRow("8K beats 4K") << QStringLiteral("Movie 4K 8K") << QStringLiteral("-") << false << QStringList {}
                                     << QStringList {} << QString() << QStringLiteral("8K") << QStringList {"4K", "8K"};
        // Auto is the fallback label when nothing in the title names a quality; its rank is 0.
        QTest::addRow("no quality") << QStringLiteral("Movie") << QStringLiteral("-") << false << QStringList {}
                                    << QStringList {} << QString() << QStringLiteral("Auto") << QStringList {};
        // The space between word and number disappears in the tag, giving SERVER2.
        QTest::addRow("Server 2") << QStringLiteral("Movie Server 2") << QStringLiteral("-") << false << QStringList {}
                                  << QStringList {} << QStringLiteral("b") << QStringLiteral("Auto")
                                  << QStringList {"SERVER2"};
        QTest::addRow("SRV3") << QStringLiteral("Movie srv3") << QStringLiteral("-") << false << QStringList {}
                              << QStringList {} << QStringLiteral("b") << QStringLiteral("Auto")
                              << QStringList {"SRV3"};
        // ALT marks a backup source but, unlike SERVER2 and SRV3, leaves no tag.
        QTest::addRow("Alt") << QStringLiteral("Movie ALT") << QStringLiteral("-") << false << QStringList {}
                             << QStringList {} << QStringLiteral("b") << QStringLiteral("Auto") << QStringList {};
        // The extension is trimmed and upper-cased before it joins the tags: " mkv " becomes MKV.
        QTest::addRow("extension tag") << QStringLiteral("Movie") << QStringLiteral(" mkv ") << false << QStringList {}
                                       << QStringList {} << QString() << QStringLiteral("Auto") << QStringList {"MKV"};
        // An extension that is present but blank must not add an empty tag.
        QTest::addRow("blank extension ignored")
            << QStringLiteral("Movie") << QStringLiteral("  ") << false << QStringList {} << QStringList {} << QString()
            << QStringLiteral("Auto") << QStringList {};
        // With live set, codec names such as HEVC are tags as well, while the channel name TF1 is
        // left out.
        QTest::addRow("live tags") << QStringLiteral("FR: TF1 FHD HEVC") << QStringLiteral("-") << true
                                   << QStringList {"fr"} << QStringList {} << QString() << QStringLiteral("1080p")
                                   << QStringList {"FHD", "FR", "HEVC"};
        // HDR10+ loses its plus sign in the tag. FULL HD is again one tag and sets the quality,
        // and BACKUP is both a tag and a flag here.
        QTest::addRow("live HDR10+ and FULL HD")
            << QStringLiteral("Canal HDR10+ Full HD backup") << QStringLiteral("-") << true << QStringList {}
            << QStringList {} << QStringLiteral("b") << QStringLiteral("1080p")
            << QStringList {"BACKUP", "FULLHD", "HDR10"};
        // The leading UK yields neither a language nor a tag; en comes from the EN at the end.
        // E-AC-3 loses its dashes and becomes EAC3.
        QTest::addRow("live E-AC-3 cleaned")
            << QStringLiteral("UK: BBC One E-AC-3 EN") << QStringLiteral("-") << true << QStringList {"en"}
            << QStringList {} << QString() << QStringLiteral("Auto") << QStringList {"EAC3", "EN"};
    }
    void detect()
    {
        QFETCH(QString, title);
        QFETCH(QString, extension);
        QFETCH(bool, live);
        QFETCH(QStringList, audio);
        QFETCH(QStringList, subtitles);
        QFETCH(QString, flags);
        QFETCH(QString, quality);
        QFETCH(QStringList, tags);
        // Turns the dash back into std::nullopt. Any other text, blank ones included, is passed on
        // as a present extension.
        const auto ext = extension == QLatin1String("-") ? std::nullopt : std::optional<QString>(extension);
        const CatalogVariantSignals s = detectCatalogVariantSignals(title, ext, live);
        QCOMPARE(s.audioLanguages, audio);
        QCOMPARE(s.subtitleLanguages, subtitles);
        QCOMPARE(s.multiAudio, flags.contains(u'm'));
        QCOMPARE(s.original, flags.contains(u'o'));
        QCOMPARE(s.dubbed, flags.contains(u'd'));
        QCOMPARE(s.backupSource, flags.contains(u'b'));
        QCOMPARE(s.qualityLabel, quality);
        // The rank is looked up from the expected label, so rows need no rank column. value()
        // returns 0 for a label that is not listed, the same as Auto, so a new label needs its own
        // entry here.
        static const QHash<QString, int> ranks {
            {"Auto", 0}, {"SD", 100}, {"720p", 200}, {"1080p", 300}, {"4K", 400}, {"8K", 500}};
        QCOMPARE(s.qualityRank, ranks.value(quality));
        QCOMPARE(s.tags, tags);
    }

    // A language counts as known through a language found in the title, but also through MULTI or
    // VO alone. A quality such as 1080p says nothing about it.
    void languageUnknown()
    {
        QVERIFY(detectCatalogVariantSignals(QStringLiteral("Movie 1080p")).languageUnknown());
        QVERIFY(!detectCatalogVariantSignals(QStringLiteral("Movie MULTI")).languageUnknown());
        QVERIFY(!detectCatalogVariantSignals(QStringLiteral("Movie VO")).languageUnknown());
        QVERIFY(!detectCatalogVariantSignals(QStringLiteral("EN | Movie")).languageUnknown());
    }

    void collectLiveTags()
    {
        // The helper keeps the order of first appearance and drops repeats: fr and the later FR
        // give a single FR, placed before HD. Sorting is visible only in the result of
        // detectCatalogVariantSignals(). The dot in H.265 survives.
        QCOMPARE(_collectLiveTags(QStringLiteral("fr | tf1 hd FR h.265")), (QStringList {"FR", "HD", "H.265"}));
        // Spaces, underscores and dashes are removed, inside the text as well as at its ends, and
        // the rest is upper-cased.
        QCOMPARE(_cleanTag(QStringLiteral(" full hd_x-y ")), QStringLiteral("FULLHDXY"));
    }

    void comprehension_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<CatalogComprehension>("expected");
        // Preferences carry a region while detected languages do not, so en-US has to match a
        // plain en.
        const QStringList frEn {"fr-FR", "en-US"};
        // Blank entries do not count as preferences. With none left the answer is ambiguous, even
        // though the title clearly names French.
        QTest::addRow("no usable preference")
            << QStringLiteral("FR | Movie") << QStringList {"", "  "} << CatalogComprehension::ambiguous;
        // MULTI outweighs the named language: German is not preferred here, yet the title counts
        // as watchable.
        QTest::addRow("multi") << QStringLiteral("DE | Movie MULTI") << QStringList {"fr-FR"}
                               << CatalogComprehension::watchable;
        QTest::addRow("audio preferred") << QStringLiteral("EN | Movie") << frEn << CatalogComprehension::watchable;
        QTest::addRow("subtitle preferred")
            << QStringLiteral("Movie [VOSTENG]") << QStringList {"en-GB"} << CatalogComprehension::watchable;
        // No language signal means the title cannot be judged, which is ambiguous and not foreign.
        QTest::addRow("no language") << QStringLiteral("Movie 1080p") << frEn << CatalogComprehension::ambiguous;
        // VO softens the verdict. The same German title without it is foreign, as the next row
        // shows.
        QTest::addRow("original, other language")
            << QStringLiteral("DE | Movie VO") << frEn << CatalogComprehension::ambiguous;
        QTest::addRow("other language") << QStringLiteral("DE | Movie") << frEn << CatalogComprehension::foreign;
        QTest::addRow("preference outside the table")
            << QStringLiteral("Movie Hindi") << QStringList {"hi-IN"} << CatalogComprehension::watchable;
    }
    void comprehension()
    {
        QFETCH(QString, title);
        QFETCH(QStringList, preferred);
        QFETCH(CatalogComprehension, expected);
        QCOMPARE(classifyCatalogComprehension(detectCatalogVariantSignals(title), preferred), expected);
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(VariantSignalsTest)
#include "tst_variant_signals.moc"
