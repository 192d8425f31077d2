// The catalog generation of the open profile: which events move it (another profile, another
// playlist, a replaced catalog) and which do not (a refresh of the same playlist), and whether
// what was built under it may still be stored.

#include "temp_local_storage.h"
#include "test_support.h"

#include "core/catalog_providers/catalog_generation.h"
#include "core/models/credential_notifier.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/local_storage.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Equal arguments give the same account, so calling it again with "alice" stands for the same
// playlist, and "bob" for another one on the same server. The default password is the text the key
// is later searched for.
Credential account(const QString &user, const QString &password = QStringLiteral("s3cret"))
{
    return Credential::fromXtreamInput(QStringLiteral("http://panel.test:8080"), user, password);
}

// Holds storage with profile p1 open and a saved credential for p1 and p2. Call open() and check
// its result first, since the accessors dereference what it sets up.
struct Fixture {
    ScopedLocalStorage scoped;

    bool open()
    {
        if (!scoped.open(false, QStringLiteral("p1")))
            return false;
        // Both profiles get the same account, so when a test switches to p2 the key can change
        // only because of the profile, not the playlist.
        for (const QString &id : {QStringLiteral("p1"), QStringLiteral("p2")}) {
            if (!runTask(storage().saveCredential(account(QStringLiteral("alice")), id)).ok())
                return false;
        }
        // Saving a credential and announcing it are separate steps: storage keeps it, and the
        // provider tells its listeners. Tests that change the account do both, in this order.
        credentialProvider(scope())->set(account(QStringLiteral("alice")));
        return true;
    }
    Scope &scope() { return *scoped.scope; }
    LocalStorage &storage() { return *scoped.local; }
    // A new PlaylistState is made on each call, so marks set through one are seen by the next only
    // because they are kept in storage.
    PlaylistState playlists() { return PlaylistState(storage()); }
    CatalogGenerationNotifier *generation() { return catalogGenerationProvider(scope()); }
};

} // namespace

class TestCatalogGeneration : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each event string is matched by a branch of the test. The last branch takes any other
    // string, so a new row needs its own branch above it.
    void movesOnlyWhenTheCatalogIsAnotherOne_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("moves");

        QTest::addRow("another profile opens") << "profile" << true;
        QTest::addRow("the playlist is replaced") << "replaced" << true;
        QTest::addRow("another playlist is saved without the mark") << "credential" << true;
        QTest::addRow("the same playlist is refreshed") << "refreshed" << false;
        QTest::addRow("the same credential is set again") << "same credential" << false;
    }

    void movesOnlyWhenTheCatalogIsAnotherOne()
    {
        QFETCH(QString, event);
        QFETCH(bool, moves);
        Fixture fx;
        QVERIFY(fx.open());
        const QString before = fx.generation()->key();
        QVERIFY(before.startsWith(QStringLiteral("p1|")));
        // The spy is attached after the fixture is opened and the key read, so it counts only what
        // the event itself causes.
        QSignalSpy changed(fx.generation(), &CatalogGenerationNotifier::changed);

        if (event == u"profile") {
            activeProfileIdProvider(fx.scope())->activate(QStringLiteral("p2"), fx.storage());
        } else if (event == u"replaced") {
            // The mark alone moves the generation; the credential stays as it was.
            QVERIFY(runTask(fx.playlists().setPlaylistCacheInvalidated(true, QStringLiteral("p1"))).ok());
        } else if (event == u"credential") {
            // Here no mark is set, so the move comes from the account alone. Saving and announcing
            // it are two steps, yet changed() may fire only once.
            QVERIFY(runTask(fx.storage().saveCredential(account(QStringLiteral("bob")), QStringLiteral("p1"))).ok());
            credentialProvider(fx.scope())->set(account(QStringLiteral("bob")));
        } else if (event == u"refreshed") {
            QVERIFY(runTask(
                fx.playlists().setPlaylistLastSuccessfulRefreshAt(QDateTime::currentDateTime(), QStringLiteral("p1")))
                        .ok());
        } else {
            credentialProvider(fx.scope())->set(account(QStringLiteral("alice")));
        }

        QCOMPARE(changed.size(), moves ? 1 : 0);
        QCOMPARE(fx.generation()->key() != before, moves);
        // A key held from before the event is current exactly when the event did not move the
        // generation. That is how work started earlier can tell that it is out of date.
        QCOMPARE(fx.generation()->isCurrent(before), !moves);
        // The key names the playlist by a keyed hash, never by its credential.
        QVERIFY(!fx.generation()->key().contains(QStringLiteral("s3cret")));
        QVERIFY(!fx.generation()->key().contains(QStringLiteral("alice")));
    }

    // A playlist replaced and then put back is still a new generation: what was built for the
    // first stay of that playlist does not come back.
    void aPlaylistPutBackIsANewGeneration()
    {
        Fixture fx;
        QVERIFY(fx.open());
        const QString first = fx.generation()->key();
        // The round ends on alice, the account it began with. A key made only from the profile and
        // the credential would therefore equal the first one again, so the key has to depend on
        // the replacements too.
        for (const QString &user : {QStringLiteral("bob"), QStringLiteral("alice")}) {
            QVERIFY(runTask(fx.storage().saveCredential(account(user), QStringLiteral("p1"))).ok());
            QVERIFY(runTask(fx.playlists().setPlaylistCacheInvalidated(true, QStringLiteral("p1"))).ok());
            credentialProvider(fx.scope())->set(account(user));
        }
        QVERIFY(fx.generation()->key() != first);
        // The notifier's state must agree with what is computed afresh from storage, so that both
        // name the same generation after several changes.
        QCOMPARE(fx.generation()->state().playlist, catalogGenerationOf(fx.storage(), QStringLiteral("p1")).playlist);
    }

    // What is built from the catalog may be kept under the generation only while the catalog
    // the profile holds is that generation's.
    void holdsOnlyTheAdoptedCatalogsGeneration_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("holds");

        QTest::addRow("refreshed") << "refreshed" << true;
        QTest::addRow("never refreshed (no generation recorded yet)") << "never" << true;
        QTest::addRow("replaced, the new catalog not landed") << "replaced" << false;
        QTest::addRow("replaced, then refreshed") << "replaced then refreshed" << true;
        QTest::addRow("another playlist saved without the mark") << "credential" << false;
    }

    // Brings p1 into the state the row names, then asks whether its stored catalog belongs to the
    // current key. The steps must run in this order: refresh, replace, refresh again. A refresh
    // after the mark means the new catalog has landed, and the generation holds again.
    void holdsOnlyTheAdoptedCatalogsGeneration()
    {
        QFETCH(QString, state);
        QFETCH(bool, holds);
        Fixture fx;
        QVERIFY(fx.open());
        const QString p1 = QStringLiteral("p1");
        const auto refreshed = [&] {
            return runTask(fx.playlists().setPlaylistLastSuccessfulRefreshAt(QDateTime::currentDateTime(), p1)).ok();
        };
        if (state != u"never")
            QVERIFY(refreshed());
        // The prefix covers both "replaced" and "replaced then refreshed"; only the second goes on
        // to the refresh below.
        if (state.startsWith(u"replaced"))
            QVERIFY(runTask(fx.playlists().setPlaylistCacheInvalidated(true, p1)).ok());
        if (state == u"replaced then refreshed")
            QVERIFY(refreshed());
        if (state == u"credential") {
            QVERIFY(runTask(fx.storage().saveCredential(account(QStringLiteral("bob")), p1)).ok());
            credentialProvider(fx.scope())->set(account(QStringLiteral("bob")));
        }
        // The key is read after all the changes, so it is the current one. A false result
        // therefore means that the catalog is not this generation's, not that the key is old.
        const QString key = fx.generation()->key();
        QCOMPARE(catalogGenerationHolds(fx.storage(), p1, key), holds);
        // The two answers are opposites in every row, also after a change of credential, where no
        // mark was set.
        QCOMPARE(fx.playlists().isPlaylistCatalogReplaced(p1), !holds);
        // A key that is not the generation's never holds.
        QVERIFY(!catalogGenerationHolds(fx.storage(), p1, key + QStringLiteral("0")));
    }
};

QTEST_GUILESS_MAIN(TestCatalogGeneration)
#include "tst_catalog_generation.moc"
