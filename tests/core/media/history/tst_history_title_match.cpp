// What a history entry plays in the open catalog when the profile's playlist was replaced by
// one that reuses the old ids for other titles: its own id only while that id names its title,
// else the copy of the title found by name, else nothing.

#include "core/media/history/history_title_match.h"
#include "reused_ids_catalog.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing::reused_ids;

namespace {

// "type/id/series id/extension/name", "by name" appended; "none".
QString describe(const std::optional<HistoryPlayItem> &item)
{
    if (!item)
        return QStringLiteral("none");
    QString out = QStringLiteral("%1/%2/%3/%4/%5")
                      .arg(item->type)
                      .arg(item->id)
                      .arg(item->seriesId ? QString::number(*item->seriesId) : QStringLiteral("-"))
                      .arg(item->containerExtension.value_or(QStringLiteral("-")), item->name);
    if (item->byName)
        out += QStringLiteral(" by name");
    return out;
}

} // namespace

class HistoryTitleMatchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resolveInPlaylistB_data()
    {
        QTest::addColumn<QVariantMap>("entry");
        QTest::addColumn<QString>("expected");
        const QString movieType = QStringLiteral("movie");
        const QString series = QStringLiteral("series");
        QTest::addRow("same id, same title")
            << watched(movieType, kLightsId, kLights) << "movie/100002/-/-/Northern Lights";
        QTest::addRow("same id, another title: the copy by name")
            << watched(movieType, kHarbourId, kHarbour) << "movie/200009/-/mp4/FR | The Silent Harbor (2019) by name";
        QTest::addRow("another year is another film")
            << watched(movieType, kHarbourId, QStringLiteral("The Silent Harbor (1961)")) << "none";
        QTest::addRow("not in this playlist") << watched(movieType, kMeadowId, kMeadow) << "none";
        QTest::addRow("placeholder name") << watched(movieType, kLightsId, QStringLiteral("Movie 100002")) << "none";
        QTest::addRow("blank name") << watched(movieType, kLightsId, QStringLiteral("  ")) << "none";
        QTest::addRow("episode, same show id") << watched(series, kCoastFirst, kCoast + QStringLiteral(" - Dawn"), 1,
            kCoastId) << "series/3011/301/-/Iron Coast - Dawn";
        QTest::addRow("episode named by its show only")
            << watched(series, kCoastFirst, kCoast, 1, kCoastId) << "series/3011/301/-/Iron Coast";
        QTest::addRow("episode, show under another id: no episode yet")
            << valleyPilotOfA() << "series/0/500/-/Glass Valley by name";
        QTest::addRow("episode of a show the playlist lacks")
            << watched(series, 9001, QStringLiteral("Salt Roads - Pilot"), 1, 900) << "none";
    }
    void resolveInPlaylistB()
    {
        QFETCH(QVariantMap, entry);
        QFETCH(QString, expected);
        QCOMPARE(describe(resolveHistoryEntry(entry, moviesOfB(), seriesOfB())), expected);
    }

    // Under playlist A itself every entry plays by its own id.
    void resolveInPlaylistA()
    {
        for (const Movie &movie : moviesOfA()) {
            const auto item
                = resolveHistoryEntry(watched(QStringLiteral("movie"), movie.streamId, movie.name), moviesOfA(), {});
            QVERIFY(item && !item->byName);
            QCOMPARE(item->id, qint64(movie.streamId));
        }
    }

    // A title sent to a TV (or cast) from a card that shows its TMDB name was played, and
    // written to the history, under that name. The open catalog names the same title under the
    // same id in its own way: the TMDB name of that title counts as its name while TMDB's year
    // and the catalog's agree; the item then carries the catalog's own name. Without a TMDB name
    // known for the id, or for another id, or with years apart, it stays another title.
    void tmdbNameOfTheSameIdAndYear_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("entryName");
        QTest::addColumn<QString>("catalogName");
        QTest::addColumn<QString>("catalogYear"); // empty: unknown
        QTest::addColumn<qint64>("tmdbNameFor"); // the catalog id TMDB's name is known for; 0: none
        QTest::addColumn<QString>("tmdbName");
        QTest::addColumn<QString>("tmdbYear"); // empty: unknown
        QTest::addColumn<QString>("expected");
        const QString film = QStringLiteral("movie");
        const QString show = QStringLiteral("series");
        const QString chevalier = QStringLiteral("FR| Le Chevalier noir (2008) 4K");
        QTest::addRow("film, same year") << film << "The Dark Knight" << chevalier << "" << qint64(7)
                                         << "The Dark Knight"
                                         << "2008"
                                         << "movie/7/-/-/" + chevalier;
        QTest::addRow("film, the catalog's year field") << film << "The Dark Knight"
                                                        << "Le Chevalier noir"
                                                        << "2008" << qint64(7) << "The Dark Knight"
                                                        << "2008"
                                                        << "movie/7/-/-/Le Chevalier noir";
        QTest::addRow("film, years unknown") << film << "The Dark Knight"
                                             << "Le Chevalier noir"
                                             << "" << qint64(7) << "The Dark Knight"
                                             << ""
                                             << "movie/7/-/-/Le Chevalier noir";
        QTest::addRow("film, another year")
            << film << "The Dark Knight" << chevalier << "" << qint64(7) << "The Dark Knight"
            << "1994"
            << "none";
        QTest::addRow("film, no TMDB name known") << film << "The Dark Knight" << chevalier << "" << qint64(0) << ""
                                                  << ""
                                                  << "none";
        QTest::addRow("film, TMDB name of another id")
            << film << "The Dark Knight" << chevalier << "" << qint64(8) << "The Dark Knight"
            << "2008"
            << "none";
        QTest::addRow("film, another TMDB name")
            << film << "The Dark Knight" << chevalier << "" << qint64(7) << "Batman Begins"
            << "2008"
            << "none";
        QTest::addRow("episode of the show") << show << "Money Heist - Episode 3"
                                             << "ES| La casa de papel"
                                             << "2017" << qint64(7) << "Money Heist"
                                             << "2017"
                                             << "series/71/7/-/ES| La casa de papel";
    }
    void tmdbNameOfTheSameIdAndYear()
    {
        QFETCH(QString, type);
        QFETCH(QString, entryName);
        QFETCH(QString, catalogName);
        QFETCH(QString, catalogYear);
        QFETCH(qint64, tmdbNameFor);
        QFETCH(QString, tmdbName);
        QFETCH(QString, tmdbYear);
        QFETCH(QString, expected);
        const std::optional<QString> year = catalogYear.isEmpty() ? std::nullopt : std::optional(catalogYear);
        HistoryTmdbNames names;
        const HistoryTmdbName known {tmdbName, tmdbYear.isEmpty() ? std::nullopt : std::optional(tmdbYear)};
        QList<Movie> films;
        QList<Series> shows;
        QVariantMap entry;
        if (type == u"movie") {
            Movie m = movie(7, catalogName);
            m.year = year;
            films = {m, movie(8, QStringLiteral("Heat"))};
            if (tmdbNameFor > 0)
                names.movies.insert(tmdbNameFor, known);
            entry = watched(type, 7, entryName);
        } else {
            Series s = show(7, catalogName);
            s.year = year;
            shows = {s};
            if (tmdbNameFor > 0)
                names.series.insert(tmdbNameFor, known);
            entry = watched(type, 71, entryName, kSavedMs, 7);
        }
        QCOMPARE(describe(resolveHistoryEntry(entry, films, shows, names)), expected);
        // The resume position follows the same rule.
        const std::optional<HistoryTmdbName> forId
            = tmdbNameFor == 7 ? std::optional(known) : std::optional<HistoryTmdbName>();
        const qint64 resume = type == u"movie" ? historyMovieResumeMs({entry}, 7, catalogName, forId)
                                               : historyEpisodeResumeMs({entry}, 71, catalogName, forId);
        QCOMPARE(resume, expected == u"none" ? 0 : kSavedMs);
    }

    void entryNamesTitle_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("entryName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("names");
        QTest::addRow("tags and prefixes cleaned")
            << "movie" << kHarbour << "FR | The Silent Harbor [4K] (2019)" << true;
        QTest::addRow("case and punctuation") << "movie"
                                              << "northern-lights" << kLights << true;
        QTest::addRow("another film") << "movie" << kHarbour << "Crimson Tide Rising" << false;
        QTest::addRow("a movie is not split") << "movie"
                                              << "Northern Lights - Part 2" << kLights << false;
        QTest::addRow("episode of the show") << "series"
                                             << "Glass Valley - Pilot" << kValley << true;
        QTest::addRow("a show with a dash") << "series"
                                            << "Star Trek - Discovery - Pilot"
                                            << "Star Trek - Discovery" << true;
        QTest::addRow("episode of another show") << "series"
                                                 << "Glass Valley - Pilot" << kMoons << false;
    }
    void entryNamesTitle()
    {
        QFETCH(QString, type);
        QFETCH(QString, entryName);
        QFETCH(QString, title);
        QTEST(historyEntryNamesTitle(watched(type, 7, entryName), title), "names");
    }
};

QTEST_MAIN(HistoryTitleMatchTest)
#include "tst_history_title_match.moc"
