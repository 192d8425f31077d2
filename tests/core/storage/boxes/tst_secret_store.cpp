/*
 * Covers where the storage key is kept and how values are sealed with it. obtainStorageKey gets
 * the key from a SecretService, or from an owner-only file when the service cannot keep one, and
 * later calls have to return the same key. The tests play the service with an in-memory one that
 * can be switched off and a scripted one with set answers. ValueCipher is tested apart, with a
 * fixed key.
 */
#include "core/storage/boxes/secret_store.h"
#include "core/storage/storage_errors.h"

#include "test_support.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvanel;
using orvanel::testing::runTask;

namespace {
// A secret service that answers with a fixed status (a broken or locked keychain).
class ScriptedSecretService final : public SecretService {
public:
    // Set by the test before the call. Written keys are counted but not kept, so a write does not
    // change what the next read answers.
    ReadResult readAnswer;
    bool writeAnswer = true;
    int writes = 0;
    QCoro::Task<ReadResult> read(const QString &) override { co_return readAnswer; }
    QCoro::Task<bool> write(const QString &, const QByteArray &) override
    {
        ++writes;
        co_return writeAnswer;
    }
};
} // namespace

class SecretStoreTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString keyFile() const { return m_dir.filePath(QStringLiteral("boxes/storage.key")); }

    // A failed task becomes a warning and a default StorageKey, so the caller's own checks fail
    // instead of an empty result being read. A test that expects the error calls obtainStorageKey
    // directly.
    StorageKey obtain(SecretService &service)
    {
        auto result = runTask(obtainStorageKey(service, keyFile()));
        if (!result.ok())
            qWarning() << result.errorText();
        return result.value.value_or(StorageKey {});
    }

private Q_SLOTS:
    void init() { QFile::remove(keyFile()); }

    void serviceKeepsANewKeyAndAnswersItLater()
    {
        InMemorySecretService service;
        const StorageKey first = obtain(service);
        QCOMPARE(first.bytes.size(), 32);
        QCOMPARE(first.source, StorageKeySource::SecretService);
        QVERIFY(!QFile::exists(keyFile()));
        const StorageKey again = obtain(service);
        QCOMPARE(again.bytes, first.bytes);
    }

    void withoutServiceTheKeyGoesToAnOwnerOnlyFile()
    {
        InMemorySecretService service(/*available=*/false);
        const StorageKey first = obtain(service);
        QCOMPARE(first.source, StorageKeySource::KeyFile);
        QVERIFY(QFile::exists(keyFile()));
        QCOMPARE(QFileInfo(keyFile()).permissions() & 0x0077, QFileDevice::Permissions());
        QCOMPARE(obtain(service).bytes, first.bytes);
        QVERIFY(first.bytes != QByteArray(32, '\0'));
    }

    // A key file written while no service answered keeps protecting the stored values when
    // a service appears later; the service is not given a different key.
    void keyFileWinsOverAnEmptyServiceThatAppearsLater()
    {
        InMemorySecretService service(false);
        const StorageKey fileKey = obtain(service);
        service.setAvailable(true);
        // Values may already be sealed under the file's key, and a different key from the service
        // would leave them unreadable.
        const StorageKey later = obtain(service);
        QCOMPARE(later.bytes, fileKey.bytes);
        QCOMPARE(later.source, StorageKeySource::KeyFile);
    }

    void serviceThatRefusesTheKeyFallsBackToTheFile()
    {
        ScriptedSecretService service;
        // The service answers but has no key, so a new one is offered to it, once. Its refusal is
        // what sends the key to the file.
        service.readAnswer = {SecretService::ReadStatus::NotFound, {}};
        service.writeAnswer = false;
        const StorageKey key = obtain(service);
        QCOMPARE(service.writes, 1);
        QCOMPARE(key.source, StorageKeySource::KeyFile);
        QVERIFY(QFile::exists(keyFile()));
    }

    void damagedKeyFileIsAnError()
    {
        QDir().mkpath(QFileInfo(keyFile()).absolutePath());
        QFile file(keyFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Five bytes cannot be a 32-byte key. A new key in their place would hide the damage and
        // cut off values sealed earlier, so the call fails.
        file.write("short");
        file.close();
        InMemorySecretService service(false);
        auto result = runTask(obtainStorageKey(service, keyFile()));
        QVERIFY_THROWS_EXCEPTION(SecretStoreError, result.rethrow());
    }

    void cipherRoundTripAndTamper_data()
    {
        QTest::addColumn<int>("flipAt"); // -1: untouched
        QTest::addColumn<QByteArray>("openWith");
        QTest::addColumn<bool>("opens");
        // The length is passed because the text holds a zero byte: box, the zero and key make 7.
        // Without it the array would end after box.
        QTest::addRow("untouched") << -1 << QByteArray("box\0key", 7) << true;
        QTest::addRow("other associated data") << -1 << QByteArray("box\0other", 9) << false;
        QTest::addRow("flipped ciphertext byte") << 30 << QByteArray("box\0key", 7) << false;
        QTest::addRow("flipped nonce byte") << 3 << QByteArray("box\0key", 7) << false;
    }
    void cipherRoundTripAndTamper()
    {
        QFETCH(int, flipAt);
        QFETCH(QByteArray, openWith);
        QFETCH(bool, opens);
        ValueCipher cipher(QByteArray(32, 'z'));
        const QByteArray plain("the account session");
        QByteArray sealed = cipher.seal(plain, QByteArray("box\0key", 7));
        QVERIFY(!sealed.contains(plain));
        if (flipAt >= 0)
            sealed[flipAt] = static_cast<char>(sealed[flipAt] ^ 0x01);
        const auto back = cipher.open(sealed, openWith);
        QCOMPARE(back.has_value(), opens);
        if (opens)
            QCOMPARE(*back, plain);
    }

    void sealingTwiceGivesDifferentBytes()
    {
        ValueCipher cipher(QByteArray(32, 'z'));
        // Text, key and associated data are equal, so the difference comes from a fresh nonce in
        // each call. Sealed bytes therefore cannot tell whether two values are the same.
        QVERIFY(cipher.seal("same", "ad") != cipher.seal("same", "ad"));
    }
};

QTEST_GUILESS_MAIN(SecretStoreTest)
#include "tst_secret_store.moc"
