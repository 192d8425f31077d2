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
