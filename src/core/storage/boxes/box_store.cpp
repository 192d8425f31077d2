/*
 * Keeps named key-value boxes in one SQLite file, one table per box, with each open box mirrored
 * in memory. BoxStore::open prepares the file and brings its layout up to date before a box can be
 * opened; openBox then creates the table, prepares the write statements and loads the rows. Reads
 * are answered from the map, and encoded or sealed values are decoded on first use. Writes go to
 * the database in a transaction first and reach the map only after the commit, so a failed write
 * leaves both as they were. Boxes borrow the store's connection, cipher and codec, so they depend
 * on it staying alive.
 */
#include "core/storage/boxes/box_store.h"

#include "core/storage/boxes/secret_store.h"
#include "core/storage/storage_errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcBoxStore, "orvanel.storage.boxes")

namespace orvanel {

namespace {
// The kind column of a row.
enum Kind : int {
    // These numbers are written to the file, so renumbering or reusing one would make existing
    // rows read as another type.
    KindNull = 0,
    KindBool = 1,
    KindInt = 2,
    KindReal = 3,
    KindText = 4,
    KindEncoded = 5, // list, map or record in the codec's bytes
    KindSealed = 6, // codec bytes sealed with the storage key
};

const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Owns a one-off statement for the length of a scope, so it is finalized on exceptions too. A
// failed prepare leaves it null, which callers test before stepping; finalizing null does nothing.
class Statement {
public:
    Statement(sqlite3 *db, const char *sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            m_stmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    sqlite3_stmt *get() const { return m_stmt; }
    explicit operator bool() const { return m_stmt != nullptr; }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

QString columnText(sqlite3_stmt *stmt, int col)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, col));
    // The text call has to come before the byte count, because it may convert the column and the
    // count then refers to the converted UTF-8. Passing the length keeps text with embedded NULs
    // whole.
    return QString::fromUtf8(text, sqlite3_column_bytes(stmt, col));
}

QByteArray columnBlob(sqlite3_stmt *stmt, int col)
{
    const void *blob = sqlite3_column_blob(stmt, col);
    return QByteArray(static_cast<const char *>(blob), sqlite3_column_bytes(stmt, col));
}

QString tableName(const QString &box)
{
    return QStringLiteral("box_") + box;
}
} // namespace

// --- Box ---------------------------------------------------------------------------------

Box::Box(BoxStore *store, QString name, bool encrypted)
    : m_store(store), m_name(std::move(name)), m_table(tableName(m_name)), m_encrypted(encrypted)
{
}

// After BoxStore::close both pointers are null and finalizing them is a no-op.
Box::~Box()
{
    sqlite3_finalize(m_upsert);
    sqlite3_finalize(m_delete);
}

bool Box::isOpen() const
{
    return m_store && m_store->isOpen() && m_upsert;
}

QByteArray Box::associatedData(const QString &key) const
{
    // Binds a sealed value to its box and key, so a blob moved to another row does not open there.
    // The NUL keeps the two parts apart: box "a" with key "bc" and box "ab" with key "c" would
    // otherwise give the same bytes. Changing this format makes every value already sealed
    // unreadable.
    return m_name.toUtf8() + '\0' + key.toUtf8();
}

// Reads the whole table into the map but only copies encoded and sealed bytes; decrypting and
// decoding wait for resolve. One bad value therefore costs that key alone, while a failed read of
// the table throws.
void Box::load()
{
    const QByteArray select = QStringLiteral("SELECT key, kind, value FROM %1 ORDER BY key").arg(m_table).toUtf8();
    Statement stmt(m_store->m_db, select.constData());
    if (!stmt)
        m_store->fail(QStringLiteral("read box %1").arg(m_name));
    auto hint = m_entries.end();
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        QString key = columnText(stmt.get(), 0);
        Entry entry;
        switch (sqlite3_column_int(stmt.get(), 1)) {
        case KindNull:
            break;
        case KindBool:
            entry.value = QVariant(sqlite3_column_int64(stmt.get(), 2) != 0);
            break;
        case KindInt:
            entry.value = QVariant(static_cast<qlonglong>(sqlite3_column_int64(stmt.get(), 2)));
            break;
        case KindReal:
            entry.value = QVariant(sqlite3_column_double(stmt.get(), 2));
            break;
        case KindText:
            entry.value = QVariant(columnText(stmt.get(), 2));
            break;
        case KindEncoded:
            entry.state = State::Encoded;
            entry.raw = columnBlob(stmt.get(), 2);
            break;
        case KindSealed:
            entry.isProtected = true;
            entry.state = State::Sealed;
            entry.raw = columnBlob(stmt.get(), 2);
            break;
        default:
            // A kind this code does not know keeps its key in the map but reads as no value.
            entry.state = State::Damaged;
            break;
        }
        // Rows arrive in SQLite's byte order, which is the map's order for nearly every key.
        hint = m_entries.emplace_hint(hint, std::move(key), std::move(entry));
        // The hint names the element after the insertion point, so it moves past the new entry. It
        // affects speed only: U+FF01 sorts before U+1F600 in UTF-8 but after it in UTF-16, where
        // the latter starts with D83D, and such a key is still placed correctly.
        ++hint;
    }
    // The loop ends on errors as well as at the last row; without this check a partly read box
    // would pass for a complete one.
    if (rc != SQLITE_DONE)
        m_store->fail(QStringLiteral("read box %1").arg(m_name));
}

// Moves an entry forward through Sealed, Encoded and Decoded, in one call if needed, and caches
// the result in the entry although the method is const. Failure at either step ends in Damaged,
// which is not retried; the raw bytes are dropped from memory while the stored row stays
// untouched.
void Box::resolve(const QString &key, const Entry &entry) const
{
    if (entry.state == State::Sealed) {
        const ValueCipher *cipher = m_store->cipher();
        auto plain = cipher ? cipher->open(entry.raw, associatedData(key)) : std::nullopt;
        if (!plain) {
            qCWarning(lcBoxStore) << "[STORAGE] A protected value of box" << m_name
                                  << "could not be opened with the current key";
            entry.state = State::Damaged;
            entry.raw.clear();
            return;
        }
        entry.raw = std::move(*plain);
        entry.state = State::Encoded;
    }
    if (entry.state == State::Encoded) {
        auto value = m_store->m_codec.decode(entry.raw);
        entry.raw.clear();
        if (!value) {
            qCWarning(lcBoxStore) << "[STORAGE] A damaged value of box" << m_name << "was ignored";
            entry.state = State::Damaged;
            return;
        }
        entry.value = std::move(*value);
        entry.state = State::Decoded;
    }
}

std::optional<QVariant> Box::get(const QString &key) const
{
    auto it = m_entries.find(key);
    if (it == m_entries.end())
        return std::nullopt;
    resolve(key, it->second);
    // A damaged value looks the same to the caller as an absent key, although keys() still lists
    // it.
    if (it->second.state != State::Decoded)
        return std::nullopt;
    return it->second.value;
}

bool Box::isStoredProtected(const QString &key) const
{
    auto it = m_entries.find(key);
    return it != m_entries.end() && it->second.isProtected;
}

QStringList Box::keys() const
{
    QStringList out;
    out.reserve(size());
    for (const auto &[key, entry] : m_entries)
        out.append(key);
    return out;
}

QStringList Box::keysWithPrefix(const QString &prefix) const
{
    QStringList out;
    // Keys with a common prefix lie next to each other in the sorted map, so the walk stops at the
    // first that lacks it. For "a:" among "a", "a:1", "a:2", "b" it starts at "a:1" and ends at
    // "b". An empty prefix gives every key.
    for (auto it = m_entries.lower_bound(prefix); it != m_entries.end() && it->first.startsWith(prefix); ++it)
        out.append(it->first);
    return out;
}

// Prepares both sides of a write, the row for the database and the entry for the map, and touches
// neither of them. An encrypted box protects its values whatever the caller passes for protect.
Box::Row Box::encodeRow(const QString &key, const QVariant &value, bool protect, Entry &entry) const
{
    Row row;
    protect = protect || m_encrypted;
    entry.isProtected = protect;
    if (!protect) {
        switch (value.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            row.kind = KindNull;
            entry.value = QVariant();
            return row;
        case QMetaType::Bool:
            row.kind = KindBool;
            entry.value = QVariant(value.toBool());
            row.scalar = entry.value;
            return row;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::Long:
        case QMetaType::Short:
        case QMetaType::UShort:
            row.kind = KindInt;
            // Integers are widened to 64 bits before they enter the map, because load produces
            // that type as well: an int 5 reads back as a qlonglong 5 both right after the write
            // and after a restart. Floats become doubles for the same reason.
            entry.value = QVariant(value.toLongLong());
            row.scalar = entry.value;
            return row;
        case QMetaType::Double:
        case QMetaType::Float:
            row.kind = KindReal;
            entry.value = QVariant(value.toDouble());
            row.scalar = entry.value;
            return row;
        case QMetaType::QString:
            row.kind = KindText;
            entry.value = value;
            row.scalar = value;
            return row;
        default:
            break;
        }
    }
    // Reached by protected values of every type, scalars included, and by unprotected values of a
    // type the switch does not name. A protected true is thus stored as a sealed blob, not as a
    // KindBool row.
    QByteArray encoded = m_store->m_codec.encode(value);
    if (protect) {
        // openBox already refuses an encrypted box without a cipher; this check covers a single
        // protected value in a plain box.
        const ValueCipher *cipher = m_store->cipher();
        if (!cipher)
            throw SecretStoreError(QStringLiteral("No storage key to protect a value of box %1").arg(m_name));
        row.kind = KindSealed;
        row.blob = cipher->seal(encoded, associatedData(key));
    } else {
        row.kind = KindEncoded;
        row.blob = encoded;
    }
    // The map keeps the codec bytes and decodes on first read, so a value read after a
    // write is exactly what a restart would read.
    entry.state = State::Encoded;
    // For a protected value these are the codec bytes from before sealing, so the first read after
    // a write decodes without using the cipher. The entry is marked protected all the same.
    entry.raw = std::move(encoded);
    return row;
}

void Box::bindAndStep(sqlite3_stmt *stmt, const QString &key, const Row *row)
{
    sqlite3_reset(stmt);
    // Bindings survive a reset, and some of them point at buffers of the previous call that may be
    // gone, so they are cleared before new ones are set.
    sqlite3_clear_bindings(stmt);
    const QByteArray keyUtf8 = key.toUtf8();
    sqlite3_bind_text(stmt, 1, keyUtf8.constData(), static_cast<int>(keyUtf8.size()), SQLITE_TRANSIENT);
    // Declared outside the switch because SQLITE_STATIC makes SQLite read this buffer during the
    // step without copying it. The blob is bound the same way and lives in the caller's row.
    QByteArray text;
    if (row) {
        sqlite3_bind_int(stmt, 2, row->kind);
        switch (row->kind) {
        case KindNull:
            sqlite3_bind_null(stmt, 3);
            break;
        case KindBool:
            sqlite3_bind_int64(stmt, 3, row->scalar.toBool() ? 1 : 0);
            break;
        case KindInt:
            sqlite3_bind_int64(stmt, 3, row->scalar.toLongLong());
            break;
        case KindReal:
            sqlite3_bind_double(stmt, 3, row->scalar.toDouble());
            break;
        case KindText:
            text = row->scalar.toString().toUtf8();
            sqlite3_bind_text64(
                stmt, 3, text.constData(), static_cast<sqlite3_uint64>(text.size()), SQLITE_STATIC, SQLITE_UTF8);
            break;
        default:
            sqlite3_bind_blob64(
                stmt, 3, row->blob.constData(), static_cast<sqlite3_uint64>(row->blob.size()), SQLITE_STATIC);
            break;
        }
    }
    const int rc = sqlite3_step(stmt);
    // Resetting at once ends the statement, so it is not left active when the transaction commits
    // or rolls back. The result was saved first, and a delete of a missing key also ends in
    // SQLITE_DONE.
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE)
        throw BoxStoreError(QStringLiteral("Writing to box %1 failed: %2")
                                .arg(m_name, QString::fromUtf8(sqlite3_errmsg(m_store->m_db))));
}

void Box::putNow(const QString &key, const QVariant &value, bool protect)
{
    putAllNow({qMakePair(key, value)}, protect);
}

void Box::putAllNow(const QList<QPair<QString, QVariant>> &entries, bool protect)
{
    if (!isOpen())
        throw BoxNotOpenError(QStringLiteral("Box %1 is not open").arg(m_name));
    if (entries.isEmpty())
        return;
    std::vector<Entry> fresh(static_cast<size_t>(entries.size()));
    std::vector<Row> rows;
    rows.reserve(fresh.size());
    // All values are encoded and sealed before the transaction begins, so a missing key or a codec
    // error throws with the database and the map untouched, and no write lock is held meanwhile.
    for (qsizetype i = 0; i < entries.size(); ++i)
        rows.push_back(encodeRow(entries[i].first, entries[i].second, protect, fresh[static_cast<size_t>(i)]));

    // IMMEDIATE takes the write lock up front, waiting up to the busy timeout, instead of finding
    // another writer halfway through. It stands outside the try because a failed BEGIN leaves
    // nothing to roll back.
    m_store->exec("BEGIN IMMEDIATE");
    try {
        for (qsizetype i = 0; i < entries.size(); ++i)
            bindAndStep(m_upsert, entries[i].first, &rows[static_cast<size_t>(i)]);
        m_store->exec("COMMIT");
    } catch (...) {
        // Called directly and with its result ignored, so a failing rollback cannot replace the
        // exception that is rethrown.
        sqlite3_exec(m_store->m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // The map follows only after the commit. A key given twice ends with its last value on both
    // sides: ("k", 1), ("k", 2) leaves 2 in the table and in the map.
    for (qsizetype i = 0; i < entries.size(); ++i)
        m_entries.insert_or_assign(entries[i].first, std::move(fresh[static_cast<size_t>(i)]));
}

std::optional<QByteArray> Box::encodedBytes(const QString &key) const
{
    auto it = m_entries.find(key);
    // The protected check is needed beside the state check: a protected value just written is also
    // in state Encoded, with its bytes in clear. A value that get has already decoded gives none,
    // because resolve drops its bytes, and so does a scalar, which never had any.
    if (it == m_entries.end() || it->second.isProtected || it->second.state != State::Encoded)
        return std::nullopt;
    return it->second.raw;
}

const BoxValueCodec &Box::codec() const
{
    return m_store->codec();
}

void Box::putEncodedNow(const QString &key, QByteArray codecBytes)
{
    if (!isOpen())
        throw BoxNotOpenError(QStringLiteral("Box %1 is not open").arg(m_name));
    // The bytes are stored as they come, without sealing, which would break the rule that an
    // encrypted box holds sealed values.
    if (m_encrypted)
        throw BoxStoreError(QStringLiteral("Box %1 only takes values it seals itself").arg(m_name));
    Row row;
    row.kind = KindEncoded;
    row.blob = codecBytes;
    Entry fresh;
    fresh.state = State::Encoded;
    // The bytes are not checked here; if the codec cannot read them, the first get marks the entry
    // damaged and returns none.
    fresh.raw = std::move(codecBytes);
    m_store->exec("BEGIN IMMEDIATE");
    try {
        bindAndStep(m_upsert, key, &row);
        m_store->exec("COMMIT");
    } catch (...) {
        sqlite3_exec(m_store->m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    m_entries.insert_or_assign(key, std::move(fresh));
}

void Box::removeNow(const QString &key)
{
    removeAllNow({key});
}

void Box::removeAllNow(const QStringList &keys)
{
    if (!isOpen())
        throw BoxNotOpenError(QStringLiteral("Box %1 is not open").arg(m_name));
    if (keys.isEmpty())
        return;
    m_store->exec("BEGIN IMMEDIATE");
    try {
        for (const QString &key : keys)
            bindAndStep(m_delete, key, nullptr);
        m_store->exec("COMMIT");
    } catch (...) {
        sqlite3_exec(m_store->m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // Erased only after the commit, so a failed delete leaves the keys readable. Keys that are not
    // present are no error.
    for (const QString &key : keys)
        m_entries.erase(key);
}

QCoro::Task<> Box::put(QString key, QVariant value, bool protect)
{
    // A QCoro task starts running when it is called, so the write is done before the caller
    // awaits. An exception is kept in the task and surfaces at co_await, so a caller that drops
    // the task does not see a failed write; putNow throws directly.
    putNow(key, value, protect);
    co_return;
}

QCoro::Task<> Box::putAll(QList<QPair<QString, QVariant>> entries, bool protect)
{
    putAllNow(entries, protect);
    co_return;
}

QCoro::Task<> Box::remove(QString key)
{
    removeNow(key);
    co_return;
}

QCoro::Task<> Box::removeAll(QStringList keys)
{
    removeAllNow(keys);
    co_return;
}

// --- BoxStore ----------------------------------------------------------------------------

BoxStore::BoxStore(QString path, std::shared_ptr<const ValueCipher> cipher)
    : m_path(std::move(path)), m_cipher(std::move(cipher))
{
}

BoxStore::~BoxStore()
{
    close();
}

void BoxStore::fail(const QString &what) const
{
    const QString reason = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("no database");
    throw BoxStoreError(QStringLiteral("The local database could not %1: %2").arg(what, reason));
}

void BoxStore::exec(const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The message belongs to SQLite and has to be freed, so it is copied before the throw.
        const QString reason = QString::fromUtf8(error ? error : "unknown error");
        sqlite3_free(error);
        throw BoxStoreError(QStringLiteral("The local database refused a statement: %1").arg(reason));
    }
}

std::shared_ptr<BoxStore> BoxStore::open(const QString &path, std::shared_ptr<const ValueCipher> cipher)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder))
        throw BoxStoreError(QStringLiteral("The storage folder could not be created"));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Create the file owner-only before SQLite opens it; SQLite gives its WAL and shared
    // memory files the same permissions.
    if (!info.exists()) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw BoxStoreError(QStringLiteral("The local database could not be created"));
        file.close();
    }
    QFile::setPermissions(path, kOwnerOnly);

    // The store owns the handle from here on, so a throw in the steps below closes it through the
    // destructor. SQLite usually hands out a handle even when opening fails, and fail reads the
    // reason from it.
    std::shared_ptr<BoxStore> store(new BoxStore(path, std::move(cipher)));
    const QByteArray nativePath = QFile::encodeName(path);
    if (sqlite3_open_v2(nativePath.constData(), &store->m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK)
        store->fail(QStringLiteral("be opened"));
    // Another connection's lock is waited for up to 5000 ms before a statement fails as busy.
    sqlite3_busy_timeout(store->m_db, 5000);
    store->exec("PRAGMA journal_mode=WAL");
    // In WAL mode NORMAL keeps the database consistent across a crash; a power loss may
    // lose the last commits, never corrupt the file.
    store->exec("PRAGMA synchronous=NORMAL");
    // Overwritten and deleted values are zeroed inside their pages, so a secret sealed
    // after it was found in clear leaves no clear copy behind in the file.
    store->exec("PRAGMA secure_delete=FAST");
    // Has to come before any openBox, whose CREATE TABLE IF NOT EXISTS would leave a table of the
    // old layout as it is.
    store->migrate();
    return store;
}

void BoxStore::checkpoint()
{
    // Copies the write-ahead log into the main file and cuts the log to zero length, waiting for
    // other connections within the busy timeout.
    exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

int BoxStore::schemaVersion() const
{
    Statement stmt(m_db, "PRAGMA user_version");
    // A new file reports 0, so -1 is free to mean that the version could not be read.
    if (!stmt || sqlite3_step(stmt.get()) != SQLITE_ROW)
        return -1;
    return sqlite3_column_int(stmt.get(), 0);
}

void BoxStore::migrate()
{
    const int version = schemaVersion();
    if (version < 0)
        fail(QStringLiteral("read its schema version"));
    if (version > kSchemaVersion)
        throw BoxStoreError(QStringLiteral("The local database was written by a newer version of the application"));
    if (version == kSchemaVersion)
        return;
    // The layout change and the version number share one transaction, so an interrupted update
    // leaves the old layout with its old number and runs again at the next open. A new file at
    // version 0 has nothing to move and only gets its number.
    exec("BEGIN IMMEDIATE");
    try {
        if (version == 1)
            migrateFrom1();
        exec(QByteArray("PRAGMA user_version=" + QByteArray::number(kSchemaVersion)).constData());
        exec("COMMIT");
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Layout 1 kept every value as one codec blob. The rows move to the kind column form;
// scalars become native SQLite values again.
void BoxStore::migrateFrom1()
{
    QStringList tables;
    {
        // substr is used because the underscore is a wildcard in LIKE, where 'box_%' would also
        // match a table named "boxes". The names are collected and the statement finalized first,
        // since a table cannot be dropped while a read is still active.
        Statement stmt(m_db, "SELECT name FROM sqlite_master WHERE type='table' AND substr(name, 1, 4) = 'box_'");
        if (!stmt)
            fail(QStringLiteral("list its boxes"));
        while (sqlite3_step(stmt.get()) == SQLITE_ROW)
            tables.append(columnText(stmt.get(), 0));
    }
    for (const QString &table : tables) {
        // Each table is copied, dropped and replaced under its old name: box_a is copied to
        // box_a_v2, box_a is dropped, and box_a_v2 becomes box_a.
        const QString next = table + QStringLiteral("_v2");
        exec(QStringLiteral("CREATE TABLE %1 (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)")
                 .arg(next)
                 .toUtf8()
                 .constData());
        const QByteArray select = QStringLiteral("SELECT key, value FROM %1").arg(table).toUtf8();
        const QByteArray insert
            = QStringLiteral("INSERT INTO %1 (key, kind, value) VALUES (?1, ?2, ?3)").arg(next).toUtf8();
        Statement read(m_db, select.constData());
        Statement write(m_db, insert.constData());
        if (!read || !write)
            fail(QStringLiteral("update its layout"));
        while (sqlite3_step(read.get()) == SQLITE_ROW) {
            // The key is copied as raw bytes, so it arrives in the new table without a round trip
            // through QString.
            const QByteArray key = columnBlob(read.get(), 0);
            const QByteArray blob = columnBlob(read.get(), 1);
            const auto value = m_codec.decode(blob);
            // A statement has to be reset before it can be bound again. The bindings of the last
            // row remain, but every path below sets all three anew.
            sqlite3_reset(write.get());
            sqlite3_bind_text(write.get(), 1, key.constData(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            // Stays at this kind when the bytes cannot be decoded, so the row is carried over and
            // reads as damaged later instead of being lost here.
            int kind = KindEncoded;
            QByteArray text;
            if (value) {
                switch (value->typeId()) {
                case QMetaType::UnknownType:
                    kind = KindNull;
                    sqlite3_bind_null(write.get(), 3);
                    break;
                case QMetaType::Bool:
                    kind = KindBool;
                    sqlite3_bind_int64(write.get(), 3, value->toBool() ? 1 : 0);
                    break;
                case QMetaType::LongLong:
                    kind = KindInt;
                    sqlite3_bind_int64(write.get(), 3, value->toLongLong());
                    break;
                case QMetaType::Double:
                    kind = KindReal;
                    sqlite3_bind_double(write.get(), 3, value->toDouble());
                    break;
                case QMetaType::QString:
                    kind = KindText;
                    text = value->toString().toUtf8();
                    sqlite3_bind_text(
                        write.get(), 3, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
                    break;
                default:
                    break;
                }
            }
            // Lists, maps, records and anything unreadable keep their bytes unchanged.
            if (kind == KindEncoded)
                sqlite3_bind_blob(write.get(), 3, blob.constData(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(write.get(), 2, kind);
            // The throw finalizes both statements on its way out, before migrate rolls the whole
            // update back.
            if (sqlite3_step(write.get()) != SQLITE_DONE)
                fail(QStringLiteral("update its layout"));
        }
        exec(QStringLiteral("DROP TABLE %1").arg(table).toUtf8().constData());
        exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(next, table).toUtf8().constData());
    }
}

Box &BoxStore::openBox(const QString &name, bool encrypted)
{
    // A box that is already open is returned before any other check, so its first encrypted
    // setting stands, and after close its name still gives the closed box.
    if (Box *existing = box(name))
        return *existing;
    if (!m_db)
        throw BoxNotOpenError(QStringLiteral("The local database is closed"));
    // The name becomes part of the SQL text, where a table name cannot be a bound parameter, so
    // only these characters are let through. \z is strict about the end, whereas $ would accept
    // "a" followed by a newline.
    static const QRegularExpression validName(QStringLiteral("\\A[a-z0-9_]{1,64}\\z"));
    if (!validName.match(name).hasMatch())
        throw ProgrammingError(QStringLiteral("Invalid box name: %1").arg(name));
    if (encrypted && !m_cipher)
        throw SecretStoreError(QStringLiteral("No storage key to open the encrypted box %1").arg(name));

    const QString table = tableName(name);
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)")
             .arg(table)
             .toUtf8()
             .constData());
    std::unique_ptr<Box> box(new Box(this, name, encrypted));
    const QByteArray upsert
        = QStringLiteral("INSERT OR REPLACE INTO %1 (key, kind, value) VALUES (?1, ?2, ?3)").arg(table).toUtf8();
    const QByteArray remove = QStringLiteral("DELETE FROM %1 WHERE key = ?1").arg(table).toUtf8();
    // Prepared once and reused for each write until close. If either fails, the throw destroys the
    // new box, whose destructor finalizes the one that succeeded.
    if (sqlite3_prepare_v3(m_db, upsert.constData(), -1, SQLITE_PREPARE_PERSISTENT, &box->m_upsert, nullptr)
            != SQLITE_OK
        || sqlite3_prepare_v3(m_db, remove.constData(), -1, SQLITE_PREPARE_PERSISTENT, &box->m_delete, nullptr)
            != SQLITE_OK)
        fail(QStringLiteral("open box %1").arg(name));
    box->load();
    // Registered only after loading succeeds, so a failed opening can be tried again. The vector
    // holds pointers, so references handed out earlier stay valid as it grows.
    m_boxes.push_back(std::move(box));
    return *m_boxes.back();
}

Box *BoxStore::box(const QString &name) const
{
    for (const auto &b : m_boxes) {
        if (b->name() == name)
            return b.get();
    }
    return nullptr;
}

void BoxStore::close()
{
    for (auto &b : m_boxes) {
        // Statements go before the connection, because sqlite3_close refuses to close while any
        // are left. Setting them to null makes isOpen false and keeps the box's destructor from
        // finalizing them twice. The boxes themselves stay, so references to them remain valid and
        // a second close does nothing.
        sqlite3_finalize(b->m_upsert);
        sqlite3_finalize(b->m_delete);
        b->m_upsert = nullptr;
        b->m_delete = nullptr;
    }
    if (m_db) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

} // namespace orvanel
