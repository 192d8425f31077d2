#pragma once

// The catalog disk store as the box catalog cache sees it (`CatalogDiskFiles`).

#include "core/storage/catalog_cache/catalog_cache.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"

#include <memory>

namespace orvanel {

class CatalogDiskStoreFiles : public CatalogDiskFiles {
public:
    explicit CatalogDiskStoreFiles(CatalogDiskStore store) : m_store(std::move(store)) { }

    QCoro::Task<bool> hasRawCatalog(QString profileId) override { return m_store.hasRawCatalog(profileId); }
    QCoro::Task<bool> hasCanonicalCatalog(QString profileId) override { return m_store.hasCanonicalCatalog(profileId); }
    QCoro::Task<bool> hasAnyCatalogFile(QString profileId) override { return m_store.hasAnyCatalogFile(profileId); }
    QCoro::Task<> deleteProfile(QString profileId) override { return m_store.deleteProfile(profileId); }
    QCoro::Task<> deleteAllExcept(QString keepProfileId) override { return m_store.deleteAllExcept(keepProfileId); }
    QCoro::Task<bool> copyProfile(QString sourceProfileId, QString targetProfileId) override
    {
        return m_store.copyProfile(sourceProfileId, targetProfileId);
    }

    const CatalogDiskStore &store() const { return m_store; }

private:
    CatalogDiskStore m_store;
};

// A factory for the box catalog cache: the store of `catalogDiskStoreProvider`, or null while the
// application-support folder is unknown.
inline std::shared_ptr<CatalogDiskFiles> catalogDiskFilesFromProvider()
{
    std::optional<CatalogDiskStore> store = catalogDiskStoreProvider();
    if (!store)
        return nullptr;
    return std::make_shared<CatalogDiskStoreFiles>(std::move(*store));
}

} // namespace orvanel
