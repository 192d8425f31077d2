// Where a series resumes: the newest series entry of the show's copies decides; a watched
// episode moves to the next one; another copy's entry resumes there only when started; an
// entry that names another show (another playlist's, under a reused id) does not count.

#include "core/series/series_resume_target.h"
#include "reused_ids_catalog.h"
#include "whole_number_cases.h"

#include <QtTest>

using namespace orvanel;

namespace {

// Series 10 with episodes 101..110 (seasons 1 and 2, given out of order); 102's id carries blanks
// and 103's a decimal point, as some panels send them.
SeriesInfo tenEpisodes()
{
    SeriesInfo info;
    info.series.seriesId = 10;
    info.series.name = QStringLiteral("The Lake House");
    Season second;
    second.seasonNumber = 2;
    Season first;
    first.seasonNumber = 1;
    for (int n = 1; n <= 10; ++n) {
        Episode episode;
        episode.id = QString::number(100 + n);
        // The resolver has to match both spellings to a plain number in the history. The rows
        // below expect the id back as 102 with the blanks gone, but as 103.0 with its decimal
        // point kept.
        if (n == 2)
            episode.id = QStringLiteral(" 102 ");
        if (n == 3)
            episode.id = QStringLiteral("103.0");
        // Numbering restarts in each season: n = 5 is episode 5 of season 1, and n = 6 becomes
        // episode 1 of season 2.
        episode.episodeNum = n <= 5 ? n : n - 5;
        episode.title = QStringLiteral("Episode %1").arg(n);
        // Episode 104 has no extension, so targets that land on it show the mp4 fallback.
        episode.containerExtension = n == 4 ? std::nullopt : std::optional(QStringLiteral("mkv"));
        (n <= 5 ? first : second).episodes.append(episode);
    }
    // The seasons are copied here, so this must come after the loop that fills them. Season 1
    // stands before season 2.
    info.seasons = {first, second};
    return info;
}

// Builds one history entry. The id and position are variants so that a row can pass an int, a
// double or nothing. The default name starts with the show's own name, so the entry counts as this
// show's, and its outer blanks check that a title taken from it is trimmed.
QVariantMap entry(QVariant episodeId, qint64 seriesId, QVariant positionMs, double progress, QVariant ext = {},
    const QString &name = QStringLiteral(" The Lake House - Other copy "))
{
    QVariantMap map {
        {"type", "series"}, {"id", episodeId}, {"seriesId", seriesId}, {"progress", progress}, {"name", name}};
    // An invalid variant leaves the key out altogether, which is a different input from a stored
    // position of 0.
    if (positionMs.isValid())
        map.insert("lastPositionMs", positionMs);
    if (ext.isValid())
        map.insert("ext", ext);
    return map;
}

// "none", or "series/episode id/ext/position/title", with "-" for a target without an episode.
QString describe(const std::optional<SeriesResumeTarget> &target)
{
    if (!target)
        return QStringLiteral("none");
    // Each arg call fills the lowest markers still open, so the calls must keep the order of the
    // fields. The dash shows that the title came from the target itself and not from an episode of
    // the shown series.
    return QStringLiteral("%1/%2/%3/%4/%5")
        .arg(target->seriesId)
        .arg(target->episodeId, target->containerExtension)
        .arg(target->lastPositionMs)
        .arg(target->episode ? target->episode->title : QStringLiteral("-") + target->title);
}

} // namespace

// QtTest runs each private slot as a test, and a slot with the suffix _data supplies the rows for
// the slot of the same name. The column names must match those fetched there.
class TestSeriesResume : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resumeTarget_data()
    {
        QTest::addColumn<QList<QVariantMap>>("history");
        QTest::addColumn<QString>("expected");

        const QVariant none;
        // 0.95 is the lowest progress that counts as watched. Entry 103 then gives way to 104,
        // whose position starts at 0 instead of taking over the 5000.
        QTest::addRow("0.95 moves to the next episode at 0")
            << QList<QVariantMap> {entry(103, 10, 5000, 0.95)} << "10/104/mp4/0/Episode 4";
        // Just under the limit the entry's own episode and position stay: 103 at 5000.
        QTest::addRow("0.949 resumes the episode")
            << QList<QVariantMap> {entry(103, 10, 5000, 0.949)} << "10/103.0/mkv/5000/Episode 3";
        // 105 closes season 1, so the next episode is 106, the first of season 2.
        QTest::addRow("the next episode crosses the season")
            << QList<QVariantMap> {entry(105, 10, 0, 0.99)} << "10/106/mkv/0/Episode 6";
        // Nothing follows 110, so a finished series has no target.
        QTest::addRow("the last episode watched") << QList<QVariantMap> {entry(110, 10, 9000, 0.97)} << "none";
        // Position 0 in the very first episode is the same as not having started, whatever the
        // progress says. The second episode at 0 does resume, since reaching it is progress in the
        // series.
        QTest::addRow("the first episode at 0") << QList<QVariantMap> {entry(101, 10, 0, 0.2)} << "none";
        QTest::addRow("the first episode without a position")
            << QList<QVariantMap> {entry(101, 10, none, 0.0)} << "none";
        QTest::addRow("the second episode at 0")
            << QList<QVariantMap> {entry(102, 10, 0, 0.0)} << "10/102/mkv/0/Episode 2";
        // The double 102.0 has to match the catalog id with blanks, and the fraction of 1200.7 is
        // cut off, giving 1200.
        QTest::addRow("42.0 in the history matches")
            << QList<QVariantMap> {entry(102.0, 10, 1200.7, 0.5)} << "10/102/mkv/1200/Episode 2";
        QTest::addRow("an episode not in the series") << QList<QVariantMap> {entry(999, 10, 1000, 0.5)} << "none";
        // Series 20 is in the group but is not the one shown, so 7001 is not looked up among its
        // episodes. Extension, position and title come from the entry.
        QTest::addRow("another copy with a position") << QList<QVariantMap> {entry(7001, 20, 4000, 0.3, "mkv")}
                                                      << "20/7001/mkv/4000/-The Lake House - Other copy";
        QTest::addRow("another copy without an extension")
            << QList<QVariantMap> {entry(7001, 20, 4000, 0.3)} << "20/7001/mp4/4000/-The Lake House - Other copy";
        QTest::addRow("another copy at 0") << QList<QVariantMap> {entry(7001, 20, 0, 0.3, "mkv")} << "none";
        // The history is ordered newest first: 102 at 100 stands first and beats 106 at 90000.
        QTest::addRow("newest entry wins over a larger position")
            << QList<QVariantMap> {entry(102, 10, 100, 0.1), entry(106, 10, 90000, 0.5)} << "10/102/mkv/100/Episode 2";
        // Series 30 is not in the group {10, 20}. Its entry is skipped and the search goes on to
        // the older one.
        QTest::addRow("a series outside the group is ignored")
            << QList<QVariantMap> {entry(7001, 30, 4000, 0.3), entry(106, 10, 900, 0.5)} << "10/106/mkv/900/Episode 6";
        // As a series entry this map would resume 106 at 900. Only the replaced type makes the
        // result none.
        QVariantMap movie = entry(106, 10, 900, 0.5);
        movie.insert("type", "movie");
        QTest::addRow("movie entries are ignored") << QList<QVariantMap> {movie} << "none";
        QTest::addRow("an id of 0") << QList<QVariantMap> {entry(0, 10, 900, 0.5)} << "none";
        // A position that no whole number holds is none: the episode starts over.
        for (const testing::WholeNumberCase &c : testing::wholeNumberCases())
            QTest::addRow("position %s", c.name) << QList<QVariantMap> {entry(102, 10, c.number, 0.5)}
                                                 << QStringLiteral("10/102/mkv/%1/Episode 2").arg(c.whole.value_or(0));
    }
    void resumeTarget()
    {
        QFETCH(QList<QVariantMap>, history);
        QFETCH(QString, expected);
        const QSet<qint64> group {10, 20};
        QCOMPARE(describe(resolveSeriesResumeTarget(group, history, tenEpisodes(), 10)), expected);
        // With 0 as the shown series id there is no target, even for rows that resume under id 10.
        QCOMPARE(resolveSeriesResumeTarget(group, history, tenEpisodes(), 0), std::nullopt);
    }

    // Playlist B reuses A's series and episode ids for another show: A's entry resumes
    // nothing there, neither in the shown copy nor through another copy of the group.
    void entryOfAnotherShowUnderReusedIds_data()
    {
        using namespace testing::reused_ids;
        QTest::addColumn<qint64>("shown");
        QTest::addColumn<QVariantMap>("entry");
        QTest::addColumn<QString>("expected");
        const QString series = QStringLiteral("series");
        QTest::addRow("same series id, another show") << qint64(kValleyId) << valleyPilotOfA() << "none";
        QTest::addRow("another copy's id, another show") << qint64(kMoonsCopyInB) << valleyPilotOfA() << "none";
        // The ids are ones that playlist A uses too. The name in the entry, which starts with this
        // show's title, is what lets it count.
        QTest::addRow("same series id, this show")
            << qint64(kValleyId)
            << watched(series, kValleyPilot + 1, kMoons + QStringLiteral(" - Two"), 600000, kValleyId)
            << "300/3002/mkv/600000/Paper Moons S01E02";
        // The entry belongs to the other copy in the group, so the target keeps that copy's series
        // id, 300, and has no episode.
        QTest::addRow("another copy of this show")
            << qint64(kMoonsCopyInB)
            << watched(series, kValleyPilot, kMoons + QStringLiteral(" - Pilot"), 600000, kValleyId)
            << "300/3001/mkv/600000/-Paper Moons - Pilot";
    }
    void entryOfAnotherShowUnderReusedIds()
    {
        using namespace testing::reused_ids;
        QFETCH(qint64, shown);
        // This local hides the helper function entry() for the rest of the slot.
        QFETCH(QVariantMap, entry);
        QFETCH(QString, expected);
        // B's two copies of the show form its group.
        const QSet<qint64> group {kValleyId, kMoonsCopyInB};
        QCOMPARE(describe(resolveSeriesResumeTarget(group, {entry}, moonsInB(shown), shown)), expected);
    }

    // An entry sent or cast from a card with the show's TMDB name resumes the show while TMDB's
    // year agrees with the catalog's; with another year, or no TMDB name known, it is another show.
    void entryNamedByTheShowsTmdbName_data()
    {
        QTest::addColumn<QString>("tmdbYear"); // "-": no TMDB name known
        QTest::addColumn<bool>("resumes");
        QTest::addRow("same year") << "2019" << true;
        QTest::addRow("another year") << "2004" << false;
        QTest::addRow("no TMDB name") << "-" << false;
    }
    void entryNamedByTheShowsTmdbName()
    {
        using namespace testing::reused_ids;
        QFETCH(QString, tmdbYear);
        QFETCH(bool, resumes);
        SeriesInfo shown = moonsInB(kValleyId);
        // The catalog name carries a prefix and the year 2019, which the tmdbYear column is
        // compared with.
        shown.series.name = QStringLiteral("FR| Paper Moons (2019)");
        const QSet<qint64> group {kValleyId};
        const QString series = QStringLiteral("series");
        const QVariantMap byCatalog
            = watched(series, kValleyPilot + 1, kMoons + QStringLiteral(" - Two"), 600000, kValleyId);
        // Differs from byCatalog in the name alone, so any difference in the result comes from
        // matching the name.
        const QVariantMap byTmdb
            = watched(series, kValleyPilot + 1, QStringLiteral("Lunes de papier - Two"), 600000, kValleyId);
        const std::optional<HistoryTmdbName> tmdb = tmdbYear == u"-"
            ? std::nullopt
            : std::optional(HistoryTmdbName {QStringLiteral("Lunes de papier"), tmdbYear});
        // Resolved without a TMDB name, this is the reference that the other entry must equal when
        // it resumes.
        const auto expected = resolveSeriesResumeTarget(group, {byCatalog}, shown, kValleyId);
        QVERIFY(expected);
        const auto target = resolveSeriesResumeTarget(group, {byTmdb}, shown, kValleyId, tmdb);
        // A mismatch ends the test here, so the target is dereferenced below only when it holds a
        // value.
        QCOMPARE(target.has_value(), resumes);
        if (resumes)
            QCOMPARE(*target, *expected);
    }

    void episodeWithoutExtensionResumesAsMp4()
    {
        // The entry has no extension either, so neither source can supply one.
        const auto target = resolveSeriesResumeTarget({10}, {entry(104, 10, 300, 0.5)}, tenEpisodes(), 10);
        QVERIFY(target && target->episode);
        QCOMPARE(target->containerExtension, QStringLiteral("mp4"));
        QCOMPARE(target->episode->id, QStringLiteral("104"));
    }

    void historyExtension_data()
    {
        QTest::addColumn<QVariant>("ext");
        QTest::addColumn<QString>("expected");
        QTest::addRow("absent") << QVariant() << "mp4";
        QTest::addRow("blank") << QVariant(" ") << "mp4";
        // The text null counts as no extension, in any letter case and with blanks around it.
        QTest::addRow("null text") << QVariant(" NuLL ") << "mp4";
        QTest::addRow("trimmed") << QVariant(" mkv ") << "mkv";
    }
    void historyExtension()
    {
        QFETCH(QVariant, ext);
        QFETCH(QString, expected);
        QVariantMap map;
        if (ext.isValid())
            map.insert("ext", ext);
        QCOMPARE(_historyExtension(map), expected);
    }

    void hasHistory()
    {
        // An entry at position 0 with no progress still counts as watch history.
        const QList<QVariantMap> history {entry(101, 20, 0, 0.0)};
        const TitleIdentity show {std::nullopt, TitleKind::series, 10};
        QVERIFY(hasSeriesWatchHistory(history, show, {20}));
        // The entry is under series 20, so show 10 finds it only when 20 is passed among its
        // copies.
        QVERIFY(!hasSeriesWatchHistory(history, show, {}));
        QVERIFY(hasSeriesWatchHistory(history, TitleIdentity {std::nullopt, TitleKind::series, 20}, {}));
        QVERIFY(!hasSeriesWatchHistory({}, show, {20}));
    }

    // The history of the show on screen is its own entries: an entry of another playlist's show
    // under the same series id does not offer "watch from the beginning" here; one that names no
    // playlist may be this show's, as before entries named one.
    void hasHistoryOfTheShowsOwnEntries_data()
    {
        QTest::addColumn<QString>("shownUnder");
        QTest::addColumn<QString>("writtenUnder");
        QTest::addColumn<bool>("expected");
        QTest::addRow("its own entry") << "A"
                                       << "A" << true;
        QTest::addRow("the other playlist's entry of the id") << "A"
                                                              << "B" << false;
        QTest::addRow("the other playlist's show, the open one's entry") << "B"
                                                                         << "A" << false;
        QTest::addRow("the other playlist's show, its own entry") << "B"
                                                                  << "B" << true;
        QTest::addRow("an entry naming no playlist") << "B"
                                                     << "" << true;
    }
    void hasHistoryOfTheShowsOwnEntries()
    {
        QFETCH(QString, shownUnder);
        QFETCH(QString, writtenUnder);
        QVariantMap watched = entry(101, 10, 5000, 0.3);
        // An empty writtenUnder leaves the key out, which gives an entry that names no playlist.
        if (!writtenUnder.isEmpty())
            watched.insert("playlist", writtenUnder);
        QTEST(hasSeriesWatchHistory({watched}, TitleIdentity {shownUnder, TitleKind::series, 10}, {}), "expected");
    }
};

// The test class is declared in this source file, so its moc output must be included here too, or
// its meta-object code would not be linked.
QTEST_MAIN(TestSeriesResume)
#include "tst_series_resume.moc"
