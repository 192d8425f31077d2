#pragma once

// Names of every file of a profile's on-disk catalog. Each profile's files lie in one folder,
// "<base>/catalog", named "<profile>__<rest>". The per-profile builders check nothing (no
// trimming, no validation) and are private: a reader names a file only through the read pass the
// catalog gate issues, a writer through its write pass (catalog_pass.h).

#include "core/storage/storage_errors.h"

#include <QString>
#include <QStringList>

namespace orvanel {

// A catalog file could not be listed, read, written, copied or renamed.
class CatalogDiskError : public StorageException {
public:
    using StorageException::StorageException;
};

namespace catalog_kind {
inline const QString movies = QStringLiteral("movies");
inline const QString series = QStringLiteral("series");
inline const QString live = QStringLiteral("live");
// Operations over all kinds take them in this order.
const QStringList &all();
} // namespace catalog_kind

// The profile id the playlist archive keeps its catalog under.
inline const QString kPlaylistArchiveProfileId = QStringLiteral("__playlist_archive__");

class CatalogReadPass;
class CatalogWritePass;
class CatalogDiskPaths;
namespace testing {
struct CatalogFixtureFiles;
}
// Finishes the renames a killed publish left in the catalog folder (catalog_disk_writer.h).
void completeInterruptedPublishes(const CatalogDiskPaths &paths);

// One catalog file, as the readers take it (catalog_disk_readers.h). Only a pass names one: a read
// pass, checked at that moment against its generation, or a write pass (a writer reading back
// what it wrote). Empty, it names nothing and reads as a missing file.
class CatalogFile {
public:
    CatalogFile() = default;

    const QString &path() const { return m_path; }
    bool isEmpty() const { return m_path.isEmpty(); }
    bool operator==(const CatalogFile &) const = default;

private:
    friend class CatalogReadPass;
    friend class CatalogWritePass;
    friend struct testing::CatalogFixtureFiles;
    explicit CatalogFile(QString path) : m_path(std::move(path)) { }

    QString m_path;
};

class CatalogDiskPaths {
public:
    explicit CatalogDiskPaths(QString baseDir);

    // Every UTF-16 code unit outside [A-Za-z0-9_-] becomes one "_".
    static QString _sanitizeCategoryId(const QString &categoryId);
    // The shard file's name: the sanitised id, then, when sanitising changed the id, "~" and the
    // 64-bit FNV-1a of the raw id in hex, then ".jsonl". "~" never survives sanitising, so two
    // different ids never share a file ("a/b" and "a b" no longer overwrite each other).
    static QString _categoryShardFileName(const QString &categoryId);

    // Whether a catalog folder entry is one of `profileId`'s files. The prefix alone is not enough:
    // "p1__x" is a valid profile id too, and its files also begin with "p1__".
    static bool belongsToProfile(QStringView entryName, const QString &profileId);
    // The temporary file a writer fills before renaming it to `finalPath`.
    static QString temporaryPath(const QString &finalPath);

protected:
    // The folder and the profiles' prefixes are the store's own: no one else lists the folder
    // or builds a name.
    const QString &catalogDir() const { return m_catalogDir; }
    // "<profile>__", the prefix of every entry of a profile.
    static QString profilePrefix(const QString &profileId);

private:
    friend class CatalogReadPass;
    friend class CatalogWritePass;
    // Finishing interrupted renames walks the folder at start-up.
    friend void completeInterruptedPublishes(const CatalogDiskPaths &paths);
    friend struct testing::CatalogFixtureFiles;

    QString _path(const QString &profileId, const QString &kind) const;
    QString canonicalPath(const QString &profileId, const QString &kind) const;
    QString searchIndexPath(const QString &profileId, const QString &kind) const;
    QString variantIndexPath(const QString &profileId, const QString &kind) const;
    QString scoringIndexPath(const QString &profileId, const QString &kind) const;
    QString derivedPath(const QString &profileId, const QString &name) const;
    QString _shardDir(const QString &profileId, const QString &shardKind) const;
    QString categoryShardPath(const QString &profileId, const QString &shardKind, const QString &categoryId) const;

    QString m_catalogDir;
};

} // namespace orvanel
