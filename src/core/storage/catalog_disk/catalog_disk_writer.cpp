/*
 * Writes JSON lines to a temporary file, hashing them on the way, and turns it into the final file
 * by a rename. The order for one writer is open, add rows, finishTemporary, publish; commit does
 * the last two and syncs the folder. publishTogether renames a whole set whose writers have all
 * been through finishTemporary, after listing the final paths in a note. If the process dies in
 * between, completeInterruptedPublish reads that note and does the remaining renames.
 */
#include "core/storage/catalog_disk/catalog_disk_writer.h"

#include "core/storage/catalog_disk/catalog_disk_paths.h"

#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <system_error>

namespace orvanel {

namespace {

constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

// One FNV-1a step, xor before multiply with overflow wrapping at 64 bits, but over a whole UTF-16
// unit instead of a byte.
inline std::uint64_t mixUnit(std::uint64_t hash, std::uint32_t unit)
{
    return (hash ^ unit) * kFnvPrime;
}

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(path.toStdU16String());
}

// Flushes a folder's entries, so a rename in it survives a power cut.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// The set makes each folder sync once, however many files share it.
void syncFoldersOf(const QStringList &paths)
{
    std::set<QString> folders;
    for (const QString &path : paths)
        folders.insert(QFileInfo(path).absolutePath());
    for (const QString &folder : folders)
        syncFolder(folder);
}

PublishStepHook g_publishStepHook = nullptr;

// Step 0 means the note is in place; step n follows the nth rename.
void publishStep(int step)
{
    if (g_publishStepHook)
        g_publishStepHook(step);
}

} // namespace

void setPublishStepHook(PublishStepHook hook)
{
    g_publishStepHook = hook;
}

// An existing target is replaced in one step by the rename, so its name refers to either the old
// file or the new one.
void replaceFile(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(fsPath(from), fsPath(to), error);
    if (error)
        throw CatalogDiskError(
            QStringLiteral("[CATALOG] cannot replace %1: %2").arg(to, QString::fromStdString(error.message())));
}

namespace {

const QString kPublishNote = QStringLiteral(".publishing");

} // namespace

void publishTogether(const std::vector<std::unique_ptr<CatalogDiskWriter>> &writers)
{
    if (writers.empty())
        return;
    // The first writer's path names the note, and completeInterruptedPublish has to be given that
    // same path to find it.
    const QString note = writers.front()->finalPath() + kPublishNote;
    QByteArray finals;
    QStringList finalPaths;
    for (const auto &writer : writers) {
        // One path per line, so a path must not contain a line feed. The last one leaves an empty
        // piece after splitting, which the reader skips.
        finals += writer->finalPath().toUtf8() + '\n';
        finalPaths.append(writer->finalPath());
    }
    {
        // The note also goes through a temporary and a rename, so a file under the note's own name
        // is complete. The block closes it before the rename.
        QFile file(CatalogDiskPaths::temporaryPath(note));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(finals) != finals.size()
            || !file.flush() || ::fsync(file.handle()) != 0)
            throw CatalogDiskError(QStringLiteral("[CATALOG] cannot write %1: %2").arg(note, file.errorString()));
    }
    // The temporaries' bytes are on disk (finishTemporary); the note's name must be too before
    // any final changes, and every rename before the note goes: a power cut then leaves the old
    // set, or a note that finishes the new one.
    replaceFile(CatalogDiskPaths::temporaryPath(note), note);
    syncFoldersOf({note});
    publishStep(0);
    int step = 0;
    for (const auto &writer : writers) {
        // If a rename throws, the note stays, and completeInterruptedPublish can still finish the
        // set.
        writer->publish();
        publishStep(++step);
    }
    syncFoldersOf(finalPaths);
    std::error_code ignored;
    std::filesystem::remove(fsPath(note), ignored);
}

void completeInterruptedPublish(const QString &firstFinalPath)
{
    const QString note = firstFinalPath + kPublishNote;
    QFile file(note);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> finals = file.readAll().split('\n');
    file.close();
    // Every temporary was complete before the note was written; one already renamed is gone.
    QStringList finalPaths;
    for (const QByteArray &line : finals) {
        const QString finalPath = QString::fromUtf8(line);
        if (finalPath.isEmpty())
            continue;
        finalPaths.append(finalPath);
        const QString temporary = CatalogDiskPaths::temporaryPath(finalPath);
        // With finals A, B and C and a stop after step 1, A's temporary is gone and A is left
        // alone, while B and C are renamed now. A second stop in here does no harm to the order:
        // the note is still there and the rest follows next time.
        if (QFile::exists(temporary))
            replaceFile(temporary, finalPath);
    }
    syncFoldersOf(QStringList {note} + finalPaths);
    std::error_code ignored;
    std::filesystem::remove(fsPath(note), ignored);
}

void completeInterruptedPublishes(const CatalogDiskPaths &paths)
{
    const QString &folder = paths.catalogDir();
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(fsPath(folder), error)) {
        const QString name = QString::fromStdU16String(entry.path().filename().u16string());
        // Cutting the suffix gives back the first final path: "x.jsonl.publishing" becomes
        // "x.jsonl".
        if (name.endsWith(kPublishNote))
            completeInterruptedPublish(folder + u'/' + name.chopped(kPublishNote.size()));
    }
}

// Decodes UTF-8 and mixes UTF-16 units, so the hash equals one taken over the same text held as
// UTF-16. The input must be valid UTF-8; malformed bytes raise no error and merely give some hash.
std::uint64_t CatalogDiskWriter::mixUtf8(std::uint64_t hash, QByteArrayView utf8)
{
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *end = p + utf8.size();
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            hash = mixUnit(hash, b);
            ++p;
            continue;
        }
        std::uint32_t cp;
        int extra;
        if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            extra = 1;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            extra = 2;
        } else {
            cp = b & 0x07;
            extra = 3;
        }
        ++p;
        for (int i = 0; i < extra && p < end; ++i, ++p)
            cp = (cp << 6) | (*p & 0x3F);
        // Beyond the 16-bit range the code point becomes a surrogate pair: U+1F600 less 0x10000 is
        // 0xF600, which gives 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            hash = mixUnit(hash, 0xD800 + (cp >> 10));
            hash = mixUnit(hash, 0xDC00 + (cp & 0x3FF));
        } else {
            hash = mixUnit(hash, cp);
        }
    }
    return hash;
}

std::unique_ptr<CatalogDiskWriter> CatalogDiskWriter::open(const QString &finalPath)
{
    const QString temporary = CatalogDiskPaths::temporaryPath(finalPath);
    auto sink = std::make_unique<QFile>(temporary);
    // Unbuffered: the writer hands the file 256 lines at a time itself.
    if (!sink->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        throw CatalogDiskError(QStringLiteral("[CATALOG] cannot open %1: %2").arg(temporary, sink->errorString()));
    return std::unique_ptr<CatalogDiskWriter>(new CatalogDiskWriter(std::move(sink), temporary, finalPath));
}

CatalogDiskWriter::CatalogDiskWriter(std::unique_ptr<QFile> sink, QString temporaryPath, QString finalPath)
    : m_sink(std::move(sink)), m_temporaryPath(std::move(temporaryPath)), m_finalPath(std::move(finalPath))
{
}

// Only closes the file. Lines still in the buffer are not written and the temporary is not
// removed, so finish or discard the writer first.
CatalogDiskWriter::~CatalogDiskWriter()
{
    if (m_sink)
        m_sink->close();
}

void CatalogDiskWriter::add(const json::Value &row)
{
    addJson(json::serialize(row));
}

void CatalogDiskWriter::addJson(QByteArrayView compactJson)
{
    // The line feed is hashed too, so the rows "ab", "c" and the rows "a", "bc" feed different
    // sequences.
    m_contentHash = mixUnit(mixUtf8(m_contentHash, compactJson), 0x0A);
    m_buffer.append(compactJson);
    m_buffer.append('\n');
    ++m_lineCount;
    // At 256 lines per flush, 600 rows cause two writes here and leave 88 for finishTemporary.
    if (++m_bufferedLines >= kLinesPerFlush)
        _flushBuffer();
}

void CatalogDiskWriter::addAll(const QList<QByteArray> &compactJsonRows)
{
    for (const QByteArray &row : compactJsonRows)
        addJson(row);
}

void CatalogDiskWriter::_flushBuffer()
{
    if (m_bufferedLines == 0)
        return;
    if (!m_sink || m_sink->write(m_buffer) != m_buffer.size())
        throw CatalogDiskError(QStringLiteral("[CATALOG] cannot write %1: %2")
                                   .arg(m_temporaryPath, m_sink ? m_sink->errorString() : QStringLiteral("closed")));
    m_buffer.clear();
    m_bufferedLines = 0;
}

void CatalogDiskWriter::finishTemporary()
{
    _flushBuffer();
    if (!m_sink)
        throw CatalogDiskError(QStringLiteral("[CATALOG] writer already closed: %1").arg(m_temporaryPath));
    // On disk before any rename makes it a final file.
    const bool flushed = m_sink->flush() && ::fsync(m_sink->handle()) == 0;
    m_sink->close();
    const bool closed = m_sink->error() == QFileDevice::NoError;
    // Copied before reset destroys the file object. The sink is dropped even on failure, so a
    // second call throws "already closed".
    const QString error = m_sink->errorString();
    m_sink.reset();
    if (!flushed || !closed)
        throw CatalogDiskError(QStringLiteral("[CATALOG] cannot finish %1: %2").arg(m_temporaryPath, error));
}

// Requires finishTemporary first; otherwise buffered lines would be missing from the final file.
void CatalogDiskWriter::publish()
{
    replaceFile(m_temporaryPath, m_finalPath);
}

void CatalogDiskWriter::discard() noexcept
{
    m_buffer.clear();
    m_bufferedLines = 0;
    if (m_sink) {
        m_sink->close();
        m_sink.reset();
    }
    // After a publish the temporary no longer exists, so this leaves the final file alone.
    std::error_code ignored;
    std::filesystem::remove(fsPath(m_temporaryPath), ignored);
}

QCoro::Task<> CatalogDiskWriter::commit()
{
    finishTemporary();
    publish();
    // Makes the rename itself durable; finishTemporary has only secured the bytes.
    syncFoldersOf({m_finalPath});
    co_return;
}

QCoro::Task<> CatalogDiskWriter::abort()
{
    discard();
    co_return;
}

} // namespace orvanel
