/*
 * Draws the settings icons and shows the short messages of the settings screens one at a time. For
 * an icon, iconSource builds an image URL from a name and a colour; the provider that create
 * registered on the engine splits it again, and render paints the matching SVG. For a message,
 * snack or settingsSnack posts to the shared queue, whose timer spaces the messages out. The URL
 * format is shared by iconSource and requestImage, so the two must change together.
 */
#include "settings_style.h"

#include "shared/widgets/app_snack_host.h"

#include <QHash>
#include <QPainter>
#include <QQmlEngine>
#include <QSvgRenderer>

namespace orvanel {

namespace {

// Used both to register the provider and to build the URLs. It is in lower case because it stands
// in the host position of the URL, which QUrl turns to lower case.
const QString kIconProviderId = QStringLiteral("settingsicons");

// The drawings on the 24-unit grid; stroke and fill come from the document's root.
const QHash<QString, QString> &drawings()
{
    static const QHash<QString, QString> table {
        {QStringLiteral("sliders"),
            QStringLiteral("<path d=\"M4 8h16M4 16h16\"/><circle cx=\"15\" cy=\"8\" r=\"2.4\"/>"
                           "<circle cx=\"9\" cy=\"16\" r=\"2.4\"/>")},
        {QStringLiteral("monitorPlay"),
            QStringLiteral("<rect x=\"3\" y=\"4\" width=\"18\" height=\"12.5\" rx=\"2.2\"/>"
                           "<path d=\"M10.5 8.2v4.6l3.8-2.3z\"/><path d=\"M12 16.5v3M8 20h8\"/>")},
        {QStringLiteral("sparkleInfo"),
            QStringLiteral("<path d=\"M7 3.5l1.2 3.3 3.3 1.2-3.3 1.2L7 12.5 5.8 9.2 2.5 8l3.3-1.2z\"/>"
                           "<circle cx=\"15.5\" cy=\"15.5\" r=\"5\"/><path d=\"M15.5 15v3M15.5 12.9v.1\"/>")},
        {QStringLiteral("users"),
            QStringLiteral("<circle cx=\"9\" cy=\"8.5\" r=\"3.2\"/><path d=\"M3.5 19.5c.6-3.3 2.8-5 5.5-5s4.9 1.7 "
                           "5.5 5\"/><path d=\"M15 5.6a3 3 0 010 5.8M17 14.8c1.9.6 3.1 2.2 3.5 4.7\"/>")},
        {QStringLiteral("serverStack"),
            QStringLiteral("<rect x=\"3.5\" y=\"4\" width=\"17\" height=\"6.5\" rx=\"1.8\"/>"
                           "<rect x=\"3.5\" y=\"13.5\" width=\"17\" height=\"6.5\" rx=\"1.8\"/>"
                           "<path d=\"M7 7.2v.1M7 16.7v.1M12.5 7.2h4.5M12.5 16.7h4.5\"/>")},
        {QStringLiteral("infoCircle"),
            QStringLiteral("<circle cx=\"12\" cy=\"12\" r=\"8.5\"/><path d=\"M12 11v5.2M12 7.9v.1\"/>")},
        {QStringLiteral("databaseClock"),
            QStringLiteral("<ellipse cx=\"10\" cy=\"5.5\" rx=\"6.5\" ry=\"2.5\"/>"
                           "<path d=\"M3.5 5.5v12c0 1.4 2.9 2.5 6.5 2.5M3.5 11.5c0 1.4 2.9 2.5 6.5 2.5M16.5 5.5v4\"/>"
                           "<circle cx=\"16.5\" cy=\"16.5\" r=\"4.5\"/><path d=\"M16.5 14.4v2.3l1.5 1\"/>")},
    };
    return table;
}

} // namespace

QString _strokeHex(const QColor &color)
{
    const QRgb rgb = color.rgb();
    // The mask drops the alpha, and padding to six digits keeps leading zeros: red 0, green 128,
    // blue 255 gives "#0080FF" and not "#80FF".
    return QStringLiteral("#%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

QByteArray _outlineSvg(const QString &shapes, const QColor &color)
{
    // Both values go into a single arg() call, which replaces the markers in one pass, so a
    // percent sign in the shapes would not be taken for a marker.
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\" viewBox=\"0 0 24 24\" "
                          "fill=\"none\" stroke=\"%1\" stroke-width=\"1.65\" stroke-linecap=\"round\" "
                          "stroke-linejoin=\"round\">%2</svg>")
        .arg(_strokeHex(color), shapes)
        .toUtf8();
}

namespace SettingsOutlineIcons {

const QStringList &names()
{
    // Holds the same names as the keys of drawings(), but in a fixed order, which a QHash does not
    // give. A new icon must be added in both places.
    static const QStringList list {QStringLiteral("sliders"), QStringLiteral("monitorPlay"),
        QStringLiteral("sparkleInfo"), QStringLiteral("users"), QStringLiteral("serverStack"),
        QStringLiteral("infoCircle"), QStringLiteral("databaseClock")};
    return list;
}

QByteArray svg(const QString &name, const QColor &color)
{
    const auto it = drawings().constFind(name);
    // An unknown name gives empty bytes, which the renderer in render() then reports as invalid.
    return it == drawings().cend() ? QByteArray() : _outlineSvg(*it, color);
}

QImage render(const QString &name, const QColor &color, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it is cleared before anything is drawn. This also
    // makes the early return below a blank picture instead of noise.
    image.fill(Qt::transparent);
    QSvgRenderer renderer(svg(name, color));
    if (!renderer.isValid())
        return image;
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, size, size));
    return image;
}

} // namespace SettingsOutlineIcons

QImage SettingsOutlineIconProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    // The id has the form "name/RRGGBB": "sliders/FF8800" gives the name "sliders" and the colour
    // "#FF8800". The "#" is added here because in a URL it would begin the fragment. A missing or
    // unreadable colour becomes white.
    const QString name = id.section(u'/', 0, 0);
    QColor color(QLatin1Char('#') + id.section(u'/', 1, 1));
    if (!color.isValid())
        color = Qt::white;
    // The picture is square, so the larger requested side counts: 32 by 20 gives 32. Without a
    // valid request it is 48, and a side of 0 is raised to 1 below, since a QImage of size 0 is
    // null.
    const int side = requestedSize.isValid() ? qMax(requestedSize.width(), requestedSize.height()) : 48;
    QImage image = SettingsOutlineIcons::render(name, color, qMax(side, 1));
    if (size)
        *size = image.size();
    return image;
}

SettingsSnackQueue::SettingsSnackQueue(Clock &clock, Show show, QObject *parent)
    : QObject(parent), m_show(std::move(show)), m_timer(clock)
{
    if (!m_show)
        m_show = [](const QString &text) { AppSnackHost::instance().show(text); };
}

namespace {
// Not owned by this file; null means that instance() uses its own fallback queue.
SettingsSnackQueue *g_installedQueue = nullptr;
} // namespace

SettingsSnackQueue &SettingsSnackQueue::instance()
{
    if (g_installedQueue)
        return *g_installedQueue;
    // Created on first need and kept until the process ends.
    static auto *queue = new SettingsSnackQueue;
    return *queue;
}

void SettingsSnackQueue::install(SettingsSnackQueue *queue)
{
    // Passing null brings the fallback queue back. Whoever installs a queue must do so before
    // deleting it, or instance() would return a dangling reference.
    g_installedQueue = queue;
}

void SettingsSnackQueue::post(const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    m_queue.push_back(text);
    // An active timer means a message is still having its turn. Posting A and then B shows A at
    // once and B after kDuration.
    if (!m_timer.isActive())
        showNext();
}

void SettingsSnackQueue::showNext()
{
    // Returning here leaves the timer stopped, so the next post is shown without delay.
    if (m_queue.empty())
        return;
    const QString text = m_queue.front();
    m_queue.pop_front();
    // Started before the message is shown, so a post made from within m_show finds the timer
    // active and waits its turn.
    m_timer.start(kDuration, [this] {
        // Stopped first, because with an empty queue showNext starts nothing and a timer left
        // active would keep later posts waiting.
        m_timer.stop();
        showNext();
    });
    m_show(text);
}

void settingsSnack(const QPointer<QObject> &context, const QString &text)
{
    // The pointer is null once its object is destroyed, so a task that finishes after its panel is
    // gone posts nothing.
    if (context)
        SettingsSnackQueue::instance().post(text);
}

SettingsStyle *SettingsStyle::create(QQmlEngine *engine, QJSEngine *)
{
    // The icons are served by the engine that first reads the style.
    if (engine && !engine->imageProvider(kIconProviderId))
        engine->addImageProvider(kIconProviderId, new SettingsOutlineIconProvider);
    return new SettingsStyle;
}

QString SettingsStyle::sectionHeading(const QString &title)
{
    return title.toUpper();
}

QString SettingsStyle::iconSource(const QString &name, const QColor &color)
{
    return QStringLiteral("image://%1/%2/%3").arg(kIconProviderId, name, _strokeHex(color).mid(1));
}

void SettingsStyle::snack(const QString &text)
{
    SettingsSnackQueue::instance().post(text);
}

} // namespace orvanel
