/*
 * Checks the views that read a profile's catalog, and above all that they show nothing from a
 * playlist that has been replaced. The helpers put one catalog on disk by a named road, read it
 * back through the matching provider, and switch playlists by storing a credential and then
 * setting it. A read needs either a recorded refresh that fits the current generation or a cold
 * window of that same generation that has reached the right stage. Tests therefore write the data
 * first and record the refresh or mark the stage afterwards. The remaining tests cover filtering,
 * the box-cache fallback, rebuilding and the memo.
 */
#include "catalog_view_fixture.h"
#include "core/catalog_providers/canonical_catalog_providers.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/catalog_providers/raw_catalog_providers.h"
#include "core/catalog_providers/selected_catalog_providers.h"
#include "core/models/credential_notifier.h"
#include "core/storage/catalog_cache/playlist_state.h"

using namespace orvanel;
using namespace orvanel::testing;

namespace {

QList<std::int64_t> rawIdsOf(CatalogViewFixture &fx, const QString &kind)
{
    if (kind == catalog_kind::movies)
        return movieIds(fx.valueOf(vodMoviesCatalogRawProvider(fx.scope())));
    if (kind == catalog_kind::series)
        return seriesIds(fx.valueOf(vodSeriesCatalogRawProvider(fx.scope())));
    return channelIds(fx.valueOf(liveStreamsCatalogRawProvider(fx.scope())));
}

// Returns the common base, so loading and error states can be checked without knowing the item
// type.
ProviderBase *rawProviderOf(CatalogViewFixture &fx, const QString &kind)
{
    if (kind == catalog_kind::movies)
        return vodMoviesCatalogRawProvider(fx.scope());
    if (kind == catalog_kind::series)
        return vodSeriesCatalogRawProvider(fx.scope());
    return liveStreamsCatalogRawProvider(fx.scope());
}

// Makes the user's playlist the current one but records no refresh, so a catalog adopted by the
// playlist before it stays foreign until a load of the new one delivers.
void usePlaylist(CatalogViewFixture &fx, const QString &user)
{
    const Credential credential
        = Credential::fromXtreamInput(QStringLiteral("http://panel.test:8080"), user, QStringLiteral("s3cret"));
    QVERIFY(runTask(fx.storage().saveCredential(credential, kViewProfile)).ok());
    credentialProvider(fx.scope())->set(credential);
}

void cacheOne(CatalogViewFixture &fx, const QString &kind, std::int64_t id)
{
    bool saved = false;
    if (kind == catalog_kind::movies)
        saved = runTask(fx.cache().saveCachedVodMovies({movieIn(id, QStringLiteral("Cached"))}, kViewProfile)).ok();
    else if (kind == catalog_kind::series)
        saved = runTask(fx.cache().saveCachedSeries({seriesIn(id, QStringLiteral("Cached"))}, kViewProfile)).ok();
    else
        saved = runTask(fx.cache().saveCachedLiveStreams({channelIn(id, QStringLiteral("Cached"))}, kViewProfile)).ok();
    QVERIFY(saved);
}

QByteArray line(const QString &kind, std::int64_t id, const QString &name, const QString &category);

// What each road to the catalog writes and reads: the raw file, the box cache, the canonical
// file, the variant index.
void writeRoad(CatalogViewFixture &fx, const QString &kind, const QString &road, std::int64_t id)
{
    // The variant index gets one group of two sources, id and id + 100: for id 1 it holds 1 and
    // 101. Other roads get a single item with the given id, and a road that is neither "box cache"
    // nor "variant index" is a file, raw or canonical.
    if (road == u"box cache")
        cacheOne(fx, kind, id);
    else if (road == u"variant index")
        fx.writeVariantIndex(kind,
            {"{\"v\":[{\"id\":" + QByteArray::number(id) + ",\"n\":\"Old\"},{\"id\":" + QByteArray::number(id + 100)
                + ",\"n\":\"Old\"}]}"});
    else
        fx.writeLines(kind, {line(kind, id, QStringLiteral("Old"), QStringLiteral("1"))}, road == u"canonical");
}

ProviderBase *roadProvider(CatalogViewFixture &fx, const QString &kind, const QString &road)
{
    if (road == u"variant index")
        return kind == catalog_kind::movies ? movieSourceVariantIndexProvider(fx.scope())
                                            : seriesSourceVariantIndexProvider(fx.scope());
    // "file" and "box cache" share the raw provider, which turns to the box cache when there is no
    // file to read.
    if (road != u"canonical")
        return rawProviderOf(fx, kind);
    if (kind == catalog_kind::movies)
        return vodMoviesCanonicalCatalogProvider(fx.scope());
    if (kind == catalog_kind::series)
        return vodSeriesCanonicalCatalogProvider(fx.scope());
    return liveStreamsCatalogProvider(fx.scope());
}

void invalidateVariantIndex(CatalogViewFixture &, const QString &kind);

QList<std::int64_t> roadIds(CatalogViewFixture &fx, const QString &kind, const QString &road)
{
    // The cast holds because roadProvider returns a variant index provider for this road, for
    // movies and for series.
    if (road == u"variant index") {
        const SourceVariantIndex index
            = fx.valueOf(static_cast<SourceVariantIndexProvider *>(roadProvider(fx, kind, road)));
        // A null index means that there is none to use. It is reported as no ids, like an empty
        // list on the other roads.
        if (!index)
            return {};
        QList<std::int64_t> ids;
        for (auto it = index->cbegin(); it != index->cend(); ++it) {
            // Drops the second source of the group, which writeRoad stored at id + 100. With id 1
            // the key 101 is skipped and the result is {1}, the same as on the other roads.
            if (it.key() < 100)
                ids.append(it.key());
        }
        return ids;
    }
    if (road != u"canonical")
        return rawIdsOf(fx, kind);
    if (kind == catalog_kind::movies)
        return movieIds(fx.valueOf(vodMoviesCanonicalCatalogProvider(fx.scope())));
    if (kind == catalog_kind::series)
        return seriesIds(fx.valueOf(vodSeriesCanonicalCatalogProvider(fx.scope())));
    return channelIds(fx.valueOf(liveStreamsCatalogProvider(fx.scope())));
}

void invalidateVariantIndex(CatalogViewFixture &fx, const QString &kind)
{
    if (kind == catalog_kind::movies)
        invalidateMovieSourceVariantIndex(fx.scope());
    else
        invalidateSeriesSourceVariantIndex(fx.scope());
}

// The box cache's list of the kind read with `pass`, straight from the cache.
QList<std::int64_t> cachedIds(CatalogViewFixture &fx, const QString &kind, const CatalogReadPass &pass)
{
    // The pass comes from the caller and is not asked for here, so a test can keep one from an
    // earlier playlist and see what it still opens.
    if (kind == catalog_kind::movies)
        return movieIds(*runTask(fx.cache().getCachedVodMovies(pass)).value);
    if (kind == catalog_kind::series)
        return seriesIds(*runTask(fx.cache().getCachedSeries(pass)).value);
    return channelIds(*runTask(fx.cache().getCachedLiveStreams(pass)).value);
}

CategoryKind categoryKindOf(const QString &kind)
{
    if (kind == catalog_kind::movies)
        return CategoryKind::vod;
    return kind == catalog_kind::series ? CategoryKind::series : CategoryKind::live;
}

// Builds one catalog line as JSON. The name and category go in without escaping, so they must hold
// no quotes or backslashes. An empty category leaves the key out, which gives an item with no
// category at all.
QByteArray line(const QString &kind, std::int64_t id, const QString &name, const QString &category)
{
    const QByteArray idKey = kind == catalog_kind::movies ? "stream_id"
        : kind == catalog_kind::series                    ? "series_id"
                                                          : "stream_id";
    QByteArray out = "{\"" + idKey + "\":" + QByteArray::number(id) + ",\"name\":\"" + name.toUtf8() + "\"";
    if (!category.isEmpty())
        out += ",\"category_id\":\"" + category.toUtf8() + "\"";
    return out + "}";
}

// Alice's playlist open, its catalog (title 1) written on `road` and refreshed.
bool aliceCatalogLoaded(CatalogViewFixture &fx, const QString &kind, const QString &road)
{
    // The order matters: the refresh is recorded under the playlist that is set at that moment, so
    // alice has to be current first. Her catalog is then adopted as it lies on disk.
    usePlaylist(fx, QStringLiteral("alice"));
    writeRoad(fx, kind, road, 1);
    return runTask(
        PlaylistState(fx.storage()).setPlaylistLastSuccessfulRefreshAt(QDateTime::currentDateTime(), kViewProfile))
        .ok();
}

} // namespace

// Follows one pattern in most tests: write, read through the provider, change an input, read
// again. Loading states are checked as strictly as values, because a view that shows an old list
// for a moment is as wrong as one that keeps it.
class TestRawCatalogProviders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void filtersTheFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QList<std::int64_t>>("expected");

        for (const QString &kind : catalog_kind::all()) {
            // Category 9 is the one hidden, so item 2 goes. Item 3 has no category that could
            // match a hidden id, and stays.
            const QList<QByteArray> mixed {line(kind, 1, QStringLiteral("Shown"), QStringLiteral("1")),
                line(kind, 2, QStringLiteral("Hidden"), QStringLiteral("9")),
                line(kind, 3, QStringLiteral("No category"), QString())};
            QTest::addRow("%s: hidden id and null category", qPrintable(kind))
                << kind << mixed << QStringList {QStringLiteral("9")} << QList<std::int64_t> {1, 3};
            QTest::addRow("%s: nothing hidden", qPrintable(kind))
                << kind << mixed << QStringList {} << QList<std::int64_t> {1, 2, 3};
            // The tag counts in either case and inside brackets, so 1 and 4 go. "XXL" and "Maxx"
            // merely look like it, and a blank title has nothing to match, so 2, 3 and 5 stay.
            const QList<QByteArray> titles {line(kind, 1, QStringLiteral("xxx Night"), QStringLiteral("1")),
                line(kind, 2, QStringLiteral("XXL Giants"), QStringLiteral("1")),
                line(kind, 3, QStringLiteral("   "), QStringLiteral("1")),
                line(kind, 4, QStringLiteral("[XXX] Party"), QStringLiteral("1")),
                line(kind, 5, QStringLiteral("Maxx"), QStringLiteral("1"))};
            // Channels are never tested for adult titles.
            const QList<std::int64_t> kept
                = kind == catalog_kind::live ? QList<std::int64_t> {1, 2, 3, 4, 5} : QList<std::int64_t> {2, 3, 5};
            QTest::addRow("%s: adult titles", qPrintable(kind)) << kind << titles << QStringList {} << kept;
        }
        // "[1,2]" is valid JSON but not an object, and is passed over like the blank lines. A line
        // that is not JSON at all is treated differently: it rejects the whole file.
        QTest::addRow("blank lines are skipped")
            << catalog_kind::movies
            << QList<QByteArray> {"", line(catalog_kind::movies, 1, QStringLiteral("A"), QStringLiteral("1")), "  ",
                   "[1,2]", line(catalog_kind::movies, 2, QStringLiteral("B"), QStringLiteral("1"))}
            << QStringList {} << QList<std::int64_t> {1, 2};
    }
    void filtersTheFile()
    {
        QFETCH(QString, kind);
        QFETCH(QList<QByteArray>, lines);
        QFETCH(QStringList, hidden);
        QFETCH(QList<std::int64_t>, expected);

        CatalogViewFixture fx;
        QVERIFY(fx.open());
        fx.hide(categoryKindOf(kind), hidden);
        fx.writeLines(kind, lines);
        // The capture has to exist before the read, as the log line is written during it.
        LogCapture gate({"orvanel.gate"});
        QCOMPARE(rawIdsOf(fx, kind), expected);
        // The blank after the kind ends the match there, so a longer name with the same beginning
        // is not counted. One hit means that the file was read once.
        QCOMPARE(gate.count(QStringLiteral("[GATE] read_disk_") + kind + u' '), 1);
    }

    void fallsBackToTheBoxCache_data()
    {
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<bool>("writeFile");
        QTest::addColumn<QList<std::int64_t>>("expected");
        QTest::addColumn<QString>("source");

        const QList<QByteArray> good {line(catalog_kind::movies, 50, QStringLiteral("From disk"), QStringLiteral("1"))};
        QTest::addRow("file read") << good << true << QList<std::int64_t> {50} << catalog_view_sources::file;
        QTest::addRow("missing file") << QList<QByteArray> {} << false << QList<std::int64_t> {1, 3}
                                      << catalog_view_sources::boxCache;
        // One bad line costs the whole file: item 50 parsed well, yet it is not shown and the
        // cached movies are used.
        QTest::addRow("non-JSON line") << (good + QList<QByteArray> {"{not json"}) << true << QList<std::int64_t> {1, 3}
                                       << catalog_view_sources::boxCache;
        // The file is the catalog even when nothing in it shows: the box cache holds an older
        // catalog (a playlist before this one), whose titles this playlist cannot play.
        QTest::addRow("all hidden") << QList<QByteArray> {line(catalog_kind::movies, 60, QStringLiteral("Hidden"),
                                                              QStringLiteral("9")),
            line(catalog_kind::movies, 61, QStringLiteral("xxx Adult"), QStringLiteral("1"))}
                                    << true << QList<std::int64_t> {} << catalog_view_sources::file;
        // An empty file that exists is an answer, unlike a missing one, so the cached movies must
        // not appear.
        QTest::addRow("empty file (a playlist without films)")
            << QList<QByteArray> {} << true << QList<std::int64_t> {} << catalog_view_sources::file;
    }
    void fallsBackToTheBoxCache()
    {
        QFETCH(QList<QByteArray>, lines);
        QFETCH(bool, writeFile);
        QFETCH(QList<std::int64_t>, expected);
        QFETCH(QString, source);

        CatalogViewFixture fx;
        QVERIFY(fx.open());
        fx.hide(CategoryKind::vod, {QStringLiteral("9")});
        // Movie 2 is in the hidden category and movie 4 has an adult title. The result {1, 3}
        // shows that the fallback goes through the same filters as the file.
        const QList<Movie> cached {movieIn(1, QStringLiteral("Cached")),
            movieIn(2, QStringLiteral("Cached hidden"), QStringLiteral("9")), movieIn(3, QStringLiteral("Cached too")),
            movieIn(4, QStringLiteral("XXX cached"))};
        QVERIFY(runTask(fx.cache().saveCachedVodMovies(cached, kViewProfile)).ok());
        if (writeFile)
            fx.writeLines(catalog_kind::movies, lines);

        MovieListProvider *provider = vodMoviesCatalogRawProvider(fx.scope());
        QCOMPARE(movieIds(fx.valueOf(provider)), expected);
        // The ids alone would not say why a list is empty, so the source is checked as well.
        QCOMPARE(provider->source(), source);
        QVERIFY(!provider->hasError());
    }

    void seriesAndLiveFallBackToTheirCaches()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        fx.hide(CategoryKind::live, {QStringLiteral("9")});
        QVERIFY(
            runTask(fx.cache().saveCachedSeries(
                        {seriesIn(7, QStringLiteral("xxx Show")), seriesIn(8, QStringLiteral("Show"))}, kViewProfile))
                .ok());
        QVERIFY(runTask(
            fx.cache().saveCachedLiveStreams(
                {channelIn(5, QStringLiteral("xxx TV")), channelIn(6, QStringLiteral("Hidden"), QStringLiteral("9"))},
                kViewProfile))
                    .ok());
        // The adult title is dropped for series, which leaves 8. For channels just the hidden
        // category counts, so 5 stays despite its name and 6 goes.
        QCOMPARE(seriesIds(fx.valueOf(vodSeriesCatalogRawProvider(fx.scope()))), (QList<std::int64_t> {8}));
        QCOMPARE(channelIds(fx.valueOf(liveStreamsCatalogRawProvider(fx.scope()))), (QList<std::int64_t> {5}));
    }

    // A catalog is read only under the playlist that adopted it. Once another playlist is saved,
    // the old one still on disk (file or box cache) shows nothing: not while the new one loads,
    // not after its first load failed (that failure shows instead), and the new playlist's files
    // show as its load reaches them.
    // Every road to a profile's catalog asks the gate. After the playlist changed, the old
    // catalog's raw file, box-cache lists, canonical file and variant index give nothing: the
    // views stay loading, then show the new load's failure, then the new catalog as it lands.
    // A box-cache pass taken before the change reads nothing either once it no longer holds.
    void anotherPlaylistsCatalogIsNeverRead_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("road");
        for (const QString &kind : catalog_kind::all()) {
            for (const char *road : {"file", "box cache", "canonical"})
                QTest::addRow("%s %s", qPrintable(kind), road) << kind << QString::fromLatin1(road);
        }
        // There is a variant index for movies and series but not for live, hence the separate
        // loop.
        for (const QString &kind : {catalog_kind::movies, catalog_kind::series})
            QTest::addRow("%s variant index", qPrintable(kind)) << kind << QStringLiteral("variant index");
    }

    void anotherPlaylistsCatalogIsNeverRead()
    {
        QFETCH(QString, kind);
        QFETCH(QString, road);
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        QVERIFY(aliceCatalogLoaded(fx, kind, road));
        QCOMPARE(roadIds(fx, kind, road), (QList<std::int64_t> {1}));
        // Taken while alice's catalog is current, and kept past the change of playlist to show
        // that a pass held by a slow reader loses its effect.
        const std::optional<CatalogReadPass> alicePass = fx.readPass();
        QVERIFY(alicePass);
        // Only the box-cache road fills the cache. On the other roads the cache is empty from the
        // start, which shows that the id read above came from the file or index itself.
        QCOMPARE(
            cachedIds(fx, kind, *alicePass), road == u"box cache" ? QList<std::int64_t> {1} : QList<std::int64_t> {});

        usePlaylist(fx, QStringLiteral("bob"));
        // The gate gives no pass for the replaced catalog, and the one taken before reads nothing.
        QVERIFY(!fx.readPass());
        QVERIFY(cachedIds(fx, kind, *alicePass).isEmpty());
        if (road == u"variant index") {
            // An index is none while the catalog is not the generation's, whatever the load does.
            QVERIFY(roadIds(fx, kind, road).isEmpty());
            fx.openColdWindow();
            // Even the last stage of a load and a forced rebuild bring nothing back: the index on
            // disk was written under alice's generation.
            fx.coldWindow()->mark(kind, ColdCatalogStage::canonicalReady);
            invalidateVariantIndex(fx, kind);
            QVERIFY(roadIds(fx, kind, road).isEmpty());
            return;
        }
        ProviderBase *provider = roadProvider(fx, kind, road);
        // Bob has no catalog yet, so waiting is the right state. An empty list would look like a
        // playlist without content.
        QVERIFY(CatalogViewFixture::staysLoading(provider));
        QVERIFY(!provider->hasError());

        fx.openColdWindow();
        // The failure carries the current generation's key, which makes it the failure of bob's
        // load and so one that this view has to show.
        fx.coldWindow()->fail(QStringLiteral("Cannot reach server"), catalogGenerationProvider(fx.scope())->key());
        CatalogViewFixture::settle();
        QVERIFY(!provider->isLoading());
        QVERIFY(provider->hasError());
        QCOMPARE(provider->errorText(), QStringLiteral("Cannot reach server"));

        // Retried: loading again, then the new playlist's file as the load reaches it.
        fx.openColdWindow();
        QVERIFY(CatalogViewFixture::staysLoading(provider));
        const bool canonical = road == u"canonical";
        // The file is written before its stage is marked, because the mark is what lets the view
        // read. On the box-cache road the new item goes to the raw file, so 2 is shown although
        // the cache still holds 1.
        fx.writeLines(kind, {line(kind, 2, QStringLiteral("New"), QStringLiteral("1"))}, canonical);
        fx.coldWindow()->mark(kind, canonical ? ColdCatalogStage::canonicalReady : ColdCatalogStage::rawReady);
        QCOMPARE(roadIds(fx, kind, road), (QList<std::int64_t> {2}));
    }

    // A playlist removed while its replacement had not loaded: no load is coming, so the views
    // have nothing to read and settle empty (Home, Movies and Series show their empty states),
    // never the old catalog, and never loading for ever.
    void aRemovedPlaylistLeavesNothingToWaitFor_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("road");
        for (const QString &kind : catalog_kind::all()) {
            for (const char *road : {"file", "canonical"})
                QTest::addRow("%s %s", qPrintable(kind), road) << kind << QString::fromLatin1(road);
        }
    }

    void aRemovedPlaylistLeavesNothingToWaitFor()
    {
        QFETCH(QString, kind);
        QFETCH(QString, road);
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        QVERIFY(aliceCatalogLoaded(fx, kind, road));
        usePlaylist(fx, QStringLiteral("bob"));
        ProviderBase *provider = roadProvider(fx, kind, road);
        // The wait has to be under way before the playlist is removed, as the test is about ending
        // a wait that has already begun.
        QVERIFY(CatalogViewFixture::staysLoading(provider));

        credentialProvider(fx.scope())->set(std::nullopt);
        CatalogViewFixture::settle();
        QVERIFY(!provider->isLoading());
        // Nothing has failed, so the view ends with an empty value and not with an error.
        QVERIFY(!provider->hasError());
        QVERIFY(roadIds(fx, kind, road).isEmpty());
        // A playlist added again loads, and its catalog shows as it lands.
        usePlaylist(fx, QStringLiteral("carol"));
        // Loading again shows that the empty answer was not final: with a playlist set, a load is
        // expected once more.
        QVERIFY(CatalogViewFixture::staysLoading(provider));
    }

    // The cold window's stages are its own load's: a first load of another profile, or one of an
    // earlier generation of this profile, never makes the replaced catalog on disk readable.
    void anotherLoadsWindowOpensNothing_data()
    {
        QTest::addColumn<QString>("load");
        QTest::addColumn<bool>("canonical");
        // Both the raw and the canonical level are tried, since the two views ask for different
        // stages of the window.
        for (const bool canonical : {false, true}) {
            const char *level = canonical ? "canonical" : "raw";
            QTest::addRow("another profile's load, %s", level) << QStringLiteral("another profile") << canonical;
            QTest::addRow("an earlier generation's load, %s", level)
                << QStringLiteral("earlier generation") << canonical;
        }
    }

    void anotherLoadsWindowOpensNothing()
    {
        QFETCH(QString, load);
        QFETCH(bool, canonical);
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        usePlaylist(fx, QStringLiteral("alice"));
        // Noted while alice is still current, as the key follows the playlist and would be bob's
        // after the switch.
        const QString aliceGeneration = catalogGenerationProvider(fx.scope())->key();
        fx.writeLines(catalog_kind::movies, {line(catalog_kind::movies, 1, QStringLiteral("Old"), QStringLiteral("1"))},
            canonical);
        QVERIFY(runTask(
            PlaylistState(fx.storage()).setPlaylistLastSuccessfulRefreshAt(QDateTime::currentDateTime(), kViewProfile))
                    .ok());
        const QString road = canonical ? QStringLiteral("canonical") : QStringLiteral("file");
        QCOMPARE(roadIds(fx, catalog_kind::movies, road), (QList<std::int64_t> {1}));

        usePlaylist(fx, QStringLiteral("bob"));
        // Two windows that do not fit: one with another profile and that profile's own key, the
        // other with the right profile and an outdated key. Matching just one of the two must not
        // be enough.
        if (load == u"another profile")
            fx.coldWindow()->open(QStringLiteral("p2"), catalogGenerationOf(fx.storage(), QStringLiteral("p2")).key());
        else
            fx.coldWindow()->open(kViewProfile, aliceGeneration);
        // Marks the furthest stage used here, so a window wrongly taken as this profile's would
        // open both levels and the test would notice.
        fx.coldWindow()->mark(catalog_kind::movies, ColdCatalogStage::canonicalReady);
        QVERIFY(!catalogReadPass(fx.scope(), kViewProfile, catalog_kind::movies, canonical));
        ProviderBase *provider = roadProvider(fx, catalog_kind::movies, road);
        QVERIFY(CatalogViewFixture::staysLoading(provider));
        QVERIFY(!provider->hasError());
        // No earlier list may be held behind the loading state either, or a view could still show
        // alice's titles.
        QVERIFY(!provider->holdsValue());

        // This profile's own load, under its generation, opens what it wrote.
        fx.openColdWindow();
        fx.writeLines(catalog_kind::movies, {line(catalog_kind::movies, 2, QStringLiteral("New"), QStringLiteral("1"))},
            canonical);
        fx.coldWindow()->mark(catalog_kind::movies, ColdCatalogStage::canonicalReady);
        QCOMPARE(roadIds(fx, catalog_kind::movies, road), (QList<std::int64_t> {2}));
    }

    // A catalog written before generations were recorded is the profile's current one.
    void aCatalogFromBeforeGenerationsIsRead()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        // No refresh is recorded after this, so nothing on disk says whose catalog it is. Reading
        // it must still work, or an existing catalog would vanish until the next refresh.
        usePlaylist(fx, QStringLiteral("alice"));
        fx.writeLines(
            catalog_kind::movies, {line(catalog_kind::movies, 1, QStringLiteral("Old"), QStringLiteral("1"))});
        QCOMPARE(rawIdsOf(fx, catalog_kind::movies), (QList<std::int64_t> {1}));
    }

    void noProfileReadsNoFile()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open(QString()));
        fx.writeLines(catalog_kind::movies, {line(catalog_kind::movies, 1, QStringLiteral("A"), QStringLiteral("1"))});
        MovieListProvider *provider = vodMoviesCatalogRawProvider(fx.scope());
        QVERIFY(fx.valueOf(provider).isEmpty());
        // The source shows that the file was passed over. The empty list comes from the box cache,
        // since without a profile there is no catalog file to choose.
        QCOMPARE(provider->source(), catalog_view_sources::boxCache);
    }

    void staysLoadingWhileTheKindDownloads()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        fx.writeLines(catalog_kind::live, {line(catalog_kind::live, 1, QStringLiteral("Old"), QStringLiteral("1"))});
        fx.openColdWindow();
        LiveListProvider *live = liveStreamsCatalogRawProvider(fx.scope());
        MovieListProvider *movies = vodMoviesCatalogRawProvider(fx.scope());
        QVERIFY(CatalogViewFixture::staysLoading(live));
        QVERIFY(!live->hasValue());

        // Another kind moving on does not release it.
        fx.coldWindow()->mark(catalog_kind::movies, ColdCatalogStage::rawReady);
        // The movies are released with an empty list, because none were written. This shows that
        // stages are kept per kind.
        QVERIFY(fx.valueOf(movies).isEmpty());
        QVERIFY(CatalogViewFixture::staysLoading(live));

        // The old file is replaced before the mark, so the first list that the view gives is the
        // new one and channel 1 is never seen.
        fx.writeLines(catalog_kind::live, {line(catalog_kind::live, 2, QStringLiteral("New"), QStringLiteral("1"))});
        fx.coldWindow()->mark(catalog_kind::live, ColdCatalogStage::rawReady);
        QCOMPARE(channelIds(fx.valueOf(live)), (QList<std::int64_t> {2}));
    }

    // A window opened over a catalog already shown (the playlist was replaced) hides it too:
    // the view and every view made from it show loading with no value, never the old list.
    void aWindowOpenedOverAShownCatalogHidesIt()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        fx.writeLines(catalog_kind::live, {line(catalog_kind::live, 1, QStringLiteral("Old"), QStringLiteral("1"))});
        LiveListProvider *live = liveStreamsCatalogRawProvider(fx.scope());
        Scope *scope = &fx.scope();
        // A coroutine lambda's captures live in the lambda object, which may be gone when the
        // coroutine resumes. The inner lambda therefore captures nothing and takes scope and run
        // as parameters, which are copied into the coroutine's frame.
        auto *count = scopedView<int>(fx.scope(), QStringLiteral("test.liveCount"), [scope](ViewRun run) {
            return [](Scope *scope, ViewRun run) -> QCoro::Task<int> {
                auto list = watchProviderValue(run, liveStreamsCatalogRawProvider(*scope));
                const QList<StreamItem> channels = co_await std::move(list);
                co_return static_cast<int>(channels.size());
            }(scope, run);
        });
        QCOMPARE(channelIds(fx.valueOf(live)), (QList<std::int64_t> {1}));
        QCOMPARE(fx.valueOf(count), 1);

        fx.openColdWindow();
        QVERIFY(CatalogViewFixture::staysLoading(live));
        QVERIFY(!live->hasValue());
        // The count is made from the live view, so it has to fall back to loading with it. A
        // leftover 1 would describe a list that is no longer shown.
        QVERIFY(count->isLoading());
        QVERIFY(!count->hasValue());

        fx.writeLines(catalog_kind::live,
            {line(catalog_kind::live, 2, QStringLiteral("New"), QStringLiteral("1")),
                line(catalog_kind::live, 3, QStringLiteral("Newer"), QStringLiteral("1"))});
        fx.coldWindow()->mark(catalog_kind::live, ColdCatalogStage::rawReady);
        QCOMPARE(channelIds(fx.valueOf(live)), (QList<std::int64_t> {2, 3}));
        QCOMPARE(fx.valueOf(count), 2);
    }

    void aWaitEndsWhenTheViewGoes()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        fx.openColdWindow();
        LiveListProvider *live = liveStreamsCatalogRawProvider(fx.scope());
        QVERIFY(CatalogViewFixture::staysLoading(live));
        // Its scope is disposed (a profile switch) while a reader still waits on it.
        live->deleteLater();
        // The event loop that runs the wait also carries out the pending deletion. The reader must
        // then be woken with OperationCancelled, and the time limit turns a wait that never ends
        // into a failed check.
        const auto result = runTask(awaitProviderValue<QList<StreamItem>>(live), 2000);
        QVERIFY(result.finished);
        QVERIFY_THROWS_EXCEPTION(OperationCancelled, result.rethrow());
    }

    void rebuildsWhenAWatchedInputChanges()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        fx.writeLines(catalog_kind::series,
            {line(catalog_kind::series, 1, QStringLiteral("A"), QStringLiteral("1")),
                line(catalog_kind::series, 2, QStringLiteral("B"), QStringLiteral("2"))});
        SeriesListProvider *provider = vodSeriesCatalogRawProvider(fx.scope());
        QCOMPARE(seriesIds(fx.valueOf(provider)), (QList<std::int64_t> {1, 2}));
        fx.hide(CategoryKind::series, {QStringLiteral("2")});
        QCOMPARE(seriesIds(fx.valueOf(provider)), (QList<std::int64_t> {1}));
        // Hiding a movie category is not an input of the series.
        const int generation = provider->generation();
        fx.hide(CategoryKind::vod, {QStringLiteral("1")});
        CatalogViewFixture::settle();
        QCOMPARE(provider->generation(), generation);
    }

    void movieMemoFollowsListAndHiddenSet()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        // No file is written, so the raw view takes the box-cache path, where the filtered result
        // is remembered for a given list and hidden set.
        QVERIFY(runTask(
            fx.cache().saveCachedVodMovies(
                {movieIn(1, QStringLiteral("A")), movieIn(2, QStringLiteral("B"), QStringLiteral("9"))}, kViewProfile))
                    .ok());
        MovieListProvider *provider = vodMoviesCatalogRawProvider(fx.scope());
        const QList<Movie> first = fx.valueOf(provider);
        QCOMPARE(movieIds(first), (QList<std::int64_t> {1, 2}));

        provider->refresh();
        const QList<Movie> again = fx.valueOf(provider);
        // isSharedWith compares the storage and not the items: a second filtering would give equal
        // movies in a new block and fail.
        QVERIFY(again.isSharedWith(first)); // same cached list, same hidden set: the memo's result

        fx.hide(CategoryKind::vod, {QStringLiteral("9")});
        QCOMPARE(movieIds(fx.valueOf(provider)), (QList<std::int64_t> {1}));
        // The inputs are those of the first read again, but the run with category 9 hidden has
        // taken the single place in the memo.
        fx.hide(CategoryKind::vod, {});
        const QList<Movie> shownAgain = fx.valueOf(provider);
        QCOMPARE(movieIds(shownAgain), (QList<std::int64_t> {1, 2}));
        QVERIFY(!shownAgain.isSharedWith(first)); // filtered again: the memo holds one entry

        // A new cached list misses the memo even with the same hidden set.
        QVERIFY(runTask(fx.cache().saveCachedVodMovies({movieIn(3, QStringLiteral("C"))}, kViewProfile)).ok());
        provider->refresh();
        QCOMPARE(movieIds(fx.valueOf(provider)), (QList<std::int64_t> {3}));
    }

    void cooperativeFilterKeepsOrderAcrossSlices()
    {
        // Index i gives id i + 1, an adult title at multiples of 3 and the hidden category at
        // multiples of 7. Indexes 1, 2, 4, 5 and 8 pass, so the result begins with ids 2, 3, 5, 6
        // and 9. The list has to be long enough to take more than one slice.
        QList<Movie> movies;
        for (int i = 0; i < 2000; ++i)
            movies.append(movieIn(i + 1, i % 3 == 0 ? QStringLiteral("xxx %1").arg(i) : QStringLiteral("T %1").arg(i),
                i % 7 == 0 ? QStringLiteral("9") : QStringLiteral("1")));
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
        // A timer with interval 0 fires whenever the event loop gets a turn, so its count shows
        // whether the filter gave way while it ran.
        ticker.start(0);
        auto result = runTask(_filterVodCatalogCooperatively(movies, {QStringLiteral("9")}));
        QVERIFY(result.ok());
        QList<std::int64_t> expected;
        for (int i = 0; i < 2000; ++i) {
            if (i % 3 != 0 && i % 7 != 0)
                expected.append(i + 1);
        }
        QCOMPARE(movieIds(*result.value), expected);
        QVERIFY(ticks >= 1); // the event loop ran between slices
    }
};

// Timers, tasks and deleteLater need an application object with an event loop, but nothing here
// needs a window, so the variant without a GUI is enough.
QTEST_GUILESS_MAIN(TestRawCatalogProviders)
#include "tst_raw_catalog_providers.moc"
