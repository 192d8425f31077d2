// The colour pipeline: decode plus quantisation per poster (320 px) and per logo (256 px),
// throughput through the extractor with 1 and 2 decode slots against the loopback image host,
// the longest stall of the UI loop meanwhile, and `peek` on warm caches.

#include "bench_support.h"
#include "core/api/tmdb/tmdb_config.h"
#include "core/color/color_extractor.h"
#include "core/preferences/color_extractor_switch.h"
#include "tmdb_stand_in.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <cstdio>

using namespace orvanel;

namespace {

QByteArray fetch(QNetworkAccessManager &network, const QString &url)
{
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(url)));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray bytes = reply->readAll();
    reply->deleteLater();
    return bytes;
}

QCoro::Task<int> requestAll(QStringList urls, bool logos)
{
    // All at once, as a rail of hovered and prefetched artwork would.
    std::vector<QCoro::Task<std::optional<QColor>>> tasks;
    for (const QString &url : urls)
        tasks.push_back(logos ? ColorExtractor::fromLiveLogoUrl(url) : ColorExtractor::fromUrl(url));
    int found = 0;
    for (auto &task : tasks) {
        auto t = std::move(task);
        if ((co_await std::move(t)).has_value())
            ++found;
    }
    co_return found;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    testing::TmdbStandIn standIn;
    if (!standIn.listen())
        return 1;
    const QString origin = standIn.baseUrl().toString(QUrl::StripTrailingSlash);
    setTmdbOrigins(QString(), origin);
    ColorExtractorSwitch::setEnabled(true);
    constexpr int kCount = 200;

    QStringList posters, logos;
    for (int i = 0; i < kCount; ++i) {
        posters << origin + QStringLiteral("/t/p/w500/p%1.png").arg(i);
        logos << origin + QStringLiteral("/t/p/w500/l%1.png").arg(i);
    }

    // Decode plus quantisation alone, on this thread.
    QNetworkAccessManager network;
    QList<QByteArray> posterBytes, logoBytes;
    for (int i = 0; i < kCount; ++i) {
        posterBytes << fetch(network, posters[i]);
        logoBytes << fetch(network, logos[i]);
    }
    QElapsedTimer timer;
    timer.start();
    for (const QByteArray &bytes : posterBytes)
        ColorExtractor::decodePoster(bytes, ColorExtractor::kFull);
    const double posterMs = timer.nsecsElapsed() / 1e6 / kCount;
    timer.restart();
    for (const QByteArray &bytes : logoBytes)
        ColorExtractor::decodeLiveLogo(bytes, ColorExtractor::kLiveLogoFull);
    const double logoMs = timer.nsecsElapsed() / 1e6 / kCount;
    std::printf("decode + quantise: poster (320 px) %.2f ms, logo (256 px) %.2f ms\n", posterMs, logoMs);

    // Through the extractor (download from the loopback host, gate, pool), 1 and 2 slots.
    for (int slots : {1, 2}) {
        ColorExtractor::resetForTesting(slots);
        bench::StallProbe probe;
        probe.start();
        timer.restart();
        const int found = bench::await(requestAll(posters, false)).value_or(-1);
        const double postersMs = timer.nsecsElapsed() / 1e6;
        timer.restart();
        const int foundLogos = bench::await(requestAll(logos, true)).value_or(-1);
        const double logosMs = timer.nsecsElapsed() / 1e6;
        probe.stop();
        std::printf(
            "%d slot(s): %d posters in %.0f ms (%.0f/s), %d logos in %.0f ms (%.0f/s), longest UI stall %.1f ms\n",
            slots, found, postersMs, kCount * 1000.0 / postersMs, foundLogos, logosMs, kCount * 1000.0 / logosMs,
            probe.stallMs());
    }

    // Peek on warm caches (the memory holds the last 96; the rest would come from the box).
    timer.restart();
    int hits = 0;
    for (int round = 0; round < 50; ++round) {
        for (int i = kCount - 96; i < kCount; ++i)
            hits += ColorExtractor::peekLiveLogo(logos[i]).has_value() ? 1 : 0;
    }
    const double peekUs = timer.nsecsElapsed() / 1e3 / (50 * 96);
    std::printf("peek (memory hit): %.2f us each (%d hits)\n", peekUs, hits);
    return 0;
}
