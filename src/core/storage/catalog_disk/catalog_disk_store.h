#pragma once

// The per-profile catalog files on disk: which exist, deleting and copying a profile's files,
// writers for the raw files and category shards. The store keeps no state but its base folder
// and no open files; each operation goes to the file system. Failures to list a folder, to
// copy or to create a folder reach the caller as CatalogDiskError.

#include "core/storage/catalog_disk/catalog_disk_paths.h"
#include "core/storage/catalog_disk/catalog_disk_writer.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class CatalogDiskStore : public CatalogDiskPaths {
public:
    explicit CatalogDiskStore(QString baseDir) : CatalogDiskPaths(std::move(baseDir)) { }

    // False for a blank profile id without touching the disk; the all-kinds checks stop at the
    // first missing file.
    QCoro::Task<bool> hasRawCatalog(QString profileId) const;
    QCoro::Task<bool> hasCanonicalCatalog(QString profileId) const;
    // Canonical and search index, and for every kind but live also variant index and scoring.
    QCoro::Task<bool> hasDerivedCatalogArtifactsForKind(QString profileId, QString kind) const;
    QCoro::Task<bool> hasDerivedCatalogArtifacts(QString profileId) const;
    QCoro::Task<bool> hasAnyCatalogFile(QString profileId) const;

    // Removes every entry named "<profile>__..." (shard folders recursively).
    QCoro::Task<> deleteProfile(QString profileId) const;
    // Removes every entry of every other profile.
    QCoro::Task<> deleteAllExcept(QString keptProfileId) const;
    // Replaces the target's files by copies of the source's (temporary files skipped); true
    // when at least one file or folder was copied.
    QCoro::Task<bool> copyProfile(QString sourceProfileId, QString targetProfileId) const;

    // A writer for the kind's raw file.
    QCoro::Task<std::unique_ptr<CatalogDiskWriter>> openWriter(QString profileId, QString kind) const;
    // Rows are compact JSON objects. A failure while writing keeps the previous shard and is not
    // passed on; a failure to create the shard folder is.
    QCoro::Task<> writeCategoryShard(
        QString profileId, QString shardKind, QString categoryId, QList<QByteArray> rows) const;
    // Deletes every file of the shard folder that is temporary or not a kept category's shard.
    QCoro::Task<> pruneCategoryShards(QString profileId, QString shardKind, QSet<QString> keptCategoryIds) const;
    // The same, done at once on the calling thread (for a worker writing many shards).
    void writeCategoryShardNow(const QString &profileId, const QString &shardKind, const QString &categoryId,
        const QList<QByteArray> &rows) const;
    void pruneCategoryShardsNow(
        const QString &profileId, const QString &shardKind, const QSet<QString> &keptCategoryIds) const;

    // Replaces the content of the profile's derived file `name` (a diagnostic written beside the
    // catalog); a failure is ignored. Nothing is read back here: readers go through the gate.
    void replaceDerivedFileNow(const QString &profileId, const QString &name, const QByteArray &content) const;

    // Finishes what a killed publish left in the folder, once per folder and process.
    void finishInterruptedPublishesOnce() const;
    // Creates the catalog folder (a store's first writer does it too).
    void createCatalogFolder() const { createFolder(catalogDir()); }

    static bool fileExists(const QString &path);
    static void createFolder(const QString &path);
};

// A store on the application-support folder once storage initialisation has recorded it.
std::optional<CatalogDiskStore> catalogDiskStoreProvider();

} // namespace orvanel
