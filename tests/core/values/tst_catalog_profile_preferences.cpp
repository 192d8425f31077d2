/*
 * Tests the catalog preferences of a profile: how loosely typed JSON and stored text become
 * language tags, enum values and flags, and how they are written back. Reading is tolerant, so a
 * value that is missing, mistyped or unknown turns into a default and does not fail the whole
 * object. Writing is strict, with fixed key order and spelling. Languages are normalised on
 * reading only, and that step draws on the language table checked by the last test.
 */
#include "core/values/catalog_profile_preferences.h"

#include <QtTest>

using namespace orvanel;

namespace {
// Parses JSON written in the test itself, so a failure is a mistake in the test and ends the
// program. The caller owns the returned document, which must outlive any pointer into it that is
// passed on.
json::Document parsed(const char *text)
{
    auto doc = json::parse(QByteArrayView(text));
    // qFatal() does not return, so the dereference below is reached only with a parsed document.
    if (!doc)
        qFatal("bad fixture JSON: %s", text);
    return std::move(*doc);
}
} // namespace

class CatalogProfilePreferencesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void languageTag_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("tag"); // empty: none
        QTest::addRow("exact") << QStringLiteral("fr-FR") << QStringLiteral("fr-FR");
        QTest::addRow("upper base") << QStringLiteral("FR") << QStringLiteral("fr-FR");
        // The region that was given is discarded: the base code "fr" selects the one tag that the
        // table has for it, fr-FR. Brazilian Portuguese becomes pt-PT in the same way.
        QTest::addRow("underscore region") << QStringLiteral("fr_CA") << QStringLiteral("fr-FR");
        QTest::addRow("lower region") << QStringLiteral("fr-fr") << QStringLiteral("fr-FR");
        QTest::addRow("other region") << QStringLiteral("FR-be") << QStringLiteral("fr-FR");
        QTest::addRow("brazil") << QStringLiteral("pt-BR") << QStringLiteral("pt-PT");
        QTest::addRow("padded") << QStringLiteral("  ja-JP ") << QStringLiteral("ja-JP");
        // A language's name is not a code, so "english" is refused rather than matched by its
        // first letters.
        QTest::addRow("word") << QStringLiteral("english") << QString();
        QTest::addRow("unknown") << QStringLiteral("xx") << QString();
        QTest::addRow("empty") << QString() << QString();
        // Well formed, but the table has no such language; the base code test below still gets
        // "hi" out of a tag like this.
        QTest::addRow("hindi not offered") << QStringLiteral("hi-IN") << QString();
    }
    void languageTag()
    {
        QFETCH(QString, input);
        QFETCH(QString, tag);
        // The table marks a missing tag with empty text, which is turned into std::nullopt here
        // because that is what the function returns.
        QCOMPARE(normalizeCatalogLanguageTag(input), tag.isEmpty() ? std::nullopt : std::optional<QString>(tag));
    }

    void baseCode_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("code");
        QTest::addRow("tag") << QStringLiteral("fr-FR") << QStringLiteral("fr");
        QTest::addRow("underscore") << QStringLiteral("EN_gb") << QStringLiteral("en");
        // Only the text is cut and lowered; the table is not asked, so an unknown language still
        // yields its code.
        QTest::addRow("outside the table") << QStringLiteral("xx-YY") << QStringLiteral("xx");
        QTest::addRow("outside, underscore, upper") << QStringLiteral(" HI_in ") << QStringLiteral("hi");
        QTest::addRow("empty") << QString() << QString();
    }
    void baseCode()
    {
        QFETCH(QString, input);
        QFETCH(QString, code);
        QCOMPARE(catalogLanguageBaseCode(input), code);
    }

    void preferredLanguagesFromJson_data()
    {
        QTest::addColumn<QByteArray>("json"); // the value under "preferred_languages"; empty: absent
        QTest::addColumn<QStringList>("expected");
        // Both "de" and "de-DE" normalise to de-DE, and the repeat is dropped after that step. The
        // order of first appearance is kept.
        QTest::addRow("list, repeats dropped")
            << QByteArray("[\"de\",\"de-DE\",\"it\"]") << QStringList {"de-DE", "it-IT"};
        // Text that is not a JSON array is split at commas, and the blank before "en" is trimmed
        // off.
        QTest::addRow("comma text") << QByteArray("\"fr, en\"") << QStringList {"fr-FR", "en-US"};
        // The value is a string whose content is itself a JSON array. It is decoded, and the
        // unknown "xx" is left out.
        QTest::addRow("JSON array text") << QByteArray("\"[\\\"es\\\",\\\"xx\\\"]\"") << QStringList {"es-ES"};
        // The quotes stay in the text that is normalised, so it matches nothing.
        QTest::addRow("JSON string text") << QByteArray("\"\\\"fr\\\"\"") << QStringList {"en-US"};
        QTest::addRow("absent") << QByteArray() << QStringList {"en-US"};
        QTest::addRow("number") << QByteArray("12") << QStringList {"en-US"};
        // An object is not searched for languages, so the "fr" inside it has no effect.
        QTest::addRow("object") << QByteArray("{\"a\":\"fr\"}") << QStringList {"en-US"};
        // When no entry survives, the list counts as empty and the default takes its place.
        QTest::addRow("unrecognised list") << QByteArray("[\"xx\",\"yy\"]") << QStringList {"en-US"};
        // Entries that are not text are skipped one by one and do not spoil the valid entry after
        // them.
        QTest::addRow("list with nulls and numbers") << QByteArray("[null,3,\"ko\"]") << QStringList {"ko-KR"};
        QTest::addRow("blank text") << QByteArray("\"  \"") << QStringList {"en-US"};
        QTest::addRow("JSON number text") << QByteArray("\"12\"") << QStringList {"en-US"};
    }
    void preferredLanguagesFromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, expected);
        if (json.isEmpty()) {
            // The null pointer stands for a key that is absent from the JSON. The cast picks the
            // pointer overload among the several that exist.
            QCOMPARE(normalizeCatalogPreferredLanguages(static_cast<const json::Value *>(nullptr)), expected);
            return;
        }
        const json::Document doc = parsed(json.constData());
        QCOMPARE(normalizeCatalogPreferredLanguages(&doc), expected);
        // Text can also reach the function as a QString, without a JSON value around it, and both
        // ways must give the same list.
        if (doc.IsString())
            QCOMPARE(normalizeCatalogPreferredLanguages(json::toQString(doc)), expected);
    }

    void preferredLanguagesFromStringList()
    {
        // Both entries become pt-PT, so only one remains.
        QCOMPARE(normalizeCatalogPreferredLanguages(QStringList {"pt-BR", "pt"}), QStringList {"pt-PT"});
        // An empty list is replaced by the default, so the result has at least one language.
        QCOMPARE(normalizeCatalogPreferredLanguages(QStringList {}), QStringList {"en-US"});
    }

    void enumFromStorage()
    {
        // Blanks around a stored value are ignored, but the next checks show that letter case and
        // the exact separator count: "Best" and "hd-max" are unknown and give automatic.
        const json::Document spaced = parsed("\" best \"");
        QCOMPARE(catalog_quality_preference::fromStorage(&spaced), CatalogQualityPreference::best);
        QCOMPARE(catalog_quality_preference::fromStorage(QStringLiteral("Best")), CatalogQualityPreference::automatic);
        QCOMPARE(
            catalog_quality_preference::fromStorage(QStringLiteral("hd-max")), CatalogQualityPreference::automatic);
        QCOMPARE(
            catalog_quality_preference::fromStorage(std::optional<QString> {}), CatalogQualityPreference::automatic);
        // A JSON value that is not text is treated like an unknown one and gives the fallback.
        const json::Document number = parsed("3");
        QCOMPARE(catalog_subtitle_preference::fromStorage(&number), CatalogSubtitlePreference::automatic);
        QCOMPARE(
            catalog_subtitle_preference::fromStorage(QStringLiteral("nonsense")), CatalogSubtitlePreference::automatic);
    }

    void enumStorageRoundTrip()
    {
        QStringList audio;
        // Going through values() puts each listed enumerator through both directions. The
        // comparison after the loop then pins the stored spelling and the order.
        for (auto v : catalog_audio_preference::values()) {
            audio << catalog_audio_preference::toStorage(v);
            QCOMPARE(catalog_audio_preference::fromStorage(audio.last()), v);
        }
        QCOMPARE(audio, (QStringList {"automatic", "original_language", "profile_language", "dubbed_if_available"}));
        QStringList subtitles;
        for (auto v : catalog_subtitle_preference::values()) {
            subtitles << catalog_subtitle_preference::toStorage(v);
            QCOMPARE(catalog_subtitle_preference::fromStorage(subtitles.last()), v);
        }
        // Here automatic stands last, so the fallback for unknown text cannot be taken to be the
        // first of values().
        QCOMPARE(subtitles, (QStringList {"none", "profile_language", "english", "automatic"}));
        QStringList quality;
        for (auto v : catalog_quality_preference::values()) {
            quality << catalog_quality_preference::toStorage(v);
            QCOMPARE(catalog_quality_preference::fromStorage(quality.last()), v);
        }
        QCOMPARE(quality, (QStringList {"automatic", "best", "hd_max", "data_saver"}));
        // toString() gives a form with the type name, which differs from the stored "hd_max"; the
        // two must not be swapped.
        QCOMPARE(catalog_quality_preference::toString(CatalogQualityPreference::hdMax),
            QStringLiteral("CatalogQualityPreference.hdMax"));
    }

    void readBool_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("expected");
        QTest::addRow("true") << QByteArray("true") << true;
        QTest::addRow("false") << QByteArray("false") << false;
        // Text counts as true when it spells "true" in any letter case, with or without blanks
        // around it.
        QTest::addRow("TRUE text") << QByteArray("\"TRUE\"") << true;
        QTest::addRow("spaced text") << QByteArray("\"  true \"") << true;
        // Neither the text "1" nor the number 1 is accepted as true; only the JSON literal or the
        // word is.
        QTest::addRow("text 1") << QByteArray("\"1\"") << false;
        QTest::addRow("number 1") << QByteArray("1") << false;
        QTest::addRow("yes") << QByteArray("\"yes\"") << false;
        QTest::addRow("null") << QByteArray("null") << false;
    }
    void readBool()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, expected);
        const json::Document doc = parsed(json.constData());
        QCOMPARE(CatalogProfilePreferences::readBool(&doc), expected);
    }

    void fromEmptyMap()
    {
        const auto prefs = CatalogProfilePreferences::fromJson(parsed("{}"));
        QCOMPARE(prefs.preferredLanguages, QStringList {"en-US"});
        QCOMPARE(prefs.audioPreference, CatalogAudioPreference::automatic);
        QCOMPARE(prefs.subtitlePreference, CatalogSubtitlePreference::automatic);
        QCOMPARE(prefs.qualityPreference, CatalogQualityPreference::automatic);
        QCOMPARE(prefs.showRawIptvSources, false);
        // Text that does not parse and JSON that is not an object both end in the same defaults as
        // an empty object.
        QCOMPARE(CatalogProfilePreferences::fromJsonText("not json"), prefs);
        QCOMPARE(CatalogProfilePreferences::fromJsonText("[1,2]"), prefs);
    }

    void jsonKeyOrderAndRoundTrip()
    {
        CatalogProfilePreferences prefs;
        prefs.preferredLanguages = {"fr-FR", "en-US"};
        prefs.audioPreference = CatalogAudioPreference::dubbedIfAvailable;
        prefs.subtitlePreference = CatalogSubtitlePreference::none;
        prefs.qualityPreference = CatalogQualityPreference::dataSaver;
        prefs.showRawIptvSources = true;
        // Compared as exact bytes, so a change in key order, spelling or spacing shows up here,
        // which a comparison of parsed values would miss.
        QCOMPARE(prefs.toJson(),
            QByteArray("{\"preferred_languages\":[\"fr-FR\",\"en-US\"],\"audio_preference\":\"dubbed_if_available\","
                       "\"subtitle_preference\":\"none\",\"quality_preference\":\"data_saver\","
                       "\"show_raw_iptv_sources\":true}"));
        QCOMPARE(CatalogProfilePreferences::fromJsonText(prefs.toJson()), prefs);
    }

    void toJsonKeepsLanguagesAsHeld()
    {
        CatalogProfilePreferences prefs;
        // "fr" and "fr-FR" are the same language once normalised, and are set directly to get past
        // that step.
        prefs.preferredLanguages = {"fr", "fr-FR"};
        // Writing leaves both entries as they are. Reading them back maps "fr" to fr-FR and drops
        // the repeat, so this object does not survive a round trip unchanged.
        QVERIFY(prefs.toJson().startsWith("{\"preferred_languages\":[\"fr\",\"fr-FR\"]"));
        QCOMPARE(CatalogProfilePreferences::fromJsonText(prefs.toJson()).preferredLanguages, QStringList {"fr-FR"});
    }

    void wronglyTypedFields()
    {
        // Each field is judged by itself. The number, the array and the null give defaults, while
        // " hd_max" with its blank and the text "True" are still understood beside them.
        const auto prefs = CatalogProfilePreferences::fromJson(
            parsed("{\"preferred_languages\":7,\"audio_preference\":[\"x\"],\"subtitle_preference\":null,"
                   "\"quality_preference\":\" hd_max\",\"show_raw_iptv_sources\":\"True\"}"));
        QCOMPARE(prefs.preferredLanguages, QStringList {"en-US"});
        QCOMPARE(prefs.audioPreference, CatalogAudioPreference::automatic);
        QCOMPARE(prefs.subtitlePreference, CatalogSubtitlePreference::automatic);
        QCOMPARE(prefs.qualityPreference, CatalogQualityPreference::hdMax);
        QCOMPARE(prefs.showRawIptvSources, true);
    }

    void languageTable()
    {
        const auto &names = catalogLanguageNames();
        QCOMPARE(names.size(), 14);
        QCOMPARE(names.first(), (std::pair<QString, QString> {"en-US", "English"}));
        QCOMPARE(names.at(1).second, QStringLiteral("Français"));
        QCOMPARE(names.last(), (std::pair<QString, QString> {"ar-SA", QStringLiteral("العربية")}));
        // The check by base code also requires that no two tags share one: the lookup returns a
        // single tag for a code, so the other would fail its comparison.
        for (const auto &[tag, name] : names) {
            // Every tag normalises to itself and is reached from its base code.
            QCOMPARE(normalizeCatalogLanguageTag(tag), tag);
            QCOMPARE(catalogLanguageTagForBaseCode(catalogLanguageBaseCode(tag)), tag);
            QCOMPARE(catalogLanguageDisplayName(tag), name);
        }
    }
};

QTEST_GUILESS_MAIN(CatalogProfilePreferencesTest)
#include "tst_catalog_profile_preferences.moc"
