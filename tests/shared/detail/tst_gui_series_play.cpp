// Playing from the series detail in a real window: the seasons and episode cards of a series
// whose seasons come out of order, a tap on a card's picture closing the dialog and opening that
// episode, and Resume after the history holds an episode.

#include "shared/detail/series_detail_services.h"
#include "shared/theme/app_theme.h"
#include "test_paths.h"
#include "tmdb_stand_in.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace orvanel;
using namespace orvanel::testing;

// Drives one dialog layer from canned data and records what it asks the application to do.
// initTestCase fills the callbacks of `services` once: they hand out `info` and `history`, and
// append player locations and queue positions to lists instead of acting on them. A test opens the
// dialog, clicks real items and waits for the dialog to go before it reads those lists. The
// window, the data and the lists are shared, so a test must leave the dialog closed and the
// history empty for the next one.
class SeriesPlayGuiTest : public QObject {
    Q_OBJECT

    TmdbStandIn tmdb;
    // Owned through its QObject parent, so it is deleted in the base class destructor, after the
    // members; `root`, whose objects live in this engine, is gone by then.
    QQmlEngine *engine = nullptr;
    // Declared before `root`, so it is destroyed after it: the QML window holds a plain pointer to
    // this member.
    SeriesDetailServices services;
    std::unique_ptr<QObject> root;
    QQuickWindow *window = nullptr;
    SeriesInfo info;
    QList<QVariantMap> history;
    QStringList pushed;
    QList<int> queueStarts;

    // Pages of the dialog's navigator are visual children only, so search the item tree. Items
    // under a rounded clip are drawn through a hidden holder: `visibleOnly` skips hidden views.
    static QQuickItem *findItem(QQuickItem *item, const QString &name, bool visibleOnly = true)
    {
        // isVisible() is also false when an ancestor is hidden, so with `visibleOnly` nothing
        // inside a hidden view can match, though its children are still walked.
        if (item->objectName() == name && (!visibleOnly || item->isVisible()))
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = findItem(child, name, visibleOnly))
                return found;
        }
        return nullptr;
    }
    QQuickItem *find(const QString &name) const { return findItem(window->contentItem(), name); }
    QPoint centre(QQuickItem *item) const
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    Episode episode(const QString &id, int number, const QString &title, bool picture) const
    {
        Episode e;
        e.id = id;
        e.episodeNum = number;
        e.title = title;
        e.containerExtension = QStringLiteral("mp4");
        e.duration = number == 2 ? QStringLiteral("00:00") : QStringLiteral("00:42:00");
        e.plot = QStringLiteral("Episode %1 of the lake.").arg(number);
        if (picture)
            e.image = tmdb.baseUrl().toString(QUrl::StripTrailingSlash) + QStringLiteral("/t/p/w300/e%1.png").arg(id);
        return e;
    }
    void open()
    {
        Series s = info.series;
        services.showSeriesDetailDialog(s, std::nullopt);
        // Items appear through the event loop, so both waits are needed: the tests dereference
        // what find() returns right after open().
        QTRY_VERIFY(find(QStringLiteral("seriesDetailDialog")));
        QTRY_VERIFY(find(QStringLiteral("seriesEpisodeCard_0")));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(tmdb.listen());
        AppTheme::setLight(false);
        info.series.seriesId = 301;
        info.series.name = QStringLiteral("The Lake House");
        info.series.cover = tmdb.baseUrl().toString(QUrl::StripTrailingSlash) + QStringLiteral("/t/p/w500/p301.png");
        // Season 2 before season 1, as some panels send them; "S01E03"-style titles; one without picture.
        info.seasons = {
            Season {1,
                {episode(QStringLiteral("1003"), 3, QStringLiteral("The Lake House S01E03 - The Storm"), true),
                    episode(QStringLiteral("1001"), 1, QStringLiteral("The Lake House S01E01 - Arrival"), true),
                    episode(QStringLiteral("1002"), 2, QStringLiteral("Keys"), false)}},
            Season {2, {episode(QStringLiteral("2001"), 1, QStringLiteral("Return"), true)}},
        };
        // The callbacks read the members when they are called, so a test changes what the dialog
        // sees by filling `history` before open().
        services.seriesInfo = [this](const TitleIdentity &) { return SeriesInfoState {info, {}, false}; };
        services.history = [this](const TitleIdentity &) { return history; };
        services.hasPlaybackService = [] { return true; };
        services.episodeStreamUrl = [](const Episode &, std::int64_t id, const QString &ext) {
            return QStringLiteral("http://127.0.0.1:9/series/u/p/%1.%2").arg(id).arg(ext);
        };
        services.pushLocation = [this](const QString &location) { pushed.append(location); };
        // Only the index is kept. It is zero-based in the order of episode numbers: 1001, 1002,
        // 1003 puts the third episode at 2, although the season lists it first.
        services.startSeriesQueue = [this](const SeriesInfo &, std::optional<std::int64_t>,
                                        const std::optional<QString> &, int index) { queueStarts.append(index); };
        engine = new QQmlEngine(this);
        // Must precede setData(), which compiles the text and resolves its imports.
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(engine);
        component.setData("import QtQuick\nimport Orvanel.Shared\n"
                          "Window { id: w; width: 1400; height: 900; visible: true; color: \"#202020\"\n"
                          "  required property SeriesDetailServices services\n"
                          "  SeriesDetailDialogLayer { services: w.services } }",
            QUrl(QStringLiteral("qrc:/series_play_test.qml")));
        root.reset(component.createWithInitialProperties({{"services", QVariant::fromValue(&services)}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        services.setWindowSize(window->width(), window->height());
    }

    void cleanupTestCase() { root.reset(); }

    void cardPlaysItsEpisode()
    {
        open();
        QVERIFY(find(QStringLiteral("seriesSeasonPill_1")));
        QVERIFY(find(QStringLiteral("seriesSeasonPill_2")));
        QCOMPARE(find(QStringLiteral("seriesDetailPlayLabel"))->property("text").toString(), QStringLiteral("Play"));
        // The provider's order inside the season; the code's number and the cleaned title.
        auto *first = find(QStringLiteral("seriesEpisodeCard_0"));
        QCOMPARE(findItem(first, QStringLiteral("seriesEpisodeTitle"))->property("text").toString(),
            QStringLiteral("E3 - The Storm"));
        // 1 is Image.Ready. The picture sits in the hidden holder, hence the search without the
        // visibility test, and it arrives over HTTP, hence the wait.
        QTRY_COMPARE(findItem(first, QStringLiteral("seriesEpisodePicture"), false)->property("status").toInt(), 1);
        QDir().mkpath(binaryPath(u"/screenshots"));
        window->grabWindow().save(binaryPath(u"/screenshots/series_play_cards.png"));

        pushed.clear();
        queueStarts.clear();
        QTest::mouseClick(
            window, Qt::LeftButton, Qt::NoModifier, centre(findItem(first, QStringLiteral("seriesEpisodeThumbnail"))));
        QTRY_VERIFY(!find(QStringLiteral("seriesDetailDialog")));
        QTRY_COMPARE(pushed.size(), 1);
        // The history is empty here, so the position is 0. The title joins the series name and the
        // cleaned episode title, with spaces written as +.
        QVERIFY2(pushed.at(0).startsWith(QStringLiteral(
                     "/player/series/1003?ext=mp4&resume=0&seriesId=301&title=The+Lake+House+-+The+Storm")),
            qPrintable(pushed.at(0)));
        // Its place in the queue's order (by number): third.
        QCOMPARE(queueStarts, QList<int> {2});
    }

    void seasonPillShowsItsEpisodesAndResumeResumes()
    {
        // The entry names episode 1002 of series 301 at 720000 ms, twelve minutes in; the same
        // number must come back as `resume` in the location.
        history = {QVariantMap {{QStringLiteral("type"), QStringLiteral("series")},
            {QStringLiteral("id"), QStringLiteral("1002")}, {QStringLiteral("seriesId"), 301},
            {QStringLiteral("lastPositionMs"), 720000}, {QStringLiteral("ext"), QStringLiteral("mp4")},
            {QStringLiteral("name"), QStringLiteral("The Lake House - Keys")}, {QStringLiteral("progress"), 0.3}}};
        open();
        QTRY_COMPARE(
            find(QStringLiteral("seriesDetailPlayLabel"))->property("text").toString(), QStringLiteral("Resume"));
        // Cards are numbered within the shown season, so card 0 now means the only episode of
        // season 2. Its title carries no code, so the E1 comes from the episode's own number.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(find(QStringLiteral("seriesSeasonPill_2"))));
        QTRY_COMPARE(findItem(find(QStringLiteral("seriesEpisodeCard_0")), QStringLiteral("seriesEpisodeTitle"))
                         ->property("text")
                         .toString(),
            QStringLiteral("E1 - Return"));
        QVERIFY(!find(QStringLiteral("seriesEpisodeCard_1")));

        pushed.clear();
        // Season 2 is still the one shown, yet the location must name 1002 from season 1: Resume
        // follows the history and not the selected pill.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(find(QStringLiteral("seriesDetailPlay"))));
        QTRY_VERIFY(!find(QStringLiteral("seriesDetailDialog")));
        QTRY_COMPARE(pushed.size(), 1);
        QVERIFY2(pushed.at(0).startsWith(QStringLiteral("/player/series/1002?ext=mp4&resume=720000")),
            qPrintable(pushed.at(0)));
        history.clear();
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below for Q_OBJECT to
// link.
QTEST_MAIN(SeriesPlayGuiTest)
#include "tst_gui_series_play.moc"
