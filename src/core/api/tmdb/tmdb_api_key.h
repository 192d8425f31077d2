#pragma once

// The TMDB key: read once from local storage, refreshed from the account service at start-up
// and with every new account session, and recovered once when TMDB rejects it. At most one
// recovery runs at a time and at most one starts in any 5 minutes (on the injectable clock).

#include "core/utils/async.h"
#include "core/utils/clock.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class LocalStorage;

class TmdbApiKeyNotifier : public QObject {
    Q_OBJECT

public:
    static constexpr std::int64_t kRecoveryIntervalMs = 5 * 60 * 1000;

    // The account service's `/config/tmdb-key`, trimmed. Read when a refresh runs.
    using KeyFetch = std::function<QCoro::Task<QString>()>;

    TmdbApiKeyNotifier(
        LocalStorage &storage, KeyFetch fetch, Clock &clock = Clock::system(), QObject *parent = nullptr);

    const std::optional<QString> &state() const { return m_state; }

    // Fetches and stores the key; an empty key changes nothing. Never fails.
    QCoro::Task<> refreshFromBackend();
    // A replacement for a rejected key, or nothing.
    QCoro::Task<std::optional<QString>> recoverRejectedKey();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<std::optional<QString>> _recover();

    LocalStorage *m_storage;
    KeyFetch m_fetch;
    Clock *m_clock;
    std::optional<QString> m_state;
    SingleFlight<std::optional<QString>> m_recovery;
    std::optional<std::int64_t> m_lastAttemptMs;
};

} // namespace orvanel
