#pragma once

// Failures of outside services are reported at most once in any 10 minutes per service
// and context, so an outage does not flood the crash-report service.

#include "core/utils/clock.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <exception>

#include <qcoro/qcorotask.h>

namespace orvanel {

enum class ExternalApi {
    tmdb,
    aiSuggestions,
};

// The enumeration name ("tmdb", "aiSuggestions"), the first half of an alert key.
QString externalApiName(ExternalApi api);

// The last alert table: alert key → time of the last report, in memory for the process.
class ExternalApiAlerts {
public:
    static constexpr std::int64_t kIntervalMs = 10 * 60 * 1000;

    explicit ExternalApiAlerts(Clock &clock = Clock::system()) : m_clock(&clock) { }

    // The process-wide table.
    static ExternalApiAlerts &instance();

    // True when nothing was reported for this service and context in the last 10 minutes;
    // the current time is then stored for the key. Read and write happen in one step, so
    // two failures in quick succession give one report.
    bool claim(ExternalApi api, const QString &context);

    void setClock(Clock &clock) { m_clock = &clock; }
    void clear() { m_lastAlertMs.clear(); }

private:
    Clock *m_clock;
    QHash<QString, std::int64_t> m_lastAlertMs;
};

// Reports through reportError with `context`, at most once in any 10 minutes per service and context.
QCoro::Task<> reportExternalApiFailure(ExternalApi api, std::exception_ptr error, QString stackTrace, QString context);

} // namespace orvanel
