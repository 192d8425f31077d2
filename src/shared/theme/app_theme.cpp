/*
 * Turns one process-wide light flag into colours, text styles and complete themes, and flattens
 * these into maps that QML reads by key. The colour getters that differ by appearance look at the
 * flag on each call. _buildTheme() sets it for the length of one build, so the same getters serve
 * both appearances, while setLight() changes it lastingly and signals the bindings. The squircle
 * geometry also feeds an image provider, which create() registers on the engine asking for the
 * theme, so that items can use the outline as an image.
 */
#include "app_theme.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QJSEngine>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickStyle>

#include <QtMath>

#include <atomic>
#include <cmath>

Q_LOGGING_CATEGORY(lcTheme, "orvanel.theme", QtInfoMsg)

namespace orvanel {

namespace {

// Written by setLight(), which emits lightChanged() on a change, and by _buildTheme(), which
// borrows it silently and puts it back. The process starts in the dark appearance.
std::atomic_bool g_light {false};

// Where Debian's fonts-inter puts the family.
constexpr const char *kInterFolder = "/usr/share/fonts/opentype/inter";

QColor rgb(QRgb value)
{
    // fromRgb() ignores the alpha byte, so a six-digit literal such as 0x0A0A0A comes out opaque
    // although its top byte is 0.
    return QColor::fromRgb(value);
}

QColor withAlpha(QColor color, double alpha)
{
    // Replaces the colour's alpha rather than multiplying it; 1.2 is cut to 1, fully opaque.
    color.setAlphaF(static_cast<float>(qBound(0.0, alpha, 1.0)));
    return color;
}

// The choice is made at the moment of the call: a colour the caller keeps does not follow a later
// change of the flag.
QColor pick(QRgb light, QRgb dark)
{
    return rgb(AppTheme::isLight() ? light : dark);
}

QFont interFont(double size, QFont::Weight weight, std::optional<double> letterSpacing = std::nullopt)
{
    QFont font(AppTheme::fontFamily());
    // QFont takes whole pixel sizes, so 13.5 would become 14. The spacing is in pixels too, and
    // without a value the font keeps its default.
    font.setPixelSize(qRound(size));
    font.setWeight(weight);
    if (letterSpacing)
        font.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
    return font;
}

// The line height travels beside the font because QFont has no setting for it; whoever draws the
// text has to apply it.
AppTextStyle style(double size, QFont::Weight weight, QColor color, std::optional<double> letterSpacing = std::nullopt,
    std::optional<double> lineHeight = std::nullopt)
{
    return AppTextStyle {interFont(size, weight, letterSpacing), std::move(color), lineHeight};
}

} // namespace

QVariantMap AppTextStyle::toVariantMap() const
{
    QVariantMap map {{QStringLiteral("font"), font}, {QStringLiteral("color"), color}};
    // Without a line height the key is left out rather than set to 0, so QML reads undefined and
    // can keep the font's own.
    if (lineHeight)
        map.insert(QStringLiteral("lineHeight"), *lineHeight);
    return map;
}

QVariantMap AppTextTheme::toVariantMap() const
{
    // QML looks these keys up by name, and a misspelt or missing one gives undefined instead of a
    // build error. A style added to the struct needs an entry here as well.
    return {
        {QStringLiteral("displayLarge"), displayLarge.toVariantMap()},
        {QStringLiteral("displayMedium"), displayMedium.toVariantMap()},
        {QStringLiteral("displaySmall"), displaySmall.toVariantMap()},
        {QStringLiteral("headlineLarge"), headlineLarge.toVariantMap()},
        {QStringLiteral("headlineMedium"), headlineMedium.toVariantMap()},
        {QStringLiteral("headlineSmall"), headlineSmall.toVariantMap()},
        {QStringLiteral("titleLarge"), titleLarge.toVariantMap()},
        {QStringLiteral("titleMedium"), titleMedium.toVariantMap()},
        {QStringLiteral("titleSmall"), titleSmall.toVariantMap()},
        {QStringLiteral("bodyLarge"), bodyLarge.toVariantMap()},
        {QStringLiteral("bodyMedium"), bodyMedium.toVariantMap()},
        {QStringLiteral("bodySmall"), bodySmall.toVariantMap()},
        {QStringLiteral("labelLarge"), labelLarge.toVariantMap()},
        {QStringLiteral("labelMedium"), labelMedium.toVariantMap()},
        {QStringLiteral("labelSmall"), labelSmall.toVariantMap()},
    };
}

QVariantMap AppControlColors::toVariantMap() const
{
    return {
        {QStringLiteral("window"), window},
        {QStringLiteral("windowText"), windowText},
        {QStringLiteral("base"), base},
        {QStringLiteral("alternateBase"), alternateBase},
        {QStringLiteral("text"), text},
        {QStringLiteral("placeholderText"), placeholderText},
        {QStringLiteral("button"), button},
        {QStringLiteral("buttonText"), buttonText},
        {QStringLiteral("brightText"), brightText},
        {QStringLiteral("highlight"), highlight},
        {QStringLiteral("highlightedText"), highlightedText},
        {QStringLiteral("light"), light},
        {QStringLiteral("midlight"), midlight},
        {QStringLiteral("mid"), mid},
        {QStringLiteral("dark"), dark},
        {QStringLiteral("shadow"), shadow},
        {QStringLiteral("toolTipBase"), toolTipBase},
        {QStringLiteral("toolTipText"), toolTipText},
        {QStringLiteral("link"), link},
    };
}

namespace {
QVariantMap paddingMap(const QMarginsF &padding)
{
    return {
        {QStringLiteral("left"), padding.left()},
        {QStringLiteral("top"), padding.top()},
        {QStringLiteral("right"), padding.right()},
        {QStringLiteral("bottom"), padding.bottom()},
    };
}
// "image://squircle/W/H/R" or "image://squircle/W/H/TL/TR/BR/BL": the rounded superellipse of a
// W x H item (logical pixels) with those corner radii, opaque inside, drawn antialiased at the
// requested device size; with "/ring/B" appended, only a stroke of width B centred on the outline
// (clipped to the item, as a stroked shape is). Items of one size share one texture, where a
// drawn shape would hold a multisampled layer of its own in each.
class SquircleMaskProvider final : public QQuickImageProvider {
public:
    SquircleMaskProvider() : QQuickImageProvider(QQuickImageProvider::Image) { }

    // The result depends on the id and the requested size alone, not on the light flag or any
    // member. That matters because asynchronous images may call this from a loading thread.
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override
    {
        QStringList parts = id.split(u'/');
        double ring = 0;
        // For "100/40/22/ring/2" the split gives five parts; the last two are taken off as a ring
        // of width 2, which leaves the three that describe the shape. The count of 3 or 6 below
        // relies on this being done first.
        if (parts.size() >= 2 && parts.at(parts.size() - 2) == QLatin1String("ring")) {
            ring = parts.constLast().toDouble();
            parts.resize(parts.size() - 2);
        }
        const double w = parts.value(0).toDouble();
        const double h = parts.value(1).toDouble();
        const bool corners = parts.size() == 6;
        // Text that is not a number reads as 0, so a bad size is turned away here while a bad
        // radius just gives a square corner. Writing !(w > 0) also catches NaN, which w <= 0 would
        // let through.
        if ((parts.size() != 3 && !corners) || !(w > 0) || !(h > 0) || w > 10000 || h > 10000 || ring < 0) {
            *size = QSize();
            return {};
        }
        const double tl = parts.value(2).toDouble();
        // Unless both requested sides are positive, one pixel is used per logical unit, rounded
        // up: 100.5 x 40 gives 101 x 40.
        const QSize pixels = requestedSize.width() > 0 && requestedSize.height() > 0
            ? requestedSize.boundedTo(QSize(20000, 20000))
            : QSize(qCeil(w), qCeil(h));
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The path is in logical units and gets stretched to fill the image. For 100 x 40
        // requested at 200 x 80 both factors are 2, so a ring of 2 is stroked 4 pixels wide, and
        // along the straight edges the outer 2 of them fall outside the image.
        painter.scale(pixels.width() / w, pixels.height() / h);
        QPainterPath path;
        // The radii are passed on as they were read, since the point functions clamp them.
        path.addPolygon(QPolygonF(corners ? AppTheme::squircleCornerPoints(w, h, tl, parts.value(3).toDouble(),
                                      parts.value(4).toDouble(), parts.value(5).toDouble())
                                          : AppTheme::squirclePoints(w, h, tl)));
        if (ring > 0)
            painter.strokePath(path, QPen(Qt::black, ring));
        else
            painter.fillPath(path, Qt::black);
        painter.end();
        *size = pixels;
        return image;
    }
};

constexpr const char *kSquircleMaskProviderId = "squircle";

} // namespace

QVariantMap AppThemeData::toVariantMap() const
{
    const QVariantMap scheme {
        {QStringLiteral("primary"), colorScheme.primary},
        {QStringLiteral("onPrimary"), colorScheme.onPrimary},
        {QStringLiteral("secondary"), colorScheme.secondary},
        {QStringLiteral("onSecondary"), colorScheme.onSecondary},
        {QStringLiteral("error"), colorScheme.error},
        {QStringLiteral("onError"), colorScheme.onError},
        {QStringLiteral("surface"), colorScheme.surface},
        {QStringLiteral("onSurface"), colorScheme.onSurface},
        {QStringLiteral("background"), colorScheme.background},
        {QStringLiteral("onBackground"), colorScheme.onBackground},
    };
    // Nested structs become maps of their own, so QML reads textTheme.bodyLarge.color or
    // colorScheme.primary; paddings are split into their four sides.
    return {
        {QStringLiteral("light"), light},
        {QStringLiteral("scaffoldBackground"), scaffoldBackground},
        {QStringLiteral("colorScheme"), scheme},
        {QStringLiteral("textTheme"), textTheme.toVariantMap()},
        {QStringLiteral("appBarBackground"), appBarBackground},
        {QStringLiteral("appBarIcon"), appBarIcon},
        {QStringLiteral("appBarTitle"), appBarTitle.toVariantMap()},
        {QStringLiteral("inputFill"), inputFill},
        {QStringLiteral("inputBorder"), inputBorder},
        {QStringLiteral("inputFocusedBorder"), inputFocusedBorder},
        {QStringLiteral("inputErrorBorder"), inputErrorBorder},
        {QStringLiteral("inputErrorBorderWidth"), inputErrorBorderWidth},
        {QStringLiteral("inputRadius"), inputRadius},
        {QStringLiteral("inputContentPadding"), paddingMap(inputContentPadding)},
        {QStringLiteral("inputLabel"), inputLabel.toVariantMap()},
        {QStringLiteral("inputFloatingLabel"), inputFloatingLabel.toVariantMap()},
        {QStringLiteral("inputHint"), inputHint.toVariantMap()},
        {QStringLiteral("filledButtonBackground"), filledButtonBackground},
        {QStringLiteral("filledButtonForeground"), filledButtonForeground},
        {QStringLiteral("filledButtonRadius"), filledButtonRadius},
        {QStringLiteral("filledButtonPadding"), paddingMap(filledButtonPadding)},
        {QStringLiteral("filledButtonFont"), filledButtonFont},
        {QStringLiteral("filledButtonElevation"), filledButtonElevation},
        {QStringLiteral("textButtonForeground"), textButtonForeground},
        {QStringLiteral("textButtonRadius"), textButtonRadius},
        {QStringLiteral("textButtonFont"), textButtonFont},
        {QStringLiteral("iconSize"), iconSize},
        {QStringLiteral("iconColor"), iconColor},
        {QStringLiteral("dividerColor"), dividerColor},
        {QStringLiteral("dividerThickness"), dividerThickness},
        {QStringLiteral("scrollbarThumb"), scrollbarThumb},
        {QStringLiteral("scrollbarThickness"), scrollbarThickness},
        {QStringLiteral("scrollbarRadius"), scrollbarRadius},
        {QStringLiteral("cardColor"), cardColor},
        {QStringLiteral("cardRadius"), cardRadius},
        {QStringLiteral("cardElevation"), cardElevation},
        {QStringLiteral("dialogBackground"), dialogBackground},
        {QStringLiteral("dialogRadius"), dialogRadius},
        {QStringLiteral("bottomSheetBackground"), bottomSheetBackground},
        {QStringLiteral("bottomSheetRadius"), bottomSheetRadius},
        {QStringLiteral("bottomSheetAntiAliasClip"), bottomSheetAntiAliasClip},
        {QStringLiteral("menuColor"), menuColor},
        {QStringLiteral("menuBorder"), menuBorder},
        {QStringLiteral("menuShadow"), menuShadow},
        {QStringLiteral("menuRadius"), menuRadius},
        {QStringLiteral("menuElevation"), menuElevation},
        {QStringLiteral("menuText"), menuText.toVariantMap()},
        {QStringLiteral("controls"), controlColors.toVariantMap()},
        {QStringLiteral("controlsFont"), controlsFont},
    };
}

AppTheme &AppTheme::instance()
{
    // Never destroyed: QML holds it with C++ ownership for the life of the process.
    static AppTheme *theme = new AppTheme;
    return *theme;
}

// Engines share the one theme object, but each needs a provider of its own. addImageProvider()
// gives the new provider to the engine, which deletes it, and the check keeps a repeated call from
// replacing the one in use.
AppTheme *AppTheme::create(QQmlEngine *engine, QJSEngine *)
{
    // The masks are served by every engine that reads the theme.
    if (engine && !engine->imageProvider(QLatin1String(kSquircleMaskProviderId)))
        engine->addImageProvider(QLatin1String(kSquircleMaskProviderId), new SquircleMaskProvider);
    // The process keeps it: an engine going away must not delete it.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

bool AppTheme::isLight()
{
    return g_light.load();
}

void AppTheme::setLight(bool light)
{
    // exchange() stores the new value and returns the old one, so the flag is already switched
    // when the signal makes bindings read their colours again. Setting the same value twice emits
    // nothing.
    if (g_light.exchange(light) != light)
        Q_EMIT instance().lightChanged();
}

int AppTheme::loadFonts()
{
    int added = 0;
    const QDir folder(QString::fromLatin1(kInterFolder));
    // A missing folder simply lists no files and ends in the same warning as an empty one.
    const QStringList files
        = folder.entryList({QStringLiteral("Inter-*.otf"), QStringLiteral("Inter-*.ttf")}, QDir::Files);
    for (const QString &file : files) {
        // addApplicationFont() returns -1 for a file it cannot load; that file is not counted and
        // the loop goes on with the rest.
        if (QFontDatabase::addApplicationFont(folder.filePath(file)) >= 0)
            ++added;
    }
    if (added == 0)
        qCWarning(lcTheme).noquote() << "[Theme] Inter was not found under" << folder.path();
    // The font can only be set on a GUI application; with a plain QCoreApplication, or none yet,
    // the cast gives null and the step is skipped. The family is set even if no face was added,
    // and Qt then picks a substitute if it does not know Inter.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setFont(QFont(fontFamily()));
    return added;
}

QColor AppTheme::background()
{
    // The light value comes first. In the dark palette background(), surface() and surface2() grow
    // lighter step by step (0x0A0A0A, 0x141414, 0x1E1E1E); in the light one surface() is the
    // lightest and surface2() the darkest.
    return pick(0xF5F6F8, 0x0A0A0A);
}
QColor AppTheme::surface()
{
    return pick(0xFFFFFF, 0x141414);
}
QColor AppTheme::surface2()
{
    return pick(0xECEFF3, 0x1E1E1E);
}
QColor AppTheme::text()
{
    return pick(0x101418, 0xF0F0F0);
}
QColor AppTheme::textMuted()
{
    return pick(0x535B65, 0xA0A0A0);
}
QColor AppTheme::textDim()
{
    return pick(0x7D8792, 0x606060);
}
QColor AppTheme::accent()
{
    return pick(0x242A31, 0xD0D0D0);
}
QColor AppTheme::selectedFill()
{
    return pick(0x101418, 0xFFFFFF);
}
QColor AppTheme::onSelectedFill()
{
    // Meant to be read on selectedFill(), so the two must flip together: white on near-black in
    // the light appearance, black on white in the dark one.
    return pick(0xFFFFFF, 0x000000);
}

QColor AppTheme::monoOverlay(double alpha)
{
    // Darkens in the light appearance and lightens in the dark one, so the same call stands out on
    // either background.
    return withAlpha(isLight() ? QColor(Qt::black) : QColor(Qt::white), alpha);
}

QColor AppTheme::shadow(double alpha)
{
    // The light appearance gets 58 percent of the strength asked for: 0.35 becomes 0.203 there and
    // stays 0.35 in the dark one.
    return withAlpha(QColor(Qt::black), isLight() ? alpha * 0.58 : alpha);
}

QColor AppTheme::mediaOverlay(double alpha)
{
    return withAlpha(QColor(Qt::white), alpha);
}

QColor AppTheme::mediaUnderlay()
{
    // Does not read the flag, which is why its property can be CONSTANT.
    return withAlpha(QColor(Qt::black), 0.6);
}

QColor AppTheme::chromeSurface(double lightAlpha, double darkAlpha)
{
    // Just the alpha of the current appearance counts; the other argument is ignored.
    return isLight() ? withAlpha(QColor(Qt::white), lightAlpha) : withAlpha(QColor(Qt::black), darkAlpha);
}

QList<QPointF> AppTheme::squirclePoints(double width, double height, double radius)
{
    return squircleCornerPoints(width, height, radius, radius, radius, radius);
}

QList<QPointF> AppTheme::squircleCornerPoints(
    double width, double height, double topLeft, double topRight, double bottomRight, double bottomLeft)
{
    // Each corner is a quarter of |x|^4 + |y|^4 = r^4: the curvature eases in from the
    // straight edges instead of starting at once as a circular arc does.
    constexpr int kSteps = 12;
    constexpr double kExponent = 4.0;
    const double w = qMax(0.0, width);
    const double h = qMax(0.0, height);
    // Keeps two corners on one side from overlapping. For 100 x 40 the limit is 20, so a radius of
    // 22 is cut to 20 and the short sides have no straight part left.
    const double limit = qMin(w, h) / 2;
    QList<QPointF> points;
    // Thirteen points for each of four corners plus the closing one make 53.
    points.reserve(4 * (kSteps + 1) + 1);
    // cx and cy arrive as the item's own corner and are moved inwards: the top right of 100 x 40
    // with r = 10 goes from (100, 0) to (90, 10). Its arc then runs from (90, 0) to (100, 10).
    const auto corner = [&](double radius, double cx, double cy, double fromAngle) {
        const double r = qBound(0.0, radius, limit);
        // The corner's centre sits `r` in from both edges it joins.
        cx += cx < w / 2 ? r : -r;
        cy += cy < h / 2 ? r : -r;
        for (int i = 0; i <= kSteps; ++i) {
            const double t = fromAngle + (M_PI / 2) * i / kSteps;
            // Exact zeros at the ends, so the corners meet the straight edges exactly.
            const double c = std::abs(std::cos(t)) < 1e-12 ? 0.0 : std::cos(t);
            // In floating point the sine of M_PI is about 1e-16, and the square root taken next
            // would enlarge that to about 1e-8.
            const double s = std::abs(std::sin(t)) < 1e-12 ? 0.0 : std::sin(t);
            // The power is 2 / 4 = 0.5, which puts the point on the curve: the fourth power of a
            // square root is a square, and cosine and sine squared add up to 1. At 45 degrees both
            // factors are about 0.841, further out than a circle's 0.707. copysign() restores the
            // sign that abs() took away.
            const double x = std::copysign(std::pow(std::abs(c), 2 / kExponent), c);
            const double y = std::copysign(std::pow(std::abs(s), 2 / kExponent), s);
            points.append(QPointF(cx + r * x, cy + r * y));
        }
    };
    // Screen coordinates (y down): top-right, bottom-right, bottom-left, top-left.
    corner(topRight, w, 0, -M_PI / 2);
    // The straight edges come from joining the last point of one corner to the first of the next,
    // so the order of these calls must follow the outline.
    corner(bottomRight, w, h, 0);
    corner(bottomLeft, 0, h, M_PI / 2);
    corner(topLeft, 0, 0, M_PI);
    // addPolygon() does not close a path by itself; without this point a stroked ring would lack
    // its top edge.
    points.append(points.constFirst());
    return points;
}

void AppTheme::selectControlsStyle()
{
    // Basic paints its controls from the palette, which is what lets the roles in AppControlColors
    // show.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

AppTextTheme AppTheme::buildTextTheme()
{
    // The colours are read once under the flag as it stands, so the result is a snapshot of one
    // appearance.
    const QColor t = text();
    const QColor muted = textMuted();
    const QColor dim = textDim();
    AppTextTheme theme;
    // After the colour come the letter spacing in pixels and the line height as a multiple: 44 *
    // 1.1 gives lines of 48.4 pixels.
    theme.displayLarge = style(44, QFont::Medium, t, -1.5, 1.1);
    theme.displayMedium = style(32, QFont::Medium, t, -1.0, 1.15);
    theme.displaySmall = style(36, QFont::Normal, t);
    theme.headlineLarge = style(26, QFont::Medium, t, -0.5);
    theme.headlineMedium = style(28, QFont::Normal, t);
    theme.headlineSmall = style(24, QFont::Normal, t);
    theme.titleLarge = style(20, QFont::Medium, t);
    theme.titleMedium = style(15, QFont::Medium, t);
    theme.titleSmall = style(14, QFont::Medium, t, 0.1);
    // nullopt fills the place of the letter spacing so that 1.6 lands on the line height, 15 * 1.6
    // = 24 pixels.
    theme.bodyLarge = style(15, QFont::Normal, muted, std::nullopt, 1.6);
    theme.bodyMedium = style(13, QFont::Normal, muted);
    theme.bodySmall = style(12, QFont::Normal, t, 0.4);
    theme.labelLarge = style(13, QFont::Medium, t, 0.2);
    theme.labelMedium = style(12, QFont::Medium, t, 0.5);
    theme.labelSmall = style(10, QFont::Medium, dim, 1.5);
    return theme;
}

AppThemeData AppTheme::currentTheme()
{
    return isLight() ? lightTheme() : darkTheme();
}

AppThemeData AppTheme::lightTheme()
{
    return _buildTheme(true);
}

AppThemeData AppTheme::darkTheme()
{
    return _buildTheme(false);
}

AppThemeData AppTheme::_buildTheme(bool light)
{
    // The getters read the global flag: hold it for this build only, without telling anyone.
    const bool previous = g_light.exchange(light);
    AppThemeData theme;
    theme.light = light;
    theme.scaffoldBackground = background();
    if (light) {
        // The values are matched to the members by position, and since all of them are QColor,
        // reordering AppColorScheme would swap colours without a compile error.
        theme.colorScheme = AppColorScheme {rgb(0x101418), QColor(Qt::white), rgb(0x242A31), QColor(Qt::black),
            rgb(0xB00020), QColor(Qt::white), QColor(Qt::white), rgb(0x101418), QColor(Qt::white), QColor(Qt::black)};
    } else {
        theme.colorScheme = AppColorScheme {rgb(0xF0F0F0), rgb(0x0A0A0A), rgb(0xD0D0D0), QColor(Qt::black),
            rgb(0xCF6679), QColor(Qt::black), rgb(0x141414), rgb(0xF0F0F0), rgb(0x121212), QColor(Qt::white)};
    }
    // Has to run while the flag is held, and before appBarTitle copies titleLarge from it.
    theme.textTheme = buildTextTheme();

    theme.appBarBackground = QColor(Qt::transparent);
    theme.appBarIcon = text();
    theme.appBarTitle = theme.textTheme.titleLarge;

    // The alpha follows the `light` argument while monoOverlay() picks black or white by the flag;
    // they agree because the flag was set to `light` above.
    theme.inputFill = monoOverlay(light ? 0.045 : 0.06);
    theme.inputBorder = monoOverlay(light ? 0.12 : 0.10);
    theme.inputFocusedBorder = monoOverlay(light ? 0.26 : 0.30);
    theme.inputErrorBorder = rgb(0xFF5252); // the toolkit's red accent
    theme.inputContentPadding = QMarginsF(18, 16, 18, 16);
    theme.inputLabel = style(13, QFont::Normal, textMuted());
    theme.inputFloatingLabel = style(13, QFont::Normal, text());
    theme.inputHint = style(13, QFont::Normal, textDim());

    theme.filledButtonBackground = text();
    // The button is filled with the text colour, so its label takes the opposite end: white on
    // near-black, or near-black on near-white.
    theme.filledButtonForeground = light ? QColor(Qt::white) : background();
    theme.filledButtonPadding = QMarginsF(32, 16, 32, 16);
    theme.filledButtonFont = interFont(14, QFont::Medium);

    theme.textButtonForeground = textMuted();
    theme.textButtonFont = interFont(13, QFont::Normal);

    theme.iconColor = textMuted();
    theme.dividerColor = monoOverlay(light ? 0.10 : 0.08);
    theme.scrollbarThumb = monoOverlay(light ? 0.20 : 0.15);
    theme.cardColor = surface();
    theme.dialogBackground = light ? QColor(Qt::white) : rgb(0x141414);
    // Copied, so a change of the dialog colour also reaches the bottom sheet.
    theme.bottomSheetBackground = theme.dialogBackground;

    // Lets 4 percent of what lies below show through in the light appearance and 10 percent in the
    // dark one.
    theme.menuColor = withAlpha(surface2(), light ? 0.96 : 0.90);
    theme.menuBorder = monoOverlay(light ? 0.13 : 0.12);
    theme.menuShadow = shadow(0.35);
    theme.menuText = style(13, QFont::Medium, text());

    // Basic draws a Button on `button` with `buttonText`, a TextField on `base` with a `mid`
    // border (`highlight` while focused), a Menu on `window` with a `dark` border and its
    // hovered item on `light`, a ScrollBar in `mid` (`dark` while pressed).
    AppControlColors &controls = theme.controlColors;
    // Several roles below reuse theme fields such as inputFill and scrollbarThumb, so this block
    // must stay after them; earlier, it would copy invalid default colours.
    controls.window = surface();
    controls.windowText = text();
    controls.base = theme.inputFill;
    controls.alternateBase = surface2();
    controls.text = text();
    controls.placeholderText = textDim();
    controls.button = theme.filledButtonBackground;
    controls.buttonText = theme.filledButtonForeground;
    controls.brightText = onSelectedFill();
    controls.highlight = selectedFill();
    controls.highlightedText = onSelectedFill();
    controls.light = monoOverlay(0.06);
    controls.midlight = monoOverlay(0.10);
    controls.mid = theme.scrollbarThumb;
    controls.dark = theme.inputFocusedBorder;
    controls.shadow = QColor(Qt::black);
    controls.toolTipBase = surface2();
    controls.toolTipText = text();
    controls.link = accent();
    theme.controlsFont = interFont(14, QFont::Normal);

    // Restored last, because a getter moved below this line would answer for the application's
    // appearance and not for the one being built. With the application dark, lightTheme() takes
    // the flag from false to true and back.
    g_light.store(previous);
    return theme;
}

} // namespace orvanel
