// The catalog disk pipeline over generated catalogs: 100,000 movies (each work listed 2 to 5
// times, named the way panels name them), plus series and channels. Writes the raw files as the
// refresh does, then runs each build 3 times and prints the phases of the best movie run.
//   bench_catalog_pipeline [--movies N] [--keep DIR]

#include "core/models/movie.h"
#include "core/models/series.h"
#include "core/models/stream_item.h"
#include "core/storage/catalog_disk/catalog_disk_pipeline.h"

#include "bench_catalog_files.h"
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

// Writes one generated profile as raw files, builds the canonical movies, series and channels from
// them, and reports the fastest of three builds for each kind. Generating and writing the raw
// files is timed on its own and stays out of the build figures. The phases of a movie build are
// read from a static record of the pipeline, so they must be fetched before the next movie build
// starts. Peak memory is read last and covers the generator as well as the builds.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int movies = 100000;
    QString keep;
    // Stops one short of the end so that args[i + 1] exists; an option given last, without a
    // value, is ignored.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--movies"))
            movies = args[i + 1].toInt();
        if (args[i] == QLatin1String("--keep"))
            keep = args[i + 1];
    }
    QLoggingCategory::setFilterRules(QStringLiteral("orvanel.catalog.disk.info=false"));
    QTextStream out(stdout);

    QTemporaryDir temp;
    // With --keep the raw and canonical files outlive the run; otherwise they go when temp is
    // destroyed.
    const QString base = keep.isEmpty() ? temp.path() : keep;
    const CatalogDiskStore store(base);
    testing::CatalogGeneratorOptions options;
    options.movies = movies;
    // Integer shares of the movie count: the default 100,000 gives 20,000 series and 33,333
    // channels.
    options.series = movies / 5;
    options.channels = movies / 3;
    QElapsedTimer timer;
    timer.start();
    const testing::XtreamCatalog catalog = testing::generateCatalog(options);
    bench::writeRawCatalog<Movie>(store, QStringLiteral("bench"), catalog_kind::movies, catalog.movies);
    bench::writeRawCatalog<Series>(store, QStringLiteral("bench"), catalog_kind::series, catalog.series);
    bench::writeRawCatalog<StreamItem>(store, QStringLiteral("bench"), catalog_kind::live, catalog.live);
    out << "generated " << catalog.movies.size() << " movies, " << catalog.series.size() << " series, "
        << catalog.live.size() << " channels in " << timer.elapsed() << " ms\n";

    const CatalogDiskPipeline pipeline(store);
    CatalogBuildPhases best;
    qint64 bestTotal = -1;
    for (int run = 0; run < 3; ++run) {
        timer.restart();
        CatalogDiskPipeline::_buildCanonicalMovies(
            CatalogFixtureFiles::pipelineArgs(pipeline, "bench", catalog_kind::movies));
        const qint64 total = timer.elapsed();
        const CatalogBuildPhases phases = CatalogDiskPipeline::lastMoviePhases();
        out << "movies run " << run + 1 << ": total=" << total << "ms read=" << phases.readMs
            << "ms group=" << phases.groupMs << "ms write=" << phases.writeMs << "ms count=" << phases.count << "\n";
        // Keeps the phases of the fastest run together instead of the lowest of each phase. Totals
        // of 900, 700 and 800 ms print the second run's phases.
        if (bestTotal < 0 || total < bestTotal) {
            bestTotal = total;
            best = phases;
        }
    }
    out << "[CATALOG] build movies phases: read=" << best.readMs << "ms group=" << best.groupMs
        << "ms write=" << best.writeMs << "ms count=" << best.count << " (best of 3, total " << bestTotal << " ms)\n";

    for (const QString &kind : {catalog_kind::series, catalog_kind::live}) {
        qint64 bestKind = -1;
        int count = 0;
        for (int run = 0; run < 3; ++run) {
            timer.restart();
            const _CanonicalArgs a = CatalogFixtureFiles::pipelineArgs(pipeline, "bench", kind);
            // Whatever is not series is built as live, so another kind in the list above needs its
            // own branch here.
            count = kind == catalog_kind::series ? CatalogDiskPipeline::_buildCanonicalSeries(a)
                                                 : CatalogDiskPipeline::_buildCanonicalLive(a);
            // The first run must replace the -1 outright, since std::min would keep it.
            bestKind = bestKind < 0 ? timer.elapsed() : std::min(bestKind, timer.elapsed());
        }
        out << kind << ": best " << bestKind << " ms, count=" << count << "\n";
    }
    out << "peak " << bench::peakKiB() / 1024 << " MiB\n";
    return 0;
}
