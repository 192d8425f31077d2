#pragma once

// Shared by the catalog benchmarks: raw catalog files written the way the playlist refresh
// writes them, and the peak memory of the process.

#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "core/storage/catalog_disk/catalog_disk_writer.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "core/utils/json.h"

#include "catalog_generator.h"
#include "support/catalog_fixture_files.h"

#include <QList>
#include <QString>

#include <sys/resource.h>

namespace orvanel::bench {

// The profile's raw file of the kind, one record of type T (Movie, Series, StreamItem) a line.
template<typename T>
void writeRawCatalog(const CatalogDiskStore &store, const QString &profile, const QString &kind,
    const QList<testing::CatalogEntry> &entries)
{
    store.createCatalogFolder();
    auto writer = CatalogDiskWriter::open(testing::CatalogFixtureFiles::of(store, profile).rawPath(kind));
    for (const auto &entry : entries) {
        const auto doc = json::parse(entry.json);
        writer->addJson(T::fromJson(*doc).toJson());
    }
    writer->finishTemporary();
    writer->publish();
}

inline long peakKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace orvanel::bench
