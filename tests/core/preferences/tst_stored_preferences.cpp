/*
 * Checks how LocalStorage turns raw preference values into valid settings, and what its setters
 * write back. A table seeds one raw value per row under the setting's key, reads it through the
 * matching getter and compares the answer as a QVariant. The remaining tests work on the storage
 * directly and look at both the getter's answer and the stored bytes, including values kept per
 * profile and values derived from the app language. Each test or table row gets its own temporary
 * directory, and the shared store is closed before the next one starts.
 */
#include "core/storage/local_storage.h"

#include "test_support.h"
#include "whole_number_cases.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

using namespace orvanel;
using orvanel::testing::runTask;

namespace {
// Names the setting a table row is about. A new value needs a case in both keyOf() and
// readSetting(), or its rows would use an empty key and an invalid answer.
enum class Setting {
    appearance,
    language,
    ambientHover,
    epgVisible,
    liveStreamExt,
    bufferMb,
    volume,
    skipSeconds,
    subtitleSize,
    offlineDir,
};

// Gives the raw box key, so a row can store values that the typed setters would correct or could
// not accept.
const char *keyOf(Setting s)
{
    switch (s) {
    case Setting::appearance:
        return "app_appearance_mode";
    case Setting::language:
        return "app_language_mode";
    case Setting::ambientHover:
        return "ambient_background_hover";
    case Setting::epgVisible:
        return "epg_visible_for_live";
    case Setting::liveStreamExt:
        return "live_stream_ext";
    case Setting::bufferMb:
        return "playback_buffer_mb";
    case Setting::volume:
        return "playback_volume";
    case Setting::skipSeconds:
        return "skip_duration_seconds";
    case Setting::subtitleSize:
        return "subtitle_size";
    case Setting::offlineDir:
        return "offline_download_dir";
    }
    // Not reached for the enumerators above. With no default case, a compiler can still warn about
    // one that was forgotten.
    return "";
}

// What the getter of a setting answers, as a QVariant to compare in one table.
QVariant readSetting(const LocalStorage &storage, Setting s)
{
    switch (s) {
    case Setting::appearance:
        // The mode is compared as its storage text, so expected values can be plain strings such
        // as "dark".
        return app_appearance_mode::toStorage(storage.getAppAppearanceMode());
    case Setting::language:
        return app_language_mode::toStorage(storage.getAppLanguageMode());
    case Setting::ambientHover:
        return storage.isAmbientBackgroundHoverEnabled();
    case Setting::epgVisible:
        return storage.isEpgVisibleForLive();
    case Setting::liveStreamExt:
        return storage.getDefaultLiveStreamExt();
    case Setting::bufferMb:
        return storage.getPlaybackBufferMegabytes();
    case Setting::volume:
        return storage.getPlaybackVolume();
    case Setting::skipSeconds:
        return storage.getSkipDurationSeconds();
    case Setting::subtitleSize:
        return storage.getSubtitleSizeValue();
    case Setting::offlineDir: {
        // An absent folder becomes an invalid QVariant, which equals the table's none; an empty
        // string would not.
        const auto dir = storage.getOfflineDownloadDirectory();
        return dir ? QVariant(*dir) : QVariant();
    }
    }
    return {};
}
} // namespace

// Lets addColumn() and QFETCH carry a Setting. The macro specialises a Qt template, so it has to
// stand outside the namespace that holds the enum.
Q_DECLARE_METATYPE(Setting)

class StoredPreferencesTest : public QObject {
    Q_OBJECT

private:
    // Declared before m_storage and so destroyed after it; the directory is deleted when this
    // object goes.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LocalStorage> m_storage;
    // Looked up on each call, because init() replaces the storage for every test.
    Box *prefs() const { return StorageBoxes::of(*m_storage, box_names::appPreferences); }

private Q_SLOTS:
    void init()
    {
        // Replacing the pointer deletes the previous test's directory, which cleanup() has already
        // released by closing the store.
        m_dir = std::make_unique<QTemporaryDir>();
        LocalStorageInitOptions options;
        options.appSupportDir = m_dir->path();
        options.secrets = std::make_shared<InMemorySecretService>();
        // The static init() prepares the shared store in the directory above, so it has to succeed
        // before an instance is used.
        QVERIFY(runTask(LocalStorage::init(options)).ok());
        m_storage = std::make_unique<LocalStorage>();
        // Automatic language follows these, whatever machine runs the test.
        m_storage->setSystemLocalesSource([] { return QList<AppLocale> {AppLocale::parse(QStringLiteral("de-DE"))}; });
    }
    void cleanup()
    {
        // The instance goes first, so it never outlives the shared store it reads from.
        m_storage.reset();
        LocalStorage::closeSharedStore();
    }

    // Each getter turns whatever is stored into a valid value (absent: the default).
    void gettersReadStoredValues_data()
    {
        QTest::addColumn<Setting>("setting");
        QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
        QTest::addColumn<QVariant>("expected");
        // Has two meanings in the table: as a stored value it means the key is not written, as an
        // expected value it means the getter answers nothing.
        const QVariant none;
        QTest::addRow("appearance default") << Setting::appearance << none << QVariant("dark");
        // Spaces and case are ignored and the French word is accepted, so " Clair " reads as
        // "light".
        QTest::addRow("appearance clair") << Setting::appearance << QVariant(" Clair ") << QVariant("light");
        QTest::addRow("appearance unknown") << Setting::appearance << QVariant("blue") << QVariant("dark");
        QTest::addRow("language default") << Setting::language << none << QVariant("auto");
        QTest::addRow("language FR with spaces") << Setting::language << QVariant(" FR ") << QVariant("fr");
        QTest::addRow("language spanish") << Setting::language << QVariant("Spanish") << QVariant("es");
        // "de" is no supported language mode, so it falls back to "auto" like any unknown text.
        QTest::addRow("language de") << Setting::language << QVariant("de") << QVariant("auto");
        QTest::addRow("language stored auto") << Setting::language << QVariant("auto") << QVariant("auto");
        QTest::addRow("ambient default") << Setting::ambientHover << none << QVariant(true);
        QTest::addRow("ambient false") << Setting::ambientHover << QVariant(false) << QVariant(false);
        // Text is not taken as a bool. Here anything but a real false leaves the effect on, so
        // "false" answers true.
        QTest::addRow("ambient text false") << Setting::ambientHover << QVariant("false") << QVariant(true);
        QTest::addRow("epg default") << Setting::epgVisible << none << QVariant(true);
        // The guide flag goes the other way: absent means true, but a stored value that is not a
        // bool answers false.
        QTest::addRow("epg text true") << Setting::epgVisible << QVariant("true") << QVariant(false);
        QTest::addRow("epg false") << Setting::epgVisible << QVariant(false) << QVariant(false);
        QTest::addRow("ext default") << Setting::liveStreamExt << none << QVariant("ts");
        QTest::addRow("ext m3u8") << Setting::liveStreamExt << QVariant("m3u8") << QVariant("m3u8");
        // The match is case-sensitive, unlike that of appearance and language, so "M3U8" falls
        // back to "ts".
        QTest::addRow("ext M3U8") << Setting::liveStreamExt << QVariant("M3U8") << QVariant("ts");
        QTest::addRow("buffer default") << Setting::bufferMb << none << QVariant(48);
        // A size outside the accepted set gives the default, not the nearest size: the setter test
        // turns 100 into 48 although 64 is accepted and closer.
        QTest::addRow("buffer 50") << Setting::bufferMb << QVariant(qlonglong(50)) << QVariant(48);
        // The fraction is dropped before the check, so 64.9 becomes 64 and is accepted. The text
        // "64" in the next row is not parsed.
        QTest::addRow("buffer 64.9") << Setting::bufferMb << QVariant(64.9) << QVariant(64);
        QTest::addRow("buffer text 64") << Setting::bufferMb << QVariant("64") << QVariant(48);
        QTest::addRow("buffer 16") << Setting::bufferMb << QVariant(qlonglong(16)) << QVariant(16);
        QTest::addRow("volume default") << Setting::volume << none << QVariant(100.0);
        // Volume is clamped to 0 to 100 rather than replaced by the default: 150 gives 100 and -3
        // gives 0.
        QTest::addRow("volume 150") << Setting::volume << QVariant(qlonglong(150)) << QVariant(100.0);
        QTest::addRow("volume -3") << Setting::volume << QVariant(qlonglong(-3)) << QVariant(0.0);
        // Volume does parse text, unlike the buffer size; text that is no number gives the default
        // of 100.
        QTest::addRow("volume text 42.5") << Setting::volume << QVariant("42.5") << QVariant(42.5);
        QTest::addRow("volume text loud") << Setting::volume << QVariant("loud") << QVariant(100.0);
        QTest::addRow("volume integer 70") << Setting::volume << QVariant(qlonglong(70)) << QVariant(70.0);
        // NaN compares false with every bound, so clamping alone cannot be relied on to catch it;
        // the answer must be the default.
        QTest::addRow("volume NaN") << Setting::volume << QVariant(std::numeric_limits<double>::quiet_NaN())
                                    << QVariant(100.0);
        // A bool must not count as the number 1, which would leave the sound almost off.
        QTest::addRow("volume bool") << Setting::volume << QVariant(true) << QVariant(100.0);
        QTest::addRow("skip default") << Setting::skipSeconds << none << QVariant(10);
        QTest::addRow("skip 30.0") << Setting::skipSeconds << QVariant(30.0) << QVariant(30);
        QTest::addRow("skip 45") << Setting::skipSeconds << QVariant(qlonglong(45)) << QVariant(10);
        QTest::addRow("subtitle default") << Setting::subtitleSize << none << QVariant("medium");
        // Only the type is checked here: text comes back unchanged, even in capitals, while a
        // number gives "medium".
        QTest::addRow("subtitle LARGE kept") << Setting::subtitleSize << QVariant("LARGE") << QVariant("LARGE");
        QTest::addRow("subtitle number") << Setting::subtitleSize << QVariant(qlonglong(3)) << QVariant("medium");
        QTest::addRow("folder default") << Setting::offlineDir << none << none;
        QTest::addRow("folder trimmed") << Setting::offlineDir << QVariant(" /media/x ") << QVariant("/media/x");
        // Blank text and values that are not text both count as no folder, the same as an absent
        // key.
        QTest::addRow("folder blank") << Setting::offlineDir << QVariant("   ") << none;
        QTest::addRow("folder not text") << Setting::offlineDir << QVariant(qlonglong(1)) << none;
        // A real that no whole number holds is no setting.
        for (const testing::WholeNumberCase &c : testing::wholeNumberCases()) {
            // Both settings must answer as if nothing were stored, 48 and 10, instead of a number
            // left over from a failed conversion.
            QTest::addRow("buffer %s", c.name) << Setting::bufferMb << QVariant(c.number) << QVariant(48);
            QTest::addRow("skip %s", c.name) << Setting::skipSeconds << QVariant(c.number) << QVariant(10);
        }
    }
    // Runs once per row, with init() and cleanup() around each, so a value stored by one row
    // cannot reach the next.
    void gettersReadStoredValues()
    {
        QFETCH(Setting, setting);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, expected);
        // Rows with an invalid stored value skip the write, so the getter meets a key that is
        // really absent.
        if (stored.isValid())
            prefs()->putNow(QString::fromLatin1(keyOf(setting)), stored);
        QCOMPARE(readSetting(*m_storage, setting), expected);
    }

    // With the store closed under a live instance, reads must still answer defaults or nothing,
    // while a write has to report its failure.
    void gettersAnswerDefaultsWhenTheBoxIsClosed()
    {
        LocalStorage::sharedStore()->close();
        QCOMPARE(m_storage->getPlaybackBufferMegabytes(), 48);
        QCOMPARE(m_storage->getPlaybackVolume(), 100.0);
        QVERIFY(m_storage->isEpgVisibleForLive());
        // The system locale set in init() is German, which has no content language of its own
        // here, so the answer is "en-US".
        QCOMPARE(m_storage->getTmdbContentLanguage(), QStringLiteral("en-US"));
        QVERIFY(!m_storage->getBackendSession());
        QVERIFY(!m_storage->getLastActiveProfileId());
        QVERIFY(m_storage->getDirtyRemoteProfileIds().isEmpty());
        // The error is kept in the task's result, and rethrow() raises it so that its type can be
        // checked.
        auto write = runTask(m_storage->setSkipDurationSeconds(30));
        QVERIFY_THROWS_EXCEPTION(BoxNotOpenError, write.rethrow());
    }

    // Setters store only valid values.
    void settersStoreNormalisedValues()
    {
        QVERIFY(runTask(m_storage->setPlaybackBufferMegabytes(100)).ok());
        // Reads the box rather than the getter, which would also turn a raw 100 into 48 and hide a
        // setter that stored it unchecked.
        QCOMPARE(*prefs()->get("playback_buffer_mb"), QVariant(qlonglong(48)));
        QVERIFY(runTask(m_storage->setPlaybackBufferMegabytes(64)).ok());
        // 64 times 1048576 is 67108864 bytes; the cast makes the multiplication 64-bit.
        QCOMPARE(m_storage->getPlaybackBufferBytes(), qint64(64) * 1048576);
        QVERIFY(runTask(m_storage->setSkipDurationSeconds(45)).ok());
        QCOMPARE(*prefs()->get("skip_duration_seconds"), QVariant(qlonglong(10)));
        QVERIFY(runTask(m_storage->setPlaybackVolume(std::nan(""))).ok());
        // The setter applies the getter's rules before writing: NaN is stored as 100 and -1 as 0.
        QCOMPARE(*prefs()->get("playback_volume"), QVariant(100.0));
        QVERIFY(runTask(m_storage->setPlaybackVolume(-1)).ok());
        QCOMPARE(*prefs()->get("playback_volume"), QVariant(0.0));
        QVERIFY(runTask(m_storage->setDefaultLiveStreamExt(QStringLiteral("M3U8"))).ok());
        QCOMPARE(*prefs()->get("live_stream_ext"), QVariant("ts"));
        QVERIFY(runTask(m_storage->setDefaultLiveStreamExt(QStringLiteral("m3u8"))).ok());
        QCOMPARE(*prefs()->get("live_stream_ext"), QVariant("m3u8"));
        QVERIFY(runTask(m_storage->setAppLanguageMode(AppLanguageMode::automatic)).ok());
        QCOMPARE(*prefs()->get("app_language_mode"), QVariant("auto"));
        QCOMPARE(m_storage->getAppLanguageMode(), AppLanguageMode::automatic);
        QVERIFY(runTask(m_storage->setAppAppearanceMode(AppAppearanceMode::light)).ok());
        QCOMPARE(*prefs()->get("app_appearance_mode"), QVariant("light"));
        QVERIFY(runTask(m_storage->setOfflineDownloadDirectory(QStringLiteral(" /x "))).ok());
        QCOMPARE(*prefs()->get("offline_download_dir"), QVariant("/x"));
        QVERIFY(runTask(m_storage->setOfflineDownloadDirectory(QStringLiteral("   "))).ok());
        // Blank text removes the key left by the line before instead of storing an empty string.
        QVERIFY(!prefs()->contains("offline_download_dir"));
        QVERIFY(!m_storage->getOfflineDownloadDirectory());
    }

    void preferredTracksOfTheOpenProfile()
    {
        // From here on, values kept per profile go under keys that start with "profile:p1:".
        m_storage->setActiveProfileScope(QStringLiteral("p1"));
        PreferredPlaybackTracks tracks;
        tracks.audio = QStringLiteral("fra");
        tracks.subOff = true;
        QVERIFY(runTask(m_storage->setPreferredPlaybackTracks(tracks)).ok());
        // The exact text matters: an unset subtitle track is written as null, not left out.
        QCOMPARE(*prefs()->get("profile:p1:preferred_playback_tracks"),
            QVariant("{\"audio\":\"fra\",\"sub\":null,\"subOff\":true}"));
        const auto map = m_storage->getPreferredPlaybackTracks();
        QVERIFY(map);
        QCOMPARE(map->value("audio"), QVariant("fra"));
        // A missing key would also give an invalid value here; the stored text checked above is
        // what shows the null.
        QVERIFY(!map->value("sub").isValid());
        QCOMPARE(map->value("subOff"), QVariant(true));
        // Valid JSON of the wrong shape, an array instead of an object, counts as no preference at
        // all.
        prefs()->putNow("profile:p1:preferred_playback_tracks", QStringLiteral("[1]"));
        QVERIFY(!m_storage->getPreferredPlaybackTracks());

        QVERIFY(runTask(m_storage->setGenreAffinity(QStringLiteral("g"))).ok());
        // Clearing another profile must leave the value of the open one, p1, in place.
        QVERIFY(runTask(m_storage->clearGenreAffinityForProfile(QStringLiteral("p2"))).ok());
        QCOMPARE(m_storage->getGenreAffinity(), QStringLiteral("g"));
        // Without an id the open profile is cleared.
        QVERIFY(runTask(m_storage->clearGenreAffinityForProfile(std::nullopt)).ok());
        QVERIFY(!m_storage->getGenreAffinity());
    }

    void idSets()
    {
        // Ids may be stored as numbers or text; 3 and "7" both come back as strings.
        prefs()->putNow("ids", QStringLiteral("[3,\"7\"]"));
        QCOMPARE(m_storage->readIdSet("ids"), (QSet<QString> {"3", "7"}));
        // An object instead of an array gives an empty set, and so does text that is not JSON.
        prefs()->putNow("ids", QStringLiteral("{\"a\":1}"));
        QVERIFY(m_storage->readIdSet("ids").isEmpty());
        prefs()->putNow("ids", QStringLiteral("not json"));
        QVERIFY(m_storage->readIdSet("ids").isEmpty());

        m_storage->setActiveProfileScope(QStringLiteral("p1"));
        QVERIFY(runTask(m_storage->writeScopedIdSet("hidden", {"10", "9", "100"})).ok());
        // QSet has no fixed order, so ids are sorted before writing to keep the stored text
        // stable. The sort is by text, which puts "100" before "9".
        QCOMPARE(*prefs()->get("profile:p1:hidden"), QVariant("[\"10\",\"100\",\"9\"]"));
        QCOMPARE(m_storage->readScopedIdSet("hidden"), (QSet<QString> {"9", "10", "100"}));

        // Lists keep their order: " 4 " is trimmed to "4", the number 4 is then a duplicate, the
        // empty entry is dropped, and "2" stays second.
        prefs()->putNow("vod_category_order_ids", QStringLiteral("[\" 4 \",4,\"\",\"2\"]"));
        QCOMPARE(m_storage->readIdList("vod_category_order_ids"), (QStringList {"4", "2"}));
    }

    void catalogPreferencesWithTheirFallbacks()
    {
        // No catalog languages are stored yet, so the list comes from the app language: French
        // gives "fr-FR".
        QVERIFY(runTask(m_storage->setAppLanguageMode(AppLanguageMode::french)).ok());
        auto prefsValue = m_storage->getCatalogProfilePreferences();
        QCOMPARE(prefsValue.preferredLanguages, QStringList {"fr-FR"});
        QCOMPARE(prefsValue.audioPreference, CatalogAudioPreference::automatic);
        QCOMPARE(prefsValue.subtitlePreference, CatalogSubtitlePreference::automatic);
        QCOMPARE(prefsValue.qualityPreference, CatalogQualityPreference::automatic);
        QVERIFY(!prefsValue.showRawIptvSources);

        // Comma-separated text is read as well as a JSON array, and bare codes are widened to full
        // tags.
        prefs()->putNow("catalog_preferred_languages", QStringLiteral("de,it"));
        QCOMPARE(m_storage->getCatalogProfilePreferences().preferredLanguages, (QStringList {"de-DE", "it-IT"}));

        // Both entries normalise to "pt-PT", and the duplicate is stored once.
        QVERIFY(runTask(m_storage->setCatalogPreferredLanguages({"pt-BR", "pt"})).ok());
        QCOMPARE(*prefs()->get("catalog_preferred_languages"), QVariant("[\"pt-PT\"]"));
        // An empty list is stored as "en-US", not as the "fr-FR" that the French app language
        // would give when the key is absent.
        QVERIFY(runTask(m_storage->setCatalogPreferredLanguages({})).ok());
        QCOMPARE(*prefs()->get("catalog_preferred_languages"), QVariant("[\"en-US\"]"));

        // The text "true" is not a bool, so the option stays off until the setter stores a real
        // one.
        prefs()->putNow("catalog_show_raw_iptv_sources", QStringLiteral("true"));
        QVERIFY(!m_storage->getCatalogProfilePreferences().showRawIptvSources);
        QVERIFY(runTask(m_storage->setCatalogShowRawIptvSources(true)).ok());
        QVERIFY(m_storage->getCatalogProfilePreferences().showRawIptvSources);

        QVERIFY(runTask(m_storage->setCatalogAudioPreference(CatalogAudioPreference::dubbedIfAvailable)).ok());
        QVERIFY(runTask(m_storage->setCatalogSubtitlePreference(CatalogSubtitlePreference::english)).ok());
        QVERIFY(runTask(m_storage->setCatalogQualityPreference(CatalogQualityPreference::dataSaver)).ok());
        QCOMPARE(*prefs()->get("catalog_audio_preference"), QVariant("dubbed_if_available"));
        QCOMPARE(*prefs()->get("catalog_quality_preference"), QVariant("data_saver"));
        // Device-wide: another open profile sees the same values.
        m_storage->setActiveProfileScope(QStringLiteral("p2"));
        const auto seen = m_storage->getCatalogProfilePreferences();
        QCOMPARE(seen.audioPreference, CatalogAudioPreference::dubbedIfAvailable);
        QCOMPARE(seen.subtitlePreference, CatalogSubtitlePreference::english);
        QCOMPARE(seen.qualityPreference, CatalogQualityPreference::dataSaver);
    }

    void tmdbContentLanguageFollowsTheAppLanguage_data()
    {
        QTest::addColumn<AppLanguageMode>("mode");
        QTest::addColumn<QStringList>("system");
        QTest::addColumn<QString>("tag");
        // The region is replaced by the supported one, es-MX giving es-ES, and the second system
        // locale plays no part.
        QTest::addRow("automatic Mexican Spanish")
            << AppLanguageMode::automatic << QStringList {"es-MX", "en-US"} << "es-ES";
        // When no system locale is supported, automatic mode ends at "en-US".
        QTest::addRow("automatic Japanese") << AppLanguageMode::automatic << QStringList {"ja-JP"} << "en-US";
        QTest::addRow("automatic Canadian French") << AppLanguageMode::automatic << QStringList {"fr-CA"} << "fr-FR";
        // An explicit mode ignores the system list, so Spanish locales have no effect.
        QTest::addRow("french whatever the system") << AppLanguageMode::french << QStringList {"es-ES"} << "fr-FR";
        QTest::addRow("english") << AppLanguageMode::english << QStringList {"fr-FR"} << "en-US";
    }
    void tmdbContentLanguageFollowsTheAppLanguage()
    {
        QFETCH(AppLanguageMode, mode);
        QFETCH(QStringList, system);
        QFETCH(QString, tag);
        // Replaces the German source from init(). The list is captured by copy, so the stored
        // function does not depend on this test's locals.
        m_storage->setSystemLocalesSource([system] {
            QList<AppLocale> out;
            for (const QString &s : system)
                out.append(AppLocale::parse(s));
            return out;
        });
        QVERIFY(runTask(m_storage->setAppLanguageMode(mode)).ok());
        QCOMPARE(m_storage->getTmdbContentLanguage(), tag);
        // Catalog languages follow the content language only while none are stored, so the check
        // depends on the key being absent.
        if (!prefs()->contains("catalog_preferred_languages"))
            QCOMPARE(m_storage->getCatalogProfilePreferences().preferredLanguages, QStringList {tag});
    }
};

// The tests need an event loop for their tasks but no windows, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(StoredPreferencesTest)
#include "tst_stored_preferences.moc"
