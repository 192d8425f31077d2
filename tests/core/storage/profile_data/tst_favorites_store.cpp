#include "core/preferences/favorites_notifier.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/local_storage_provider.h"
#include "core/storage/profile_data/favorites_store.h"
#include "core/utils/provider.h"

#include "temp_local_storage.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvanel;
using orvanel::testing::runTask;
using orvanel::testing::ScopedLocalStorage;

class FavoritesTest : public QObject {
    Q_OBJECT

private:
    ScopedLocalStorage m_env;

    Box &box() { return *testing::CatalogFixtureFiles::box(*m_env.local, box_names::favorites); }
    FavoritesNotifier *notifier() { return favoritesProvider(*m_env.scope); }
    void activate(const QString &id) { activeProfileIdProvider(*m_env.scope)->activate(id, *m_env.local); }

private Q_SLOTS:
    void init() { QVERIFY(m_env.open(true, QStringLiteral("p1"))); }
    void cleanup() { m_env.close(); }

    void invalidFavoritesAreNotStored_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<qint64>("id");
        QTest::addRow("id 0") << "vod" << qint64(0);
        QTest::addRow("negative id") << "live" << qint64(-3);
        QTest::addRow("not a sync type") << "episode" << qint64(5);
        QTest::addRow("type in capitals") << "VOD" << qint64(5);
    }
    void invalidFavoritesAreNotStored()
    {
        QFETCH(QString, type);
        QFETCH(qint64, id);
        QVERIFY(runTask(notifier()->setFavorite("live", 1, true)).ok());
        QVERIFY(runTask(notifier()->setFavorite(type, id, true)).ok());
        QCOMPARE(box().keys(), QStringList {"p1|live_1"});
        QCOMPARE(notifier()->keys(), QStringList {"live_1"});
    }

    // Only keys that convert into an account record are listed, in key order.
    void allFavoritesListsConvertibleKeys()
    {
        for (const char *value : {"series_9", "movie_7", "vod_ 12 ", "episode_3", "vod_0", "vod_x", "vod", "live_-4"})
            QVERIFY(runTask(box().put(QStringLiteral("p1|") + value, QString::fromLatin1(value))).ok());
        QVERIFY(runTask(box().put("p1|live_5", qlonglong(5))).ok()); // not text
        QVERIFY(runTask(box().put("p2|vod_1", QStringLiteral("vod_1"))).ok());
        const FavoritesStore store(*m_env.local);
        QCOMPARE(store.allFavorites(), (QStringList {"movie_7", "series_9", "vod_ 12 "}));
        const auto movie = FavoritesStore::favoriteKeyToBackendFavorite("movie_7");
        QVERIFY(movie);
        QCOMPARE(movie->type, QStringLiteral("vod"));
        QCOMPARE(movie->itemId, QStringLiteral("7"));
        QCOMPARE(FavoritesStore::favoriteKeyToBackendFavorite("vod_ 12 ")->itemId, QStringLiteral("12"));
        QCOMPARE(FavoritesStore::favoriteKeyToBackendFavorite("vod_007")->itemId, QStringLiteral("007"));
        QVERIFY(!FavoritesStore::favoriteKeyToBackendFavorite("my_type_4"));
    }

    void movieIsStoredAsPassed()
    {
        QVERIFY(runTask(notifier()->setFavorite("movie", 7, true)).ok());
        QCOMPARE(box().get("p1|movie_7")->toString(), QStringLiteral("movie_7"));
        QVERIFY(notifier()->isFavorite("movie", 7));
        QVERIFY(!notifier()->isFavorite("vod", 7));
    }

    // The set is read back after the write, then the push starts.
    void toggleTwiceRestoresAndPushesEachTime()
    {
        m_env.push->probe = [this] { return notifier()->keys().join(','); };
        QVERIFY(runTask(notifier()->toggle("series", 3)).ok());
        QVERIFY(notifier()->isFavorite("series", 3));
        QVERIFY(runTask(notifier()->toggle("series", 3)).ok());
        QVERIFY(notifier()->state().isEmpty());
        QCOMPARE(box().size(), 0);
        QCOMPARE(m_env.push->pushes, (QStringList {"favorites: series_3", "favorites: "}));
    }

    void failedWriteStopsBeforeStateAndPush()
    {
        QSignalSpy spy(notifier(), &StateNotifier::changed);
        LocalStorage::closeSharedStore();
        QVERIFY(!runTask(notifier()->setFavorite("vod", 1, true)).ok());
        QCOMPARE(spy.count(), 0);
        QVERIFY(m_env.push->pushes.isEmpty());
    }

    void profileSwitchRebuildsTheSet()
    {
        QVERIFY(runTask(notifier()->setFavorite("vod", 1, true)).ok());
        activate("p2");
        QVERIFY(notifier()->state().isEmpty());
        QVERIFY(runTask(notifier()->setFavorite("live", 2, true)).ok());
        activate("p1");
        QCOMPARE(notifier()->keys(), QStringList {"vod_1"});
    }

    void withoutProfileNothingIsStored()
    {
        activeProfileIdProvider(*m_env.scope)->deactivate(*m_env.local);
        QVERIFY(runTask(notifier()->setFavorite("vod", 1, true)).ok());
        QCOMPARE(box().size(), 0);
        QVERIFY(notifier()->state().isEmpty());
        QVERIFY(FavoritesStore(*m_env.local).allFavorites().isEmpty());
    }

    void clearingAnotherProfileLeavesTheOpenOne()
    {
        QVERIFY(runTask(notifier()->setFavorite("vod", 1, true)).ok());
        for (const char *key : {"p2|vod_1", "p2|live_4", "p10|vod_1"})
            QVERIFY(runTask(box().put(key, QStringLiteral("vod_1"))).ok());
        QVERIFY(runTask(FavoritesStore(*m_env.local).clearFavoritesForProfile("p2")).ok());
        QCOMPARE(box().keys(), (QStringList {"p10|vod_1", "p1|vod_1"}));
        QVERIFY(runTask(FavoritesStore(*m_env.local).clearFavoritesForProfile("")).ok());
        QCOMPARE(box().size(), 2);
    }
};

QTEST_GUILESS_MAIN(FavoritesTest)
#include "tst_favorites_store.moc"
