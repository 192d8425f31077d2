/*
 * Finds or creates the key that seals stored values, and does the sealing. obtainStorageKey() asks
 * the secret service, then the key file, and makes a random key only when neither yields one; the
 * new key goes to the service if it takes it, otherwise to the file. ValueCipher uses the key with
 * XChaCha20-Poly1305, putting a version byte and a nonce before the ciphertext. Keychain calls are
 * jobs awaited with a time limit, so a service that stays silent cannot hold up the caller
 * forever.
 */
#include "core/storage/boxes/secret_store.h"

#include "core/storage/storage_errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>
#include <sodium.h>

#include <chrono>

Q_LOGGING_CATEGORY(lcSecrets, "orvanel.storage.secrets")

namespace orvanel {

namespace {
constexpr qsizetype kKeyBytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
const char kSealVersion = 1;

void ensureSodium()
{
    // The static runs sodium_init() once and keeps the outcome, so after a failed start every
    // later call throws too. The function answers 1 when already initialised, hence the test for
    // >= 0.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw SecretStoreError(QStringLiteral("The encryption library could not start"));
}

QByteArray randomKey()
{
    ensureSodium();
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    randombytes_buf(key.data(), static_cast<size_t>(key.size()));
    return key;
}

// None means only that there is no file. One that cannot be read or has the wrong length throws,
// so obtainStorageKey() does not take it for missing and replace a key that existing values still
// need.
std::optional<QByteArray> readKeyFile(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw SecretStoreError(QStringLiteral("The storage key file could not be read"));
    const QByteArray key = file.readAll();
    if (key.size() != kKeyBytes)
        throw SecretStoreError(QStringLiteral("The storage key file is damaged"));
    // Tighten permissions left loose by an outside copy or restore.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return key;
}

void writeKeyFile(const QString &path, const QByteArray &key)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and renames it on commit, so an interrupted write
    // leaves no half key at `path`. commit() also fails if the write before it failed.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw SecretStoreError(QStringLiteral("The storage key file could not be created"));
    // Owner-only before the key is written, so it is never readable by others.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(key);
    if (!file.commit())
        throw SecretStoreError(QStringLiteral("The storage key file could not be written"));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

const QString kKeyAccount = QStringLiteral("storage-key");
} // namespace

KeychainSecretService::KeychainSecretService(QString service, int timeoutMs)
    : m_service(std::move(service)), m_timeoutMs(timeoutMs)
{
}

QCoro::Task<SecretService::ReadResult> KeychainSecretService::read(const QString &account)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    // The job must outlive its finished signal, because its error and data are read after the
    // wait.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(account);
    // The wait is set up before start() so that an early finished signal is not missed.
    auto finished = qCoro(job, &QKeychain::Job::finished, std::chrono::milliseconds(m_timeoutMs));
    job->start();
    const auto done = co_await std::move(finished);
    if (!done) {
        // Let a late answer clean the job up; the service counts as absent.
        job->setAutoDelete(true);
        co_return ReadResult {ReadStatus::Unavailable, {}};
    }
    ReadResult result;
    switch (job->error()) {
    case QKeychain::NoError:
        result = {ReadStatus::Found, job->binaryData()};
        break;
    case QKeychain::EntryNotFound:
        result = {ReadStatus::NotFound, {}};
        break;
    // Other errors count as unavailable, not as missing; this keeps obtainStorageKey() from
    // writing a new key over an entry it could not read.
    default:
        result = {ReadStatus::Unavailable, {}};
        break;
    }
    job->deleteLater();
    co_return result;
}

QCoro::Task<bool> KeychainSecretService::write(const QString &account, const QByteArray &secret)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(account);
    job->setBinaryData(secret);
    auto finished = qCoro(job, &QKeychain::Job::finished, std::chrono::milliseconds(m_timeoutMs));
    job->start();
    const auto done = co_await std::move(finished);
    if (!done) {
        // A write that times out may still succeed later. obtainStorageKey() puts the same key in
        // the file, so the two agree.
        job->setAutoDelete(true);
        co_return false;
    }
    const bool ok = job->error() == QKeychain::NoError;
    job->deleteLater();
    co_return ok;
}

// One secret serves every account name, and a read is counted even when the service is set
// unavailable.
QCoro::Task<SecretService::ReadResult> InMemorySecretService::read(const QString &)
{
    ++m_reads;
    if (!m_available)
        co_return ReadResult {ReadStatus::Unavailable, {}};
    if (!m_secret)
        co_return ReadResult {ReadStatus::NotFound, {}};
    co_return ReadResult {ReadStatus::Found, *m_secret};
}

QCoro::Task<bool> InMemorySecretService::write(const QString &, const QByteArray &secret)
{
    if (!m_available)
        co_return false;
    m_secret = secret;
    co_return true;
}

QCoro::Task<StorageKey> obtainStorageKey(SecretService &service, const QString &keyFilePath)
{
    const auto stored = co_await service.read(kKeyAccount);
    if (stored.status == SecretService::ReadStatus::Found && stored.secret.size() == kKeyBytes)
        co_return StorageKey {stored.secret, StorageKeySource::SecretService};

    // A key file written while the service was absent still protects the stored values.
    if (auto fileKey = readKeyFile(keyFilePath))
        co_return StorageKey {*fileKey, StorageKeySource::KeyFile};

    if (stored.status == SecretService::ReadStatus::Found)
        qCWarning(lcSecrets) << "[STORAGE] The secret service holds an unusable storage key; making a new one";

    // The key is returned only once the service or the file has it; if both fail, writeKeyFile()
    // throws and no value gets sealed with a key that would be lost on exit.
    const QByteArray key = randomKey();
    if (stored.status != SecretService::ReadStatus::Unavailable && co_await service.write(kKeyAccount, key))
        co_return StorageKey {key, StorageKeySource::SecretService};

    writeKeyFile(keyFilePath, key);
    qCInfo(lcSecrets) << "[STORAGE] No secret service answered; the storage key is kept in an owner-only file";
    co_return StorageKey {key, StorageKeySource::KeyFile};
}

ValueCipher::ValueCipher(QByteArray key) : m_key(std::move(key))
{
    ensureSodium();
    // libsodium takes the key as a bare pointer without a length, so a short key would make it
    // read past the end.
    if (m_key.size() != kKeyBytes)
        throw SecretStoreError(QStringLiteral("The storage key has the wrong length"));
}

ValueCipher::~ValueCipher()
{
    sodium_memzero(m_key.data(), static_cast<size_t>(m_key.size()));
}

QByteArray ValueCipher::seal(const QByteArray &plain, const QByteArray &associated) const
{
    constexpr auto nonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    // Version byte, 24-byte nonce, ciphertext, 16-byte tag: 10 plain bytes give 1 + 24 + 10 + 16 =
    // 51.
    QByteArray out(1 + nonceBytes + plain.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES, Qt::Uninitialized);
    out[0] = kSealVersion;
    auto *nonce = reinterpret_cast<unsigned char *>(out.data() + 1);
    // Each call needs a fresh nonce, since repeating one under the same key breaks the encryption.
    // Sealing a value twice therefore gives different bytes.
    randombytes_buf(nonce, nonceBytes);
    unsigned long long written = 0;
    // The associated data is authenticated but not stored, so open() must be given the same bytes
    // again.
    crypto_aead_xchacha20poly1305_ietf_encrypt(reinterpret_cast<unsigned char *>(out.data() + 1 + nonceBytes), &written,
        reinterpret_cast<const unsigned char *>(plain.constData()), static_cast<unsigned long long>(plain.size()),
        reinterpret_cast<const unsigned char *>(associated.constData()),
        static_cast<unsigned long long>(associated.size()), nullptr, nonce,
        reinterpret_cast<const unsigned char *>(m_key.constData()));
    out.resize(1 + nonceBytes + static_cast<qsizetype>(written));
    return out;
}

std::optional<QByteArray> ValueCipher::open(const QByteArray &sealed, const QByteArray &associated) const
{
    constexpr auto nonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
    constexpr auto macBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
    // The shortest accepted input is 41 bytes, an empty value; this also keeps the lengths
    // computed below from going negative.
    if (sealed.size() < 1 + static_cast<qsizetype>(nonceBytes + macBytes) || sealed[0] != kSealVersion)
        return std::nullopt;
    const qsizetype cipherLen = sealed.size() - 1 - static_cast<qsizetype>(nonceBytes);
    QByteArray plain(cipherLen - static_cast<qsizetype>(macBytes), Qt::Uninitialized);
    unsigned long long written = 0;
    const int rc = crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char *>(plain.data()), &written,
        nullptr, reinterpret_cast<const unsigned char *>(sealed.constData() + 1 + nonceBytes),
        static_cast<unsigned long long>(cipherLen), reinterpret_cast<const unsigned char *>(associated.constData()),
        static_cast<unsigned long long>(associated.size()),
        reinterpret_cast<const unsigned char *>(sealed.constData() + 1),
        reinterpret_cast<const unsigned char *>(m_key.constData()));
    // A wrong key, altered bytes and different associated data all end here and cannot be told
    // apart.
    if (rc != 0)
        return std::nullopt;
    plain.resize(static_cast<qsizetype>(written));
    return plain;
}

} // namespace orvanel
