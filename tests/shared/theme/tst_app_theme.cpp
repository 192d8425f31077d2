#include "shared/theme/app_theme.h"

#include <QFontDatabase>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using namespace orvanel;

class AppThemeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { AppTheme::setLight(false); }

    void palettesFollowTheFlag_data()
    {
        QTest::addColumn<bool>("light");
        QTest::addColumn<QString>("background");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selectedFill");
        QTest::addColumn<QString>("onSelectedFill");
        QTest::newRow("light") << true << "#f5f6f8"
                               << "#101418"
                               << "#101418"
                               << "#ffffff";
        QTest::newRow("dark") << false << "#0a0a0a"
                              << "#f0f0f0"
                              << "#ffffff"
                              << "#000000";
    }

    void palettesFollowTheFlag()
    {
        QFETCH(bool, light);
        AppTheme::setLight(light);
        QTEST(AppTheme::background().name(), "background");
        QTEST(AppTheme::text().name(), "text");
        QTEST(AppTheme::selectedFill().name(), "selectedFill");
        QTEST(AppTheme::onSelectedFill().name(), "onSelectedFill");
    }

    void colourFunctions()
    {
        AppTheme::setLight(true);
        QCOMPARE(AppTheme::shadow(0.35).rgb(), QColor(Qt::black).rgb());
        QVERIFY(qAbs(AppTheme::shadow(0.35).alphaF() - 0.203) < 0.0005);
        QCOMPARE(AppTheme::monoOverlay(0.12).rgb(), QColor(Qt::black).rgb());
        QCOMPARE(AppTheme::chromeSurface(), QColor::fromRgbF(1, 1, 1, 0.78f));
        AppTheme::setLight(false);
        QVERIFY(qAbs(AppTheme::shadow(0.35).alphaF() - 0.35) < 0.0005);
        QCOMPARE(AppTheme::monoOverlay(0.12).rgb(), QColor(Qt::white).rgb());
        QCOMPARE(AppTheme::chromeSurface(0.66, 0.48), QColor::fromRgbF(0, 0, 0, 0.48f));
        QCOMPARE(AppTheme::mediaUnderlay(), QColor::fromRgbF(0, 0, 0, 0.6f));
    }

    void themeOfOneAppearanceLeavesTheFlagAlone()
    {
        AppTheme::setLight(false);
        QSignalSpy flips(&AppTheme::instance(), &AppTheme::lightChanged);
        const AppThemeData light = AppTheme::lightTheme();
        QVERIFY(!AppTheme::isLight());
        QCOMPARE(flips.count(), 0);
        QVERIFY(light.light);
        QCOMPARE(light.scaffoldBackground.name(), QStringLiteral("#f5f6f8"));
        QCOMPARE(light.colorScheme.primary.name(), QStringLiteral("#101418"));
        QCOMPARE(light.colorScheme.error.name(), QStringLiteral("#b00020"));
        QCOMPARE(light.textTheme.bodyLarge.color.name(), QStringLiteral("#535b65"));
        QCOMPARE(light.filledButtonForeground, QColor(Qt::white));
        QCOMPARE(light.inputFill, QColor::fromRgbF(0, 0, 0, 0.045f));
        QVERIFY(qAbs(light.menuShadow.alphaF() - 0.203) < 0.0005);
        QCOMPARE(light.dialogBackground, QColor(Qt::white));

        AppTheme::setLight(true);
        const AppThemeData dark = AppTheme::darkTheme();
        QVERIFY(AppTheme::isLight());
        QCOMPARE(dark.scaffoldBackground.name(), QStringLiteral("#0a0a0a"));
        QCOMPARE(dark.colorScheme.background.name(), QStringLiteral("#121212"));
        QCOMPARE(dark.filledButtonForeground.name(), QStringLiteral("#0a0a0a"));
        QCOMPARE(dark.textTheme.displayLarge.color.name(), QStringLiteral("#f0f0f0"));
        QCOMPARE(dark.dialogBackground.name(), QStringLiteral("#141414"));
        QCOMPARE(AppTheme::currentTheme().scaffoldBackground.name(), QStringLiteral("#f5f6f8"));
    }

    void textThemeScale()
    {
        AppTheme::setLight(true);
        const AppTextTheme theme = AppTheme::buildTextTheme();
        QCOMPARE(theme.displayLarge.font.family(), QStringLiteral("Inter"));
        QCOMPARE(theme.displayLarge.font.pixelSize(), 44);
        QCOMPARE(theme.displayLarge.font.weight(), QFont::Medium);
        QCOMPARE(theme.displayLarge.font.letterSpacing(), -1.5);
        QCOMPARE(theme.displayLarge.lineHeight, std::optional<double>(1.1));
        QCOMPARE(theme.bodyLarge.lineHeight, std::optional<double>(1.6));
        QCOMPARE(theme.bodyMedium.font.weight(), QFont::Normal);
        QCOMPARE(theme.labelSmall.font.pixelSize(), 10);
        QCOMPARE(theme.labelSmall.color.name(), QStringLiteral("#7d8792"));
        QCOMPARE(theme.headlineLarge.lineHeight, std::nullopt);
    }

    void interComesFromTheSystemFonts()
    {
        QVERIFY(AppTheme::loadFonts() > 0);
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Inter")));
    }

    void logoFollowsTheAppearance()
    {
        QQmlEngine qml;
        qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&qml);
        component.setData("import QtQuick\nimport Orvanel.Shared\nAppLogo { logoHeight: 40 }",
            QUrl(QStringLiteral("qrc:/tst_app_theme_logo.qml")));
        std::unique_ptr<QObject> logo(component.create());
        QVERIFY2(logo, qPrintable(component.errorString()));
        QCOMPARE(logo->property("implicitHeight").toDouble(), 46.0);
        QCOMPARE(logo->property("tint").value<QColor>().name(), QStringLiteral("#f9f9f9"));
        QVERIFY(logo->property("implicitWidth").toDouble() > 46.0);
        AppTheme::setLight(true);
        QCOMPARE(logo->property("tint").value<QColor>().name(), QStringLiteral("#101418"));
        logo->setProperty("variant", 1);
        QCOMPARE(
            logo->property("asset").toString(), QStringLiteral("qrc:/orvanel/assets/branding/orvanel-tv-icon.svg"));
        QVERIFY(QFile::exists(QStringLiteral(":/orvanel/assets/branding/orvanel-tv-icon.svg")));
    }

    void squircleOutline_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("usedRadius");
        QTest::newRow("card") << 200.0 << 120.0 << 22.0 << 22.0;
        QTest::newRow("pill: radius clamped to half the height") << 160.0 << 40.0 << 44.0 << 20.0;
        QTest::newRow("square corners") << 50.0 << 30.0 << 0.0 << 0.0;
    }

    void squircleOutline()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, radius);
        QFETCH(double, usedRadius);
        const QList<QPointF> points = AppTheme::squirclePoints(width, height, radius);
        QVERIFY(points.size() > 8);
        QCOMPARE(points.constFirst(), points.constLast());
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        for (const QPointF &p : points) {
            minX = qMin(minX, p.x());
            maxX = qMax(maxX, p.x());
            minY = qMin(minY, p.y());
            maxY = qMax(maxY, p.y());
        }
        // It fills the box exactly.
        QVERIFY(qAbs(minX) < 1e-9 && qAbs(minY) < 1e-9);
        QVERIFY(qAbs(maxX - width) < 1e-9 && qAbs(maxY - height) < 1e-9);
        // The straight top edge starts where the corner ends.
        QCOMPARE(points.constFirst(), QPointF(width - usedRadius, 0));
        if (usedRadius > 0) {
            // A superellipse corner reaches further into the corner than a circular arc.
            const double d = usedRadius * (1 - 1 / std::sqrt(2.0));
            double nearest = 1e9;
            for (const QPointF &p : points)
                nearest = qMin(nearest, QLineF(p, QPointF(width, 0)).length());
            QVERIFY(nearest < d * std::sqrt(2.0));
        }
    }

    void squircleShapesLoad()
    {
        QQmlEngine qml;
        qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&qml);
        component.setData("import QtQuick\nimport Orvanel.Shared\n"
                          "Item { SquircleShape { width: 100; height: 60; radius: 22; color: 'red';"
                          "  borderColor: 'white'; borderWidth: 1 }\n"
                          "  ClipSquircle { width: 100; height: 60; radius: 16; Rectangle { anchors.fill: parent } } }",
            QUrl(QStringLiteral("qrc:/tst_app_theme_squircle.qml")));
        std::unique_ptr<QObject> item(component.create());
        QVERIFY2(item, qPrintable(component.errorString()));
    }

    void stickyHeaderSurfaceFollowsTheFlag()
    {
        QQmlEngine qml;
        qml.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&qml);
        component.setData("import QtQuick\nimport Orvanel.Shared\n"
                          "CatalogStickyHeaderSurface { width: 300; Item { implicitHeight: 40; width: 10 } }",
            QUrl(QStringLiteral("qrc:/tst_app_theme_header.qml")));
        std::unique_ptr<QObject> header(component.create());
        QVERIFY2(header, qPrintable(component.errorString()));
        QCOMPARE(header->property("implicitHeight").toDouble(), 40.0);
        QVERIFY(header->property("clip").toBool());
        const auto fills = header->findChildren<QQuickItem *>();
        const auto fillColour = [&] {
            for (QQuickItem *item : fills) {
                if (item->inherits("QQuickRectangle") && item->height() > 1)
                    return item->property("color").value<QColor>();
            }
            return QColor();
        };
        QCOMPARE(fillColour(), QColor::fromRgbF(0, 0, 0, 0.48f));
        AppTheme::setLight(true);
        QCOMPARE(fillColour(), QColor::fromRgbF(1, 1, 1, 0.66f));
    }
};

QTEST_MAIN(AppThemeTest)
#include "tst_app_theme.moc"
