// The movie catalog providers over small catalogs on disk: the pill's list (shard first, an
// empty shard meaning empty, favourites, downloads in record order, raw or grouped), the
// downloads key, the categories in the saved order and the provider's movie details; the film and
// show details and poster jobs across a change of playlist or profile.

#include "catalog_view_fixture.h"
#include "standin_request_log.h"
#include "xtream_stand_in.h"

#include "app/detail_wiring.h"
#include "catalog_fixture_files.h"
#include "core/api/tmdb/enrichment_concurrency.h"
#include "core/api/xtream_service.h"
#include "core/catalog/grouping/canonical_groups.h"
#include "core/catalog_providers/selected_catalog_providers.h"
#include "core/media/artwork/artwork_lookups.h"
#include "core/models/credential.h"
#include "core/models/credential_notifier.h"
#include "core/preferences/favorites_notifier.h"
#include "core/series/series_providers.h"
#include "core/storage/catalog_cache/catalog_cache.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "core/utils/signal_wait.h"
#include "core/vod/vod_catalog_providers.h"
#include "shared/detail/detail_services.h"
#include "shared/detail/vod_detail_overlay_model.h"
#include "shared/detail/vod_detail_sections.h"

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Marks the rows where no pill is chosen. moviesOfThePill turns it into std::nullopt before
// setting the selection, since an empty string would still be a selection with a value.
const QString kNone = QStringLiteral("<none>");

// 1 and 2 are two copies of one title; 3 and 5 sit in category 2.
QList<Movie> smallCatalog()
{
    // The order and titles count. Tests pick films by position (at(0) is id 1, at(4) is id 5,
    // "Delta Winter"), expected lists such as "3,4" follow this order, and the equal names of 1
    // and 2 are what makes them group.
    return {movieIn(1, QStringLiteral("Alpha Mission"), QStringLiteral("1")),
        movieIn(2, QStringLiteral("Alpha Mission"), QStringLiteral("1")),
        movieIn(3, QStringLiteral("Bravo Harbour"), QStringLiteral("2")),
        movieIn(4, QStringLiteral("Charlie Garden"), QStringLiteral("1")),
        movieIn(5, QStringLiteral("Delta Winter"), QStringLiteral("2"))};
}

// "id:status[:path]" per record, "s" before the id for a series record.
// The downloads as the test lists them (the application's notifier reads them from the box).
void useListedDownloads(Scope &scope)
{
    // Called before a test first asks for offlineDownloadsProvider, so that the setState calls
    // that follow act on this notifier and the listed records are the only ones.
    scope.override(QStringLiteral("offlineDownloadsProvider"), new OfflineDownloadsNotifier());
}

// Builds records from text. "5:completed:/m/5.mp4,s2:downloading" gives a "vod" record 5 with a
// local path, then a "series" record 2 without one. Empty text gives no records.
QList<OfflineDownloadRecord> recordsFrom(const QString &spec)
{
    QList<OfflineDownloadRecord> records;
    for (const QString &part : spec.split(u',', Qt::SkipEmptyParts)) {
        // Empty fields are kept here, unlike in the outer split. "5:completed:" therefore has
        // three fields and gets a path that is set but empty, while "4:completed" has two and
        // leaves the path unset. The downloadsKey rows use both forms.
        const QStringList fields = part.split(u':');
        OfflineDownloadRecord record;
        QString id = fields.value(0);
        record.contentKind = id.startsWith(u's') ? QStringLiteral("series") : QStringLiteral("vod");
        if (id.startsWith(u's'))
            id.remove(0, 1);
        record.streamId = id.toLongLong();
        // Named as the catalog names the film (no playlist recorded).
        for (const Movie &movie : smallCatalog()) {
            // Without a recorded playlist, a download pairs with a catalog film by title, so the
            // record needs the film's own name. Ids outside the small catalog, such as 77 or 99,
            // keep the default title.
            if (movie.streamId == record.streamId)
                record.title = movie.name;
        }
        record.status = fields.value(1);
        if (fields.size() > 2)
            record.localPath = fields.value(2);
        records.append(record);
    }
    return records;
}

// "1|2,4": position by position, the ids allowed there (a group's primary is either copy).
bool matches(const QList<Movie> &movies, const QString &expected)
{
    // For "1|2,4" the positions are "1|2" and "4": ids 2,4 match, ids 4,2 do not. Empty text gives
    // no positions, so it matches an empty list only.
    const QStringList positions = expected.split(u',', Qt::SkipEmptyParts);
    if (positions.size() != movies.size())
        return false;
    for (qsizetype i = 0; i < positions.size(); ++i) {
        // The alternatives are compared as whole strings, so id 1 is not accepted where "10|12" is
        // expected.
        if (!positions[i].split(u'|').contains(QString::number(movies[i].streamId)))
            return false;
    }
    return true;
}

QString idsText(const QList<Movie> &movies)
{
    QStringList ids;
    for (const Movie &movie : movies)
        ids.append(QString::number(movie.streamId));
    return ids.join(u',');
}

// Two Xtream playlists that reuse the same ids for their titles, opened one after the other.
struct TwoPlaylists {
    CatalogViewFixture fx;
    XtreamStandIn first;
    XtreamStandIn next;

    // Tests call this first and check the result. The two servers must be listening before use()
    // hands their address to a credential.
    bool open() { return fx.open() && first.listen() && next.listen(); }
    Scope &scope() { return fx.scope(); }
    // The first call opens a playlist. A later call with the other panel is the change of playlist
    // under test, as it only replaces the credential in the same scope.
    void use(const XtreamStandIn &panel)
    {
        credentialProvider(fx.scope())
            ->set(Credential::fromXtreamInput(panel.serverUrl(), panel.username(), panel.password()));
    }
    // The details a panel was asked for, as its request log prints them.
    static QStringList detailRequests(const XtreamStandIn &panel)
    {
        QStringList lines;
        for (const HttpRequest &request : panel.requests()) {
            // Only lines that name a film or a show by id are kept. An empty result says that no
            // details were requested, whatever else the panel was asked for.
            const QString line = requestLogLine("xtream", request, RequestLogForm::Xtream);
            if (line.contains(QLatin1String("vod_id=")) || line.contains(QLatin1String("series_id=")))
                lines.append(line);
        }
        return lines;
    }
    // Looks the provider up anew on each call, so a test can compare the result with an earlier
    // pointer to see whether the provider was replaced. Both branches are cast because the
    // conditional operator needs one common type.
    ProviderBase *details(bool film, qint64 id)
    {
        return film ? static_cast<ProviderBase *>(vodInfoProvider(fx.scope(), id))
                    : static_cast<ProviderBase *>(seriesInfoProvider(fx.scope(), id));
    }
};

// Writes the file that holds one category's movies for the test profile. An empty list of lines
// still creates the file, which is a different case from having no shard at all.
void writeShard(CatalogViewFixture &fx, const QString &categoryId, const QList<QByteArray> &lines)
{
    const QString path = CatalogFixtureFiles::of(fx.store(), kViewProfile).shardPath(catalog_kind::movies, categoryId);
    // The shard's directory may not exist yet, and writing a file does not create it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    CatalogViewFixture::writeFile(path, lines);
}

} // namespace

// Slots that read providers build their own fixture, so selection, favourites, downloads and disk
// files do not carry over from one row to the next. Slots on plain functions, such as
// downloadsKey, need no scope.
class TestVodCatalogProviders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void moviesOfThePill_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<bool>("showRaw");
        // Empty text writes no shard file, "empty" a file without records, "bad" a file that
        // cannot be decoded, and anything else is a list of ids to write.
        QTest::addColumn<QString>("shard");
        QTest::addColumn<QStringList>("favorites");
        QTest::addColumn<QString>("downloads");
        // Written in the form that matches() reads: commas separate positions, and a bar separates
        // the ids allowed at one position.
        QTest::addColumn<QString>("expected");

        const QStringList noFavorites;
        QTest::addRow("no pill: the selected view") << kNone << false << "" << noFavorites << ""
                                                    << "1|2,3,4,5";
        QTest::addRow("no pill, raw sources") << kNone << true << "" << noFavorites << ""
                                              << "1,2,3,4,5";
        // Category 1 holds 1, 2 and 4 in the full catalog. Grouping joins the copies 1 and 2,
        // which leaves two entries, the first with either id.
        QTest::addRow("category without shard: raw filtered, grouped") << "1" << false << "" << noFavorites << ""
                                                                       << "1|2,4";
        QTest::addRow("category without shard, raw sources") << "1" << true << "" << noFavorites << ""
                                                             << "1,2,4";
        // Ids 10 and 11 exist in the shard only, so seeing them proves that the list was not
        // filtered from the full catalog.
        QTest::addRow("shard hit") << "1" << false << "10,11" << noFavorites << ""
                                   << "10,11";
        QTest::addRow("shard with copies, raw sources") << "1" << true << "10,10b" << noFavorites << ""
                                                        << "10,12";
        QTest::addRow("shard with copies, grouped") << "1" << false << "10,10b" << noFavorites << ""
                                                    << "10|12";
        // Were an empty shard treated as a missing one, the fallback would list "1|2,4" here.
        QTest::addRow("empty shard is an empty category") << "1" << false << "empty" << noFavorites << ""
                                                          << "";
        QTest::addRow("unreadable shard falls back") << "1" << false << "bad" << noFavorites << ""
                                                     << "1|2,4";
        // The favourites are added as 4 then 3 but expected as 3 then 4. The live 1 and series 2
        // entries share ids with films, so ignoring the kind would wrongly list films 1 and 2.
        QTest::addRow("favourites in catalog order") << vod_pill::favorites << false << ""
                                                     << QStringList {QStringLiteral("vod:4"), QStringLiteral("vod:3"),
                                                            QStringLiteral("live:1"), QStringLiteral("series:2")}
                                                     << ""
                                                     << "3,4";
        QTest::addRow("favourites without movies")
            << vod_pill::favorites << false << "" << QStringList {QStringLiteral("live:1")} << ""
            << "";
        QTest::addRow("favourite copies, raw sources")
            << vod_pill::favorites << true << "" << QStringList {QStringLiteral("vod:1"), QStringLiteral("vod:2")} << ""
            << "1,2";
        QTest::addRow("favourite copies, grouped")
            << vod_pill::favorites << false << "" << QStringList {QStringLiteral("vod:1"), QStringLiteral("vod:2")}
            << ""
            << "1|2";
        // 5 has its file and 3 is downloading, so both stay in record order. Left out are 4
        // (failed), the second 5 (a repeat), 99 (unfinished and not in the catalog), 1 (cancelled)
        // and s2 (a series record).
        QTest::addRow("downloads in record order, each once")
            << vod_pill::downloaded << false << "" << noFavorites
            << "5:completed:/m/5.mp4,3:downloading,4:failed,5:queued,99:downloading,1:cancelled,s2:downloading"
            << "5,3";
        QTest::addRow("completed without a file is not listed")
            << vod_pill::downloaded << false << "" << noFavorites << "4:completed,3:failed"
            << "";
        // A finished download plays from its file: it stays listed when the catalog lost it.
        QTest::addRow("completed download the catalog lacks")
            << vod_pill::downloaded << false << "" << noFavorites << "77:completed:/m/77.mp4,3:downloading,99:queued"
            << "77,3";
        // The result follows the records, 2 before 1, and not the catalog, where 1 comes first.
        QTest::addRow("downloaded copies, raw sources")
            << vod_pill::downloaded << true << "" << noFavorites << "2:queued,1:downloading"
            << "2,1";
    }
    void moviesOfThePill()
    {
        QFETCH(QString, selection);
        QFETCH(bool, showRaw);
        QFETCH(QString, shard);
        QFETCH(QStringList, favorites);
        QFETCH(QString, downloads);
        QFETCH(QString, expected);

        CatalogViewFixture fx;
        QVERIFY(fx.open());
        useListedDownloads(fx.scope());
        fx.setShowRaw(showRaw);
        fx.writeItems(catalog_kind::movies, smallCatalog());
        if (shard == QLatin1String("empty")) {
            writeShard(fx, QStringLiteral("1"), {});
        } else if (shard == QLatin1String("bad")) {
            // The bytes ff and fe never occur in valid UTF-8, so the shard exists but its only
            // line cannot be read as text.
            writeShard(fx, QStringLiteral("1"), {QByteArray("{\"stream_id\": 10, \"name\": \"\xff\xfe\"}")});
        } else if (!shard.isEmpty()) {
            QList<QByteArray> lines;
            for (const QString &id : shard.split(u',')) {
                // "10b" is another copy of 10's title, with id 12.
                const bool copy = id.endsWith(u'b');
                const std::int64_t streamId = copy ? 12 : id.toLongLong();
                // Only id 11 gets another title. 10 and its copy 12 are both "Echo Valley", which
                // is what lets the grouped row expect one entry for them.
                const QString title = streamId == 11 ? QStringLiteral("Foxtrot Night") : QStringLiteral("Echo Valley");
                lines.append(movieIn(streamId, title, QStringLiteral("1")).toJson());
            }
            writeShard(fx, QStringLiteral("1"), lines);
        }
        for (const QString &favorite : favorites) {
            const QStringList parts = favorite.split(u':');
            // The prefix picks the kind, and anything other than "live" or "series" counts as a
            // movie. "vod:4" becomes movie 4.
            const TitleKind kind = parts[0] == u"live" ? TitleKind::live
                : parts[0] == u"series"                ? TitleKind::series
                                                       : TitleKind::movie;
            // No credential is set in this test, so the favourite is stored without a playlist.
            // Each write is run to its end before the list is read.
            QVERIFY(
                runTask(favoritesProvider(fx.scope())->setFavorite({std::nullopt, kind, parts[1].toLongLong()}, true))
                    .ok());
        }
        offlineDownloadsProvider(fx.scope())->setState(recordsFrom(downloads));
        // Set after the catalog, shard, favourites and downloads are in place, so that the first
        // read of the list already sees all of them.
        selectedVodCategoryProvider(fx.scope())->set(selection == kNone ? std::nullopt : std::optional(selection));

        const QList<Movie> movies = fx.valueOf(vodStreamsProvider(fx.scope()));
        QVERIFY2(matches(movies, expected), qPrintable(idsText(movies) + QStringLiteral(" vs ") + expected));
    }

    // With no playlist (no catalog at all) the finished downloads are listed from their
    // records, with their own titles.
    void downloadsWithoutACatalog()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        useListedDownloads(fx.scope());
        // No catalog is written and no credential is set, so neither record can pair with a film.
        // The finished 7 is listed from its record, while 8, still downloading, has no film to
        // show and is left out.
        QList<OfflineDownloadRecord> records = recordsFrom(QStringLiteral("7:completed:/m/7.mkv,8:downloading"));
        records[0].title = QStringLiteral("Kept");
        records[0].ext = QStringLiteral("mkv");
        offlineDownloadsProvider(fx.scope())->setState(records);
        selectedVodCategoryProvider(fx.scope())->set(vod_pill::downloaded);
        const QList<Movie> movies = fx.valueOf(vodStreamsProvider(fx.scope()));
        QVERIFY2(matches(movies, QStringLiteral("7")), qPrintable(idsText(movies)));
        QCOMPARE(movies.first().name, QStringLiteral("Kept"));
        // The movie made from a record must also carry the file's extension, not just its id and
        // title.
        QCOMPARE(movies.first().containerExtension, QStringLiteral("mkv"));
    }

    // Two playlists reuse ids for other films: 5 is "Delta Winter" in the open one and "Harbor
    // Lights" in the other. A download pairs with the open catalog's film only under the
    // playlist it came from, or, without one recorded, when the titles agree; otherwise it is
    // listed as itself and plays its own file, and the open playlist's film is not taken for it.
    void downloadsPairUnderTheirPlaylist_data()
    {
        QTest::addColumn<QString>("playlist"); // the record's: "open", "other" or "none"
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("paired");

        QTest::addRow("same playlist and id") << "open"
                                              << "Delta Winter" << true;
        // Under the same playlist the id settles it, so the differing title does not prevent the
        // pairing.
        QTest::addRow("same playlist, renamed since") << "open"
                                                      << "Delta Winter (Director's Cut)" << true;
        QTest::addRow("another playlist reusing the id") << "other"
                                                         << "Harbor Lights" << false;
        // The counterpart of the row above: a different recorded playlist rules out the pairing
        // even when id and title both agree.
        QTest::addRow("another playlist, the same name") << "other"
                                                         << "Delta Winter" << false;
        QTest::addRow("no playlist recorded, the same title") << "none"
                                                              << "Delta Winter" << true;
        // The titles are not compared letter by letter. "FR | DELTA WINTER" has to agree with
        // "Delta Winter" despite the prefix and the capitals.
        QTest::addRow("no playlist recorded, the title written otherwise") << "none"
                                                                           << "FR | DELTA WINTER" << true;
        QTest::addRow("no playlist recorded, another title") << "none"
                                                             << "Harbor Lights" << false;
    }
    void downloadsPairUnderTheirPlaylist()
    {
        QFETCH(QString, playlist);
        QFETCH(QString, title);
        QFETCH(bool, paired);

        // The two credentials differ in server and user, so the identities derived from them can
        // tell the open playlist from the other one.
        const Credential open = Credential::fromXtreamInput(
            QStringLiteral("http://panel-b.test"), QStringLiteral("bob"), QStringLiteral("pw"));
        const Credential other = Credential::fromXtreamInput(
            QStringLiteral("http://panel-a.test"), QStringLiteral("alice"), QStringLiteral("pw"));
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        credentialProvider(fx.scope())->set(open);
        useListedDownloads(fx.scope());
        fx.writeItems(catalog_kind::movies, smallCatalog());
        OfflineDownloadRecord record = recordsFrom(QStringLiteral("5:completed:/m/5.mkv")).first();
        record.title = title;
        // For "none" the identity stays unset, which is the case decided by title.
        if (playlist != u"none")
            record.playlistIdentity = offlinePlaylistIdentity(playlist == u"open" ? open : other);
        offlineDownloadsProvider(fx.scope())->setState({record});

        // The Movies tab's downloads pill.
        selectedVodCategoryProvider(fx.scope())->set(vod_pill::downloaded);
        const QList<Movie> listed = fx.valueOf(vodStreamsProvider(fx.scope()));
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().streamId, 5);
        // The id is 5 either way, so the name shows which film was listed: the catalog's when
        // paired, the record's otherwise. In the row with another playlist and the same name both
        // are "Delta Winter", and only the checks further down tell the cases apart.
        QCOMPARE(listed.first().name, paired ? QStringLiteral("Delta Winter") : title);

        // The movie detail: the catalog's film plays the file only when it is the downloaded
        // one; the film listed as the download always does.
        QObject owner;
        DetailServices *detail = createDetailServices(fx.scope(), nullptr, &owner);
        // Position 4 is the film with id 5, the same id as the download's.
        const Movie catalogFilm = smallCatalog().at(4);
        QCOMPARE(detail->completedDownloadPath(detail->movieTitle(catalogFilm), catalogFilm.name).has_value(), paired);
        QCOMPARE(detail->movieDownload(detail->movieTitle(catalogFilm), catalogFilm.name).has_value(), paired);
        // Whether paired or not, the movie taken from the pill must lead back to the file of its
        // own download.
        QCOMPARE(detail->completedDownloadPath(detail->movieTitle(listed.first()), listed.first().name),
            std::optional<QString>(QStringLiteral("/m/5.mkv")));

        // Opening the listed film's page reads ahead; the open provider is asked for the id only
        // when the download is not another playlist's.
        int asked = 0;
        // Replaces the lookup with a counter that reports no details, so the test sees whether the
        // page would ask the open provider without any request being made.
        detail->vodInfo = [&asked](qint64) {
            ++asked;
            return std::optional<MovieInfo>();
        };
        detail->showVodDetailDialog(listed.first(), std::nullopt);
        // Only asked or not asked matters, not how often. For the other playlist's film, id 5
        // would name a different title at the open provider, so the count must stay at zero.
        QCOMPARE(asked > 0, playlist != u"other");
    }

    void downloadPairingByKind_data()
    {
        QTest::addColumn<QString>("kind"); // of the catalog title
        QTest::addColumn<QString>("recordTitle");
        QTest::addColumn<QString>("titleName");
        QTest::addColumn<QString>("recordPlaylist"); // "recorded", "other" or "" (none)
        QTest::addColumn<bool>("paired");

        // The titles disagree on purpose. With the same recorded playlist, the episode id alone is
        // enough.
        QTest::addRow("episode, its playlist") << "episode"
                                               << "Other - Pilot"
                                               << "Show - Pilot"
                                               << "recorded" << true;
        // Case and repeated spaces do not count when titles are compared, so "show  -  PILOT"
        // agrees with "Show - Pilot".
        QTest::addRow("episode, no playlist recorded, titles agree") << "episode"
                                                                     << "Show - Pilot"
                                                                     << "show  -  PILOT"
                                                                     << "" << true;
        QTest::addRow("episode of another playlist, titles agree") << "episode"
                                                                   << "Show - Pilot"
                                                                   << "Show - Pilot"
                                                                   << "other" << false;
        QTest::addRow("episode of another show") << "episode"
                                                 << "Other - Pilot"
                                                 << "Show - Pilot"
                                                 << "" << false;
        // A series is compared with the part of the record's title that names the show: "Show -
        // Pilot" belongs to "Show".
        QTest::addRow("series, named first") << "series"
                                             << "Show - Pilot"
                                             << "Show"
                                             << "" << true;
        // A plain prefix test would accept this one, as "Showdown" starts with "Show". The show's
        // name has to match in full.
        QTest::addRow("series, a longer name only starts alike") << "series"
                                                                 << "Showdown - Pilot"
                                                                 << "Show"
                                                                 << "" << false;
        // Id, playlist and title all agree here, so only the record's kind can refuse the pairing.
        QTest::addRow("a movie record is no episode") << "movie-record"
                                                      << "Show - Pilot"
                                                      << "Show - Pilot"
                                                      << "recorded" << false;
    }
    void downloadPairingByKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, recordTitle);
        QFETCH(QString, titleName);
        QFETCH(QString, recordPlaylist);
        QFETCH(bool, paired);

        OfflineDownloadRecord record;
        record.contentKind = kind == u"movie-record" ? QStringLiteral("vod") : QStringLiteral("series_episode");
        record.streamId = 101;
        record.seriesId = 7;
        record.title = recordTitle;
        if (!recordPlaylist.isEmpty())
            record.playlistIdentity = recordPlaylist;
        // The title's id is 7 for a series and 101 for an episode, matching the record's seriesId
        // and streamId. Ids thus agree in each row, and the outcome rests on kind, playlist and
        // title.
        const TitleIdentity title {QStringLiteral("recorded"),
            kind == u"series" ? TitleKind::series : TitleKind::episode, kind == u"series" ? 7 : 101};
        QCOMPARE(offlineDownloadPairsWith(record, title, titleName), paired);
    }

    void followsTheSelection()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        fx.writeItems(catalog_kind::movies, smallCatalog());
        SelectedVodCategoryNotifier *selected = selectedVodCategoryProvider(fx.scope());
        QVERIFY(!selected->state()); // nothing chosen at start
        MovieListProvider *streams = vodStreamsProvider(fx.scope());
        // The same provider object is read before and after the selection changes, which shows
        // that it recomputes in place and need not be looked up again.
        QVERIFY(matches(fx.valueOf(streams), QStringLiteral("1|2,3,4,5")));
        selected->set(QStringLiteral("2"));
        // Checked without running the event loop in between: the change of selection must mark the
        // list as loading at once, so that a reader does not take the former category's films for
        // the new one's.
        QVERIFY(streams->isLoading());
        QVERIFY(matches(fx.valueOf(streams), QStringLiteral("3,5")));
        // The whole list is the selected view's very list.
        const QList<Movie> all = fx.valueOf(allVodStreamsProvider(fx.scope()));
        // isSharedWith is true only when both lists point at the same data, which is stricter than
        // equal contents. A list that was filtered or copied item by item would fail here.
        QVERIFY(all.isSharedWith(fx.valueOf(vodMoviesCatalogProvider(fx.scope()))));
    }

    // Progress ticks keep the downloads key, so the pill's list is not computed again.
    void downloadProgressDoesNotRecompute()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        fx.writeItems(catalog_kind::movies, smallCatalog());
        useListedDownloads(fx.scope());
        OfflineDownloadsNotifier *downloads = offlineDownloadsProvider(fx.scope());
        QList<OfflineDownloadRecord> records = recordsFrom(QStringLiteral("3:downloading,4:queued"));
        downloads->setState(records);
        selectedVodCategoryProvider(fx.scope())->set(vod_pill::downloaded);
        MovieListProvider *streams = vodStreamsProvider(fx.scope());
        QVERIFY(matches(fx.valueOf(streams), QStringLiteral("3,4")));
        // Kept to tell later whether the list was computed again, which equal contents alone would
        // not reveal.
        const int generation = streams->generation();

        records[0].progress = 0.5;
        downloads->setState(records);
        // Gives a recomputation the time to happen. Without this wait the comparison below could
        // pass before the provider had reacted.
        CatalogViewFixture::settle();
        QCOMPARE(streams->generation(), generation);

        // A failed download drops out of the key, which goes from "3,4" to "3", so this time the
        // list has to be computed again.
        records[1].status = QStringLiteral("failed");
        downloads->setState(records);
        QVERIFY(matches(fx.valueOf(streams), QStringLiteral("3")));
    }

    // Both playlists downloaded their film of id 5: the pill lists the open catalog's film and
    // the other playlist's as itself, and each page plays its own file.
    void bothPlaylistsDownloadsOfAnIdAreListed()
    {
        const Credential open = Credential::fromXtreamInput(
            QStringLiteral("http://panel-b.test"), QStringLiteral("bob"), QStringLiteral("pw"));
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        credentialProvider(fx.scope())->set(open);
        useListedDownloads(fx.scope());
        fx.writeItems(catalog_kind::movies, smallCatalog());
        // recordsFrom names both records "Delta Winter" because they share id 5, so the second
        // one's title is replaced below.
        QList<OfflineDownloadRecord> records
            = recordsFrom(QStringLiteral("5:completed:/m/5-open.mkv,5:completed:/m/5-other.mkv"));
        records[0].title = QStringLiteral("Delta Winter");
        records[0].playlistIdentity = offlinePlaylistIdentity(open);
        records[1].title = QStringLiteral("Harbor Lights");
        // No credential stands behind this text. It only has to differ from the open playlist's
        // identity.
        records[1].playlistIdentity = QStringLiteral("another playlist");
        offlineDownloadsProvider(fx.scope())->setState(records);

        selectedVodCategoryProvider(fx.scope())->set(vod_pill::downloaded);
        const QList<Movie> listed = fx.valueOf(vodStreamsProvider(fx.scope()));
        // Both entries have id 5, so dropping repeats by id alone would leave just one of them.
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed.at(0).name, QStringLiteral("Delta Winter"));
        QCOMPARE(listed.at(1).name, QStringLiteral("Harbor Lights"));
        QObject owner;
        DetailServices *detail = createDetailServices(fx.scope(), nullptr, &owner);
        // The ids are equal, so the right file can be found only through the identity that
        // movieTitle gives and the name.
        QCOMPARE(detail->completedDownloadPath(detail->movieTitle(listed.at(0)), listed.at(0).name),
            std::optional<QString>(QStringLiteral("/m/5-open.mkv")));
        QCOMPARE(detail->completedDownloadPath(detail->movieTitle(listed.at(1)), listed.at(1).name),
            std::optional<QString>(QStringLiteral("/m/5-other.mkv")));
    }

    // Two playlists whose catalogs reuse id 1: "demo" calls its film 1 "Harbor Lights", "autre"
    // (open at the end, with 1 and 2 two copies of "Alpha Mission") its own. Each has a completed
    // download of its 1, and demo's 1 is a favourite. Every page shows and acts on its own title:
    // the heart, "Saved", Play and delete, the other sources, the heart's toggle (which writes
    // only its own favourite) and, after it, autre's Favourites pill.
    void eachPageActsOnItsOwnTitle_data()
    {
        // "page" says which title is opened and when, "own" whose title it is, "heart" whether it
        // starts as a favourite, "sources" the other copies offered, and "pill" autre's Favourites
        // after the toggle.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("own");
        QTest::addColumn<bool>("heart");
        QTest::addColumn<QList<std::int64_t>>("sources");
        QTest::addColumn<QString>("pill");
        // Demo's film 1 starts as a favourite and the toggle removes it. Autre never had one, so
        // its pill is empty at the end. No sources are expected, since copy 2 belongs to autre's
        // film 1.
        QTest::addRow("demo's page, opened before the change") << "demo before"
                                                               << "demo" << true << QList<std::int64_t> {} << "";
        // Autre's film 1 is no favourite at first, so the toggle adds it and the pill then shows
        // it under either copy's id. Its other source is copy 2.
        QTest::addRow("autre's page, opened after the change") << "autre after"
                                                               << "autre" << false << QList<std::int64_t> {2} << "1|2";
        QTest::addRow("demo's download, opened from autre's Downloads pill (offline)")
            << "demo download"
            << "demo" << true << QList<std::int64_t> {} << "";
    }
    void eachPageActsOnItsOwnTitle()
    {
        QFETCH(QString, page);
        QFETCH(QString, own);
        QFETCH(bool, heart);
        QFETCH(QList<std::int64_t>, sources);
        QFETCH(QString, pill);

        const Credential demo = Credential::fromXtreamInput(
            QStringLiteral("http://panel-a.test"), QStringLiteral("alice"), QStringLiteral("pw"));
        const Credential autre = Credential::fromXtreamInput(
            QStringLiteral("http://panel-b.test"), QStringLiteral("bob"), QStringLiteral("pw"));
        const QString demoId = offlinePlaylistIdentity(demo);
        const QString autreId = offlinePlaylistIdentity(autre);
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        useListedDownloads(fx.scope());
        fx.writeItems(catalog_kind::movies, smallCatalog());
        // Puts ids 1 and 2 in one group. The list of other sources is checked against it: autre's
        // page must offer 2, and demo's page must not, although it also has id 1.
        fx.writeVariantIndex(
            catalog_kind::movies, {R"({"v":[{"id":1,"n":"Alpha Mission"},{"id":2,"n":"Alpha Mission"}]})"});
        QList<OfflineDownloadRecord> records
            = recordsFrom(QStringLiteral("1:completed:/m/1-demo.mkv,1:completed:/m/1-autre.mkv"));
        records[0].title = QStringLiteral("Harbor Lights");
        records[0].playlistIdentity = demoId;
        records[1].playlistIdentity = autreId;
        offlineDownloadsProvider(fx.scope())->setState(records);
        // A reference into records, which must not be changed from here on. The path and key
        // expected below are read through it.
        const OfflineDownloadRecord &ownRecord = own == u"demo" ? records[0] : records[1];
        FavoritesNotifier *favorites = favoritesProvider(fx.scope());
        // Only demo's film 1 is marked. If favourites were looked up by id alone, autre's page
        // would show a heart too.
        QVERIFY(runTask(favorites->setFavorite({demoId, TitleKind::movie, 1}, true)).ok());

        QObject owner;
        DetailServices *detail = createDetailServices(fx.scope(), nullptr, &owner);
        // The lookups by title (TMDB, the panel's details) are not what is checked here.
        detail->officialArtwork = nullptr;
        detail->searchedTmdbId = nullptr;
        detail->youtubeTrailer = nullptr;
        detail->movieCredits = nullptr;
        detail->vodInfo = nullptr;
        QStringList played;
        QStringList removed;
        // Playing and deleting are replaced by lists that note the path or key, so the test sees
        // which download was acted on and no file is touched.
        detail->playOfflineFile = [&played](const Movie &, const QString &path, const std::optional<QString> &,
                                      qint64) { played.append(path); };
        detail->removeDownload = [&removed](const QString &key) { removed.append(key); };

        // Demo's film as its own catalog names it, used for the page opened before the change. The
        // other two rows replace it.
        Movie movie;
        movie.streamId = 1;
        movie.name = QStringLiteral("Harbor Lights");
        if (page == u"demo download")
            movie = offlineDownloadMovie(records[0]);
        else if (page == u"autre after")
            movie = smallCatalog().at(0);
        // The playlist that is open when the page opens. It is demo only in the first row; the
        // downloads row opens demo's film while autre is already the open playlist.
        credentialProvider(fx.scope())->set(page == u"demo before" ? demo : autre);
        VodDetailOverlayModel model;
        model.setServices(detail);
        model.setMovie(movie);
        // In the first row this changes the playlist under an open page, which must go on acting
        // for demo. In the other rows the same credential is set again.
        credentialProvider(fx.scope())->set(autre);
        QCoreApplication::processEvents();
        // The page reads its sources again, as it does when any of them changes.
        Q_EMIT detail->changed();

        QCOMPARE(model.favorite(), heart);
        QCOMPARE(model.downloadState(), QStringLiteral("completed"));
        QVERIFY(model.playEnabled());
        model.play();
        // Comparing with a list of one checks both that the file is the page's own and that play
        // ran exactly once.
        QCOMPARE(played, QStringList {*ownRecord.localPath});
        model.removeDownload();
        QCOMPARE(removed, QStringList {ownRecord.innerKey()});

        model.sections()->reportSourcesVisible(1.0);
        QList<std::int64_t> listed;
        // The sources are not ready at once, so this polls until the lookup for the page's own
        // identity yields a result. The signal after it makes the model read that result.
        QTRY_VERIFY(detail->alternativeSources(
            TitleIdentity {own == u"demo" ? demoId : autreId, TitleKind::movie, 1}, std::nullopt));
        Q_EMIT detail->changed();
        for (const AlternativeSource &source : model.sections()->alternativeSources())
            listed.append(source.movie.streamId);
        QCOMPARE(listed, sources);

        // The heart's toggle writes the page's own favourite only.
        const bool demoBefore = favorites->isFavorite({demoId, TitleKind::movie, 1});
        const bool autreBefore = favorites->isFavorite({autreId, TitleKind::movie, 1});
        model.toggleFavorite();
        // The write finishes later, so the heart is polled. Once it has flipped, the two stored
        // favourites can be compared.
        QTRY_COMPARE(model.favorite(), !heart);
        // Only the entry of the page's own playlist may flip. For a demo page, demo's goes from
        // true to false and autre's stays false.
        QCOMPARE(favorites->isFavorite({demoId, TitleKind::movie, 1}), own == u"demo" ? !demoBefore : demoBefore);
        QCOMPARE(favorites->isFavorite({autreId, TitleKind::movie, 1}), own == u"autre" ? !autreBefore : autreBefore);

        // Autre's Favourites pill lists autre's favourites only.
        selectedVodCategoryProvider(fx.scope())->set(vod_pill::favorites);
        const QList<Movie> pillMovies = fx.valueOf(vodStreamsProvider(fx.scope()));
        QVERIFY2(matches(pillMovies, pill), qPrintable(idsText(pillMovies) + QStringLiteral(" vs ") + pill));
    }

    void downloadsKey_data()
    {
        QTest::addColumn<QString>("records");
        QTest::addColumn<QString>("key");

        QTest::addRow("none") << ""
                              << "";
        QTest::addRow("record order") << "12:completed:/a,7:downloading,40:queued"
                                      << "12,7,40";
        // 7 appears twice and keeps its first place, so the later completed record neither moves
        // it nor adds it again.
        QTest::addRow("first occurrence wins") << "7:queued,12:downloading,7:completed:/a"
                                               << "7,12";
        QTest::addRow("failed and cancelled left out") << "1:failed,2:cancelled,3:queued"
                                                       << "3";
        // Record 4 has no path and record 5 an empty one. Neither has a file to play, so both are
        // left out.
        QTest::addRow("completed without a file left out") << "4:completed,5:completed:"
                                                           << "";
        QTest::addRow("series records left out") << "s9:downloading,8:downloading"
                                                 << "8";
    }
    void downloadsKey()
    {
        QFETCH(QString, records);
        QFETCH(QString, key);
        QCOMPARE(_visibleVodDownloadIdsKey(recordsFrom(records)), key);
    }

    void decodesKeysSkippingJunk_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<std::int64_t>>("ids");
        QTest::addRow("empty") << "" << QList<std::int64_t> {};
        QTest::addRow("in order") << "12,7,40" << QList<std::int64_t> {12, 7, 40};
        // A piece counts only if all of it is a number: "x", the empty piece and "7a" are skipped,
        // and "7a" is not read as 7.
        QTest::addRow("junk pieces") << "12,x,,7a,40" << QList<std::int64_t> {12, 40};
    }
    void decodesKeysSkippingJunk()
    {
        QFETCH(QString, text);
        QFETCH(QList<std::int64_t>, ids);
        QCOMPARE(_decodeDownloadIdsKey(text), ids);
    }

    void favoriteMovieIds_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QList<std::int64_t>>("ids");
        QTest::addRow("movie keys") << QStringList {"vod_3", "vod_10"} << QList<std::int64_t> {3, 10};
        // Only "vod_6" passes. The prefix is case-sensitive, so "VOD_7" is out, and the rest must
        // be a whole number, so "vod_8.5" does not become 8.
        QTest::addRow("other types and odd remainders") << QStringList {"vod_x", "vod_", "live_4", "series_5", "vod_6",
            "VOD_7", "vod_8.5"} << QList<std::int64_t> {6};
    }
    void favoriteMovieIds()
    {
        QFETCH(QStringList, keys);
        QFETCH(QList<std::int64_t>, ids);
        // The function takes and returns sets, so the order of the keys does not matter and the
        // comparison is made on sets.
        const QSet<std::int64_t> got = _favoriteVodIds(QSet<QString>(keys.cbegin(), keys.cend()));
        QCOMPARE(got, QSet<std::int64_t>(ids.cbegin(), ids.cend()));
    }

    // 699 movies are grouped on the calling thread, 700 behind the gate; same primaries.
    void groupingThreshold_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("gated");
        QTest::addRow("699 inline") << 699 << false;
        QTest::addRow("700 gated") << 700 << true;
    }
    void groupingThreshold()
    {
        QFETCH(int, count);
        QFETCH(bool, gated);
        const QList<Movie> movies = distinctMovies(count, 1, 3); // every third title repeats
        CatalogProfilePreferences preferences;
        // Set up before the task runs, so that the gate's log lines are caught from the start.
        LogCapture log({QByteArrayLiteral("orvanel.gate")});
        auto result = runTask(_canonicalMoviesForCategory(movies, preferences), 20000);
        QVERIFY(result.ok());
        // The direct grouping call gives the expected result, so both sides of the threshold are
        // held to the same primaries in the same order.
        QCOMPARE(movieIds(*result.value), movieIds(canonicalMovies(movies, preferences)));
        // Makes sure that something was really grouped. With no repeated titles, the comparison
        // above would hold even if grouping did nothing.
        QVERIFY(result.value->size() < movies.size());
        // The gate's log line is the only visible sign of which way was taken: it must appear at
        // 700 movies and be missing at 699.
        QCOMPARE(log.count(QStringLiteral("canonical_movies_category")) > 0, gated);
    }

    void categoriesInTheSavedOrder()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        const auto category = [](const char *id) {
            Category c;
            c.categoryId = QString::fromLatin1(id);
            c.categoryName = QStringLiteral("Category ") + c.categoryId;
            return c;
        };
        QVERIFY(runTask(fx.cache().saveCachedVodCategories({category("a"), category("b"), category("c")}, kViewProfile))
                    .ok());
        fx.hide(CategoryKind::vod, {QStringLiteral("b")});
        CategoryListProvider *categories = vodCategoriesProvider(fx.scope());
        const auto ids = [&] {
            QStringList out;
            for (const Category &c : fx.valueOf(categories))
                out.append(c.categoryId);
            return out;
        };
        QCOMPARE(ids(), (QStringList {"a", "b", "c"})); // hidden ones stay
        QVERIFY(runTask(vodCategoryOrderIdsProvider(fx.scope())->setOrder({QStringLiteral("c")})).ok());
        // The saved order names only "c", which moves to the front. "a" and "b" are not in it and
        // follow in their former order. The change arrives later, hence the polling.
        QTRY_COMPARE(ids(), (QStringList {"c", "a", "b"}));
    }

    void movieInfoNeedsAnXtreamService()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        XtreamStandIn standIn;
        QVERIFY(standIn.listen());
        const qint64 id = standIn.catalog().movies.first().id;

        // With no credential the provider still finishes, with a value that is an empty optional.
        // It neither fails nor stays loading, and the panel gets no request.
        auto result = runTask(awaitProviderValue(vodInfoProvider(fx.scope(), id)));
        QVERIFY(result.ok());
        QVERIFY(!result.value->has_value());
        QCOMPARE(standIn.actionCount(QStringLiteral("get_vod_info")), 0);

        // A credential rebuilds the service and with it the provider.
        credentialProvider(fx.scope())
            ->set(Credential::fromXtreamInput(standIn.serverUrl(), standIn.username(), standIn.password()));
        // The provider is looked up on each poll, because the credential replaces it and a pointer
        // kept from before would be the wrong one. value_or covers the time before the first
        // value, and has_value then asks for actual details.
        QTRY_VERIFY(!vodInfoProvider(fx.scope(), id)->isLoading()
            && vodInfoProvider(fx.scope(), id)->value().value_or(std::nullopt).has_value());
        QCOMPARE(standIn.actionCount(QStringLiteral("get_vod_info")), 1);
    }

    // Details asked of one playlist are not asked again of the next one: the same id may be
    // another title there. A reader after the change asks the new playlist afresh.
    void detailsAreNotAskedAgainOfTheNextPlaylist_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addRow("film") << "get_vod_info";
        QTest::addRow("show") << "get_series_info";
    }
    void detailsAreNotAskedAgainOfTheNextPlaylist()
    {
        QFETCH(QString, action);
        const bool film = action == u"get_vod_info";
        TwoPlaylists playlists;
        QVERIFY(playlists.open());
        // The id comes from the first playlist, and the next one uses the same ids, so a request
        // repeated there would be answered and would show in its count.
        const qint64 id
            = film ? playlists.first.catalog().movies.first().id : playlists.first.catalog().series.first().id;
        playlists.use(playlists.first);
        // Held as a QPointer because the change of playlist may free the provider. It then turns
        // null and does not dangle.
        const QPointer<ProviderBase> read = playlists.details(film, id);
        QTRY_VERIFY(!read->isLoading() && read->holdsValue());
        QCOMPARE(playlists.first.actionCount(action), 1);

        playlists.use(playlists.next);
        // Leaves time for an unwanted request to reach the next panel, since the count below must
        // still be zero afterwards.
        CatalogViewFixture::settle(300);
        QCOMPARE(playlists.next.actionCount(action), 0);
        ProviderBase *again = playlists.details(film, id);
        // A new object is needed here: the former provider holds the first playlist's answer,
        // which may describe another title.
        QVERIFY(again != read);
        QTRY_VERIFY(!again->isLoading());
        QCOMPARE(playlists.next.actionCount(action), 1);
    }

    // Poster jobs of the first playlist's cards wait behind the two-slot enrichment gate while
    // the playlist changes: those let through afterwards are dropped, never asked of the next
    // playlist (whose same ids name other films).
    void posterJobsQueuedBeforeAChangeAreDropped()
    {
        TwoPlaylists playlists;
        QVERIFY(playlists.open());
        installVodInfoDetailSources(playlists.scope());
        playlists.use(playlists.first);
        // The first two jobs hold both slots while their answers are slow.
        playlists.first.setFault(QStringLiteral("action:get_vod_info"), FaultSwitch::delayed(400));
        std::vector<QCoro::Task<std::optional<QString>>> posters;
        // Four jobs against two slots: the first two go to the panel and the other two wait.
        for (const CatalogEntry &entry : playlists.first.catalog().movies.mid(0, 4)) {
            Movie movie;
            movie.streamId = entry.id;
            movie.name = entry.name;
            posters.push_back(providerMoviePosterOf(QPointer<Scope>(&playlists.scope()), movie));
        }
        // The playlist may change only once two jobs are really waiting. Otherwise the test would
        // not cover jobs let through after the change.
        QTRY_COMPARE(EnrichmentConcurrency::waiting(), 2);

        playlists.use(playlists.next);
        // Each job must come to an end, but what it returns is not checked. A dropped job has to
        // finish as well, or its caller would wait for good.
        for (QCoro::Task<std::optional<QString>> &poster : posters)
            QVERIFY(runTask(std::move(poster)).finished);
        // The gate is shared by the whole process, so a slot not given back would hold up later
        // jobs too.
        QCOMPARE(EnrichmentConcurrency::running(), 0);
        CatalogViewFixture::settle(100);
        QCOMPARE(TwoPlaylists::detailRequests(playlists.next), QStringList {});
        // Only the two jobs that held slots before the change ever asked the first panel. The two
        // that waited asked neither panel.
        QCOMPARE(playlists.first.actionCount(QStringLiteral("get_vod_info")), 2);
    }

    // A load in flight when the playlist changes is not asked again of the next playlist: its
    // failure is not retried there (the retry would read the new playlist's service).
    void aLoadInFlightIsNotRetriedOnTheNextPlaylist_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addRow("film") << "get_vod_info";
        QTest::addRow("show") << "get_series_info";
    }
    void aLoadInFlightIsNotRetriedOnTheNextPlaylist()
    {
        QFETCH(QString, action);
        const bool film = action == u"get_vod_info";
        TwoPlaylists playlists;
        QVERIFY(playlists.open());
        const qint64 id
            = film ? playlists.first.catalog().movies.first().id : playlists.first.catalog().series.first().id;
        playlists.use(playlists.first);
        // The failure is sent 300 ms late, so the request is still open when the playlist changes
        // and the error arrives only afterwards.
        FaultSwitch failing = FaultSwitch::withStatus(503);
        failing.delayMs = 300;
        playlists.first.setFault(QStringLiteral("action:") + action, failing);
        const QPointer<ProviderBase> read = playlists.details(film, id);
        // Waits until the first panel has the request, so that the load is in flight at the change
        // and not merely planned.
        QTRY_COMPARE(playlists.first.actionCount(action), 1);

        playlists.use(playlists.next);
        // Past the retries of the application's policy (0.2 s, then 0.4 s).
        CatalogViewFixture::settle(1500);
        QCOMPARE(TwoPlaylists::detailRequests(playlists.next), QStringList {});
        // Either outcome is right: the provider is already freed, or it still exists but has
        // stopped loading.
        QVERIFY(!read || !read->isLoading());
    }

    // The providers a change let go of are freed once idle: at once when settled, after their
    // load when loading (a reader awaiting it gets its answer first). A detail page reads through
    // the detail services, which look each provider up again, so it never reads a freed one.
    void detailsLetGoOfAreFreedOnceIdle_data()
    {
        QTest::addColumn<bool>("film");
        QTest::addColumn<bool>("loadingAtTheChange");
        QTest::addColumn<bool>("profileSwitch"); // else the next playlist opens
        QTest::addRow("film, settled") << true << false << false;
        QTest::addRow("show, settled") << false << false << false;
        QTest::addRow("film, loading") << true << true << false;
        QTest::addRow("show, loading") << false << true << false;
        // The credential stays the same here and only the active profile changes. That too has to
        // let go of the old providers.
        QTest::addRow("film, settled, another profile on the same playlist") << true << false << true;
        QTest::addRow("show, loading, another profile on the same playlist") << false << true << true;
    }
    void detailsLetGoOfAreFreedOnceIdle()
    {
        QFETCH(bool, film);
        QFETCH(bool, loadingAtTheChange);
        QFETCH(bool, profileSwitch);
        TwoPlaylists playlists;
        QVERIFY(playlists.open());
        const QString action = film ? QStringLiteral("get_vod_info") : QStringLiteral("get_series_info");
        const qint64 id
            = film ? playlists.first.catalog().movies.first().id : playlists.first.catalog().series.first().id;
        // No owner is passed, so the unique_ptr frees the services. It is declared after playlists
        // and is therefore destroyed before the scope it was made from.
        std::unique_ptr<DetailServices> detail(createDetailServices(playlists.scope(), nullptr, nullptr));
        playlists.use(playlists.first);
        if (loadingAtTheChange)
            playlists.first.setFault(QStringLiteral("action:") + action, FaultSwitch::delayed(400));
        const QPointer<ProviderBase> read = playlists.details(film, id);
        if (film)
            detail->vodInfo(id); // the page watches it through the services
        std::optional<TaskResult<bool>> awaited;
        if (loadingAtTheChange) {
            QTRY_COMPARE(playlists.first.actionCount(action), 1);
        } else {
            QTRY_VERIFY(!read->isLoading() && read->holdsValue());
        }
        // A reader awaiting the old provider, as the card menu does.
        auto awaiting = [](QPointer<ProviderBase> provider) -> QCoro::Task<bool> {
            // The pointer is checked again after each wake-up, because the provider may be freed
            // while the reader is suspended. It is a by-value parameter, so it lives in the
            // coroutine and outlasts the lambda, which captures nothing.
            while (provider && provider->isLoading()) {
                SignalWait changed = nextSignal(provider.data(), &ProviderBase::changed);
                co_await changed;
            }
            co_return provider && provider->holdsValue();
        }(read);

        if (profileSwitch)
            activeProfileIdProvider(playlists.scope())->activate(QStringLiteral("p2"), playlists.fx.storage());
        else
            playlists.use(playlists.next);
        // Checked right after the change, before events run: the old provider must still exist,
        // since readers may be holding it at this moment.
        QVERIFY(playlists.scope().findChildren<ProviderBase *>().contains(read.data()));
        const TaskResult<bool> answer = runTask(std::move(awaiting));
        QVERIFY(answer.ok());
        // A settled provider gave its answer before the change. For a loading one, the load has to
        // finish and wake the reader before the provider is freed.
        QCOMPARE(*answer.value, true); // the first playlist's answer reached the reader
        // The QPointer turns null when the object is deleted, which happens only once events run
        // and any load is over.
        QTRY_VERIFY_WITH_TIMEOUT(read.isNull(), 2000);
        playlists.first.clearFaults();
        // The first call finds a provider that has only just begun to load, so no details are
        // there yet. Getting some here would mean that the old answer was reused.
        if (film)
            QVERIFY(!detail->vodInfo(id).has_value()); // a new provider, not the former one's answer
        ProviderBase *again = playlists.details(film, id);
        QTRY_VERIFY(!again->isLoading() && again->holdsValue());
    }

    void refreshSlotsComputeAgain()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        fx.writeItems(catalog_kind::movies, smallCatalog());
        selectedVodCategoryProvider(fx.scope())->set(QStringLiteral("1"));
        MovieListProvider *streams = vodStreamsProvider(fx.scope());
        // There is no shard yet, so this first list comes from the full catalog. It has to be
        // computed now, or the refresh below would have nothing old to replace.
        QVERIFY(matches(fx.valueOf(streams), QStringLiteral("1|2,4")));
        // Id 20 is in the shard only, so it can appear in the list only if the shard was read
        // after the refresh.
        writeShard(fx, QStringLiteral("1"), {movieIn(20, QStringLiteral("Golf Lines"), QStringLiteral("1")).toJson()});
        // The provider already holds a computed list for category 1. This call makes it compute
        // again, although neither the selection nor the playlist has changed.
        invalidateVodCatalogProviders(fx.scope());
        QVERIFY(matches(fx.valueOf(streams), QStringLiteral("20")));
    }
};

// Supplies main() with the application object whose event loop the polling and the coroutines
// need. The generated moc file is included because the Q_OBJECT class is defined in a source file
// and not in a header.
QTEST_MAIN(TestVodCatalogProviders)
#include "tst_vod_catalog_providers.moc"
