// Trending titles matched to a large catalog: 80 TMDB titles (most of them catalog works, some
// with common words that no catalog title carries, which send the match index to its wider
// and full-scan roads, some unknown) against a 60,000-row scoring file and its canonical file.
// Reports the scoring-file read, the match of each batch (index build and 80 lookups), the disk
// job as the providers run it, the longest stall of the event loop while the matched provider
// computes from disk and then answers from its signature, and the peak memory.
//   bench_title_matching [--movies N] [--batches N]

#include "core/catalog/grouping/title_match_index.h"
#include "core/catalog/title_normalizer.h"
#include "core/media/recommendations/detail_recommendations.h"
#include "core/media/trending/trending_matching.h"
#include "core/media/trending/trending_providers.h"
#include "core/models/movie.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/boxes/secret_store.h"
#include "core/storage/catalog_disk/catalog_disk_readers.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "core/storage/catalog_disk/catalog_disk_writer.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"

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

const QString kProfile = QStringLiteral("bench");

int option(const QStringList &args, const QString &name, int fallback)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1].toInt() : fallback;
}

// A canonical file of `movies` rows and its scoring file, which holds only the fields the
// trending scan reads.
QList<Movie> writeFiles(const CatalogDiskStore &store, int movies)
{
    testing::CatalogGeneratorOptions options;
    options.movies = movies;
    options.channels = 0;
    options.series = 0;
    const testing::XtreamCatalog catalog = testing::generateCatalog(options);
    store.createCatalogFolder();
    QList<Movie> canonical;
    auto canonicalWriter
        = CatalogDiskWriter::open(CatalogFixtureFiles::of(store, kProfile).canonicalPath(catalog_kind::movies));
    auto scoringWriter
        = CatalogDiskWriter::open(CatalogFixtureFiles::of(store, kProfile).scoringIndexPath(catalog_kind::movies));
    for (const auto &entry : catalog.movies) {
        const auto doc = json::parse(entry.json);
        const Movie movie = Movie::fromJson(*doc);
        canonical.append(movie);
        canonicalWriter->addJson(movie.toJson());
        Movie fields;
        fields.streamId = movie.streamId;
        fields.name = movie.name;
        fields.year = movie.year;
        fields.rating = movie.rating;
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
    return canonical;
}

// 60 catalog works spread over the file (their cleaned names, years as TMDB gives them), 12
// common-word titles and 8 unknown ones, interleaved.
QList<TmdbMovie> trendingTitles(const QList<Movie> &catalog)
{
    static const QStringList common {QStringLiteral("The Return"), QStringLiteral("Home"), QStringLiteral("Love Story"),
        QStringLiteral("The Night"), QStringLiteral("Life"), QStringLiteral("The Girl"), QStringLiteral("War"),
        QStringLiteral("The Last Day"), QStringLiteral("Us"), QStringLiteral("The Man"), QStringLiteral("One Night"),
        QStringLiteral("The Family")};
    QList<TmdbMovie> out;
    testing::CatalogRandom random(80);
    int commonAt = 0;
    for (int i = 0; i < 80; ++i) {
        TmdbMovie movie;
        movie.id = 700000 + i;
        if (i % 20 < 15) {
            const Movie &work = catalog.at(random.below(int(catalog.size())));
            const NormalizedTitle normalized = normalizeVodTitle(work.name);
            movie.title = normalized.title;
            const std::optional<QString> year = normalized.year ? normalized.year : work.year;
            movie.releaseDate = year ? *year + QStringLiteral("-06-01") : QString();
        } else if (i % 20 < 18) {
            movie.title = common.at(commonAt++ % common.size());
            movie.releaseDate = QStringLiteral("2019-03-01");
        } else {
            movie.title = QStringLiteral("Zyqxor Vantablu %1").arg(i);
            movie.releaseDate = QStringLiteral("2024-01-01");
        }
        out.append(movie);
    }
    return out;
}

bool openStorage(const QString &dir)
{
    LocalStorageInitOptions init;
    init.appSupportDir = dir;
    init.secrets = std::make_shared<InMemorySecretService>();
    return bench::awaitDone(LocalStorage::init(init));
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int movieCount = option(args, QStringLiteral("--movies"), 60000);
    const int batches = option(args, QStringLiteral("--batches"), 5);
    QLoggingCategory::setFilterRules(QStringLiteral("orvanel.gate.info=false\norvanel.catalog.trending.info=false"));
    QTextStream out(stdout);

    QTemporaryDir dir;
    if (!openStorage(dir.path())) {
        out << "cannot open the storage\n";
        return 1;
    }
    const std::optional<CatalogDiskStore> store = catalogDiskStoreProvider();
    const QList<Movie> canonical = writeFiles(*store, movieCount);
    const QList<TmdbMovie> trending = trendingTitles(canonical);
    const QList<TrendingTmdbRow> tmdbRows = trendingMovieRows(trending);
    const CatalogFile canonicalPath
        = CatalogFixtureFiles::file(CatalogFixtureFiles::of(*store, kProfile).canonicalPath(catalog_kind::movies));
    const CatalogFile scoringPath
        = CatalogFixtureFiles::file(CatalogFixtureFiles::of(*store, kProfile).scoringIndexPath(catalog_kind::movies));
    out << "catalog: " << canonical.size() << " movies, scoring file " << QFileInfo(scoringPath.path()).size() / 1024
        << " KiB, canonical file " << QFileInfo(canonicalPath.path()).size() / 1024 << " KiB; " << trending.size()
        << " trending titles\n";

    // The scoring file read and the match of each batch, as the disk job does them.
    QElapsedTimer timer;
    QList<double> readMs;
    QList<double> matchMs;
    qsizetype matched = 0;
    for (int batch = 0; batch < batches; ++batch) {
        timer.start();
        QList<TrendingCatalogRow> rows;
        readCatalogScoringJsonl(canonicalPath, scoringPath, [&rows](const json::Value &map) {
            const Movie title = Movie::discoveryFields(map);
            rows.append(TrendingCatalogRow {title.streamId, title.name, title.year});
            return true;
        });
        readMs.append(timer.nsecsElapsed() / 1e6);
        timer.start();
        matched = _matchTrendingMoviesInBackground(rows, tmdbRows).size();
        matchMs.append(timer.nsecsElapsed() / 1e6);
    }
    out << "scoring read: median " << median(readMs) << " ms (" << batches << " runs)\n";
    out << "match per batch (index of " << canonical.size() << " titles + " << tmdbRows.size() << " lookups): median "
        << median(matchMs) << " ms, min " << *std::min_element(matchMs.cbegin(), matchMs.cend()) << " ms, max "
        << *std::max_element(matchMs.cbegin(), matchMs.cend()) << " ms; " << matched << " matched\n";

    // The same batch split into the index build and the lookups, the common-word ones apart.
    {
        QList<Movie> titles;
        for (const Movie &movie : canonical) {
            Movie bare;
            bare.streamId = movie.streamId;
            bare.name = movie.name;
            bare.year = movie.year;
            titles.append(bare);
        }
        timer.start();
        const CatalogMovieTitleMatchIndex index = CatalogMovieTitleMatchIndex::fromMovies(titles);
        const double buildMs = timer.nsecsElapsed() / 1e6;
        double catalogWorksMs = 0;
        double otherMs = 0;
        for (qsizetype i = 0; i < tmdbRows.size(); ++i) {
            timer.start();
            const auto found = index.findMatch(trendingComparisonForm(tmdbRows.at(i).title), tmdbRows.at(i).year);
            Q_UNUSED(found);
            (i % 20 < 15 ? catalogWorksMs : otherMs) += timer.nsecsElapsed() / 1e6;
        }
        out << "index build " << buildMs << " ms; lookups: 60 catalog works " << catalogWorksMs
            << " ms, 20 common-word and unknown titles " << otherMs << " ms\n";
    }

    timer.start();
    TrendingDiskTiming timing;
    const auto results = _matchTrendingMoviesFromDisk(canonicalPath, scoringPath, tmdbRows, &timing);
    out << "disk job: " << timer.elapsed() << " ms in all (read " << timing.readMs << " ms, match " << timing.matchMs
        << " ms, " << results.size() << " canonical lines read by id)\n";

    // The providers on the UI thread: first from disk, then from the stored signature.
    {
        Scope scope;
        auto *storage = new LocalStorage();
        installLocalStorage(scope, storage);
        activeProfileIdProvider(scope)->activate(kProfile, *storage);
        scope.override(trending_keys::trendingMovies,
            new TrendingMoviesProvider([trending]() -> QCoro::Task<QList<TmdbMovie>> { co_return trending; }));
        for (const QString &pass : {QStringLiteral("disk"), QStringLiteral("signature")}) {
            bench::StallProbe probe;
            probe.start();
            timer.start();
            if (pass != QLatin1String("disk"))
                invalidateHomeTrendingDiskResults(scope);
            MatchedTrendingMoviesProvider *provider = matchedTrendingMoviesProvider(scope);
            while (provider->isLoading() || !provider->hasValue())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const qint64 elapsed = timer.elapsed();
            probe.stop();
            out << "matched provider (" << provider->source() << "): " << provider->value()->size() << " pairs in "
                << elapsed << " ms, longest UI stall " << probe.stallMs() << " ms\n";
        }
    }
    // The detail recommendations' matcher on the same titles: the job body alone per batch, then
    // the whole async match (payload, gated job, pairing) with the event loop probed.
    {
        RecommendationMatchInput input;
        for (const Movie &movie : canonical)
            input.catalog.append({movie.name, movie.streamId, movie.year});
        for (const TmdbMovie &movie : trending)
            input.tmdb.append({movie.id, movie.originalTitle, movie.releaseDate, movie.title});
        QList<double> recoMs;
        qsizetype pairs = 0;
        for (int batch = 0; batch < batches; ++batch) {
            timer.start();
            pairs = _matchMovieRecommendationsCompute(input).size();
            recoMs.append(timer.nsecsElapsed() / 1e6);
        }
        out << "recommendation matcher per batch (" << canonical.size() << " movies, " << trending.size()
            << " TMDB titles): median " << median(recoMs) << " ms, min "
            << *std::min_element(recoMs.cbegin(), recoMs.cend()) << " ms, max "
            << *std::max_element(recoMs.cbegin(), recoMs.cend()) << " ms; " << pairs << " pairs\n";
        bench::StallProbe probe;
        probe.start();
        timer.start();
        const auto matchedPairs = bench::await(matchTmdbMoviesToCatalogAsync(trending, canonical))
                                      .value_or(QList<MatchedRecommendedMovie> {});
        const qint64 elapsed = timer.elapsed();
        probe.stop();
        out << "matchTmdbMoviesToCatalogAsync: " << matchedPairs.size() << " pairs in " << elapsed
            << " ms, longest UI stall " << probe.stallMs() << " ms\n";
    }
    out << "peak memory: " << bench::peakRssKiB() / 1024 << " MiB\n";
    LocalStorage::closeSharedStore();
    return 0;
}
