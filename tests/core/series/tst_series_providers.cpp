// The series catalog providers over small catalogs on disk: the pill's list (shard first, an
// empty shard meaning empty, favourites, downloads by status, raw or grouped), the grouping
// threshold, the categories in the saved order, and a series' details from the M3U shard, the
// provider stand-in (with its faults) or the completed downloads.

#include "catalog_generator.h"
#include "catalog_view_fixture.h"
#include "xtream_stand_in.h"

#include "catalog_fixture_files.h"
#include "core/api/xtream_service.h"
#include "core/catalog/grouping/canonical_groups.h"
#include "core/catalog_providers/selected_catalog_providers.h"
#include "core/models/credential.h"
#include "core/models/credential_notifier.h"
#include "core/models/playlist_identity.h"
#include "core/preferences/favorites_notifier.h"
#include "core/refresh/m3u_refresh.h"
#include "core/series/series_providers.h"
#include "core/storage/catalog_cache/catalog_cache.h"
#include "core/storage/catalog_disk/catalog_pass.h"

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// The downloads notifier once its own first read of the stored records is done (it starts on the
// next turn of the loop and says nothing when it finds none), so a state the test sets is not
// replaced by that read.
OfflineDownloadsNotifier *settledDownloads(Scope &scope)
{
    OfflineDownloadsNotifier *downloads = offlineDownloadsProvider(scope);
    // qWait() keeps the event loop running, which the first read needs to finish. The length is
    // fixed because an empty read gives no signal to wait for.
    QTest::qWait(300);
    return downloads;
}

// Stands for "no pill selected" in data rows, whose text column cannot hold an absent value.
// seriesOfThePill() turns it back into nullopt.
const QString kNone = QStringLiteral("<none>");

// 1 and 2 are two copies of one title; 3 and 5 sit in category 2.
QList<Series> smallCatalog()
{
    // Category 1 therefore holds 1, 2 and 4. Grouped, that reads "1|2,4" in the expectations
    // below; with raw sources it reads "1,2,4".
    return {seriesIn(1, QStringLiteral("Alpha Mission"), QStringLiteral("1")),
        seriesIn(2, QStringLiteral("Alpha Mission"), QStringLiteral("1")),
        seriesIn(3, QStringLiteral("Bravo Harbour"), QStringLiteral("2")),
        seriesIn(4, QStringLiteral("Charlie Garden"), QStringLiteral("1")),
        seriesIn(5, QStringLiteral("Delta Winter"), QStringLiteral("2"))};
}

// `count` series, ids from 1; every third title repeats the one before it.
QList<Series> manySeries(int count)
{
    QList<Series> out;
    // Index 3 takes the title of index 2, so ids 3 and 4 form a pair, then 6 and 7, and so on. The
    // i > 0 test keeps index 0 from asking for title -1.
    for (int i = 0; i < count; ++i)
        out.append(seriesIn(i + 1, distinctTitle(i > 0 && i % 3 == 0 ? i - 1 : i)));
    return out;
}

OfflineDownloadRecord episodeRecord(std::int64_t episodeId, std::optional<std::int64_t> seriesId, const QString &status,
    const QString &title = QStringLiteral("Show - Episode"))
{
    OfflineDownloadRecord record;
    record.contentKind = QStringLiteral("series_episode");
    record.streamId = episodeId;
    record.seriesId = seriesId;
    record.status = status;
    record.title = title;
    // Only a completed record gets a path, for example /downloads/77.mp4 for episode 77. No file
    // is created there. Tests that need a completed record without a file clear the path
    // afterwards.
    if (status == QLatin1String("completed"))
        record.localPath = QStringLiteral("/downloads/%1.mp4").arg(episodeId);
    return record;
}

// An episode download of the series under `playlist` ("" names none), titled "<show> - E<id>".
OfflineDownloadRecord stamped(std::int64_t episodeId, std::int64_t seriesId, const QString &playlist,
    const QString &show, const QString &status = QStringLiteral("completed"))
{
    OfflineDownloadRecord record
        = episodeRecord(episodeId, seriesId, status, show + QStringLiteral(" - E%1").arg(episodeId));
    // With an empty text the field stays unset, which is how a record that names no playlist
    // looks. An empty identity would be a value of its own.
    if (!playlist.isEmpty())
        record.playlistIdentity = playlist;
    return record;
}

// Two playlists whose ids collide, and downloads of both under the series id 301: the open
// playlist's "Glass Valley" (episodes 77 and 300), the other playlist's "Paper Moons" (512 and 600),
// and one record written before downloads named their playlist (900).
QList<OfflineDownloadRecord> twoPlaylistsDownloads(const QString &open, const QString &other)
{
    // The episode ids are deliberately not ascending (512, 77, 600, 300, 900), so an answer of 77,
    // 300, 900 shows that the details are sorted by id as well as picked by playlist.
    return {stamped(512, 301, other, QStringLiteral("Paper Moons")),
        stamped(77, 301, open, QStringLiteral("Glass Valley")), stamped(600, 301, other, QStringLiteral("Paper Moons")),
        stamped(300, 301, open, QStringLiteral("Glass Valley")),
        stamped(900, 301, QString(), QStringLiteral("Glass Valley"))};
}

// Seasons are flattened into one list. Absent details and details without episodes both give an
// empty list here, so a test that cares about the difference must look at the optional itself.
QStringList episodeIds(const std::optional<SeriesInfo> &info)
{
    QStringList ids;
    if (info) {
        for (const Season &season : info->seasons) {
            for (const Episode &episode : season.episodes)
                ids.append(episode.id);
        }
    }
    return ids;
}

// "id@playlist:name" per series ("id:name" without a playlist).
QString showsText(const QList<Series> &series, const QList<OfflineDownloadRecord> &records, const QString &open)
{
    QStringList out;
    for (const Series &s : series) {
        // A listed series does not say whose it is, so its playlist is worked out from the records
        // and the open playlist. Two entries with id 300 can then be told apart as 300@A and
        // 300@B.
        const TitleIdentity show = shownSeriesIdentity(s, records, open);
        // The playlist and the name go in through a single arg() call, so a percent sign in the
        // first cannot be taken for the placeholder of the second.
        out.append(QStringLiteral("%1%2:%3")
                       .arg(s.seriesId)
                       .arg(show.hasPlaylist() ? u'@' + *show.playlist : QString(), s.name));
    }
    return out.join(u',');
}

// "series:status[:nofile]" per record.
QList<OfflineDownloadRecord> recordsFrom(const QString &spec)
{
    // "4:completed:nofile" becomes a completed episode of series 4, "Charlie Garden", whose path
    // is then cleared. An empty text gives no records.
    QList<OfflineDownloadRecord> records;
    // Counted up before use, so the first record is episode 901. Each record gets its own episode
    // id, away from the series ids used in the specs.
    std::int64_t episode = 900;
    for (const QString &part : spec.split(u',', Qt::SkipEmptyParts)) {
        const QStringList fields = part.split(u':');
        // Named as a download names an episode of the catalog's series (no playlist recorded).
        QString name = QStringLiteral("Show");
        // The title starts with the catalog's name for the series, so the download and the catalog
        // agree on the show. Ids the catalog lacks, such as 77 or 99, keep the name "Show".
        for (const Series &series : smallCatalog()) {
            if (series.seriesId == fields[0].toLongLong())
                name = series.name;
        }
        OfflineDownloadRecord record
            = episodeRecord(++episode, fields[0].toLongLong(), fields[1], name + QStringLiteral(" - Episode"));
        // value(2) gives an empty text when the third field is missing, so short specs such as
        // "3:failed" need no length check.
        if (fields.value(2) == QLatin1String("nofile"))
            record.localPath = QString();
        // Makes it a movie record: another kind and no series id. The spec's 4 in
        // "4:completed:vod" then only picks the title.
        if (fields.value(2) == QLatin1String("vod")) {
            record.contentKind = QStringLiteral("vod");
            record.seriesId.reset();
        }
        records.append(record);
    }
    return records;
}

// "1|2,4": position by position, the ids allowed there (a group's primary is either copy).
bool matches(const QList<Series> &series, const QString &expected)
{
    const QStringList positions = expected.split(u',', Qt::SkipEmptyParts);
    // The lengths must agree before positions are compared, so an extra series fails too. "1|2,4"
    // accepts the ids 1,4 or 2,4, but not 4,1. An empty expectation has no positions and matches
    // only an empty list.
    if (positions.size() != series.size())
        return false;
    for (qsizetype i = 0; i < positions.size(); ++i) {
        if (!positions[i].split(u'|').contains(QString::number(series[i].seriesId)))
            return false;
    }
    return true;
}

// Text for failure messages, as matches() itself only answers yes or no.
QString idsText(const QList<Series> &series)
{
    QStringList ids;
    for (const Series &s : series)
        ids.append(QString::number(s.seriesId));
    return ids.join(u',');
}

void writeShard(CatalogViewFixture &fx, const QString &kind, const QString &id, const QList<QByteArray> &lines)
{
    const QString path = CatalogFixtureFiles::of(fx.store(), kViewProfile).shardPath(kind, id);
    // The shard's folder may not exist yet in a fresh store. With no lines the file is still
    // written, and that existing but empty shard is a different case from a missing one.
    QDir().mkpath(QFileInfo(path).absolutePath());
    CatalogViewFixture::writeFile(path, lines);
}

// "1:1200,1201|2:3011,3012": each season's number and its episode ids; an error as
// "error:<message>" or "status:<http status>".
QString describe(const TaskResult<SeriesInfo> &result)
{
    // Asked first, because an unfinished task has neither an error nor a value to describe.
    if (!result.finished)
        return QStringLiteral("unfinished");
    if (result.error) {
        // An exception_ptr does not reveal its type, so it is thrown again here to reach the HTTP
        // status and message of an AppException.
        try {
            std::rethrow_exception(result.error);
        } catch (const AppException &error) {
            // The status comes before the message, so the expectations do not depend on the
            // wording of a server failure.
            if (error.httpStatus())
                return QStringLiteral("status:%1").arg(*error.httpStatus());
            return QStringLiteral("error:") + error.message();
        } catch (...) {
            return QStringLiteral("error:") + result.errorText();
        }
    }
    // Details without seasons end as an empty text, which is what the "no episodes" and "a blank
    // answer" rows of seriesInfo_data() expect.
    QStringList seasons;
    for (const Season &season : result.value->seasons) {
        QStringList ids;
        for (const Episode &episode : season.episodes)
            ids.append(episode.id);
        seasons.append(QString::number(season.seasonNumber) + u':' + ids.join(u','));
    }
    return seasons.join(u'|');
}

TaskResult<SeriesInfo> loadInfo(Scope &scope, std::int64_t seriesId)
{
    return runTask(awaitProviderValue(seriesInfoProvider(scope, seriesId)), 10000);
}

} // namespace

// Tests that need a catalog open their own CatalogViewFixture, so selections, credentials and
// stored files do not pass from one test or data row to the next.
class TestSeriesProviders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void seriesOfThePill_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<bool>("showRaw");
        // An empty text means no shard file, "empty" a file without lines, and "bad" a file whose
        // second line is cut. Anything else lists the ids to write, in file order. The shard is
        // always that of category 1.
        QTest::addColumn<QString>("shard");
        QTest::addColumn<QStringList>("favorites");
        QTest::addColumn<QString>("downloads");
        QTest::addColumn<QString>("hidden");
        // In the notation of matches(): a comma separates positions, a bar the ids allowed at one
        // position.
        QTest::addColumn<QString>("expected");

        const QStringList none;
        // Without a selection all categories are listed together, and the two copies of "Alpha
        // Mission" take a single place.
        QTest::addRow("discovery: the selected view") << kNone << false << "" << none << ""
                                                      << ""
                                                      << "1|2,3,4,5";
        QTest::addRow("discovery, raw sources") << kNone << true << "" << none << ""
                                                << ""
                                                << "1,2,3,4,5";
        // Category 1 has no shard, so its series are filtered out of the raw catalog, giving 1, 2
        // and 4, and then the copies 1 and 2 are grouped.
        QTest::addRow("missing shard: raw filtered, grouped") << "1" << false << "" << none << ""
                                                              << ""
                                                              << "1|2,4";
        QTest::addRow("missing shard, raw sources") << "1" << true << "" << none << ""
                                                    << ""
                                                    << "1,2,4";
        // These ids exist only in the shard, so the answer cannot have come from the catalog. 11
        // before 10 shows that the file's order is kept, not the order of ids.
        QTest::addRow("shard hit in file order") << "1" << false << "11,10" << none << ""
                                                 << ""
                                                 << "11,10";
        QTest::addRow("shard with copies, raw sources") << "1" << true << "10,10b" << none << ""
                                                        << ""
                                                        << "10,12";
        QTest::addRow("shard with copies, grouped") << "1" << false << "10,10b" << none << ""
                                                    << ""
                                                    << "10|12";
        // The catalog does hold three series of category 1, so falling back to it here would show.
        // An empty shard is an answer, not a miss.
        QTest::addRow("empty shard is an empty category") << "1" << false << "empty" << none << ""
                                                          << ""
                                                          << "";
        // The first line of the shard, series 10, can be read, yet it is not listed: one bad line
        // discards the shard and the catalog answers in its place.
        QTest::addRow("broken shard falls back") << "1" << false << "bad" << none << ""
                                                 << ""
                                                 << "1|2,4";
        QTest::addRow("no favourites") << series_pill::favorites << false << "" << none << ""
                                       << ""
                                       << "";
        // 4 was marked before 3, but the catalog's order wins. The movie 1 and the channel 2 share
        // their numbers with two series, so the kind must be compared as well as the id.
        QTest::addRow("favourites in catalog order")
            << series_pill::favorites << false << "" << QStringList {"series:4", "series:3", "vod:1", "live:2"} << ""
            << ""
            << "3,4";
        QTest::addRow("favourite copies, grouped")
            << series_pill::favorites << false << "" << QStringList {"series:1", "series:2"} << ""
            << ""
            << "1|2";
        // Both copies were marked one by one, so with raw sources each keeps its own place.
        QTest::addRow("favourite copies, raw sources")
            << series_pill::favorites << true << "" << QStringList {"series:1", "series:2"} << ""
            << ""
            << "1,2";
        // Series 3 sits in category 2, which is hidden here; series 4 in category 1 stays.
        QTest::addRow("a hidden category's favourite is left out")
            << series_pill::favorites << false << "" << QStringList {"series:3", "series:4"} << ""
            << "2"
            << "4";
        // Queued, downloading and completed count, failed and cancelled do not, so 1 and 2 drop
        // out. 99 is unfinished and unknown to the catalog, so it has nothing to be shown from.
        QTest::addRow("downloads by status, in catalog order")
            << series_pill::downloaded << false << "" << none
            << "5:queued,3:downloading,4:completed,1:failed,2:cancelled,99:downloading"
            << ""
            << "3,4,5";
        // The record says completed but has no path, so there is nothing to play and the series is
        // not listed.
        QTest::addRow("completed without a file does not count")
            << series_pill::downloaded << false << "" << none << "4:completed:nofile,3:failed"
            << ""
            << "";
        QTest::addRow("movie downloads do not count")
            << series_pill::downloaded << false << "" << none << "4:completed:vod"
            << ""
            << "";
        // The records name different copies of one title, which still take one place in the list.
        QTest::addRow("downloaded copies, grouped")
            << series_pill::downloaded << false << "" << none << "2:queued,1:downloading"
            << ""
            << "1|2";
        // Finished episodes play from their files: their series stays listed when the catalog
        // lost it, after the catalog's own; an unfinished one needs the catalog.
        QTest::addRow("completed episodes of a series the catalog lacks")
            << series_pill::downloaded << false << "" << none << "77:completed,3:downloading,99:queued,98:failed"
            << ""
            << "3,77";
    }
    void seriesOfThePill()
    {
        QFETCH(QString, selection);
        QFETCH(bool, showRaw);
        QFETCH(QString, shard);
        QFETCH(QStringList, favorites);
        QFETCH(QString, downloads);
        QFETCH(QString, hidden);
        QFETCH(QString, expected);

        CatalogViewFixture fx;
        QVERIFY(fx.open());
        // The preferences and files are all in place before the list provider is first read below,
        // so its first value already reflects the whole row.
        fx.setShowRaw(showRaw);
        if (!hidden.isEmpty())
            fx.hide(CategoryKind::series, {hidden});
        fx.writeItems(catalog_kind::series, smallCatalog());
        // An existing file with no lines, unlike the row with an empty shard column, for which no
        // file is written at all.
        if (shard == QLatin1String("empty")) {
            writeShard(fx, catalog_kind::series, QStringLiteral("1"), {});
        } else if (shard == QLatin1String("bad")) {
            writeShard(fx, catalog_kind::series, QStringLiteral("1"),
                {seriesIn(10, QStringLiteral("Echo Valley")).toJson(), QByteArray("{\"series_id\": 11, \"name\": ")});
        } else if (!shard.isEmpty()) {
            QList<QByteArray> lines;
            for (const QString &id : shard.split(u',')) {
                // "10b" is another copy of 10's title, with id 12.
                const bool copy = id.endsWith(u'b');
                // The copy is tested first because "10b" does not convert: toLongLong() would give
                // 0.
                const std::int64_t seriesId = copy ? 12 : id.toLongLong();
                // Ids 10 and 12 share "Echo Valley" and so can be grouped; 11 has a title of its
                // own.
                const QString title = seriesId == 11 ? QStringLiteral("Foxtrot Night") : QStringLiteral("Echo Valley");
                lines.append(seriesIn(seriesId, title).toJson());
            }
            writeShard(fx, catalog_kind::series, QStringLiteral("1"), lines);
        }
        for (const QString &favorite : favorites) {
            const QStringList parts = favorite.split(u':');
            // Any word other than "live" and "series" counts as a movie, which is how the "vod:1"
            // favourite gets its kind.
            const TitleKind kind = parts[0] == u"live" ? TitleKind::live
                : parts[0] == u"series"                ? TitleKind::series
                                                       : TitleKind::movie;
            QVERIFY(
                runTask(favoritesProvider(fx.scope())->setFavorite({std::nullopt, kind, parts[1].toLongLong()}, true))
                    .ok());
        }
        // The downloads are set once the notifier's own first read is over, since that read could
        // otherwise replace them with the empty stored state.
        settledDownloads(fx.scope())->setState(recordsFrom(downloads));
        selectedSeriesCategoryProvider(fx.scope())->set(selection == kNone ? std::nullopt : std::optional(selection));

        // Waits for the provider's value, which is then compared position by position. The message
        // shows the ids that did come, because matches() cannot say where it failed.
        const QList<Series> series = fx.valueOf(seriesListProvider(fx.scope()));
        QVERIFY2(matches(series, expected), qPrintable(idsText(series) + QStringLiteral(" vs ") + expected));
    }

    // Two playlists reuse series ids: the Favourites pill lists the open playlist's favourites (and
    // those naming no playlist), and follows a change of playlist.
    void favouritesAreTheOpenPlaylists()
    {
        const Credential demo = Credential::fromXtreamInput(
            QStringLiteral("http://panel-a.test"), QStringLiteral("alice"), QStringLiteral("pw"));
        const Credential autre = Credential::fromXtreamInput(
            QStringLiteral("http://panel-b.test"), QStringLiteral("bob"), QStringLiteral("pw"));
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        fx.writeItems(catalog_kind::series, smallCatalog());
        FavoritesNotifier *favorites = favoritesProvider(fx.scope());
        // This favourite names no playlist, so it must show under both. 3 belongs to the first
        // playlist and 5 to the second, which gives "3,4" and then "4,5".
        QVERIFY(runTask(favorites->setFavorite({std::nullopt, TitleKind::series, 4}, true)).ok());
        QVERIFY(runTask(favorites->setFavorite({playlistIdentity(demo), TitleKind::series, 3}, true)).ok());
        QVERIFY(runTask(favorites->setFavorite({playlistIdentity(autre), TitleKind::series, 5}, true)).ok());
        credentialProvider(fx.scope())->set(demo);
        selectedSeriesCategoryProvider(fx.scope())->set(series_pill::favorites);
        // The same provider is kept across the change of credential, so the second check shows
        // that it follows by itself without being asked for again.
        SeriesListProvider *list = seriesListProvider(fx.scope());
        const QList<Series> underDemo = fx.valueOf(list);
        QVERIFY2(matches(underDemo, QStringLiteral("3,4")), qPrintable(idsText(underDemo)));
        credentialProvider(fx.scope())->set(autre);
        // The new list arrives through the event loop, so the check is repeated until it holds.
        // value_or() covers a moment without any value.
        QTRY_VERIFY2(matches(list->value().value_or(QList<Series> {}), QStringLiteral("4,5")),
            qPrintable(idsText(list->value().value_or(QList<Series> {}))));
    }

    // With no playlist (no catalog at all) the series of finished episodes are listed from their
    // records, named and pictured as their details fallback names them.
    void downloadsWithoutACatalog()
    {
        // No items are written to this fixture, so whatever is listed can only come from the
        // download records.
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        // Three shows, one usable. Series 9 is completed and has its file, series 8 is still
        // downloading, and series 7 is completed but loses its path below.
        QList<OfflineDownloadRecord> records = {
            episodeRecord(701, 9, QStringLiteral("completed"), QStringLiteral("Kept Show - Pilot")),
            episodeRecord(702, 8, QStringLiteral("downloading")), episodeRecord(703, 7, QStringLiteral("completed"))};
        records[0].poster = QStringLiteral("http://127.0.0.1:1/p9.png");
        records[2].localPath = QString();
        settledDownloads(fx.scope())->setState(records);
        selectedSeriesCategoryProvider(fx.scope())->set(series_pill::downloaded);
        const QList<Series> series = fx.valueOf(seriesListProvider(fx.scope()));
        QVERIFY2(matches(series, QStringLiteral("9")), qPrintable(idsText(series)));
        // The show's name is the part of the record's title before " - ", so "Kept Show - Pilot"
        // gives "Kept Show".
        QCOMPARE(series.first().name, QStringLiteral("Kept Show"));
        QCOMPARE(series.first().cover, std::optional<QString>(QStringLiteral("http://127.0.0.1:1/p9.png")));
    }

    void followsTheSelectionAndTheDownloads()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        fx.writeItems(catalog_kind::series, smallCatalog());
        SelectedSeriesCategoryNotifier *selected = selectedSeriesCategoryProvider(fx.scope());
        QVERIFY(!selected->state()); // the discovery page at start
        SeriesListProvider *list = seriesListProvider(fx.scope());
        QVERIFY(matches(fx.valueOf(list), QStringLiteral("1|2,3,4,5")));
        // The whole list is the selected view's very list.
        QVERIFY(fx.valueOf(allSeriesListProvider(fx.scope()))
                    .isSharedWith(fx.valueOf(vodSeriesCatalogProvider(fx.scope()))));

        OfflineDownloadsNotifier *downloads = settledDownloads(fx.scope());
        QList<OfflineDownloadRecord> records = recordsFrom(QStringLiteral("3:downloading,4:queued"));
        downloads->setState(records);
        selected->set(series_pill::downloaded);
        QVERIFY(matches(fx.valueOf(list), QStringLiteral("3,4")));
        // The generation tells whether the provider has computed again, which comparing the list
        // cannot show, since a new computation could give the same ids.
        const int generation = list->generation();
        // A progress tick keeps the set of series: nothing is computed again.
        records[0].progress = 0.5;
        downloads->setState(records);
        // Gives a wrongly triggered computation time to run. Compared at once, the generation
        // would look unchanged either way.
        CatalogViewFixture::settle();
        QCOMPARE(list->generation(), generation);
        // Cancelling does change the set of downloaded series, so this time the list has to be
        // computed again and 4 leaves it.
        records[1].status = QStringLiteral("cancelled");
        downloads->setState(records);
        QVERIFY(matches(fx.valueOf(list), QStringLiteral("3")));
    }

    // 699 series are grouped on the calling thread, 700 behind the gate; same primaries.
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
        const QList<Series> series = manySeries(count);
        CatalogProfilePreferences preferences;
        // Starts capturing before the task runs, because the gate's log line is the only sign here
        // of which road the grouping took.
        LogCapture log({QByteArrayLiteral("orvanel.gate")});
        auto result = runTask(_canonicalSeriesForCategory(series, preferences), 20000);
        QVERIFY(result.ok());
        // Grouping the same input directly gives the reference: the threshold may change where the
        // work is done, but not which copy stands for a group.
        QCOMPARE(seriesIds(*result.value), seriesIds(canonicalSeries(series, preferences)));
        // Makes sure something was grouped at all. With 699 series, 232 repeat the title before
        // them; a pass that left the list alone would be caught here.
        QVERIFY(result.value->size() < series.size());
        QCOMPARE(log.count(QStringLiteral("canonical_series_category")) > 0, gated);
    }

    void cooperativeFilterKeepsOrderAndYields()
    {
        // The ids run from 1 to 1600, so the even ones number 800, and their rising order makes a
        // change of order easy to detect.
        const QList<Series> series = manySeries(1600);
        int turns = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&turns] { ++turns; });
        // A timer of 0 ms fires whenever the event loop gets a turn, so counting its ticks counts
        // how often the filter let other work run.
        ticker.start(0);
        auto result = runTask(_filterSeriesCooperatively(series, [](const Series &s) { return s.seriesId % 2 == 0; }));
        QVERIFY(result.ok());
        QCOMPARE(result.value->size(), 800);
        QVERIFY(std::is_sorted(result.value->cbegin(), result.value->cend(),
            [](const Series &a, const Series &b) { return a.seriesId < b.seriesId; }));
        QVERIFY(turns >= 2); // after 750 and 1500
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
        // The categories are stored without an order of their own, so the list first follows the
        // order they were saved in.
        QVERIFY(
            runTask(fx.cache().saveCachedSeriesCategories({category("a"), category("b"), category("c")}, kViewProfile))
                .ok());
        fx.hide(CategoryKind::series, {QStringLiteral("b")});
        SeriesCategoryListProvider *categories = seriesCategoriesProvider(fx.scope());
        const auto ids = [&] {
            QStringList out;
            for (const Category &c : fx.valueOf(categories))
                out.append(c.categoryId);
            return out;
        };
        QCOMPARE(ids(), (QStringList {"a", "b", "c"})); // hidden ones stay
        // Only c is named in the saved order. It moves to the front, and the categories the order
        // does not mention follow as they stood, which gives c, a, b.
        QVERIFY(runTask(seriesCategoryOrderIdsProvider(fx.scope())->setOrder({QStringLiteral("c")})).ok());
        // The helper is called again on each try, so it reads the provider anew until the new
        // order has arrived.
        QTRY_COMPARE(ids(), (QStringList {"c", "a", "b"}));
    }

    void downloadsFallback_data()
    {
        QTest::addColumn<QList<OfflineDownloadRecord>>("records");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("episodes"); // "id:number:title:image"

        // Every record made here is a completed one of series 7, the show that downloadsFallback()
        // asks for.
        const auto record = [](std::int64_t id, const QString &title) {
            return episodeRecord(id, 7, QStringLiteral("completed"), title);
        };
        // The records come as 512, 77, 300 and are sorted by episode id, then numbered 1, 2, 3.
        // Numbers count the episodes at hand and say nothing of their place in the full season.
        QTest::addRow("by id, numbered from 1")
            << QList<OfflineDownloadRecord> {record(512, "Show - C"), record(77, "Show - A"), record(300, "Show - B")}
            << "Show" << QStringList {"77:1:A:", "300:2:B:", "512:3:C:"};
        // " - Pilot" has nothing before the separator, so the name is taken from the second
        // record. Only the first separator splits: "Harbour - Second - Part" gives the show
        // "Harbour" and the episode "Second - Part".
        QTest::addRow("a leading separator gives no name; a later record does")
            << QList<OfflineDownloadRecord> {record(1, " - Pilot"), record(2, "Harbour - Second - Part")} << "Harbour"
            << QStringList {"1:1:Pilot:", "2:2:Second - Part:"};
        // "Plain" names an episode but not the show, which is taken from the second record. "Show
        // - " has nothing after its separator, so the episode keeps the whole title, trimmed to
        // "Show -".
        QTest::addRow("no separator: the whole title, trimmed") << QList<OfflineDownloadRecord> {record(4, "  Plain  "),
            record(5, "Show - ")} << "Show" << QStringList {"4:1:Plain:", "5:2:Show -:"};

        // This record has both a picture address and a local copy, and the copy wins; the other
        // has only the address. They are listed as 9, 8 to show the sorting once more.
        OfflineDownloadRecord local = record(8, "Show - Local");
        local.poster = QStringLiteral("http://img.test/8.jpg");
        local.posterLocalPath = QStringLiteral("/downloads/8.jpg");
        OfflineDownloadRecord remote = record(9, "Show - Remote");
        remote.poster = QStringLiteral("http://img.test/9.jpg");
        QTest::addRow("the local poster copy first") << QList<OfflineDownloadRecord> {
            remote, local} << "Show" << QStringList {"8:1:Local:/downloads/8.jpg", "9:2:Remote:http://img.test/9.jpg"};

        // Each record fails for one reason: the first four by status, the fifth belongs to series
        // 8, the sixth names no series, and the one added below has no file.
        QList<OfflineDownloadRecord> ignored {episodeRecord(1, 7, "queued"), episodeRecord(2, 7, "downloading"),
            episodeRecord(3, 7, "failed"), episodeRecord(4, 7, "cancelled"), episodeRecord(5, 8, "completed"),
            episodeRecord(6, std::nullopt, "completed")};
        OfflineDownloadRecord noFile = episodeRecord(7, 7, "completed");
        noFile.localPath = QString();
        ignored.append(noFile);
        QTest::addRow("nothing usable") << ignored << QString() << QStringList();
    }
    void downloadsFallback()
    {
        QFETCH(QList<OfflineDownloadRecord>, records);
        QFETCH(QString, name);
        QFETCH(QStringList, episodes);
        const std::optional<SeriesInfo> info
            = _downloadedSeriesInfoFallback(records, TitleIdentity {std::nullopt, TitleKind::series, 7});
        // No usable record must mean no details at all. Details with an empty season would open a
        // page with nothing to play.
        if (episodes.isEmpty()) {
            QVERIFY(!info);
            return;
        }
        QVERIFY(info);
        // The id comes from the show that was asked for, the name from the records' titles.
        QCOMPARE(info->series.seriesId, 7);
        QCOMPARE(info->series.name, name);
        // The records carry no season here, so every episode is placed in a single season numbered
        // 1.
        QCOMPARE(info->seasons.size(), 1);
        QCOMPARE(info->seasons[0].seasonNumber, 1);
        QStringList got;
        for (const Episode &episode : info->seasons[0].episodes) {
            QVERIFY(episode.fromDownloads);
            QCOMPARE(episode.season, 1);
            QCOMPARE(episode.containerExtension, QStringLiteral("mp4"));
            // An episode without a picture ends in an empty fourth field, hence the trailing colon
            // in "77:1:A:".
            got.append(QStringLiteral("%1:%2:%3:%4")
                           .arg(episode.id)
                           .arg(episode.episodeNum)
                           .arg(episode.title, episode.image.value_or(QString())));
        }
        QCOMPARE(got, episodes);
    }

    // A show's details from downloads are its own playlist's episodes (and those of records that
    // name none): another playlist's show under the same id is another show.
    void downloadsFallbackOfTheShowsPlaylist_data()
    {
        QTest::addColumn<QString>("playlist");
        QTest::addColumn<QStringList>("episodes");
        // Episode 900 names no playlist, so it appears under A, B and C alike. The stamped ones
        // appear only under their own playlist.
        QTest::addRow("the open playlist's show") << "A" << QStringList {"77", "300", "900"};
        QTest::addRow("the other playlist's show") << "B" << QStringList {"512", "600", "900"};
        QTest::addRow("a playlist with none of them") << "C" << QStringList {"900"};
    }
    void downloadsFallbackOfTheShowsPlaylist()
    {
        QFETCH(QString, playlist);
        const QList<OfflineDownloadRecord> records = twoPlaylistsDownloads(QStringLiteral("A"), QStringLiteral("B"));
        // QTEST compares with the "episodes" column of the current data row.
        QTEST(episodeIds(_downloadedSeriesInfoFallback(records, TitleIdentity {playlist, TitleKind::series, 301})),
            "episodes");
    }

    // Offline, with the panel failing and on an M3U playlist without the show's stored detail,
    // the open playlist's show lists its own downloaded episodes, never the other playlist's of
    // that series id; after a change to the other playlist, that playlist's show lists its own.
    void seriesInfoFallsBackToItsPlaylistsDownloads_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("expected");
        // Three roads with and without a change of playlist make six rows. The road does not alter
        // the expectation; only the open playlist does.
        for (const bool changed : {false, true}) {
            const QString after = changed ? QStringLiteral(", after the change") : QString();
            // Season 1 with the ids sorted. Both lists end in 900, the record that names no
            // playlist.
            const QString expected = changed ? QStringLiteral("1:512,600,900") : QStringLiteral("1:77,300,900");
            QTest::addRow("offline%s", qPrintable(after)) << "dropped" << changed << expected;
            QTest::addRow("panel failing%s", qPrintable(after)) << "500" << changed << expected;
            QTest::addRow("m3u without its detail%s", qPrintable(after)) << "m3u" << changed << expected;
        }
    }
    void seriesInfoFallsBackToItsPlaylistsDownloads()
    {
        QFETCH(QString, road);
        QFETCH(bool, changed);
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        XtreamStandIn standIn;
        QVERIFY(standIn.listen());
        const QString action = QStringLiteral("action:get_series_info");
        // Faults are set for the detail request alone. The M3U road needs none: it has no stored
        // detail for the show to begin with.
        if (road == QLatin1String("dropped"))
            standIn.setFault(action, FaultSwitch::dropped());
        else if (road == QLatin1String("500"))
            standIn.setFault(action, FaultSwitch::withStatus(500));
        const bool m3u = road == QLatin1String("m3u");
        // The two credentials of a road differ as little as possible, by the user name or by one
        // extra query value, so the playlist's identity has to include that part.
        const Credential first = m3u
            ? Credential::m3uList(standIn.m3uUrl())
            : Credential::fromXtreamInput(standIn.serverUrl(), standIn.username(), standIn.password());
        const Credential second = m3u
            ? Credential::m3uList(standIn.m3uUrl() + QStringLiteral("&other=1"))
            : Credential::fromXtreamInput(standIn.serverUrl(), QStringLiteral("other"), standIn.password());
        // The test would prove nothing if both credentials had one identity, as all the stamped
        // records would then belong to the same playlist.
        QVERIFY(playlistIdentity(first) != playlistIdentity(second));
        settledDownloads(fx.scope())
            ->setState(twoPlaylistsDownloads(playlistIdentity(first), playlistIdentity(second)));
        credentialProvider(fx.scope())->set(first);
        // The show is opened under the first playlist before the change. The details then held for
        // series 301 must not be handed out again for the second.
        if (changed) {
            QVERIFY(loadInfo(fx.scope(), 301).finished);
            credentialProvider(fx.scope())->set(second);
        }
        QTEST(describe(loadInfo(fx.scope(), 301)), "expected");
    }

    // The downloads pill lists one show per playlist and series id: the other playlist's show
    // under an id the open catalog lists is reached as itself, beside the catalog's.
    void downloadsPillListsEachPlaylistsShow_data()
    {
        QTest::addColumn<QList<OfflineDownloadRecord>>("records");
        QTest::addColumn<QString>("expected");
        const QString a = QStringLiteral("A");
        const QString b = QStringLiteral("B");
        const QString moons = QStringLiteral("Paper Moons");
        const QString valley = QStringLiteral("Glass Valley");
        // A is the open playlist and its catalog lists 300. The catalog's entry stands for A's
        // download, and B's show is added after it under the same id.
        QTest::addRow("another playlist's show under a listed id") << QList<OfflineDownloadRecord> {
            stamped(5, 300, a, moons), stamped(6, 300, b, valley)} << "300@A:Paper Moons,300@B:Glass Valley";
        // Nothing was downloaded from A, so the catalog's own "Paper Moons" must not appear
        // although its id matches. B comes before C, whatever the order of the records.
        QTest::addRow("two other playlists' shows of one id") << QList<OfflineDownloadRecord> {
            stamped(6, 300, QStringLiteral("C"), QStringLiteral("Iron Coast")),
            stamped(7, 300, b, valley)} << "300@B:Glass Valley,300@C:Iron Coast";
        // The catalog has no 777, so both shows are built from their records, and the open
        // playlist's comes first.
        QTest::addRow("the open playlist's show the catalog lacks, beside the other's")
            << QList<OfflineDownloadRecord> {stamped(8, 777, a, QStringLiteral("Lost Show")),
                   stamped(9, 777, b, valley)}
            << "777@A:Lost Show,777@B:Glass Valley";
        // The record names no playlist, so it counts as the open one's and joins the catalog's
        // entry without adding a second show.
        QTest::addRow("an old record of the catalog's show")
            << QList<OfflineDownloadRecord> {stamped(5, 300, QString(), moons)} << "300@A:Paper Moons";
        // B's episode has no finished file, and the open catalog cannot describe B's show, so it
        // is not listed yet.
        QTest::addRow("another playlist's unfinished episode waits")
            << QList<OfflineDownloadRecord> {stamped(5, 300, a, moons), stamped(6, 300, b, valley, "downloading")}
            << "300@A:Paper Moons";
    }
    void downloadsPillListsEachPlaylistsShow()
    {
        QFETCH(QList<OfflineDownloadRecord>, records);
        const QString open = QStringLiteral("A");
        const QList<Series> catalog {seriesIn(300, QStringLiteral("Paper Moons"))};
        const QList<TitleIdentity> shows = _visibleSeriesDownloadShows(records);
        // Picked by id alone, whatever playlist a download names, so the catalog's 300 can get in
        // because of another playlist's record. _withDownloadedSeries() has to leave it out again
        // in that case.
        QList<Series> fromCatalog;
        for (const Series &series : catalog) {
            if (std::any_of(
                    shows.cbegin(), shows.cend(), [&](const TitleIdentity &t) { return t.id == series.seriesId; }))
                fromCatalog.append(series);
        }
        QTEST(showsText(_withDownloadedSeries(fromCatalog, shows, records, open), records, open), "expected");
    }

    void seriesInfo_data()
    {
        QTest::addColumn<QString>("playlist"); // "xtream", "m3u" or "none"
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("shard"); // M3U: "", "file" or "empty"
        QTest::addColumn<bool>("downloads");
        QTest::addColumn<qint64>("seriesId");
        QTest::addColumn<QString>("expected");

        // What three completed records give: one season and the ids sorted. The fourth record,
        // episode 5, is still downloading and must not appear.
        const QString fallback = QStringLiteral("1:77,300,512");
        // Seasons come out in rising order while 1201 stays before 1200, so the episodes of a
        // season are not sorted by their ids.
        QTest::addRow("episodes as a map, seasons out of order")
            << "xtream"
            << ""
            << "" << false << qint64(301) << "1:1201,1200|2:3012,3011";
        // Episodes sent as a plain list, without a map keyed by season, end up under season 0.
        QTest::addRow("episodes as a list") << "xtream"
                                            << ""
                                            << "" << false << qint64(302) << "0:3021,3022";
        QTest::addRow("no episodes") << "xtream"
                                     << ""
                                     << "" << false << qint64(303) << "";
        // A blank answer counts as success. Usable downloads are present, but the empty detail
        // stands, so the fallback is kept for failures.
        QTest::addRow("a blank answer is an empty detail") << "xtream"
                                                           << "blank"
                                                           << "" << true << qint64(301) << "";
        QTest::addRow("a slow answer") << "xtream"
                                       << "delay"
                                       << "" << false << qint64(302) << "0:3021,3022";
        // Without any download to fall back on, the caller gets the server's own failure and not a
        // general message.
        QTest::addRow("status 500 passes on") << "xtream"
                                              << "500"
                                              << "" << false << qint64(301) << "status:500";
        QTest::addRow("status 500, downloads") << "xtream"
                                               << "500"
                                               << "" << true << qint64(301) << fallback;
        // An answer that cannot be parsed is treated like a failed request, so the downloads step
        // in.
        QTest::addRow("invalid JSON, downloads") << "xtream"
                                                 << "invalid"
                                                 << "" << true << qint64(301) << fallback;
        // Downloads exist here too, but the stored detail comes first.
        QTest::addRow("m3u shard") << "m3u"
                                   << ""
                                   << "file" << true << qint64(301) << "1:1201,1200|2:3012,3011";
        // Unlike the empty category shard in seriesOfThePill_data(), an empty detail is no answer:
        // the downloads are tried, and without them the series is unavailable.
        QTest::addRow("m3u empty shard, downloads") << "m3u"
                                                    << ""
                                                    << "empty" << true << qint64(301) << fallback;
        QTest::addRow("m3u empty shard, nothing") << "m3u"
                                                  << ""
                                                  << "empty" << false << qint64(301) << "error:Series unavailable.";
        QTest::addRow("m3u without shard") << "m3u"
                                           << ""
                                           << "" << false << qint64(301) << "error:Series unavailable.";
        // Finished episodes can be opened without any playlist; the "Not connected." error is left
        // for when there are none.
        QTest::addRow("no playlist, downloads") << "none"
                                                << ""
                                                << "" << true << qint64(301) << fallback;
        QTest::addRow("no playlist") << "none"
                                     << ""
                                     << "" << false << qint64(301) << "error:Not connected.";
    }
    void seriesInfo()
    {
        QFETCH(QString, playlist);
        QFETCH(QString, fault);
        QFETCH(QString, shard);
        QFETCH(bool, downloads);
        QFETCH(qint64, seriesId);
        QFETCH(QString, expected);

        CatalogViewFixture fx;
        QVERIFY(fx.open());
        XtreamStandIn standIn;
        QVERIFY(standIn.listen());
        const QString action = QStringLiteral("action:get_series_info");
        if (fault == QLatin1String("blank"))
            standIn.setFault(action, FaultSwitch::blank());
        else if (fault == QLatin1String("500"))
            standIn.setFault(action, FaultSwitch::withStatus(500));
        else if (fault == QLatin1String("invalid"))
            standIn.setFault(action, FaultSwitch::notJson());
        else if (fault == QLatin1String("delay"))
            standIn.setFault(action, FaultSwitch::delayed(300));
        if (shard == QLatin1String("file"))
            writeShard(fx, QStringLiteral("series_info"), QString::number(seriesId),
                {standIn.catalog().seriesInfoJson(seriesId)});
        else if (shard == QLatin1String("empty"))
            writeShard(fx, QStringLiteral("series_info"), QString::number(seriesId), {});
        if (downloads) {
            settledDownloads(fx.scope())
                ->setState({episodeRecord(512, seriesId, "completed"), episodeRecord(77, seriesId, "completed"),
                    episodeRecord(300, seriesId, "completed"), episodeRecord(5, seriesId, "downloading")});
        }
        // "none" matches neither branch, so no credential is set at all.
        if (playlist == QLatin1String("xtream")) {
            credentialProvider(fx.scope())
                ->set(Credential::fromXtreamInput(standIn.serverUrl(), standIn.username(), standIn.password()));
        } else if (playlist == QLatin1String("m3u")) {
            credentialProvider(fx.scope())->set(Credential::m3uList(standIn.m3uUrl()));
        }

        QCOMPARE(describe(loadInfo(fx.scope(), seriesId)), expected);
        if (playlist != QLatin1String("xtream"))
            QCOMPARE(standIn.actionCount(QStringLiteral("get_series_info")), 0);
    }

    // A download made after a failed detail does not rebuild it: the downloads are read once.
    void downloadsAreReadOnce()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        SeriesInfoProvider *info = seriesInfoProvider(fx.scope(), 301);
        // No playlist and no downloads: the first load fails, and that failure is the state the
        // rest of the test watches.
        QCOMPARE(describe(runTask(awaitProviderValue(info))), QStringLiteral("error:Not connected."));
        const int generation = info->generation();
        settledDownloads(fx.scope())->setState({episodeRecord(77, 301, "completed")});
        // Lets the event loop turn, so that a rebuild caused by the new download would have
        // happened before the generations are compared.
        CatalogViewFixture::settle();
        QCOMPARE(info->generation(), generation);
    }

    // A demo catalog's series: from the provider, from the M3U playlist's stored detail, and
    // from its completed downloads once the provider is gone.
    void demoSeriesFromEverySource()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        CatalogGeneratorOptions options;
        // The catalog is kept small because the M3U refresh further down reads and stores the
        // whole of it.
        options.channels = 4;
        options.movies = 4;
        options.series = 6;
        // Held by pointer so that the server can be destroyed halfway through, which is how the
        // provider "goes silent".
        auto standIn = std::make_unique<XtreamStandIn>(generateCatalog(options));
        QVERIFY(standIn->listen());
        const qint64 seriesId = standIn->catalog().series.first().id;

        credentialProvider(fx.scope())
            ->set(Credential::fromXtreamInput(standIn->serverUrl(), standIn->username(), standIn->password()));
        const TaskResult<SeriesInfo> xtream = loadInfo(fx.scope(), seriesId);
        QVERIFY2(xtream.ok(), qPrintable(xtream.errorText()));
        const QList<Episode> episodes = orderedEpisodesFlat(*xtream.value);
        QVERIFY(!episodes.isEmpty());
        // The count is taken now and again after the M3U part, where it must not have risen.
        QCOMPARE(standIn->actionCount(QStringLiteral("get_series_info")), 1);

        // The M3U road: the playlist refresh stores one detail per series.
        M3uRefreshInputs in;
        in.preferences = CatalogProfilePreferences {};
        in.fingerprint = QStringLiteral("m3u|demo");
        in.diskStore = fx.store();
        in.m3uUrl = standIn->m3uUrl();
        in.profileId = kViewProfile;
        in.storage = &fx.storage();
        QVERIFY(runTask(refreshM3uPlaylistCache(std::move(in)), 30000).ok());
        // The series is looked up in the stored M3U catalog instead of reusing the provider's id,
        // so the test does not assume that both roads number series alike.
        const QList<Series> m3uSeries = fx.valueOf(vodSeriesCatalogRawProvider(fx.scope()));
        QVERIFY(!m3uSeries.isEmpty());
        credentialProvider(fx.scope())->set(Credential::m3uList(standIn->m3uUrl()));
        const TaskResult<SeriesInfo> m3u = loadInfo(fx.scope(), m3uSeries.first().seriesId);
        QVERIFY2(m3u.ok(), qPrintable(m3u.errorText()));
        const QList<Episode> m3uEpisodes = orderedEpisodesFlat(*m3u.value);
        QVERIFY(!m3uEpisodes.isEmpty());
        QVERIFY(m3uEpisodes.first().directUrl.value_or(QString()).startsWith(standIn->serverUrl()));
        // Still the one request from the Xtream part: the M3U details came from disk.
        QCOMPARE(standIn->actionCount(QStringLiteral("get_series_info")), 1);

        // The provider goes silent; its completed downloads still open the series.
        standIn.reset();
        QList<OfflineDownloadRecord> records;
        // Two records at most, or fewer if the series is shorter; the size checked at the end
        // follows the number actually made.
        for (qsizetype i = 0; i < 2 && i < episodes.size(); ++i) {
            // The records name no playlist, so they count under the new credential below. The
            // "Demo - " prefix is what later gives the show its name.
            OfflineDownloadRecord record = episodeRecord(
                episodes[i].id.toLongLong(), seriesId, "completed", QStringLiteral("Demo - ") + episodes[i].title);
            records.append(record);
        }
        settledDownloads(fx.scope())->setState(records);
        credentialProvider(fx.scope())
            ->set(Credential::fromXtreamInput(
                QStringLiteral("http://127.0.0.1:9"), QStringLiteral("demo"), QStringLiteral("orvanel")));
        // This series was already loaded once. Dropping that result makes the next load try the
        // provider again and then reach the downloads.
        invalidateProvider(fx.scope(), series_provider_keys::seriesInfoPrefix + QString::number(seriesId));
        const TaskResult<SeriesInfo> offline = loadInfo(fx.scope(), seriesId);
        QVERIFY2(offline.ok(), qPrintable(offline.errorText()));
        QCOMPARE(offline.value->series.name, QStringLiteral("Demo"));
        // As many episodes as records, so the list was rebuilt from the downloads and not kept
        // from the earlier answer.
        QCOMPARE(orderedEpisodesFlat(*offline.value).size(), records.size());
        QVERIFY(orderedEpisodesFlat(*offline.value).first().fromDownloads);
    }

    // Retry asks the failed raw view again; asking only the list would hand back its error.
    void retryAsksTheFailedChainAgain()
    {
        CatalogViewFixture fx;
        QVERIFY(fx.open());
        // Shared with the provider's function, so the test can repair the source later without
        // replacing the provider.
        auto healthy = std::make_shared<bool>(false);
        auto *raw = new SeriesListProvider(
            [healthy](ViewRun) -> QCoro::Task<QList<Series>> {
                if (!*healthy)
                    throw AppException(QStringLiteral("panel unreachable"));
                co_return smallCatalog();
            },
            &fx.scope());
        // Returning no delay turns automatic retries off. Otherwise the raw view could recover by
        // itself and hide what retrySeriesList() does.
        raw->setRetryPolicy([](int, const std::exception_ptr &) { return std::optional<Millis>(); });
        // Put in place before the list is first read, so that the list is built on the failing
        // view.
        fx.scope().override(catalog_view_keys::vodSeriesCatalogRaw, raw);
        selectedSeriesCategoryProvider(fx.scope())->set(QStringLiteral("1"));
        SeriesListProvider *list = seriesListProvider(fx.scope());
        QTRY_VERIFY(!list->isLoading() && list->hasError());
        *healthy = true;
        // The source is healthy again by now, but this resets only the list, which then reads the
        // raw view's stored error once more.
        invalidateProvider(fx.scope(), series_provider_keys::seriesList);
        QTRY_VERIFY(!list->isLoading());
        QVERIFY(list->hasError()); // the cached failure of the raw view
        retrySeriesList(fx.scope());
        // Recovery goes through the whole chain: the raw view loads, category 1 is filtered out of
        // it, and the copies are grouped.
        QVERIFY(matches(fx.valueOf(list), QStringLiteral("1|2,4")));
    }
};

QTEST_MAIN(TestSeriesProviders)
#include "tst_series_providers.moc"
