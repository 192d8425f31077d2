#include "core/storage/catalog_disk/catalog_pass.h"

#include <QFileInfo>

namespace orvanel {

CatalogReadPass::CatalogReadPass(
    CatalogPassKey, std::optional<CatalogDiskPaths> paths, QString profileId, QString generation)
    : m_paths(std::move(paths)), m_profileId(std::move(profileId)), m_generation(std::move(generation))
{
}

CatalogReadPass::CatalogReadPass(
    CatalogPassKey, std::optional<CatalogDiskPaths> paths, QString profileId, QString generation, ColdGrant cold)
    : m_paths(std::move(paths)),
      m_profileId(std::move(profileId)),
      m_generation(std::move(generation)),
      m_cold(std::move(cold))
{
}

bool CatalogReadPass::permits(const QString &kind, bool canonical) const
{
    if (!m_cold)
        return true;
    return m_cold->kind == kind && (m_cold->canonical || !canonical);
}

QString CatalogReadPass::rawPath(const QString &kind) const
{
    return m_paths && permits(kind, false) ? m_paths->_path(m_profileId, kind) : QString();
}

QString CatalogReadPass::canonicalPath(const QString &kind) const
{
    return m_paths && permits(kind, true) ? m_paths->canonicalPath(m_profileId, kind) : QString();
}

QString CatalogReadPass::searchIndexPath(const QString &kind) const
{
    return m_paths && permits(kind, true) ? m_paths->searchIndexPath(m_profileId, kind) : QString();
}

QString CatalogReadPass::variantIndexPath(const QString &kind) const
{
    return m_paths && permits(kind, true) ? m_paths->variantIndexPath(m_profileId, kind) : QString();
}

QString CatalogReadPass::scoringIndexPath(const QString &kind) const
{
    return m_paths && permits(kind, true) ? m_paths->scoringIndexPath(m_profileId, kind) : QString();
}

QString CatalogReadPass::shardPath(const QString &shardKind, const QString &categoryId) const
{
    if (!m_paths)
        return QString();
    // A shard belongs to the kind it starts with ("series_info" to series); a first load's pass
    // names only the shards of its own kind.
    if (m_cold && shardKind != m_cold->kind && !shardKind.startsWith(m_cold->kind + QLatin1Char('_')))
        return QString();
    return m_paths->categoryShardPath(m_profileId, shardKind, categoryId);
}

QString CatalogReadPass::derivedPath(const QString &name) const
{
    // Derived files are kept only under a generation that holds its catalog.
    return m_paths && !m_cold ? m_paths->derivedPath(m_profileId, name) : QString();
}

std::optional<QString> CatalogReadPass::existing(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

CatalogWritePass::CatalogWritePass(
    CatalogWritePassKey, const CatalogDiskPaths &paths, QString profileId, QString generation)
    : m_paths(paths), m_profileId(std::move(profileId)), m_generation(std::move(generation))
{
}

} // namespace orvanel
