/*
 * Keeps the palette colour of one image URL and derives the dialog's tones from it at each read.
 * refresh() takes the colour from AmbientColorProvider, both when the URL changes and when the
 * provider reports that URL resolved, and signals when it differs.
 */
#include "ambient_tones.h"

#include "core/color/ambient_color_provider.h"
#include "core/color/color_extractor.h"

namespace orvanel {

AmbientTones::AmbientTones(QObject *parent) : QObject(parent)
{
    connect(&AmbientColorProvider::instance(), &AmbientColorProvider::resolved, this, [this](const QString &url) {
        if (url == m_url.trimmed())
            refresh();
    });
}

void AmbientTones::setUrl(const QString &url)
{
    if (m_url == url)
        return;
    m_url = url;
    Q_EMIT urlChanged();
    refresh();
}

void AmbientTones::refresh()
{
    const std::optional<QColor> color = AmbientColorProvider::instance().read(m_url);
    // Two images with the same colour, or with none, cause no tonesChanged().
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT tonesChanged();
}

QColor AmbientTones::scaffoldColor() const
{
    return ColorExtractor::ambientModalScaffoldColor(m_color);
}

QColor AmbientTones::playFill() const
{
    return ColorExtractor::playButtonForAmbient(m_color).first;
}

QColor AmbientTones::playForeground() const
{
    return ColorExtractor::playButtonForAmbient(m_color).second;
}

} // namespace orvanel
