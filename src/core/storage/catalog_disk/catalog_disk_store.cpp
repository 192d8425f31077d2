/*
 * Turns a profile id and a kind into paths through a short-lived CatalogWritePass and goes
 * straight to the file system with them. Deleting and copying do not go kind by kind: they list
 * the catalog folder and pick entries by the profile's name prefix. Shards are filled through
 * CatalogDiskWriter, so a new one takes its name by a rename at the very end. The coroutines await
 * nothing but each other. catalogDiskStoreProvider has interrupted publishes finished before it
 * hands out a store.
 */
#include "core/storage/catalog_disk/catalog_disk_store.h"

#include "core/storage/catalog_disk/catalog_pass.h"

#include "core/storage/catalog_disk/catalog_disk_writer.h"
#include "core/storage/local_storage.h"
#include "core/utils/text.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include <filesystem>
#include <functional>
#include <system_error>

namespace orvanel {

namespace fs = std::filesystem;

namespace {

// Hands over UTF-16 and leaves the native encoding to std::filesystem; fileName takes the same way
// back.
fs::path fsPath(const QString &path)
{
    return fs::path(path.toStdU16String());
}

QString fileName(const fs::directory_entry &entry)
{
    return QString::fromStdU16String(entry.path().filename().u16string());
}

[[noreturn]] void fail(const QString &what, const QString &path, const std::error_code &error)
{
    throw CatalogDiskError(
        QStringLiteral("[CATALOG] cannot %1 %2: %3").arg(what, path, QString::fromStdString(error.message())));
}

// The direct entries of a folder, without following links. A failure to list reaches the caller.
void forEachEntry(const QString &folder, const std::function<void(const fs::directory_entry &)> &fn)
{
    std::error_code error;
    fs::directory_iterator it(fsPath(folder), error);
    if (error)
        fail(QStringLiteral("list"), folder, error);
    // A failed increment sets error and moves the iterator to the end, so the loop stops by
    // itself; the check after it tells a broken listing from a finished one.
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        fn(*it);
        if (error)
            break;
    }
    if (error)
        fail(QStringLiteral("list"), folder, error);
}

// Looks at the entry itself, not at what a link points to: for a link to a folder only the link
// goes, and the linked contents stay.
void removeEntryIgnoringFailure(const fs::directory_entry &entry)
{
    std::error_code ignored;
    const fs::file_status status = entry.symlink_status(ignored);
    if (fs::is_directory(status))
        fs::remove_all(entry.path(), ignored);
    else
        fs::remove(entry.path(), ignored);
}

bool folderExists(const QString &path)
{
    std::error_code ignored;
    return fs::is_directory(fsPath(path), ignored);
}

void copyFile(const fs::path &from, const fs::path &to)
{
    std::error_code error;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (error)
        fail(QStringLiteral("copy"), QString::fromStdU16String(from.u16string()), error);
}

// Copies a tree depth first into a target that may already exist. A failure throws at once and
// leaves what was copied so far.
void _copyDirectory(const fs::path &source, const fs::path &target)
{
    std::error_code error;
    fs::create_directories(target, error);
    if (error)
        fail(QStringLiteral("create"), QString::fromStdU16String(target.u16string()), error);
    forEachEntry(QString::fromStdU16String(source.u16string()), [&](const fs::directory_entry &entry) {
        const QString name = fileName(entry);
        if (name.endsWith(QStringLiteral(".tmp")))
            return;
        std::error_code statusError;
        // Links match neither branch below and are skipped, so a link back to a parent folder
        // cannot make the recursion endless.
        const fs::file_status status = entry.symlink_status(statusError);
        if (fs::is_regular_file(status))
            copyFile(entry.path(), target / entry.path().filename());
        else if (fs::is_directory(status))
            _copyDirectory(entry.path(), target / entry.path().filename());
    });
}

} // namespace

bool CatalogDiskStore::fileExists(const QString &path)
{
    return QFileInfo(path).isFile();
}

void CatalogDiskStore::createFolder(const QString &path)
{
    std::error_code error;
    fs::create_directories(fsPath(path), error);
    if (error)
        fail(QStringLiteral("create"), path, error);
}

QCoro::Task<bool> CatalogDiskStore::hasRawCatalog(QString profileId) const
{
    if (trimUnicode(profileId).isEmpty())
        co_return false;
    for (const QString &kind : catalog_kind::all()) {
        if (!fileExists(CatalogWritePass(CatalogWritePassKey(), *this, profileId).rawPath(kind)))
            co_return false;
    }
    co_return true;
}

QCoro::Task<bool> CatalogDiskStore::hasCanonicalCatalog(QString profileId) const
{
    if (trimUnicode(profileId).isEmpty())
        co_return false;
    for (const QString &kind : catalog_kind::all()) {
        if (!fileExists(CatalogWritePass(CatalogWritePassKey(), *this, profileId).canonicalPath(kind)))
            co_return false;
    }
    co_return true;
}

QCoro::Task<bool> CatalogDiskStore::hasDerivedCatalogArtifactsForKind(QString profileId, QString kind) const
{
    if (trimUnicode(profileId).isEmpty())
        co_return false;
    const CatalogWritePass files(CatalogWritePassKey(), *this, profileId);
    if (!fileExists(files.canonicalPath(kind)) || !fileExists(files.searchIndexPath(kind)))
        co_return false;
    if (kind == catalog_kind::live)
        co_return true;
    co_return fileExists(files.variantIndexPath(kind)) && fileExists(files.scoringIndexPath(kind));
}

// Needs no blank check of its own: for a blank id the per-kind check already answers false on the
// first kind.
QCoro::Task<bool> CatalogDiskStore::hasDerivedCatalogArtifacts(QString profileId) const
{
    for (const QString &kind : catalog_kind::all()) {
        if (!co_await hasDerivedCatalogArtifactsForKind(profileId, kind))
            co_return false;
    }
    co_return true;
}

// One raw or canonical file of one kind is enough. Shards, search, variant and scoring files do
// not count, so a profile with nothing but those gives false.
QCoro::Task<bool> CatalogDiskStore::hasAnyCatalogFile(QString profileId) const
{
    if (trimUnicode(profileId).isEmpty())
        co_return false;
    for (const QString &kind : catalog_kind::all()) {
        const CatalogWritePass files(CatalogWritePassKey(), *this, profileId);
        if (fileExists(files.rawPath(kind)) || fileExists(files.canonicalPath(kind)))
            co_return true;
    }
    co_return false;
}

// Temporary files go as well, since the name prefix alone decides. A failed removal is passed over
// while a failed listing throws, so a normal return does not prove that every entry is gone.
QCoro::Task<> CatalogDiskStore::deleteProfile(QString profileId) const
{
    const QString id = trimUnicode(profileId);
    if (id.isEmpty() || !folderExists(catalogDir()))
        co_return;
    forEachEntry(catalogDir(), [&](const fs::directory_entry &entry) {
        if (belongsToProfile(fileName(entry), id))
            removeEntryIgnoringFailure(entry);
    });
}

QCoro::Task<> CatalogDiskStore::deleteAllExcept(QString keptProfileId) const
{
    if (!folderExists(catalogDir()))
        co_return;
    const QString id = trimUnicode(keptProfileId);
    forEachEntry(catalogDir(), [&](const fs::directory_entry &entry) {
        // A blank id keeps nobody: every entry in the folder is then removed.
        if (id.isEmpty() || !belongsToProfile(fileName(entry), id))
            removeEntryIgnoringFailure(entry);
    });
}

QCoro::Task<bool> CatalogDiskStore::copyProfile(QString sourceProfileId, QString targetProfileId) const
{
    const QString source = trimUnicode(sourceProfileId);
    const QString target = trimUnicode(targetProfileId);
    // The source == target test has to come before deleteProfile, which would otherwise wipe the
    // files about to be copied.
    if (source.isEmpty() || target.isEmpty() || source == target || !folderExists(catalogDir()))
        co_return false;
    // Clears the target first, so that files it has and the source lacks do not stay behind and
    // mix with the copies.
    co_await deleteProfile(target);
    const QString sourcePrefix = profilePrefix(source);
    const fs::path folder = fsPath(catalogDir());
    bool copied = false;
    forEachEntry(catalogDir(), [&](const fs::directory_entry &entry) {
        const QString name = fileName(entry);
        if (!belongsToProfile(name, source) || name.endsWith(QStringLiteral(".tmp")))
            return;
        // Swaps the prefix and keeps the rest of the name: with prefixes "a__" and "b__",
        // "a__x.jsonl" loses its first 3 characters and becomes "b__x.jsonl".
        const fs::path to = folder / fsPath(profilePrefix(target) + name.mid(sourcePrefix.size()));
        std::error_code statusError;
        const fs::file_status status = entry.symlink_status(statusError);
        if (fs::is_regular_file(status)) {
            copyFile(entry.path(), to);
            copied = true;
        } else if (fs::is_directory(status)) {
            _copyDirectory(entry.path(), to);
            copied = true;
        }
    });
    co_return copied;
}

// Opening touches the temporary file only; the present raw file stays until the caller, who owns
// the writer, publishes it.
QCoro::Task<std::unique_ptr<CatalogDiskWriter>> CatalogDiskStore::openWriter(QString profileId, QString kind) const
{
    const QString path = CatalogWritePass(CatalogWritePassKey(), *this, profileId).rawPath(kind);
    createFolder(QFileInfo(path).path());
    co_return CatalogDiskWriter::open(path);
}

QCoro::Task<> CatalogDiskStore::writeCategoryShard(
    QString profileId, QString shardKind, QString categoryId, QList<QByteArray> rows) const
{
    writeCategoryShardNow(profileId, shardKind, categoryId, rows);
    co_return;
}

void CatalogDiskStore::writeCategoryShardNow(
    const QString &profileId, const QString &shardKind, const QString &categoryId, const QList<QByteArray> &rows) const
{
    const QString path = CatalogWritePass(CatalogWritePassKey(), *this, profileId).shardPath(shardKind, categoryId);
    // Stays outside the try block, so a folder that cannot be created reaches the caller, unlike
    // the write failures below.
    createFolder(QFileInfo(path).path());
    std::unique_ptr<CatalogDiskWriter> writer;
    // The rename in publish comes last, after the temporary is complete and flushed, so a failure
    // in an earlier step leaves the old shard untouched. If open itself throws, writer is still
    // null and there is nothing to discard.
    try {
        writer = CatalogDiskWriter::open(path);
        writer->addAll(rows);
        writer->finishTemporary();
        writer->publish();
    } catch (const CatalogDiskError &) {
        // The previous shard, if any, stays.
        if (writer)
            writer->discard();
    }
}

QCoro::Task<> CatalogDiskStore::pruneCategoryShards(
    QString profileId, QString shardKind, QSet<QString> keptCategoryIds) const
{
    pruneCategoryShardsNow(profileId, shardKind, keptCategoryIds);
    co_return;
}

void CatalogDiskStore::pruneCategoryShardsNow(
    const QString &profileId, const QString &shardKind, const QSet<QString> &keptCategoryIds) const
{
    const QString folder = CatalogWritePass(CatalogWritePassKey(), *this, profileId).shardDir(shardKind);
    if (!folderExists(folder))
        return;
    // Compares file names, not ids: each kept id is turned into its shard's name, so names on disk
    // never have to be decoded. An empty set removes every file in the folder.
    QSet<QString> keptNames;
    for (const QString &id : keptCategoryIds)
        keptNames.insert(_categoryShardFileName(id));
    forEachEntry(folder, [&](const fs::directory_entry &entry) {
        std::error_code ignored;
        if (fs::is_directory(entry.symlink_status(ignored)))
            return;
        const QString name = fileName(entry);
        // Temporaries go whatever category they belong to, so this must not run while a writer is
        // still filling a shard in the same folder: its rename would find no file.
        if (name.endsWith(QStringLiteral(".tmp")) || !keptNames.contains(name))
            fs::remove(entry.path(), ignored);
    });
}

void CatalogDiskStore::replaceDerivedFileNow(
    const QString &profileId, const QString &name, const QByteArray &content) const
{
    if (trimUnicode(profileId).isEmpty())
        return;
    // Written in place, without a temporary or a rename. The folder is not created here; if it is
    // missing, open fails and nothing is written.
    QFile file(CatalogWritePass(CatalogWritePassKey(), *this, profileId).derivedPath(name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(content);
}

std::optional<CatalogDiskStore> catalogDiskStoreProvider()
{
    const std::optional<QString> path = LocalStorage::applicationSupportPath();
    if (!path || path->isEmpty())
        return std::nullopt;
    CatalogDiskStore store(*path);
    store.finishInterruptedPublishesOnce();
    return store;
}

void CatalogDiskStore::finishInterruptedPublishesOnce() const
{
    // A build killed while it replaced its files is finished once per process, before any read.
    static QMutex mutex;
    // Static because stores are made anew on each provider call; the folder is the key, so stores
    // on different folders each get their own run.
    static QSet<QString> completed;
    QMutexLocker lock(&mutex);
    if (!completed.contains(catalogDir())) {
        // Runs under the lock, so a second thread waits until the folder is finished instead of
        // reading half of it. The folder is recorded only afterwards: if this throws, the next
        // call tries again.
        completeInterruptedPublishes(*this);
        completed.insert(catalogDir());
    }
}

} // namespace orvanel
