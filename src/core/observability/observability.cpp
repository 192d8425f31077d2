/*
 * Connects the application to the crash-report client. initObservability hands the DSN and hooks
 * to the client and only then runs the application, so errors of the runner meet handlers already
 * installed. Errors given to reportError and breadcrumbs go to the client, which calls the hooks
 * back to scrub them and to add the current route to events. The route sits in one mutex-guarded
 * slot, since an event may be prepared on a different thread from the one that set it.
 */
#include "core/observability/observability.h"

#include "core/observability/crash_report_client.h"
#include "core/utils/cancellation.h"
#include "core/utils/errors.h"

#include <QLoggingCategory>
#include <QMutex>

Q_DECLARE_LOGGING_CATEGORY(lcCrashReport)

namespace orvanel {

namespace {

constexpr const char *kDsnSetting = "ORVANEL_CRASH_DSN";

QMutex &routeMutex()
{
    static QMutex mutex;
    return mutex;
}

// Access it only while holding routeMutex. Being function statics, both are built on first use and
// so work from other initialisers too.
std::optional<QString> &routeSlot()
{
    static std::optional<QString> route;
    return route;
}

} // namespace

std::optional<QString> readCrashDsnSetting(const EnvConfig &config)
{
    // A variable holding only spaces counts as unset, so the file is consulted next.
    const QString fromEnvironment = qEnvironmentVariable(kDsnSetting).trimmed();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString fromFile = config.value(QString::fromLatin1(kDsnSetting)).value_or(QString()).trimmed();
    if (!fromFile.isEmpty())
        return fromFile;
    return std::nullopt;
}

QCoro::Task<> initObservability(AppRunner runner)
{
    return initObservability(std::move(runner), readCrashDsnSetting());
}

QCoro::Task<> initObservability(AppRunner runner, std::optional<QString> dsn)
{
    CrashReportOptions options;
    if (dsn && !dsn->trimmed().isEmpty()) {
        // A malformed DSN leaves options.dsn empty: init still runs and the application starts,
        // with reporting off.
        options.dsn = CrashDsn::parse(*dsn);
        if (!options.dsn)
            qCWarning(lcCrashReport).noquote() << "[Observability] The crash-report DSN is malformed; reporting is off";
    }
    options.environment = QStringLiteral("production");
    options.tracesSampleRate = 0.0;
    options.beforeSend
        = [](CrashEvent event) -> std::optional<CrashEvent> { return observabilityEventHook(std::move(event)); };
    options.beforeBreadcrumb = observabilityBreadcrumbHook;
    CrashReportClient::instance().init(std::move(options));
    if (runner)
        co_await runner();
}

QCoro::Task<> reportError(std::exception_ptr error, QString stackTrace, QString context)
{
    // Work cancelled on purpose (the window closing, a profile switch) did not fail.
    if (error && isOperationCancelled(error))
        co_return;
    // Without a trace of its own: where it was thrown, else where it is reported.
    if (stackTrace.isEmpty())
        stackTrace = stackTraceFor(error);
    CrashEvent event = CrashEvent::fromException(error, std::move(stackTrace), QStringLiteral("report"));
    event.tags = StringMap {{QStringLiteral("report_context"), std::move(context)}};
    // The result is ignored: an event dropped by the client is not an error for the caller.
    CrashReportClient::instance().captureEvent(std::move(event));
    co_return;
}

void addBreadcrumb(const Breadcrumb &breadcrumb)
{
    CrashReportClient::instance().addBreadcrumb(breadcrumb);
}

void setCurrentRoute(std::optional<QString> path)
{
    QMutexLocker lock(&routeMutex());
    routeSlot() = std::move(path);
}

std::optional<QString> currentRoute()
{
    QMutexLocker lock(&routeMutex());
    // Copied out under the lock, so a later setCurrentRoute does not touch the caller's value.
    return routeSlot();
}

CrashEvent observabilityEventHook(CrashEvent event)
{
    CrashEvent scrubbed = scrubEvent(event);
    // Read once, so the tag and the transaction name the same route even if navigation goes on
    // meanwhile.
    const std::optional<QString> route = currentRoute();
    StringMap tags = scrubbed.tags.value_or(StringMap());
    tags.insert(QStringLiteral("form_factor"), QStringLiteral("desktop"));
    if (route)
        tags.insert(QStringLiteral("route"), *route);
    scrubbed.tags = std::move(tags);
    if (!scrubbed.transaction)
        scrubbed.transaction = route;
    return scrubbed;
}

std::optional<Breadcrumb> observabilityBreadcrumbHook(std::optional<Breadcrumb> breadcrumb)
{
    if (!breadcrumb)
        return std::nullopt;
    return scrubBreadcrumb(*breadcrumb);
}

} // namespace orvanel
