/*
 * Checks which preference and library values are read again when the active profile changes. The
 * tests build providers in a fresh temporary storage, change the stored data or the active
 * profile, and compare the values before and after an invalidation call. A provider keeps its
 * state until that call, so it has to be built before the change; one built afterwards would read
 * the new data at once and prove nothing. A separate test records the invalidated keys and their
 * order without touching a scope.
 */
#include "core/preferences/favorites_notifier.h"
#include "core/preferences/hidden_category_notifiers.h"
#include "core/preferences/preference_notifiers.h"
#include "core/preferences/profile_scope_invalidation.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/local_storage_provider.h"
#include "core/storage/profile_data/favorites_store.h"
#include "core/storage/profile_data/watch_history_store.h"
#include "core/utils/provider.h"

#include "temp_local_storage.h"
#include "test_support.h"

#include <QtTest>

using namespace orvanel;
using orvanel::testing::runTask;
using orvanel::testing::ScopedLocalStorage;

class ProfileScopeInvalidationTest : public QObject {
    Q_OBJECT

private:
    // Opened by init() and closed by cleanup() around each test, so provider and box pointers
    // taken from it belong to one test only.
    ScopedLocalStorage m_env;

    Box &prefs() { return *testing::CatalogFixtureFiles::box(*m_env.local, box_names::appPreferences); }
    void activate(const QString &id) { activeProfileIdProvider(*m_env.scope)->activate(id, *m_env.local); }
    // Stands in for the catalog providers' watch history (read from storage when built).
    ComputedProvider<QStringList> *installWatchHistory()
    {
        // The lambda copies this pointer, so it needs neither the test object nor m_env when it
        // runs.
        LocalStorage *local = m_env.local;
        // Every computation reads the store afresh, so the names are those of the profile active
        // at that moment.
        auto *provider = new ComputedProvider<QStringList>([local]() -> QCoro::Task<QStringList> {
            QStringList names;
            for (const QVariantMap &e : co_await WatchHistoryStore(*local).getWatchHistoryAsync())
                names.append(e.value("name").toString());
            co_return names;
        });
        // The key has to match the one in listOrder(), because invalidation finds providers by
        // this text.
        m_env.scope->override(QStringLiteral("watchHistoryProvider"), provider);
        return provider;
    }

private Q_SLOTS:
    void init() { QVERIFY(m_env.open(false)); }
    void cleanup() { m_env.close(); }

    void listOrder()
    {
        QStringList called;
        // The callback only collects keys, so a missing, extra or moved entry makes the comparison
        // fail.
        _invalidateProfileScopedContent([&called](const QString &key) { called.append(key); });
        QCOMPARE(called,
            (QStringList {"appAppearanceModeProvider", "ambientBackgroundHoverEnabledProvider",
                "playbackBufferMbProvider", "epgVisibleForLiveProvider", "tmdbContentLanguageProvider",
                "catalogProfilePreferencesProvider", "hiddenVodCategoryIdsProvider", "hiddenSeriesCategoryIdsProvider",
                "hiddenLiveCategoryIdsProvider", "vodCategoryOrderIdsProvider", "seriesCategoryOrderIdsProvider",
                "liveCategoryOrderIdsProvider", "watchHistoryProvider", "favoritesProvider", "offlineDownloadsProvider",
                "homeHeroSessionBackdropPrecachedProvider"}));
    }

    void switchReadsTheNewProfile()
    {
        // Each profile gets one favourite, one history entry and one hidden category, all
        // different, so a value read from the wrong profile shows up.
        activate("A");
        QVERIFY(
            runTask(FavoritesStore(*m_env.local).addFavorite(TitleIdentity {std::nullopt, TitleKind::movie, 1})).ok());
        QVERIFY(runTask(WatchHistoryStore(*m_env.local).addToHistory("movie", 1, "A film", std::nullopt, "mp4")).ok());
        const QSet<QString> hiddenA {"a1"};
        QVERIFY(runTask(HiddenCategoryStore(*m_env.local).setHiddenVodCategoryIds(hiddenA)).ok());
        activate("B");
        QVERIFY(
            runTask(FavoritesStore(*m_env.local).addFavorite(TitleIdentity {std::nullopt, TitleKind::live, 2})).ok());
        QVERIFY(runTask(WatchHistoryStore(*m_env.local).addToHistory("movie", 2, "B film", std::nullopt, "mp4")).ok());
        const QSet<QString> hiddenB {"b1"};
        QVERIFY(runTask(HiddenCategoryStore(*m_env.local).setHiddenVodCategoryIds(hiddenB)).ok());

        // Profile A must be active again before the providers are built, since their first read
        // fixes the state they hold.
        activate("A");
        HiddenCategoriesNotifier *hidden = hiddenVodCategoryIdsProvider(*m_env.scope);
        FavoritesNotifier *favorites = favoritesProvider(*m_env.scope);
        auto *history = installWatchHistory();
        // The history is computed by a coroutine and has no value at first, so the check polls
        // while value_or() supplies an empty list.
        QTRY_COMPARE(history->value().value_or(QStringList()), QStringList {"A film"});
        QCOMPARE(hidden->ids(), QStringList {"a1"});

        activate("B");
        QCOMPARE(hidden->ids(), QStringList {"a1"}); // held until invalidated
        invalidateProfileScopedContent(*m_env.scope);
        QCOMPARE(hidden->ids(), QStringList {"b1"});
        // The key joins kind and id: TitleKind::live with id 2 gives "live_2". Profile A's movie 1
        // must be gone.
        QCOMPARE(favorites->keys(), QStringList {"live_2"});
        QTRY_COMPARE(history->value().value_or(QStringList()), QStringList {"B film"});
    }

    // Settings outside the list keep their state; those in it read again.
    void onlyTheListIsInvalidated()
    {
        activate("A");
        // Building the notifiers now makes them hold the defaults, and each value written below
        // differs from its default.
        AppLanguageModeNotifier *language = appLanguageModeProvider(*m_env.scope);
        DefaultLiveStreamExtNotifier *ext = defaultLiveStreamExtProvider(*m_env.scope);
        SkipDurationSecondsNotifier *skip = skipDurationSecondsProvider(*m_env.scope);
        SubtitleSizeNotifier *size = subtitleSizeProvider(*m_env.scope);
        OfflineDownloadDirectoryNotifier *folder = offlineDownloadDirectoryProvider(*m_env.scope);
        IncognitoModeNotifier *incognito = incognitoModeProvider(*m_env.scope);
        PlaybackBufferMbNotifier *buffer = playbackBufferMbProvider(*m_env.scope);
        EpgVisibleForLiveNotifier *epg = epgVisibleForLiveProvider(*m_env.scope);
        // Set through the notifier, unlike the box writes below; it must still be true after the
        // invalidation.
        incognito->set(true);
        // Written behind the notifiers' backs, as an account pull does.
        QVERIFY(runTask(prefs().put("app_language_mode", QStringLiteral("fr"))).ok());
        QVERIFY(runTask(prefs().put("live_stream_ext", QStringLiteral("m3u8"))).ok());
        QVERIFY(runTask(prefs().put("skip_duration_seconds", qlonglong(30))).ok());
        QVERIFY(runTask(prefs().put("subtitle_size", QStringLiteral("large"))).ok());
        QVERIFY(runTask(prefs().put("offline_download_dir", QStringLiteral("/d"))).ok());
        QVERIFY(runTask(prefs().put("playback_buffer_mb", qlonglong(96))).ok());
        QVERIFY(runTask(prefs().put("epg_visible_for_live", false)).ok());
        invalidateProfileScopedContentIn(*m_env.scope);
        // These providers are not in the key list, so they still show defaults although the box
        // now holds "fr", "m3u8", 30, "large" and "/d".
        QCOMPARE(language->state(), AppLanguageMode::automatic);
        QCOMPARE(ext->state(), QStringLiteral("ts"));
        QCOMPARE(skip->state(), 10);
        QCOMPARE(size->state(), SubtitleSize::medium);
        QVERIFY(!folder->state());
        QVERIFY(incognito->state());
        // Both keys are in the list: the buffer goes from its default to the stored 96, and the
        // guide flag from true to false.
        QCOMPARE(buffer->state(), 96);
        QVERIFY(!epg->state());
        // Providers that were never built are left for their first read.
        QVERIFY(!m_env.scope->find(QStringLiteral("offlineDownloadsProvider")));
    }
};

// Runs under a QCoreApplication, which gives the coroutines and QTRY_COMPARE an event loop without
// needing a display.
QTEST_GUILESS_MAIN(ProfileScopeInvalidationTest)
#include "tst_profile_scope_invalidation.moc"
