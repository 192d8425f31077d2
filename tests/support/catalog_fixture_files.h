#pragma once

// The test fixtures' and benchmarks' door to a profile's catalog files: they write (and look at)
// files the way the refresh does, so they name them through a write pass; they also read any file
// and any box, the catalog cache's too, which production code reaches only through the gate. Only this door, the
// store and the refresh's pipeline can make one; no production target has tests/ on its include
// path, and CI refuses the name in src/.

#include "core/storage/catalog_disk/catalog_disk_pipeline.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "core/storage/local_storage.h"

#include <QSet>
#include <QString>

namespace orvanel::testing {

struct CatalogFixtureFiles {
    // The profile's files, named as the writer of `generation` names them.
    static CatalogWritePass of(const CatalogDiskPaths &paths, QString profileId, QString generation = {})
    {
        return CatalogWritePass(CatalogWritePassKey(), paths, std::move(profileId), std::move(generation));
    }
    // Any file as the readers take it (the readers' own tests, benchmarks over generated files).
    static CatalogFile file(QString path) { return CatalogFile(std::move(path)); }
    // The catalog folder, for tests that look at what is in it.
    static QString catalogDir(const CatalogDiskPaths &paths) { return paths.catalogDir(); }
    // Any box of the storage, the catalog cache's too (tests look at what the cache stored).
    static Box *box(const LocalStorage &storage, const QString &name) { return storage.box(name); }
    // What the pipeline's build of the kind reads and writes (benchmarks run the build bodies).
    static _CanonicalArgs pipelineArgs(const CatalogDiskPipeline &pipeline, const QString &profileId,
        const QString &kind, const QSet<QString> &hiddenCategoryIds = {},
        const CatalogProfilePreferences &preferences = {})
    {
        return pipeline.argsFor(profileId, kind, hiddenCategoryIds, preferences);
    }
};

} // namespace orvanel::testing
