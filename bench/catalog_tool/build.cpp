// catalog_tool build --dir DIR --profile ID --kind movies|series|live — runs the catalog disk
// pipeline on the raw file "<ID>__<kind>.jsonl" of DIR's catalog folder (DIR is the
// application-support folder holding "catalog/", or that catalog folder itself) and writes the
// canonical, search-index, scoring and variant-index files beside it. The movie build prints its
// "[CATALOG] build movies phases" line; every build ends with the count and the total time.

#include "catalog_tool.h"

#include "core/storage/catalog_disk/catalog_disk_pipeline.h"
#include "support/catalog_fixture_files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

namespace {

using namespace orvanel;
using orvanel::testing::CatalogFixtureFiles;

int usage()
{
    QTextStream(stderr) << "usage: catalog_tool build --dir DIR --profile ID --kind movies|series|live\n";
    return 2;
}

QString option(const QStringList &args, const QString &name)
{
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();
}

int command(const QStringList &args)
{
    QString dir = option(args, QStringLiteral("--dir"));
    const QString profile = option(args, QStringLiteral("--profile"));
    const QString kind = option(args, QStringLiteral("--kind"));
    if (dir.isEmpty() || profile.isEmpty() || !catalog_kind::all().contains(kind))
        return usage();
    dir = QDir(dir).absolutePath();
    if (QFileInfo(dir).fileName() == QLatin1String("catalog") && !QFileInfo::exists(dir + "/catalog"))
        dir = QFileInfo(dir).path();
    const CatalogDiskPipeline pipeline {CatalogDiskStore(dir)};
    const _CanonicalArgs buildArgs = CatalogFixtureFiles::pipelineArgs(pipeline, profile, kind);
    if (!QFileInfo::exists(buildArgs.rawPath.path()))
        QTextStream(stderr) << "note: no raw file at " << buildArgs.rawPath.path() << " (empty outputs)\n";
    QElapsedTimer timer;
    timer.start();
    int count = 0;
    try {
        if (kind == catalog_kind::movies)
            count = CatalogDiskPipeline::_buildCanonicalMovies(buildArgs);
        else if (kind == catalog_kind::series)
            count = CatalogDiskPipeline::_buildCanonicalSeries(buildArgs);
        else
            count = CatalogDiskPipeline::_buildCanonicalLive(buildArgs);
    } catch (const std::exception &error) {
        QTextStream(stderr) << "build failed: " << error.what() << "\n";
        return 1;
    }
    QTextStream(stdout) << "built " << kind << ": count=" << count << " total=" << timer.elapsed() << "ms peak "
                        << orvanel::tool::peakMemoryKiB() << " KiB\n";
    return 0;
}

} // namespace

ORVANEL_CATALOG_TOOL_COMMAND(build, "build --dir DIR --profile ID --kind movies|series|live", command);
