#include "shared/theme/app_theme.h"

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtTest>

using namespace orvanel;

// The logo is drawn entirely in the appearance's ink (the drawing's own colours are gone).
class AppLogoGuiTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void logoIsTintedEntirely_data()
    {
        QTest::addColumn<bool>("light");
        QTest::addColumn<QColor>("ink");
        QTest::addColumn<QColor>("paper");
        QTest::newRow("dark") << false << QColor(0xF9, 0xF9, 0xF9) << QColor(0x0A, 0x0A, 0x0A);
        QTest::newRow("light") << true << QColor(0x10, 0x14, 0x18) << QColor(0xF5, 0xF6, 0xF8);
    }

    void logoIsTintedEntirely()
    {
        QFETCH(bool, light);
        QFETCH(QColor, ink);
        QFETCH(QColor, paper);
        AppTheme::setLight(light);
        QQmlEngine qml;
        qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&qml);
        component.setData("import QtQuick\nimport Orvanel.Shared\n"
                          "Window { width: 400; height: 120; visible: true; color: AppTheme.background\n"
                          "  AppLogo { anchors.centerIn: parent; logoHeight: 44 } }",
            QUrl(QStringLiteral("qrc:/tst_gui_app_logo.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));

        int inked = 0;
        int foreign = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QImage image = window->grabWindow().convertToFormat(QImage::Format_RGB32);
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
                            if (chroma > 24)
                                ++foreign;
                        }
                    }
                }
                return inked > 500;
            }(),
            5000);
        QCOMPARE(foreign, 0);
        AppTheme::setLight(false);
    }

    void squircleClipsCornersAndShapeFills()
    {
        QQmlEngine qml;
        qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&qml);
        component.setData("import QtQuick\nimport Orvanel.Shared\n"
                          "Window { width: 240; height: 100; visible: true; color: 'white'\n"
                          "  ClipSquircle { x: 0; y: 0; width: 100; height: 100; radius: 30\n"
                          "    Rectangle { anchors.fill: parent; color: 'blue' } }\n"
                          "  SquircleShape { x: 120; y: 0; width: 100; height: 100; radius: 30; color: 'red' } }",
            QUrl(QStringLiteral("qrc:/tst_gui_squircle.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QImage image;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                image = window->grabWindow().convertToFormat(QImage::Format_RGB32);
                return image.pixelColor(50, 50) == QColor(Qt::blue) && image.pixelColor(170, 50) == QColor(Qt::red);
            }(),
            5000);
        // Corners are cut, edge midpoints are kept.
        QCOMPARE(image.pixelColor(2, 2), QColor(Qt::white));
        QCOMPARE(image.pixelColor(97, 97), QColor(Qt::white));
        QCOMPARE(image.pixelColor(50, 1), QColor(Qt::blue));
        QCOMPARE(image.pixelColor(122, 2), QColor(Qt::white));
        QCOMPARE(image.pixelColor(170, 1), QColor(Qt::red));
    }
};

QTEST_MAIN(AppLogoGuiTest)
#include "tst_gui_app_logo.moc"
