/*
 * Checks the theme's colours, text styles, corner outlines and QML components against fixed values
 * in the light and the dark appearance. The appearance is one flag shared by the whole process:
 * setLight flips it, and whatever reads AppTheme afterwards, from C++ or through a QML binding,
 * answers for the new setting. The QML tests that follow the appearance build a small document
 * with createQml, read it, flip the flag and read the same objects again, so a value copied once
 * instead of bound fails. Several of them need the flag to be dark when they start.
 */
#include "qml_test_support.h"
#include "shared/theme/app_theme.h"

#include <QFontDatabase>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>

using namespace orvanel;
using namespace orvanel::testing;

// Qt Test pairs a test slot with the slot of the same name ending in _data and runs it once per
// row. A failed check returns from the test at once, so state that later tests depend on is
// restored in cleanup() and not at the end of a test body.
class AppThemeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The Controls style has to be chosen before the first document importing QtQuick.Controls is
    // loaded, because a later choice has no effect. basicControlsFollowTheAppearance depends on
    // this when it expects the Basic style.
    void initTestCase() { AppTheme::selectControlsStyle(); }
    // Runs after every data row as well as after every plain test, even when a check has failed.
    // logoFollowsTheAppearance, themeValuesReadableFromQml and stickyHeaderSurfaceFollowsTheFlag
    // read dark values without setting the flag first, so a test that left it light would break
    // them.
    void cleanup() { AppTheme::setLight(false); }

    // The colours are held as the text that QColor::name() returns, lower-case #rrggbb without
    // alpha, so these rows pin red, green and blue but not opacity.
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
        // QTEST compares with the data column named by its second argument, so that string has to
        // match an addColumn name exactly.
        QTEST(AppTheme::background().name(), "background");
        QTEST(AppTheme::text().name(), "text");
        QTEST(AppTheme::selectedFill().name(), "selectedFill");
        QTEST(AppTheme::onSelectedFill().name(), "onSelectedFill");
    }

    void colourFunctions()
    {
        AppTheme::setLight(true);
        // rgb() reports an opaque colour whatever the alpha is, which lets tint and opacity be
        // checked apart. In light the requested shadow opacity is scaled by 0.58, so 0.35 becomes
        // 0.203; in dark it stays 0.35.
        QCOMPARE(AppTheme::shadow(0.35).rgb(), QColor(Qt::black).rgb());
        // QColor stores alpha as a 16-bit integer, so 0.203 comes back only nearly equal. The
        // margin covers that step of about 0.000015 and still tells 0.203 from 0.204.
        QVERIFY(qAbs(AppTheme::shadow(0.35).alphaF() - 0.203) < 0.0005);
        QCOMPARE(AppTheme::monoOverlay(0.12).rgb(), QColor(Qt::black).rgb());
        QCOMPARE(AppTheme::chromeSurface(), QColor::fromRgbF(1, 1, 1, 0.78f));
        AppTheme::setLight(false);
        QVERIFY(qAbs(AppTheme::shadow(0.35).alphaF() - 0.35) < 0.0005);
        QCOMPARE(AppTheme::monoOverlay(0.12).rgb(), QColor(Qt::white).rgb());
        // Of the two arguments, dark uses the second, 0.48. The sticky header test meets the same
        // pair through QML and finds 0.66 in light.
        QCOMPARE(AppTheme::chromeSurface(0.66, 0.48), QColor::fromRgbF(0, 0, 0, 0.48f));
        QCOMPARE(AppTheme::mediaUnderlay(), QColor::fromRgbF(0, 0, 0, 0.6f));
    }

    // Asks for each theme while the flag says the opposite. A theme that took even one colour from
    // the flag would show a value of the wrong appearance here.
    void themeOfOneAppearanceLeavesTheFlagAlone()
    {
        AppTheme::setLight(false);
        // The spy catches a build that flips the flag and puts it back: isLight() would look
        // untouched afterwards, but lightChanged would have been counted.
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

        // The mirror case: the flag is light and the dark theme is requested, after which
        // currentTheme() must still answer with the light scaffold colour.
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
        // The text colours depend on the flag, so it is set before the theme is built. The #7d8792
        // expected for labelSmall is also the light hint colour of the input fields.
        AppTheme::setLight(true);
        const AppTextTheme theme = AppTheme::buildTextTheme();
        QCOMPARE(theme.displayLarge.font.family(), QStringLiteral("Inter"));
        QCOMPARE(theme.displayLarge.font.pixelSize(), 44);
        QCOMPARE(theme.displayLarge.font.weight(), QFont::Medium);
        QCOMPARE(theme.displayLarge.font.letterSpacing(), -1.5);
        // A style may leave its line height unset, which is why the expected values are optionals.
        // Unset is nullopt, as for headlineLarge below, and must not be confused with a height of
        // 0.
        QCOMPARE(theme.displayLarge.lineHeight, std::optional<double>(1.1));
        QCOMPARE(theme.bodyLarge.lineHeight, std::optional<double>(1.6));
        QCOMPARE(theme.bodyMedium.font.weight(), QFont::Normal);
        QCOMPARE(theme.labelSmall.font.pixelSize(), 10);
        QCOMPARE(theme.labelSmall.color.name(), QStringLiteral("#7d8792"));
        QCOMPARE(theme.headlineLarge.lineHeight, std::nullopt);
    }

    void interComesFromTheSystemFonts()
    {
        // Qt silently substitutes another family when a requested one is missing, so a QFont
        // asking for Inter proves nothing. Looking in the font database shows that the family is
        // really there.
        QVERIFY(AppTheme::loadFonts() > 0);
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Inter")));
    }

    void logoFollowsTheAppearance()
    {
        QQmlEngine qml;
        QString error;
        std::unique_ptr<QObject> logo
            = createQml(qml, "import QtQuick\nimport Orvanel.Shared\nAppLogo { logoHeight: 40 }", &error);
        QVERIFY2(logo, qPrintable(error));
        // The item is taller than the logoHeight it is given: 40 yields an implicit height of 46.
        // The width check below only asks for a shape wider than it is high.
        QCOMPARE(logo->property("implicitHeight").toDouble(), 46.0);
        QCOMPARE(logo->property("tint").value<QColor>().name(), QStringLiteral("#f9f9f9"));
        QVERIFY(logo->property("implicitWidth").toDouble() > 46.0);
        AppTheme::setLight(true);
        // The same object is read again after the flip, so the tint has to be a live binding;
        // nothing reloads the document.
        QCOMPARE(logo->property("tint").value<QColor>().name(), QStringLiteral("#101418"));
        logo->setProperty("variant", 1);
        QCOMPARE(
            logo->property("asset").toString(), QStringLiteral("qrc:/orvanel/assets/branding/orvanel-tv-icon.svg"));
        // The asset property holds a qrc: URL, which a wrong name would not invalidate. QFile
        // reaches the same resource through the ":/" prefix and shows that it was built in.
        QVERIFY(QFile::exists(QStringLiteral(":/orvanel/assets/branding/orvanel-tv-icon.svg")));
    }

    void squircleOutline_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("usedRadius");
        QTest::newRow("card") << 200.0 << 120.0 << 22.0 << 22.0;
        // Half the shorter side is the limit: min(160, 40) / 2 = 20, so the requested 44 is cut to
        // 20 and each short end becomes one continuous curve.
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
        // The outline is a closed path: its last point repeats the first, so it can be filled or
        // stroked without a separate closing step.
        QCOMPARE(points.constFirst(), points.constLast());
        // The bounds start far outside any box used here, so the first point replaces all four of
        // them.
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
        // A square corner has no curve to measure. Its outline passes through the box corner, so
        // both sides of the strict comparison below would be 0 and it would fail.
        if (usedRadius > 0) {
            // A superellipse corner reaches further into the corner than a circular arc.
            const double d = usedRadius * (1 - 1 / std::sqrt(2.0));
            double nearest = 1e9;
            for (const QPointF &p : points)
                nearest = qMin(nearest, QLineF(p, QPointF(width, 0)).length());
            // d * sqrt(2) is the distance from the box corner to a circular arc of the same
            // radius, r * (sqrt(2) - 1). For r = 22 that is about 9.11, so some outline point must
            // lie closer to the corner than this.
            QVERIFY(nearest < d * std::sqrt(2.0));
        }
    }

    void squircleCornersTakeTheirOwnRadius_data()
    {
        QTest::addColumn<QList<double>>("radii"); // top-left, top-right, bottom-right, bottom-left
        QTest::addColumn<QList<double>>("used");
        QTest::addRow("sheet: rounded top, square bottom")
            << QList<double> {24, 24, 0, 0} << QList<double> {24, 24, 0, 0};
        QTest::addRow("four different corners") << QList<double> {4, 10, 16, 22} << QList<double> {4, 10, 16, 22};
        // The test's box is 200 by 60, so the limit is 30: 80 and 50 are both cut to 30, while 10
        // and 0 pass through. Each corner is clamped on its own, without scaling its neighbours.
        QTest::addRow("each clamped to half the shorter side")
            << QList<double> {80, 10, 50, 0} << QList<double> {30, 10, 30, 0};
        QTest::addRow("negative radius is square") << QList<double> {-5, 8, 8, 8} << QList<double> {0, 8, 8, 8};
    }
    void squircleCornersTakeTheirOwnRadius()
    {
        QFETCH(QList<double>, radii);
        QFETCH(QList<double>, used);
        const double w = 200;
        const double h = 60;
        // The radii go in from the top-left, but the points come out from the top-right. Hence
        // points[0] is checked against used[1], and the top-left radius used[0] governs the last
        // corner, points 39 to 51.
        const QList<QPointF> points = AppTheme::squircleCornerPoints(w, h, radii[0], radii[1], radii[2], radii[3]);
        // 13 points per corner, clockwise from the top-right, and the closing point.
        QCOMPARE(points.size(), 4 * 13 + 1);
        QCOMPARE(points.constFirst(), points.constLast());
        // An absolute distance is used because many of the expected coordinates are 0, where a
        // relative comparison gives no useful margin.
        const auto near = [](QPointF a, QPointF b) { return QLineF(a, b).length() < 1e-9; };
        // Corner k fills indices 13k to 13k + 12, and the checks look at both ends of each. With
        // radii 4, 10, 16, 22 the first corner runs from (190, 0) to (200, 10) and the second from
        // (200, 44) to (184, 60). A square corner still has 13 points, with both ends on the box
        // corner, so the indices never shift.
        QVERIFY(near(points[0], QPointF(w - used[1], 0)));
        QVERIFY(near(points[12], QPointF(w, used[1])));
        QVERIFY(near(points[13], QPointF(w, h - used[2])));
        QVERIFY(near(points[25], QPointF(w - used[2], h)));
        QVERIFY(near(points[26], QPointF(used[3], h)));
        QVERIFY(near(points[38], QPointF(0, h - used[3])));
        QVERIFY(near(points[39], QPointF(0, used[0])));
        QVERIFY(near(points[51], QPointF(used[0], 0)));
        // One radius for all four corners is the same outline.
        QCOMPARE(AppTheme::squirclePoints(w, h, 22), AppTheme::squircleCornerPoints(w, h, 22, 22, 22, 22));
    }

    // Everything the theme holds reaches QML through AppTheme.currentTheme and follows the
    // appearance.
    void themeValuesReadableFromQml_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QVariant>("light");
        QTest::addColumn<QVariant>("dark");
        const auto c = [](const char *name) { return QVariant(QColor(QString::fromLatin1(name))); };
        // Makes a translucent grey: a(0, 0.10) is black at a tenth and a(255, 0.08) is white at
        // eight hundredths. The channels are divided by 255 because fromRgbF takes the range 0 to
        // 1.
        const auto a = [](int grey, double alpha) {
            return QVariant(QColor::fromRgbF(grey / 255.0f, grey / 255.0f, grey / 255.0f, static_cast<float>(alpha)));
        };
        QTest::addRow("scaffold") << "t.scaffoldBackground" << c("#f5f6f8") << c("#0a0a0a");
        QTest::addRow("scheme error") << "t.colorScheme.error" << c("#b00020") << c("#cf6679");
        QTest::addRow("text theme") << "t.textTheme.titleLarge.font.pixelSize" << QVariant(20) << QVariant(20);
        QTest::addRow("app bar background") << "t.appBarBackground.a" << QVariant(0.0) << QVariant(0.0);
        QTest::addRow("app bar icon") << "t.appBarIcon" << c("#101418") << c("#f0f0f0");
        QTest::addRow("app bar title") << "t.appBarTitle.font.weight" << QVariant(500) << QVariant(500);
        QTest::addRow("input fill") << "t.inputFill" << a(0, 0.045) << a(255, 0.06);
        QTest::addRow("input focused border") << "t.inputFocusedBorder" << a(0, 0.26) << a(255, 0.30);
        // Joining two numbers with a comma inside the QML expression lets one row check both; the
        // result then arrives as a string and is compared as text.
        QTest::addRow("input padding") << "t.inputContentPadding.left + ',' + t.inputContentPadding.top"
                                       << QVariant(QStringLiteral("18,16")) << QVariant(QStringLiteral("18,16"));
        QTest::addRow("input hint") << "t.inputHint.color" << c("#7d8792") << c("#606060");
        QTest::addRow("input floating label") << "t.inputFloatingLabel.color" << c("#101418") << c("#f0f0f0");
        QTest::addRow("filled button") << "t.filledButtonForeground" << c("#ffffff") << c("#0a0a0a");
        QTest::addRow("filled button padding")
            << "t.filledButtonPadding.left + ',' + t.filledButtonPadding.bottom" << QVariant(QStringLiteral("32,16"))
            << QVariant(QStringLiteral("32,16"));
        QTest::addRow("filled button elevation") << "t.filledButtonElevation" << QVariant(0.0) << QVariant(0.0);
        QTest::addRow("text button") << "t.textButtonForeground" << c("#535b65") << c("#a0a0a0");
        QTest::addRow("divider") << "t.dividerColor" << a(0, 0.10) << a(255, 0.08);
        QTest::addRow("scroll bar thumb") << "t.scrollbarThumb" << a(0, 0.20) << a(255, 0.15);
        QTest::addRow("scroll bar shape") << "t.scrollbarThickness + ',' + t.scrollbarRadius"
                                          << QVariant(QStringLiteral("4,4")) << QVariant(QStringLiteral("4,4"));
        QTest::addRow("card") << "t.cardColor" << c("#ffffff") << c("#141414");
        QTest::addRow("card shape") << "t.cardRadius + ',' + t.cardElevation" << QVariant(QStringLiteral("22,0"))
                                    << QVariant(QStringLiteral("22,0"));
        QTest::addRow("bottom sheet") << "t.bottomSheetBackground" << c("#ffffff") << c("#141414");
        QTest::addRow("bottom sheet shape")
            << "t.bottomSheetRadius + ',' + t.bottomSheetAntiAliasClip" << QVariant(QStringLiteral("44,true"))
            << QVariant(QStringLiteral("44,true"));
        // c() is used for opaque colours and a() makes only greys, so this translucent, slightly
        // tinted colour is built from its channels, for example 0xEC / 255.
        QTest::addRow("menu") << "t.menuColor"
                              << QVariant(QColor::fromRgbF(0xEC / 255.0f, 0xEF / 255.0f, 0xF3 / 255.0f, 0.96f))
                              << QVariant(QColor::fromRgbF(0x1E / 255.0f, 0x1E / 255.0f, 0x1E / 255.0f, 0.90f));
        QTest::addRow("menu border") << "t.menuBorder" << a(0, 0.13) << a(255, 0.12);
        // The shadow stays black in both appearances, unlike the overlays above that turn white in
        // dark. Only its opacity changes, from 0.35 * 0.58 = 0.203 in light to 0.35 in dark.
        QTest::addRow("menu shadow") << "t.menuShadow" << a(0, 0.35 * 0.58) << a(0, 0.35);
        QTest::addRow("menu elevation") << "t.menuElevation" << QVariant(14.0) << QVariant(14.0);
        QTest::addRow("menu text") << "t.menuText.color" << c("#101418") << c("#f0f0f0");
        QTest::addRow("controls button") << "t.controls.button" << c("#101418") << c("#f0f0f0");
        // Both columns are equal because this theme must not react to the flag. The alpha is
        // scaled and rounded to 96, since the stored fraction would print with stray digits.
        QTest::addRow("light theme whatever the flag")
            << "Math.round(AppTheme.lightTheme.menuColor.a * 100) + ',' + AppTheme.lightTheme.scaffoldBackground"
            << QVariant(QStringLiteral("96,#f5f6f8")) << QVariant(QStringLiteral("96,#f5f6f8"));
        QTest::addRow("dark theme whatever the flag")
            << "AppTheme.darkTheme.bottomSheetBackground" << c("#141414") << c("#141414");
        QTest::addRow("controls font") << "t.controlsFont.family" << QVariant(QStringLiteral("Inter"))
                                       << QVariant(QStringLiteral("Inter"));
    }
    void themeValuesReadableFromQml()
    {
        QFETCH(QString, expression);
        QFETCH(QVariant, light);
        QFETCH(QVariant, dark);
        QQmlEngine qml;
        QString error;
        // The row's expression becomes the binding of `value`, evaluated with `t` bound to the
        // current theme. A change of theme therefore has to travel through `t` before `value` is
        // recomputed.
        std::unique_ptr<QObject> probe = createQml(qml,
            ("import QtQuick\nimport Orvanel.Shared\nQtObject { readonly property var t: "
             "AppTheme.currentTheme\n property var value: "
                + expression + " }")
                .toUtf8(),
            &error);
        QVERIFY2(probe, qPrintable(error));
        // The expected value's type picks the comparison. Colours need equal 8-bit channels but
        // get an alpha margin of 0.005, text must match exactly, and the rest are compared as
        // doubles, so an integer 20 matches a real 20 from the script engine.
        const auto same = [](const QVariant &value, const QVariant &expected) {
            if (expected.typeId() == QMetaType::QColor) {
                const QColor a = value.value<QColor>();
                const QColor b = expected.value<QColor>();
                return a.rgb() == b.rgb() && qAbs(a.alphaF() - b.alphaF()) < 0.005;
            }
            if (expected.typeId() == QMetaType::QString)
                return value.toString() == expected.toString();
            return qAbs(value.toDouble() - expected.toDouble()) < 1e-6;
        };
        // Dark is checked first because that is the state cleanup() leaves; the flip and the
        // second reading then use the same probe.
        QVERIFY2(same(probe->property("value"), dark), qPrintable(probe->property("value").toString()));
        AppTheme::setLight(true);
        QVERIFY2(same(probe->property("value"), light), qPrintable(probe->property("value").toString()));
    }

    // A plain control of the toolkit's Basic style wears the theme's palette and font, and
    // follows a switch of appearance.
    void basicControlsFollowTheAppearance()
    {
        // A test can be run on its own, so the fonts are loaded here too and not left to
        // interComesFromTheSystemFonts.
        AppTheme::loadFonts();
        QQmlEngine qml;
        QString error;
        // Ids are not visible outside their document, so each control is also exposed as an alias
        // property of the window, where C++ can look it up by name.
        std::unique_ptr<QObject> window = createQml(qml,
            "import QtQuick\nimport QtQuick.Controls\nimport Orvanel.Shared\n"
            "AppWindow { width: 300; height: 200\n"
            "  property alias button: button; property alias field: field; property alias menu: menu\n"
            "  property alias bar: bar\n"
            "  Button { id: button; text: 'Play' }\n"
            "  TextField { id: field; y: 60; placeholderText: 'Search' }\n"
            "  ScrollBar { id: bar; x: 290; height: 200; size: 0.5 }\n"
            "  Menu { id: menu; MenuItem { text: 'Open' } } }",
            &error);
        QVERIFY2(window, qPrintable(error));
        const auto control = [&](const char *name) { return window->property(name).value<QObject *>(); };
        // A palette reaches C++ as an object whose roles are properties. If it cannot be read that
        // way, the invalid colour returned makes the comparison fail instead of dereferencing
        // null.
        const auto role = [&](const char *name, const char *roleName) {
            const auto *palette = control(name)->property("palette").value<QObject *>();
            return palette ? palette->property(roleName).value<QColor>() : QColor();
        };
        // role() dereferences the control without a check, so all four lookups have to be proven
        // before the loop.
        QVERIFY(control("button") && control("field") && control("menu") && control("bar"));
        QCOMPARE(QQuickStyle::name(), QStringLiteral("Basic"));

        // The second dark pass shows that the controls follow the way back as well, and not only
        // the first change.
        for (const bool light : {false, true, false}) {
            AppTheme::setLight(light);
            const AppThemeData theme = AppTheme::currentTheme();
            QCOMPARE(role("button", "button"), theme.filledButtonBackground);
            QCOMPARE(role("button", "buttonText"), theme.filledButtonForeground);
            QCOMPARE(role("field", "base"), theme.inputFill);
            QCOMPARE(role("field", "text"), AppTheme::text());
            QCOMPARE(role("field", "placeholderText"), theme.inputHint.color);
            QCOMPARE(role("menu", "window"), theme.controlColors.window);
            QCOMPARE(role("menu", "windowText"), AppTheme::text());
            QCOMPARE(role("bar", "mid"), theme.scrollbarThumb);
            QCOMPARE(control("button")->property("font").value<QFont>().family(), QStringLiteral("Inter"));
            QCOMPARE(control("menu")->property("font").value<QFont>().family(), QStringLiteral("Inter"));
        }
    }

    // Only proves that both types load with these properties; the item is never put in a window,
    // so nothing is drawn. The pixels are checked in squircleClipsCornersAndShapeFills.
    void squircleShapesLoad()
    {
        QQmlEngine qml;
        QString error;
        std::unique_ptr<QObject> item = createQml(qml,
            "import QtQuick\nimport Orvanel.Shared\n"
            "Item { SquircleShape { width: 100; height: 60; radius: 22; color: 'red';"
            "  borderColor: 'white'; borderWidth: 1 }\n"
            "  ClipSquircle { width: 100; height: 60; radius: 16; Rectangle { anchors.fill: parent } } }",
            &error);
        QVERIFY2(item, qPrintable(error));
    }

    void stickyHeaderSurfaceFollowsTheFlag()
    {
        QQmlEngine qml;
        QString error;
        std::unique_ptr<QObject> header = createQml(qml,
            "import QtQuick\nimport Orvanel.Shared\n"
            "CatalogStickyHeaderSurface { width: 300; Item { implicitHeight: 40; width: 10 } }",
            &error);
        QVERIFY2(header, qPrintable(error));
        QCOMPARE(header->property("implicitHeight").toDouble(), 40.0);
        QVERIFY(header->property("clip").toBool());
        const auto fills = header->findChildren<QQuickItem *>();
        // Finds the tinted fill without a name of its own: the first rectangle that is neither the
        // named base nor a line of height 1 or less. The type is matched by class name because
        // QQuickRectangle has no public header. If none is found, the invalid colour fails the
        // comparison.
        const auto fillColour = [&] {
            for (QQuickItem *item : fills) {
                if (item->inherits("QQuickRectangle") && item->height() > 1
                    && item->objectName() != QLatin1String("stickyHeaderBase"))
                    return item->property("color").value<QColor>();
            }
            return QColor();
        };
        QCOMPARE(fillColour(), QColor::fromRgbF(0, 0, 0, 0.48f));
        // Rows scrolled under the header never show through its base.
        auto *base = header->findChild<QQuickItem *>(QStringLiteral("stickyHeaderBase"));
        QVERIFY(base);
        QCOMPARE(base->property("color").value<QColor>().alphaF(), 1.0);
        AppTheme::setLight(true);
        QCOMPARE(fillColour(), QColor::fromRgbF(1, 1, 1, 0.66f));
    }
};

// The class is declared in a .cpp file, so its generated meta-object code has to be included here,
// after the full definition.
QTEST_MAIN(AppThemeTest)
#include "tst_app_theme.moc"
