/*
 * Checks what the logo and the squircle shapes really paint, by grabbing the contents of shown
 * windows and comparing pixels. Each test loads a QML window and polls fresh grabs until the
 * expected paint appears, because the first frames may come before an item is ready. Only then are
 * the remaining pixels judged, on the very frame that passed. The tests need a platform on which
 * windows can be exposed and grabbed.
 */
#include "qml_test_support.h"
#include "shared/theme/app_theme.h"

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtTest>

#include <functional>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// What `window` draws once `ready` holds for it (within 5 s); a null image otherwise.
QImage drawnWhen(QQuickWindow *window, const std::function<bool(const QImage &)> &ready)
{
    // A root that is not a window arrives here as null from qobject_cast, so it ends in the same
    // null image as a window that never appears.
    if (!window || !QTest::qWaitForWindowExposed(window))
        return {};
    QImage image;
    const bool drawn = QTest::qWaitFor(
        [&] {
            // RGB32 has no alpha, so its pixels compare equal to plain opaque colours.
            image = window->grabWindow().convertToFormat(QImage::Format_RGB32);
            return ready(image);
        },
        5000);
    // After a timeout `image` still holds the last frame that did not qualify. Returning a null
    // image keeps callers from judging it.
    return drawn ? image : QImage();
}

} // namespace

// The logo is drawn entirely in the appearance's ink (the drawing's own colours are gone).
class AppLogoGuiTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void logoIsTintedEntirely_data()
    {
        QTest::addColumn<bool>("light");
        QTest::addColumn<bool>("asynchronous");
        QTest::addColumn<QColor>("ink");
        QTest::addColumn<QColor>("paper");
        QTest::newRow("dark") << false << false << QColor(0xF9, 0xF9, 0xF9) << QColor(0x0A, 0x0A, 0x0A);
        QTest::newRow("light") << true << false << QColor(0x10, 0x14, 0x18) << QColor(0xF5, 0xF6, 0xF8);
        // The splash's form: drawn off the UI thread, then shown.
        QTest::newRow("dark, drawn off the UI thread")
            << false << true << QColor(0xF9, 0xF9, 0xF9) << QColor(0x0A, 0x0A, 0x0A);
    }

    void logoIsTintedEntirely()
    {
        QFETCH(bool, light);
        QFETCH(bool, asynchronous);
        QFETCH(QColor, ink);
        QFETCH(QColor, paper);
        AppTheme::setLight(light);
        QQmlEngine qml;
        QString error;
        const QByteArray document = QByteArray("import QtQuick\nimport Orvanel.Shared\n"
                                               "Window { width: 400; height: 120; visible: true; "
                                               "color: AppTheme.background\n"
                                               "  AppLogo { anchors.centerIn: parent; logoHeight: 44; asynchronous: ")
            + (asynchronous ? "true" : "false") + " } }";
        std::unique_ptr<QObject> root = createQml(qml, document, &error);
        QVERIFY2(root, qPrintable(error));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));

        int inked = 0;
        int foreign = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QImage image = window->grabWindow().convertToFormat(QImage::Format_RGB32);
                // The lambda runs again on every poll, so the counters restart each time. What is
                // left after the wait describes the accepted frame alone.
                inked = foreign = 0;
                for (int y = 0; y < image.height(); ++y) {
                    for (int x = 0; x < image.width(); ++x) {
                        const QColor c = image.pixelColor(x, y);
                        if (c == ink)
                            ++inked;
                        else if (c != paper) {
                            // Edge pixels blend two greys; anything coloured is the drawing's own.
                            const int chroma
                                = qMax(qMax(c.red(), c.green()), c.blue()) - qMin(qMin(c.red(), c.green()), c.blue());
                            // Ink and paper are almost grey themselves: in light their channels
                            // spread by 0x18 - 0x10 = 8 and 0xF8 - 0xF5 = 3, so blends of the two
                            // stay well under 24.
                            if (chroma > 24)
                                ++foreign;
                        }
                    }
                }
                // A blank window has no foreign pixels either, so enough ink must be present
                // before the zero count below means anything.
                return inked > 500;
            }(),
            5000);
        QCOMPARE(foreign, 0);
        // This class has no cleanup slot, so the flag goes back to dark here before the next row
        // or test.
        AppTheme::setLight(false);
    }

    void squircleClipsCornersAndShapeFills()
    {
        QQmlEngine qml;
        QString error;
        std::unique_ptr<QObject> root = createQml(qml,
            "import QtQuick\nimport Orvanel.Shared\n"
            "Window { width: 240; height: 100; visible: true; color: 'white'\n"
            "  ClipSquircle { x: 0; y: 0; width: 100; height: 100; radius: 30\n"
            "    Rectangle { anchors.fill: parent; color: 'blue' } }\n"
            "  SquircleShape { x: 120; y: 0; width: 100; height: 100; radius: 30; color: 'red' } }",
            &error);
        QVERIFY2(root, qPrintable(error));
        // Waits for the centre of both shapes, since the two items need not appear in the same
        // frame.
        const QImage image = drawnWhen(qobject_cast<QQuickWindow *>(root.get()), [](const QImage &drawn) {
            return drawn.pixelColor(50, 50) == QColor(Qt::blue) && drawn.pixelColor(170, 50) == QColor(Qt::red);
        });
        QVERIFY(!image.isNull());
        // Corners are cut, edge midpoints are kept.
        QCOMPARE(image.pixelColor(2, 2), QColor(Qt::white));
        // The clip has to cut the far corner as well as the origin. The pixels at 122 and 170
        // below belong to the second shape, which starts at x = 120.
        QCOMPARE(image.pixelColor(97, 97), QColor(Qt::white));
        QCOMPARE(image.pixelColor(50, 1), QColor(Qt::blue));
        QCOMPARE(image.pixelColor(122, 2), QColor(Qt::white));
        QCOMPARE(image.pixelColor(170, 1), QColor(Qt::red));
    }

    // A decoration takes a radius per corner and draws its shadows under the shape.
    void squircleDecorationCornersAndShadows_data()
    {
        // Blur 0 gives a shadow with a hard edge whose colour can be checked exactly; 8 softens
        // it, so only its darkness is.
        QTest::addColumn<int>("blur");
        QTest::addRow("hard shadow") << 0;
        QTest::addRow("blurred shadow") << 8;
    }
    void squircleDecorationCornersAndShadows()
    {
        QFETCH(int, blur);
        QQmlEngine qml;
        QString error;
        // topLeftRadius overrides the common radius of 30 for one corner. The shape covers y 20 to
        // 80 and its shadow, moved down by 24, y 44 to 104, so the probe at y = 92 lies below the
        // shape and inside the shadow.
        std::unique_ptr<QObject> root = createQml(qml,
            QStringLiteral("import QtQuick\nimport Orvanel.Shared\n"
                           "Window { width: 200; height: 140; visible: true; color: 'white'\n"
                           "  SquircleDecoration { x: 40; y: 20; width: 100; height: 60; radius: 30\n"
                           "    topLeftRadius: 0; color: 'red'\n"
                           "    shadows: [{ color: 'black', offsetY: 24, blurRadius: %1 }] } }")
                .arg(blur)
                .toUtf8(),
            &error);
        QVERIFY2(root, qPrintable(error));
        const QImage image = drawnWhen(qobject_cast<QQuickWindow *>(root.get()),
            [](const QImage &drawn) { return drawn.pixelColor(90, 50) == QColor(Qt::red); });
        QVERIFY(!image.isNull());
        // Square top-left corner, rounded top-right one.
        QCOMPARE(image.pixelColor(41, 21), QColor(Qt::red));
        QCOMPARE(image.pixelColor(138, 21), QColor(Qt::white));
        // The shadow shows below the shape, darker than the paper; far away the paper is clean.
        const QColor below = image.pixelColor(90, 92);
        QVERIFY2(below.lightness() < 128, qPrintable(below.name()));
        if (blur == 0)
            QCOMPARE(below, QColor(Qt::black));
        QCOMPARE(image.pixelColor(5, 5), QColor(Qt::white));
    }
};

QTEST_MAIN(AppLogoGuiTest)
#include "tst_gui_app_logo.moc"
