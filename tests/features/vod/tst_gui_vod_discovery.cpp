// The Movies tab in a real window opens on its discovery rails over a catalogue on disk whose
// posters come from the TMDB image stand-in: "Must-watch", "New arrivals" and a popular-genre
// rail show cards with posters, and a card opens the detail over its own rail's movies. The rails
// are built a slice per frame, as on a slow machine, and no frame draws two of them over one
// another.

#include "catalog_view_fixture.h"
#include "qml_test_support.h"
#include "rail_overlap_watch.h"
#include "test_paths.h"
#include "tmdb_stand_in.h"

#include "catalog_fixture_files.h"
#include "core/models/credential_notifier.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "core/vod/discovery/vod_discovery_providers.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/vod_services.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace orvanel;
using namespace orvanel::testing;

// The slots share one window and depend on their declaration order. initTestCase writes the
// catalogue, sets a playlist and builds the screen; opensOnItsRails waits for the rails to be
// built; cardOpensTheDetailOverItsRail clicks a card that the slot before it waited for. The
// request to open a detail ends in m_openedSequence and m_openedIndex instead of a dialog, which
// is what the last slot compares.
class VodDiscoveryGuiTest : public QObject {
    Q_OBJECT

    CatalogViewFixture m_fx;
    TmdbStandIn m_images;
    std::unique_ptr<VodServices> m_services;
    QQmlEngine *m_engine = nullptr;
    std::unique_ptr<QObject> m_root;
    QQuickWindow *m_window = nullptr;
    std::unique_ptr<SlicePerFrameIncubation> m_incubation;
    std::unique_ptr<RailOverlapWatch> m_overlaps;
    QList<Movie> m_openedSequence;
    // Stays -1 until a card asks for its detail, so a value of 0 or more proves that the callback
    // ran.
    int m_openedIndex = -1;

    QQuickItem *find(const QString &name) { return findVisibleItem(m_window->contentItem(), name); }
    // Titles of the rails on show, top to bottom.
    QStringList railTitles()
    {
        QStringList out;
        QList<QQuickItem *> pending {m_window->contentItem()};
        // Breadth-first walk: children join the end of the queue, so sibling rails come out in the
        // order of their parent's childItems(). The tests compare that order as well as the
        // titles.
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeFirst();
            if (item->objectName() == u"vodDiscoveryRail" && item->isVisible())
                out.append(item->property("railTitle").toString());
            pending.append(item->childItems());
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::setLight(false);
        QVERIFY(m_images.listen());
        QVERIFY(m_fx.open());
        _resetVodDiscoveryRevalidation();

        const QString base = m_images.baseUrl().toString();
        QList<Movie> movies;
        // Ids run from 201 to 240. The last movie (i = 39) gets id 240, rating 6 + 3 * 0.5 = 7.5
        // and an added time 39 hours after the first, so no other movie is newer or rated higher.
        for (int i = 0; i < 40; ++i) {
            Movie m = movieIn(201 + i, distinctTitle(201 + i));
            // Twenty movies to a genre. The accented name is expected on screen as the rail
            // "Popular Comedy".
            m.genre = i < 20 ? QStringLiteral("Action") : QStringLiteral("Comédie");
            m.rating = 6 + (i % 4) * 0.5;
            m.added = QString::number(1'650'000'000 + i * 3600);
            m.year = QStringLiteral("2021");
            m.streamIcon = base + QStringLiteral("/t/p/w185/p%1.png").arg(201 + i);
            movies.append(m);
        }
        m_fx.writeItems(catalog_kind::movies, movies);
        m_fx.writeItems(catalog_kind::movies, movies, true);

        credentialProvider(m_fx.scope())
            ->set(Credential::fromXtreamInput(
                QStringLiteral("http://127.0.0.1:9"), QStringLiteral("viewer"), QStringLiteral("secret")));
        m_services = std::make_unique<VodServices>(m_fx.scope());
        // Keeps the list and the index the card hands over, so the click test can check both
        // without a dialog.
        m_services->showVodDetailDialog = [this](const Movie &, const QList<Movie> &items, int index) {
            m_openedSequence = items;
            m_openedIndex = index;
        };

        const QByteArray qml = R"(
import QtQuick
import Orvanel.Shared
import Orvanel.Features.Vod

Window {
    id: win
    required property VodServices services
    width: 1280
    height: 900
    visible: true
    color: AppTheme.background
    VodScreen {
        anchors.fill: parent
        services: win.services
    }
}
)";
        m_engine = new QQmlEngine(this);
        // Installed before createQml, so what the engine builds asynchronously for the screen
        // already goes through it. It gets its window further down, once the root object exists.
        m_incubation = std::make_unique<SlicePerFrameIncubation>(*m_engine);
        QString error;
        m_root
            = createQml(*m_engine, qml, &error, {{QStringLiteral("services"), QVariant::fromValue(m_services.get())}});
        QVERIFY2(m_root, qPrintable(error));
        m_window = qobject_cast<QQuickWindow *>(m_root.get());
        m_incubation->attach(m_window);
        // Created before the wait below runs the event loop, so frames drawn while the rails are
        // still being built are watched too.
        m_overlaps = std::make_unique<RailOverlapWatch>(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanupTestCase()
    {
        // The watch was made on the window that m_root owns, so it goes before the window does.
        m_overlaps.reset();
        m_root.reset();
    }

    void opensOnItsRails()
    {
        QTRY_VERIFY(find(QStringLiteral("vodDiscoveryBody")));
        QTRY_COMPARE_WITH_TIMEOUT(railTitles(),
            (QStringList {QStringLiteral("Must-watch"), QStringLiteral("New arrivals"),
                QStringLiteral("Popular Action"), QStringLiteral("Popular Comedy")}),
            10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_incubation->idle(), 10000);
        // Building is over here, but the finished layout may not have been drawn since. Asking for
        // one more frame and waiting for the count to pass this value puts the final positions
        // under the overlap check as well.
        const int framesBuilt = m_overlaps->frames();
        m_window->update();
        QTRY_VERIFY(m_overlaps->frames() > framesBuilt);
        QVERIFY2(m_overlaps->firstOverlap().isEmpty(), qPrintable(m_overlaps->firstOverlap()));
        // Cards at 1280 wide are 270 wide; their posters load from the image stand-in.
        QTRY_VERIFY(find(QStringLiteral("vodDiscoveryCard_240")));
        QCOMPARE(find(QStringLiteral("vodDiscoveryCard_240"))->width(), 270.0);
        // The first find guards the second: while the poster item is not there yet, the condition
        // is false and the wait goes on.
        QTRY_VERIFY_WITH_TIMEOUT(
            find(QStringLiteral("poster240")) && find(QStringLiteral("poster240"))->property("showingImage").toBool(),
            5000);
        QTest::qWait(300);
        const QString dir = orvanel::testing::binaryPath(u"/screenshots");
        QDir().mkpath(dir);
        m_window->grabWindow().save(dir + QStringLiteral("/vod_discovery_rails.png"));
        // Showing the rails must also have left their derived file on disk for this profile.
        QVERIFY(QFileInfo::exists(
            CatalogFixtureFiles::of(m_fx.store(), kViewProfile).derivedPath(QStringLiteral("vod_discovery"))));
    }

    void cardOpensTheDetailOverItsRail()
    {
        QQuickItem *card = find(QStringLiteral("vodDiscoveryCard_240"));
        QVERIFY(card);
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, sceneCentre(card));
        QTRY_VERIFY(m_openedIndex >= 0);
        QCOMPARE(m_openedSequence.at(m_openedIndex).streamId, 240);
        // The detail gets the 18 movies of the rail, neither the 40 of the catalogue nor the 20 of
        // a genre.
        QCOMPARE(m_openedSequence.size(), 18);
    }
};

QTEST_MAIN(VodDiscoveryGuiTest)
#include "tst_gui_vod_discovery.moc"
