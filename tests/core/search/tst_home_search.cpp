/*
 * Tests home search from index files on disk to the rows it returns. A test writes files of one
 * JSON row per line for profile p1, builds a configuration over them, and searches through a
 * HomeSearchService. The configuration carries a signature made from file paths, sizes,
 * modification times and hidden categories, and a new signature makes the service load again.
 * Files must therefore be written before the configuration is built, and a rewrite needs a new
 * configuration. Further tests count label languages over rows and drive the configuration
 * provider through changes of profile, hidden categories and playlist.
 */
#include "catalog_fixture_files.h"
#include "core/models/credential_notifier.h"
#include "core/preferences/hidden_category_notifiers.h"
#include "core/search/home_search_service.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "temp_local_storage.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

QByteArray movieRow(int id, const QString &name, const QString &category, bool withSt = true)
{
    json::Writer w;
    w.startObject().key("stream_id").value(id).key("name").value(name);
    // Without this key the row carries only its raw name, which is how searchTexts() makes the
    // search work the text out for itself.
    if (withSt)
        w.key("st").value(normalize(name));
    w.key("category_id").value(category).endObject();
    return w.data();
}

// Rows come back as JSON bytes, so each is parsed to read its name. Row order is kept, so
// comparing the result checks order as well as content.
QStringList names(const QList<HomeSearchRow> &rows)
{
    QStringList out;
    for (const HomeSearchRow &row : rows)
        out.append(json::string(json::member(*json::parse(row), "name")));
    return out;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so load counts
// and loaded signatures start afresh every time.
class HomeSearchTest : public QObject {
    Q_OBJECT

private:
    // The configuration over the profile's index files as a writer left them.
    std::optional<HomeSearchConfig> configOf(
        const QStringList &hiddenVod, const QStringList &hiddenSeries, const QStringList &hiddenLive) const
    {
        // The profile is the same p1 that write() uses; the two must agree or the configuration
        // would look at files no test has written.
        const CatalogWritePass files = CatalogFixtureFiles::of(*store, QStringLiteral("p1"));
        // The three passes go in the order movies, series, live. A kind whose file is absent
        // simply has no path in the configuration, as signatureAndMissingFiles() checks for
        // movies.
        return homeSearchConfigOf(QStringLiteral("p1"),
            CatalogReadPass::existing(CatalogFixtureFiles::file(files.searchIndexPath("movies"))),
            CatalogReadPass::existing(CatalogFixtureFiles::file(files.searchIndexPath("series"))),
            CatalogReadPass::existing(CatalogFixtureFiles::file(files.searchIndexPath("live"))), hiddenVod,
            hiddenSeries, hiddenLive);
    }

private Q_SLOTS:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        store.emplace(dir->path());
        // The folder has to exist before write() runs, because opening a QFile does not create
        // missing parent folders.
        store->createCatalogFolder();
        service = std::make_unique<HomeSearchService>();
    }
    void cleanup()
    {
        // Torn down in the reverse order of init(): the service first, the directory last, since
        // destroying the QTemporaryDir deletes the files the others work on.
        service.reset();
        store.reset();
        dir.reset();
    }

    void signatureAndMissingFiles()
    {
        // No index has been written yet, and that alone means no configuration. One file of the
        // three is enough to get one, as the series file shows next.
        QVERIFY(!configOf({}, {}, {}));
        write(QStringLiteral("series"), {movieRow(1, QStringLiteral("A"), QStringLiteral("1"))});
        // Without the gate's pass there is nothing to search.
        QVERIFY(!buildHomeSearchConfig(std::nullopt, {}, {}, {}));
        const auto config
            = configOf({QStringLiteral("b"), QStringLiteral("a")}, {}, {QStringLiteral("9"), QStringLiteral("10")});
        QVERIFY(config);
        const QString path
            = CatalogFixtureFiles::of(*store, QStringLiteral("p1")).searchIndexPath(QStringLiteral("series"));
        // Read after the configuration was built, which is fine here because nothing touches the
        // file in between: size and time are still those in the signature.
        const QFileInfo info(path);
        // An absent index leaves no segment, so only the series file stands between p1 and hv. An
        // empty hidden list keeps its label, hence the bare hs. Ids are sorted as text, which puts
        // 10 before 9.
        QCOMPARE(config->signature,
            QStringLiteral("p1|%1:%2:%3|hv:a,b|hs:|hl:10,9")
                .arg(path)
                .arg(info.size())
                .arg(info.lastModified().toMSecsSinceEpoch()));
        QCOMPARE(config->moviesIndexPath, std::nullopt);
        QCOMPARE(config->seriesIndexPath, CatalogFixtureFiles::file(path));
        // The lists keep their order; only the signature sorts them.
        QCOMPARE(config->hiddenVodCategoryIds, (QStringList {"b", "a"}));
    }

    void oneLoadPerSignature()
    {
        write(QStringLiteral("movies"),
            {movieRow(1, QStringLiteral("The Great Journey"), QStringLiteral("10")),
                movieRow(2, QStringLiteral("Great Expectations"), QStringLiteral("11"))});
        const auto config = configOf({}, {}, {});
        // Two callers at once share the load; later calls find it done.
        auto first = service->ensureLoaded(*config);
        // Asked for before the first task is awaited, so the second caller arrives without knowing
        // how the first one ends.
        auto second = service->ensureLoaded(*config);
        QVERIFY(runTask(std::move(first)).ok());
        QVERIFY(runTask(std::move(second)).ok());
        const auto a
            = runTask(searchTopN(config, QStringLiteral("movies"), QStringLiteral("great"), 80, service.get()));
        const auto b
            = runTask(searchTopN(config, QStringLiteral("movies"), QStringLiteral("journey"), 80, service.get()));
        // Two direct loads and two searches used one signature, so the counter must stay at 1.
        QCOMPARE(service->loadsStarted(), 1);
        // The first star opens the task's result, the second the search's own optional, which is
        // empty when the search could not answer at all.
        QCOMPARE(names(**a.value).size(), 2);
        QCOMPARE(names(**b.value), QStringList {"The Great Journey"});
        // Without a configuration the answer is nullopt rather than an empty list, so a caller can
        // tell "nothing to search" from "nothing found".
        QCOMPARE(
            *runTask(searchTopN(std::nullopt, QStringLiteral("movies"), QStringLiteral("great"), 80, service.get()))
                 .value,
            std::nullopt);
    }

    void hidingACategoryReloads()
    {
        write(QStringLiteral("movies"),
            {movieRow(1, QStringLiteral("Night Harbour"), QStringLiteral("10")),
                movieRow(2, QStringLiteral("Night Harbour Returns"), QStringLiteral("11"))});
        // Both configurations cover the same untouched file, so the hidden list is the only thing
        // that can make their signatures differ.
        const auto shown = configOf({}, {}, {});
        const auto hidden = configOf({QStringLiteral("11")}, {}, {});
        QVERIFY(shown->signature != hidden->signature);
        QVERIFY(hidden->signature.contains(QStringLiteral("|hv:11|")));
        const auto before
            = runTask(searchTopN(shown, QStringLiteral("movies"), QStringLiteral("harbour"), 80, service.get()));
        QCOMPARE(names(**before.value).size(), 2);
        const auto after
            = runTask(searchTopN(hidden, QStringLiteral("movies"), QStringLiteral("harbour"), 80, service.get()));
        // Row 2 matches the query too, but sits in category 11, which the second configuration
        // hides.
        QCOMPARE(names(**after.value), QStringList {"Night Harbour"});
        QCOMPARE(service->loadsStarted(), 2);
    }

    void searchTexts_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("found");
        // The query is not a literal piece of the name, where a bracket stands between "Voyage"
        // and "2019". A plain substring test on the raw name would miss it.
        QTest::addRow("movie without st, by its cleaned title") << "movies"
                                                                << "FR | Le Grand Voyage (2019) MULTI"
                                                                << "grand voyage 2019" << true;
        QTest::addRow("movie without st, by its raw name") << "movies"
                                                           << "FR | Le Grand Voyage (2019) MULTI"
                                                           << "multi" << true;
        QTest::addRow("series without st") << "series"
                                           << "|EN| The Lake House (2021)"
                                           << "lake house" << true;
        QTest::addRow("channel without st, name as it is") << "live"
                                                           << "FR: Canal Horizon HD"
                                                           << "canal horizon" << true;
        QTest::addRow("no match") << "movies"
                                  << "Night Harbour"
                                  << "zzzz" << false;
    }
    void searchTexts()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, query);
        QFETCH(bool, found);
        // Only the first line is a usable row. An array instead of an object, an empty line and a
        // row without a name must neither fail the load nor turn up as results. A line cut in the
        // middle of its JSON is another matter: see aBrokenFileAnswersNoneThenRecovers().
        write(kind, {movieRow(1, name, QStringLiteral("1"), false), "[1,2]", "", movieRow(2, QString(), "1", false)});
        const auto config = configOf({}, {}, {});
        const auto rows = runTask(searchTopN(config, kind, query, 10, service.get()));
        // Checked for the "no match" row as well: a search that ran and found nothing still holds
        // a list, an empty one.
        QVERIFY(rows.ok() && rows.value->has_value());
        QCOMPARE(names(**rows.value), found ? QStringList {name} : QStringList {});
    }

    void queriesBeforeAnyLoadAnswerEmpty()
    {
        // Goes straight to query(), which takes no configuration and so has nothing to load from;
        // it must answer empty instead of failing or waiting.
        const auto rows = runTask(service->query(QStringLiteral("live"), QStringLiteral("news"), 10));
        QVERIFY(rows.ok());
        QCOMPARE(rows.value->size(), 0);
        write(QStringLiteral("movies"), {movieRow(1, QStringLiteral("News Night"), QStringLiteral("1"))});
        const auto config = configOf({}, {}, {});
        QVERIFY(runTask(service->ensureLoaded(*config)).ok());
        // A kind without a file is held empty.
        QCOMPARE(runTask(service->query(QStringLiteral("live"), QStringLiteral("news"), 10)).value->size(), 0);
        // The movies index does hold a row by now, so the empty answer comes from the blank query,
        // not from missing data.
        QCOMPARE(runTask(service->query(QStringLiteral("movies"), QStringLiteral(" "), 10)).value->size(), 0);
    }

    void aBrokenFileAnswersNoneThenRecovers()
    {
        write(QStringLiteral("movies"), {movieRow(1, QStringLiteral("Old Title"), QStringLiteral("1"))});
        const auto good = configOf({}, {}, {});
        QCOMPARE(
            names(
                **runTask(searchTopN(good, QStringLiteral("movies"), QStringLiteral("old"), 10, service.get())).value),
            QStringList {"Old Title"});
        // The first line is valid, the second breaks off inside its JSON. The load fails as a
        // whole: "New Title" is not served from the half that could be read.
        write(QStringLiteral("movies"),
            {movieRow(2, QStringLiteral("New Title"), QStringLiteral("1")), "{\"name\": \"cut"});
        const auto broken = configOf({}, {}, {QStringLiteral("x")});
        const auto failed
            = runTask(searchTopN(broken, QStringLiteral("movies"), QStringLiteral("title"), 10, service.get()), 3000);
        // A failed load must still end the task in time. Without this check a hang could not be
        // told from the nullopt expected next.
        QVERIFY(failed.finished);
        QCOMPARE(*failed.value, std::nullopt);
        // The signature still names the good load, so it keeps describing the rows the service
        // really holds.
        QCOMPARE(service->loadedSignature(), good->signature);
        // The previous catalog still answers.
        QCOMPARE(names(*runTask(service->query(QStringLiteral("movies"), QStringLiteral("title"), 10)).value),
            QStringList {"Old Title"});
        write(QStringLiteral("movies"), {movieRow(2, QStringLiteral("New Title"), QStringLiteral("1"))});
        // Built again after the rewrite, because the earlier configuration describes the broken
        // file by its old size and time.
        const auto fixed = configOf({}, {}, {QStringLiteral("x")});
        QCOMPARE(
            names(**runTask(searchTopN(fixed, QStringLiteral("movies"), QStringLiteral("title"), 10, service.get()))
                        .value),
            QStringList {"New Title"});
    }

    void labelLanguage_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("expected");
        // Every third row is French, the others English.
        QTest::addRow("300 rows: every row looked at") << 300 << QStringList {"fr-FR", "en_US"} << "en";
        // With 300 rows, 100 French stand against 200 English and "en" wins. With 1200, looking at
        // rows 0, 3, 6 and so on meets only multiples of 3, which are all French, so "fr" wins
        // although 800 rows are English.
        QTest::addRow("1200 rows: rows 0, 3, 6, ...") << 1200 << QStringList {"fr-FR", "en_US"} << "fr";
        QTest::addRow("unwanted language") << 300 << QStringList {"de-DE"} << "";
        QTest::addRow("no tags") << 300 << QStringList {} << "";
        QTest::addRow("blank tags") << 300 << QStringList {" ", ""} << "";
        // Row 0 is French and row 1 English, one each, so the tie goes to the language met first.
        QTest::addRow("equal counts: the first counted") << 2 << QStringList {"fr", "en"} << "fr";
    }
    void labelLanguage()
    {
        QFETCH(int, rows);
        QFETCH(QStringList, tags);
        QFETCH(QString, expected);
        QList<HomeSearchRow> list;
        for (int i = 0; i < rows; ++i)
            list.append(
                movieRow(i, (i % 3 == 0 ? QStringLiteral("FR | Film %1") : QStringLiteral("EN | Film %1")).arg(i),
                    QStringLiteral("1")));
        // An empty expected text stands for "no language", since the data column cannot hold an
        // absent value.
        QCOMPARE(_dominantLabelLanguage(&list, tags).value_or(QString()), expected);
        // The same tags over no list at all give no language either.
        QCOMPARE(_dominantLabelLanguage(nullptr, tags), std::nullopt);
    }

    void labelLanguageThroughTheWorker()
    {
        write(QStringLiteral("movies"),
            {movieRow(1, QStringLiteral("FR | Nuit Blanche"), QStringLiteral("1")),
                movieRow(2, QStringLiteral("FR | Le Voyage"), QStringLiteral("1")),
                movieRow(3, QStringLiteral("EN | The Trip"), QStringLiteral("1"))});
        const auto config = configOf({}, {}, {});
        // The language is counted over the rows the service holds, so they must be loaded before
        // it is asked.
        QVERIFY(runTask(service->ensureLoaded(*config)).ok());
        // French wins by two rows to one although en-US comes first among the tags: the count
        // decides, not the order of preference.
        QCOMPARE(*runTask(service->dominantLabelLanguage({QStringLiteral("en-US"), QStringLiteral("fr-FR")})).value,
            QStringLiteral("fr"));
    }

    void configProviderFollowsProfileAndHiddenCategories()
    {
        ScopedLocalStorage s;
        QVERIFY(s.open(true, QStringLiteral("p1")));
        const std::optional<CatalogDiskStore> appStore = catalogDiskStoreProvider();
        QVERIFY(appStore);
        // write() works on this member, so it is pointed at the application's own store. Otherwise
        // the provider would look in one folder and the test write in another.
        store = appStore;
        store->createCatalogFolder();
        write(QStringLiteral("movies"), {movieRow(1, QStringLiteral("A"), QStringLiteral("10"))});
        HomeSearchConfigProvider *config = homeSearchServiceConfigProvider(*s.scope);
        QTRY_VERIFY(config->hasValue() && config->value()->has_value());
        QVERIFY((*config->value())->signature.startsWith(QStringLiteral("p1|")));
        QVERIFY(runTask(hiddenVodCategoryIdsProvider(*s.scope)->setHidden({QStringLiteral("10")})).ok());
        QTRY_VERIFY((*config->value())->signature.contains(QStringLiteral("|hv:10|")));
        QCOMPARE((*config->value())->hiddenVodCategoryIds, QStringList {"10"});
        // Another profile without index files: none.
        activeProfileIdProvider(*s.scope)->activate(QStringLiteral("p2"), *s.local);
        // Loading must be over as well, because p1's configuration may still be held while the new
        // profile is being read.
        QTRY_VERIFY(!config->isLoading() && !config->value()->has_value());
        // A refresh wrote its files: the next reader sees them after the invalidation.
        QFile file(CatalogFixtureFiles::of(*store, QStringLiteral("p2")).searchIndexPath(QStringLiteral("live")));
        // Opening for writing creates the file, and it stays at zero bytes. The index only has to
        // exist for the configuration to name it.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        invalidateHomeSearchIndex(*s.scope);
        QTRY_VERIFY(!config->isLoading() && config->value()->has_value());
        QCOMPARE((*config->value())->liveIndexPath, CatalogFixtureFiles::file(file.fileName()));
    }

    // The index files of a playlist that was replaced are the old catalog's: no search answers
    // from them until the new playlist's catalog has landed (and rewritten them).
    void configProviderAnswersNothingFromAReplacedPlaylist()
    {
        ScopedLocalStorage s;
        QVERIFY(s.open(true, QStringLiteral("p1")));
        store = catalogDiskStoreProvider();
        QVERIFY(store);
        store->createCatalogFolder();
        write(QStringLiteral("movies"), {movieRow(1, QStringLiteral("Old Film"), QStringLiteral("10"))});
        HomeSearchConfigProvider *config = homeSearchServiceConfigProvider(*s.scope);
        QTRY_VERIFY(config->hasValue() && config->value()->has_value());

        // Another server and user under the same profile p1, so the index path does not change and
        // the old file would still be found there.
        const Credential other = Credential::fromXtreamInput(
            QStringLiteral("http://other.test"), QStringLiteral("bob"), QStringLiteral("pw"));
        QVERIFY(runTask(s.local->saveCredential(other, QStringLiteral("p1"))).ok());
        QVERIFY(runTask(PlaylistState(*s.local).setPlaylistCacheInvalidated(true, QStringLiteral("p1"))).ok());
        credentialProvider(*s.scope)->set(other);
        invalidateHomeSearchIndex(*s.scope);
        QTRY_VERIFY(!config->isLoading());
        // The old index is still on disk at this point. Only the record that the playlist was
        // replaced keeps it out of the search.
        QVERIFY2(!config->value()->has_value(), "a search would answer from the replaced playlist's index");

        write(QStringLiteral("movies"), {movieRow(2, QStringLiteral("New Film"), QStringLiteral("10"))});
        // The invalidated mark is not taken back by hand. Recording a successful refresh, with the
        // rewritten index in place, is what brings the configuration back.
        QVERIFY(runTask(PlaylistState(*s.local).setPlaylistLastSuccessfulRefreshAt(
                            QDateTime::currentDateTime(), QStringLiteral("p1")))
                    .ok());
        invalidateHomeSearchIndex(*s.scope);
        QTRY_VERIFY(!config->isLoading() && config->value()->has_value());
    }

private:
    void write(const QString &kind, const QList<QByteArray> &lines)
    {
        QFile file(CatalogFixtureFiles::of(*store, QStringLiteral("p1")).searchIndexPath(kind));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const QByteArray &line : lines)
            file.write(line + '\n');
        // The bytes must reach the file before its time is set below; written out later by
        // close(), they would move the modification time again.
        QVERIFY(file.flush());
        // A rewrite within the same millisecond must still change the signature.
        static qint64 bump = 0;
        // The counter is static, so it grows across tests: the first write is stamped one second
        // ahead of the clock, the next two. Two files of equal size thus still differ in their
        // signature.
        QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(++bump), QFileDevice::FileModificationTime));
        file.close();
    }

    std::unique_ptr<QTemporaryDir> dir;
    // An optional so that init() can build it over each new folder and a test can swap in another
    // store.
    std::optional<CatalogDiskStore> store;
    std::unique_ptr<HomeSearchService> service;
};

QTEST_GUILESS_MAIN(HomeSearchTest)
#include "tst_home_search.moc"
