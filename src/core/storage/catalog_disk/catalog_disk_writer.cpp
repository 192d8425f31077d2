#include "core/storage/catalog_disk/catalog_disk_writer.h"

#include "core/storage/catalog_disk/catalog_disk_paths.h"

#include <filesystem>
#include <system_error>

namespace orvanel {

namespace {

constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

inline std::uint64_t mixUnit(std::uint64_t hash, std::uint32_t unit)
{
    return (hash ^ unit) * kFnvPrime;
}

std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(path.toStdU16String());
}

} // namespace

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
    const QString note = writers.front()->finalPath() + kPublishNote;
    QByteArray finals;
    for (const auto &writer : writers)
        finals += writer->finalPath().toUtf8() + '\n';
    {
        QFile file(CatalogDiskPaths::temporaryPath(note));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(finals) != finals.size()
            || !file.flush())
            throw CatalogDiskError(QStringLiteral("[CATALOG] cannot write %1: %2").arg(note, file.errorString()));
    }
    replaceFile(CatalogDiskPaths::temporaryPath(note), note);
    for (const auto &writer : writers)
        writer->publish();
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
    for (const QByteArray &line : finals) {
        const QString finalPath = QString::fromUtf8(line);
        if (finalPath.isEmpty())
            continue;
        const QString temporary = CatalogDiskPaths::temporaryPath(finalPath);
        if (QFile::exists(temporary))
            replaceFile(temporary, finalPath);
    }
    std::error_code ignored;
    std::filesystem::remove(fsPath(note), ignored);
}

void completeInterruptedPublishes(const QString &folder)
{
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(fsPath(folder), error)) {
        const QString name = QString::fromStdU16String(entry.path().filename().u16string());
        if (name.endsWith(kPublishNote))
            completeInterruptedPublish(folder + u'/' + name.chopped(kPublishNote.size()));
    }
}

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
    m_contentHash = mixUnit(mixUtf8(m_contentHash, compactJson), 0x0A);
    m_buffer.append(compactJson);
    m_buffer.append('\n');
    ++m_lineCount;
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
    const bool flushed = m_sink->flush();
    m_sink->close();
    const bool closed = m_sink->error() == QFileDevice::NoError;
    const QString error = m_sink->errorString();
    m_sink.reset();
    if (!flushed || !closed)
        throw CatalogDiskError(QStringLiteral("[CATALOG] cannot finish %1: %2").arg(m_temporaryPath, error));
}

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
    std::error_code ignored;
    std::filesystem::remove(fsPath(m_temporaryPath), ignored);
}

QCoro::Task<> CatalogDiskWriter::commit()
{
    finishTemporary();
    publish();
    co_return;
}

QCoro::Task<> CatalogDiskWriter::abort()
{
    discard();
    co_return;
}

} // namespace orvanel
