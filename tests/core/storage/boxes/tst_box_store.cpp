/*
 * Exercises BoxStore, which keeps named boxes of keys and values in one SQLite file, with a table
 * for each box. A Box answers from a map in memory and writes through to the file, so many tests
 * write, let the store go and open the same path again to see what was really stored. Others
 * change the file directly with execOnFile to stage damage, refused writes or another layout.
 * Values pass through BoxValueCodec, and protected ones are also sealed with the ValueCipher given
 * to open.
 */
#include "core/storage/boxes/box_store.h"
#include "core/storage/boxes/secret_store.h"
#include "core/storage/storage_errors.h"

#include "sqlite_file.h"
#include "test_support.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvanel;
using orvanel::testing::runTask;

using orvanel::testing::execOnFile;

namespace {
// The key is 32 equal bytes: the same fill gives a later store the same key, and another fill
// plays the wrong key.
std::shared_ptr<const ValueCipher> makeCipher(char fill = 'k')
{
    return std::make_shared<const ValueCipher>(QByteArray(32, fill));
}

// Writes an SQLite blob literal with two hex digits a byte, so the bytes 05 and 02 become X'0502'.
// Hex keeps quotes and zero bytes out of the SQL text.
QByteArray blobLiteral(const QByteArray &bytes)
{
    return "X'" + bytes.toHex() + "'";
}
} // namespace

class BoxStoreTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // A fresh temporary directory has no boxes folder. BoxStore::open creates it, but a test that
    // writes the file before any open has to make it first.
    QString dbPath() const { return m_dir.filePath(QStringLiteral("boxes/boxes.sqlite")); }

private Q_SLOTS:
    // The tests share m_dir, so the database is removed before each test and each data row;
    // otherwise keys left by one would show up in the next.
    void init() { QFile::remove(dbPath()); }

    void valuesKeepTheirTypeAcrossReopen_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("protect");
        QVariantMap nested {{QStringLiteral("id"), qlonglong(7)}, {QStringLiteral("progress"), 0.5},
            {QStringLiteral("name"), QStringLiteral("Épisode")},
            {QStringLiteral("tags"), QVariantList {true, QVariant(), 3.0}}};
        QTest::addRow("bool") << QVariant(true) << false;
        // One past 2^53 in size, which a double cannot hold: passed through a double it would come
        // back as -9007199254740992.
        QTest::addRow("integer") << QVariant(qlonglong(-9007199254740993LL)) << false;
        QTest::addRow("whole real stays real") << QVariant(30.0) << false;
        QTest::addRow("text") << QVariant(QStringLiteral("a|b ✓")) << false;
        QTest::addRow("empty text") << QVariant(QString()) << false;
        QTest::addRow("map") << QVariant(nested) << false;
        QTest::addRow("list") << QVariant(QVariantList {qlonglong(1), QStringLiteral("1"), false}) << false;
        QTest::addRow("protected text") << QVariant(QStringLiteral("secret")) << true;
        QTest::addRow("protected map") << QVariant(nested) << true;
    }
    void valuesKeepTheirTypeAcrossReopen()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, protect);
        {
            auto store = BoxStore::open(dbPath(), makeCipher());
            Box &box = store->openBox(QStringLiteral("things"));
            QVERIFY(runTask(box.put(QStringLiteral("k"), value, protect)).ok());
            // QVariant can call an integer and a real of the same value equal, so a change from
            // 30.0 to 30 would show only in the type.
            QCOMPARE(box.get(QStringLiteral("k"))->typeId(), value.typeId());
            QCOMPARE(*box.get(QStringLiteral("k")), value);
        }
        auto store = BoxStore::open(dbPath(), makeCipher());
        Box &box = store->openBox(QStringLiteral("things"));
        const auto back = box.get(QStringLiteral("k"));
        QVERIFY(back.has_value());
        QCOMPARE(back->typeId(), value.typeId());
        QCOMPARE(*back, value);
        QCOMPARE(box.isStoredProtected(QStringLiteral("k")), protect);
    }

    void codecRefusesDamagedBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("readable");
        QTest::addRow("text") << QByteArray::fromHex("05026869") << true;
        // Declares more text than follows. A length has to be checked against the bytes that are
        // left, and the whole input is refused rather than cut short.
        QTest::addRow("text longer than the bytes") << QByteArray::fromHex("05ff0168") << false;
        QTest::addRow("list count beyond the bytes") << QByteArray::fromHex("06ffffffff0f00") << false;
        QTest::addRow("trailing bytes") << QByteArray::fromHex("0200") << false;
        QTest::addRow("unknown tag") << QByteArray::fromHex("63") << false;
        QTest::addRow("unregistered record type") << QByteArray::fromHex("08070100") << false;
        QTest::addRow("truncated integer") << QByteArray::fromHex("030102") << false;
        // Each of the 60 filler bytes becomes the pair 06 01, which makes 120 bytes, and a single
        // zero byte ends them. Depth 60 decodes and depth 100 does not, so the limit on nesting
        // lies somewhere between.
        QTest::addRow("nested 60 deep") << QByteArray(60, '\x06').replace('\x06', QByteArray::fromHex("0601")) + '\x00'
                                        << true;
        QTest::addRow("nested 100 deep") << QByteArray(100, '\x06').replace('\x06', QByteArray::fromHex("0601"))
                + '\x00' << false;
    }
    void codecRefusesDamagedBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, readable);
        BoxValueCodec codec;
        QCOMPARE(codec.decode(bytes).has_value(), readable);
    }

    void storedNullIsNotAbsent()
    {
        auto store = BoxStore::open(dbPath(), makeCipher());
        Box &box = store->openBox(QStringLiteral("things"));
        box.putNow(QStringLiteral("n"), QVariant());
        // Two cases must stay apart: a stored null gives an optional that holds an invalid
        // QVariant, while a missing key gives an empty optional. Code that tests only isValid
        // after a fallback would mix them up.
        QVERIFY(box.contains(QStringLiteral("n")));
        QVERIFY(box.get(QStringLiteral("n")).has_value());
        QVERIFY(!box.get(QStringLiteral("n"))->isValid());
        QVERIFY(!box.get(QStringLiteral("missing")).has_value());
    }

    void prefixLookupUsesTheSortedKeys()
    {
        auto store = BoxStore::open(dbPath(), makeCipher());
        Box &box = store->openBox(QStringLiteral("favorites"));
        for (const char *key : {"p1|vod_5", "p10|vod_5", "p1|live_2", "p1", "p|x", "p1_|y", "%|z", "p1%|w"})
            box.putNow(QString::fromLatin1(key), QStringLiteral("v"));
        // "p10|vod_5" and plain "p1" come close but do not start with "p1|". The result is in key
        // order, so live_2 precedes vod_5 although it was put later. The extra parentheses stop
        // the macro from splitting the list at its comma.
        QCOMPARE(box.keysWithPrefix(QStringLiteral("p1|")), (QStringList {"p1|live_2", "p1|vod_5"}));
        // Characters that are wild cards in LIKE patterns are taken literally.
        QCOMPARE(box.keysWithPrefix(QStringLiteral("%|")), QStringList {"%|z"});
        // In a LIKE pattern the underscore would stand for any one character and let in
        // "p10|vod_5" and "p1%|w" too.
        QCOMPARE(box.keysWithPrefix(QStringLiteral("p1_|")), QStringList {"p1_|y"});
        QCOMPARE(box.keys().size(), 8);
    }

    void failedWriteReachesTheCallerAndLeavesTheMap()
    {
        auto store = BoxStore::open(dbPath(), makeCipher());
        Box &box = store->openBox(QStringLiteral("favorites"));
        box.putNow(QStringLiteral("keep"), QStringLiteral("before"));
        // Added only after the first put, because the table must exist and that row has to get in.
        // From then on every INSERT into the table aborts, including the one for a key that is
        // already there.
        execOnFile(dbPath(),
            "CREATE TRIGGER refuse BEFORE INSERT ON box_favorites "
            "BEGIN SELECT RAISE(ABORT, 'disk says no'); END;");

        auto result = runTask(box.put(QStringLiteral("keep"), QStringLiteral("after")));
        QVERIFY(result.finished);
        // The error is carried by the finished task and thrown only by rethrow. Had the map taken
        // the new value anyway, it would say "after" until the next start and "before" from then
        // on.
        QVERIFY(result.error);
        QVERIFY_THROWS_EXCEPTION(BoxStoreError, result.rethrow());
        QCOMPARE(box.get(QStringLiteral("keep"))->toString(), QStringLiteral("before"));

        // A batch fails as a whole: nothing of it reaches the map or the file.
        QVERIFY_THROWS_EXCEPTION(BoxStoreError, box.putAllNow({{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}}));
        QVERIFY(!box.contains(QStringLiteral("a")));

        // With the map gone and the file opened afresh, the keys below come from disk, so a
        // half-written batch would show here as a or b.
        execOnFile(dbPath(), "DROP TRIGGER refuse;");
        store->close();
        auto reopened = BoxStore::open(dbPath(), makeCipher());
        Box &again = reopened->openBox(QStringLiteral("favorites"));
        QCOMPARE(again.keys(), QStringList {"keep"});
        QCOMPARE(again.get(QStringLiteral("keep"))->toString(), QStringLiteral("before"));
    }

    void removeSurvivesReopen()
    {
        {
            auto store = BoxStore::open(dbPath(), makeCipher());
            Box &box = store->openBox(QStringLiteral("things"));
            box.putAllNow({{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}, {QStringLiteral("c"), 3}});
            QVERIFY(runTask(box.removeAll({QStringLiteral("a"), QStringLiteral("c")})).ok());
        }
        auto store = BoxStore::open(dbPath(), makeCipher());
        QCOMPARE(store->openBox(QStringLiteral("things")).keys(), QStringList {"b"});
    }

    void bytesEncodedElsewhereReadAsTheValue()
    {
        const QVariantMap value {{QStringLiteral("items"), QVariantList {QVariantMap {{QStringLiteral("id"), 7}}}},
            {QStringLiteral("signature"), QStringLiteral("1:abc")}};
        {
            auto store = BoxStore::open(dbPath(), makeCipher());
            Box &box = store->openBox(QStringLiteral("cache"));
            const BoxValueCodec codec = box.codec(); // a copy, as a worker thread holds it
            // Takes bytes that are already encoded. They can be handed out again only until the
            // first get decodes them, so encodedBytes has to be asked before get, here and after
            // the reopen below.
            box.putEncodedNow(QStringLiteral("big"), codec.encode(value));
            QCOMPARE(box.encodedBytes(QStringLiteral("big")), std::optional<QByteArray>(codec.encode(value)));
            QCOMPARE(box.get(QStringLiteral("big")), std::optional<QVariant>(value));
            // Once decoded (or for a scalar, or a sealed value) there are no bytes to hand out.
            QVERIFY(!box.encodedBytes(QStringLiteral("big")));
            box.putNow(QStringLiteral("n"), 3);
            QVERIFY(!box.encodedBytes(QStringLiteral("n")));
            Box &sealed = store->openBox(QStringLiteral("secrets"), true);
            QVERIFY_THROWS_EXCEPTION(BoxStoreError, sealed.putEncodedNow(QStringLiteral("x"), codec.encode(value)));
        }
        auto store = BoxStore::open(dbPath(), makeCipher());
        Box &box = store->openBox(QStringLiteral("cache"));
        QVERIFY(box.encodedBytes(QStringLiteral("big")));
        QCOMPARE(store->codec().decode(*box.encodedBytes(QStringLiteral("big"))), std::optional<QVariant>(value));
        QCOMPARE(box.get(QStringLiteral("big")), std::optional<QVariant>(value));
    }

    void protectedValuesAreSealedOnDisk()
    {
        {
            auto store = BoxStore::open(dbPath(), makeCipher());
            // Protection is chosen for a whole box by the second argument of openBox, or for one
            // value in a plain box by the last argument of putNow. Both are checked.
            store->openBox(QStringLiteral("credentials"), true)
                .putNow(QStringLiteral("active"), QStringLiteral("hunter2-password"));
            store->openBox(QStringLiteral("prefs")).putNow(QStringLiteral("token"), QStringLiteral("tok-abc123"), true);
        }
        QFile file(dbPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray all = file.readAll();
        // In write-ahead mode SQLite puts new pages into the -wal file first, so readable text
        // could sit there and not in the main file. After a clean close that file may be missing,
        // which is fine.
        QFile wal(dbPath() + QStringLiteral("-wal"));
        if (wal.open(QIODevice::ReadOnly))
            all += wal.readAll();
        QVERIFY(!all.contains("hunter2-password"));
        QVERIFY(!all.contains("tok-abc123"));
    }

    void sealedValueUnderAnotherKeyReadsAsAbsent()
    {
        {
            auto store = BoxStore::open(dbPath(), makeCipher('a'));
            store->openBox(QStringLiteral("credentials"), true).putNow(QStringLiteral("active"), QStringLiteral("x"));
        }
        auto store = BoxStore::open(dbPath(), makeCipher('b'));
        Box &box = store->openBox(QStringLiteral("credentials"), true);
        // The row is there, so contains says yes, but the other key cannot open its value. get
        // then answers empty and does not throw.
        QVERIFY(box.contains(QStringLiteral("active")));
        QVERIFY(!box.get(QStringLiteral("active")).has_value());
    }

    void sealedValueMovedToAnotherKeyIsRejected()
    {
        {
            auto store = BoxStore::open(dbPath(), makeCipher());
            store->openBox(QStringLiteral("credentials"), true)
                .putNow(QStringLiteral("profile:a"), QStringLiteral("A"));
        }
        // Moves the sealed bytes unchanged to another row. The cipher key is still the right one,
        // so get can refuse them only because they are bound to the row key they were sealed for.
        execOnFile(dbPath(), "UPDATE box_credentials SET key = 'profile:b' WHERE key = 'profile:a';");
        auto store = BoxStore::open(dbPath(), makeCipher());
        QVERIFY(!store->openBox(QStringLiteral("credentials"), true).get(QStringLiteral("profile:b")).has_value());
    }

    void damagedRowReadsAsAbsent()
    {
        {
            auto store = BoxStore::open(dbPath(), makeCipher());
            store->openBox(QStringLiteral("things")).putNow(QStringLiteral("m"), QVariantMap {{"a", 1}});
        }
        // Puts in bytes the codec refuses. As with a wrong cipher key, the row stays listed, the
        // box still opens and only get comes back empty.
        execOnFile(dbPath(), "UPDATE box_things SET value = X'07FFFFFFFF0F' WHERE key = 'm';");
        auto store = BoxStore::open(dbPath(), makeCipher());
        Box &box = store->openBox(QStringLiteral("things"));
        QVERIFY(box.contains(QStringLiteral("m")));
        QVERIFY(!box.get(QStringLiteral("m")).has_value());
    }

    void databaseAndFolderAreOwnerOnly()
    {
        auto store = BoxStore::open(dbPath(), makeCipher());
        store->openBox(QStringLiteral("things")).putNow(QStringLiteral("a"), 1);
        // In Qt's permission flags the last two hex digits stand for group and others, so 0x0077
        // covers read, write and execute for both, and none of them may be set.
        QCOMPARE(QFileInfo(dbPath()).permissions() & 0x0077, QFileDevice::Permissions());
        const auto folder = QFileInfo(QFileInfo(dbPath()).absolutePath()).permissions();
        QCOMPARE(folder & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther),
            QFileDevice::Permissions());
        QCOMPARE(store->schemaVersion(), BoxStore::kSchemaVersion);
    }

    // A database written by the first layout (one codec blob per row, no kind column)
    // opens, keeps every value with its type, and is written in the current layout after.
    void opensADatabaseOfTheOlderLayout()
    {
        QDir().mkpath(QFileInfo(dbPath()).absolutePath());
        BoxValueCodec codec;
        QVariantMap entry {{QStringLiteral("type"), QStringLiteral("movie")}, {QStringLiteral("id"), qlonglong(12)}};
        // Builds the old tables by hand, with values encoded by today's codec so that the checks
        // below can name them directly. user_version is a number SQLite keeps for the
        // application's own use, and here it marks the layout.
        const QByteArray sql = "PRAGMA user_version=1;"
                               "CREATE TABLE box_watch_history (key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL);"
                               "CREATE TABLE box_app_preferences (key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL);"
                               "INSERT INTO box_watch_history VALUES ('p1|movie_12', "
            + blobLiteral(codec.encode(entry))
            + ");"
              "INSERT INTO box_app_preferences VALUES ('playback_volume', "
            + blobLiteral(codec.encode(42.0))
            + ");"
              "INSERT INTO box_app_preferences VALUES ('playback_buffer_mb', "
            + blobLiteral(codec.encode(qlonglong(64)))
            + ");"
              "INSERT INTO box_app_preferences VALUES ('ambient_background_hover', "
            + blobLiteral(codec.encode(false))
            + ");"
              "INSERT INTO box_app_preferences VALUES ('live_stream_ext', "
            + blobLiteral(codec.encode(QStringLiteral("m3u8"))) + ");";
        execOnFile(dbPath(), sql);

        {
            auto store = BoxStore::open(dbPath(), makeCipher());
            QCOMPARE(store->schemaVersion(), BoxStore::kSchemaVersion);
            Box &prefs = store->openBox(QStringLiteral("app_preferences"));
            QCOMPARE(*prefs.get(QStringLiteral("playback_volume")), QVariant(42.0));
            QCOMPARE(*prefs.get(QStringLiteral("playback_buffer_mb")), QVariant(qlonglong(64)));
            QCOMPARE(*prefs.get(QStringLiteral("ambient_background_hover")), QVariant(false));
            QCOMPARE(*prefs.get(QStringLiteral("live_stream_ext")), QVariant(QStringLiteral("m3u8")));
            Box &history = store->openBox(QStringLiteral("watch_history"));
            QCOMPARE(*history.get(QStringLiteral("p1|movie_12")), QVariant(entry));
            history.putNow(QStringLiteral("p1|movie_13"), QVariantMap {{QStringLiteral("id"), qlonglong(13)}});
        }
        auto store = BoxStore::open(dbPath(), makeCipher());
        QCOMPARE(store->openBox(QStringLiteral("watch_history")).keys(), (QStringList {"p1|movie_12", "p1|movie_13"}));
    }

    void refusesADatabaseOfANewerLayout()
    {
        QDir().mkpath(QFileInfo(dbPath()).absolutePath());
        // Stands for a file written by a later program. open throws instead of going on with a
        // layout it does not know.
        execOnFile(dbPath(), "PRAGMA user_version=99;");
        QVERIFY_THROWS_EXCEPTION(BoxStoreError, BoxStore::open(dbPath(), makeCipher()));
    }

    void encryptedBoxNeedsAKey()
    {
        // A store without a cipher still opens. A protected box then fails as soon as it is
        // opened, and a protected value meant for a plain box fails at the put, instead of being
        // stored unsealed.
        auto store = BoxStore::open(dbPath(), nullptr);
        QVERIFY_THROWS_EXCEPTION(SecretStoreError, store->openBox(QStringLiteral("credentials"), true));
        QVERIFY_THROWS_EXCEPTION(
            SecretStoreError, store->openBox(QStringLiteral("prefs")).putNow(QStringLiteral("t"), 1, true));
    }
};

QTEST_GUILESS_MAIN(BoxStoreTest)
#include "tst_box_store.moc"
