/*
 * Opens the series detail by starting the loads, creating a host and handing it to the dialog
 * layer through a signal; the layer later returns it to releaseHost.
 */
#include "series_detail_services.h"

#include "core/utils/text.h"
#include "series_detail_metrics.h"

namespace orvanel {

void SeriesDetailServices::setWindowSize(double width, double height)
{
    m_windowWidth = width;
    m_windowHeight = height;
}

void SeriesDetailServices::releaseHost(SeriesDetailDialogHost *host)
{
    // Only a host created here is deleted, and only once control is back in the event loop, so the
    // calling code can finish with it.
    if (host && host->parent() == this)
        host->deleteLater();
}

void SeriesDetailServices::_precacheNetworkArt(const std::optional<QString> &url)
{
    if (!url)
        return;
    const QString t = trimUnicode(*url);
    if (t.startsWith(QLatin1String("http://")) || t.startsWith(QLatin1String("https://")))
        Q_EMIT precacheRequested(t);
}

void SeriesDetailServices::showSeriesDetailDialog(const Series &series, std::optional<SeriesDetailSequence> sequence)
{
    // The details, official artwork and colour start loading before the first frame.
    if (prefetchSeries)
        prefetchSeries(series);
    _precacheNetworkArt(series.cover);
    _precacheNetworkArt(series.backdrop);
    const bool sheet = _useSeriesDetailBottomSheet(m_windowWidth, m_windowHeight);
    auto *host = new SeriesDetailDialogHost(series, std::move(sequence), sheet, this);
    // Stamped before the signal, so the dialog layer receives a host that already knows its
    // generation.
    if (openGeneration)
        host->setGeneration(openGeneration(), mayOpen);
    Q_EMIT seriesDialogRequested(host);
}

} // namespace orvanel
