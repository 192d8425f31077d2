#pragma once

// The test fixtures' and benchmarks' door to a profile's catalog files: they write (and look at)
// files the way the refresh does, so they name them through a write pass. Only this door, the
// store and the refresh's pipeline can make one; no production target has tests/ on its include
// path, and CI refuses the name in src/.

#include "core/storage/catalog_disk/catalog_disk_pipeline.h"
#include "core/storage/catalog_disk/catalog_pass.h"

#include <QSet>
#include <QString>

namespace orvanel::testing {

struct CatalogFixtureFiles {
    // The profile's files, named as the writer of `generation` names them.
    static CatalogWritePass of(const CatalogDiskPaths &paths, QString profileId, QString generation = {})
    {
        return CatalogWritePass(CatalogWritePassKey(), paths, std::move(profileId), std::move(generation));
    }
    // What the pipeline's build of the kind reads and writes (benchmarks run the build bodies).
    static _CanonicalArgs pipelineArgs(const CatalogDiskPipeline &pipeline, const QString &profileId,
        const QString &kind, const QSet<QString> &hiddenCategoryIds = {},
        const CatalogProfilePreferences &preferences = {})
    {
        return pipeline.argsFor(profileId, kind, hiddenCategoryIds, preferences);
    }
};

} // namespace orvanel::testing
