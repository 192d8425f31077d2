/*
 * Throttles failure reports of outside services: reportExternalApiFailure first claims the service
 * and context in the process-wide table, and only a granted claim goes on to reportError.
 */
#include "core/observability/external_api_alert.h"

#include "core/observability/observability.h"

namespace orvanel {

QString externalApiName(ExternalApi api)
{
    switch (api) {
    case ExternalApi::tmdb:
        return QStringLiteral("tmdb");
    case ExternalApi::aiSuggestions:
        return QStringLiteral("aiSuggestions");
    }
    return QStringLiteral("unknown");
}

ExternalApiAlerts &ExternalApiAlerts::instance()
{
    static ExternalApiAlerts table;
    return table;
}

bool ExternalApiAlerts::claim(ExternalApi api, const QString &context)
{
    const QString key = externalApiName(api) + QLatin1Char(':') + context;
    // Monotonic time, so a wall-clock change neither silences nor repeats an alert.
    const std::int64_t now = m_clock->monotonicMs();
    // After an alert at 0 ms, a failure at 599999 ms is refused and one at 600000 ms passes. A
    // refusal leaves the stored time alone, so steady failures cannot extend the silence.
    const auto last = m_lastAlertMs.constFind(key);
    if (last != m_lastAlertMs.cend() && now - *last < kIntervalMs)
        return false;
    m_lastAlertMs.insert(key, now);
    return true;
}

QCoro::Task<> reportExternalApiFailure(ExternalApi api, std::exception_ptr error, QString stackTrace, QString context)
{
    if (!ExternalApiAlerts::instance().claim(api, context))
        co_return;
    co_await reportError(std::move(error), std::move(stackTrace), std::move(context));
}

} // namespace orvanel
