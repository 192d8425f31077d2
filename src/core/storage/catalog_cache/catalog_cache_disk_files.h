#pragma once

// The box cache's view of the on-disk catalog store of the application-support folder.

#include "core/storage/catalog_cache/catalog_cache.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"

namespace orvanel {

class CatalogDiskStoreFiles final : public CatalogDiskFiles {
public:
    explicit CatalogDiskStoreFiles(CatalogDiskStore store) : m_store(std::move(store)) { }

    QCoro::Task<bool> hasRawCatalog(QString profileId) override;
    QCoro::Task<bool> hasCanonicalCatalog(QString profileId) override;
    QCoro::Task<bool> hasAnyCatalogFile(QString profileId) override;
    QCoro::Task<> deleteProfile(QString profileId) override;
    QCoro::Task<> deleteAllExcept(QString keepProfileId) override;
    QCoro::Task<bool> copyProfile(QString sourceProfileId, QString targetProfileId) override;

    // A new view on the store of the application-support folder, or null while it is unknown.
    static std::shared_ptr<CatalogDiskFiles> fromApplicationSupport();

private:
    CatalogDiskStore m_store;
};

} // namespace orvanel
