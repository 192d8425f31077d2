// A rail of poster cards in a real window: the cards draw their posters from the TMDB image
// stand-in, a secondary click opens the card menu at the pointer, and its favourite entry
// reaches the open profile's favourites.

#include "core/api/playlist_scoped_details.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/preferences/favorites_notifier.h"
#include "core/preferences/preference_notifiers.h"
#include "qml_test_support.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/cards/media_card_menu.h"
#include "shared/widgets/cards/visual_effects.h"
#include "temp_local_storage.h"
#include "tmdb_stand_in.h"

#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace orvanel;
using namespace orvanel::testing;

// One window, storage and engine are set up in initTestCase() and shared by all tests. The tests
// find items by objectName, act through real mouse and key events, and wait with QTRY macros
// because QML reacts on later turns of the event loop. A test that changes a preference has to put
// it back for those after it.
class CardRailGuiTest : public QObject {
    Q_OBJECT

    ScopedLocalStorage m_env;
    // Serves the poster images locally; the QML document gets its URLs from here.
    TmdbStandIn m_images;
    QQmlEngine *m_engine = nullptr;
    // Owns the whole QML document. m_window is the same object seen as a window and owns nothing,
    // so it is not to be used after the reset in cleanupTestCase().
    std::unique_ptr<QObject> m_root;
    QQuickWindow *m_window = nullptr;

    // Delegates are children of their view's items, not of the document's objects.
    static QQuickItem *findItem(QQuickItem *from, const QString &name)
    {
        // Searches depth first. A hidden item with the right name is not returned, but its
        // children are still searched.
        for (QQuickItem *child : from->childItems()) {
            if (child->objectName() == name && child->isVisible())
                return child;
            if (QQuickItem *found = findItem(child, name))
                return found;
        }
        return nullptr;
    }
    QQuickItem *find(const QString &name) { return findItem(m_window->contentItem(), name); }
    // Scene coordinates are the window's coordinates, which is what the QTest mouse functions
    // expect.
    QPoint centre(QQuickItem *item)
    {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    // An entry that is collapsed to zero height counts as absent, so a test can ask whether the
    // menu offers an action even if its item exists.
    QQuickItem *menuItem(const QString &action)
    {
        QQuickItem *item = findItem(m_window->contentItem(), QStringLiteral("mediaCardMenu_") + action);
        return item && item->height() > 0 ? item : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::setLight(false);
        QVERIFY(m_images.listen());
        QVERIFY(m_env.open(false, QStringLiteral("p1")));
        MediaCardMenu::instance().setServices(std::make_shared<ScopeMediaCardMenuServices>(*m_env.scope));
        VisualEffects::instance().follow(visualEffectsEnabledProvider(*m_env.scope));

        // The %1 left in this address is filled with the title's number below, giving each title a
        // poster of its own.
        const QString poster = m_images.baseUrl().toString() + QStringLiteral("/t/p/w185/p%1.png");
        QByteArray qml = R"(
import QtQuick
import Orvanel.Shared

Window {
    id: win
    width: 900
    height: 420
    visible: true
    color: AppTheme.background
    // The catalog generation the titles were read under (the open one).
    property string catalogKey: ""
    property var titles: [
        {id: 101, name: "The Long Harbour", poster: "%1"},
        {id: 102, name: "A Title Far Too Long To Fit On One Line Of The Card", poster: "%2"},
        {id: 103, name: "Night Ferry", poster: ""}
    ]
    RailLoadingBar {
        objectName: "loadingBar"
        y: 380
    }
    SectionRow {
        objectName: "rail"
        y: 20
        width: parent.width
        title: "Movies"
        stripHeight: 300
        model: win.titles
        delegate: ContentCard {
            required property var modelData
            required property int index
            objectName: "card" + index
            width: 150
            posterHeight: 225
            name: modelData.name
            poster: modelData.poster
            subtitle: "2024"
            progress: index === 0 ? 0.4 : 0
            menuTarget: ({kind: "movie", id: modelData.id, containerExtension: "mp4", name: modelData.name,
                          poster: modelData.poster, lastPositionMs: 0, catalogKey: win.catalogKey})
        }
    }
}
)";
        // These replacements act on the raw QML text. The third title keeps an empty poster on
        // purpose, as the case of a card without an image.
        qml.replace("%1", poster.arg(101).toUtf8());
        qml.replace("%2", poster.arg(102).toUtf8());
        m_engine = new QQmlEngine(this);
        QString error;
        m_root = createQml(*m_engine, qml, &error);
        QVERIFY2(m_root, qPrintable(error));
        m_window = qobject_cast<QQuickWindow *>(m_root.get());
        // The delegates bind their menuTarget to this property, so setting it after creation still
        // gives every card the key of the open catalog.
        m_window->setProperty("catalogKey", catalogGenerationProvider(*m_env.scope)->key());
        // Drawing, hovering and clicking need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    // Teardown runs from the users to what they use: first the QML items, then the menu services
    // and the effects switch that hold on to the scope, and the storage last.
    void cleanupTestCase()
    {
        m_root.reset();
        MediaCardMenu::instance().setServices(nullptr);
        VisualEffects::instance().follow(nullptr);
        m_env.close();
    }

    // Checks the width asked of the decoder, the arrival of a real image, the card without a
    // poster, and finally that something was drawn.
    void railShowsCardsWithPosters()
    {
        QTRY_VERIFY(find(QStringLiteral("card0")));
        QVERIFY(find(QStringLiteral("card2")));
        auto *card = find(QStringLiteral("card0"));
        // The 150 px card asks for device pixels, so at a ratio of 2 it would decode at 300.
        QCOMPARE(card->property("cacheWidth").toInt(), qRound(150 * m_window->effectiveDevicePixelRatio()));
        // The poster comes over HTTP and is decoded in the background, hence the longer wait.
        QTRY_VERIFY_WITH_TIMEOUT(
            find(QStringLiteral("poster101")) && find(QStringLiteral("poster101"))->property("showingImage").toBool(),
            5000);
        QVERIFY(!find(QStringLiteral("poster103"))->property("showingImage").toBool());
        const QImage image = m_window->grabWindow();
        // Every fifth pixel in both directions is sampled. More than 20 distinct colours cannot
        // come from a plain background, so this catches an empty window without depending on exact
        // rendering.
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 5)
            for (int x = 0; x < image.width(); x += 5)
                colours.insert(image.pixel(x, y));
        QVERIFY2(colours.size() > 20, "the rail is drawn");
    }

    // Uses the second card, whose title cannot fit in 150 px. Hovering starts the marquee and
    // leaving the card must stop it.
    void hoveredLongTitleScrolls()
    {
        auto *card = find(QStringLiteral("card1"));
        QTest::mouseMove(m_window, centre(card));
        QTRY_VERIFY(card->property("hovered").toBool());
        QQuickItem *marquee = findItem(card, QStringLiteral("title"));
        QVERIFY(marquee);
        QTRY_VERIFY(marquee->property("scrolling").toBool());
        // A negative offset means the title has moved left. That happens only after the marquee's
        // first rest, so the wait is longer than for the flag alone.
        QTRY_VERIFY_WITH_TIMEOUT(marquee->property("offset").toDouble() < 0, 3000);
        // The lower left corner is clear of the cards, so the pointer really leaves.
        QTest::mouseMove(m_window, QPoint(5, m_window->height() - 5));
        QTRY_VERIFY(!marquee->property("scrolling").toBool());
    }

    // Switches effects through the profile's preference, not on the bar itself, and so covers the
    // path from the stored setting through VisualEffects to the running animation.
    void loadingBarRestsWhenEffectsAreOff()
    {
        QQuickItem *bar = find(QStringLiteral("loadingBar"));
        QVERIFY(bar);
        QTRY_VERIFY(bar->property("animating").toBool());
        QVERIFY(runTask(ambientBackgroundHoverEnabledProvider(*m_env.scope)->setEnabled(false)).ok());
        QTRY_VERIFY(!bar->property("animating").toBool());
        // The bar must settle at the middle of its run and not freeze wherever the animation
        // happened to stop.
        QCOMPARE(bar->property("t").toDouble(), 0.5);
        // Effects go back on for the tests that follow in the same window.
        QVERIFY(runTask(ambientBackgroundHoverEnabledProvider(*m_env.scope)->setEnabled(true)).ok());
        QTRY_VERIFY(bar->property("animating").toBool());
    }

    // Takes a favourite from the pointer to the store: the secondary click opens the menu, the
    // entry is clicked, and the open profile's favourites are read directly.
    void rightClickOpensMenuAndFavouriteReachesStore()
    {
        // The spy is in place before the first click so that no finished menu goes uncounted.
        QSignalSpy finished(&MediaCardMenu::instance(), &MediaCardMenu::menuFinished);
        auto *card = find(QStringLiteral("card0"));
        QTest::mouseClick(m_window, Qt::RightButton, Qt::NoModifier, centre(card));
        QTRY_VERIFY(menuItem(QStringLiteral("favorite")));
        QQuickItem *favorite = menuItem(QStringLiteral("favorite"));
        QCOMPARE(favorite->property("text").toString(), QStringLiteral("Add to favorites"));
        QVERIFY(menuItem(QStringLiteral("sendToTv")));
        QVERIFY2(!menuItem(QStringLiteral("cast")), "no cast entry without a playlist");
        // The entry has to be visible before it is clicked, as the click goes to a position in the
        // window and not to the item.
        QTRY_VERIFY(favorite->property("visible").toBool());
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre(favorite));
        // The click only starts the work, so the store is read after the menu reports that it has
        // finished.
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(favoritesProvider(*m_env.scope)->isFavorite(openPlaylistTitle(*m_env.scope, TitleKind::movie, 101)));

        // Opened again, the menu offers the removal, and a click outside dismisses it.
        QTest::mouseClick(m_window, Qt::RightButton, Qt::NoModifier, centre(card));
        QTRY_VERIFY(menuItem(QStringLiteral("favorite")));
        QCOMPARE(
            menuItem(QStringLiteral("favorite"))->property("text").toString(), QStringLiteral("Remove from favorites"));
        // Escape closes the menu without a choice. This still counts as finished, which brings the
        // count to 2, and the favourite must remain.
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_COMPARE(finished.count(), 2);
        QVERIFY(favoritesProvider(*m_env.scope)->isFavorite(openPlaylistTitle(*m_env.scope, TitleKind::movie, 101)));
    }
};

QTEST_MAIN(CardRailGuiTest)
#include "tst_gui_card_rail.moc"
