/*
 * Builds the preview card of a neighbouring title, works out the pixel widths at which its images
 * are decoded, and finds the enclosing dialog from an object inside it. A preview keeps the
 * model's URLs untouched, with a missing one turned into an empty string; the image getters filter
 * them to web URLs on each read.
 */
#include "detail_dialog_actions.h"

#include <QQuickItem>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace orvanel {

namespace {

// A trimmed http(s) URL, else empty.
QString _webUrl(const QString &url)
{
    const QString t = url.trimmed();
    return t.startsWith(QLatin1String("http://")) || t.startsWith(QLatin1String("https://")) ? t : QString();
}

int _decodeWidth(double logical, double dpr, int max)
{
    // Keeps the result in 1..max: a 140 px poster at ratio 1.5 decodes at 210, and a zero width
    // still asks for one pixel.
    return std::clamp(static_cast<int>(std::lround(logical * dpr)), 1, max);
}

} // namespace

DetailNavigationPreview DetailNavigationPreview::movie(const Movie &movie)
{
    return {true, movie.name, movie.streamIcon.value_or(QString()), movie.backdrop.value_or(QString()),
        QStringLiteral("movie")};
}

DetailNavigationPreview DetailNavigationPreview::series(const Series &series)
{
    return {
        true, series.name, series.cover.value_or(QString()), series.backdrop.value_or(QString()), QStringLiteral("tv")};
}

QString DetailNavigationPreview::backgroundImageUrl() const
{
    const QString backdrop = _webUrl(backdropUrl);
    return backdrop.isEmpty() ? _webUrl(posterUrl) : backdrop;
}

QString DetailNavigationPreview::posterImageUrl() const
{
    return _webUrl(posterUrl);
}

int DetailNavigationPreview::backgroundDecodeWidth(double pageWidth, double devicePixelRatio)
{
    return _decodeWidth(pageWidth, devicePixelRatio, 4096);
}

int DetailNavigationPreview::posterDecodeWidth(double devicePixelRatio)
{
    return _decodeWidth(140, devicePixelRatio, 1024);
}

DetailDialogActions *DetailDialogActions::maybeOf(const QObject *object)
{
    while (object) {
        // An object without the property yields a null pointer, which the cast passes through, so
        // the walk simply goes on.
        if (auto *actions
            = qobject_cast<DetailDialogActions *>(object->property("detailDialogActions").value<QObject *>()))
            return actions;
        // A root item has no visual parent; its QObject parent then carries the walk on beyond the
        // item tree.
        if (auto *item = qobject_cast<const QQuickItem *>(object); item && item->parentItem())
            object = item->parentItem();
        else
            object = object->parent();
    }
    return nullptr;
}

int DetailDialogPageRoute::startOffset(DetailSlideDirection direction)
{
    switch (direction) {
    case DetailSlideDirection::Next:
        return 1;
    case DetailSlideDirection::Previous:
        return -1;
    case DetailSlideDirection::None:
        break;
    }
    return 0;
}

} // namespace orvanel
