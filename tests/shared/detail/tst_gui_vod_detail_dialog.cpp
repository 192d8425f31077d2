// The movie detail dialog in a real window, with artwork from the TMDB stand-in: it opens as a
// dialog or a bottom sheet by the window's size, a drag past 72 px shows the next movie, a tap
// beside the pane closes it, and Play closes it before the player location is pushed.

#include "shared/ambient/artwork_colour_setup.h"
#include "shared/detail/detail_services.h"
#include "shared/theme/app_theme.h"
#include "test_paths.h"
#include "tmdb_stand_in.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace orvanel;
using namespace orvanel::testing;

class VodDetailDialogGuiTest : public QObject {
    Q_OBJECT

    TmdbStandIn tmdb;
    QQmlEngine *engine = nullptr;
    DetailServices services;
    std::unique_ptr<QObject> root;
    QQuickWindow *window = nullptr;
    QStringList pushed;

    // Pages of the dialog's navigator are visual children only, so search the item tree.
    static QQuickItem *findItem(QQuickItem *item, const QString &name)
    {
        // Hidden items match too, so a test that cares whether something can be seen asks
        // isVisible() itself.
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = findItem(child, name))
                return found;
        }
        return nullptr;
    }
    QQuickItem *find(const char *name) const { return findItem(window->contentItem(), QString::fromLatin1(name)); }
    QQuickItem *dialog() const { return find("vodDetailDialog"); }
    // The title of the page on top of the dialog's navigator.
    QString shownTitle() const
    {
        // More than one page may hold a title, so the search starts at the current one. A missing
        // step gives an empty string, which lets QTRY_COMPARE go on polling while the dialog is
        // still being built.
        auto *navigator = find("vodDetailNavigator");
        auto *page = navigator ? navigator->property("currentItem").value<QQuickItem *>() : nullptr;
        auto *title = page ? findItem(page, QStringLiteral("vodDetailTitle")) : nullptr;
        return title ? title->property("text").toString() : QString();
    }
    QPoint centre(QQuickItem *item) const
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    Movie movie(qint64 id, const QString &name) const
    {
        Movie m;
        m.streamId = id;
        m.name = name;
        const QString images = tmdb.baseUrl().toString(QUrl::StripTrailingSlash) + QStringLiteral("/t/p/");
        m.streamIcon = images + QStringLiteral("w500/p%1.png").arg(id);
        m.backdrop = images + QStringLiteral("w780/b%1.png").arg(id);
        m.year = QStringLiteral("1995");
        m.rating = 8.2;
        m.genre = QStringLiteral("Crime, Drama");
        return m;
    }
    void open(const QSize &size)
    {
        // A resize need not take effect at once, so it is waited for; the services are given the
        // size in a call of their own.
        window->resize(size);
        QTRY_COMPARE(window->size(), size);
        services.setWindowSize(size.width(), size.height());
        // Three movies with the first one shown, so a drag to the left has a next movie to reach.
        const QList<Movie> items {movie(1, QStringLiteral("Heat")), movie(2, QStringLiteral("Ronin")),
            movie(3, QStringLiteral("Collateral"))};
        services.showVodDetailDialog(items.at(0), MovieDetailSequence {items, 0});
        QTRY_VERIFY(dialog());
        QTRY_COMPARE(shownTitle(), QStringLiteral("Heat"));
    }
    void save(const QString &name)
    {
        QDir().mkpath(orvanel::testing::binaryPath(u"/screenshots"));
        window->grabWindow().save(orvanel::testing::binaryPath(u"/screenshots/%1.png").arg(name));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(tmdb.listen());
        AppTheme::setLight(false);
        services.movieStreamUrl = [](qint64 id, const QString &ext) {
            return QStringLiteral("http://127.0.0.1:9/movie/u/p/%1.%2").arg(id).arg(ext);
        };
        services.pushLocation = [this](const QString &location) { pushed.append(location); };
        // Images through the application's disk-cached network, in a cache of the test's own.
        QStandardPaths::setTestModeEnabled(true);
        QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).removeRecursively();
        engine = new QQmlEngine(this);
        installArtworkNetwork(*engine);
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(engine);
        component.setData("import QtQuick\nimport Orvanel.Shared\n"
                          "Window { id: w; width: 1280; height: 800; visible: true; color: \"#202020\"\n"
                          "  required property DetailServices services\n"
                          "  VodDetailDialogLayer { services: w.services } }",
            QUrl(QStringLiteral("qrc:/vod_detail_test.qml")));
        root.reset(component.createWithInitialProperties({{"services", QVariant::fromValue(&services)}}));
        QVERIFY2(root, qPrintable(component.errorString()));
        window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }

    void cleanupTestCase() { root.reset(); }

    void dialogShowsArtworkAndClosesOnTapBeside()
    {
        open(QSize(1280, 800));
        auto *pane = find("vodDetailPane");
        QVERIFY(pane);
        // 0.85 of 1280 is 1088, which leaves 192 px of window beside the pane; the tap at x = 40
        // below relies on that space.
        QCOMPARE(pane->width(), 0.85 * 1280);
        auto *poster = find("vodDetailPoster");
        QTRY_COMPARE(poster->property("status").toInt(), 1); // Image.Ready, from the stand-in
        QTRY_COMPARE(find("vodDetailBanner")->property("status").toInt(), 1);
        save(QStringLiteral("vod_detail_dialog"));

        // A tap on the pane keeps it; a tap beside it closes the dialog.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(pane));
        // A close could take a moment to show, so the check waits: made at once, it might pass
        // although the tap had started one.
        QTest::qWait(100);
        QVERIFY(dialog());
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(40, 400));
        QTRY_VERIFY(!dialog());
    }

    void dragLeftShowsTheNextMovie()
    {
        open(QSize(1280, 800));
        auto *pane = find("vodDetailPane");
        const QPoint start = centre(pane) + QPoint(0, 120);
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
        // Sixteen moves of 10 px, 16 ms apart, reach 160 px, well past the 72 px needed, and let
        // the drag build up gradually. The button stays down, so the preview is checked in
        // mid-drag.
        for (int dx = 10; dx <= 160; dx += 10) {
            QTest::mouseMove(window, start - QPoint(dx, 0), 16);
        }
        QTRY_VERIFY(find("nextPreview")->isVisible());
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, start - QPoint(160, 0), 16);
        QTRY_COMPARE(shownTitle(), QStringLiteral("Ronin"));
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!dialog());
    }

    // The trailer is found a moment after the pane opens: the buttons already shown keep their
    // places, so a click aimed at Download does not land on the favourite.
    void theActionRowKeepsItsPlacesWhenTheTrailerArrives()
    {
        // Both values are shared with the callbacks stored in `services`, so they stay valid
        // however the test ends, and a later write to `trailer` changes what the callback answers.
        // It starts empty: no trailer yet.
        auto trailer = std::make_shared<std::optional<ResolvedYoutubeTrailer>>();
        auto downloads = std::make_shared<int>(0);
        services.youtubeTrailer = [trailer](TrailerMediaType, std::optional<qint64>, const QString &,
                                      const std::optional<QString> &) { return *trailer; };
        services.startMovieDownload = [downloads](const Movie &, const QString &, const QString &) { ++*downloads; };
        // Also runs when a check below returns early, so the callbacks and the open dialog do not
        // carry over into the next test.
        const auto restore = qScopeGuard([this] {
            services.youtubeTrailer = nullptr;
            services.startMovieDownload = nullptr;
            QTest::keyClick(window, Qt::Key_Escape);
            QTRY_VERIFY(!dialog());
        });
        open(QSize(1280, 800));
        const QStringList names {QStringLiteral("vodDetailPlay"), QStringLiteral("vodDetailCopyLink"),
            QStringLiteral("vodDetailExternalPlayer"), QStringLiteral("vodDetailFavorite"),
            QStringLiteral("vodDetailDownload")};
        // A missing or hidden button is recorded as (-1, -1), so comparing two lists covers both
        // the presence and the position of the five buttons.
        const auto places = [&] {
            QList<QPoint> out;
            for (const QString &name : names) {
                QQuickItem *item = find(name.toLatin1().constData());
                out.append(item && item->isVisible() ? centre(item) : QPoint(-1, -1));
            }
            return out;
        };
        QTRY_VERIFY(find("vodDetailDownload") && find("vodDetailDownload")->isVisible());
        QTest::qWait(100);
        const QList<QPoint> before = places();
        QVERIFY(!before.contains(QPoint(-1, -1)));

        ResolvedYoutubeTrailer found;
        found.key = QStringLiteral("abcdefghijk");
        *trailer = found;
        // Changing the shared value notifies nobody; this signal makes the pane ask for the
        // trailer again.
        Q_EMIT services.changed();
        QTRY_VERIFY(find("vodDetailTrailer") && find("vodDetailTrailer")->isVisible());
        QTest::qWait(100);
        QCOMPARE(places(), before);
        // A click where Download was still downloads.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, before.last());
        QCOMPARE(*downloads, 1);
    }

    // Slow images: the pane's own request for its poster is answered late, while the same
    // poster arrives for a card of the film elsewhere (before or after the pane opened). The
    // pane shows it then, not only once its own answer comes.
    void aPosterThatArrivedElsewhereShowsAtOnce_data()
    {
        QTest::addColumn<bool>("cardFirst");
        QTest::addRow("the card's poster arrives while the pane waits") << false;
        QTest::addRow("the pane opens after the card's poster arrived") << true;
    }
    void aPosterThatArrivedElsewhereShowsAtOnce()
    {
        QFETCH(bool, cardFirst);
        // Each row takes a fresh id, 21 and then 22, so its poster path has no cached image and no
        // counted requests from the row before.
        static int film = 20;
        const Movie late = movie(++film, QStringLiteral("Late"));
        const QString poster = late.streamIcon.value_or(QString());
        const QString path = QUrl(poster).path();
        QQuickItem *card = nullptr;
        const auto restore = qScopeGuard([&] {
            tmdb.clearFaults();
            delete card;
            QTest::keyClick(window, Qt::Key_Escape);
            QTRY_VERIFY(!dialog());
        });
        // The card's request is answered after 1.5 s, every later one for this poster after 10 s.
        tmdb.setFault(path, FaultSwitch::delayed(1500).times(1));
        QQmlComponent cardComponent(engine);
        cardComponent.setData("import QtQuick\nImage { width: 46; height: 69; asynchronous: true }", QUrl());
        card = qobject_cast<QQuickItem *>(cardComponent.create());
        QVERIFY(card);
        // Set before the source: the object is already complete, so the other order would start a
        // load at full size and then a second one.
        card->setProperty("sourceSize", QSize(92, 138));
        card->setProperty("source", QUrl(poster));
        // This sets only the visual parent; the test still owns the card and deletes it in the
        // guard.
        card->setParentItem(window->contentItem());
        QTRY_COMPARE(tmdb.requestCount(path), 1);
        tmdb.setFault(path, FaultSwitch::delayed(10000));
        if (cardFirst)
            QTRY_COMPARE(card->property("status").toInt(), 1); // Image.Ready

        window->resize(1280, 800);
        services.setWindowSize(1280, 800);
        services.showVodDetailDialog(late, MovieDetailSequence {{late}, 0});
        QTRY_COMPARE(shownTitle(), QStringLiteral("Late"));
        QTRY_COMPARE_WITH_TIMEOUT(card->property("status").toInt(), 1, 5000);
        // The pane's own answer takes 10 s, while this wait and the one above last 7 s at most, so
        // a poster that shows in time came from the card's load.
        QTRY_COMPARE_WITH_TIMEOUT(find("vodDetailPoster")->property("status").toInt(), 1, 2000);
    }

    void smallWindowOpensTheSheetAndPlayCloses()
    {
        // Same width as in the other tests and only 110 px lower, so the height alone turns the
        // dialog into a sheet. The sheet takes the full width, 1280 instead of 1088.
        open(QSize(1280, 690));
        auto *pane = find("vodDetailPane");
        QTRY_COMPARE(pane->width(), 1280.0);
        QTRY_COMPARE(find("vodDetailPoster")->property("status").toInt(), 1);
        save(QStringLiteral("vod_detail_sheet"));

        pushed.clear();
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre(find("vodDetailPlay")));
        QTRY_VERIFY(!dialog());
        // Not polled: once the dialog is seen gone, the location must already be there.
        QCOMPARE(pushed.size(), 1);
        // movie() sets no container extension, so the mp4 in the location does not come from this
        // test's data.
        QVERIFY2(pushed.at(0).startsWith(QStringLiteral("/player/movie/1?ext=mp4&title=Heat&poster=")),
            qPrintable(pushed.at(0)));
    }
};

QTEST_MAIN(VodDetailDialogGuiTest)
#include "tst_gui_vod_detail_dialog.moc"
