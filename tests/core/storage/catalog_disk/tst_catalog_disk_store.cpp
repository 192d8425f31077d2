/*
 * Checks CatalogDiskStore against a real folder on disk. The test class makes a new temporary
 * folder and a new store on it before each test. Tests plant files at the paths
 * CatalogFixtureFiles gives for a store and profile, run the store's coroutines to their end
 * through await, and then look at the folder directly with readFile and entries. Writers follow a
 * fixed course: open, add lines, then commit or abort, with a ".tmp" file beside the target until
 * then.
 */
#include "core/storage/catalog_cache/catalog_cache_disk_files.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "core/utils/text.h"

#include "catalog_fixture_files.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <filesystem>

using namespace orvanel;
using orvanel::testing::CatalogFixtureFiles;
using orvanel::testing::runTask;

namespace {

// Runs a coroutine to its end and hands back its value. A failed task ends the whole test program
// through qFatal, so callers need no error check; a test that wants to look at the outcome itself
// calls runTask instead.
template<typename T> T await(QCoro::Task<T> task)
{
    auto result = runTask(std::move(task));
    if (!result.ok())
        qFatal("task failed: %s", qPrintable(result.errorText()));
    // A void task has no value to take out. Otherwise the value is moved, so T need not be
    // copyable.
    if constexpr (!std::is_void_v<T>)
        return std::move(*result.value);
}

// Plants a file, replacing earlier content. The parent folders are made first because QFile does
// not create them. The default content serves tests that only care whether the file exists.
void writeFile(const QString &path, const QByteArray &bytes = "x\n")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, so a missing file and an empty one look the same
// here; tests check absence with QFile::exists.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lists files and folders, hidden ones too. The names are sorted again by code unit so the order
// does not hang on QDir's own sorting: "__playlist" comes before "ab" because '_' is below 'a'.
QStringList entries(const QString &dir)
{
    QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    names.sort();
    return names;
}

} // namespace

class CatalogDiskStoreTest : public QObject {
    Q_OBJECT

private:
    // Declared before the store, so at destruction the store goes first and the folder is removed
    // after it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<CatalogDiskStore> m_store;

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so files from one cannot
    // reach the next. The folder must exist first because the store is built on its path.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_store = std::make_unique<CatalogDiskStore>(m_dir->path());
    }

    // Pins the file naming: profile id, two underscores, kind, then a suffix for the role.
    // Changing one of these names would leave existing files on disk unfound.
    void pathNames()
    {
        const QString c = m_dir->path() + "/catalog/";
        QCOMPARE(CatalogFixtureFiles::of(*m_store, "p1").rawPath("movies"), c + "p1__movies.jsonl");
        QCOMPARE(CatalogFixtureFiles::of(*m_store, "p1").canonicalPath("live"), c + "p1__live_canonical.jsonl");
        QCOMPARE(
            CatalogFixtureFiles::of(*m_store, "p1").searchIndexPath("series"), c + "p1__series_search_index.jsonl");
        QCOMPARE(
            CatalogFixtureFiles::of(*m_store, "p1").variantIndexPath("movies"), c + "p1__movies_variant_index.jsonl");
        QCOMPARE(CatalogFixtureFiles::of(*m_store, "p1").scoringIndexPath("series"), c + "p1__series_scoring.jsonl");
        QCOMPARE(CatalogFixtureFiles::of(*m_store, "p1").derivedPath("vod_discovery"), c + "p1__vod_discovery.json");
        QCOMPARE(CatalogFixtureFiles::of(*m_store, "p1").shardDir("series_info"), c + "p1__series_info__shards");
        QCOMPARE(CatalogFixtureFiles::of(*m_store, "p1").shardPath("movies", "42"), c + "p1__movies__shards/42.jsonl");
        // An empty id is not altered by sanitising, so the name is just the extension.
        QCOMPARE(CatalogFixtureFiles::of(*m_store, "p1").shardPath("movies", ""), c + "p1__movies__shards/.jsonl");
    }

    // Letters, digits, '-' and '_' stay as they are in these rows; other characters become '_',
    // one for each UTF-16 unit. "a😀" is three units, 'a' and a surrogate pair, hence "a__".
    void shardNames_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("sanitized");
        QTest::addRow("slash, space") << "Films/Action 4K"
                                      << "Films_Action_4K";
        QTest::addRow("dot and accent") << QString::fromUtf8("Séries.FR") << "S_ries_FR";
        QTest::addRow("kept characters") << "Ab-9_z"
                                         << "Ab-9_z";
        QTest::addRow("surrogate pair") << QString::fromUtf8("a😀") << "a__";
    }

    void shardNames()
    {
        QFETCH(QString, id);
        QFETCH(QString, sanitized);
        QCOMPARE(CatalogDiskPaths::_sanitizeCategoryId(id), sanitized);
        const QString name = CatalogDiskPaths::_categoryShardFileName(id);
        QVERIFY(name.startsWith(sanitized));
        QVERIFY(name.endsWith(".jsonl"));
        // The '~' marks a name whose id was altered. "Ab-9_z" stays plain, while "Films/Action 4K"
        // gets the mark after "Films_Action_4K", which keeps it apart from an id that is literally
        // "Films_Action_4K".
        QCOMPARE(name.contains(u'~'), sanitized != id);
    }

    void shardNamesAreInjective()
    {
        // These sanitise to the same text; each must keep its own shard.
        const QStringList ids {"a/b", "a b", "a.b", "a_b", "a~b", QString::fromUtf8("a\u00e9b")};
        QSet<QString> names;
        for (const QString &id : ids)
            names.insert(CatalogDiskPaths::_categoryShardFileName(id));
        QCOMPARE(names.size(), ids.size());

        // Each shard stores its own index, and they are read back only after the last write. If
        // "a/b" (0) and "a b" (1) shared a file, both would read {"i":1}.
        for (int i = 0; i < ids.size(); ++i)
            await(m_store->writeCategoryShard(
                "p", "movies", ids[i], {QByteArray("{\"i\":") + QByteArray::number(i) + "}"}));
        for (int i = 0; i < ids.size(); ++i)
            QCOMPARE(readFile(CatalogFixtureFiles::of(*m_store, "p").shardPath("movies", ids[i])),
                QByteArray("{\"i\":") + QByteArray::number(i) + "}\n");
    }

    void writerHashVectors()
    {
        auto empty = await(m_store->openWriter("p", "movies"));
        await(empty->commit());
        QCOMPARE(empty->lineCount(), 0);
        // With no line added nothing is mixed in, so the hash is still the FNV-1a 64-bit starting
        // value, held as a signed number.
        QCOMPARE(empty->contentHash(), std::int64_t(0xcbf29ce484222325ULL));
        QCOMPARE(readFile(CatalogFixtureFiles::of(*m_store, "p").rawPath("movies")), QByteArray());

        auto one = await(m_store->openWriter("p", "series"));
        json::Document map;
        map.SetObject();
        one->add(map);
        await(one->commit());
        QCOMPARE(one->lineCount(), 1);
        // One empty object gives the text "{}" and a newline, and that newline counts towards the
        // hash.
        QCOMPARE(one->contentHash(), std::int64_t(0xc735ad1983dc7ddd));
        // The top bit is set (the first hex digit is c), so the signed value is negative. Storing
        // or comparing the hash must not assume a positive number.
        QVERIFY(one->contentHash() < 0);
        QCOMPARE(readFile(CatalogFixtureFiles::of(*m_store, "p").rawPath("series")), QByteArray("{}\n"));
    }

    void writerHashesUtf16CodeUnits()
    {
        // Non-ASCII code units are mixed in whole, a surrogate pair as two units.
        const QString text = QString::fromUtf8("{\"n\":\"Été 😀\"}");
        auto writer = await(m_store->openWriter("p", "live"));
        writer->addJson(text.toUtf8());
        await(writer->commit());
        // The text goes in as UTF-8 but is hashed as UTF-16. 'é' is one unit there and two bytes
        // in UTF-8, so hashing the bytes written to disk would give another value.
        QCOMPARE(writer->contentHash(), std::int64_t(fnv1a64(text + u'\n')));
    }

    // Lines are gathered in memory and handed to the temporary file in blocks of 256. Each "{}"
    // plus newline takes 3 bytes, so the size goes from 0 after 255 lines to 768 after 256.
    void writerHandsOver256LinesAtOnce()
    {
        auto writer = await(m_store->openWriter("p", "movies"));
        const QString tmp = CatalogFixtureFiles::of(*m_store, "p").rawPath("movies") + ".tmp";
        for (int i = 0; i < 255; ++i)
            writer->addJson("{}");
        QCOMPARE(QFileInfo(tmp).size(), 0);
        writer->addJson("{}");
        QCOMPARE(QFileInfo(tmp).size(), 256 * 3);
        writer->addJson("{}");
        QCOMPARE(QFileInfo(tmp).size(), 256 * 3);
        // The final name must not appear before commit, or a reader could take a half-written
        // catalog for a complete one.
        QVERIFY(!QFile::exists(CatalogFixtureFiles::of(*m_store, "p").rawPath("movies")));
        await(writer->commit());
        QCOMPARE(QFileInfo(CatalogFixtureFiles::of(*m_store, "p").rawPath("movies")).size(), 257 * 3);
        QVERIFY(!QFile::exists(tmp));
    }

    // Until commit the earlier file stays readable under its name. Abort drops the added lines
    // together with the temporary file and leaves the old content in place.
    void writerReplacesOnlyAtCommit()
    {
        writeFile(CatalogFixtureFiles::of(*m_store, "p").rawPath("movies"), "old\n");
        auto writer = await(m_store->openWriter("p", "movies"));
        writer->addJson("{\"a\":1}");
        QCOMPARE(readFile(CatalogFixtureFiles::of(*m_store, "p").rawPath("movies")), QByteArray("old\n"));
        await(writer->abort());
        QCOMPARE(readFile(CatalogFixtureFiles::of(*m_store, "p").rawPath("movies")), QByteArray("old\n"));
        QVERIFY(!QFile::exists(CatalogFixtureFiles::of(*m_store, "p").rawPath("movies") + ".tmp"));
    }

    void existenceChecks()
    {
        QVERIFY(!await(m_store->hasAnyCatalogFile("p")));
        writeFile(CatalogFixtureFiles::of(*m_store, "p").canonicalPath("series"));
        QVERIFY(await(m_store->hasAnyCatalogFile("p")));
        // A blank profile id counts as no profile and finds nothing.
        QVERIFY(!await(m_store->hasAnyCatalogFile("  ")));
        // Only the series file exists so far; one canonical file does not make a canonical
        // catalog.
        QVERIFY(!await(m_store->hasCanonicalCatalog("p")));

        writeFile(CatalogFixtureFiles::of(*m_store, "p").canonicalPath("live"));
        writeFile(CatalogFixtureFiles::of(*m_store, "p").searchIndexPath("live"));
        // For live the canonical file and the search index are enough. Series also needs the
        // variant and scoring indexes, so it stays false below until the fourth file is there.
        QVERIFY(await(m_store->hasDerivedCatalogArtifactsForKind("p", "live")));
        QVERIFY(!await(m_store->hasDerivedCatalogArtifactsForKind("p", "series")));
        writeFile(CatalogFixtureFiles::of(*m_store, "p").searchIndexPath("series"));
        writeFile(CatalogFixtureFiles::of(*m_store, "p").variantIndexPath("series"));
        QVERIFY(!await(m_store->hasDerivedCatalogArtifactsForKind("p", "series")));
        writeFile(CatalogFixtureFiles::of(*m_store, "p").scoringIndexPath("series"));
        QVERIFY(await(m_store->hasDerivedCatalogArtifactsForKind("p", "series")));
        // Live and series are complete by now, but movies has no derived file, and the check for
        // the whole profile needs that too.
        QVERIFY(!await(m_store->hasDerivedCatalogArtifacts("p")));

        for (const QString &kind : catalog_kind::all())
            writeFile(CatalogFixtureFiles::of(*m_store, "p").rawPath(kind));
        QVERIFY(await(m_store->hasRawCatalog("p")));
        QVERIFY(!await(m_store->hasRawCatalog("")));
        // A folder under a file's name is not that file.
        QDir().mkpath(CatalogFixtureFiles::of(*m_store, "q").canonicalPath("movies"));
        QVERIFY(!await(m_store->hasAnyCatalogFile("q")));
    }

    void deleteAndDeleteAllExcept()
    {
        writeFile(CatalogFixtureFiles::of(*m_store, "a").rawPath("movies"));
        writeFile(CatalogFixtureFiles::of(*m_store, "a").shardPath("movies", "1"));
        writeFile(CatalogFixtureFiles::of(*m_store, "ab").rawPath("movies"));
        writeFile(CatalogFixtureFiles::of(*m_store, kPlaylistArchiveProfileId).rawPath("live"));
        writeFile(CatalogFixtureFiles::of(*m_store, kPlaylistArchiveProfileId).shardPath("series", "2"));
        // The id is trimmed before use, so " a " removes the files and shard folder of "a". "ab"
        // must stay although it begins with the same letter.
        await(m_store->deleteProfile(" a "));
        QCOMPARE(entries(CatalogFixtureFiles::catalogDir(*m_store)),
            (QStringList {
                "__playlist_archive____live.jsonl", "__playlist_archive____series__shards", "ab__movies.jsonl"}));
        // An empty id deletes nothing, so the three entries remain.
        await(m_store->deleteProfile(""));
        QCOMPARE(entries(CatalogFixtureFiles::catalogDir(*m_store)).size(), 3);

        await(m_store->deleteAllExcept(kPlaylistArchiveProfileId));
        QCOMPARE(entries(CatalogFixtureFiles::catalogDir(*m_store)),
            (QStringList {"__playlist_archive____live.jsonl", "__playlist_archive____series__shards"}));
        // An empty id to keep matches no profile, so here the whole catalog folder is emptied,
        // unlike deleteProfile with an empty id.
        await(m_store->deleteAllExcept(""));
        QVERIFY(entries(CatalogFixtureFiles::catalogDir(*m_store)).isEmpty());
    }

    void profilesWhoseIdsShareAPrefixStayApart()
    {
        // "a__x" and "a_" are valid profile ids whose file names also begin with "a__".
        for (const char *id : {"a", "a__x", "a_", "a__movies"}) {
            writeFile(CatalogFixtureFiles::of(*m_store, id).rawPath("movies"));
            writeFile(CatalogFixtureFiles::of(*m_store, id).shardPath("movies", "1"));
        }
        // A prefix match on "a__" would also take the other three profiles' files. "a_" plus the
        // separator gives "a___movies.jsonl", and "a__movies" gives "a__movies__movies.jsonl";
        // both must survive.
        await(m_store->deleteProfile("a"));
        QCOMPARE(entries(CatalogFixtureFiles::catalogDir(*m_store)),
            (QStringList {"a___movies.jsonl", "a___movies__shards", "a__movies__movies.jsonl",
                "a__movies__movies__shards", "a__x__movies.jsonl", "a__x__movies__shards"}));
        // The files of "a" are gone, so there is nothing to copy, even though other profiles'
        // names still begin with "a__".
        QVERIFY(!await(m_store->copyProfile("a", "b")));
        QVERIFY(!QFile::exists(CatalogFixtureFiles::of(*m_store, "b").rawPath("movies")));
        await(m_store->deleteAllExcept("a__x"));
        QCOMPARE(entries(CatalogFixtureFiles::catalogDir(*m_store)),
            (QStringList {"a__x__movies.jsonl", "a__x__movies__shards"}));
    }

    void copyProfile()
    {
        QVERIFY(!await(m_store->copyProfile("a", "b"))); // no catalog folder yet
        writeFile(CatalogFixtureFiles::of(*m_store, "a").rawPath("movies"), "m\n");
        // Unfinished temporary files, beside the catalog and inside a shard folder, must not reach
        // the copy.
        writeFile(CatalogFixtureFiles::of(*m_store, "a").rawPath("movies") + ".tmp", "partial");
        writeFile(CatalogFixtureFiles::of(*m_store, "a").shardPath("series", "7"), "s\n");
        writeFile(CatalogFixtureFiles::of(*m_store, "a").shardPath("series", "8") + ".tmp", "partial");
        // The target has a file the source lacks. A copy replaces the target's set rather than
        // adding to it, so this one must go.
        writeFile(CatalogFixtureFiles::of(*m_store, "b").rawPath("live"), "stale\n");

        // Copying a profile onto itself is refused before the target is cleared; otherwise the
        // source would be lost and the next copy would fail.
        QVERIFY(!await(m_store->copyProfile("a", "a")));
        QVERIFY(await(m_store->copyProfile("a", "b")));
        QCOMPARE(readFile(CatalogFixtureFiles::of(*m_store, "b").rawPath("movies")), QByteArray("m\n"));
        QCOMPARE(readFile(CatalogFixtureFiles::of(*m_store, "b").shardPath("series", "7")), QByteArray("s\n"));
        QVERIFY(!QFile::exists(CatalogFixtureFiles::of(*m_store, "b").rawPath("live")));
        QVERIFY(!QFile::exists(CatalogFixtureFiles::of(*m_store, "b").rawPath("movies") + ".tmp"));
        QVERIFY(!QFile::exists(CatalogFixtureFiles::of(*m_store, "b").shardPath("series", "8") + ".tmp"));

        // From a profile without files: the target's files go, nothing is copied.
        QVERIFY(!await(m_store->copyProfile("none", "b")));
        QVERIFY(!QFile::exists(CatalogFixtureFiles::of(*m_store, "b").rawPath("movies")));
    }

    // Runs the same operations through the CatalogDiskFiles interface to show that the adapter
    // passes them on to the store's folder.
    void servesTheBoxCacheThroughItsInterface()
    {
        writeFile(CatalogFixtureFiles::of(*m_store, "a").rawPath("movies"), "m\n");
        std::shared_ptr<CatalogDiskFiles> files = std::make_shared<CatalogDiskStoreFiles>(*m_store);
        QVERIFY(await(files->hasAnyCatalogFile("a")));
        QVERIFY(await(files->copyProfile("a", "b")));
        await(files->deleteAllExcept("b"));
        QCOMPARE(entries(CatalogFixtureFiles::catalogDir(*m_store)), QStringList {"b__movies.jsonl"});
    }

    void copySkipsLinks()
    {
        // This also creates the catalog folder, which must exist before a link can be made in it,
        // and gives the copy a regular file so that it reports true.
        writeFile(CatalogFixtureFiles::of(*m_store, "a").rawPath("movies"), "m\n");
        writeFile(m_dir->path() + "/outside.txt", "secret\n");
        std::filesystem::create_symlink((m_dir->path() + "/outside.txt").toStdString(),
            (CatalogFixtureFiles::catalogDir(*m_store) + "/a__link.jsonl").toStdString());
        QVERIFY(await(m_store->copyProfile("a", "b")));
        // The link's target exists, so either a copied link or a copy of its content would show up
        // here.
        QVERIFY(!QFileInfo::exists(CatalogFixtureFiles::catalogDir(*m_store) + "/b__link.jsonl"));
    }

    void pruneShards()
    {
        await(m_store->writeCategoryShard("p", "movies", "1", {"{}"}));
        await(m_store->writeCategoryShard("p", "movies", "a/b", {"{}"}));
        await(m_store->writeCategoryShard("p", "movies", "3", {"{}"}));
        const QString dir = CatalogFixtureFiles::of(*m_store, "p").shardDir("movies");
        writeFile(dir + "/1.jsonl.tmp");
        QDir().mkpath(dir + "/sub");
        // The ids to keep are turned into shard file names, so "a/b" is matched by its marked
        // name. Shard 3 and the leftover temporary file go, while the subfolder stays.
        await(m_store->pruneCategoryShards("p", "movies", {"1", "a/b"}));
        QCOMPARE(entries(dir), (QStringList {"1.jsonl", CatalogDiskPaths::_categoryShardFileName("a/b"), "sub"}));
        // An empty list keeps no shard; it does not mean that there is nothing to do.
        await(m_store->pruneCategoryShards("p", "movies", {}));
        QCOMPARE(entries(dir), QStringList {"sub"});
        await(m_store->pruneCategoryShards("p", "nothing", {})); // no folder: nothing
    }

    // A shard is first written under a temporary name, so a failed write leaves the former
    // version. The task still ends without an error, so callers do not learn of the failure from
    // it.
    void shardWriteFailureKeepsPreviousShard()
    {
        await(m_store->writeCategoryShard("p", "movies", "5", {"{\"v\":1}"}));
        const QString path = CatalogFixtureFiles::of(*m_store, "p").shardPath("movies", "5");
        // A folder where the temporary file should go makes the write fail quietly.
        QDir().mkpath(path + ".tmp");
        auto result = runTask(m_store->writeCategoryShard("p", "movies", "5", {"{\"v\":2}"}));
        QVERIFY(result.ok());
        QCOMPARE(readFile(path), QByteArray("{\"v\":1}\n"));
    }
};

// Runs the tests with a core application and no window system. The moc file is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(CatalogDiskStoreTest)
#include "tst_catalog_disk_store.moc"
