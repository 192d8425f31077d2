/*
 * Hands out a profile's catalog file names only while the pass that is asked still holds. Each
 * path method first works out whether the grant covers the file, then `names` adds the conditions
 * they share: a catalog folder and a generation that is still current. A refusal comes back as an
 * empty CatalogFile, not as an error, and nothing is remembered between calls, so one pass can
 * name a file now and refuse it a moment later.
 */
#include "core/storage/catalog_disk/catalog_pass.h"

#include "core/storage/local_storage.h"

#include <QFileInfo>
#include <QThread>

namespace orvanel {

// Whether the pass is tied to the open profile is settled once, here. `m_profileId` is declared
// before `m_boundToOpenProfile`, so the moved-in id is already in place when it is compared.
CatalogReadPass::CatalogReadPass(CatalogPassKey key, LocalStorage &storage, std::optional<CatalogDiskPaths> paths,
    QString profileId, QString generation)
    : m_storage(&storage),
      m_paths(std::move(paths)),
      m_profileId(std::move(profileId)),
      m_generation(std::move(generation)),
      m_boundToOpenProfile(storage.activeProfileScope() == m_profileId)
{
    Q_UNUSED(key);
}

CatalogReadPass::CatalogReadPass(CatalogPassKey key, LocalStorage &storage, std::optional<CatalogDiskPaths> paths,
    QString profileId, QString generation, ColdGrant cold)
    : CatalogReadPass(key, storage, std::move(paths), std::move(profileId), std::move(generation))
{
    m_cold = std::move(cold);
}

bool CatalogReadPass::permits(const QString &kind, bool canonical) const
{
    if (!m_cold)
        return true;
    // A canonical grant covers the raw file as well, but not the other way round: with {"movies",
    // false}, permits("movies", true) is false.
    return m_cold->kind == kind && (m_cold->canonical || !canonical);
}

bool CatalogReadPass::current() const
{
    // The storage is not thread-safe: a pass asked on another thread names nothing.
    if (!m_storage || m_storage->thread() != QThread::currentThread())
        return false;
    // The cast holds because the constructors store nothing but a LocalStorage in the QObject
    // pointer.
    return catalogReadPassCurrent(*static_cast<LocalStorage *>(m_storage.data()), *this);
}

bool CatalogReadPass::names(bool permitted) const
{
    return permitted && m_paths && current();
}

CatalogFile CatalogReadPass::rawPath(const QString &kind) const
{
    return names(permits(kind, false)) ? CatalogFile(m_paths->_path(m_profileId, kind)) : CatalogFile();
}

CatalogFile CatalogReadPass::canonicalPath(const QString &kind) const
{
    return names(permits(kind, true)) ? CatalogFile(m_paths->canonicalPath(m_profileId, kind)) : CatalogFile();
}

// This index and the two below ask for the canonical stage, so a raw-only grant names none of
// them.
CatalogFile CatalogReadPass::searchIndexPath(const QString &kind) const
{
    return names(permits(kind, true)) ? CatalogFile(m_paths->searchIndexPath(m_profileId, kind)) : CatalogFile();
}

CatalogFile CatalogReadPass::variantIndexPath(const QString &kind) const
{
    return names(permits(kind, true)) ? CatalogFile(m_paths->variantIndexPath(m_profileId, kind)) : CatalogFile();
}

CatalogFile CatalogReadPass::scoringIndexPath(const QString &kind) const
{
    return names(permits(kind, true)) ? CatalogFile(m_paths->scoringIndexPath(m_profileId, kind)) : CatalogFile();
}

CatalogFile CatalogReadPass::shardPath(const QString &shardKind, const QString &categoryId) const
{
    // A shard belongs to the kind it starts with ("series_info" to series); a first load's pass
    // names only the shards of its own kind.
    const bool permitted
        = !m_cold || shardKind == m_cold->kind || shardKind.startsWith(m_cold->kind + QLatin1Char('_'));
    return names(permitted) ? CatalogFile(m_paths->categoryShardPath(m_profileId, shardKind, categoryId))
                            : CatalogFile();
}

CatalogFile CatalogReadPass::derivedPath(const QString &name) const
{
    // Derived files are kept only under a generation that holds its catalog.
    return names(!m_cold) ? CatalogFile(m_paths->derivedPath(m_profileId, name)) : CatalogFile();
}

std::optional<CatalogFile> CatalogReadPass::existing(const CatalogFile &file)
{
    // A folder of that name counts as missing too, since isFile() is false for it.
    if (file.isEmpty() || !QFileInfo(file.path()).isFile())
        return std::nullopt;
    return file;
}

CatalogWritePass::CatalogWritePass(
    CatalogWritePassKey, const CatalogDiskPaths &paths, QString profileId, QString generation)
    : m_paths(paths), m_profileId(std::move(profileId)), m_generation(std::move(generation))
{
}

} // namespace orvanel
