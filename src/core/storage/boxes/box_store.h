#pragma once

// The typed key-value box store: one SQLite database, one table per box, WAL. Each box
// keeps a sorted in-memory map that answers the synchronous getters. A write runs one
// transaction with bound parameters; only when SQLite has it does the map change, so a
// failed write reaches its caller and leaves the map as it was. Values keep their type
// (null, bool, integer, real, text, list, map, registered records). Values written
// "protected" (every value of an encrypted box) are sealed with the storage key.
//
// Not thread-safe: the store lives on the thread that opened it (the UI thread).

#include "core/storage/boxes/box_value_codec.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

struct sqlite3;
struct sqlite3_stmt;

namespace orvanel {

class BoxStore;
class ValueCipher;

class Box {
public:
    ~Box();
    Box(const Box &) = delete;
    Box &operator=(const Box &) = delete;

    const QString &name() const { return m_name; }
    bool isEncrypted() const { return m_encrypted; }
    bool isOpen() const;

    qsizetype size() const { return static_cast<qsizetype>(m_entries.size()); }
    bool contains(const QString &key) const { return m_entries.count(key) != 0; }
    // None when absent or unreadable (damaged, or sealed under another key); a stored
    // null comes back as an invalid QVariant.
    std::optional<QVariant> get(const QString &key) const;
    // True when the value is sealed at rest.
    bool isStoredProtected(const QString &key) const;
    // Keys in ascending UTF-16 order.
    QStringList keys() const;
    // Keys that begin with `prefix`, found in the sorted map (no pattern matching).
    QStringList keysWithPrefix(const QString &prefix) const;

    // Writes are synchronous underneath; the tasks complete when SQLite has the change.
    QCoro::Task<> put(QString key, QVariant value, bool protect = false);
    QCoro::Task<> putAll(QList<QPair<QString, QVariant>> entries, bool protect = false);
    QCoro::Task<> remove(QString key);
    QCoro::Task<> removeAll(QStringList keys);

    // The same writes for callers that cannot wait (fire-and-forget migrations). Throw
    // BoxStoreError on failure.
    void putNow(const QString &key, const QVariant &value, bool protect = false);
    void putAllNow(const QList<QPair<QString, QVariant>> &entries, bool protect = false);
    void removeNow(const QString &key);
    void removeAllNow(const QStringList &keys);

    // Large lists and maps can be encoded and decoded away from the owning thread with a copy
    // of the store's codec: the codec bytes of a value not decoded yet (none for any other
    // entry, and in an encrypted box), and a write of bytes the codec made.
    std::optional<QByteArray> encodedBytes(const QString &key) const;
    const BoxValueCodec &codec() const;
    void putEncodedNow(const QString &key, QByteArray codecBytes);

private:
    friend class BoxStore;
    Box(BoxStore *store, QString name, bool encrypted);

    enum class State : quint8 { Decoded, Encoded, Sealed, Damaged };
    struct Entry {
        bool isProtected = false;
        mutable State state = State::Decoded;
        mutable QVariant value;
        mutable QByteArray raw; // codec bytes (Encoded) or sealed bytes (Sealed)
    };
    struct Row {
        int kind = 0;
        QVariant scalar;
        QByteArray blob;
    };

    void load();
    Row encodeRow(const QString &key, const QVariant &value, bool protect, Entry &entry) const;
    void resolve(const QString &key, const Entry &entry) const;
    QByteArray associatedData(const QString &key) const;
    void bindAndStep(sqlite3_stmt *stmt, const QString &key, const Row *row);

    BoxStore *m_store;
    QString m_name;
    QString m_table;
    bool m_encrypted;
    std::map<QString, Entry> m_entries;
    sqlite3_stmt *m_upsert = nullptr;
    sqlite3_stmt *m_delete = nullptr;
};

class BoxStore {
public:
    // The layout this build writes. 1: one codec blob per row; 2: a kind column with
    // native SQLite scalars and sealed values.
    static constexpr int kSchemaVersion = 2;

    // Opens (or creates) the database at `path`, owner-only, and brings an older layout
    // up to date. `cipher` seals protected values; it may be null only for stores that
    // never hold one. Throws BoxStoreError.
    static std::shared_ptr<BoxStore> open(const QString &path, std::shared_ptr<const ValueCipher> cipher);
    ~BoxStore();
    BoxStore(const BoxStore &) = delete;
    BoxStore &operator=(const BoxStore &) = delete;

    BoxValueCodec &codec() { return m_codec; }
    const BoxValueCodec &codec() const { return m_codec; }
    const ValueCipher *cipher() const { return m_cipher.get(); }
    const QString &path() const { return m_path; }
    int schemaVersion() const;

    // Creates the box's table when missing and loads it into memory. Opening an open box
    // answers it again. Names are lower-case letters, digits and '_'.
    Box &openBox(const QString &name, bool encrypted = false);
    // The open box, or null.
    Box *box(const QString &name) const;
    bool isOpen() const { return m_db != nullptr; }
    // Copies the write-ahead log into the database file and empties the log.
    void checkpoint();
    // Closes every box and the database; boxes become unusable.
    void close();

private:
    friend class Box;
    BoxStore(QString path, std::shared_ptr<const ValueCipher> cipher);
    void exec(const char *sql);
    void migrate();
    void migrateFrom1();
    [[noreturn]] void fail(const QString &what) const;

    QString m_path;
    std::shared_ptr<const ValueCipher> m_cipher;
    BoxValueCodec m_codec;
    sqlite3 *m_db = nullptr;
    std::vector<std::unique_ptr<Box>> m_boxes;
};

} // namespace orvanel
