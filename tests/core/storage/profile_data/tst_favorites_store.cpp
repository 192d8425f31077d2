/*
 * Checks how favourites are stored, read back and sent on, through the notifier, the store beneath
 * it and the account snapshots that pull, merge and list them. Tests change the set with a
 * notifier call or plant raw entries in the favorites box, let runTask finish the work, then
 * compare the box with the notifier's state. A stored key is "<profile>|<type>_<id>" while the
 * notifier shows only "<type>_<id>", so both forms turn up in the checks. The environment's push
 * records what was asked of it, which lets tests check that a write comes first, then the state,
 * then the push.
 */
#include "core/preferences/favorites_notifier.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/local_storage_provider.h"
#include "core/storage/profile_data/account_snapshots.h"
#include "core/storage/profile_data/favorites_store.h"
#include "core/utils/provider.h"

#include "temp_local_storage.h"
#include "test_support.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvanel;
using orvanel::testing::runTask;
using orvanel::testing::ScopedLocalStorage;

namespace {

// A title of no known playlist (the old form of every favourite).
TitleIdentity anyPlaylist(TitleKind kind, qint64 id)
{
    return {std::nullopt, kind, id};
}

} // namespace

// Qt Test calls init and cleanup around each test function, and around each row of a data-driven
// one, so no test sees favourites left by the one before.
class FavoritesTest : public QObject {
    Q_OBJECT

private:
    ScopedLocalStorage m_env;

    // Goes straight to the stored box, past the notifier, so tests can see raw keys and plant
    // entries the notifier would not write itself. It is looked up on each call because init opens
    // the storage again for each test.
    Box &box() { return *testing::CatalogFixtureFiles::box(*m_env.local, box_names::favorites); }
    FavoritesNotifier *notifier() { return favoritesProvider(*m_env.scope); }
    void activate(const QString &id) { activeProfileIdProvider(*m_env.scope)->activate(id, *m_env.local); }

private Q_SLOTS:
    // When this check fails, Qt Test skips the test function, so the tests need not ask again
    // whether the storage is open.
    void init() { QVERIFY(m_env.open(true, QStringLiteral("p1"))); }
    void cleanup() { m_env.close(); }

    // An empty playlist column means no playlist, since the test turns it into nullopt. The row
    // with id 0 therefore has no playlist, and the other two belong to "demo".
    void invalidFavoritesAreNotStored_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("playlist");
        QTest::addRow("id 0") << int(TitleKind::movie) << qint64(0) << "";
        QTest::addRow("negative id") << int(TitleKind::live) << qint64(-3) << "demo";
        QTest::addRow("not a sync type") << int(TitleKind::episode) << qint64(5) << "demo";
    }
    // One valid favourite is stored first, so the test shows that a refused title leaves an
    // existing set alone. The refused call still ends ok: an invalid title is passed over, not
    // reported as an error.
    void invalidFavoritesAreNotStored()
    {
        QFETCH(int, kind);
        QFETCH(qint64, id);
        QFETCH(QString, playlist);
        QVERIFY(runTask(notifier()->setFavorite(anyPlaylist(TitleKind::live, 1), true)).ok());
        const TitleIdentity title {
            playlist.isEmpty() ? std::nullopt : std::optional(playlist), static_cast<TitleKind>(kind), id};
        QVERIFY(runTask(notifier()->setFavorite(title, true)).ok());
        QCOMPARE(box().keys(), QStringList {"p1|live_1"});
        QCOMPARE(notifier()->keys(), QStringList {"live_1"});
    }

    // Only keys that convert into an account record are listed, in key order.
    void allFavoritesListsConvertibleKeys()
    {
        // Three of these eight are listed: series_9, movie_7 and "vod_ 12 ". The others drop out:
        // episode is no account type, 0 and -4 are not positive, x is no number, and plain "vod"
        // has no id part.
        for (const char *value : {"series_9", "movie_7", "vod_ 12 ", "episode_3", "vod_0", "vod_x", "vod", "live_-4"})
            QVERIFY(runTask(box().put(QStringLiteral("p1|") + value, QString::fromLatin1(value))).ok());
        // The key itself would convert, so it is the value's type alone that keeps this entry out
        // of the list.
        QVERIFY(runTask(box().put("p1|live_5", qlonglong(5))).ok()); // not text
        // An entry of another profile, which must not appear while p1 is active.
        QVERIFY(runTask(box().put("p2|vod_1", QStringLiteral("vod_1"))).ok());
        const FavoritesStore store(*m_env.local);
        // The listed key keeps its inner spaces. They are trimmed only when the key is converted
        // for the account, as the checks below show.
        QCOMPARE(store.allFavorites(), (QStringList {"movie_7", "series_9", "vod_ 12 "}));
        const auto movie = FavoritesStore::favoriteKeyToBackendFavorite("movie_7");
        QVERIFY(movie);
        QCOMPARE(movie->type, QStringLiteral("vod"));
        QCOMPARE(movie->itemId, QStringLiteral("7"));
        QCOMPARE(FavoritesStore::favoriteKeyToBackendFavorite("vod_ 12 ")->itemId, QStringLiteral("12"));
        // The id stays text after the number check, so "007" keeps its zeros instead of becoming
        // "7".
        QCOMPARE(FavoritesStore::favoriteKeyToBackendFavorite("vod_007")->itemId, QStringLiteral("007"));
        // Splitting at either underscore gives "my" or "my_type", and neither is a known type, so
        // there is no record.
        QVERIFY(!FavoritesStore::favoriteKeyToBackendFavorite("my_type_4"));
    }

    // A movie is kept under the screens' "vod"; a "movie" key of older builds is another key.
    void movieIsStoredAsVod()
    {
        QVERIFY(runTask(notifier()->setFavorite(anyPlaylist(TitleKind::movie, 7), true)).ok());
        QCOMPARE(box().keys(), QStringList {"p1|vod_7"});
        QCOMPARE(box().get("p1|vod_7")->toString(), QStringLiteral("vod_7"));
        QVERIFY(notifier()->isFavorite(anyPlaylist(TitleKind::movie, 7)));
        QVERIFY(runTask(box().put("p1|movie_8", QStringLiteral("movie_8"))).ok());
        // The entry above went into the box behind the notifier's back. Without a fresh read the
        // next check could pass on an old set and prove nothing. With it, the answer is false
        // because movie 8 is looked up as vod_8.
        notifier()->invalidate();
        QVERIFY(!notifier()->isFavorite(anyPlaylist(TitleKind::movie, 8)));
    }

    // Two playlists whose catalogs reuse id 9 for two films: a favourite is its playlist's
    // title's, a toggle acts on its own title only, the account's list stays "<type>_<id>", and
    // favourites that name no playlist (older builds, the account) are every playlist's.
    void favouritesKeepTheirPlaylist_data()
    {
        // Each step is a verb with an optional playlist, run in order on film 9. onDemo and
        // onAutre are the answers expected for that film on each playlist, and account is the list
        // the account would get.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("onDemo");
        QTest::addColumn<bool>("onAutre");
        QTest::addColumn<QStringList>("account");
        const QStringList nine {"vod_9"};
        QTest::addRow("made on demo") << QStringList {"add demo"} << true << false << nine;
        // On autre the film is not yet a favourite, so the toggle adds it there. The account still
        // gets vod_9 once, because its entries carry no playlist.
        QTest::addRow("demo's, toggled on autre: each its own")
            << QStringList {"add demo", "toggle autre"} << true << true << nine;
        QTest::addRow("autre's toggled off: demo's stays")
            << QStringList {"add demo", "toggle autre", "toggle autre"} << true << false << nine;
        QTest::addRow("toggled off on autre before it was autre's: demo's stays")
            << QStringList {"add demo", "remove autre"} << true << false << nine;
        QTest::addRow("demo's toggled off: none left")
            << QStringList {"add demo", "toggle demo"} << false << false << QStringList {};
        QTest::addRow("made before favourites named a playlist") << QStringList {"old"} << true << true << nine;
        // An entry without a playlist counts on autre too, so the toggle finds it set and removes
        // it, which ends it on demo as well.
        QTest::addRow("an old one toggled off on autre: the old toggle")
            << QStringList {"old", "toggle autre"} << false << false << QStringList {};
        QTest::addRow("pulled from the account: every playlist's") << QStringList {"pull"} << true << true << nine;
        QTest::addRow("a pull that keeps it keeps its playlist")
            << QStringList {"add demo", "pull"} << true << false << nine;
        QTest::addRow("a merge keeps its playlist") << QStringList {"add demo", "merge"} << true << false << nine;
        // A pull replaces the whole set, so an empty list from the account ends the favourite on
        // both playlists that held it.
        QTest::addRow("a pull without it ends it")
            << QStringList {"add demo", "toggle autre", "pull none"} << false << false << QStringList {};
        QTest::addRow("no playlist known: the old toggle")
            << QStringList {"add demo", "toggle none"} << false << false << QStringList {};
    }
    void favouritesKeepTheirPlaylist()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, onDemo);
        QFETCH(bool, onAutre);
        QFETCH(QStringList, account);
        const auto film = [](const QString &playlist) {
            return TitleIdentity {
                playlist == u"none" ? std::nullopt : std::optional(playlist), TitleKind::movie, qint64(9)};
        };
        AccountSnapshots snapshots(*m_env.local);
        for (const QString &step : steps) {
            // A bare "pull" leaves playlist empty and brings in vod_9, while "pull none" brings in
            // an empty list. For the other verbs "none" means a title without a playlist.
            const QString verb = step.section(u' ', 0, 0);
            const QString playlist = step.section(u' ', 1);
            if (verb == u"add" || verb == u"remove")
                QVERIFY(runTask(notifier()->setFavorite(film(playlist), verb == u"add")).ok());
            else if (verb == u"toggle")
                QVERIFY(runTask(notifier()->toggle(film(playlist))).ok());
            else if (verb == u"old")
                QVERIFY(runTask(box().put("p1|vod_9", QStringLiteral("vod_9"))).ok());
            else if (verb == u"pull")
                QVERIFY(runTask(snapshots.replaceFavoritesFromBackend(playlist == u"none"
                                        ? QList<BackendFavorite> {}
                                        : QList<BackendFavorite> {BackendFavorite {"vod", "9"}}))
                            .ok());
            else if (verb == u"merge")
                QVERIFY(runTask(snapshots.mergeFavoritesFromBackend({BackendFavorite {"vod", "9"}})).ok());
            // The old, pull and merge steps change the storage without the notifier, so its set
            // must be read anew before the next toggle or check relies on it.
            notifier()->invalidate();
        }
        QCOMPARE(notifier()->isFavorite(film("demo")), onDemo);
        QCOMPARE(notifier()->isFavorite(film("autre")), onAutre);
        QCOMPARE(notifier()->state().keysOf(QStringLiteral("autre")).contains("vod_9"), onAutre);
        // A new store reads the same titles from storage, so the notifier's state is what was
        // saved and not merely what it holds in memory.
        QCOMPARE(FavoritesStore(*m_env.local).favoriteTitles(), notifier()->state());
        QStringList sent;
        for (const BackendFavorite &favorite : snapshots.getBackendFavoritesSnapshot())
            sent.append(favorite.type + u'_' + favorite.itemId);
        QCOMPARE(sent, account);
        // The favourite itself is stored as before: "<profile>|<type>_<id>" holds its key.
        if (!account.isEmpty())
            QCOMPARE(box().get("p1|vod_9")->toString(), QStringLiteral("vod_9"));
        else
            QCOMPARE(box().size(), 0);
    }

    // The set is read back after the write, then the push starts.
    void toggleTwiceRestoresAndPushesEachTime()
    {
        // The probe's text is recorded with the push. "favorites: series_3" thus shows that the
        // new key was already in the state when the push began, and the empty text after the
        // second toggle shows that it was already gone.
        m_env.push->probe = [this] { return notifier()->keys().join(','); };
        QVERIFY(runTask(notifier()->toggle(anyPlaylist(TitleKind::series, 3))).ok());
        QVERIFY(notifier()->isFavorite(anyPlaylist(TitleKind::series, 3)));
        QVERIFY(runTask(notifier()->toggle(anyPlaylist(TitleKind::series, 3))).ok());
        QVERIFY(notifier()->keys().isEmpty());
        QCOMPARE(box().size(), 0);
        QCOMPARE(m_env.push->pushes, (QStringList {"favorites: series_3", "favorites: "}));
    }

    // With the store closed the write fails, and setFavorite ends with an error before it changes
    // the state. Hence no changed signal and no push, so the screens never show a favourite that
    // was not saved.
    void failedWriteStopsBeforeStateAndPush()
    {
        QSignalSpy spy(notifier(), &StateNotifier::changed);
        LocalStorage::closeSharedStore();
        QVERIFY(!runTask(notifier()->setFavorite(anyPlaylist(TitleKind::movie, 1), true)).ok());
        QCOMPARE(spy.count(), 0);
        QVERIFY(m_env.push->pushes.isEmpty());
    }

    // No invalidate is called here: switching the profile is enough to change the set. p2 starts
    // empty, and back on p1 only vod_1 is there, without p2's live_2.
    void profileSwitchRebuildsTheSet()
    {
        QVERIFY(runTask(notifier()->setFavorite(anyPlaylist(TitleKind::movie, 1), true)).ok());
        activate("p2");
        QVERIFY(notifier()->keys().isEmpty());
        QVERIFY(runTask(notifier()->setFavorite(anyPlaylist(TitleKind::live, 2), true)).ok());
        activate("p1");
        QCOMPARE(notifier()->keys(), QStringList {"vod_1"});
    }

    // A key needs a profile in front, so without one nothing is written and the state stays empty,
    // yet the call still ends ok.
    void withoutProfileNothingIsStored()
    {
        activeProfileIdProvider(*m_env.scope)->deactivate(*m_env.local);
        QVERIFY(runTask(notifier()->setFavorite(anyPlaylist(TitleKind::movie, 1), true)).ok());
        QCOMPARE(box().size(), 0);
        QVERIFY(notifier()->keys().isEmpty());
        QVERIFY(FavoritesStore(*m_env.local).allFavorites().isEmpty());
    }

    void clearingAnotherProfileLeavesTheOpenOne()
    {
        QVERIFY(runTask(notifier()->setFavorite(anyPlaylist(TitleKind::movie, 1), true)).ok());
        for (const char *key : {"p2|vod_1", "p2|live_4", "p10|vod_1"})
            QVERIFY(runTask(box().put(key, QStringLiteral("vod_1"))).ok());
        QVERIFY(runTask(FavoritesStore(*m_env.local).clearFavoritesForProfile("p2")).ok());
        // p10 comes before p1 because keys sort by character, and "0" is lower than the "|" that
        // follows p1.
        QCOMPARE(box().keys(), (QStringList {"p10|vod_1", "p1|vod_1"}));
        // An empty profile id clears nothing; it must not be taken as a prefix that matches the
        // other entries.
        QVERIFY(runTask(FavoritesStore(*m_env.local).clearFavoritesForProfile("")).ok());
        QCOMPARE(box().size(), 2);
    }
};

// Runs the tests without a GUI application. The moc file is included below because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(FavoritesTest)
#include "tst_favorites_store.moc"
