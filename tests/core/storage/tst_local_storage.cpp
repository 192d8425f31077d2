/*
 * Checks the application's local storage against a real SQLite file: start-up migrations,
 * settings, credentials, the backend session, profile scopes and failed writes. Before a test
 * function or data row runs, init() supplies an empty folder and a new secret service, and start()
 * opens the store there; a second start() in the same test acts as a restart. Tests that need
 * older or unprotected data write it with a second connection before start(), because start-up is
 * what migrates and seals it. Others change values through LocalStorage and then read the boxes
 * directly, to see which keys were really written. Asynchronous calls go through runTask, whose
 * result holds either the value or the exception to rethrow.
 */
#include "catalog_fixture_files.h"
#include "core/storage/boxes/credential_box_adapter.h"
#include "core/storage/local_storage.h"

#include "sqlite_file.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <qcoro/qcorotimer.h>

using namespace orvanel;
using orvanel::testing::runTask;

using orvanel::testing::execOnFile;

namespace {
// The password is derived from the user name, so a test can search for it: "clear-user" gives
// "pw-clear-user", the text that must not be found in the database file.
Credential xtream(const QString &user)
{
    Credential c;
    c.serverUrl = QStringLiteral("http://192.0.2.1");
    c.username = user;
    c.password = QStringLiteral("pw-") + user;
    c.port = 8080;
    return c;
}

// The name has a default because the tests of refused ids care about the id alone.
ViewerProfile profile(const QString &id, const QString &name = QStringLiteral("Profile"))
{
    ViewerProfile p;
    p.id = id;
    p.name = name;
    return p;
}

PreferredPlaybackTracks tracks(std::optional<QString> audio, std::optional<QString> sub, bool subOff)
{
    PreferredPlaybackTracks t;
    t.audio = std::move(audio);
    t.sub = std::move(sub);
    t.subOff = subOff;
    return t;
}

// savedAt is a fixed UTC time, so two sessions with different tokens still agree on it; the
// restart test compares the stored time with that of a new session("a", "r"). Either token may be
// empty, which is how the refused sessions are made.
BackendSession session(const QString &access, const QString &refresh)
{
    BackendSession s;
    s.accessToken = access;
    s.refreshToken = refresh;
    s.savedAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone::utc());
    s.accountEmail = QStringLiteral("viewer@example.org");
    return s;
}

// Builds the value outside coroutine bodies: g++ 12 rejects braced lists of string
// literals inside them.
QVariantMap marker(const QString &from)
{
    QVariantMap map;
    map.insert(QStringLiteral("from"), from);
    return map;
}

// Suspends the calling coroutine and lets the event loop run, so another coroutine can make its
// writes meanwhile. The timer is a local of this coroutine, and so it lives in the coroutine's
// frame until the wait is over.
QCoro::Task<> pause(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

} // namespace

// Each test function gets its own folder and secret service, so tests do not depend on each
// other's order. Within one test both are kept across calls of start(), unless the test replaces
// the secret service itself.
class LocalStorageTest : public QObject {
    Q_OBJECT

private:
    // Held by pointer so that init() can replace it; destroying the previous QTemporaryDir also
    // removes its files.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Shared with the store through the init options. Keeping the same object over a restart is
    // what lets the sealed values open again; a new object stands for a user without the key.
    std::shared_ptr<InMemorySecretService> m_secrets;

    // Valid before the store was ever opened too: seedText() and the tests that prepare a file use
    // it to create the database ahead of start().
    QString dbPath() const
    {
        return QDir(m_dir->path()).filePath(LocalStorage::kBoxFolderName + QStringLiteral("/boxes.sqlite"));
    }

    // Opens the store like a start of the application; the same folder and secret service
    // each time, so a second call is a restart.
    std::unique_ptr<LocalStorage> start()
    {
        // LocalStorage objects work on one shared store, so it has to be closed before init() for
        // the next open to read from the file again. On a first call in a test there is nothing
        // left to close, as cleanup() did it after the previous one.
        LocalStorage::closeSharedStore();
        LocalStorageInitOptions options;
        options.appSupportDir = m_dir->path();
        options.secrets = m_secrets;
        auto result = runTask(LocalStorage::init(options));
        // The reason is printed here because the caller gets a null pointer, and its
        // QVERIFY(storage) could not tell why the start failed.
        if (!result.ok())
            qWarning() << "init failed:" << result.errorText();
        if (!result.ok())
            return nullptr;
        return std::make_unique<LocalStorage>();
    }

    // Writes with a second connection, before the application opens the file (values in the
    // box store's own layout: kind 4 is text).
    void seedText(const QString &table, const QString &key, const QString &text)
    {
        // The box folder does not exist before the first start, and SQLite creates a missing file
        // but not a missing folder.
        QDir().mkpath(QFileInfo(dbPath()).absolutePath());
        // Can be called several times for one table: the table is created if absent and a repeated
        // key is replaced. Single quotes are doubled in the text alone, so table and key must not
        // contain any. The three-argument arg() fills all places in one pass, so a "%1" inside the
        // text would stay as it is.
        execOnFile(dbPath(),
            QStringLiteral("PRAGMA user_version=2;"
                           "CREATE TABLE IF NOT EXISTS %1 (key TEXT PRIMARY KEY NOT NULL, kind "
                           "INTEGER NOT NULL, value);"
                           "INSERT OR REPLACE INTO %1 VALUES ('%2', 4, '%3');")
                .arg(table, key, QString(text).replace(QLatin1Char('\''), QStringLiteral("''")))
                .toUtf8());
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so rows do not
    // see one another's stored values.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_secrets = std::make_shared<InMemorySecretService>();
    }
    // Runs after a failed test as well, so the shared store does not stay open on a folder that
    // the next init() removes.
    void cleanup() { LocalStorage::closeSharedStore(); }

    void firstStartCreatesTheProfileMe()
    {
        auto storage = start();
        QVERIFY(storage);
        const auto profiles = storage->getViewerProfiles();
        QCOMPARE(profiles.size(), 1);
        QCOMPARE(profiles[0].name, QStringLiteral("Me"));
        // The literal does not fit a signed 32-bit integer. As qint64 it is the positive number
        // 4286470082, and a colour stored through a 32-bit int would come back negative and fail
        // here.
        QCOMPARE(profiles[0].accentColor, qint64(0xff7e57c2));
        QCOMPARE(profiles[0].emoji, QStringLiteral("a01"));
        QVERIFY(!profiles[0].remoteId);
        QCOMPARE(storage->getLastActiveProfileId(), profiles[0].id);
        QCOMPARE(testing::CatalogFixtureFiles::box(*storage, box_names::favorites)->size(), 0);
        QCOMPARE(testing::CatalogFixtureFiles::box(*storage, box_names::watchHistory)->size(), 0);
        // A box that start-up did not open would come back as a null pointer; the message names
        // which one.
        for (const QString &name : {box_names::credentials, box_names::favorites, box_names::watchHistory,
                 box_names::offlineDownloads, box_names::tmdbEnrichmentCache, box_names::playlistCatalogCache,
                 box_names::paletteColorCache, box_names::appPreferences})
            QVERIFY2(testing::CatalogFixtureFiles::box(*storage, name), qPrintable(name));
        QCOMPARE(LocalStorage::applicationSupportPath(), QDir(m_dir->path()).absolutePath());
    }

    void legacyEntriesMoveIntoTheFirstProfile()
    {
        // Two keys from before profiles existed, without an owner, and one that already carries
        // the owner "p1". The migration must prefix the first two and leave the third alone
        // instead of making "<id>|p1|vod_9" of it.
        seedText(QStringLiteral("box_favorites"), QStringLiteral("vod_12"), QStringLiteral("vod_12"));
        seedText(QStringLiteral("box_favorites"), QStringLiteral("live_3"), QStringLiteral("live_3"));
        seedText(QStringLiteral("box_favorites"), QStringLiteral("p1|vod_9"), QStringLiteral("vod_9"));
        auto storage = start();
        QVERIFY(storage);
        const QString id = storage->getViewerProfiles().at(0).id;
        // The list is compared in order: live_3 comes before vod_12 although it was seeded after
        // it, and the generated id has to sort before "p1".
        QCOMPARE(testing::CatalogFixtureFiles::box(*storage, box_names::favorites)->keys(),
            (QStringList {id + "|live_3", id + "|vod_12", QStringLiteral("p1|vod_9")}));
        // The key gained the profile prefix while the stored value stays the bare "vod_12".
        QCOMPARE(testing::CatalogFixtureFiles::box(*storage, box_names::favorites)->get(id + "|vod_12")->toString(),
            QStringLiteral("vod_12"));
    }

    void storedProfileListStopsTheMigration()
    {
        // A stored profile list means that this is not a first start. No profile "Me" is added,
        // "vod_12" keeps its bare key, and no last active profile is chosen.
        seedText(QStringLiteral("box_app_preferences"), QStringLiteral("viewer_profiles_json"),
            QStringLiteral("[{\"id\":\"x1\",\"name\":\"Ann\"}]"));
        seedText(QStringLiteral("box_favorites"), QStringLiteral("vod_12"), QStringLiteral("vod_12"));
        auto storage = start();
        QVERIFY(storage);
        QCOMPARE(storage->getViewerProfiles().size(), 1);
        QCOMPARE(storage->getViewerProfiles()[0].id, QStringLiteral("x1"));
        QCOMPARE(testing::CatalogFixtureFiles::box(*storage, box_names::favorites)->keys(), QStringList {"vod_12"});
        QVERIFY(!storage->getLastActiveProfileId());
    }

    // Everything written survives closing and reopening the store.
    void restartKeepsEverything()
    {
        // Declared outside the block because the first LocalStorage must be gone before the
        // restart, while both ids are compared after it.
        QString deviceId, profileId;
        {
            auto storage = start();
            QVERIFY(storage);
            profileId = storage->getViewerProfiles()[0].id;
            // Needed before the writes below: without an open profile, scopedKey() gives no value
            // to dereference and setGenreAffinity() stores nothing.
            storage->setActiveProfileScope(profileId);
            QVERIFY(runTask(storage->saveCredential(xtream(QStringLiteral("ann")))).ok());
            QVERIFY(runTask(storage->saveBackendSession(session("acc", "ref"))).ok());
            // The blanks around the key are there to be trimmed; the restarted store must return
            // "tmdb-key".
            QVERIFY(runTask(storage->setTmdbApiKey(QStringLiteral(" tmdb-key "))).ok());
            QVERIFY(runTask(storage->markRemoteProfileDirty(QStringLiteral("b"))).ok());
            QVERIFY(runTask(storage->setPlaybackVolume(42.5)).ok());
            QVERIFY(runTask(storage->setPlaybackBufferMegabytes(96)).ok());
            QVERIFY(runTask(storage->setAppLanguageMode(AppLanguageMode::spanish)).ok());
            QVERIFY(runTask(storage->setGenreAffinity(QStringLiteral("{\"28\":3}"))).ok());
            QVERIFY(runTask(storage->setCatalogShowRawIptvSources(true)).ok());
            QVERIFY(runTask(testing::CatalogFixtureFiles::box(*storage, box_names::watchHistory)
                                ->put(*storage->scopedKey(QStringLiteral("movie_1")),
                                    QVariantMap {{QStringLiteral("progress"), 0.25}}))
                        .ok());
            // This call is not awaited, unlike the writes above, yet the id it created has to be
            // in the file when the store is closed for the restart.
            deviceId = storage->getOrCreateRemoteDeviceId();
        }
        auto storage = start();
        QVERIFY(storage);
        QCOMPARE(storage->getViewerProfiles().size(), 1);
        QCOMPARE(storage->getLastActiveProfileId(), profileId);
        // A start opens no profile by itself, so the scope is set again before values that belong
        // to a profile are read.
        storage->setActiveProfileScope(profileId);
        // The save above named no profile while one was open. It is found both without an id and
        // under the profile's id, so one save filled both entries.
        QCOMPARE(storage->getCredential(), xtream(QStringLiteral("ann")));
        QCOMPARE(storage->getCredential(profileId), xtream(QStringLiteral("ann")));
        QCOMPARE(storage->getBackendSession()->refreshToken, QStringLiteral("ref"));
        QCOMPARE(storage->getBackendSession()->savedAt, session("a", "r").savedAt);
        QCOMPARE(storage->getTmdbApiKey(), QStringLiteral("tmdb-key"));
        QCOMPARE(storage->getDirtyRemoteProfileIds(), QSet<QString> {"b"});
        QCOMPARE(storage->getPlaybackVolume(), 42.5);
        QCOMPARE(storage->getPlaybackBufferMegabytes(), 96);
        QCOMPARE(storage->getAppLanguageMode(), AppLanguageMode::spanish);
        QCOMPARE(storage->getGenreAffinity(), QStringLiteral("{\"28\":3}"));
        QVERIFY(storage->getCatalogProfilePreferences().showRawIptvSources);
        QCOMPARE(testing::CatalogFixtureFiles::box(*storage, box_names::watchHistory)
                     ->get(profileId + "|movie_1")
                     ->toMap()
                     .value("progress"),
            QVariant(0.25));
        QCOMPARE(storage->getOrCreateRemoteDeviceId(), deviceId);
        // \A and \z tie the pattern to the whole text: exactly 32 lowercase hexadecimal digits,
        // without even the trailing newline that "$" would let through.
        QVERIFY(QRegularExpression(QStringLiteral("\\A[0-9a-f]{32}\\z")).match(deviceId).hasMatch());
    }

    void credentialsNeedTheirKeyAfterRestart()
    {
        {
            auto storage = start();
            QVERIFY(runTask(storage->saveCredential(xtream(QStringLiteral("ann")))).ok());
        }
        // Another user's key (a different secret service) cannot read the sealed values.
        m_secrets = std::make_shared<InMemorySecretService>();
        // The key could also be found in the file beside the database, so that is removed as well;
        // otherwise the new secret service alone might not make the key unavailable.
        QFile::remove(QDir(m_dir->path()).filePath(LocalStorage::kBoxFolderName + "/storage.key"));
        auto storage = start();
        // A lost key must not keep the application from starting: the store opens and the
        // credential simply reads as absent.
        QVERIFY(storage);
        QVERIFY(!storage->getCredential());
    }

    // Secrets found unprotected (an older build, an outside copy) are sealed during start-up.
    void secretsFoundInClearAreSealedAtStart()
    {
        // Each secret has its own recognisable text ending in "-clear" or "clear-user", so the
        // search of the raw file at the end can tell which one was left behind.
        const QString plainSession = QStringLiteral("{\"access_token\":\"acc-clear\",\"refresh_token\":\"ref-clear\"}");
        seedText(QStringLiteral("box_app_preferences"), QStringLiteral("orvanel_backend_session_json"), plainSession);
        seedText(QStringLiteral("box_app_preferences"), QStringLiteral("tmdb_api_key"), QStringLiteral("tmdb-clear"));
        // A credential record in clear (kind 5: the store's own encoding, unsealed).
        BoxValueCodec codec;
        // The codec needs the credential adapter to encode this type. The result is what the store
        // would hold for the record before sealing it.
        codec.registerAdapter(std::make_shared<CredentialBoxAdapter>());
        const QByteArray record = codec.encode(QVariant::fromValue(xtream(QStringLiteral("clear-user"))));
        // Must come after seedText(), which has already set the file's user_version. The record is
        // binary, so it goes in as a hexadecimal blob literal, which needs no quoting.
        execOnFile(dbPath(),
            "CREATE TABLE box_credentials (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
            "value); INSERT INTO box_credentials VALUES ('active', 5, X'"
                + record.toHex() + "');");
        auto storage = start();
        QVERIFY(storage);
        Box *prefs = testing::CatalogFixtureFiles::box(*storage, box_names::appPreferences);
        QVERIFY(prefs->isStoredProtected(QStringLiteral("orvanel_backend_session_json")));
        QVERIFY(prefs->isStoredProtected(QStringLiteral("tmdb_api_key")));
        // Sealing must not change the values: after the check that they are stored protected, they
        // are read back through the normal calls.
        QCOMPARE(storage->getBackendSession()->accessToken, QStringLiteral("acc-clear"));
        QCOMPARE(storage->getTmdbApiKey(), QStringLiteral("tmdb-clear"));
        QVERIFY(testing::CatalogFixtureFiles::box(*storage, box_names::credentials)
                    ->isStoredProtected(QStringLiteral("active")));
        QCOMPARE(storage->getCredential(), xtream(QStringLiteral("clear-user")));

        // Checked while the store is still open: neither the file nor its log keeps a clear copy.
        QFile file(dbPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        // In write-ahead mode recent pages may be in the "-wal" file and not yet in the database.
        // SQLite normally deletes that file when the last connection closes, so looking after
        // closing would miss a clear copy in it. It may also not exist, hence no QVERIFY on
        // opening it.
        QFile wal(dbPath() + QStringLiteral("-wal"));
        if (wal.open(QIODevice::ReadOnly))
            bytes += wal.readAll();
        QVERIFY(!bytes.contains("ref-clear"));
        QVERIFY(!bytes.contains("tmdb-clear"));
        QVERIFY(!bytes.contains("pw-clear-user"));
    }

    // Without a secret service the key lives in an owner-only file beside the database, and
    // the sealed values stay readable at the next start.
    void keyFileFallbackAcrossRestart()
    {
        // Kept for both starts, so the second one can get the key from nowhere but the file.
        m_secrets = std::make_shared<InMemorySecretService>(/*available=*/false);
        {
            auto storage = start();
            QVERIFY(storage);
            QVERIFY(runTask(storage->saveCredential(xtream(QStringLiteral("ann")))).ok());
        }
        const QString keyFile = QDir(m_dir->path()).filePath(LocalStorage::kBoxFolderName + "/storage.key");
        QVERIFY(QFile::exists(keyFile));
        // The mask 0x0077 selects Qt's permission bits for group and others. A file of mode 0600
        // leaves 0 here, while 0644 would leave 0x0044 and fail.
        QCOMPARE(QFileInfo(keyFile).permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(QFileInfo(dbPath()).permissions() & 0x0077, QFileDevice::Permissions());
        auto storage = start();
        QVERIFY(storage);
        QCOMPARE(storage->getCredential(), xtream(QStringLiteral("ann")));
    }

    void credentialEntriesFollowTheOpenProfile()
    {
        auto storage = start();
        storage->setActiveProfileScope(QStringLiteral("pa"));
        // Saving for "pb" while "pa" is open must not touch the active entry: reading without an
        // id still finds nothing, reading "pb" finds the new credential.
        QVERIFY(runTask(storage->saveCredential(xtream("b"), QStringLiteral("pb"))).ok());
        QVERIFY(!storage->getCredential());
        QCOMPARE(storage->getCredential(QStringLiteral("pb")), xtream("b"));

        // When the id is that of the open profile, the same call also fills the active entry.
        QVERIFY(runTask(storage->saveCredential(xtream("a"), QStringLiteral("pa"))).ok());
        QCOMPARE(storage->getCredential(), xtream("a"));
        QCOMPARE(storage->getCredential(QStringLiteral("pa")), xtream("a"));

        // Deletion follows the same rule as saving: removing "pb" leaves the active credential of
        // "pa" in place, while removing "pa" clears both its own entry and the active one.
        QVERIFY(runTask(storage->deleteCredential(QStringLiteral("pb"))).ok());
        QVERIFY(!storage->getCredential(QStringLiteral("pb")));
        QCOMPARE(storage->getCredential(), xtream("a"));

        QVERIFY(runTask(storage->deleteCredential(QStringLiteral("pa"))).ok());
        QVERIFY(!storage->getCredential());
        QVERIFY(!storage->getCredential(QStringLiteral("pa")));
    }

    void credentialWithoutProfileWritesOnlyActive()
    {
        auto storage = start();
        // The first start created a profile but opened none, so there is no owner to file the
        // credential under and "active" is the single key written. The null id given to
        // deleteCredential() below removes that same entry.
        QVERIFY(runTask(storage->saveCredential(xtream("x"))).ok());
        QCOMPARE(testing::CatalogFixtureFiles::box(*storage, box_names::credentials)->keys(), QStringList {"active"});
        QVERIFY(runTask(storage->deleteCredential(QString())).ok());
        QCOMPARE(testing::CatalogFixtureFiles::box(*storage, box_names::credentials)->size(), 0);
    }

    void deleteAllCredentialsKeepsOtherKeys()
    {
        auto storage = start();
        storage->setActiveProfileScope(QStringLiteral("pa"));
        QVERIFY(runTask(storage->saveCredential(xtream("a"))).ok());
        QVERIFY(runTask(storage->saveCredential(xtream("b"), QStringLiteral("pb"))).ok());
        // Written straight into the box because saveCredential() has no way to produce this key.
        // It is neither "active" nor of the form "profile:<id>", so deleting all credentials has
        // to leave it.
        testing::CatalogFixtureFiles::box(*storage, box_names::credentials)
            ->putNow(QStringLiteral("legacy"), QVariant::fromValue(xtream("l")));
        QVERIFY(runTask(storage->deleteAllCredentials()).ok());
        QCOMPARE(testing::CatalogFixtureFiles::box(*storage, box_names::credentials)->keys(), QStringList {"legacy"});
    }

    void sessionIsStoredOnlyWhenValid_data()
    {
        QTest::addColumn<QString>("access");
        QTest::addColumn<QString>("refresh");
        QTest::addColumn<bool>("stored");
        // The flag says whether a session exists after the save. One empty token is enough to make
        // it false, whichever of the two it is.
        QTest::addRow("both tokens") << "a"
                                     << "r" << true;
        QTest::addRow("empty access token") << ""
                                            << "r" << false;
        QTest::addRow("empty refresh token") << "a"
                                             << "" << false;
    }
    void sessionIsStoredOnlyWhenValid()
    {
        QFETCH(QString, access);
        QFETCH(QString, refresh);
        QFETCH(bool, stored);
        auto storage = start();
        // A good session is stored first, so the rows with an empty token show that an unusable
        // session removes the old one instead of leaving it in force.
        QVERIFY(runTask(storage->saveBackendSession(session("old", "old"))).ok());
        QVERIFY(runTask(storage->saveBackendSession(session(access, refresh))).ok());
        QCOMPARE(storage->hasBackendSession(), stored);
        QVERIFY(runTask(storage->saveBackendSession(std::nullopt)).ok());
        QVERIFY(!storage->hasBackendSession());
    }

    void storedSessionReadRules_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addRow("empty refresh token") << "{\"access_token\":\"a\",\"refresh_token\":\"\"}" << false;
        QTest::addRow("not an object") << "[1]" << false;
        QTest::addRow("not JSON") << "tokens" << false;
        // Reading is more lenient than the snake case form used elsewhere: camel case names are
        // accepted, and so is a refresh token given as the number 12.
        QTest::addRow("camel case keys") << "{\"accessToken\":\"a\",\"refreshToken\":12}" << true;
    }
    void storedSessionReadRules()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        auto storage = start();
        // Goes around saveBackendSession(), which would refuse some of these texts, so that the
        // rules for reading are tested by themselves.
        testing::CatalogFixtureFiles::box(*storage, box_names::appPreferences)
            ->putNow(QStringLiteral("orvanel_backend_session_json"), text, true);
        QCOMPARE(storage->hasBackendSession(), valid);
    }

    void profileListOperations()
    {
        auto storage = start();
        ViewerProfile a = profile(QStringLiteral("a"), QStringLiteral("A"));
        ViewerProfile b = profile(QStringLiteral("b"), QStringLiteral("B"));
        // Replaces the whole list, including the profile "Me" made at start-up; that is why the
        // size is 3 and not 4 after "c" is added.
        QVERIFY(runTask(storage->saveViewerProfiles({a, b})).ok());
        ViewerProfile c = profile(QStringLiteral("c"), QStringLiteral("C"));
        QVERIFY(runTask(storage->upsertViewerProfile(c)).ok());
        // The id is unchanged, so the upsert renames the entry in its place at index 0, whereas
        // the unknown id "c" was appended at index 2.
        a.name = QStringLiteral("Renamed");
        QVERIFY(runTask(storage->upsertViewerProfile(a)).ok());
        const auto list = storage->getViewerProfiles();
        QCOMPARE(list.size(), 3);
        QCOMPARE(list[0].name, QStringLiteral("Renamed"));
        QCOMPARE(list[2].id, QStringLiteral("c"));
        QVERIFY(!storage->getActiveViewerProfile());
        storage->setActiveProfileScope(QStringLiteral("b"));
        QCOMPARE(storage->getActiveViewerProfile()->name, QStringLiteral("B"));
        // Start-up had stored the first profile's id here. An empty text clears it, and it reads
        // back as no value, not as an empty id.
        QVERIFY(runTask(storage->setLastActiveProfileId(QStringLiteral(""))).ok());
        QVERIFY(!storage->getLastActiveProfileId());
    }

    void dirtyIdsAreStoredSorted()
    {
        auto storage = start();
        QVERIFY(runTask(storage->markRemoteProfileDirty(QStringLiteral("b"))).ok());
        QVERIFY(runTask(storage->markRemoteProfileDirty(QStringLiteral("a"))).ok());
        // Reads the stored JSON text itself, since getDirtyRemoteProfileIds() returns a set and
        // would hide the order and a written duplicate.
        const auto stored = [&] {
            return testing::CatalogFixtureFiles::box(*storage, box_names::appPreferences)
                ->get(QStringLiteral("orvanel_dirty_remote_profile_ids"))
                ->toString();
        };
        QCOMPARE(stored(), QStringLiteral("[\"a\",\"b\"]"));
        QVERIFY(runTask(storage->markRemoteProfileDirty(QStringLiteral("a"))).ok());
        QCOMPARE(stored(), QStringLiteral("[\"a\",\"b\"]"));
        // An empty id is accepted without error but not stored: once "a" and "b" are cleared the
        // list is "[]", with no empty entry left over.
        QVERIFY(runTask(storage->markRemoteProfileDirty(QString())).ok());
        QVERIFY(runTask(storage->clearRemoteProfileDirty(QStringLiteral("a"))).ok());
        QVERIFY(runTask(storage->clearRemoteProfileDirty(QStringLiteral("b"))).ok());
        QCOMPARE(stored(), QStringLiteral("[]"));
    }

    void hiddenCategoriesMoveIntoTheFirstOpenedProfile()
    {
        seedText(QStringLiteral("box_app_preferences"), QStringLiteral("vod_hidden_category_ids"),
            QStringLiteral("[\"7\"]"));
        seedText(QStringLiteral("box_app_preferences"), QStringLiteral("series_hidden_category_ids"),
            QStringLiteral("[\"9\"]"));
        // "p1" already has its own series list. The old shared value ["9"] must therefore not
        // replace ["1"], while the film list, which "p1" lacks, is taken over as ["7"].
        seedText(QStringLiteral("box_app_preferences"), QStringLiteral("profile:p1:series_hidden_category_ids"),
            QStringLiteral("[\"1\"]"));
        auto storage = start();
        storage->setActiveProfileScope(QStringLiteral("p1"));
        Box *prefs = testing::CatalogFixtureFiles::box(*storage, box_names::appPreferences);
        QCOMPARE(
            prefs->get(QStringLiteral("profile:p1:vod_hidden_category_ids"))->toString(), QStringLiteral("[\"7\"]"));
        QCOMPARE(
            prefs->get(QStringLiteral("profile:p1:series_hidden_category_ids"))->toString(), QStringLiteral("[\"1\"]"));
        // Both shared lists are removed, also the one that was not copied, and the flag records
        // that the move is done.
        QVERIFY(!prefs->contains(QStringLiteral("vod_hidden_category_ids")));
        QVERIFY(!prefs->contains(QStringLiteral("series_hidden_category_ids")));
        QCOMPARE(*prefs->get(QStringLiteral("hidden_categories_scoped_migrated_v1")), QVariant(true));
        QCOMPARE(storage->readScopedIdSet(QStringLiteral("vod_hidden_category_ids")), QSet<QString> {"7"});

        // The move happens once. A profile opened later starts without the old lists, so one
        // viewer's hidden categories do not spread to the others.
        storage->setActiveProfileScope(QStringLiteral("p2"));
        QVERIFY(!prefs->contains(QStringLiteral("profile:p2:vod_hidden_category_ids")));
    }

    void scopeChangeIsAnnounced()
    {
        auto storage = start();
        QSignalSpy spy(storage.get(), &LocalStorage::activeProfileScopeChanged);
        storage->setActiveProfileScope(QStringLiteral("a"));
        // Setting the scope that is already open is not a change: the calls a, a, b give two
        // signals. The signal's argument is the previous scope, "a" for the second one.
        storage->setActiveProfileScope(QStringLiteral("a"));
        storage->setActiveProfileScope(QStringLiteral("b"));
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(1).at(0).value<std::optional<QString>>(), std::optional<QString>(QStringLiteral("a")));
    }

    void keyForms()
    {
        auto storage = start();
        // With no profile open and none named there is no owner, so the key functions return no
        // value instead of a key that several profiles would share.
        QVERIFY(!storage->profilePreferenceKey(QStringLiteral("genre_affinity")));
        QCOMPARE(storage->profilePreferenceKey(QStringLiteral("genre_affinity"), QStringLiteral("p2")),
            QStringLiteral("profile:p2:genre_affinity"));
        QVERIFY(!storage->scopedKey(QStringLiteral("vod_1")));
        storage->setActiveProfileScope(QStringLiteral("p1"));
        QCOMPARE(storage->scopedKey(QStringLiteral("vod_1")), QStringLiteral("p1|vod_1"));
        // A profile named in the call wins over the open one: "p1" is open here and the key is
        // still that of "p2".
        QCOMPARE(storage->profilePreferenceKey(QStringLiteral("genre_affinity"), QStringLiteral("p2")),
            QStringLiteral("profile:p2:genre_affinity"));
        QCOMPARE(storage->catalogCacheKey(QStringLiteral("series")), QStringLiteral("p1|series"));
        QCOMPARE(storage->catalogCacheKey(QStringLiteral("series"), QStringLiteral("p3")), QStringLiteral("p3|series"));
        QCOMPARE(LocalStorage::profileCredentialKey(QStringLiteral("p1")), QStringLiteral("profile:p1"));
    }

    // Ids are built into keys such as "p1|vod_1" and "profile:p1:genre_affinity". If "p1|x" were
    // allowed, its key "p1|x|vod_1" would also match the prefix "p1|" of another profile. The rows
    // at 64 and 65 characters fix the length limit from both sides.
    void profileIdsThatCannotNameKeysAreRefused_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("valid");
        QTest::addRow("uuid") << "3f2b8c1e-8a4d-4c7b-9e2f-0a1b2c3d4e5f" << true;
        QTest::addRow("underscore") << "__playlist_archive__" << true;
        QTest::addRow("64 characters") << QString(64, QLatin1Char('a')) << true;
        QTest::addRow("65 characters") << QString(65, QLatin1Char('a')) << false;
        QTest::addRow("separator") << "p1|x" << false;
        QTest::addRow("colon") << "p1:x" << false;
        QTest::addRow("path") << "../etc" << false;
        QTest::addRow("space") << "p 1" << false;
        QTest::addRow("non-ASCII letter") << "pé" << false;
    }
    void profileIdsThatCannotNameKeysAreRefused()
    {
        QFETCH(QString, id);
        QFETCH(bool, valid);
        QCOMPARE(isValidProfileId(id), valid);
        auto storage = start();
        if (valid) {
            storage->setActiveProfileScope(id);
            QVERIFY(runTask(storage->saveCredential(xtream("v"), id)).ok());
            return;
        }
        // The plain calls throw at once, so they are wrapped directly. The coroutine calls further
        // down deliver the same exception through their task, which is why runTask() comes first
        // and rethrow() is what gets checked.
        QVERIFY_THROWS_EXCEPTION(InvalidProfileIdError, storage->setActiveProfileScope(id));
        // A refused id leaves the scope as it was, here without a profile.
        QVERIFY(!storage->activeProfileScope());
        QVERIFY_THROWS_EXCEPTION(InvalidProfileIdError, storage->getCredential(id));
        QVERIFY_THROWS_EXCEPTION(InvalidProfileIdError, storage->profilePreferenceKey("k", id));
        QVERIFY_THROWS_EXCEPTION(InvalidProfileIdError, storage->catalogCacheKey("k", id));
        auto save = runTask(storage->saveCredential(xtream("v"), id));
        QVERIFY_THROWS_EXCEPTION(InvalidProfileIdError, save.rethrow());
        // Refused before anything was written: not even the "active" entry.
        QCOMPARE(testing::CatalogFixtureFiles::box(*storage, box_names::credentials)->size(), 0);
        auto scoped = runTask(storage->withProfileScope(id, [](ProfileStorage) -> QCoro::Task<int> { co_return 1; }));
        QVERIFY_THROWS_EXCEPTION(InvalidProfileIdError, scoped.rethrow());
        auto profiles = runTask(storage->upsertViewerProfile(profile(id)));
        QVERIFY_THROWS_EXCEPTION(InvalidProfileIdError, profiles.rethrow());
    }

    // The account pull of profile B runs while the open profile A keeps saving its own state;
    // each write lands under its own profile, also those made during the other's waits.
    void profileScopeDoesNotLeakAcrossAwaits()
    {
        auto storage = start();
        storage->setActiveProfileScope(QStringLiteral("A"));
        Box *history = testing::CatalogFixtureFiles::box(*storage, box_names::watchHistory);

        // The ProfileStorage passed in is tied to "B", so the body builds its keys from it and
        // never asks the storage which profile is open. Each pass waits between two writes, which
        // gives the writes for "A" room to fall in between.
        auto pull = storage->withProfileScope(QStringLiteral("B"), [history](ProfileStorage b) -> QCoro::Task<QString> {
            for (int i = 0; i < 5; ++i) {
                co_await history->put(
                    *b.scopedHiveKey(QStringLiteral("movie_%1").arg(i)), marker(QStringLiteral("pull")));
                co_await pause(3);
            }
            co_await b.setGenreAffinity(QStringLiteral("B-affinity"));
            QSet<QString> hidden;
            hidden.insert(QStringLiteral("5"));
            co_await b.writeScopedIdSet(QStringLiteral("vod_hidden_category_ids"), hidden);
            co_await b.saveCredential(xtream("b"));
            co_return *b.profileId();
        });
        const PreferredPlaybackTracks french = tracks(QStringLiteral("fr"), std::nullopt, false);
        // This lambda has no captures and takes what it needs as parameters. The lambda object is
        // gone at the end of the statement while its coroutine is still waiting; parameters are
        // kept in the coroutine's frame, captures would not be.
        auto progress = [](LocalStorage *s, Box *h, PreferredPlaybackTracks t) -> QCoro::Task<> {
            for (int i = 0; i < 5; ++i) {
                // Waits of 2 ms here against 3 ms in the pull make the two loops interleave
                // instead of running one after the other.
                co_await pause(2);
                // The open profile's own keys, built when each call is made.
                co_await h->put(*s->scopedKey(QStringLiteral("series_%1").arg(i)), marker(QStringLiteral("progress")));
                co_await s->setPreferredPlaybackTracks(t);
            }
            co_await s->saveCredential(xtream("a"));
        }(storage.get(), history, french);

        // Joins the two tasks into one for runTask(). Awaiting them in turn does not serialise
        // them: QCoro tasks start when called, so both are already under way by now.
        auto both = [](QCoro::Task<QString> a, QCoro::Task<> b) -> QCoro::Task<QString> {
            co_await b;
            co_return co_await a;
        }(std::move(pull), std::move(progress));
        auto result = runTask(std::move(both));
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        QCOMPARE(*result.value, QStringLiteral("B"));

        // Five keys on each side rule out a write under the wrong profile, and the "from" marker
        // checked below shows which coroutine wrote it.
        QCOMPARE(history->keysWithPrefix(QStringLiteral("A|")).size(), 5);
        QCOMPARE(history->keysWithPrefix(QStringLiteral("B|")).size(), 5);
        for (const QString &key : history->keysWithPrefix(QStringLiteral("A|")))
            QCOMPARE(history->get(key)->toMap().value("from").toString(), QStringLiteral("progress"));
        for (const QString &key : history->keysWithPrefix(QStringLiteral("B|")))
            QCOMPARE(history->get(key)->toMap().value("from").toString(), QStringLiteral("pull"));

        QCOMPARE(storage->activeProfileScope(), QStringLiteral("A"));
        // Checked in both directions: what the pull stored for "B" is not visible in the open
        // profile "A", and the playback tracks saved for "A" are not visible in "B".
        QVERIFY(!storage->getGenreAffinity());
        QCOMPARE(storage->forProfile(QStringLiteral("B")).getGenreAffinity(), QStringLiteral("B-affinity"));
        QVERIFY(storage->readScopedIdSet(QStringLiteral("vod_hidden_category_ids")).isEmpty());
        QVERIFY(storage->getPreferredPlaybackTracks().has_value());
        QVERIFY(!storage->forProfile(QStringLiteral("B")).getPreferredPlaybackTracks().has_value());
        // B's credential never replaced the open profile's active one.
        QCOMPARE(storage->getCredential(), xtream("a"));
        QCOMPARE(storage->getCredential(QStringLiteral("B")), xtream("b"));
    }

    void withProfileScopePassesFailuresOn()
    {
        auto storage = start();
        storage->setActiveProfileScope(QStringLiteral("A"));
        auto result = runTask(storage->withProfileScope(QStringLiteral("B"), [](ProfileStorage) -> QCoro::Task<> {
            // The wait comes first so that the exception is thrown after a suspension, when it can
            // reach the caller only through the task.
            co_await pause(1);
            throw BoxStoreError(QStringLiteral("boom"));
        }));
        QVERIFY_THROWS_EXCEPTION(BoxStoreError, result.rethrow());
        QCOMPARE(storage->activeProfileScope(), QStringLiteral("A"));
    }

    void perProfileSettingsWithoutProfileDoNothing()
    {
        auto storage = start();
        // Start-up has already stored preferences such as the profile list, so the size is
        // compared with this count and not with zero.
        const int before = testing::CatalogFixtureFiles::box(*storage, box_names::appPreferences)->size();
        // The setters report success although nothing is stored: having no open profile is not an
        // error, the value is just dropped.
        QVERIFY(runTask(storage->setGenreAffinity(QStringLiteral("x"))).ok());
        QVERIFY(runTask(storage->setPreferredPlaybackTracks(tracks(QStringLiteral("en"), QStringLiteral("fr"), true)))
                    .ok());
        QVERIFY(runTask(storage->writeScopedIdSet(QStringLiteral("vod_hidden_category_ids"), {"1"})).ok());
        QCOMPARE(testing::CatalogFixtureFiles::box(*storage, box_names::appPreferences)->size(), before);
        QVERIFY(!storage->getGenreAffinity());
        QVERIFY(!storage->getPreferredPlaybackTracks());
    }

    void writerFailureReachesTheSettingCaller()
    {
        auto storage = start();
        // The trigger is added through a second connection while the store is open, and makes
        // SQLite abort any insert into this table. The failure thus arises inside the database, on
        // the real write path.
        execOnFile(dbPath(),
            "CREATE TRIGGER refuse BEFORE INSERT ON box_app_preferences "
            "BEGIN SELECT RAISE(ABORT, 'full'); END;");
        auto result = runTask(storage->setPlaybackBufferMegabytes(64));
        QVERIFY_THROWS_EXCEPTION(BoxStoreError, result.rethrow());
        // The value 64 that could not be written is not kept in memory either; the setting still
        // reads 48, as on a store where none was saved.
        QCOMPARE(storage->getPlaybackBufferMegabytes(), 48);
    }
};

// Supplies a QCoreApplication, whose event loop the timers and coroutines need, without requiring
// a display.
QTEST_GUILESS_MAIN(LocalStorageTest)
#include "tst_local_storage.moc"
