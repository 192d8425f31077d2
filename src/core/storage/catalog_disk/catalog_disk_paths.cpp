/*
 * Assembles the names of a profile's catalog entries by joining strings, without touching the
 * disk. The constructor fixes the catalog folder; the path builders add the profile prefix, a kind
 * with its suffix and an extension, and _path serves the JSON Lines files. A shard adds a
 * subfolder and a file name derived from the category id. belongsToProfile goes the other way and
 * decides from a bare entry name whose it is, so a new naming pattern has to pass its tests too.
 */
#include "core/storage/catalog_disk/catalog_disk_paths.h"

#include "core/utils/text.h"

namespace orvanel {

const QStringList &catalog_kind::all()
{
    static const QStringList kinds {movies, series, live};
    return kinds;
}

CatalogDiskPaths::CatalogDiskPaths(QString baseDir) : m_catalogDir(std::move(baseDir) + QStringLiteral("/catalog")) { }

QString CatalogDiskPaths::profilePrefix(const QString &profileId)
{
    return profileId + QStringLiteral("__");
}

// For the id "p1", "p1__movies__shards" is cut down to "movies" and accepted, while
// "p1__x__movies.jsonl" leaves "x__movies.jsonl" and is refused for its inner "__".
bool CatalogDiskPaths::belongsToProfile(QStringView entryName, const QString &profileId)
{
    const QString prefix = profilePrefix(profileId);
    if (!entryName.startsWith(prefix))
        return false;
    QStringView rest = entryName.sliced(prefix.size());
    if (rest.endsWith(u".tmp"))
        rest.chop(4);
    // This suffix holds "__" itself, so it must go before the last test, or a profile's own shard
    // folders would be refused.
    if (rest.endsWith(u"__shards"))
        rest.chop(8);
    // Our own names never start with "_" nor hold "__"; a longer profile id's names do.
    return !rest.isEmpty() && !rest.startsWith(u'_') && !rest.contains(u"__");
}

QString CatalogDiskPaths::temporaryPath(const QString &finalPath)
{
    return finalPath + QStringLiteral(".tmp");
}

QString CatalogDiskPaths::_path(const QString &profileId, const QString &kind) const
{
    return m_catalogDir + u'/' + profilePrefix(profileId) + kind + QStringLiteral(".jsonl");
}

QString CatalogDiskPaths::canonicalPath(const QString &profileId, const QString &kind) const
{
    return _path(profileId, kind + QStringLiteral("_canonical"));
}

QString CatalogDiskPaths::searchIndexPath(const QString &profileId, const QString &kind) const
{
    return _path(profileId, kind + QStringLiteral("_search_index"));
}

QString CatalogDiskPaths::variantIndexPath(const QString &profileId, const QString &kind) const
{
    return _path(profileId, kind + QStringLiteral("_variant_index"));
}

QString CatalogDiskPaths::scoringIndexPath(const QString &profileId, const QString &kind) const
{
    return _path(profileId, kind + QStringLiteral("_scoring"));
}

QString CatalogDiskPaths::derivedPath(const QString &profileId, const QString &name) const
{
    return m_catalogDir + u'/' + profilePrefix(profileId) + name + QStringLiteral(".json");
}

QString CatalogDiskPaths::_shardDir(const QString &profileId, const QString &shardKind) const
{
    return m_catalogDir + u'/' + profilePrefix(profileId) + shardKind + QStringLiteral("__shards");
}

QString CatalogDiskPaths::categoryShardPath(
    const QString &profileId, const QString &shardKind, const QString &categoryId) const
{
    return _shardDir(profileId, shardKind) + u'/' + _categoryShardFileName(categoryId);
}

QString CatalogDiskPaths::_sanitizeCategoryId(const QString &categoryId)
{
    QString out = categoryId;
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        const bool kept = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_'
            || u == u'-';
        if (!kept)
            c = u'_';
    }
    return out;
}

QString CatalogDiskPaths::_categoryShardFileName(const QString &categoryId)
{
    // "news" stays "news.jsonl"; "a/b" becomes "a_b~", sixteen hex digits padded with zeros and
    // ".jsonl", which keeps it apart from a category really called "a_b".
    const QString sanitized = _sanitizeCategoryId(categoryId);
    if (sanitized == categoryId)
        return sanitized + QStringLiteral(".jsonl");
    return sanitized + u'~' + QStringLiteral("%1").arg(fnv1a64(categoryId), 16, 16, QChar(u'0'))
        + QStringLiteral(".jsonl");
}

} // namespace orvanel
