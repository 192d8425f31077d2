/*
 * Checks how watch history becomes a "continue watching" row: which entries may show, how ids of
 * one variant group map to one key, and how older entries fold into newer ones. Small helpers
 * build history entries as variant maps and variant indexes from JSON text, then flatten results
 * into short id strings that a row can state in one line. Histories are listed newest first, and
 * the expected strings rely on that order. Most slots come in pairs, a data slot filling a table
 * and a test slot reading one row of it by column name.
 */
#include "core/media/history/continue_watching.h"
#include "core/utils/json.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace orvanel;

namespace {

// An argument left invalid leaves its key out of the map, so a row can tell a missing value from a
// zero one: id 0 is a valid variant and is stored, while QVariant() gives an entry with no id at
// all.
QVariantMap entry(const QString &type, const QVariant &id, const QString &name, const QVariant &progress = QVariant(),
    const QVariant &seriesId = QVariant())
{
    QVariantMap map {{QStringLiteral("type"), type}, {QStringLiteral("name"), name}};
    if (id.isValid())
        map.insert(QStringLiteral("id"), id);
    if (progress.isValid())
        map.insert(QStringLiteral("progress"), progress);
    if (seriesId.isValid())
        map.insert(QStringLiteral("seriesId"), seriesId);
    return map;
}

// The variant index as the catalog build writes it: every member id maps to the whole group.
ContinueWatchingVariantIndex indexOf(const QList<QByteArray> &groups)
{
    ContinueWatchingVariantIndex index;
    for (const QByteArray &text : groups) {
        auto doc = json::parseShared(text);
        // The released document becomes one group handle, and that same handle is inserted under
        // each member id, so a lookup by any of those ids reaches the full member list.
        CatalogVariantGroup group(doc.release());
        for (const auto &member : group->GetArray()) {
            // Members without an integer id get no key of their own but stay inside the group.
            // With {"id":9},{"id":4.0} only 9 becomes a key, and the code under test still meets
            // 4.0 when it walks the group.
            if (member.IsObject() && member.HasMember("id") && member["id"].IsInt64())
                index.insert(member["id"].GetInt64(), group);
        }
    }
    return index;
}

// The entry as written under `playlist` (none: written before entries named theirs).
QVariantMap under(QVariantMap entry, const char *playlist)
{
    // The map was passed by value, so the tag goes on a copy. The same base entry can therefore
    // appear in several rows under different playlists, or under none.
    if (playlist)
        entry.insert(QStringLiteral("playlist"), QString::fromLatin1(playlist));
    return entry;
}

// "<id>+<id> <id>": each card's entry ids, the shown one first.
QString cardsOf(const QList<QVariantMap> &entries, const QList<QList<qsizetype>> &cards)
{
    QStringList out;
    for (const QList<qsizetype> &card : cards) {
        QStringList ids;
        // A card holds positions in the history, not ids, so it must be read against the same list
        // it was computed from.
        for (const qsizetype at : card)
            ids.append(entries.at(at).value(QStringLiteral("id")).toString());
        out.append(ids.join(QLatin1Char('+')));
    }
    return out.join(QLatin1Char(' '));
}

// Writes each entry as the first letter of its type plus its id, such as "s501 m20", so a movie
// and a series with equal ids stay distinct in the expected text.
QString idsOf(const QList<QVariantMap> &entries)
{
    QStringList out;
    for (const QVariantMap &e : entries)
        out.append(e.value(QStringLiteral("type")).toString().left(1) + e.value(QStringLiteral("id")).toString());
    return out.join(QLatin1Char(' '));
}

} // namespace

class ContinueWatchingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void visibility_data()
    {
        QTest::addColumn<QVariantMap>("entry");
        QTest::addColumn<bool>("visible");
        const QString film = QStringLiteral("Blue Harbour");
        // These four rows fix the range for movies: 0.01 is the first progress that shows and 0.95
        // the first that no longer does.
        QTest::addRow("movie at 0.005") << entry("movie", 10, film, 0.005) << false;
        QTest::addRow("movie at 0.01") << entry("movie", 10, film, 0.01) << true;
        QTest::addRow("movie at 0.949") << entry("movie", 10, film, 0.949) << true;
        QTest::addRow("movie at 0.95") << entry("movie", 10, film, 0.95) << false;
        // NaN makes both "below 0.01" and "at least 0.95" false, so a check that only rejects
        // those two cases would let it through.
        QTest::addRow("movie at NaN") << entry("movie", 10, film, std::numeric_limits<double>::quiet_NaN()) << false;
        QTest::addRow("movie without progress") << entry("movie", 10, film) << false;
        // Progress is a fraction, so an integer 1 means finished, not one percent.
        QTest::addRow("movie progress as integer 1") << entry("movie", 10, film, 1) << false;
        QTest::addRow("movie progress as numeric text") << entry("movie", 10, film, QStringLiteral("0.5")) << true;
        // A name that merely repeats the id is accepted when the entry has a usable id. Zero does
        // not count as one, which is why the next row is hidden.
        QTest::addRow("placeholder movie with its own id") << entry("movie", 10, "Movie 10", 0.5) << true;
        QTest::addRow("placeholder movie with id 0") << entry("movie", 0, "Movie 0", 0.5) << false;
        QTest::addRow("blank name without id") << entry("movie", QVariant(), "   ", 0.5) << false;
        QTest::addRow("real name without id") << entry("movie", QVariant(), film, 0.5) << true;
        // The movie range does not apply to series: an episode at 1.0 shows, and so does one at
        // 0.0 below.
        QTest::addRow("series finished") << entry("series", 5, "The Lake House", 1.0, 3) << true;
        QTest::addRow("episode placeholder with series id") << entry("series", 5, "Episode 5", 0.0, 3) << true;
        // The episode's own id 5 is not enough to back a placeholder name; the series id is what
        // made the previous row visible.
        QTest::addRow("episode placeholder without series id") << entry("series", 5, "Episode 5", 0.5) << false;
        QTest::addRow("id as real") << entry("movie", 10.0, "Movie 10", 0.5) << true;
    }
    void visibility()
    {
        QFETCH(QVariantMap, entry);
        QFETCH(bool, visible);
        QCOMPARE(isContinueWatchingVisible(entry), visible);
    }

    void groups_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QList<QByteArray>>("groups");
        QTest::addColumn<qint64>("key");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addRow("no group") << qint64(9) << QList<QByteArray> {} << qint64(9) << QList<qint64> {9};
        // The key is the smallest usable id of the group, so 9 maps to 5. The 0 is smaller still
        // but is left out of both the key and the ids.
        QTest::addRow("members 5, 9 and 0 for 9")
            << qint64(9) << QList<QByteArray> {R"([{"id":9},{"id":5},{"id":0}])"} << qint64(5) << QList<qint64> {5, 9};
        QTest::addRow("member without id skipped")
            << qint64(20) << QList<QByteArray> {R"([{"id":20},{"x":1},{"id":30}])"} << qint64(20)
            << QList<qint64> {20, 30};
        // 1e300 and -9.3e18 do not fit in 64 bits, and converting such a double to an integer is
        // undefined in C++, so the range has to be tested before the cast. 4.0 is a whole number
        // in range, so it counts and becomes the key.
        QTest::addRow("ids outside the integer range skipped")
            << qint64(9) << QList<QByteArray> {R"([{"id":9},{"id":1e300},{"id":-9.3e18},{"id":4.0}])"} << qint64(4)
            << QList<qint64> {4, 9};
        QTest::addRow("group of one: ids only")
            << qint64(9) << QList<QByteArray> {R"([{"id":9},{"id":4}])"} << qint64(4) << QList<qint64> {4, 9};
    }
    void groups()
    {
        QFETCH(qint64, id);
        QFETCH(QList<QByteArray>, groups);
        QFETCH(qint64, key);
        QFETCH(QList<qint64>, ids);
        const ContinueWatchingVariantIndex index = indexOf(groups);
        QCOMPARE(continueWatchingGroupKey(id, index), key);
        QList<qint64> got = continueWatchingGroupIds(id, &index).values();
        // A QSet has no fixed order, so the values are sorted before they are compared with the
        // ascending list.
        std::sort(got.begin(), got.end());
        QCOMPARE(got, ids);
        // Without an index the result is just the id asked for, whatever the row's groups say.
        QCOMPARE(continueWatchingGroupIds(id, nullptr), QSet<qint64> {id});
    }

    void groupOfOneMember()
    {
        // The group key needs two members; the group ids take a lone member too.
        ContinueWatchingVariantIndex index;
        auto doc = json::parseShared(R"([{"id":3}])");
        // Inserted by hand because indexOf would file this group under 3. Here 9 leads to a group
        // that does not list it, so the ids must add 9 themselves, while the key stays 9 instead
        // of moving to the smaller 3.
        index.insert(9, CatalogVariantGroup(doc.release()));
        QCOMPARE(continueWatchingGroupKey(9, index), 9);
        QCOMPARE(continueWatchingGroupIds(9, &index), (QSet<qint64> {9, 3}));
    }

    void collapse_data()
    {
        QTest::addColumn<bool>("withIndexes");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("shown");
        // Without indexes only equal series ids fold: 502 goes into 501 through series 50, while
        // movies 20 and 10 stay apart.
        QTest::addRow("without indexes") << false << "s501 m20 m10 s601 m7"
                                         << "s501 m10 s601";
        // With indexes, movie 10 folds into 20 because both have key 10, and 601 folds into 501
        // because series 60 has key 50.
        QTest::addRow("with indexes") << true << "s501 m20 m7"
                                      << "s501";
    }
    void collapse()
    {
        QFETCH(bool, withIndexes);
        QFETCH(QString, kept);
        QFETCH(QString, shown);
        // Newest first: two episodes of series 50, movies 20 and 10 of one group (20 newer and
        // finished), an episode of series 60 (a variant of 50), and an unnamed movie not started.
        const QList<QVariantMap> history {
            entry("series", 501, "Episode 501", 0.3, 50),
            entry("series", 502, "Episode 502", 0.8, 50),
            entry("movie", 20, "Blue Harbour MULTI", 0.97),
            entry("movie", 10, "Blue Harbour VF", 0.4),
            entry("series", 601, "Lake House FR", 0.2, 60),
            entry("movie", 7, "", 0.0),
        };
        const ContinueWatchingVariantIndex movies = indexOf({R"([{"id":10},{"id":20}])"});
        const ContinueWatchingVariantIndex series = indexOf({R"([{"id":50},{"id":60}])"});
        ContinueWatchingKeyFn movieKey;
        ContinueWatchingKeyFn seriesKey;
        // Key functions left empty stand for having no index. The lambdas hold references to the
        // local indexes, which outlive the collapse call below.
        if (withIndexes) {
            movieKey = [&movies](qint64 id) { return std::optional<qint64>(continueWatchingGroupKey(id, movies)); };
            seriesKey = [&series](qint64 id) { return std::optional<qint64>(continueWatchingGroupKey(id, series)); };
        }
        const QList<QVariantMap> collapsed = collapseContinueWatchingHistory(history, movieKey, seriesKey);
        QCOMPARE(idsOf(collapsed), kept);
        QList<QVariantMap> visible;
        // Visibility is applied after collapsing, and the order matters. Movie 20 at 0.97 is
        // finished and hides its whole group; filtering first would drop 20 and bring back the
        // older movie 10 at 0.4.
        for (const QVariantMap &e : collapsed) {
            if (isContinueWatchingVisible(e))
                visible.append(e);
        }
        QCOMPARE(idsOf(visible), shown);
    }

    // Which entries one card stands for, with playlist B open and its variant indexes: films of
    // one group {100003, 100050, 100070}, shows of one group {300, 302}; series 777 is in no
    // group and both playlists use it for a show of their own.
    void cards_data()
    {
        QTest::addColumn<QList<QVariantMap>>("history");
        QTest::addColumn<QString>("cards");
        const QVariantMap valleyOfA = entry("series", 3001, "Glass Valley - Pilot", 0.4, 777);
        const QVariantMap harbourDawn = entry("series", 9001, "Harbour Days - Dawn", 0.4, 777);
        const QVariantMap harbourDusk = entry("series", 9002, "Harbour Days - Dusk", 0.4, 777);
        // A series id only has meaning within its playlist, so equal ids from A and B make two
        // cards.
        QTest::addRow("two playlists' shows under one series id")
            << QList<QVariantMap> {under(harbourDawn, "B"), under(valleyOfA, "A")} << "9001 3001";
        QTest::addRow("one playlist's episodes of its show")
            << QList<QVariantMap> {under(harbourDusk, "B"), under(harbourDawn, "B")} << "9002+9001";
        // An entry without a playlist is matched by name: both names begin with "Harbour Days", so
        // they share a card. In the next row "Glass Valley" differs and stays apart despite the
        // same series id.
        QTest::addRow("an old entry of the show beside a new one")
            << QList<QVariantMap> {under(harbourDusk, "B"), under(harbourDawn, nullptr)} << "9002+9001";
        QTest::addRow("an old entry of another show under the id")
            << QList<QVariantMap> {under(harbourDusk, "B"), under(valleyOfA, nullptr)} << "9002 3001";
        // A placeholder name gives no evidence against the match, so the shared series id decides.
        QTest::addRow("an old entry whose name says nothing") << QList<QVariantMap> {under(harbourDusk, "B"),
            entry("series", 3001, "Episode 3001", 0.4, 777)} << "9002+3001";
        QTest::addRow("old entries of one show")
            << QList<QVariantMap> {under(harbourDusk, nullptr), under(harbourDawn, nullptr)} << "9002+9001";
        // The indexes describe playlist B, so id 300 from A must not be looked up in them, even
        // though both names begin with "Paper Moons".
        QTest::addRow("another playlist's episodes under an id of the show's group") << QList<QVariantMap> {
            under(entry("series", 4001, "Paper Moons - Dawn", 0.4, 302), "B"),
            under(entry("series", 3002, "Paper Moons - Dusk", 0.4, 300), "A")} << "4001 3002";
        // Both entries belong to B, so the group joins 302 and 300 although the names are in
        // different languages.
        QTest::addRow("the open playlist's episodes of the show's copies")
            << QList<QVariantMap> {under(entry("series", 4001, "Paper Moons - Dawn", 0.4, 302), "B"),
                   under(entry("series", 3002, "Les Lunes de papier - Aube", 0.4, 300), "B")}
            << "4001+3002";
        const QVariantMap wind4k = entry("movie", 100050, "Desert Wind 4K", 0.3);
        QTest::addRow("the open playlist's film under a name of its own")
            << QList<QVariantMap> {under(wind4k, "B"), under(entry("movie", 100003, "The Desert Wind Saga", 0.4), "B")}
            << "100050+100003";
        QTest::addRow("another playlist's film under an id of the group") << QList<QVariantMap> {under(wind4k, "B"),
            under(entry("movie", 100003, "Desert Wind", 0.4), "A")} << "100050 100003";
        // The old name matches the group's member 100070, not the member with its own id 100003,
        // so a name has to be compared with the whole group.
        QTest::addRow("an old entry named as another copy of the group") << QList<QVariantMap> {wind4k,
            entry("movie", 100003, "FR | Le Vent du Désert (2001)", 0.4)} << "100050+100003";
        // None of these ids is in a group, so title and year decide once language and quality
        // marks are set aside. The year counts the same with or without parentheses, and an entry
        // without a playlist may join one from B.
        QTest::addRow("copies outside the group named as one title")
            << QList<QVariantMap> {under(entry("movie", 200004, "UK | The Long Empire (2022) 1080p VF", 0.4), "B"),
                   under(entry("movie", 200001, "EN: The Long Empire HD VO", 0.3), "B"),
                   entry("movie", 200007, "Witness of the Orchard - 2022 1080p", 0.3),
                   under(entry("movie", 200005, "EN: Witness of the Orchard 2022 FHD", 0.3), "B")}
            << "200004+200001 200007+200005";
        QTest::addRow("two playlists' films of one name")
            << QList<QVariantMap> {under(entry("movie", 200004, "The Long Empire (2022)", 0.4), "B"),
                   under(entry("movie", 200001, "The Long Empire (2022)", 0.3), "A")}
            << "200004 200001";
        QTest::addRow("films of one name and other years")
            << QList<QVariantMap> {under(entry("movie", 200004, "The Long Empire (2022)", 0.4), "B"),
                   under(entry("movie", 200001, "The Long Empire (1987)", 0.3), "B")}
            << "200004 200001";
        // A group id alone does not join an entry without a playlist: "Quiet Meadow" matches no
        // name in the group.
        QTest::addRow("an old entry of another title under an id of the group")
            << QList<QVariantMap> {wind4k, entry("movie", 100003, "Quiet Meadow", 0.4)} << "100050 100003";
    }
    void cards()
    {
        QFETCH(QList<QVariantMap>, history);
        QFETCH(QString, cards);
        // The custom raw string delimiter is needed because the text contains a closing
        // parenthesis followed by a quote, after 2001, which would end a plain raw string early.
        const ContinueWatchingVariantIndex movies = indexOf({R"json([{"id":100003,"n":"Desert Wind"},
            {"id":100050,"n":"Desert Wind 4K"},{"id":100070,"n":"FR | Le Vent du Désert (2001)"}])json"});
        const ContinueWatchingVariantIndex series
            = indexOf({R"([{"id":300,"n":"Paper Moons"},{"id":302,"n":"|FR| Les Lunes de papier"}])"});
        const std::optional<QString> open = QStringLiteral("B");
        QCOMPARE(cardsOf(history, continueWatchingCards(history, &movies, &series, open)), cards);
        // Each card shows its newest entry.
        QStringList shown;
        for (const QVariantMap &e : collapseContinueWatchingCards(history, &movies, &series, open))
            shown.append(e.value(QStringLiteral("id")).toString());
        QStringList firsts;
        // The first id of each card is the one shown, so "9002+9001" yields 9002 and one expected
        // string serves both functions.
        for (const QString &card : cards.split(QLatin1Char(' ')))
            firsts.append(card.section(QLatin1Char('+'), 0, 0));
        QCOMPARE(shown, firsts);
    }

    void collapseKeepsEntriesWithoutKeys()
    {
        // A series key function answering none stands for the series id itself; a series entry
        // without a series id and entries of other types stay.
        const QList<QVariantMap> history {
            entry("series", 1, "A", 0.1, 50),
            entry("series", 2, "B", 0.1, 50),
            entry("series", 3, "C", 0.1),
            entry("series", 4, "D", 0.1),
            entry("live", 8, "Channel", 0.1),
            entry("live", 8, "Channel", 0.1),
        };
        // Series entries 1 and 2 still fold through the plain id 50. Entries 3 and 4 both lack a
        // series id, but that shared absence must not make them one show, and even two identical
        // live entries are kept.
        const auto collapsed
            = collapseContinueWatchingHistory(history, {}, [](qint64) { return std::optional<qint64>(); });
        QCOMPARE(idsOf(collapsed), QStringLiteral("s1 s3 s4 l8 l8"));
    }
};

// Runs the slots without a GUI, so no display is needed. The moc output is included after the
// class because Q_OBJECT is used in a source file.
QTEST_GUILESS_MAIN(ContinueWatchingTest)
#include "tst_continue_watching.moc"
