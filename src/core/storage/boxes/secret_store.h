#pragma once

// Secrets at rest: one random 32-byte key protects the credentials box, the account session
// and the TMDB key. The key lives in the user's secret service (QtKeychain); where none
// answers (CI, headless), in an owner-only file next to the database. Never a built-in key.

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

// The per-user secret service, behind a seam so tests run without one.
class SecretService {
public:
    enum class ReadStatus { Found, NotFound, Unavailable };
    struct ReadResult {
        ReadStatus status = ReadStatus::Unavailable;
        QByteArray secret;
    };

    virtual ~SecretService() = default;
    virtual QCoro::Task<ReadResult> read(const QString &account) = 0;
    // False when the service cannot take the secret.
    virtual QCoro::Task<bool> write(const QString &account, const QByteArray &secret) = 0;
};

// QtKeychain, with a time-out: a service that does not answer in time counts as absent.
// Its clear-text fallback is never enabled.
class KeychainSecretService final : public SecretService {
public:
    explicit KeychainSecretService(QString service, int timeoutMs = 4000);
    QCoro::Task<ReadResult> read(const QString &account) override;
    QCoro::Task<bool> write(const QString &account, const QByteArray &secret) override;

private:
    QString m_service;
    int m_timeoutMs;
};

// Holds secrets in memory only (tests, demo). `available` false mimics a machine without
// a secret service.
class InMemorySecretService final : public SecretService {
public:
    explicit InMemorySecretService(bool available = true) : m_available(available) { }
    QCoro::Task<ReadResult> read(const QString &account) override;
    QCoro::Task<bool> write(const QString &account, const QByteArray &secret) override;
    void setAvailable(bool available) { m_available = available; }
    int reads() const { return m_reads; }

private:
    bool m_available;
    int m_reads = 0;
    std::optional<QByteArray> m_secret;
};

// Where the storage key came from.
enum class StorageKeySource { SecretService, KeyFile };

struct StorageKey {
    QByteArray bytes; // 32 bytes
    StorageKeySource source = StorageKeySource::SecretService;
};

// Obtains the storage key: the secret service's when it has one; otherwise an existing key
// file (written when the service was absent earlier); otherwise a new random key, kept by
// the service when it takes it, else in `keyFilePath` (owner-only, announced once in the log).
QCoro::Task<StorageKey> obtainStorageKey(SecretService &service, const QString &keyFilePath);

// Authenticated encryption of values at rest (XChaCha20-Poly1305). The associated data
// binds a ciphertext to its box and key, so entries cannot be swapped between keys.
class ValueCipher {
public:
    explicit ValueCipher(QByteArray key);
    ~ValueCipher();
    ValueCipher(const ValueCipher &) = delete;
    ValueCipher &operator=(const ValueCipher &) = delete;

    QByteArray seal(const QByteArray &plain, const QByteArray &associated) const;
    // None when the ciphertext is damaged or was sealed under another key.
    std::optional<QByteArray> open(const QByteArray &sealed, const QByteArray &associated) const;

private:
    QByteArray m_key;
};

} // namespace orvanel
