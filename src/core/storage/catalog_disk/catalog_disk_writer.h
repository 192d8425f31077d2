#pragma once

// Writes one catalog file safely: lines go to "<final>.tmp", 256 at a time, and the finished
// file replaces the final one by a rename, so a reader sees the previous complete file or the
// new complete file. The writer keeps the number of lines and a running FNV-1a 64 hash of the
// UTF-16 code units of every line and its line feed, which feed the refresh's content
// signatures: equal content written in equal order gives the same hash.

#include "core/utils/json.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

namespace orvanel {

class CatalogDiskWriter {
public:
    static constexpr int kLinesPerFlush = 256;
    static constexpr std::uint64_t kHashOffsetBasis = 0xcbf29ce484222325ULL;

    // Opens (truncating) `finalPath` + ".tmp"; the folder must exist. Fails with CatalogDiskError.
    static std::unique_ptr<CatalogDiskWriter> open(const QString &finalPath);

    ~CatalogDiskWriter();
    CatalogDiskWriter(const CatalogDiskWriter &) = delete;
    CatalogDiskWriter &operator=(const CatalogDiskWriter &) = delete;

    // One row as one line of compact JSON. Fails only when handing a full buffer to the file fails.
    void add(const json::Value &row);
    // One row already written as compact JSON text (UTF-8, no line feed).
    void addJson(QByteArrayView compactJson);
    void addAll(const QList<QByteArray> &compactJsonRows);
    void _flushBuffer();

    // Flushes, closes and renames the temporary file over the final one.
    QCoro::Task<> commit();
    // Clears the buffer, closes and deletes the temporary file; never fails.
    QCoro::Task<> abort();

    // The two halves of `commit`, for callers that replace several files together.
    void finishTemporary();
    void publish();
    void discard() noexcept;

    std::int64_t lineCount() const { return m_lineCount; }
    std::int64_t contentHash() const { return static_cast<std::int64_t>(m_contentHash); }

    // FNV-1a 64 of the UTF-16 code units of a UTF-8 text, continued from `hash`.
    static std::uint64_t mixUtf8(std::uint64_t hash, QByteArrayView utf8);

private:
    CatalogDiskWriter(std::unique_ptr<QFile> sink, QString temporaryPath, QString finalPath);
    // The files it writes: only what replaces them knows, so a writer is no door to read a
    // catalog by (readers go through the gate's read pass).
    const QString &temporaryPath() const { return m_temporaryPath; }
    const QString &finalPath() const { return m_finalPath; }
    friend void publishTogether(const std::vector<std::unique_ptr<CatalogDiskWriter>> &writers);
    friend QCoro::Task<> commitCatalogWriter(CatalogDiskWriter &writer);

    std::unique_ptr<QFile> m_sink;
    QString m_temporaryPath;
    QString m_finalPath;
    QByteArray m_buffer;
    int m_bufferedLines = 0;
    std::int64_t m_lineCount = 0;
    std::uint64_t m_contentHash = kHashOffsetBasis;
};

// Replaces `to` by `from` in one step (the file system's rename, replacing an existing file).
void replaceFile(const QString &from, const QString &to);

// Replaces the final files of finished writers as one set. Renames of several files cannot be one
// step, so a note beside the first final ("<final>.publishing") lists them while the renames run:
// a process killed half-way leaves the note, and completeInterruptedPublish finishes the set, so
// readers never meet a mix of two builds.
void publishTogether(const std::vector<std::unique_ptr<CatalogDiskWriter>> &writers);
// Steps of publishTogether, for a durability check that stops a process at each one: 0 once
// the note is in place, then i after the i-th rename. Null (the default) in the application.
using PublishStepHook = void (*)(int step);
void setPublishStepHook(PublishStepHook hook);
// Finishes the set a killed publishTogether left beside `firstFinalPath`; nothing without a note.
void completeInterruptedPublish(const QString &firstFinalPath);
// The same for every note in the catalog folder: completeInterruptedPublishes (catalog_disk_paths.h).

} // namespace orvanel
