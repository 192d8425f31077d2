// The shell's ambient background in a real window: hovering a poster tile of the Movies screen
// washes the background with the poster's colour (read back as pixels) and makes the tile glow;
// leaving the tile returns the background to plain.

#include "catalog_view_fixture.h"
#include "qml_test_support.h"
#include "test_paths.h"
#include "tmdb_stand_in.h"

#include "core/api/tmdb/tmdb_config.h"
#include "core/color/color_extractor.h"
#include "core/models/credential_notifier.h"
#include "core/preferences/color_extractor_switch.h"
#include "shared/ambient/app_shell_ambient.h"
#include "shared/ambient/app_shell_ambient_layer.h"
#include "shared/theme/app_theme.h"
#include "shared/widgets/artwork_color_extractor.h"
#include "shared/widgets/cards/media_card_menu.h"
#include "shared/widgets/media_artwork_glow.h"
#include "shared/widgets/vod_services.h"

#include <QDir>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Adds up the absolute red, green and blue differences, so the result runs from 0 to 765 and alpha
// plays no part. From 0xFF0A0A0A to 0xFF1E140A it is 20 + 10 + 0 = 30.
int distance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

} // namespace

// The window, its data and its services are built once in initTestCase, and the test slot then
// drives the real mouse. Each effect is checked twice: first in the state the layer reports, then
// in the pixels grabbed from the window, which follow later because the colour fades.
class ShellAmbientGuiTest : public QObject {
    Q_OBJECT

    CatalogViewFixture m_fx;
    TmdbStandIn m_images;
    std::unique_ptr<VodServices> m_services;
    // Lent out by raw pointer during setup, so cleanupTestCase has to withdraw it before this
    // object is destroyed.
    PaletteColorExtractor m_extractor;
    QQmlEngine *m_engine = nullptr;
    std::unique_ptr<QObject> m_root;
    // Borrowed from m_root, which owns the window; it must not be used once m_root is reset.
    QQuickWindow *m_window = nullptr;

    // Searches afresh on every call, so a QTRY macro around it can wait for an item that QML has
    // yet to create or show.
    QQuickItem *find(const QString &name) { return findVisibleItem(m_window->contentItem(), name); }
    // The top-left corner of the background, left of the screen: the strongest wash.
    QRgb backgroundPixel() { return m_window->grabWindow().pixel(8, 8); }
    void screenshot(const QString &name)
    {
        const QString dir = orvanel::testing::binaryPath(u"/screenshots");
        QDir().mkpath(dir);
        m_window->grabWindow().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::setLight(false);
        QVERIFY(m_images.listen());
        setTmdbOrigins(QString(), m_images.baseUrl().toString(QUrl::StripTrailingSlash));
        ColorExtractorSwitch::setEnabled(true);
        setArtworkColorExtractor(&m_extractor);
        QVERIFY(m_fx.open());
        MediaCardMenu::instance().setServices(std::make_shared<ScopeMediaCardMenuServices>(m_fx.scope()));

        // Without its trailing slash the base can take a path such as "/t/p/w185/p101.png" without
        // doubling the slash.
        const QString base = m_images.baseUrl().toString(QUrl::StripTrailingSlash);
        QList<Movie> movies;
        // Ids 101 to 112, each with a picture address of its own and all in category "1", the id
        // of the category saved below.
        for (int i = 0; i < 12; ++i) {
            Movie m = movieIn(101 + i, distinctTitle(i), QStringLiteral("1"));
            m.streamIcon = base + QStringLiteral("/t/p/w185/p%1.png").arg(101 + i);
            movies.append(m);
        }
        m_fx.setShowRaw(true);
        m_fx.writeItems(catalog_kind::movies, movies);
        Category action;
        action.categoryId = QStringLiteral("1");
        action.categoryName = QStringLiteral("Action");
        QVERIFY(runTask(m_fx.cache().saveCachedVodCategories({action}, kViewProfile)).ok());
        credentialProvider(m_fx.scope())
            ->set(Credential::fromXtreamInput(
                QStringLiteral("http://127.0.0.1:9"), QStringLiteral("viewer"), QStringLiteral("secret")));
        m_services = std::make_unique<VodServices>(m_fx.scope());
        // These two callbacks connect the screen's services to the shell's ambient functions; the
        // wrapper only turns the plain address into the optional one expected there.
        m_services->activateShellAmbientFromPoster
            = [](const QString &url) { activateShellAmbientFromPoster(std::optional<QString>(url)); };
        m_services->scheduleShellAmbientClear = [] { scheduleShellAmbientClear(); };

        const QByteArray qml = R"(
import QtQuick
import Orvanel.Shared
import Orvanel.Features.Vod

Window {
    id: win
    required property VodServices services
    width: 1280
    height: 720
    visible: true
    AppShellAmbientBackgroundLayer {
        objectName: "shellBackground"
        anchors.fill: parent
    }
    VodScreen {
        anchors.fill: parent
        anchors.leftMargin: 60
        services: win.services
    }
}
)";
        m_engine = new QQmlEngine(this);
        QString error;
        // The services property is required, so it has to be supplied at creation. QML receives a
        // bare pointer, hence m_services must outlive m_root.
        m_root
            = createQml(*m_engine, qml, &error, {{QStringLiteral("services"), QVariant::fromValue(m_services.get())}});
        QVERIFY2(m_root, qPrintable(error));
        m_window = qobject_cast<QQuickWindow *>(m_root.get());
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanupTestCase()
    {
        // The window goes first, while the services and the extractor it may use still exist. The
        // rest resets state that lives outside this object.
        m_root.reset();
        MediaCardMenu::instance().setServices(nullptr);
        setArtworkColorExtractor(nullptr);
        AppShellAmbientNotifier::instance().clearNow();
        setTmdbOrigins(QString(), QString());
    }

    void hoveringATileTintsTheBackground()
    {
        const QRgb plain = 0xFF0A0A0A;
        QTRY_COMPARE(backgroundPixel(), plain);
        QTRY_VERIFY(find(QStringLiteral("vodPill_3")));
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, sceneCentre(find(QStringLiteral("vodPill_3"))));
        QTRY_VERIFY(find(QStringLiteral("movieTile_101")));
        QQuickItem *poster = find(QStringLiteral("moviePoster"));
        // Hovering waits until the picture is showing. The poster item was looked up once above;
        // only its property is read again on each try.
        QTRY_VERIFY_WITH_TIMEOUT(poster && poster->property("showingImage").toBool(), 5000);

        QQuickItem *tile = find(QStringLiteral("movieTile_101"));
        QTest::mouseMove(m_window, sceneCentre(tile));
        auto *layer = qobject_cast<AppShellAmbientBackgroundLayer *>(find(QStringLiteral("shellBackground")));
        QVERIFY(layer);
        QTRY_VERIFY_WITH_TIMEOUT(layer->ambientColor().isValid(), 5000);
        // The fade ends on the gradient of the poster's wash.
        const QRgb tinted = layer->targetStops()[0].rgba();
        // Without this check a wash equal to the plain colour would let the next comparison pass
        // on an untinted background.
        QVERIFY(distance(tinted, plain) > 20);
        // The tolerance of 6 is a sum over the channels, for example 2 in each of the three.
        QTRY_VERIFY_WITH_TIMEOUT(distance(backgroundPixel(), tinted) <= 6, 3000);
        // The hovered card glows in the poster's colour.
        auto *glow = tile->findChild<MediaArtworkGlowState *>();
        QVERIFY(glow);
        QTRY_VERIFY_WITH_TIMEOUT(glow->nearShadowColor().alpha() > 0, 3000);
        screenshot(QStringLiteral("shell_ambient_hover"));

        // Away from every tile: back to plain.
        QTest::mouseMove(m_window, QPoint(20, 700));
        // The colour is dropped first and the fade back follows, so the two waits have separate
        // limits.
        QTRY_VERIFY_WITH_TIMEOUT(!layer->ambientColor().isValid(), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(distance(backgroundPixel(), plain) <= 3, 3000);
    }
};

QTEST_MAIN(ShellAmbientGuiTest)
#include "tst_gui_shell_ambient.moc"
