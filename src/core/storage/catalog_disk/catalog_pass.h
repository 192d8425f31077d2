#pragma once

// The only ways to name a profile's catalog files. A read pass is issued by the catalog gate
// alone, for one profile under one generation, and only while that generation may read them:
// it adopted the catalog on disk, or (for the open profile's first load) the cold window of that
// profile and generation has moved the kind past the stage the read needs. Its key type has a
// private constructor that only the gate functions below can call, so a reader that never asked
// the gate has no way to build a path. Writers name what they write through a write pass for the
// generation they write; its key is private to the writers (the store's upkeep and writers, the
// refresh's build of the derived files) and to the test fixtures' door, so a reader cannot take
// a write pass to read with either.

#include "core/storage/catalog_disk/catalog_disk_paths.h"

#include <QString>

#include <optional>

namespace orvanel {

class LocalStorage;
class Scope;
class ViewRun;
class CatalogReadPass;
class CatalogDiskStore;
class CatalogDiskPipeline;
namespace testing {
struct CatalogFixtureFiles;
}

// Proof that the gate issued a pass; only the gate functions can make one.
class CatalogPassKey {
private:
    CatalogPassKey() = default;
    // The storage's gate: adopted catalogs only (core/storage/catalog_cache/catalog_generation.cpp).
    friend std::optional<CatalogReadPass> catalogReadPassFor(LocalStorage &storage, const QString &profileId);
    // The views' gate, which also follows the open profile's first load
    // (core/catalog_providers/catalog_generation.cpp).
    friend std::optional<CatalogReadPass> catalogReadPass(
        Scope &scope, const std::optional<QString> &profileId, const QString &kind, bool canonical);
    friend std::optional<CatalogReadPass> requireReadableCatalog(
        const ViewRun &run, Scope &scope, const std::optional<QString> &profileId, const QString &kind, bool canonical);
};

class CatalogReadPass {
public:
    // What a pass issued during a first load grants: the one kind, at the stage it reached.
    struct ColdGrant {
        QString kind;
        bool canonical = false;
    };

    // An adopted catalog: every file of the profile.
    CatalogReadPass(CatalogPassKey, std::optional<CatalogDiskPaths> paths, QString profileId, QString generation);
    // A first load's files as far as the cold window has reached them.
    CatalogReadPass(
        CatalogPassKey, std::optional<CatalogDiskPaths> paths, QString profileId, QString generation, ColdGrant cold);

    const QString &profileId() const { return m_profileId; }
    // The generation key the pass was issued under.
    const QString &generation() const { return m_generation; }
    // Whether the generation adopted the catalog on disk (the box cache and derived files are
    // read only then).
    bool adopted() const { return !m_cold; }
    // Whether the kind's raw (or canonical) files may be read with this pass.
    bool permits(const QString &kind, bool canonical) const;

    // The file names; empty for what the pass does not grant or without a catalog folder, which
    // every reader treats as a missing file.
    QString rawPath(const QString &kind) const;
    QString canonicalPath(const QString &kind) const;
    QString searchIndexPath(const QString &kind) const;
    QString variantIndexPath(const QString &kind) const;
    QString scoringIndexPath(const QString &kind) const;
    // A category shard ("movies", "series", or "series_info" under the series kind).
    QString shardPath(const QString &shardKind, const QString &categoryId) const;
    QString derivedPath(const QString &name) const;

    // `path` when it names an existing file, else none.
    static std::optional<QString> existing(const QString &path);

private:
    std::optional<CatalogDiskPaths> m_paths;
    QString m_profileId;
    QString m_generation;
    std::optional<ColdGrant> m_cold;
};

// Proof that a writer makes the write pass. Only the writers can make one: the store (its upkeep
// and the raw and shard writers the refresh calls), the refresh's build of the derived files, and
// the test fixtures' door (tests/support/catalog_fixture_files.h, which no production target can
// include).
class CatalogWritePassKey {
private:
    CatalogWritePassKey() = default;
    friend class CatalogDiskStore;
    friend class CatalogDiskPipeline;
    friend struct testing::CatalogFixtureFiles;
};

// What a writer names: the files of one profile, for the generation it writes (empty for upkeep
// that follows no generation: pruning, deleting, copying).
class CatalogWritePass {
public:
    CatalogWritePass(CatalogWritePassKey, const CatalogDiskPaths &paths, QString profileId, QString generation = {});

    const QString &profileId() const { return m_profileId; }
    const QString &generation() const { return m_generation; }

    QString rawPath(const QString &kind) const { return m_paths._path(m_profileId, kind); }
    QString canonicalPath(const QString &kind) const { return m_paths.canonicalPath(m_profileId, kind); }
    QString searchIndexPath(const QString &kind) const { return m_paths.searchIndexPath(m_profileId, kind); }
    QString variantIndexPath(const QString &kind) const { return m_paths.variantIndexPath(m_profileId, kind); }
    QString scoringIndexPath(const QString &kind) const { return m_paths.scoringIndexPath(m_profileId, kind); }
    QString shardDir(const QString &shardKind) const { return m_paths._shardDir(m_profileId, shardKind); }
    QString shardPath(const QString &shardKind, const QString &categoryId) const
    {
        return m_paths.categoryShardPath(m_profileId, shardKind, categoryId);
    }
    QString derivedPath(const QString &name) const { return m_paths.derivedPath(m_profileId, name); }

private:
    CatalogDiskPaths m_paths;
    QString m_profileId;
    QString m_generation;
};

// The storage's gate: a pass for the profile's catalog when its current generation adopted it
// (profileCatalogReadable); none otherwise, for an id that may not name files, or while the
// storage is not open.
std::optional<CatalogReadPass> catalogReadPassFor(LocalStorage &storage, const QString &profileId);

// The same, only while the pass's generation is `generation` (a cache stored under the generation
// open now is read only under it); none for no profile.
std::optional<CatalogReadPass> catalogReadPassUnder(
    LocalStorage &storage, const std::optional<QString> &profileId, const QString &generation);

// Whether what `pass` grants still holds: its generation is still the profile's and adopted the
// catalog (a pass kept across a playlist change reads nothing of the next one's, nor the old).
bool catalogReadPassHolds(LocalStorage &storage, const CatalogReadPass &pass);

} // namespace orvanel
