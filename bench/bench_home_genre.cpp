// Home genre rails over a large catalog: canonical and scoring files of 300,000 movies and
// 100,000 series, with histories of 36 and 1,000 entries. Reports the disk worker as the catalog
// job runs it (pass one, the computation and the by-id hydration together), the hydration of the
// rails' ids alone, the input signature, and the peak memory.
//   bench_home_genre [--movies N] [--series N] [--runs N]

#include "core/media/discovery/home_genre_providers.h"
#include "core/models/movie.h"
#include "core/models/series.h"
#include "core/storage/boxes/secret_store.h"
#include "core/storage/catalog_disk/catalog_disk_readers.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "core/storage/catalog_disk/catalog_disk_writer.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "core/storage/local_storage.h"

#include "bench_support.h"
#include "catalog_generator.h"
#include "support/catalog_fixture_files.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

using namespace orvanel;
using orvanel::testing::CatalogFixtureFiles;

namespace {

// The profile under which the files are written and looked up again; `writeFiles` and `main` must
// use the same one to reach the same paths.
const QString kProfile = QStringLiteral("bench");
// Several entries join two genres with "&", "/" or "|", and the last one is null, which
// `writeFiles` turns into a title without a genre. Dealt out in turn, that is one title in eleven.
const QStringList kGenres {QStringLiteral("Action & Adventure"), QStringLiteral("Comédie"), QStringLiteral("Drame"),
    QStringLiteral("Sci-Fi"), QStringLiteral("Thriller / Crime"), QStringLiteral("Animation"),
    QStringLiteral("Horreur"), QStringLiteral("Documentaire"), QStringLiteral("Romance"),
    QStringLiteral("Famille | Kids"), QString()};

// Returns the number after the first occurrence of `name`, or `fallback` if the option is absent
// or is the last argument. Text that is not a number gives 0, not the fallback.
int option(const QStringList &args, const QString &name, int fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
}

// What the later steps need from the generated catalog once it is on disk: the category names for
// the computation and the ids with their names for `historyOf`.
struct Written {
    HomeGenreCategoryNames movieCategories;
    HomeGenreCategoryNames seriesCategories;
    QList<std::pair<std::int64_t, QString>> movies; // id, name (for histories)
    QList<std::pair<std::int64_t, QString>> series;
};

// Writes two files per kind: the canonical one with the full record, and the scoring one with a
// reduced record of the same title in the same order. The genre is replaced before either is
// written, so that both files agree on it.
Written writeFiles(const CatalogDiskStore &store, int movieCount, int seriesCount)
{
    testing::CatalogGeneratorOptions options;
    options.movies = movieCount;
    options.channels = 0;
    options.series = seriesCount;
    options.categories = 500;
    const testing::XtreamCatalog catalog = testing::generateCatalog(options);
    // Comes before the writers are opened, since they create their files in this folder.
    store.createCatalogFolder();
    Written written;
    int i = 0;
    {
        auto canonical
            = CatalogDiskWriter::open(CatalogFixtureFiles::of(store, kProfile).canonicalPath(catalog_kind::movies));
        auto scoring
            = CatalogDiskWriter::open(CatalogFixtureFiles::of(store, kProfile).scoringIndexPath(catalog_kind::movies));
        for (const auto &entry : catalog.movies) {
            Movie movie = Movie::fromJson(*json::parse(entry.json));
            // The counter runs on from the movies into the series, so the genres are spread evenly
            // over both lists together.
            const QString genre = kGenres.at(i++ % kGenres.size());
            movie.genre = genre.isEmpty() ? std::nullopt : std::optional(genre);
            // The name depends on nothing but the id, so meeting a category again stores the same
            // text: id 12 gives "VOD | Drame 12".
            if (movie.categoryId)
                written.movieCategories.insert(
                    *movie.categoryId, QStringLiteral("VOD | Drame %1").arg(*movie.categoryId));
            canonical->addJson(movie.toJson());
            // Starts from a blank record and copies chosen fields, so that the rest keep their
            // defaults. A field added here makes the scoring file larger and changes what is being
            // measured.
            Movie fields;
            fields.streamId = movie.streamId;
            fields.name = movie.name;
            fields.rating = movie.rating;
            fields.rating5based = movie.rating5based;
            fields.added = movie.added;
            fields.categoryId = movie.categoryId;
            fields.genre = movie.genre;
            fields.releaseDate = movie.releaseDate;
            fields.year = movie.year;
            fields.tmdbId = movie.tmdbId;
            scoring->addJson(fields.toJson());
            written.movies.append({movie.streamId, movie.name});
        }
        // Both writers first finish their temporary file and then publish it; the computation
        // reads the published paths, so this has to be done before `writeFiles` returns.
        canonical->finishTemporary();
        canonical->publish();
        scoring->finishTemporary();
        scoring->publish();
    }
    {
        auto canonical
            = CatalogDiskWriter::open(CatalogFixtureFiles::of(store, kProfile).canonicalPath(catalog_kind::series));
        auto scoring
            = CatalogDiskWriter::open(CatalogFixtureFiles::of(store, kProfile).scoringIndexPath(catalog_kind::series));
        for (const auto &entry : catalog.series) {
            Series show = Series::fromJson(*json::parse(entry.json));
            const QString genre = kGenres.at(i++ % kGenres.size());
            show.genre = genre.isEmpty() ? std::nullopt : std::optional(genre);
            if (show.categoryId)
                written.seriesCategories.insert(*show.categoryId, QStringLiteral("Séries %1").arg(*show.categoryId));
            canonical->addJson(show.toJson());
            // The series counterpart of the reduced movie record; it has no `rating5based` or
            // `added`.
            Series fields;
            fields.seriesId = show.seriesId;
            fields.name = show.name;
            fields.rating = show.rating;
            fields.categoryId = show.categoryId;
            fields.genre = show.genre;
            fields.releaseDate = show.releaseDate;
            fields.year = show.year;
            fields.tmdbId = show.tmdbId;
            scoring->addJson(fields.toJson());
            written.series.append({show.seriesId, show.name});
        }
        canonical->finishTemporary();
        canonical->publish();
        scoring->finishTemporary();
        scoring->publish();
    }
    return written;
}

// Opens the storage in the given folder and waits for the result, so that `main` can go on in a
// straight line. Secrets are kept in memory, which spares the benchmark the system's key storage.
bool openStorage(const QString &dir)
{
    LocalStorageInitOptions init;
    init.appSupportDir = dir;
    init.secrets = std::make_shared<InMemorySecretService>();
    return bench::awaitDone(LocalStorage::init(init));
}

// Sorts its own copy. With an even number of values it takes the upper of the two middle ones: 50
// values give index 25. An empty list gives 0.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

// Half movies, half episodes, spread over the catalog.
QList<HomeGenreHistoryItem> historyOf(const Written &written, int entries)
{
    QList<HomeGenreHistoryItem> history;
    // Even positions take a movie and odd ones an episode. If there are no movies, the even
    // positions take an episode too; if there are no series, the odd ones add nothing and the
    // history comes out shorter.
    for (int i = 0; i < entries; ++i) {
        if (i % 2 == 0 && !written.movies.isEmpty()) {
            // A large stride scatters the picks: entry 2 takes movie 15,838 and entry 38 takes
            // 300,922 % 300,000 = 922. The stride shares no factor with the default catalog size,
            // so picks do not repeat there.
            const auto &movie = written.movies.at((i * 7919) % written.movies.size());
            history.append({QStringLiteral("movie"), movie.first, 0, movie.second, 0.5});
        } else if (!written.series.isEmpty()) {
            // The product is computed as an `int`, which holds up to about 20,500 entries; the
            // histories used here stop at 1,000. Entry 1 takes series 104,729 % 100,000 = 4,729.
            const auto &show = written.series.at((i * 104729) % written.series.size());
            // An episode needs an id of its own besides its series' id, so one is made from the
            // position. Entry 1 is named after its series with " - S01E2" added.
            history.append({QStringLiteral("series"), 900000 + i, show.first,
                show.second + QStringLiteral(" - S01E%1").arg(i % 10 + 1), 0.8});
        }
    }
    return history;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int movieCount = option(arguments, QStringLiteral("--movies"), 300000);
    const int seriesCount = option(arguments, QStringLiteral("--series"), 100000);
    const int runs = option(arguments, QStringLiteral("--runs"), 3);
    // Set before the storage is opened, so that log lines do not mix with the figures or add to
    // the times.
    QLoggingCategory::setFilterRules(QStringLiteral("orvanel.gate.info=false\norvanel.catalog.home.debug=false"));
    QTextStream out(stdout);

    // Removes the folder and the generated files when `main` returns, so nothing is left behind
    // between runs.
    QTemporaryDir dir;
    if (!openStorage(dir.path())) {
        out << "cannot open the storage\n";
        return 1;
    }
    // Asked for after `openStorage` has succeeded, as the catalog files are placed in the storage
    // it has set up.
    const std::optional<CatalogDiskStore> store = catalogDiskStoreProvider();
    const Written written = writeFiles(*store, movieCount, seriesCount);
    // One set of arguments serves the whole benchmark; the loop below changes the history and
    // nothing else, so the two sizes are compared on the same files and categories.
    _HomeGenreDiskArgs args;
    args.movieCanonicalPath
        = CatalogFixtureFiles::file(CatalogFixtureFiles::of(*store, kProfile).canonicalPath(catalog_kind::movies));
    args.seriesCanonicalPath
        = CatalogFixtureFiles::file(CatalogFixtureFiles::of(*store, kProfile).canonicalPath(catalog_kind::series));
    args.movieScoringPath
        = CatalogFixtureFiles::file(CatalogFixtureFiles::of(*store, kProfile).scoringIndexPath(catalog_kind::movies));
    args.seriesScoringPath
        = CatalogFixtureFiles::file(CatalogFixtureFiles::of(*store, kProfile).scoringIndexPath(catalog_kind::series));
    args.cachePath = CatalogFixtureFiles::of(*store, kProfile).derivedPath(QStringLiteral("home_genre"));
    args.movieCategories = written.movieCategories;
    args.seriesCategories = written.seriesCategories;
    args.language = QStringLiteral("fr-FR");
    // A fixed text: computing the real signature is timed on its own further down.
    args.signature = QStringLiteral("bench");
    out << "catalog: " << movieCount << " movies, " << seriesCount << " series; scoring files "
        << (QFileInfo(args.movieScoringPath.path()).size() + QFileInfo(args.seriesScoringPath.path()).size()) / 1024
        << " KiB, canonical files "
        << (QFileInfo(args.movieCanonicalPath.path()).size() + QFileInfo(args.seriesCanonicalPath.path()).size()) / 1024
        << " KiB\n";
    // Taken once the catalog is written and before the first timed run; the last line of the
    // report subtracts it from the peak.
    const long rssBefore = bench::currentRssKiB();

    QElapsedTimer timer;
    for (const int entries : {36, 1000}) {
        args.history = historyOf(written, entries);
        QList<double> computeMs;
        QByteArray cache;
        for (int run = 0; run < runs; ++run) {
            timer.start();
            // Each run overwrites the bytes of the one before, and the last ones are decoded
            // below, so `--runs` must be at least 1.
            cache = _homeGenreDiskCompute(args);
            computeMs.append(timer.nsecsElapsed() / 1e6);
        }
        // Decoded outside the timed part, to get the rails and the ids they hold.
        const _HomeGenreDiskResult result = _diskResultFromRaw(*json::parse(cache), args.language);
        // Sets, because a title can stand on more than one rail and should be looked up once.
        QSet<std::int64_t> movieIds;
        QSet<std::int64_t> seriesIds;
        for (const HomeGenreRecommendationRow &row : result.rows) {
            for (const Movie &movie : row.movies)
                movieIds.insert(movie.streamId);
            for (const Series &show : row.series)
                seriesIds.insert(show.seriesId);
        }
        QList<double> hydrateMs;
        for (int run = 0; run < runs; ++run) {
            timer.start();
            // Reads the full records back from the canonical files by id, for the same titles the
            // rails hold.
            const auto movies = readCatalogJsonlByIds(args.movieCanonicalPath, QStringLiteral("stream_id"), movieIds);
            const auto series = readCatalogJsonlByIds(args.seriesCanonicalPath, QStringLiteral("series_id"), seriesIds);
            // Read while both results are still alive, so the time to free them is not counted.
            hydrateMs.append(timer.nsecsElapsed() / 1e6);
            Q_UNUSED(movies);
            Q_UNUSED(series);
        }
        out << "history of " << entries << " entries: disk computation median " << median(computeMs) << " ms (" << runs
            << " runs), " << result.rows.size() << " rails; hydration of " << movieIds.size() << " + "
            << seriesIds.size() << " ids median " << median(hydrateMs) << " ms\n";
    }

    QList<double> signatureMs;
    // More runs than the computation gets, since one call is short and a single time would be
    // noisy.
    for (int run = 0; run < 50; ++run) {
        timer.start();
        // The history is passed as a short fixed text, so the figure reflects the two canonical
        // paths and the category names, whose number is printed with it.
        const QString signature = _homeGenreDiskSignature(args.language, args.movieCanonicalPath.path(),
            args.seriesCanonicalPath.path(), args.movieCategories, args.seriesCategories, QStringLiteral("history"));
        signatureMs.append(timer.nsecsElapsed() / 1e6);
        Q_UNUSED(signature);
    }
    out << "input signature (" << args.movieCategories.size() + args.seriesCategories.size()
        << " category names): median " << median(signatureMs) << " ms\n";
    out << "peak memory: " << bench::peakRssKiB() / 1024 << " MiB (" << (bench::peakRssKiB() - rssBefore) / 1024
        << " MiB above the RSS before the first run)\n";
    // Closes the store while its folder still exists; `dir` deletes the folder when `main`
    // returns.
    LocalStorage::closeSharedStore();
    return 0;
}
