#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtTest>

// A frosted panel blurs the layer behind it (only under itself) and draws its content sharp.
class BackdropBlurGuiTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void blursOnlyWhatLiesBehind()
    {
        QQmlEngine qml;
        qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&qml);
        // Black left half, white right half; the panel covers the middle of the top half.
        component.setData("import QtQuick\nimport Orvanel.Shared\n"
                          "Window { width: 200; height: 200; visible: true; color: 'white'\n"
                          "  property alias panel: panel\n"
                          "  Rectangle { id: page; anchors.fill: parent; color: 'white'\n"
                          "    Rectangle { width: 100; height: 200; color: 'black' } }\n"
                          "  TvAwareBackdropBlur { id: panel; x: 50; y: 0; width: 100; height: 100;"
                          "    sigma: 8; backdrop: page\n"
                          "    Rectangle { x: 10; y: 10; width: 10; height: 10; color: 'red' } } }",
            QUrl(QStringLiteral("qrc:/tst_gui_backdrop_blur.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QImage image;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                image = window->grabWindow().convertToFormat(QImage::Format_RGB32);
                const int edge = qGray(image.pixel(98, 50));
                return edge > 30 && edge < 225;
            }(),
            5000);
        // Under the panel the edge is soft; below it the edge stays sharp.
        QVERIFY(qGray(image.pixel(102, 50)) < 225);
        QCOMPARE(qGray(image.pixel(98, 150)), 0);
        QCOMPARE(qGray(image.pixel(102, 150)), 255);
        // The content is drawn over the blur, unblurred.
        QCOMPARE(image.pixelColor(65, 15), QColor(Qt::red));
    }

    // One shared blur serves the panels over its layer: handed as a backdrop or found through an
    // enclosing `frostedBackdrop`; a panel inside the layer itself is left plain, and nothing is
    // blurred while the visual effects are off.
    void sharedBlurServesThePanelsOverItsLayer()
    {
        QQmlEngine qml;
        qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&qml);
        // Black left half, white right half; panels straddle the edge at three heights.
        component.setData("import QtQuick\nimport Orvanel.Shared\n"
                          "Window { width: 200; height: 300; visible: true; color: 'white'\n"
                          "  property alias shared: shared\n"
                          "  Rectangle { id: page; anchors.fill: parent; color: 'white'\n"
                          "    Rectangle { width: 100; height: 300; color: 'black' }\n"
                          "    TvAwareBackdropBlur { x: 50; y: 200; width: 100; height: 100 } }\n"
                          "  SharedBackdropBlur { id: shared; backdrop: page; sigma: 12 }\n"
                          "  TvAwareBackdropBlur { x: 50; y: 0; width: 100; height: 100; backdrop: shared\n"
                          "    Rectangle { x: 10; y: 10; width: 10; height: 10; color: 'red' } }\n"
                          "  Item { anchors.fill: parent; property Item frostedBackdrop: shared\n"
                          "    Item { y: 100; width: 200; height: 100\n"
                          "      TvAwareBackdropBlur { x: 50; width: 100; height: 100 } } } }",
            QUrl(QStringLiteral("qrc:/tst_gui_backdrop_blur_shared.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));

        const auto soft = [](const QImage &image, int y) {
            const int left = qGray(image.pixel(97, y));
            const int right = qGray(image.pixel(103, y));
            return left > 20 && right < 235;
        };
        QImage image;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                image = window->grabWindow().convertToFormat(QImage::Format_RGB32);
                return soft(image, 50) && soft(image, 150);
            }(),
            5000);
        QVERIFY(!soft(image, 250));
        QCOMPARE(qGray(image.pixel(97, 250)), 0);
        QCOMPARE(qGray(image.pixel(103, 250)), 255);
        QCOMPARE(image.pixelColor(65, 15), QColor(Qt::red));

        root->property("shared").value<QObject *>()->setProperty("effectsEnabled", false);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                image = window->grabWindow().convertToFormat(QImage::Format_RGB32);
                return !soft(image, 50) && !soft(image, 150);
            }(),
            5000);
        QCOMPARE(qGray(image.pixel(97, 150)), 0);
        QCOMPARE(qGray(image.pixel(103, 150)), 255);
        QCOMPARE(image.pixelColor(65, 15), QColor(Qt::red));

        // Only a region of the layer blurred (a bar's band, not from its left edge): the panel
        // over it still shows its own part, the soft edge where the black and white meet.
        QObject *shared = root->property("shared").value<QObject *>();
        shared->setProperty("region", QRectF(30, 0, 170, 120));
        shared->setProperty("effectsEnabled", true);
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                image = window->grabWindow().convertToFormat(QImage::Format_RGB32);
                return soft(image, 50);
            }(),
            5000);
        QVERIFY2(
            std::abs(qGray(image.pixel(100, 50)) - 128) < 40, qPrintable(QString::number(qGray(image.pixel(100, 50)))));
        QVERIFY(qGray(image.pixel(60, 50)) < 60);
        QVERIFY(qGray(image.pixel(140, 50)) > 195);
        QCOMPARE(image.pixelColor(65, 15), QColor(Qt::red));
    }
};

QTEST_MAIN(BackdropBlurGuiTest)
#include "tst_gui_backdrop_blur.moc"
