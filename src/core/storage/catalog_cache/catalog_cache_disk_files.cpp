/*
 * Adapts the on-disk catalog store to the interface that the box cache and the playlist state work
 * with. Calls are forwarded to the one store held by value and awaited, and the factory wraps the
 * store that the provider answers at that moment.
 */
#include "core/storage/catalog_cache/catalog_cache_disk_files.h"

namespace orvanel {

QCoro::Task<bool> CatalogDiskStoreFiles::hasRawCatalog(QString profileId)
{
    co_return co_await m_store.hasRawCatalog(std::move(profileId));
}

QCoro::Task<bool> CatalogDiskStoreFiles::hasCanonicalCatalog(QString profileId)
{
    co_return co_await m_store.hasCanonicalCatalog(std::move(profileId));
}

QCoro::Task<bool> CatalogDiskStoreFiles::hasAnyCatalogFile(QString profileId)
{
    co_return co_await m_store.hasAnyCatalogFile(std::move(profileId));
}

QCoro::Task<> CatalogDiskStoreFiles::deleteProfile(QString profileId)
{
    co_await m_store.deleteProfile(std::move(profileId));
}

QCoro::Task<> CatalogDiskStoreFiles::deleteAllExcept(QString keepProfileId)
{
    co_await m_store.deleteAllExcept(std::move(keepProfileId));
}

QCoro::Task<bool> CatalogDiskStoreFiles::copyProfile(QString sourceProfileId, QString targetProfileId)
{
    co_return co_await m_store.copyProfile(std::move(sourceProfileId), std::move(targetProfileId));
}

std::shared_ptr<CatalogDiskFiles> CatalogDiskStoreFiles::fromApplicationSupport()
{
    auto store = catalogDiskStoreProvider();
    // Null means no disk store is known now; the playlist state then goes on with the box alone or
    // answers false.
    if (!store)
        return nullptr;
    return std::make_shared<CatalogDiskStoreFiles>(std::move(*store));
}

} // namespace orvanel
