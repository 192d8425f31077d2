/*
 * Checks that the preference notifiers store a value, publish it and, for some settings, start a
 * push to the account, and that the providers derived from them follow. A test takes a notifier
 * from the scope in m_env, runs its setter to completion with runTask, then compares the
 * notifier's state, the raw entry in the preferences box and the pushes recorded by m_env.push.
 * init opens a fresh environment with profile p1 before each test, and cleanup closes it. Values
 * put straight into the box bypass the notifiers, which see them only after an invalidation or a
 * profile switch.
 */
#include "core/catalog/catalog_cold_window.h"
#include "core/preferences/color_extractor_switch.h"
#include "core/preferences/preference_notifiers.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/provider.h"

#include "temp_local_storage.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvanel;
using orvanel::testing::runTask;
using orvanel::testing::ScopedLocalStorage;

class PreferenceNotifiersTest : public QObject {
    Q_OBJECT

private:
    ScopedLocalStorage m_env;

    // Reaches the stored form without going through a notifier, to check what was written or to
    // plant a value the notifiers have not been told about.
    Box &prefs() { return *testing::CatalogFixtureFiles::box(*m_env.local, box_names::appPreferences); }

private Q_SLOTS:
    // If opening fails here, QtTest skips the test body, so the tests can use m_env without
    // checking it.
    void init() { QVERIFY(m_env.open(true, QStringLiteral("p1"))); }
    void cleanup()
    {
        m_env.close();
        // The switch is static and outlives the scope, so a test that turned the ambient setting
        // off would otherwise leave it off for the next one.
        ColorExtractorSwitch::setEnabled(true);
    }

    // The value is stored, then published, then the push starts: the push sees both.
    void bufferIsStoredPublishedThenPushed_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("kept");
        QTest::addRow("allowed size") << 64 << 64;
        // 100 is not an accepted size and becomes 48. It is still stored and still pushed, so this
        // row expects a push just like the first.
        QTest::addRow("rejected size") << 100 << 48;
    }
    void bufferIsStoredPublishedThenPushed()
    {
        QFETCH(int, asked);
        QFETCH(int, kept);
        PlaybackBufferMbNotifier *buffer = playbackBufferMbProvider(*m_env.scope);
        QCOMPARE(buffer->state(), 48);
        // The probe runs at the moment of the push and records what is visible then. Were the push
        // started before publication, the first row would give "stored 64 state 48" instead of 64
        // twice.
        m_env.push->probe = [this, buffer] {
            return QStringLiteral("stored %1 state %2")
                .arg(m_env.local->getPlaybackBufferMegabytes())
                .arg(buffer->state());
        };
        QVERIFY(runTask(buffer->setMegabytes(asked)).ok());
        QCOMPARE(buffer->state(), kept);
        QCOMPARE(prefs().get("playback_buffer_mb")->toLongLong(), kept);
        // One arg call fills both places marked %1, since QString replaces each occurrence of the
        // lowest marker.
        QCOMPARE(m_env.push->pushes, QStringList {QStringLiteral("preferences: stored %1 state %1").arg(kept)});
    }

    void readBackValues()
    {
        DefaultLiveStreamExtNotifier *ext = defaultLiveStreamExtProvider(*m_env.scope);
        // An extension that is not accepted is replaced by "ts" before it is stored, so the box
        // and the state agree.
        QVERIFY(runTask(ext->setExtension("hls")).ok());
        QCOMPARE(ext->state(), QStringLiteral("ts"));
        QCOMPARE(prefs().get("live_stream_ext")->toString(), QStringLiteral("ts"));
        QVERIFY(runTask(ext->setExtension("m3u8")).ok());
        QCOMPARE(ext->state(), QStringLiteral("m3u8"));

        SubtitleSizeNotifier *size = subtitleSizeProvider(*m_env.scope);
        QVERIFY(runTask(size->setSize(SubtitleSize::large)).ok());
        QCOMPARE(prefs().get("subtitle_size")->toString(), QStringLiteral("large"));
        QCOMPARE(size->state(), SubtitleSize::large);
        // Stored names are matched with their case, so "LARGE" is unknown and reads as medium. The
        // invalidation is needed because the put does not go through the notifier.
        QVERIFY(runTask(prefs().put("subtitle_size", QStringLiteral("LARGE"))).ok());
        size->invalidate();
        QCOMPARE(size->state(), SubtitleSize::medium);

        AppLanguageModeNotifier *language = appLanguageModeProvider(*m_env.scope);
        QVERIFY(runTask(language->setMode(AppLanguageMode::automatic)).ok());
        // The stored codes differ from the enumerator names: automatic is kept as "auto" and
        // french as "fr".
        QCOMPARE(prefs().get("app_language_mode")->toString(), QStringLiteral("auto"));
        QCOMPARE(m_env.local->getAppLanguageMode(), AppLanguageMode::automatic);
        QVERIFY(runTask(language->setMode(AppLanguageMode::french)).ok());
        QCOMPARE(prefs().get("app_language_mode")->toString(), QStringLiteral("fr"));
    }

    // Only the settings that travel with the account start a push.
    void whichChangesPush_data()
    {
        // The rows carry names rather than calls, because QtTest runs the data function before
        // init has opened the scope.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("pushes");
        QTest::addRow("appearance") << "appearance" << true;
        QTest::addRow("language") << "language" << false;
        QTest::addRow("ambient") << "ambient" << true;
        QTest::addRow("epg") << "epg" << true;
        QTest::addRow("extension") << "extension" << true;
        QTest::addRow("skip") << "skip" << false;
        QTest::addRow("subtitle size") << "subtitle" << false;
        QTest::addRow("download folder") << "folder" << false;
        QTest::addRow("catalog audio") << "audio" << true;
        QTest::addRow("catalog languages") << "languages" << true;
    }
    void whichChangesPush()
    {
        QFETCH(QString, change);
        QFETCH(bool, pushes);
        Scope &s = *m_env.scope;
        // The lambda uses return, not co_return, so it is an ordinary function that calls one
        // setter and hands on its task.
        QCoro::Task<> task = [&]() -> QCoro::Task<> {
            if (change == u"appearance")
                return appAppearanceModeProvider(s)->setMode(AppAppearanceMode::light);
            if (change == u"language")
                return appLanguageModeProvider(s)->setMode(AppLanguageMode::spanish);
            if (change == u"ambient")
                return ambientBackgroundHoverEnabledProvider(s)->setEnabled(false);
            if (change == u"epg")
                return epgVisibleForLiveProvider(s)->setEnabled(false);
            if (change == u"extension")
                return defaultLiveStreamExtProvider(s)->setExtension("m3u8");
            if (change == u"skip")
                return skipDurationSecondsProvider(s)->setSeconds(30);
            if (change == u"subtitle")
                return subtitleSizeProvider(s)->setSize(SubtitleSize::small);
            if (change == u"folder")
                return offlineDownloadDirectoryProvider(s)->setDirectory(QStringLiteral("/tmp/dl"));
            if (change == u"audio")
                return catalogProfilePreferencesProvider(s)->setAudioPreference(
                    CatalogAudioPreference::profileLanguage);
            // A named list: g++ 12 mishandles a braced list passed straight to a coroutine.
            const QStringList languages(QStringLiteral("fr-FR"));
            // Reached by any name not matched above, so a new row also needs a branch of its own
            // or it will test the languages instead.
            return catalogProfilePreferencesProvider(s)->setPreferredLanguages(languages);
        }();
        QVERIFY(runTask(std::move(task)).ok());
        // Compares the count, so a setting that starts two pushes fails as well.
        QCOMPARE(m_env.push->pushes.size(), pushes ? 1 : 0);
    }

    void catalogPreferencesAreReadBackWhole()
    {
        CatalogProfilePreferencesNotifier *catalog = catalogProfilePreferencesProvider(*m_env.scope);
        // Four entries become two: fr_CA maps to fr-FR, xx is unknown and dropped, the second
        // fr-FR is a duplicate, and es becomes es-ES.
        const QStringList languages {"fr_CA", "xx", "fr-FR", "es"};
        QVERIFY(runTask(catalog->setPreferredLanguages(languages)).ok());
        QCOMPARE(catalog->state().preferredLanguages, (QStringList {"fr-FR", "es-ES"}));
        QVERIFY(runTask(catalog->setShowRawIptvSources(true)).ok());
        QVERIFY(catalog->state().showRawIptvSources);
        // Changing one field must not reset the others, so the languages set before are still
        // there.
        QCOMPARE(catalog->state().preferredLanguages, (QStringList {"fr-FR", "es-ES"}));
    }

    // A failed write leaves the state as it was and asks for no push.
    void failedWriteChangesNothing()
    {
        AppAppearanceModeNotifier *appearance = appAppearanceModeProvider(*m_env.scope);
        QSignalSpy spy(appearance, &StateNotifier::changed);
        // Closes the store underneath the notifier, so that the next write fails.
        LocalStorage::closeSharedStore();
        const auto result = runTask(appearance->setMode(AppAppearanceMode::light));
        QVERIFY(!result.ok());
        QCOMPARE(appearance->state(), AppAppearanceMode::dark);
        QCOMPARE(spy.count(), 0);
        QVERIFY(m_env.push->pushes.isEmpty());
    }

    void ambientDrivesTheColourSwitchAndVisualEffects()
    {
        AmbientBackgroundHoverNotifier *ambient = ambientBackgroundHoverEnabledProvider(*m_env.scope);
        VisualEffectsEnabledProvider *effects = visualEffectsEnabledProvider(*m_env.scope);
        QVERIFY(ambient->state());
        QVERIFY(effects->value());
        QVERIFY(ColorExtractorSwitch::enabled());
        QVERIFY(runTask(ambient->setEnabled(false)).ok());
        // One setter reaches both followers: the static switch and the derived provider.
        QVERIFY(!ColorExtractorSwitch::enabled());
        QVERIFY(!effects->value());

        // A stored value read by a rebuild reaches the switch too.
        QVERIFY(runTask(prefs().put("ambient_background_hover", true)).ok());
        // The put tells nobody, so the switch can only come back on through the rebuild that this
        // call causes.
        ambient->invalidate();
        QVERIFY(ColorExtractorSwitch::enabled());
        QVERIFY(effects->value());
    }

    void coldWindowTurnsVisualEffectsOff()
    {
        VisualEffectsEnabledProvider *effects = visualEffectsEnabledProvider(*m_env.scope);
        CatalogColdWindowNotifier *window = catalogColdWindowProvider(*m_env.scope);
        QSignalSpy spy(effects, &VisualEffectsEnabledProvider::changed);
        // The ambient setting is left on, so the effects can only go off because of the window.
        window->open(QStringLiteral("p1"), QStringLiteral("p1||0"));
        QVERIFY(!effects->value());
        window->mark("movies", ColdCatalogStage::rawReady);
        window->mark("movies", ColdCatalogStage::canonicalReady);
        QCOMPARE(spy.count(), 1); // stages do not reach it, only the open flag
        window->close();
        QVERIFY(effects->value());
        QCOMPARE(spy.count(), 2);
    }

    void incognitoStartsFalse()
    {
        incognitoModeProvider(*m_env.scope)->set(true);
        QVERIFY(incognitoModeProvider(*m_env.scope)->state());
        // A second scope with a new LocalStorage plays the part of a restarted application: the
        // flag set in the first scope must not reach it.
        Scope restarted;
        installLocalStorage(restarted, new LocalStorage);
        QVERIFY(!incognitoModeProvider(restarted)->state());
    }

    void catalogPreferencesFollowTheOpenProfile()
    {
        CatalogProfilePreferencesNotifier *catalog = catalogProfilePreferencesProvider(*m_env.scope);
        QCOMPARE(catalog->state().qualityPreference, CatalogQualityPreference::automatic);
        // Written behind the notifier's back, as the account pull does.
        QVERIFY(runTask(prefs().put("catalog_quality_preference", QStringLiteral("best"))).ok());
        // The state is held by the notifier and not read from the box on each access, so the new
        // value is not visible yet.
        QCOMPARE(catalog->state().qualityPreference, CatalogQualityPreference::automatic);
        // Switching the profile makes the notifier read again. The key put above has no profile
        // prefix, and p2 reads its value too.
        activeProfileIdProvider(*m_env.scope)->activate(QStringLiteral("p2"), *m_env.local);
        QCOMPARE(catalog->state().qualityPreference, CatalogQualityPreference::best);
    }

    void tmdbLanguageFollowsTheAppLanguage()
    {
        AppLanguageModeNotifier *language = appLanguageModeProvider(*m_env.scope);
        QVERIFY(runTask(language->setMode(AppLanguageMode::english)).ok());
        TmdbContentLanguageNotifier *tmdb = tmdbContentLanguageProvider(*m_env.scope);
        CatalogProfilePreferencesNotifier *catalog = catalogProfilePreferencesProvider(*m_env.scope);
        QCOMPARE(tmdb->state(), QStringLiteral("en-US"));
        QCOMPARE(catalog->state().preferredLanguages, QStringList {"en-US"}); // none stored: the TMDB language
        QVERIFY(runTask(language->setMode(AppLanguageMode::french)).ok());
        QCOMPARE(tmdb->state(), QStringLiteral("fr-FR"));
        QCOMPARE(catalog->state().preferredLanguages, QStringList {"fr-FR"});
        // Two language changes altered two further notifiers, and neither these nor the language
        // itself asked for a push.
        QVERIFY(m_env.push->pushes.isEmpty());
    }

    void skipDurationIsDerived()
    {
        SkipDurationProvider *skip = skipDurationProvider(*m_env.scope);
        QCOMPARE(skip->value(), std::chrono::seconds(10));
        QSignalSpy spy(skip, &SkipDurationProvider::changed);
        QVERIFY(runTask(skipDurationSecondsProvider(*m_env.scope)->setSeconds(60)).ok());
        QCOMPARE(skip->value(), std::chrono::seconds(60));
        QCOMPARE(spy.count(), 1);
        // The setter accepts 45 without an error; it is the derived provider that falls back to 10
        // seconds.
        QVERIFY(runTask(skipDurationSecondsProvider(*m_env.scope)->setSeconds(45)).ok());
        QCOMPARE(skip->value(), std::chrono::seconds(10)); // not an offered duration
    }

    // The download list rebuilds for the new folder.
    void downloadFolderInvalidatesTheDownloads()
    {
        int builds = 0;
        auto *downloads = new ComputedProvider<int>([&builds]() -> QCoro::Task<int> { co_return ++builds; });
        // Replaces the provider registered under this name, so the counter shows when the folder
        // notifier makes the list build again.
        m_env.scope->override(QStringLiteral("offlineDownloadsProvider"), downloads);
        // The value is built by a coroutine, so the count is polled rather than read once.
        QTRY_COMPARE(builds, 1);
        OfflineDownloadDirectoryNotifier *folder = offlineDownloadDirectoryProvider(*m_env.scope);
        // The path is trimmed before it is published.
        QVERIFY(runTask(folder->setDirectory(QStringLiteral("  /media/films  "))).ok());
        QCOMPARE(folder->state(), std::optional<QString>(QStringLiteral("/media/films")));
        QTRY_COMPARE(builds, 2);
        // No value clears the folder, and the state becomes an empty optional again.
        QVERIFY(runTask(folder->setDirectory(std::nullopt)).ok());
        QVERIFY(!folder->state());
    }
};

QTEST_GUILESS_MAIN(PreferenceNotifiersTest)
#include "tst_preference_notifiers.moc"
