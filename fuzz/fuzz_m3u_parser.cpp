// M3U playlists: the in-memory UTF-8 road on one and several threads, the piece-wise device
// road, and the UTF-16 road all give the same catalog; every record survives its JSON.

#include "fuzz_support.h"

#include "core/catalog/m3u_parser.h"
#include "core/storage/catalog_disk/catalog_disk_readers.h"

#include <QBuffer>

using namespace orvanel;

namespace {

bool sameOrder(const QList<M3uItemRef> &a, const QList<M3uItemRef> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](const M3uItemRef &x, const M3uItemRef &y) { return x.kind == y.kind && x.index == y.index; });
}

bool sameCatalog(const M3uCatalog &a, const M3uCatalog &b)
{
    return a.live == b.live && a.movies == b.movies && a.series == b.series && a.liveCategories == b.liveCategories
        && a.vodCategories == b.vodCategories && a.seriesCategories == b.seriesCategories;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    fuzz::Input input(data, size);
    const std::uint8_t mode = input.byte();
    QByteArray text = input.rest();
    // Pieces of 64 to 512 bytes, so every playlist of a few entries is cut, on the threaded
    // road and the piece-wise device road alike.
    const qsizetype pieceBytes = qsizetype(64) << (mode & 3);
    // Starting a thread costs milliseconds under the sanitizers, so one input in four takes the
    // threaded roads; the others still cut the playlist into the same pieces on one thread.
    const bool threaded = (mode & 0x0C) == 0x0C;
    const int manyThreads = threaded ? (mode & 0x40 ? 3 : 2) : 1;
    const int deviceThreads = threaded ? (mode & 0x80 ? 2 : 3) : 1;

    QList<M3uItemRef> oneOrder;
    const M3uCatalog one = parseM3uPlaylistUtf8(text, &oneOrder, 1);
    {
        QList<M3uItemRef> manyOrder;
        const M3uCatalog many = parseM3uPlaylistUtf8(text, &manyOrder, manyThreads, pieceBytes);
        FUZZ_CHECK(sameCatalog(one, many));
        FUZZ_CHECK(sameOrder(oneOrder, manyOrder));
    }
    {
        QBuffer buffer(&text);
        buffer.open(QIODevice::ReadOnly);
        QList<M3uItemRef> deviceOrder;
        const std::optional<M3uCatalog> device = parseM3uPlaylist(buffer, &deviceOrder, deviceThreads, pieceBytes);
        FUZZ_CHECK(device.has_value());
        FUZZ_CHECK(sameCatalog(one, *device));
        FUZZ_CHECK(sameOrder(oneOrder, deviceOrder));
    }

    if (isValidUtf8(text)) {
        QList<M3uItemRef> textOrder;
        const M3uCatalog utf16 = parseM3uPlaylist(QString::fromUtf8(text), &textOrder);
        FUZZ_CHECK(sameCatalog(one, utf16));
        FUZZ_CHECK(sameOrder(oneOrder, textOrder));
    }

    qsizetype live = 0;
    qsizetype movies = 0;
    qsizetype series = 0;
    for (const M3uItemRef &ref : oneOrder) {
        switch (ref.kind) {
        case M3uItemRef::Kind::live:
            FUZZ_CHECK(ref.index >= 0 && ref.index < one.live.size());
            ++live;
            break;
        case M3uItemRef::Kind::movie:
            FUZZ_CHECK(ref.index >= 0 && ref.index < one.movies.size());
            ++movies;
            break;
        case M3uItemRef::Kind::series:
            FUZZ_CHECK(ref.index >= 0 && ref.index < one.series.size());
            ++series;
            break;
        }
    }
    FUZZ_CHECK(live == one.live.size() && movies == one.movies.size() && series == one.series.size());

    for (const StreamItem &item : one.live)
        fuzz::checkJsonRoundTrip(item);
    for (const Movie &movie : one.movies)
        fuzz::checkJsonRoundTrip(movie);
    for (const SeriesInfo &info : one.series) {
        fuzz::checkJsonRoundTrip(info.series);
        for (const Season &season : info.seasons) {
            for (const Episode &episode : season.episodes)
                fuzz::checkJsonRoundTrip(fuzz::withoutDuration(episode));
        }
    }
    for (const QList<Category> *categories : {&one.liveCategories, &one.vodCategories, &one.seriesCategories}) {
        for (const Category &category : *categories)
            fuzz::checkJsonRoundTrip(category);
    }
    return 0;
}
