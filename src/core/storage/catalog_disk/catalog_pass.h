#pragma once

// The only ways to name a profile's catalog files. A read pass is issued by the catalog gate
// alone, for one profile under one generation, and only while that generation may read them:
// it adopted the catalog on disk, or (for the open profile's first load) the cold window of that
// profile and generation has moved the kind past the stage the read needs. Its key type has a
// private constructor that only the gate functions below can call, so a reader that never asked
// the gate has no way to build a path. The file names carry no generation, so the pass looks
// again at each use: once its generation is gone (another playlist, its catalog replaced) or,
// made for the open profile, once another profile opens, it names nothing and every reader
// finds no file. Writers name what they write through a write pass for the generation they
// write; its key is private to the writers (the store's upkeep and writers, the refresh's build
// of the derived files) and to the test fixtures' door, so a reader cannot take a write pass to
// read with either.

#include "core/storage/catalog_disk/catalog_disk_paths.h"

#include <QPointer>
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

    // An adopted catalog: every file of the profile. The pass follows `storage`'s generation of
    // the profile, and its open profile when the pass is for the profile open now.
    CatalogReadPass(CatalogPassKey, LocalStorage &storage, std::optional<CatalogDiskPaths> paths, QString profileId,
        QString generation);
    // A first load's files as far as the cold window has reached them.
    CatalogReadPass(CatalogPassKey, LocalStorage &storage, std::optional<CatalogDiskPaths> paths, QString profileId,
        QString generation, ColdGrant cold);

    const QString &profileId() const { return m_profileId; }
    // The generation key the pass was issued under.
    const QString &generation() const { return m_generation; }
    // Whether the generation adopted the catalog on disk (the box cache and derived files are
    // read only then).
    bool adopted() const { return !m_cold; }
    // Whether the pass was issued while its profile was the open one (it then reads nothing once
    // another profile opens).
    bool boundToOpenProfile() const { return m_boundToOpenProfile; }
    // Whether the kind's raw (or canonical) files may be read with this pass.
    bool permits(const QString &kind, bool canonical) const;
    // Whether the pass still holds: its storage is there, its generation is still the profile's
    // and (for a pass of the open profile) the profile is still open. Asked on the storage's
    // thread; anywhere else it does not hold.
    bool current() const;

    // The files; empty for what the pass does not grant, without a catalog folder, or once the
    // pass no longer holds (current() is asked at each call), which every reader treats as a
    // missing file.
    CatalogFile rawPath(const QString &kind) const;
    CatalogFile canonicalPath(const QString &kind) const;
    CatalogFile searchIndexPath(const QString &kind) const;
    CatalogFile variantIndexPath(const QString &kind) const;
    CatalogFile scoringIndexPath(const QString &kind) const;
    // A category shard ("movies", "series", or "series_info" under the series kind).
    CatalogFile shardPath(const QString &shardKind, const QString &categoryId) const;
    CatalogFile derivedPath(const QString &name) const;

    // `file` when it names an existing file, else none.
    static std::optional<CatalogFile> existing(const CatalogFile &file);

private:
    // Whether a file the pass `permitted` may be named now: the pass has a catalog folder and holds.
    bool names(bool permitted) const;

    // The storage (a LocalStorage), gone when it is.
    QPointer<QObject> m_storage;
    std::optional<CatalogDiskPaths> m_paths;
    QString m_profileId;
    QString m_generation;
    std::optional<ColdGrant> m_cold;
    bool m_boundToOpenProfile = false;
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
    // A file the writer reads back (the pipeline's raw input).
    CatalogFile rawFile(const QString &kind) const { return CatalogFile(rawPath(kind)); }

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

// Whether `pass` still names files of its generation: the generation is still the profile's (and,
// for a pass that was issued for the open profile, the profile is still open); an adopted pass's
// generation still holds the catalog on disk (a pass kept across a playlist change reads nothing
// of the next one's, nor the old).
bool catalogReadPassCurrent(LocalStorage &storage, const CatalogReadPass &pass);
// The same, for what only an adopted catalog has (the box cache): false for a first load's pass.
bool catalogReadPassHolds(LocalStorage &storage, const CatalogReadPass &pass);

} // namespace orvanel
