// The series queue: starting, moving and syncing its index, entries made from catalog
// episodes, the episode location the player route reads back, the tray synopsis and the
// next-up rule.

#include "core/utils/provider.h"
#include "shared/player/series_playback_queue.h"
#include "shared/router/player_route.h"
#include "shared/router/route_location.h"
#include "shared/utils/meaningful_synopsis.h"

#include <QTest>

using namespace orvanel;

namespace {

// Makes one entry per id with just the id and the extension filled in; the other fields keep their
// defaults, since the queue tests look at positions and ids.
QList<SeriesEpisodeQueueEntry> entries(const QStringList &ids)
{
    QList<SeriesEpisodeQueueEntry> out;
    for (const QString &id : ids) {
        SeriesEpisodeQueueEntry entry;
        entry.episodeId = id;
        entry.containerExtension = QStringLiteral("mp4");
        out.append(entry);
    }
    return out;
}

} // namespace

class TestSeriesPlaybackQueue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls the slot ending in _data first to fill the table, then the slot of the same
    // name once for each row, so the two names have to stay in step.
    void startClampsTheIndex_data();
    void startClampsTheIndex();
    void setCurrentIndex_data();
    void setCurrentIndex();
    void syncIndexToStreamId_data();
    void syncIndexToStreamId();
    void entryFromCatalogEpisode_data();
    void entryFromCatalogEpisode();
    void locationRoundTrip_data();
    void locationRoundTrip();
    void locationEncoding();
    void locationMendsIdAndExtension_data();
    void locationMendsIdAndExtension();
    void traySynopsis_data();
    void traySynopsis();
    void nextUp_data();
    void nextUp();
};

void TestSeriesPlaybackQueue::startClampsTheIndex_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("expected"); // -1: no queue

    QTest::addRow("in range") << 5 << 2 << 2;
    // Five entries have the indexes 0 to 4, so a start of 7 is pulled back to 4. The negative row
    // is pulled up to 0 in the same way.
    QTest::addRow("past the end") << 5 << 7 << 4;
    QTest::addRow("negative") << 5 << -3 << 0;
    QTest::addRow("one entry") << 1 << 3 << 0;
    // An empty list has no index to clamp to, so starting with it leaves no queue at all.
    QTest::addRow("empty list clears") << 0 << 0 << -1;
}

void TestSeriesPlaybackQueue::startClampsTheIndex()
{
    QFETCH(int, count);
    QFETCH(int, start);
    QFETCH(int, expected);

    SeriesPlaybackQueueNotifier queue;
    // An older queue of another series is put in place first. The second start must replace it
    // whole, and in the empty row the state has to go from set to unset, which a fresh notifier
    // could not show.
    queue.startQueue(entries({QStringLiteral("x")}), std::nullopt, 9, QStringLiteral("Old"), 0);
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids.append(QString::number(100 + i));
    queue.startQueue(entries(ids), QStringLiteral("http://img.test/p.jpg"), 301, QStringLiteral("Lake"), start);
    // Both directions are checked at once: a queue must exist for an expected index of 0 or more
    // and must not for -1.
    QCOMPARE(queue.state().has_value(), expected >= 0);
    if (expected >= 0) {
        QCOMPARE(queue.state()->currentIndex, expected);
        QCOMPARE(queue.state()->seriesId, 301);
        QCOMPARE(queue.state()->entries.size(), count);
    }
}

void TestSeriesPlaybackQueue::setCurrentIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("expected");

    QTest::addRow("inside") << 3 << 3;
    // Index 5 is one past the last of five entries. Unlike startQueue(), which clamps,
    // setCurrentIndex() drops a value out of range and the index stays at 1.
    QTest::addRow("the entry count is ignored") << 5 << 1;
    QTest::addRow("negative is ignored") << -1 << 1;
}

void TestSeriesPlaybackQueue::setCurrentIndex()
{
    QFETCH(int, index);
    QFETCH(int, expected);

    SeriesPlaybackQueueNotifier queue;
    queue.setCurrentIndex(0); // no queue: nothing
    QVERIFY(!queue.state());
    // Starts at 1 so that an ignored value can be told from a clamped one, which would end up at 0
    // or 4.
    queue.startQueue(entries({"1", "2", "3", "4", "5"}), std::nullopt, 301, QStringLiteral("Lake"), 1);
    queue.setCurrentIndex(index);
    QCOMPARE(queue.state()->currentIndex, expected);
    queue.clear();
    QVERIFY(!queue.state());
}

void TestSeriesPlaybackQueue::syncIndexToStreamId_data()
{
    QTest::addColumn<qint64>("seriesId");
    QTest::addColumn<QString>("streamId");
    QTest::addColumn<int>("expected");

    // Ids are matched by their numeric value and not as text: 0012, 12.0 and a padded number all
    // find their entry, here 12 at index 2.
    QTest::addRow("leading zeros") << qint64(301) << "0012" << 2;
    QTest::addRow("decimal text") << qint64(301) << "12.0" << 2;
    QTest::addRow("spaces around") << qint64(301) << " 13 " << 3;
    // The id 12 is in the queue and would move it to index 2, but 302 is not the queue's series
    // 301, so the index stays at 0.
    QTest::addRow("another series never moves") << qint64(302) << "12" << 0;
    QTest::addRow("no match") << qint64(301) << "99" << 0;
}

void TestSeriesPlaybackQueue::syncIndexToStreamId()
{
    QFETCH(qint64, seriesId);
    QFETCH(QString, streamId);
    QFETCH(int, expected);

    SeriesPlaybackQueueNotifier queue;
    // The ids 10 to 13 sit at the indexes 0 to 3. No row that should move expects 0, so a sync
    // that did nothing cannot pass for a match.
    queue.startQueue(entries({"10", "11", "12", "13"}), std::nullopt, 301, QStringLiteral("Lake"), 0);
    queue.syncIndexToStreamId(seriesId, streamId);
    QCOMPARE(queue.state()->currentIndex, expected);
}

void TestSeriesPlaybackQueue::entryFromCatalogEpisode_data()
{
    QTest::addColumn<int>("catalogSeason");
    QTest::addColumn<QString>("title");
    QTest::addColumn<qint64>("episodeNum");
    QTest::addColumn<QString>("ext");
    QTest::addColumn<QString>("plot");
    QTest::addColumn<QString>("image");
    QTest::addColumn<int>("displaySeason");
    QTest::addColumn<int>("displayEpisode");
    QTest::addColumn<QString>("expectedTitle");
    QTest::addColumn<QString>("expectedExt");
    QTest::addColumn<QString>("expectedSynopsis"); // empty: none
    QTest::addColumn<QString>("expectedStill"); // empty: none

    // The code in the title wins over the catalog's numbers for display: season 1 and episode 3
    // are shown as 2 and 5. The title keeps only the text after the code, without the series name.
    QTest::addRow("code under another catalog season")
        << 1 << "La Maison du Lac - S02E05 - Le Retour" << qint64(3) << "mkv"
        << "Un retour."
        << "http://img.test/s.jpg" << 2 << 5 << "Le Retour"
        << "mkv"
        << "Un retour."
        << "http://img.test/s.jpg";
    // Without a code the display numbers are the catalog's own 3 and 4. The missing extension
    // becomes mp4, n/A counts as no plot, and the image is dropped although it is not blank,
    // because its address is an ftp one.
    QTest::addRow("no code: the episode's own numbers") << 3 << "Pilote" << qint64(4) << ""
                                                        << "n/A"
                                                        << "ftp://img.test/s.jpg" << 3 << 4 << "Pilote"
                                                        << "mp4"
                                                        << ""
                                                        << "";
    // The placeholder is recognised with spaces around it, and an image made of spaces counts as
    // none.
    QTest::addRow("placeholder plot and a blank image") << 1 << "Episode" << qint64(1) << "avi"
                                                        << "  null "
                                                        << "   " << 1 << 1 << "Episode"
                                                        << "avi"
                                                        << ""
                                                        << "";
}

void TestSeriesPlaybackQueue::entryFromCatalogEpisode()
{
    QFETCH(int, catalogSeason);
    QFETCH(QString, title);
    QFETCH(qint64, episodeNum);
    QFETCH(QString, ext);
    QFETCH(QString, plot);
    QFETCH(QString, image);
    QFETCH(int, displaySeason);
    QFETCH(int, displayEpisode);
    QFETCH(QString, expectedTitle);
    QFETCH(QString, expectedExt);
    QFETCH(QString, expectedSynopsis);
    QFETCH(QString, expectedStill);

    Episode episode;
    // The spaces are deliberate: the entry must carry the id trimmed, as 3025.
    episode.id = QStringLiteral(" 3025 ");
    episode.title = title;
    episode.episodeNum = episodeNum;
    // An empty cell stands for an episode without an extension, so the field is left at its
    // default and not set to an empty string.
    if (!ext.isEmpty())
        episode.containerExtension = ext;
    episode.plot = plot;
    episode.image = image;

    Scope scope;
    const SeriesEpisodeQueueEntry entry = SeriesEpisodeQueueEntry::forCatalogEpisode(
        catalogSeason, episode, scope, nullptr, QStringLiteral("La Maison du Lac"), std::nullopt);
    QCOMPARE(entry.episodeId, QStringLiteral("3025"));
    // The entry keeps the catalog's season beside the displayed one, so in the first row it holds
    // 1 here and 2 in displaySeason.
    QCOMPARE(entry.seasonNumber, catalogSeason);
    QCOMPARE(entry.displaySeason, displaySeason);
    QCOMPARE(entry.displayEpisode, displayEpisode);
    QCOMPARE(entry.title, expectedTitle);
    QCOMPARE(entry.containerExtension, expectedExt);
    // An absent synopsis or still is read as an empty string, which is how the table writes none.
    QCOMPARE(entry.synopsis.value_or(QString()), expectedSynopsis);
    QCOMPARE(entry.stillUrl.value_or(QString()), expectedStill);
    QVERIFY(!entry.seriesTmdbId);
}

void TestSeriesPlaybackQueue::locationRoundTrip_data()
{
    QTest::addColumn<QString>("seriesName");
    QTest::addColumn<QString>("episodeTitle");
    QTest::addColumn<QString>("poster");
    QTest::addColumn<QString>("expectedTitle");
    QTest::addColumn<QString>("expectedPoster"); // empty: none

    // The title is the series name and the episode title joined by a dash, and the poster loses
    // the spaces around it.
    QTest::addRow("plain") << "La Maison du Lac"
                           << "Le Retour"
                           << " http://img.test/p.jpg "
                           << "La Maison du Lac - Le Retour"
                           << "http://img.test/p.jpg";
    // Each of these characters means something in a query. Unescaped, the & would start a new
    // parameter, the # would end the query and the + would come back as a space.
    QTest::addRow("characters of a query") << "Tom & Jerry + Co"
                                           << "100% = #1?"
                                           << "http://img.test/p.jpg?a=1&b=2"
                                           << "Tom & Jerry + Co - 100% = #1?"
                                           << "http://img.test/p.jpg?a=1&b=2";
    // A blank series name is replaced by the word Series, so the title never starts with a bare
    // dash.
    QTest::addRow("blank series name") << "   "
                                       << "Pilote"
                                       << ""
                                       << "Series - Pilote"
                                       << "";
    QTest::addRow("accents and emoji") << "Été à Noël"
                                       << "Épisode 🎬"
                                       << ""
                                       << "Été à Noël - Épisode 🎬"
                                       << "";
}

void TestSeriesPlaybackQueue::locationRoundTrip()
{
    QFETCH(QString, seriesName);
    QFETCH(QString, episodeTitle);
    QFETCH(QString, poster);
    QFETCH(QString, expectedTitle);
    QFETCH(QString, expectedPoster);

    // An empty poster cell is passed as no poster. The id is padded on purpose and has to appear
    // trimmed in the path.
    const QString location = buildSeriesPlayerLocation(episodeTitle, QStringLiteral("mkv"),
        poster.isEmpty() ? std::nullopt : std::optional(poster), 90000, 301, seriesName, QStringLiteral(" 3012 "));
    const RouteLocation parsed = RouteLocation::parse(location);
    QCOMPARE(
        parsed.segments, (QStringList {QStringLiteral("player"), QStringLiteral("series"), QStringLiteral("3012")}));
    // The segments after player give the type and the id. The last two arguments are an empty
    // QVariant and a callback returning an empty string, so the values checked below have to come
    // from the location itself.
    const PlayerRouteArgs args = readPlayerRouteArgs(
        parsed.segments.value(1), parsed.segments.value(2), parsed.query, QVariant(), [] { return QString(); });
    QCOMPARE(args.type, QStringLiteral("series"));
    QCOMPARE(args.id, QStringLiteral("3012"));
    QCOMPARE(args.extension, QStringLiteral("mkv"));
    QCOMPARE(args.resumeMs, qint64(90000));
    QCOMPARE(args.seriesId, std::optional<qint64>(301));
    QCOMPARE(args.title, expectedTitle);
    QCOMPARE(args.poster.value_or(QString()), expectedPoster);
}

void TestSeriesPlaybackQueue::locationEncoding()
{
    const QString location = buildSeriesPlayerLocation(QStringLiteral("Le Retour"), QStringLiteral("mkv"),
        QStringLiteral("http://img.test/a b.jpg"), 0, 301, QStringLiteral("Lac & Co"), QStringLiteral("3012"));
    // The round trip would accept any escaping that both ends agree on, so this one fixes the text
    // itself: a space becomes +, an & becomes %26, the slashes and colon of the poster are
    // escaped, and a resume position of 0 is still written.
    QCOMPARE(location,
        QStringLiteral("/player/series/3012?ext=mkv&resume=0&seriesId=301&title=Lac+%26+Co+-+Le+Retour"
                       "&poster=http%3A%2F%2Fimg.test%2Fa+b.jpg"));
}

// An id or extension from the provider cannot reach another path or a file name of its own.
void TestSeriesPlaybackQueue::locationMendsIdAndExtension_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expectedId");
    QTest::addColumn<QString>("expectedExtension");
    QTest::addRow("plain") << "12"
                           << "mkv"
                           << "/player/series/12"
                           << "12"
                           << "mkv";
    // The slash, question mark and equals sign are escaped, so the whole id stays one path segment
    // and comes back unchanged after parsing.
    QTest::addRow("slash and query in the id") << "../7?x=1"
                                               << "mp4"
                                               << "/player/series/..%2F7%3Fx%3D1"
                                               << "../7?x=1"
                                               << "mp4";
    // An id is escaped, but an extension that does not look like one is given up for mp4. The same
    // goes for the nine letters and the blank in the rows below.
    QTest::addRow("extension with a path") << "12"
                                           << "../../x"
                                           << "/player/series/12"
                                           << "12"
                                           << "mp4";
    QTest::addRow("extension too long") << "12"
                                        << "mkvmkvmkv"
                                        << "/player/series/12"
                                        << "12"
                                        << "mp4";
    QTest::addRow("blank extension") << "12"
                                     << " "
                                     << "/player/series/12"
                                     << "12"
                                     << "mp4";
}

void TestSeriesPlaybackQueue::locationMendsIdAndExtension()
{
    QFETCH(QString, id);
    QFETCH(QString, extension);
    const QString location
        = buildSeriesPlayerLocation(QStringLiteral("E"), extension, std::nullopt, 0, 5, QStringLiteral("S"), id);
    // Takes what stands before the first question mark. An id whose own question mark was left
    // unescaped would be cut short here and fail the comparison.
    QTEST(location.section(QLatin1Char('?'), 0, 0), "path");
    const RouteLocation parsed = RouteLocation::parse(location);
    // Exactly player, series and the id: a slash let through from the id would add a fourth
    // segment.
    QCOMPARE(parsed.segments.size(), 3);
    QTEST(parsed.segments.value(2), "expectedId");
    QTEST(parsed.query.value(QStringLiteral("ext")), "expectedExtension");
}

void TestSeriesPlaybackQueue::traySynopsis_data()
{
    QTest::addColumn<QString>("iptv");
    QTest::addColumn<QString>("tmdb");
    QTest::addColumn<QString>("expected");

    const QString fallback = QStringLiteral("Aucun résumé disponible pour cet épisode.");
    QTest::addRow("overview first") << "Plot"
                                    << " Overview "
                                    << "Overview";
    // The overview is preferred, but a placeholder in it does not count, so the plot is used,
    // trimmed.
    QTest::addRow("plot when the overview is a placeholder") << " Plot "
                                                             << "N/A"
                                                             << "Plot";
    QTest::addRow("n/a in any case, no overview") << "n/A"
                                                  << "" << fallback;
    // A hyphen and an em dash both count as no text, so neither source is left and the fallback
    // sentence is shown.
    QTest::addRow("dashes") << "-"
                            << "\u2014" << fallback;
    // The placeholder words are matched whatever their case.
    QTest::addRow("nan and null") << "NaN"
                                  << "NULL" << fallback;
}

void TestSeriesPlaybackQueue::traySynopsis()
{
    QFETCH(QString, iptv);
    QFETCH(QString, tmdb);
    QFETCH(QString, expected);
    // An empty cell in the tmdb column is passed as no overview at all.
    QCOMPARE(seriesEpisodeTraySynopsisText(iptv, tmdb.isEmpty() ? std::nullopt : std::optional(tmdb)), expected);
}

void TestSeriesPlaybackQueue::nextUp_data()
{
    QTest::addColumn<QList<int>>("seasons");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("next");

    // Three entries, the last in a new season. From index 0 the next entry has the same season;
    // from index 1 the next one is season 2, so the season ends there but index 2 still follows.
    const QList<int> seasons {1, 1, 2};
    QTest::addRow("same season") << seasons << 0 << int(NextUpKind::autoNext) << 1;
    QTest::addRow("season ends, another follows") << seasons << 1 << int(NextUpKind::seasonEndNext) << 2;
    QTest::addRow("last entry") << seasons << 2 << int(NextUpKind::seasonEndFinal) << -1;
    // An index outside the list is answered like the last entry: the final kind, with -1 for no
    // next entry. The negative index and the empty list follow the same rule.
    QTest::addRow("beyond the end") << seasons << 5 << int(NextUpKind::seasonEndFinal) << -1;
    QTest::addRow("negative index") << seasons << -1 << int(NextUpKind::seasonEndFinal) << -1;
    QTest::addRow("empty list") << QList<int> {} << 0 << int(NextUpKind::seasonEndFinal) << -1;
    QTest::addRow("one entry") << QList<int> {1} << 0 << int(NextUpKind::seasonEndFinal) << -1;
}

void TestSeriesPlaybackQueue::nextUp()
{
    QFETCH(QList<int>, seasons);
    QFETCH(int, index);
    QFETCH(int, kind);
    QFETCH(int, next);
    // The rule needs just the season of each entry and the current position, so it is tested
    // without building a queue.
    const NextUpDecision decision = resolveNextUp(seasons, index);
    QCOMPARE(int(decision.kind), kind);
    QCOMPARE(decision.nextIndex, next);
}

// Nothing here draws or opens a window, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(TestSeriesPlaybackQueue)
#include "tst_series_playback_queue.moc"
