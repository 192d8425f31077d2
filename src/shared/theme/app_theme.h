#pragma once

// The look of the application: the light and dark palettes, the Inter type scale, the corner
// radii and the complete theme handed to the screens. Every getter follows one process-wide
// light flag, so a change of appearance takes effect on the next build of the pages.

#include <QColor>
#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QObject>
#include <QPointF>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QJSEngine;
class QQmlEngine;

namespace orvanel {

struct AppTextStyle {
    QFont font;
    QColor color;
    std::optional<double> lineHeight; // a multiple of the font size; none: the font's own

    QVariantMap toVariantMap() const;
};

struct AppTextTheme {
    AppTextStyle displayLarge, displayMedium, displaySmall;
    AppTextStyle headlineLarge, headlineMedium, headlineSmall;
    AppTextStyle titleLarge, titleMedium, titleSmall;
    AppTextStyle bodyLarge, bodyMedium, bodySmall;
    AppTextStyle labelLarge, labelMedium, labelSmall;

    QVariantMap toVariantMap() const;
};

struct AppColorScheme {
    QColor primary, onPrimary, secondary, onSecondary, error, onError, surface, onSurface, background, onBackground;
};

// The colour roles of the toolkit's palette, filled from the theme so that a plain Button,
// TextField, Menu or ScrollBar of the Basic style wears the product's colours.
struct AppControlColors {
    QColor window, windowText, base, alternateBase, text, placeholderText, button, buttonText, brightText;
    QColor highlight, highlightedText, light, midlight, mid, dark, shadow, toolTipBase, toolTipText, link;

    QVariantMap toVariantMap() const;
};

struct AppThemeData {
    bool light = false;
    QColor scaffoldBackground;
    AppColorScheme colorScheme;
    AppTextTheme textTheme;

    // App bar: transparent, no elevation.
    QColor appBarBackground;
    QColor appBarIcon;
    AppTextStyle appBarTitle;

    // Text fields: filled, outlined with radius 22 in every state.
    QColor inputFill;
    QColor inputBorder; // normal and enabled
    QColor inputFocusedBorder;
    QColor inputErrorBorder;
    double inputErrorBorderWidth = 1;
    double inputRadius = 22;
    QMarginsF inputContentPadding;
    AppTextStyle inputLabel, inputFloatingLabel, inputHint;

    // Filled buttons (squircles).
    QColor filledButtonBackground, filledButtonForeground;
    double filledButtonRadius = 22;
    QMarginsF filledButtonPadding;
    QFont filledButtonFont;
    double filledButtonElevation = 0;

    // Text buttons.
    QColor textButtonForeground;
    double textButtonRadius = 16;
    QFont textButtonFont;

    double iconSize = 20;
    QColor iconColor;

    QColor dividerColor;
    double dividerThickness = 0.5;

    QColor scrollbarThumb;
    double scrollbarThickness = 4;
    double scrollbarRadius = 4;

    QColor cardColor;
    double cardRadius = 22;
    double cardElevation = 0;

    QColor dialogBackground;
    double dialogRadius = 44;
    QColor bottomSheetBackground;
    double bottomSheetRadius = 44;
    bool bottomSheetAntiAliasClip = true;

    QColor menuColor, menuBorder, menuShadow;
    double menuRadius = 22;
    double menuElevation = 14;
    AppTextStyle menuText;

    // The toolkit's standard controls.
    AppControlColors controlColors;
    QFont controlsFont;

    // Every value above; the keys are the member names ("controls" for the colour roles).
    QVariantMap toVariantMap() const;
};

class AppTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool light READ isLight WRITE setLight NOTIFY lightChanged)
    Q_PROPERTY(QColor background READ background NOTIFY lightChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY lightChanged)
    Q_PROPERTY(QColor surface2 READ surface2 NOTIFY lightChanged)
    Q_PROPERTY(QColor text READ text NOTIFY lightChanged)
    Q_PROPERTY(QColor textMuted READ textMuted NOTIFY lightChanged)
    Q_PROPERTY(QColor textDim READ textDim NOTIFY lightChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY lightChanged)
    Q_PROPERTY(QColor selectedFill READ selectedFill NOTIFY lightChanged)
    Q_PROPERTY(QColor onSelectedFill READ onSelectedFill NOTIFY lightChanged)
    Q_PROPERTY(QColor mediaUnderlay READ mediaUnderlay CONSTANT)
    Q_PROPERTY(double borderRadiusSm READ borderRadiusSm CONSTANT)
    Q_PROPERTY(double borderRadius READ borderRadius CONSTANT)
    Q_PROPERTY(double borderRadiusLg READ borderRadiusLg CONSTANT)
    Q_PROPERTY(double borderRadiusXl READ borderRadiusXl CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QVariantMap textTheme READ textThemeMap NOTIFY lightChanged)
    Q_PROPERTY(QVariantMap currentTheme READ currentThemeMap NOTIFY lightChanged)
    // The theme of one appearance whatever the flag.
    Q_PROPERTY(QVariantMap lightTheme READ lightThemeMap CONSTANT)
    Q_PROPERTY(QVariantMap darkTheme READ darkThemeMap CONSTANT)

public:
    static constexpr double kBorderRadiusSm = 16;
    static constexpr double kBorderRadius = 22;
    static constexpr double kBorderRadiusLg = 30;
    static constexpr double kBorderRadiusXl = 44;
    static double borderRadiusSm() { return kBorderRadiusSm; }
    static double borderRadius() { return kBorderRadius; }
    static double borderRadiusLg() { return kBorderRadiusLg; }
    static double borderRadiusXl() { return kBorderRadiusXl; }

    // The process's instance (QML's singleton).
    static AppTheme &instance();
    static AppTheme *create(QQmlEngine *, QJSEngine *);

    // The global flag: true for the light appearance.
    static bool isLight();
    // Sets the flag; bindings to the getters follow when it changes.
    static void setLight(bool light);

    // Registers the Inter family installed with the system's fonts (never downloaded) and
    // makes it the application's font. Answers how many faces were added.
    static int loadFonts();
    static QString fontFamily() { return QStringLiteral("Inter"); }

    static QColor background();
    static QColor surface();
    static QColor surface2();
    static QColor text();
    static QColor textMuted();
    static QColor textDim();
    static QColor accent();
    static QColor selectedFill();
    static QColor onSelectedFill();

    Q_INVOKABLE static QColor monoOverlay(double alpha);
    Q_INVOKABLE static QColor shadow(double alpha);
    Q_INVOKABLE static QColor mediaOverlay(double alpha);
    static QColor mediaUnderlay();
    Q_INVOKABLE static QColor chromeSurface(double lightAlpha = 0.78, double darkAlpha = 0.36);

    // The outline of a rounded superellipse filling `width` × `height` with corners of
    // `radius` (clamped to half the shorter side), clockwise from the top edge, closed.
    Q_INVOKABLE static QList<QPointF> squirclePoints(double width, double height, double radius);
    // The same with a radius per corner, each clamped to half the shorter side.
    Q_INVOKABLE static QList<QPointF> squircleCornerPoints(
        double width, double height, double topLeft, double topRight, double bottomRight, double bottomLeft);

    // The toolkit's controls follow the theme's palette and font in the Basic style; call
    // before the first QML engine loads a control.
    static void selectControlsStyle();

    static AppTextTheme buildTextTheme();
    static AppThemeData currentTheme();
    static AppThemeData lightTheme();
    static AppThemeData darkTheme();

Q_SIGNALS:
    void lightChanged();

private:
    explicit AppTheme(QObject *parent = nullptr) : QObject(parent) { }
    static AppThemeData _buildTheme(bool light);
    QVariantMap textThemeMap() const { return buildTextTheme().toVariantMap(); }
    QVariantMap currentThemeMap() const { return currentTheme().toVariantMap(); }
    QVariantMap lightThemeMap() const { return lightTheme().toVariantMap(); }
    QVariantMap darkThemeMap() const { return darkTheme().toVariantMap(); }
};

} // namespace orvanel
