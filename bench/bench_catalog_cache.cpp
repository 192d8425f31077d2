// Box catalog cache under a large catalog: how long a save, a decoding read, a memo hit, a
// copy between profiles and a deletion take, and the longest stretch each holds the event
// loop (what the interface would feel), plus one TMDB prune of a box just over its bound.
//
//     bench_catalog_cache [movies=50000] [runs=3]

#include "core/storage/boxes/secret_store.h"
#include "core/storage/catalog_cache/catalog_cache.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/catalog_cache/tmdb_enrichment_cache.h"
#include "core/storage/local_storage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

using namespace orvanel;

namespace {
// Drives the storage coroutines one at a time, each in an event loop of its own, and collects one
// timing per operation and round, printed after the last round. The steps of a round depend on
// their order: the save writes what the reads load, the memo is cleared before the first read and
// left alone before the second, and the copy creates the p2 data that the deletion removes. The
// shared store is opened before any storage object is built and closed after the last box access.
QList<Movie> makeMovies(int count)
{
    QList<Movie> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        Movie m;
        m.streamId = 100000 + i;
        m.name = QStringLiteral("FR - Movie title number %1 (2019) 1080p").arg(i);
        m.streamIcon = QStringLiteral("http://img.provider.test/posters/%1.jpg").arg(i);
        m.rating = 6.4;
        m.rating5based = QStringLiteral("3.2");
        m.added = QStringLiteral("1690000000");
        m.categoryId = QString::number(i % 40);
        m.containerExtension = QStringLiteral("mkv");
        m.genre = QStringLiteral("Drama, Thriller");
        m.year = QStringLiteral("2019");
        m.tmdbId = 5000 + i;
        out.append(m);
    }
    return out;
}

// One timed run. The block is at most the total, and equals it when the task finished without
// giving control back to the loop.
struct Figure {
    double totalMs = 0;
    double longestBlockMs = 0;
};

// Runs `task` in an event loop beside a zero-interval heartbeat; the longest gap between
// heartbeats is the longest time the loop was held.
template<typename T> Figure measure(std::function<QCoro::Task<T>()> start)
{
    QEventLoop loop;
    QElapsedTimer clock;
    // Zero is the moment the clock starts, so the wait before the first heartbeat counts as a gap
    // too.
    qint64 last = 0;
    qint64 longest = 0;
    QTimer heartbeat;
    heartbeat.setInterval(0);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    bool done = false;
    auto driver = [&]() -> QCoro::Task<> {
        co_await start();
        done = true;
        loop.quit();
    };
    clock.start();
    heartbeat.start();
    auto running = driver();
    // A task that completes without suspending has already called quit(), which does nothing on a
    // loop that is not running yet; entering exec() then would wait forever.
    if (!done)
        loop.exec();
    const qint64 total = clock.nsecsElapsed();
    // Counts the stretch after the last heartbeat. With beats at 2 and 5 ms and the end at 12 ms,
    // the longest gap becomes 7 ms.
    longest = std::max(longest, total - last);
    return Figure {total / 1e6, longest / 1e6};
}

void print(const char *what, const QList<Figure> &runs)
{
    // Needs at least one figure. The two printed numbers may come from different runs: 120 ms with
    // a 9 ms block and 100 ms with a 4 ms block print as 100 and 9.
    Figure best = runs.first();
    for (const Figure &f : runs) {
        if (f.totalMs < best.totalMs)
            best = f;
    }
    double worstBlock = 0;
    for (const Figure &f : runs)
        worstBlock = std::max(worstBlock, f.longestBlockMs);
    std::printf("%-34s best %9.1f ms   longest block (worst run) %7.2f ms\n", what, best.totalMs, worstBlock);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 50000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;

    QTemporaryDir dir;
    LocalStorageInitOptions options;
    options.appSupportDir = dir.path();
    options.secrets = std::make_shared<InMemorySecretService>();
    {
        QEventLoop loop;
        bool ready = false;
        auto init = [&]() -> QCoro::Task<> {
            co_await LocalStorage::init(options);
            ready = true;
            loop.quit();
        };
        auto t = init();
        if (!ready)
            loop.exec();
    }
    LocalStorage storage;
    CatalogCache cache(storage);
    PlaylistState state(storage);
    const QList<Movie> movies = makeMovies(count);
    std::printf("catalog of %d movies, %d runs\n", count, runs);

    QList<Figure> save, read, hit, copy, remove;
    for (int r = 0; r < runs; ++r) {
        // Only p2 is deleted at the end of a round, so from the second round on this saves over
        // the p1 catalog of the round before.
        save.append(measure<void>([&] { return cache.saveCachedVodMovies(movies, QStringLiteral("p1")); }));
        // Without this the first read could be answered from memory and would not measure
        // decoding.
        cache._clearCatalogDeserializeMemo();
        const std::optional<CatalogReadPass> pass = catalogReadPassFor(storage, QStringLiteral("p1"));
        if (!pass)
            return 1;
        read.append(measure<QList<Movie>>([&] { return cache.getCachedVodMovies(*pass); }));
        hit.append(measure<QList<Movie>>([&] { return cache.getCachedVodMovies(*pass); }));
        // Copies need every kind the refresh writes; the category lists are small.
        measure<void>([&] { return cache.saveCachedLiveCategories({}, QStringLiteral("p1")); });
        // These calls use measure() only to wait for the save to finish; their figures are
        // dropped.
        measure<void>([&] { return cache.saveCachedVodCategories({}, QStringLiteral("p1")); });
        measure<void>([&] { return cache.saveCachedSeriesCategories({}, QStringLiteral("p1")); });
        measure<void>([&] { return cache.saveCachedLiveStreams({}, QStringLiteral("p1")); });
        measure<void>([&] { return cache.saveCachedSeries({}, QStringLiteral("p1")); });
        copy.append(measure<bool>([&] { return state.copyPlaylistCatalogCacheFromProfile("p1", "p2"); }));
        remove.append(measure<void>([&] { return state.deletePlaylistCatalogCacheForProfile("p2"); }));
    }
    print("save (chunks of 250)", save);
    print("read, decoding", read);
    print("read, memo hit", hit);
    print("copy to another profile", copy);
    print("delete a profile's cache", remove);

    // TMDB: a box one entry over the bound that schedules a prune.
    Box *tmdbBox = StorageBoxes::of(storage, box_names::tmdbEnrichmentCache);
    QList<QPair<QString, QVariant>> entries;
    // The inclusive bound gives one entry more than the constant: 0 to 5500 makes the 5501 of the
    // label below.
    for (int i = 0; i <= TmdbEnrichmentCache::kScheduleAboveKeys; ++i) {
        entries.append({QStringLiteral("movie:%1").arg(i),
            QVariantMap {{QStringLiteral("_cacheVersion"), QStringLiteral("v4")},
                {QStringLiteral("_cachedAt"),
                    QDateTime::fromMSecsSinceEpoch(1'700'000'000'000LL + i * 1000LL, Qt::UTC)
                        .toString(Qt::ISODateWithMs)},
                {QStringLiteral("title"), QStringLiteral("Title %1").arg(i)}}});
    }
    // Filled directly in the box, not through TmdbEnrichmentCache, with timestamps one second
    // apart, movie:0 being the oldest.
    tmdbBox->putAllNow(entries);
    TmdbEnrichmentCache tmdb(storage);
    print("TMDB prune 5501 -> 4500", {measure<void>([&] { return tmdb.pruneTmdbEnrichmentCache(); })});
    std::printf("TMDB entries left: %lld\n", static_cast<long long>(tmdbBox->size()));

    LocalStorage::closeSharedStore();
    return 0;
}
