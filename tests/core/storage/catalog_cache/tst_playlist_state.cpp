/*
 * Takes PlaylistState through sign-out archiving, adoption, copying, deletion and the account
 * wipe, and follows the traces in three places: the catalog box, the per-profile keys in the
 * preferences, and the raw lists on disk. The disk is a fake that the Fixture plugs in;
 * fillCatalog fills the box side of a profile and disk->addRaw its file side, and many outcomes
 * turn on which side holds which kinds. Sign-out turns the open profile's catalog into an archive
 * under an id of its own, and adoption copies that archive to a profile.
 */
#include "catalog_read_pass.h"
#include "core/backend/backend_account_store.h"
#include "core/backend/local_storage_account_store.h"
#include "core/storage/boxes/box_store.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/local_storage.h"
#include "core/utils/text.h"
#include "fake_catalog_disk_files.h"
#include "started_task.h"
#include "temp_local_storage.h"
#include "test_support.h"
#include "whole_number_cases.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {
// In the box and the preferences the archive is keyed like a profile, so the usual getters and
// setters work on it when given this id.
const QString kArchive = kPlaylistArchiveProfileId;

// The tag comes directly before the number. fillCatalog passes the profile id as tag, so the first
// category of p1 is named "p11" and that of p2 "p21", which later shows whose list was copied.
QList<Category> categories(int count, const QString &tag = QStringLiteral("Cat"))
{
    QList<Category> out;
    for (int i = 0; i < count; ++i)
        out.append(Category {QString::number(i + 1), tag + QString::number(i + 1), std::nullopt});
    return out;
}

QList<Movie> movies(int count)
{
    QList<Movie> out;
    for (int i = 0; i < count; ++i) {
        Movie m;
        m.streamId = i + 1;
        m.name = QStringLiteral("M%1").arg(i + 1);
        out.append(m);
    }
    return out;
}

// The remote id is a second id for the same profile; the sign-out test expects both to be marked
// invalidated.
ViewerProfile profile(const QString &id, std::optional<QString> remoteId = std::nullopt)
{
    ViewerProfile p;
    p.id = id;
    p.remoteId = std::move(remoteId);
    return p;
}

// Server and user are fixed, so two credentials made here differ by password alone.
Credential xtream(const QString &password = QStringLiteral("secret"))
{
    return Credential::fromXtreamInput(QStringLiteral("http://provider.test"), QStringLiteral("viewer"), password);
}

// Every kind a profile can hold in the box, with chunks.
QCoro::Task<> fillCatalog(CatalogCache &cache, QString profileId)
{
    co_await cache.saveCachedLiveCategories(categories(2, profileId), profileId);
    // 300 categories and 260 movies need two chunks each, so whoever copies or deletes a profile
    // has to deal with more than headers. The live streams and series below are empty and leave
    // just a header.
    co_await cache.saveCachedVodCategories(categories(300, profileId), profileId);
    co_await cache.saveCachedSeriesCategories(categories(1, profileId), profileId);
    const QList<StreamItem> noStreams;
    co_await cache.saveCachedLiveStreams(noStreams, profileId);
    co_await cache.saveCachedVodMovies(movies(260), profileId);
    const QList<Series> noSeries;
    co_await cache.saveCachedSeries(noSeries, profileId);
    co_await cache.saveCachedCanonicalVodMovies(QStringLiteral("sig"), movies(3), profileId);
}

// The '|' ends the id, so the keys of "p10" are not counted as those of "p1".
QStringList keysOf(Box &box, const QString &profileId)
{
    return box.keysWithPrefix(profileId + QLatin1Char('|'));
}

// The disk and the clock are open to the tests, which add or remove files and move the time
// directly. The fake files are held by a shared pointer, because the factory installed in the
// storage needs them as well.
struct Fixture {
    TempLocalStorage storage;
    std::shared_ptr<FakeCatalogDiskFiles> disk = std::make_shared<FakeCatalogDiskFiles>();
    FakeClock clock;
    Fixture()
    {
        // The lambda captures a copy of the pointer instead of the Fixture itself, so the files
        // live as long as either holder does. Installing it in the constructor puts it in place
        // before a test makes its PlaylistState.
        auto files = disk;
        CatalogCache::setDiskFilesFactory(*storage, [files] { return files; });
    }
    Box &catalogBox() { return storage.box(box_names::playlistCatalogCache); }
    Box &prefs() { return storage.box(box_names::appPreferences); }
};
} // namespace

// Qt Test finds the rows of a test by the "_data" suffix, so the two slots of such a pair have to
// be renamed together.
class TestPlaylistState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void signOutArchivesTheOpenProfile();
    void signOutWithoutAnArchivableCatalogClearsAll_data();
    void signOutWithoutAnArchivableCatalogClearsAll();
    void archiveFingerprintIsKeyed();
    void newArchiveCarriesNoStateOfTheOldOne();
    void adoptionNeedsHashAndFiles();
    void adoptionCopiesArchiveAndState();
    void copyRefusals();
    void copyWithRawFilesOnDisk();
    void copyCarriesLegacyInlineHeader();
    void invalidatedFlagReading_data();
    void invalidatedFlagReading();
    void lastRefreshReading_data();
    void lastRefreshReading();
    void lastRefreshClearsInvalidated();
    void replacementTimeIsKeptPerProfile();
    void deletePlaylistForProfile();
    void hasAnyPlaylistCatalogContent();
    void accountWipeRunsTheInstalledStep();
    void storageGoneMidWayEndsTheWork_data();
    void storageGoneMidWayEndsTheWork();
};

void TestPlaylistState::signOutArchivesTheOpenProfile()
{
    Fixture f;
    QVERIFY(f.storage.ok());
    PlaylistState state(*f.storage, f.clock);
    CatalogCache &cache = state.cache();
    QVERIFY(runTask(f.storage->saveViewerProfiles({profile("p1", QStringLiteral("remote-1")), profile("p2")})).ok());
    // Just p1 gets a credential. It is needed for the archive, whose hash is later compared with
    // the credential of whoever wants to adopt it.
    QVERIFY(runTask(f.storage->saveCredential(xtream(), QStringLiteral("p1"))).ok());
    // The active scope decides which profile is archived; p2 has a full catalog too, but is merely
    // cleared.
    f.storage->setActiveProfileScope(QStringLiteral("p1"));
    QVERIFY(runTask(fillCatalog(cache, "p1")).ok());
    QVERIFY(runTask(fillCatalog(cache, "p2")).ok());
    f.disk->addRaw("p1");
    f.disk->addRaw("p2");
    const QDateTime refreshed = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000LL, Qt::UTC);
    QVERIFY(runTask(state.setPlaylistContentSignature(QStringLiteral("content-1"), QStringLiteral("p1"))).ok());
    QVERIFY(runTask(state.setPlaylistLastSuccessfulRefreshAt(refreshed, QStringLiteral("p1"))).ok());
    // Puts a list into the memo, so that the empty memo after the sign-out is a result and not the
    // starting state.
    QVERIFY(runTask(cache.getCachedVodCategories(*testReadPass(cache))).ok());
    QVERIFY(!cache._memoKeys().isEmpty());

    QVERIFY(runTask(state.invalidatePlaylistCatalogCacheAfterAccountLogout(), 20000).ok());

    // Only the archive is left, on disk and in the box.
    QCOMPARE(f.disk->files.keys(), QStringList {kArchive});
    QVERIFY(keysOf(f.catalogBox(), "p1").isEmpty());
    QVERIFY(keysOf(f.catalogBox(), "p2").isEmpty());
    for (const QString &key : f.catalogBox().keys())
        QVERIFY2(key.startsWith(kArchive + QLatin1Char('|')), qPrintable(key));
    QVERIFY(cache._memoKeys().isEmpty());
    // The raw lists are on disk, so only the category lists were copied into the archive.
    QVERIFY(f.catalogBox().contains(kArchive + QStringLiteral("|live_categories")));
    QVERIFY(f.catalogBox().contains(kArchive + QStringLiteral("|vod_categories")));
    QVERIFY(f.catalogBox().contains(kArchive + QStringLiteral("|series_categories")));
    QVERIFY(!f.catalogBox().contains(kArchive + QStringLiteral("|vod_movies")));
    // All 300 means that both chunks came along, not just the header or the first 250.
    QCOMPARE(runTask(cache.getCachedVodCategories(*testReadPass(cache, kArchive))).value->size(), 300);
    QCOMPARE(runTask(cache.getCachedVodCategories(*testReadPass(cache, kArchive))).value->first().categoryName,
        QStringLiteral("p11"));

    QCOMPARE(state.getPlaylistContentSignature(kArchive).value_or(QString()), QStringLiteral("content-1"));
    // The getter answers in local time while this value was built in UTC. QDateTime compares the
    // instants, so the two are equal.
    QCOMPARE(state.getPlaylistLastSuccessfulRefreshAt(kArchive).value_or(QDateTime()), refreshed);
    QVERIFY(state.playlistArchiveMatchesCredential(xtream()));
    QVERIFY(!state.playlistArchiveMatchesCredential(xtream(QStringLiteral("other"))));

    // The profile is marked under its local and its remote id, so either of them finds the mark.
    // p2 is marked too, since its catalog was cleared with the rest.
    for (const char *id : {"p1", "remote-1", "p2"})
        QVERIFY2(state.isPlaylistCacheInvalidated(QString::fromLatin1(id)), id);
    // Other state keys stay.
    QCOMPARE(state.getPlaylistContentSignature(QStringLiteral("p1")).value_or(QString()), QStringLiteral("content-1"));
}

void TestPlaylistState::signOutWithoutAnArchivableCatalogClearsAll_data()
{
    QTest::addColumn<bool>("credential");
    QTest::addColumn<QStringList>("rawKinds");
    // All three raw lists are there, but without a credential there is nothing to record whose
    // playlist an archive would be.
    QTest::newRow("no credential") << false << QStringList {"movies", "series", "live"};
    // The live list is missing on disk. The empty live_streams entry that fillCatalog puts into
    // the box does not make up for it.
    QTest::newRow("two raw files only") << true << QStringList {"movies", "series"};
}

void TestPlaylistState::signOutWithoutAnArchivableCatalogClearsAll()
{
    QFETCH(bool, credential);
    QFETCH(QStringList, rawKinds);
    Fixture f;
    PlaylistState state(*f.storage, f.clock);
    // An archive from an earlier sign-out.
    QVERIFY(runTask(fillCatalog(state.cache(), kArchive)).ok());
    f.disk->addRaw(kArchive);
    QVERIFY(runTask(f.prefs().put(playlist_state_keys::archiveFingerprintHash, QStringLiteral("old"))).ok());
    QVERIFY(runTask(state.setPlaylistContentSignature(QStringLiteral("old-sig"), kArchive)).ok());

    QVERIFY(runTask(f.storage->saveViewerProfiles({profile("p1")})).ok());
    // No scope is set in this test, so the profile saved as last active is the one that points the
    // sign-out to p1.
    QVERIFY(runTask(f.storage->setLastActiveProfileId(QStringLiteral("p1"))).ok());
    if (credential)
        QVERIFY(runTask(f.storage->saveCredential(xtream(), QStringLiteral("p1"))).ok());
    QVERIFY(runTask(fillCatalog(state.cache(), "p1")).ok());
    f.disk->addRaw("p1", rawKinds);

    QVERIFY(runTask(state.invalidatePlaylistCatalogCacheAfterAccountLogout(), 20000).ok());
    // When no new archive can be made, the former one goes as well: its box entries, files, hash
    // and content signature. Kept, it would offer an older playlist as that of the latest
    // sign-out.
    QCOMPARE(f.catalogBox().size(), 0);
    QVERIFY(f.disk->files.isEmpty());
    QVERIFY(!f.prefs().contains(playlist_state_keys::archiveFingerprintHash));
    QVERIFY(!state.getPlaylistContentSignature(kArchive));
    QVERIFY(state.isPlaylistCacheInvalidated(QStringLiteral("p1")));
}

void TestPlaylistState::archiveFingerprintIsKeyed()
{
    Fixture f;
    PlaylistState state(*f.storage);
    const Credential credential = Credential::fromXtreamInput(
        QStringLiteral("http://provider.test"), QStringLiteral("viewer"), QStringLiteral("hunter2"));
    // The test never writes the key itself; it has come into being by the time a hash is answered.
    // The second call has to find the same key again, or the hash of one credential would change
    // from call to call.
    const QString hash = *state._playlistFingerprintHashHex(credential);
    QCOMPARE(*state._playlistFingerprintHashHex(credential), hash);
    QVERIFY(hash != *state._playlistFingerprintHashHex(xtream(QStringLiteral("hunter3"))));
    // Not the bare FNV-1a of the fingerprint, which anyone could test passwords against.
    const QString fingerprint = playlistCredentialFingerprint(credential);
    QVERIFY(hash != QString::number(fnv1a64Signed(fingerprint), 16));
    // A password of letters hex never holds: the random device key cannot make a false match.
    QVERIFY(!hash.contains(QStringLiteral("hunter2")));
    // The key is a device secret, sealed at rest.
    QVERIFY(f.prefs().isStoredProtected(playlist_state_keys::archiveFingerprintKey));
    // Another device (another key) gives another hash.
    Fixture other;
    QVERIFY(*PlaylistState(*other.storage)._playlistFingerprintHashHex(credential) != hash);
}

void TestPlaylistState::newArchiveCarriesNoStateOfTheOldOne()
{
    Fixture f;
    PlaylistState state(*f.storage);
    QVERIFY(runTask(f.storage->saveViewerProfiles({profile("p1"), profile("p2")})).ok());
    for (const char *id : {"p1", "p2"}) {
        // The profile id serves as password, so the two credentials differ and the archive can
        // match one of them at most.
        QVERIFY(runTask(f.storage->saveCredential(xtream(QString::fromLatin1(id)), QString::fromLatin1(id))).ok());
    }
    QVERIFY(runTask(state.setPlaylistContentSignature(QStringLiteral("p1-content"), QStringLiteral("p1"))).ok());
    QVERIFY(runTask(state.setPlaylistLastSuccessfulRefreshAt(QDateTime::currentDateTime(), QStringLiteral("p1"))).ok());
    QVERIFY(runTask(fillCatalog(state.cache(), "p1")).ok());
    f.disk->addRaw("p1");
    f.storage->setActiveProfileScope(QStringLiteral("p1"));
    QVERIFY(runTask(state.invalidatePlaylistCatalogCacheAfterAccountLogout(), 20000).ok());
    // Makes sure the first archive did carry a signature. Without this the check for its absence
    // at the end would prove nothing.
    QVERIFY(state.getPlaylistContentSignature(kArchive));

    // The next sign-out archives p2, which never finished a refresh: the archive must not
    // present p1's signature and time as p2's.
    QVERIFY(runTask(fillCatalog(state.cache(), "p2")).ok());
    f.disk->addRaw("p2");
    f.storage->setActiveProfileScope(QStringLiteral("p2"));
    QVERIFY(runTask(state.invalidatePlaylistCatalogCacheAfterAccountLogout(), 20000).ok());
    QVERIFY(state.playlistArchiveMatchesCredential(xtream(QStringLiteral("p2"))));
    QVERIFY(!state.playlistArchiveMatchesCredential(xtream(QStringLiteral("p1"))));
    QVERIFY(!state.getPlaylistContentSignature(kArchive));
    QVERIFY(!state.getPlaylistLastSuccessfulRefreshAt(kArchive));
    // The category's name is "p2" followed by 1. "p11" here would mean that the lists of the
    // former archive had stayed.
    QCOMPARE(runTask(state.cache().getCachedVodCategories(*testReadPass(state.cache(), kArchive)))
                 .value->first()
                 .categoryName,
        QStringLiteral("p21"));
}

void TestPlaylistState::adoptionNeedsHashAndFiles()
{
    Fixture f;
    PlaylistState state(*f.storage);
    QVERIFY(runTask(fillCatalog(state.cache(), kArchive)).ok());
    f.disk->addRaw(kArchive);
    // No hash stored.
    QCOMPARE(*runTask(state.adoptArchivedPlaylistForProfile(QStringLiteral("p1"))).value, false);
    QVERIFY(keysOf(f.catalogBox(), "p1").isEmpty());
    // Hash stored, but the archive's raw files are not all there.
    QVERIFY(runTask(f.prefs().put(playlist_state_keys::archiveFingerprintHash, QStringLiteral("h"))).ok());
    // Takes away one of the three raw lists. The hash and the box entries are complete, so the
    // missing file is what refuses the adoption.
    f.disk->files[kArchive].remove(QStringLiteral("live"));
    QCOMPARE(*runTask(state.adoptArchivedPlaylistForProfile(QStringLiteral("p1"))).value, false);
    QVERIFY(keysOf(f.catalogBox(), "p1").isEmpty());
    // A refusal must come before anything is copied: neither the box nor the disk may hold a part
    // of the catalog under p1.
    QVERIFY(!f.disk->files.contains(QStringLiteral("p1")));
    QCOMPARE(*runTask(state.adoptArchivedPlaylistForProfile(kArchive)).value, false);
}

void TestPlaylistState::adoptionCopiesArchiveAndState()
{
    Fixture f;
    PlaylistState state(*f.storage);
    QVERIFY(runTask(fillCatalog(state.cache(), kArchive)).ok());
    f.disk->addRaw(kArchive);
    // Any text will do as hash. Adoption asks whether one is stored, not whether it fits the
    // profile's credential; that question belongs to playlistArchiveMatchesCredential, which a
    // caller has to ask first.
    QVERIFY(runTask(f.prefs().put(playlist_state_keys::archiveFingerprintHash, QStringLiteral("h"))).ok());
    QVERIFY(runTask(state.setPlaylistContentSignature(QStringLiteral("arch-sig"), kArchive)).ok());
    const QDateTime refreshed = QDateTime::fromMSecsSinceEpoch(1'650'000'000'000LL);
    QVERIFY(runTask(state.setPlaylistLastSuccessfulRefreshAt(refreshed, kArchive)).ok());
    // Marked beforehand, so that the cleared mark at the end is the work of the adoption.
    QVERIFY(runTask(state.setPlaylistCacheInvalidated(true, QStringLiteral("p1"))).ok());

    // Blanks around the id are cut off: what was copied is found under "p1" afterwards, not under
    // " p1 ".
    QCOMPARE(*runTask(state.adoptArchivedPlaylistForProfile(QStringLiteral(" p1 "))).value, true);
    QVERIFY(f.disk->files.contains(QStringLiteral("p1")));
    QCOMPARE(
        runTask(state.cache().getCachedVodCategories(*testReadPass(state.cache(), QStringLiteral("p1")))).value->size(),
        300);
    QCOMPARE(state.getPlaylistContentSignature(QStringLiteral("p1")).value_or(QString()), QStringLiteral("arch-sig"));
    QCOMPARE(state.getPlaylistLastSuccessfulRefreshAt(QStringLiteral("p1")).value_or(QDateTime()), refreshed);
    QVERIFY(!state.isPlaylistCacheInvalidated(QStringLiteral("p1")));
    // The archive stays for the next profile with the same playlist.
    QVERIFY(f.catalogBox().contains(kArchive + QStringLiteral("|vod_categories")));
    QVERIFY(f.disk->files.contains(kArchive));
}

void TestPlaylistState::copyRefusals()
{
    Fixture f;
    PlaylistState state(*f.storage);
    QVERIFY(runTask(fillCatalog(state.cache(), "p1")).ok());
    QVERIFY(runTask(fillCatalog(state.cache(), "p2")).ok());
    // A profile is not copied onto itself, and a target of blanks counts as no profile. Both
    // answer false without failing.
    QCOMPARE(*runTask(state.copyPlaylistCatalogCacheFromProfile("p1", "p1")).value, false);
    QCOMPARE(*runTask(state.copyPlaylistCatalogCacheFromProfile("p1", " ")).value, false);

    // No raw files and no "series" header: nothing of the target changes.
    QVERIFY(runTask(f.catalogBox().remove(QStringLiteral("p1|series"))).ok());
    const QStringList before = keysOf(f.catalogBox(), "p2");
    QCOMPARE(*runTask(state.copyPlaylistCatalogCacheFromProfile("p1", "p2")).value, false);
    QCOMPARE(keysOf(f.catalogBox(), "p2"), before);

    // A chunk of the source is missing.
    QVERIFY(runTask(state.cache().saveCachedSeries({}, QStringLiteral("p1"))).ok());
    const QString prefix = f.catalogBox().get("p1|vod_categories")->toMap().value("chunkPrefix").toString();
    // 300 categories lie in chunk 0 and chunk 1. The header still announces two, so the gap shows
    // only when the chunks themselves are looked up, and that has to happen before the target is
    // changed.
    QVERIFY(runTask(f.catalogBox().remove(prefix + QStringLiteral("|chunk:1"))).ok());
    QCOMPARE(*runTask(state.copyPlaylistCatalogCacheFromProfile("p1", "p2")).value, false);
    QCOMPARE(keysOf(f.catalogBox(), "p2"), before);
}

void TestPlaylistState::copyWithRawFilesOnDisk()
{
    Fixture f;
    PlaylistState state(*f.storage, f.clock);
    CatalogCache &cache = state.cache();
    QVERIFY(runTask(fillCatalog(cache, "p1")).ok());
    // Sets the updatedAt of the two profiles 5000 ms apart. Otherwise the comparison further down
    // could not tell the source's time from the one p2 had before.
    f.clock.advance(Millis(5000));
    QVERIFY(runTask(fillCatalog(cache, "p2")).ok());
    // Puts p2's former list into the memo; a copy that forgot to drop it would be answered with
    // this list at the end.
    QVERIFY(runTask(cache.getCachedVodCategories(*testReadPass(cache, QStringLiteral("p2")))).ok());
    f.disk->addRaw("p1");
    f.disk->addCanonical("p1");
    f.disk->addRaw("p2");

    QCOMPARE(*runTask(state.copyPlaylistCatalogCacheFromProfile("p1", "p2"), 20000).value, true);
    QCOMPARE(f.disk->files.value("p2"), f.disk->files.value("p1"));
    QStringList headers;
    for (const QString &key : keysOf(f.catalogBox(), "p2")) {
        if (!key.contains(QStringLiteral("|chunk:")))
            headers.append(key);
    }
    // With the raw lists on disk only the category lists are copied in the box. The movies,
    // series, streams and canonical list that p2 had there are gone, since they would belong to
    // its former playlist.
    QCOMPARE(headers, QStringList({"p2|live_categories", "p2|series_categories", "p2|vod_categories"}));
    const QVariantMap source = f.catalogBox().get("p1|vod_categories")->toMap();
    const QVariantMap copy = f.catalogBox().get("p2|vod_categories")->toMap();
    QCOMPARE(copy.value("updatedAt"), source.value("updatedAt"));
    // The copy has chunks under a prefix of its own target. If it pointed to those of p1, deleting
    // or saving p1 would take the elements away from p2.
    QVERIFY2(copy.value("chunkPrefix").toString().startsWith("p2|vod_categories|copy|"),
        qPrintable(copy.value("chunkPrefix").toString()));
    QCOMPARE(copy.value("chunks").toLongLong(), 2);
    // The memo of the target was dropped: the copy is what is read.
    QCOMPARE(*runTask(cache.getCachedVodCategories(*testReadPass(cache, QStringLiteral("p2")))).value,
        categories(300, "p1"));
    // p2 had a live_streams header with a version before the copy. No version now means that the
    // header went with the rest.
    QCOMPARE(cache.getCachedLiveStreamsVersion(*testReadPass(cache, QStringLiteral("p2"))), std::nullopt);
}

void TestPlaylistState::copyCarriesLegacyInlineHeader()
{
    Fixture f;
    PlaylistState state(*f.storage);
    // The raw lists are on disk, so the box needs no more than the three category lists for the
    // copy to be accepted.
    f.disk->addRaw("p1");
    // Neither updatedAt, chunks nor chunkPrefix: there are no chunks to copy, and the header has
    // to arrive unchanged, without fields added to it.
    const QVariantMap inlineHeader {{"items", QVariantList {QVariantMap {{"category_id", "9"}}}}};
    QVERIFY(runTask(f.catalogBox().put("p1|live_categories", inlineHeader)).ok());
    QVERIFY(runTask(state.cache().saveCachedVodCategories(categories(1), QStringLiteral("p1"))).ok());
    QVERIFY(runTask(state.cache().saveCachedSeriesCategories(categories(1), QStringLiteral("p1"))).ok());
    QCOMPARE(*runTask(state.copyPlaylistCatalogCacheFromProfile("p1", "p3")).value, true);
    QCOMPARE(f.catalogBox().get("p3|live_categories")->toMap(), inlineHeader);
}

void TestPlaylistState::invalidatedFlagReading_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("expected");
    QTest::newRow("true") << QVariant(true) << true;
    QTest::newRow("false") << QVariant(false) << false;
    // Text counts as set when it says "true", whatever its case and the blanks around it. Other
    // common forms, such as "yes" or the number 1, do not.
    QTest::newRow("TRUE in blanks") << QVariant(QStringLiteral("  TRUE \t")) << true;
    QTest::newRow("yes") << QVariant(QStringLiteral("yes")) << false;
    QTest::newRow("1") << QVariant(qlonglong(1)) << false;
}

void TestPlaylistState::invalidatedFlagReading()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, expected);
    Fixture f;
    // The key is written out in full, so the test also fixes its spelling, which values stored
    // earlier depend on.
    QVERIFY(runTask(f.prefs().put("profile:p1:playlist_cache_invalidated", stored)).ok());
    QCOMPARE(PlaylistState(*f.storage).isPlaylistCacheInvalidated(QStringLiteral("p1")), expected);
}

void TestPlaylistState::lastRefreshReading_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<qlonglong>("expectedMs");
    QTest::newRow("integer") << QVariant(qlonglong(1'700'000'000'123LL)) << qlonglong(1'700'000'000'123LL);
    QTest::newRow("decimal text") << QVariant(QStringLiteral("1700000000000")) << qlonglong(1'700'000'000'000LL);
    // The fraction is cut off, not rounded: a value ending in 000.9 gives 000. The version reader
    // of the catalog cache is stricter and refuses a real altogether.
    QTest::newRow("real") << QVariant(1'700'000'000'000.9) << qlonglong(1'700'000'000'000LL);
    // An expected -1 means that no time is answered. Zero falls under this as well, so it never
    // shows up as a refresh in 1970.
    QTest::newRow("zero") << QVariant(qlonglong(0)) << qlonglong(-1);
    QTest::newRow("negative") << QVariant(qlonglong(-5)) << qlonglong(-1);
    QTest::newRow("not a number") << QVariant(QStringLiteral("soon")) << qlonglong(-1);
    // A real that no whole number holds is no time.
    for (const WholeNumberCase &c : wholeNumberCases()) {
        // Takes the cases that have no whole number; the others would be valid times and need an
        // expected value of their own.
        if (!c.whole)
            QTest::addRow("real %s", c.name) << QVariant(c.number) << qlonglong(-1);
    }
}

void TestPlaylistState::lastRefreshReading()
{
    QFETCH(QVariant, stored);
    QFETCH(qlonglong, expectedMs);
    Fixture f;
    QVERIFY(runTask(f.prefs().put("profile:p1:playlist_last_successful_refresh_at", stored)).ok());
    const auto at = PlaylistState(*f.storage).getPlaylistLastSuccessfulRefreshAt(QStringLiteral("p1"));
    if (expectedMs < 0) {
        QVERIFY(!at);
    } else {
        QVERIFY(at);
        QCOMPARE(at->toMSecsSinceEpoch(), expectedMs);
        // Only milliseconds are stored, without a time zone, so the answer is given in local time.
        QCOMPARE(at->timeSpec(), Qt::LocalTime);
    }
}

void TestPlaylistState::lastRefreshClearsInvalidated()
{
    Fixture f;
    PlaylistState state(*f.storage);
    QVERIFY(runTask(state.setPlaylistCacheInvalidated(true, QStringLiteral("p2"))).ok());
    QVERIFY(f.prefs().contains("profile:p2:playlist_cache_invalidated"));
    QVERIFY(runTask(state.setPlaylistLastSuccessfulRefreshAt(QDateTime::currentDateTime(), QStringLiteral("p2"))).ok());
    // Clearing the mark removes its key instead of storing false, so the preferences keep nothing
    // for a profile that is not invalidated.
    QVERIFY(!f.prefs().contains("profile:p2:playlist_cache_invalidated"));
}

// The mark keeps when the profile's playlist was replaced; clearing the mark (a refresh) keeps
// it, since the history written before still holds the former playlist's ids.
void TestPlaylistState::replacementTimeIsKeptPerProfile()
{
    Fixture f;
    PlaylistState state(*f.storage, f.clock);
    QCOMPARE(state.getPlaylistReplacedAtMs(QStringLiteral("p2")), std::nullopt);
    QVERIFY(runTask(state.setPlaylistCacheInvalidated(true, QStringLiteral("p2"))).ok());
    const qint64 marked = f.clock.nowMsSinceEpoch();
    // The replacement time is the clock's time at the marking, to the millisecond, which can be
    // compared because the fake clock has not been moved.
    QCOMPARE(state.getPlaylistReplacedAtMs(QStringLiteral("p2")), std::optional<qint64>(marked));
    // With 5000 ms between the mark and the refresh, a refresh that stamped the time anew would be
    // seen in the next comparison.
    f.clock.advance(Millis(5000));
    QVERIFY(runTask(state.setPlaylistLastSuccessfulRefreshAt(f.clock.now(), QStringLiteral("p2"))).ok());
    QCOMPARE(state.getPlaylistReplacedAtMs(QStringLiteral("p2")), std::optional<qint64>(marked));
    QCOMPARE(state.getPlaylistReplacedAtMs(QStringLiteral("p3")), std::nullopt);
}

void TestPlaylistState::deletePlaylistForProfile()
{
    Fixture f;
    PlaylistState state(*f.storage);
    // Both profiles get the same contents, so whatever p10 lacks after the deletion was taken by
    // mistake.
    for (const char *id : {"p1", "p10"}) {
        const QString pid = QString::fromLatin1(id);
        QVERIFY(runTask(fillCatalog(state.cache(), pid)).ok());
        f.disk->addRaw(pid);
        QVERIFY(runTask(f.storage->saveCredential(xtream(), pid)).ok());
        QVERIFY(runTask(state.setPlaylistContentSignature("s", pid)).ok());
        // The mark is set before the refresh time on purpose: the next call clears it again, so
        // the mark itself is not among the keys counted at the end.
        QVERIFY(runTask(state.setPlaylistCacheInvalidated(true, pid)).ok());
        QVERIFY(runTask(state.setPlaylistLastSuccessfulRefreshAt(QDateTime::currentDateTime(), pid)).ok());
        QVERIFY(runTask(f.prefs().put("profile:" + pid + ":playlist_refresh_frequency", "weekly")).ok());
    }
    const qsizetype boxSize = f.catalogBox().size();
    const qsizetype prefsSize = f.prefs().size();
    // An empty id names no profile and must change nothing. Both boxes are compared by size, as
    // the entries of the two real profiles are all there is to lose.
    QVERIFY(runTask(state.deletePlaylistForProfile(QString())).ok());
    QCOMPARE(f.catalogBox().size(), boxSize);
    QCOMPARE(f.prefs().size(), prefsSize);

    QVERIFY(runTask(state.deletePlaylistForProfile("p1"), 20000).ok());
    QVERIFY(keysOf(f.catalogBox(), "p1").isEmpty());
    QVERIFY(!f.disk->files.contains("p1"));
    QVERIFY(!f.storage->getCredential(QStringLiteral("p1")));
    // All keys of the profile go, among them the refresh frequency, which the test put there
    // itself. The ':' after the id keeps "profile:p10:" out of this prefix.
    QVERIFY(f.prefs().keysWithPrefix("profile:p1:").isEmpty());
    // p10 is another profile.
    QVERIFY(!keysOf(f.catalogBox(), "p10").isEmpty());
    QVERIFY(f.disk->files.contains("p10"));
    QVERIFY(f.storage->getCredential(QStringLiteral("p10")));
    // Its refresh frequency, last refresh and content signature, the catalog stamp the mark
    // moved and the time it was marked replaced, and the generation its refresh recorded.
    QCOMPARE(f.prefs().keysWithPrefix("profile:p10:").size(), 6);
}

void TestPlaylistState::hasAnyPlaylistCatalogContent()
{
    Fixture f;
    PlaylistState state(*f.storage);
    QCOMPARE(*runTask(state.hasAnyPlaylistCatalogContent("p1")).value, false);
    QVERIFY(runTask(state.cache().saveCachedLiveCategories(categories(1), QStringLiteral("p1"))).ok());
    // Category lists are not catalog content.
    QCOMPARE(*runTask(state.hasAnyPlaylistCatalogContent("p1")).value, false);
    // The presence of such a header is enough, even with nothing in it.
    QVERIFY(runTask(f.catalogBox().put("p1|vod_canonical_ids", QVariantMap {})).ok());
    QCOMPARE(*runTask(state.hasAnyPlaylistCatalogContent("p1")).value, true);
    // One canonical file is already some content, but no complete catalog:
    // hasProfilePlaylistCatalog stays false for p2 until the three raw files are added below.
    f.disk->files["p2"].insert("series_canonical");
    QCOMPARE(*runTask(state.hasAnyPlaylistCatalogContent("p2")).value, true);
    QCOMPARE(*runTask(state.hasAnyPlaylistCatalogContent("")).value, false);
    QCOMPARE(*runTask(state.hasProfilePlaylistCatalog("p2")).value, false);
    f.disk->addRaw("p2");
    QCOMPARE(*runTask(state.hasProfilePlaylistCatalog("p2")).value, true);
}

void TestPlaylistState::accountWipeRunsTheInstalledStep()
{
    Fixture f;
    QVERIFY(runTask(f.storage->saveViewerProfiles({profile("p1")})).ok());
    // The temporary PlaylistState lives until the end of the full expression, and runTask has
    // finished the filling by then. Keeping the reference from cache() for a later statement would
    // leave it dangling.
    QVERIFY(runTask(fillCatalog(PlaylistState(*f.storage).cache(), "p1")).ok());
    LocalStorageAccountStore accountStore(*f.storage);
    // wipeLocalAccountState is given nothing but the account store. This call ties the clearing of
    // the catalog to that store, and the wipe then reaches the box and the invalidated marks
    // through it.
    installCatalogCacheInvalidation(accountStore, *f.storage);
    QVERIFY(runTask(wipeLocalAccountState(accountStore), 20000).ok());
    QCOMPARE(f.catalogBox().size(), 0);
    QVERIFY(PlaylistState(*f.storage).isPlaylistCacheInvalidated(QStringLiteral("p1")));
}

// The application closes while a profile's catalog is copied (an adoption right after a profile
// switch), deleted, or cleared at sign-out: the storage goes at the first wait, and the work ends
// cancelled without reaching the storage, its catalog state or its locks again.
void TestPlaylistState::storageGoneMidWayEndsTheWork_data()
{
    QTest::addColumn<QString>("work");
    QTest::addRow("copy between profiles") << "copy";
    QTest::addRow("playlist deletion") << "delete";
    QTest::addRow("sign-out clearing") << "signOut";
}

void TestPlaylistState::storageGoneMidWayEndsTheWork()
{
    QFETCH(QString, work);
    Fixture f;
    PlaylistState state(*f.storage);
    QVERIFY(runTask(fillCatalog(state.cache(), "p1")).ok());
    f.disk->addRaw("p1");
    QVERIFY(runTask(f.storage->saveCredential(xtream(), QStringLiteral("p1"))).ok());
    Box &box = f.catalogBox(); // the store outlives the storage
    // Counted before the work starts, as the measure for how much was deleted when it stopped.
    const qsizetype sourceKeys = keysOf(box, "p1").size();
    // The coroutine reaches the captured variables through the lambda object, not through copies
    // in its own frame. The lambda is therefore kept in a named variable that outlives the task;
    // called as a temporary, it would be gone after the first wait.
    const auto run = [&]() -> QCoro::Task<> {
        if (work == u"copy")
            co_await state.copyPlaylistCatalogCacheFromProfile("p1", "p2");
        else if (work == u"delete")
            co_await state.deletePlaylistForProfile(QStringLiteral("p1"));
        else
            co_await state.invalidatePlaylistCatalogCacheAfterAccountLogout();
    };
    StartedTask<void> running(run());
    // The work has to be waiting at this point, or the storage would be removed after the fact.
    QVERIFY(!running.finished());
    // Gone with the application; the store itself stays open, as in the application.
    delete f.storage.release();
    // Waits with the event loop running, so that the suspended work can resume and notice that the
    // storage is gone.
    QTRY_VERIFY(running.finished());
    QVERIFY(!running.result().ok());
    // It has to be this exception: another one would mean that the work had run into some failure
    // rather than been called off.
    QVERIFY_THROWS_EXCEPTION(OperationCancelled, running.result().rethrow());
    // It stopped after its first step: one of the three lists copied, or one key deleted.
    if (work == u"copy") {
        // The filter leaves the headers and chunks of the category lists. Taking off the chunk
        // keys leaves the headers, one for each list copied: a header with two chunks counts as 3
        // - 2 = 1.
        const QStringList copied = keysOf(box, "p2").filter(QStringLiteral("_categories"));
        QCOMPARE(copied.size() - copied.filter(QStringLiteral("|chunk:")).size(), 1);
    } else {
        // This covers the deletion and the sign-out. No profile is open or saved as last active
        // here, so the sign-out has nothing to archive and starts clearing at once.
        QCOMPARE(keysOf(box, "p1").size(), sourceKeys - 1);
    }
}

QTEST_GUILESS_MAIN(TestPlaylistState)
#include "tst_playlist_state.moc"
