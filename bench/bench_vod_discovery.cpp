// Movie discovery rails over a large catalog: canonical and scoring files of 200,000 movies
// (genres from the generator's categories). Reports the cache computation as the catalog job
// runs it (pass one, ranking and the by-id read together) with the peak memory, the by-id read
// of about 180 picked ids alone, and, on the UI thread, the time to the first rail from a warm
// cache with the event loop's longest stall.
//   bench_vod_discovery [--movies N] [--runs N]

#include "core/catalog/discovery/vod_discovery_ranking.h"
#include "core/models/movie.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/boxes/secret_store.h"
#include "core/storage/catalog_disk/catalog_disk_readers.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "core/storage/catalog_disk/catalog_disk_writer.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/vod/discovery/vod_discovery_providers.h"

#include "bench_support.h"
#include "catalog_generator.h"
#include "support/catalog_fixture_files.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

using namespace orvanel;
using orvanel::testing::CatalogFixtureFiles;

namespace {

// Builds a movie catalog on disk in a temporary directory, then times the discovery computation,
// the read of the picked movies by id, and the first rail as a provider delivers it. The storage
// has to be open before the files are written, because the disk store comes from its provider. The
// computation's result supplies the ids for the second measurement, and the last one works on the
// same files and cache path through a Scope. Medians are printed for the repeated runs, single
// times for the cold and warm passes.
const QString kProfile = QStringLiteral("bench");
// The empty last entry stands for a movie without a genre. With 11 entries handed out in turn, one
// movie in eleven gets none, about 18,000 of 200,000.
const QStringList kGenres {QStringLiteral("Action & Adventure"), QStringLiteral("Comédie"), QStringLiteral("Drame"),
    QStringLiteral("Sci-Fi"), QStringLiteral("Thriller / Crime"), QStringLiteral("Animation"),
    QStringLiteral("Horreur"), QStringLiteral("Documentaire"), QStringLiteral("Romance"),
    QStringLiteral("Famille | Kids"), QString()};

// The fallback applies when the flag is missing or is the last argument. Text that is not a number
// gives 0, not the fallback.
int option(const QStringList &args, const QString &name, int fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
}

// Writes both files in one pass and in the same movie order, and returns the category names the
// computation needs for movies without a genre text.
DiscoveryCategoryNames writeFiles(const CatalogDiskStore &store, int movies)
{
    testing::CatalogGeneratorOptions options;
    options.movies = movies;
    options.channels = 0;
    options.series = 0;
    const testing::XtreamCatalog catalog = testing::generateCatalog(options);
    store.createCatalogFolder();
    DiscoveryCategoryNames names;
    auto canonicalWriter
        = CatalogDiskWriter::open(CatalogFixtureFiles::of(store, kProfile).canonicalPath(catalog_kind::movies));
    auto scoringWriter
        = CatalogDiskWriter::open(CatalogFixtureFiles::of(store, kProfile).scoringIndexPath(catalog_kind::movies));
    int i = 0;
    for (const auto &entry : catalog.movies) {
        const auto doc = json::parse(entry.json);
        Movie movie = Movie::fromJson(*doc);
        // A genre text on most movies; the rest fall back on their category's name.
        const QString genre = kGenres.at(i++ % kGenres.size());
        // The genre is replaced before either record is written, so the canonical and scoring
        // files agree on it.
        movie.genre = genre.isEmpty() ? std::nullopt : std::optional(genre);
        // Movies of one category insert the same key and text again, so the map ends with one
        // entry per category.
        if (movie.categoryId)
            names.insert(*movie.categoryId, QStringLiteral("VOD | Policier %1").arg(*movie.categoryId));
        canonicalWriter->addJson(movie.toJson());
        // A fresh Movie with only these fields copied over: the plot, cast, artwork and the like
        // stay unset in the scoring file, while the canonical file gets the whole record.
        Movie fields;
        fields.streamId = movie.streamId;
        fields.name = movie.name;
        fields.year = movie.year;
        fields.rating = movie.rating;
        fields.rating5based = movie.rating5based;
        fields.added = movie.added;
        fields.categoryId = movie.categoryId;
        fields.genre = movie.genre;
        fields.releaseDate = movie.releaseDate;
        fields.tmdbId = movie.tmdbId;
        scoringWriter->addJson(fields.toJson());
    }
    canonicalWriter->finishTemporary();
    canonicalWriter->publish();
    scoringWriter->finishTemporary();
    scoringWriter->publish();
    return names;
}

// Waits for the initialisation to end, so the caller can ask for the disk store as soon as this
// returns true.
bool openStorage(const QString &dir)
{
    LocalStorageInitOptions init;
    init.appSupportDir = dir;
    init.secrets = std::make_shared<InMemorySecretService>();
    return bench::awaitDone(LocalStorage::init(init));
}

// Sorts its own copy, leaving the caller's run order alone. For an even count it takes the upper
// of the two middle values: 10, 12, 15, 20 gives 15. An empty list gives 0.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int movieCount = option(arguments, QStringLiteral("--movies"), 200000);
    const int runs = option(arguments, QStringLiteral("--runs"), 3);
    // Keeps these two categories from writing log lines in the middle of the timed runs and the
    // report.
    QLoggingCategory::setFilterRules(QStringLiteral("orvanel.gate.info=false\norvanel.catalog.discovery.debug=false"));
    QTextStream out(stdout);

    // Declared ahead of everything that uses the folder, so it is removed only when main returns.
    QTemporaryDir dir;
    if (!openStorage(dir.path())) {
        out << "cannot open the storage\n";
        return 1;
    }
    const std::optional<CatalogDiskStore> store = catalogDiskStoreProvider();
    const DiscoveryCategoryNames names = writeFiles(*store, movieCount);
    VodDiscoveryDiskArgs args;
    args.canonicalPath
        = CatalogFixtureFiles::file(CatalogFixtureFiles::of(*store, kProfile).canonicalPath(catalog_kind::movies));
    args.scoringPath
        = CatalogFixtureFiles::file(CatalogFixtureFiles::of(*store, kProfile).scoringIndexPath(catalog_kind::movies));
    args.cachePath = CatalogFixtureFiles::of(*store, kProfile).derivedPath(QStringLiteral("vod_discovery"));
    args.categoryNames = names;
    args.language = QStringLiteral("fr-FR");
    // A fixed year instead of the clock's, so the input to the ranking does not change with the
    // day of the run.
    args.nowYear = 2026;
    args.signature = QStringLiteral("bench");
    out << "catalog: " << movieCount << " movies, scoring file " << QFileInfo(args.scoringPath.path()).size() / 1024
        << " KiB, canonical file " << QFileInfo(args.canonicalPath.path()).size() / 1024 << " KiB, " << names.size()
        << " categories\n";
    // Read once the files are written, so whatever memory the generation still holds counts as
    // part of the baseline.
    const long rssBefore = bench::currentRssKiB();

    QElapsedTimer timer;
    QList<double> computeMs;
    QByteArray cache;
    for (int run = 0; run < runs; ++run) {
        timer.start();
        // Each run overwrites the bytes of the one before; the last run's are parsed below for the
        // counts and the ids.
        cache = _vodDiscoveryDiskCompute(args);
        computeMs.append(timer.nsecsElapsed() / 1e6);
    }
    const VodDiscoveryDiskResult result = _vodDiscoveryResultFromRaw(*json::parse(cache));
    // A set, because one movie can sit in several rails: a must-watch title that also appears in a
    // genre rail is read, and counted, once.
    QSet<std::int64_t> ids;
    for (const Movie &movie : result.mustWatch + result.newArrivals)
        ids.insert(movie.streamId);
    for (const VodGenreDiscoveryRail &rail : result.popularGenres) {
        for (const Movie &movie : rail.movies)
            ids.insert(movie.streamId);
    }
    out << "disk computation: median " << median(computeMs) << " ms (" << runs << " runs); " << result.mustWatch.size()
        << " must-watch, " << result.newArrivals.size() << " new, " << result.popularGenres.size() << " genre rails, "
        << ids.size() << " distinct ids; peak memory " << bench::peakRssKiB() / 1024 << " MiB ("
        << (bench::peakRssKiB() - rssBefore) / 1024 << " MiB above the RSS before the first run)\n";

    QList<double> byIdMs;
    for (int run = 0; run < runs; ++run) {
        timer.start();
        const auto lines = readCatalogJsonlByIds(args.canonicalPath, QStringLiteral("stream_id"), ids);
        // The time is taken while the lines still exist, so freeing them at the end of the
        // iteration is not part of it.
        byIdMs.append(timer.nsecsElapsed() / 1e6);
        Q_UNUSED(lines);
    }
    out << "readCatalogJsonlByIds of " << ids.size() << " ids: median " << median(byIdMs) << " ms\n";

    // The UI thread: the first visit without a cache file, then a fresh scope (as at the next
    // start) over the warm cache written under the current signature.
    for (const QString &pass : {QStringLiteral("cold (no cache file)"), QStringLiteral("warm cache")}) {
        // The cold pass has to come first. Only it deletes the file, and the warm pass then starts
        // from the cache left after it.
        if (pass.startsWith(u"cold"))
            QFile::remove(args.cachePath);
        // Lives for one pass only, so no provider state carries over and the warm pass can gain
        // only from what is on disk.
        Scope scope;
        auto *storage = new LocalStorage();
        installLocalStorage(scope, storage);
        activeProfileIdProvider(scope)->activate(kProfile, *storage);
        // Started after the storage and profile are set up, so the stall covers the provider's
        // work and not the preparation.
        bench::StallProbe probe;
        probe.start();
        timer.start();
        VodDiscoveryMoviesProvider *provider = vodDiscoveryMustWatchProvider(scope);
        // The result arrives through this thread's event loop, so the wait has to keep processing
        // events; a plain sleep would hold back both the provider and the probe. A value alone is
        // not enough, the loading must have ended too.
        while (provider->isLoading() || !provider->hasValue())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        const double elapsed = timer.nsecsElapsed() / 1e6;
        probe.stop();
        out << "first rail, " << pass << " (" << provider->source() << "): " << provider->value()->size()
            << " movies in " << elapsed << " ms, longest UI stall " << probe.stallMs() << " ms\n";
    }
    out << "peak memory: " << bench::peakRssKiB() / 1024 << " MiB\n";
    // Both scopes are gone by now, and the temporary folder still exists.
    LocalStorage::closeSharedStore();
    return 0;
}
