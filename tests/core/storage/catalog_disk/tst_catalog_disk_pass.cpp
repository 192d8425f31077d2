// A read pass looks again at each use: kept across a change of its generation (another playlist,
// its catalog replaced by a refresh) or of the open profile, it names nothing, so no reader ever
// meets the next catalog's files through it; kept within its generation, it reads.

#include "catalog_fixture_files.h"
#include "catalog_view_fixture.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/storage/catalog_cache/catalog_generation.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/catalog_disk/catalog_disk_readers.h"
#include "core/storage/catalog_disk/catalog_pass.h"

#include <QDateTime>
#include <QFile>
#include <QThread>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Both writeCatalog and readWith build the derived path from this name, so the two sides meet at
// one file.
const QString kDerived = QStringLiteral("vod_discovery");
// The shard's category is the category_id that movieLine writes; keep the two equal so the shard
// holds records of its own category.
const QString kShardCategory = QStringLiteral("1");

// No space follows the colon after stream_id: extractJsonlIntField, which matches raw text, finds
// nothing when there is one.
QByteArray movieLine(std::int64_t id)
{
    return "{\"stream_id\":" + QByteArray::number(id) + ",\"name\":\"Film " + QByteArray::number(id)
        + "\",\"category_id\":\"1\"}";
}

// Every file a reader may ask a pass for, holding the one title `id` (a variant index groups it
// with `id` + 100), as the refresh of one playlist writes them; and the box cache.
void writeCatalog(CatalogViewFixture &fx, std::int64_t id)
{
    // These paths come from a write pass, so the fixture can replace the files whatever has become
    // of the read passes under test.
    const CatalogWritePass files = CatalogFixtureFiles::of(fx.store(), kViewProfile);
    const QList<QByteArray> lines {movieLine(id)};
    CatalogViewFixture::writeFile(files.rawPath(catalog_kind::movies), lines);
    CatalogViewFixture::writeFile(files.canonicalPath(catalog_kind::movies), lines);
    CatalogViewFixture::writeFile(files.searchIndexPath(catalog_kind::movies), lines);
    CatalogViewFixture::writeFile(files.scoringIndexPath(catalog_kind::movies), lines);
    // One group of two variants: for id 1 the line lists 1 and 101. The partner is there because
    // the variant index has no entry for a group of one.
    CatalogViewFixture::writeFile(files.variantIndexPath(catalog_kind::movies),
        {"{\"v\":[{\"id\":" + QByteArray::number(id) + "},{\"id\":" + QByteArray::number(id + 100) + "}]}"});
    QVERIFY(QDir().mkpath(files.shardDir(catalog_kind::movies)));
    CatalogViewFixture::writeFile(files.shardPath(catalog_kind::movies, kShardCategory), lines);
    // The derived file is the bare id as text, which the "derived" branch of readWith turns back
    // into a number.
    CatalogViewFixture::writeFile(files.derivedPath(kDerived), {QByteArray::number(id)});
    QVERIFY(runTask(fx.cache().saveCachedVodMovies({movieIn(id, QStringLiteral("Cached"))}, kViewProfile)).ok());
}

// The refresh's end: the catalog on disk is the profile's current generation's.
void adopt(CatalogViewFixture &fx)
{
    // Called after writeCatalog, as a refresh records its success once its files are in place. A
    // failed QVERIFY leaves this helper, not the test that called it.
    QVERIFY(runTask(
        PlaylistState(fx.storage()).setPlaylistLastSuccessfulRefreshAt(QDateTime::currentDateTime(), kViewProfile))
                .ok());
}

// Server and password stay the same and the user alone differs, which is enough to make "alice"
// and "bob" two playlists with separate generations.
void usePlaylistOf(CatalogViewFixture &fx, const QString &user)
{
    QVERIFY(usePlaylist(fx.scope(), kViewProfile,
        Credential::fromXtreamInput(QStringLiteral("http://panel.test:8080"), user, QStringLiteral("s3cret"))));
}

QList<std::int64_t> idsOfLines(const CatalogFile &file)
{
    // A file the pass declines to name yields an empty list, the result the tests expect from an
    // outdated pass. The callback returns true to go on to the next line.
    QList<std::int64_t> ids;
    readCatalogJsonl(file, [&ids](const json::Value &map) {
        ids.append(Movie::fromJson(map).streamId);
        return true;
    });
    return ids;
}

// The ids the reader of `reader` finds through `pass`.
QList<std::int64_t> readWith(CatalogViewFixture &fx, const CatalogReadPass &pass, const QString &reader)
{
    // The path is asked of the pass here, at each call, and not kept from an earlier one; that is
    // what makes a second call after a change a test of the pass looking again.
    const QString &kind = catalog_kind::movies;
    if (reader == u"raw")
        return idsOfLines(pass.rawPath(kind));
    if (reader == u"canonical")
        return idsOfLines(pass.canonicalPath(kind));
    if (reader == u"search index")
        return idsOfLines(pass.searchIndexPath(kind));
    if (reader == u"shard")
        return idsOfLines(pass.shardPath(kind, kShardCategory));
    // This reader falls back to the canonical file when the scoring one is missing, so an outdated
    // pass must name neither of them for the list to be empty.
    if (reader == u"scoring") {
        QList<std::int64_t> ids;
        readCatalogScoringJsonl(pass.canonicalPath(kind), pass.scoringIndexPath(kind), [&ids](const json::Value &map) {
            ids.append(Movie::fromJson(map).streamId);
            return true;
        });
        return ids;
    }
    // Ids 1 and 2 are the titles of the first and the next catalog, so a read that reaches the
    // next one shows up as 2. The result is a hash without an order, hence the sort.
    if (reader == u"by ids") {
        const auto lines = readCatalogJsonlByIds(pass.canonicalPath(kind), QStringLiteral("stream_id"), {1, 2});
        QList<std::int64_t> ids = lines.keys();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // The index has a key for each variant, here 1 and 101. Dropping keys from 100 up leaves one
    // id per catalog, comparable with what the other readers give.
    if (reader == u"variant index") {
        QList<std::int64_t> ids;
        const auto index = readCatalogVariantIndex(pass.variantIndexPath(kind));
        for (auto it = index.cbegin(); it != index.cend(); ++it) {
            if (it.key() < 100)
                ids.append(it.key());
        }
        return ids;
    }
    // There is no line reader for this file, so it is opened directly; a file that is not named,
    // not there or not readable ends in the same empty list.
    if (reader == u"derived") {
        const std::optional<CatalogFile> file = CatalogReadPass::existing(pass.derivedPath(kDerived));
        if (!file)
            return {};
        QFile derived(file->path());
        if (!derived.open(QIODevice::ReadOnly))
            return {};
        return {derived.readAll().trimmed().toLongLong()};
    }
    // Any name not matched above ends here, "box cache" among them. The cache is handed the pass
    // itself, not a path, and has to consult it on its own.
    return movieIds(*runTask(fx.cache().getCachedVodMovies(pass)).value);
}

// These names must match the strings compared in readWith: a misspelt one would quietly test the
// box cache instead.
const QStringList &readers()
{
    static const QStringList all {QStringLiteral("raw"), QStringLiteral("canonical"), QStringLiteral("search index"),
        QStringLiteral("scoring"), QStringLiteral("by ids"), QStringLiteral("variant index"), QStringLiteral("shard"),
        QStringLiteral("derived"), QStringLiteral("box cache")};
    return all;
}

} // namespace

class CatalogDiskPassTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Two passes of the open profile's adopted catalog (the storage's gate and the views' gate)
    // are kept across a change, after which the files hold the next catalog (title 2).
    void aPassKeptAcrossAChangeReadsNothingOfTheNext_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reader");
        QTest::addColumn<bool>("reads");
        // The flag tells whether the kept pass still reads afterwards. Five changes with nine
        // readers make 45 rows.
        const QList<std::pair<const char *, bool>> changes {{"same generation", true},
            {"refresh of the same playlist", true}, {"playlist change", false},
            {"refresh replacing the catalog", false}, {"profile switch", false}};
        for (const auto &[change, reads] : changes) {
            for (const QString &reader : readers())
                QTest::addRow("%s, %s", change, qPrintable(reader)) << QString::fromLatin1(change) << reader << reads;
        }
    }
    void aPassKeptAcrossAChangeReadsNothingOfTheNext()
    {
        QFETCH(QString, change);
        QFETCH(QString, reader);
        QFETCH(bool, reads);
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        usePlaylistOf(fx, QStringLiteral("alice"));
        writeCatalog(fx, 1);
        adopt(fx);
        // Both passes are taken once catalog 1 is adopted and before the change, then used again
        // after it.
        const std::optional<CatalogReadPass> storagePass = catalogReadPassFor(fx.storage(), kViewProfile);
        const std::optional<CatalogReadPass> viewPass
            = catalogReadPass(fx.scope(), kViewProfile, catalog_kind::movies, true);
        QVERIFY(storagePass && viewPass);
        // The baseline: the reader does find title 1, so an empty list later comes from the change
        // and not from a missing fixture file.
        QCOMPARE(readWith(fx, *storagePass, reader), (QList<std::int64_t> {1}));

        // "same generation" and "refresh of the same playlist" have no branch here: for them the
        // change is the rewriting of the files below, and for the second also a new adoption.
        if (change == u"playlist change") {
            usePlaylistOf(fx, QStringLiteral("bob"));
        } else if (change == u"refresh replacing the catalog") {
            // The credentials stay the same; marking the cache invalidated is enough to end the
            // generation.
            QVERIFY(runTask(PlaylistState(fx.storage()).setPlaylistCacheInvalidated(true, kViewProfile)).ok());
        } else if (change == u"profile switch") {
            // The files are still written for kViewProfile, so the pass must refuse although its
            // own profile's files are there and hold title 2.
            activeProfileIdProvider(fx.scope())->activate(QStringLiteral("p2"), fx.storage());
        }
        writeCatalog(fx, 2);
        // A new adoption belongs to the refresh and playlist changes. The same-generation row
        // changes nothing but file contents, and the switched row leaves the old profile as it
        // was.
        if (change != u"same generation" && change != u"profile switch")
            adopt(fx);

        // A pass that still reads gives 2, not 1: it holds no contents, so it sees the files as
        // they are now.
        const QList<std::int64_t> expected = reads ? QList<std::int64_t> {2} : QList<std::int64_t> {};
        QCOMPARE(readWith(fx, *storagePass, reader), expected);
        QCOMPARE(readWith(fx, *viewPass, reader), expected);
        QCOMPARE(storagePass->current(), reads);
    }

    // A first load's pass names its kind's files while its generation lasts, adopted or not, and
    // nothing once the playlist changes again.
    void aFirstLoadsPassLastsAsLongAsItsGeneration()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        usePlaylistOf(fx, QStringLiteral("alice"));
        // With the cache invalidated nothing is adopted, which is the state a first load starts
        // from.
        QVERIFY(runTask(PlaylistState(fx.storage()).setPlaylistCacheInvalidated(true, kViewProfile)).ok());
        fx.openColdWindow();
        writeCatalog(fx, 1);
        // The mark comes before the pass is asked for, so the kind's canonical stage is reached
        // while the catalog is still not adopted.
        fx.coldWindow()->mark(catalog_kind::movies, ColdCatalogStage::canonicalReady);
        const std::optional<CatalogReadPass> pass
            = catalogReadPass(fx.scope(), kViewProfile, catalog_kind::movies, true);
        QVERIFY(pass && !pass->adopted());
        QCOMPARE(readWith(fx, *pass, QStringLiteral("canonical")), (QList<std::int64_t> {1}));
        // Adoption and the closing of the window end the first load but not its generation, so the
        // same pass must go on reading title 1.
        adopt(fx);
        fx.coldWindow()->close();
        QCOMPARE(readWith(fx, *pass, QStringLiteral("canonical")), (QList<std::int64_t> {1}));

        // Title 2 is on disk and adopted before the last checks, so an empty list can only mean
        // that the pass belongs to the earlier playlist.
        usePlaylistOf(fx, QStringLiteral("bob"));
        writeCatalog(fx, 2);
        adopt(fx);
        QVERIFY(readWith(fx, *pass, QStringLiteral("canonical")).isEmpty());
        QVERIFY(readWith(fx, *pass, QStringLiteral("raw")).isEmpty());
    }

    // The storage is not thread-safe: a pass asked on another thread names nothing rather than
    // look at it there.
    void aPassNamesNothingOffItsStoragesThread()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        writeCatalog(fx, 1);
        adopt(fx);
        const std::optional<CatalogReadPass> pass = catalogReadPassFor(fx.storage(), kViewProfile);
        QVERIFY(pass);
        QVERIFY(!pass->rawPath(catalog_kind::movies).isEmpty());
        // Starts as a named file, so that finding it empty later proves the other thread's call
        // returned nothing and not that the assignment never ran.
        CatalogFile elsewhere = pass->rawPath(catalog_kind::movies);
        std::unique_ptr<QThread> thread(QThread::create([&] { elsewhere = pass->rawPath(catalog_kind::movies); }));
        thread->start();
        // The lambda writes to a local by reference, so the thread must have ended before that
        // local is read.
        QVERIFY(thread->wait(10000));
        QVERIFY(elsewhere.isEmpty());
    }
};

QTEST_GUILESS_MAIN(CatalogDiskPassTest)
#include "tst_catalog_disk_pass.moc"
