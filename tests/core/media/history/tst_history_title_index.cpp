// The index continue watching resolves its entries with answers what the walk over the whole
// lists answers: the entry's own id while it names its title (by the catalog's name, or by the
// TMDB name of that id with the same year), else the first copy of the title in list order,
// else nothing.

#include "core/media/history/history_title_index.h"
#include "reused_ids_catalog.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing::reused_ids;

namespace {

// An empty year leaves the field as movie() made it, so a row can put the year in the name, as
// "Storm Line (1999)" does, or in the field, as film 8 does with 1995.
Movie film(std::int64_t id, const QString &name, const QString &year = {}, const QString &ext = QStringLiteral("mkv"))
{
    Movie out = movie(id, name, ext);
    if (!year.isEmpty())
        out.year = year;
    return out;
}

// The year field is set just when one is given, as in film(): show 77 gets 2017 here, while the
// Cold Harbour shows get none.
Series series(std::int64_t id, const QString &name, const QString &year = {})
{
    Series out = show(id, name);
    if (!year.isEmpty())
        out.year = year;
    return out;
}

// The playlist of the change (B) with the copies that make an index go wrong: a second title
// under an id already given, copies of one title in both orders of year, a copy under id 0, a
// name that holds the key's words only once cleaned, and a TMDB-named film.
QList<Movie> films()
{
    // The additions go behind playlist B's own films, and their order matters: the 2005 Storm Line
    // under 700 stands before the 1999 ones under 701 and 702, so a name without a year must give
    // 700 and the year 1999 must give 701.
    QList<Movie> out = moviesOfB();
    out << film(700, QStringLiteral("EN | Storm Line (2005)"), {}, QStringLiteral("mp4"))
        << film(701, QStringLiteral("Storm Line (1999)"), {}, QStringLiteral("avi"))
        << film(702, QStringLiteral("EN | Storm Line (1999)"), {}, QStringLiteral("ts"))
        << film(700, QStringLiteral("Reused Seven Hundred")) << film(0, QStringLiteral("Open Sky"))
        << film(703, QStringLiteral("4K | Open Sky"), {}, QStringLiteral(" null "))
        << film(7, QStringLiteral("FR| Le Chevalier noir (2008) 4K"))
        << film(8, QStringLiteral("FR| Chaleur"), QStringLiteral("1995"));
    return out;
}

QList<Series> shows()
{
    // Show 802 comes before 801 and 800, whose names are each one half of its own. An index that
    // looked up the parts of an episode's name without regard to list order could answer 800 where
    // the walk answers 802.
    QList<Series> out = seriesOfB();
    out << series(802, QStringLiteral("Cold Harbour - Night Shift")) << series(801, QStringLiteral("Night Shift"))
        << series(800, QStringLiteral("Cold Harbour"))
        << series(77, QStringLiteral("ES| La casa de papel"), QStringLiteral("2017"));
    return out;
}

// The keys are catalog ids. Film 7 agrees with the 2008 in its catalog name, film 8 has 1986
// against the catalog's 1995, and show 77 has 2017 in both places.
HistoryTmdbNames tmdbNames()
{
    HistoryTmdbNames names;
    names.movies.insert(7, {QStringLiteral("The Dark Knight"), QStringLiteral("2008")});
    names.movies.insert(8, {QStringLiteral("Heat"), QStringLiteral("1986")});
    names.series.insert(77, {QStringLiteral("Money Heist"), QStringLiteral("2017")});
    return names;
}

} // namespace

class HistoryTitleIndexTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answersAsTheWalk_data()
    {
        QTest::addColumn<QVariantMap>("entry");
        // The expected text reads type/id/show id/extension/name, with a dash for what is absent,
        // and ends in "by name" when the entry's own id did not give the title. The extension
        // appears for titles found by name: film 7 is an mkv, yet its answer by its own id shows a
        // dash.
        QTest::addColumn<QString>("expected");
        const QString m = QStringLiteral("movie");
        const QString s = QStringLiteral("series");
        QTest::addRow("same id, same title") << watched(m, kLightsId, kLights) << "movie/100002/-/-/Northern Lights";
        QTest::addRow("id reused by another title: the copy by name")
            << watched(m, kHarbourId, kHarbour) << "movie/200009/-/mp4/FR | The Silent Harbor (2019) by name";
        QTest::addRow("not in this playlist") << watched(m, kMeadowId, kMeadow) << "none";
        // Id 700 is held first by Storm Line (2005), so the entry does not name its id's title.
        // The search by name then finds the second film under 700, which is why the answer has the
        // same id and still ends in "by name".
        QTest::addRow("a second title under an id: the first one decides") << watched(
            m, 700, QStringLiteral("Reused Seven Hundred")) << "movie/700/-/mkv/Reused Seven Hundred by name";
        QTest::addRow("year of a later copy: that copy, not the first")
            << watched(m, 9, QStringLiteral("Storm Line (1999)")) << "movie/701/-/avi/Storm Line (1999) by name";
        QTest::addRow("no year: the first copy")
            << watched(m, 9, QStringLiteral("Storm Line")) << "movie/700/-/mp4/EN | Storm Line (2005) by name";
        QTest::addRow("another year than every copy") << watched(m, 9, QStringLiteral("Storm Line (1980)")) << "none";
        // Film 700 is the 2005 one, so its id is refused for an entry of 1999, and the search by
        // name goes on to 701, the first copy with that year.
        QTest::addRow("own id under another year: another copy")
            << watched(m, 700, QStringLiteral("Storm Line (1999)")) << "movie/701/-/avi/Storm Line (1999) by name";
        // The copy under id 0 stands before 703, so taking the first match of the name would
        // answer 0. The " null " extension of 703 counts as none and gives the dash.
        QTest::addRow("a copy under id 0 is passed over, an empty extension is none")
            << watched(m, 9, QStringLiteral("Open Sky")) << "movie/703/-/-/4K | Open Sky by name";
        QTest::addRow("TMDB name of the same id and year: the catalog's name")
            << watched(m, 7, QStringLiteral("The Dark Knight")) << "movie/7/-/-/FR| Le Chevalier noir (2008) 4K";
        // A TMDB name counts for the entry's own id alone: under id 9 it is not used to search the
        // list, so film 7 is not found.
        QTest::addRow("TMDB name of another id") << watched(m, 9, QStringLiteral("The Dark Knight")) << "none";
        QTest::addRow("TMDB name, TMDB year against the catalog's year")
            << watched(m, 8, QStringLiteral("Heat")) << "none";
        // The catalog's own name needs no TMDB check, so the years that refuse Heat in the row
        // above do not matter. The answer keeps the entry's "Chaleur" without the catalog's
        // prefix, whereas a match through TMDB gives the catalog's full name.
        QTest::addRow("catalog name under its own id, TMDB year apart")
            << watched(m, 8, QStringLiteral("Chaleur")) << "movie/8/-/-/Chaleur";
        QTest::addRow("placeholder name") << watched(m, kLightsId, QStringLiteral("Movie 100002")) << "none";
        QTest::addRow("blank name") << watched(m, kLightsId, QStringLiteral("  ")) << "none";
        QTest::addRow("episode, same show id") << watched(s, kCoastFirst, kCoast + QStringLiteral(" - Dawn"), 1,
            kCoastId) << "series/3011/301/-/Iron Coast - Dawn";
        // The search by name finds a show and not an episode, so the episode id is 0 and 500 is
        // the show's id in this playlist.
        QTest::addRow("episode, show under another id") << valleyPilotOfA() << "series/0/500/-/Glass Valley by name";
        QTest::addRow("episode: the first show any part of the name gives")
            << watched(s, 9001, QStringLiteral("Cold Harbour - Night Shift - Pilot"), 1, 900)
            << "series/0/802/-/Cold Harbour - Night Shift by name";
        QTest::addRow("episode, TMDB name of the show") << watched(s, 7701, QStringLiteral("Money Heist - Episode 3"),
            1, 77) << "series/7701/77/-/ES| La casa de papel";
        QTest::addRow("episode of a show the playlist lacks")
            << watched(s, 9001, QStringLiteral("Salt Roads - Pilot"), 1, 900) << "none";
        // The index is given films and shows but no channels, so a live entry is answered from its
        // own id and name.
        QTest::addRow("a channel plays as it is")
            << watched(QStringLiteral("live"), 12, QStringLiteral("News")) << "live/12/-/-/News";
    }
    void answersAsTheWalk()
    {
        QFETCH(QVariantMap, entry);
        QFETCH(QString, expected);
        const HistoryTitleIndex index(films(), shows(), QStringLiteral("p|l|1"));
        // The walk and the index are both held to the written answer, so a mistake they share
        // fails too.
        QCOMPARE(describe(resolveHistoryEntry(entry, films(), shows(), tmdbNames())), expected);
        QCOMPARE(describe(index.resolve(entry, tmdbNames())), expected);
        // Without TMDB names, too.
        QCOMPARE(describe(index.resolve(entry)), describe(resolveHistoryEntry(entry, films(), shows())));
    }

    // Playlist B open: an entry written under it is of its id's title whatever its name says, and
    // one written under A never is, even where B keeps a title of the same name under that id
    // (only a copy found by name plays it: a show's episode is then chosen in that copy).
    void thePlaylistAnEntryWasWrittenUnderDecides_data()
    {
        QTest::addColumn<QVariantMap>("entry");
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("expected");
        const QString m = QStringLiteral("movie");
        const QString s = QStringLiteral("series");
        const auto under = [](QVariantMap entry, const QString &playlist) {
            entry.insert(QStringLiteral("playlist"), playlist);
            return entry;
        };
        QTest::addRow("B's film under a name of its own")
            << under(watched(m, kLightsId, QStringLiteral("Aurora")), "B") << "B"
            << "movie/100002/-/-/Northern Lights";
        // The same placeholder gives "none" when the entry names no playlist. Here the entry was
        // written under the open one, so its id is enough.
        QTest::addRow("B's film named by a placeholder")
            << under(watched(m, kLightsId, QStringLiteral("Movie 100002")), "B") << "B"
            << "movie/100002/-/-/Northern Lights";
        QTest::addRow("B's film gone from B: a copy by name")
            << under(watched(m, 9, QStringLiteral("Storm Line (1999)")), "B") << "B"
            << "movie/701/-/avi/Storm Line (1999) by name";
        // Id and name both fit, but the id was given by A, so the film is reached by its name: the
        // answer has the mkv extension and "by name", which the last row, with no playlist open,
        // does not.
        QTest::addRow("A's film, B's title of that name under the id")
            << under(watched(m, kLightsId, kLights), "A") << "B"
            << "movie/100002/-/mkv/Northern Lights by name";
        QTest::addRow("A's film, another title under the id") << under(watched(m, kMeadowId, kMeadow), "A") << "B"
                                                              << "none";
        // Episode id 3011 belongs to A's numbering, so it is dropped to 0 and only the show, 301
        // in B, is answered.
        QTest::addRow("A's episode, B's show of that name under the id")
            << under(watched(s, kCoastFirst, kCoast + QStringLiteral(" - Dawn"), 1, kCoastId), "A") << "B"
            << "series/0/301/-/Iron Coast by name";
        QTest::addRow("B's episode under a name of its own")
            << under(watched(s, kCoastFirst, QStringLiteral("Episode 3011"), 1, kCoastId), "B") << "B"
            << "series/3011/301/-/Iron Coast";
        QTest::addRow("no playlist open: the title decides") << under(watched(m, kLightsId, kLights), "A") << ""
                                                             << "movie/100002/-/-/Northern Lights";
    }
    void thePlaylistAnEntryWasWrittenUnderDecides()
    {
        QFETCH(QVariantMap, entry);
        QFETCH(QString, open);
        QFETCH(QString, expected);
        // An empty cell means that no playlist is open. It is passed as nullopt so that it is not
        // taken for an identity that differs from A.
        const std::optional<QString> playlist = open.isEmpty() ? std::nullopt : std::optional<QString>(open);
        const HistoryTitleIndex index(films(), shows(), QStringLiteral("p|l|1"));
        QCOMPARE(describe(resolveHistoryEntry(entry, films(), shows(), tmdbNames(), playlist)), expected);
        QCOMPARE(describe(index.resolve(entry, tmdbNames(), playlist)), expected);
    }
};

QTEST_GUILESS_MAIN(HistoryTitleIndexTest)
#include "tst_history_title_index.moc"
