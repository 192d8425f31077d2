/*
 * Holds the TMDB key in memory, starting from the stored one, and replaces it when the backend
 * hands out another. A refresh fetches, trims, stores and then publishes the key, in that order.
 * Recovery wraps a refresh in a single flight and judges it by comparing the key before and after,
 * because a refresh swallows its own errors.
 */
#include "core/api/tmdb/tmdb_api_key.h"

#include "core/storage/local_storage.h"
#include "core/utils/text.h"

#include <QLoggingCategory>

namespace orvanel {

Q_LOGGING_CATEGORY(lcTmdbKey, "orvanel.tmdb")

TmdbApiKeyNotifier::TmdbApiKeyNotifier(LocalStorage &storage, KeyFetch fetch, Clock &clock, QObject *parent)
    : QObject(parent), m_storage(&storage), m_fetch(std::move(fetch)), m_clock(&clock), m_state(storage.getTmdbApiKey())
{
}

QCoro::Task<> TmdbApiKeyNotifier::refreshFromBackend()
{
    try {
        if (!m_fetch)
            co_return;
        auto fetching = m_fetch();
        const QString key = trimUnicode(co_await std::move(fetching));
        if (key.isEmpty())
            co_return;
        auto storing = m_storage->setTmdbApiKey(key);
        co_await std::move(storing);
        // Reached only once the store has finished: if storing throws, the state keeps the old key
        // and no signal goes out.
        if (m_state != key) {
            m_state = key;
            Q_EMIT changed();
        }
    } catch (...) {
        // No session, offline, or the service failed: the stored key stays in use.
        qCDebug(lcTmdbKey) << "[TMDB] key refresh failed";
    }
}

QCoro::Task<std::optional<QString>> TmdbApiKeyNotifier::recoverRejectedKey()
{
    // A caller that arrives during a recovery joins it whatever the interval says; only a new
    // start is held back.
    if (!m_recovery.inFlight()) {
        if (m_lastAttemptMs && m_clock->monotonicMs() - *m_lastAttemptMs < kRecoveryIntervalMs)
            co_return std::nullopt;
    }
    auto sharing = m_recovery.run([this] { return _recover(); });
    co_return co_await std::move(sharing);
}

QCoro::Task<std::optional<QString>> TmdbApiKeyNotifier::_recover()
{
    const std::optional<QString> rejected = m_state;
    std::exception_ptr failure;
    try {
        auto refreshing = refreshFromBackend();
        co_await std::move(refreshing);
    } catch (...) {
        failure = std::current_exception();
    }
    // The pause counts from the end of an attempt: after one that finished at 10000 ms, the next
    // may start at 310000 ms.
    m_lastAttemptMs = m_clock->monotonicMs();
    if (failure)
        std::rethrow_exception(failure);
    if (m_state && !m_state->isEmpty() && m_state != rejected)
        co_return QString(*m_state); // a copy: QCoro moves from lvalues
    co_return std::nullopt;
}

} // namespace orvanel
