// What a history entry plays in the open catalog when the profile's playlist was replaced by
// one that reuses the old ids for other titles: its own id only while that id names its title,
// else the copy of the title found by name, else nothing.

#include "core/media/history/history_title_match.h"
#include "reused_ids_catalog.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing::reused_ids;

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

    // The TMDB names the history's title rule is given are the ones known for the catalog's
    // titles under the entries' ids: an entry sent or cast from a card with the TMDB name plays
    // that title while the years agree, and is not in this playlist when they do not. Only the
    // entries that do not name their title as the catalog does ask for one.
    void tmdbNamesKnownForTheEntriesTitles_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("entryName");
        QTest::addColumn<QString>("tmdbYear"); // of the name the cache holds; "-": none held
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("asked");
        const QString film = QStringLiteral("movie");
        const QString show = QStringLiteral("series");
        const QString chevalier = QStringLiteral("FR| Le Chevalier noir (2008) 4K");
        QTest::addRow("film, TMDB name of the same year") << film << "The Dark Knight"
                                                          << "2008"
                                                          << "movie/7/-/-/" + chevalier << QStringList {chevalier};
        QTest::addRow("film, TMDB name of another year") << film << "The Dark Knight"
                                                         << "1994"
                                                         << "none" << QStringList {chevalier};
        QTest::addRow("film, no TMDB name held") << film << "The Dark Knight"
                                                 << "-"
                                                 << "none" << QStringList {chevalier};
        QTest::addRow("film named as the catalog names it asks nothing")
            << film << "Le Chevalier noir"
            << "1994"
            << "movie/7/-/-/Le Chevalier noir" << QStringList {};
        QTest::addRow("episode named by the show's TMDB name")
            << show << "Money Heist - Episode 3"
            << "2017"
            << "series/71/7/-/ES| La casa de papel (2017)" << QStringList {"ES| La casa de papel (2017)"};
        QTest::addRow("episode, TMDB name of another year") << show << "Money Heist - Episode 3"
                                                            << "2020"
                                                            << "none" << QStringList {"ES| La casa de papel (2017)"};
    }
    void tmdbNamesKnownForTheEntriesTitles()
    {
        QFETCH(QString, type);
        QFETCH(QString, entryName);
        QFETCH(QString, tmdbYear);
        QFETCH(QString, expected);
        QFETCH(QStringList, asked);
        const QList<Movie> films {
            movie(8, QStringLiteral("Heat")), movie(7, QStringLiteral("FR| Le Chevalier noir (2008) 4K"))};
        const QList<Series> shows {
            show(7, QStringLiteral("ES| La casa de papel (2017)")), show(8, QStringLiteral("Dark"))};
        QStringList lookups;
        const auto held = [&](const QString &catalogName, const QString &tmdbName) -> std::optional<HistoryTmdbName> {
            lookups.append(catalogName);
            if (tmdbYear == u"-")
                return std::nullopt;
            return HistoryTmdbName {tmdbName, tmdbYear};
        };
        const auto movieName = [&](const Movie &m) { return held(m.name, QStringLiteral("The Dark Knight")); };
        const auto seriesName = [&](const Series &s) { return held(s.name, QStringLiteral("Money Heist")); };
        const QVariantMap entry
            = type == u"movie" ? watched(type, 7, entryName) : watched(type, 71, entryName, kSavedMs, 7);
        // Another entry of an id the catalog lacks asks nothing either.
        const QList<QVariantMap> history {entry, watched(type, 99, QStringLiteral("Gone"), kSavedMs, 99)};
        const HistoryTmdbNames names = historyTmdbNamesFor(history, films, shows, movieName, seriesName);
        QCOMPARE(lookups, asked);
        QCOMPARE(describe(resolveHistoryEntry(entry, films, shows, names)), expected);
        // An index by id gives the same names without a pass over the lists.
        QHash<qint64, Movie> filmsById;
        for (const Movie &m : films)
            filmsById.insert(m.streamId, m);
        QHash<qint64, Series> showsById;
        for (const Series &s : shows)
            showsById.insert(s.seriesId, s);
        QCOMPARE(historyTmdbNamesFor(history, filmsById, showsById, movieName, seriesName), names);
    }

    // The name an entry is written under when the open catalog holds the title opened.
    void entryNameOfAnOpenedTitle_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("catalogName"); // empty: the catalog does not hold it
        QTest::addColumn<QString>("written");
        QTest::addRow("film opened by its TMDB name") << "movie"
                                                      << "The Dark Knight"
                                                      << "FR| Le Chevalier noir (2008)"
                                                      << "FR| Le Chevalier noir (2008)";
        QTest::addRow("film the catalog does not hold") << "movie"
                                                        << "The Dark Knight"
                                                        << ""
                                                        << "The Dark Knight";
        QTest::addRow("episode whose show is named as the catalog does") << "series"
                                                                         << "Glass Valley - Pilot"
                                                                         << "FR | Glass Valley (2019)"
                                                                         << "Glass Valley - Pilot";
        QTest::addRow("episode of the show's TMDB name") << "series"
                                                         << "Money Heist - Episode 3"
                                                         << "ES| La casa de papel"
                                                         << "ES| La casa de papel - Episode 3";
        QTest::addRow("show opened by its TMDB name alone") << "series"
                                                            << "Money Heist"
                                                            << "ES| La casa de papel"
                                                            << "ES| La casa de papel";
    }
    void entryNameOfAnOpenedTitle()
    {
        QFETCH(QString, type);
        QFETCH(QString, opened);
        QFETCH(QString, catalogName);
        const std::optional<QString> held = catalogName.isEmpty() ? std::nullopt : std::optional(catalogName);
        QTEST(historyEntryName(type, opened, held), "written");
        // What is written names the catalog's title by the history's own rule.
        if (held) {
            QVariantMap entry = watched(type, 7, historyEntryName(type, opened, held));
            QVERIFY(historyEntryNamesTitle(entry, *held));
        }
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
