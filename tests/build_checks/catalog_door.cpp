// Compiled by the build checks (CMakeLists.txt here), never linked: with no case defined it reads a
// catalog file the one allowed way, through a pass from the gate; each case goes round the gate
// and must be refused by the compiler.

#include "core/storage/catalog_disk/catalog_disk_readers.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "core/storage/local_storage.h"

#include <QString>

namespace orvanel {

int readThroughTheDoor(LocalStorage &storage, const CatalogDiskStore &store)
{
    int lines = 0;
    const auto count = [&lines](const json::Value &) {
        ++lines;
        return true;
    };
#if defined(DOOR_CASE_PLAIN_PATH)
    Q_UNUSED(store);
    Q_UNUSED(storage);
    readCatalogJsonl(QStringLiteral("/tmp/p1__movies.jsonl"), count);
#elif defined(DOOR_CASE_CATALOG_DIR)
    Q_UNUSED(storage);
    readCatalogJsonl(CatalogFile(), count);
    lines += int(store.catalogDir().size());
#elif defined(DOOR_CASE_PROFILE_PREFIX)
    Q_UNUSED(storage);
    Q_UNUSED(store);
    lines += int(CatalogDiskPaths::profilePrefix(QStringLiteral("p1")).size());
#elif defined(DOOR_CASE_STORAGE_BOX)
    Q_UNUSED(store);
    lines += storage.box(box_names::playlistCatalogCache) ? 1 : 0;
#elif defined(DOOR_CASE_FORGED_FILE)
    Q_UNUSED(store);
    Q_UNUSED(storage);
    readCatalogJsonl(CatalogFile(QStringLiteral("/tmp/p1__movies.jsonl")), count);
#elif defined(DOOR_CASE_FORGED_KEY)
    CatalogReadPass pass(CatalogPassKey(), storage, store, QStringLiteral("p1"), QStringLiteral("p1||0"));
    readCatalogJsonl(pass.rawPath(catalog_kind::movies), count);
#else
    // The control: the same includes and reader, through the gate.
    Q_UNUSED(store);
    if (const std::optional<CatalogReadPass> pass = catalogReadPassFor(storage, QStringLiteral("p1")))
        readCatalogJsonl(pass->rawPath(catalog_kind::movies), count);
    lines += StorageBoxes::of(storage, box_names::watchHistory) ? 1 : 0;
#endif
    return lines;
}

} // namespace orvanel
