#pragma once

// Crash reporting for the application: initialisation before anything else runs, the two
// tags every report carries (form_factor, route), reportError with its context tag, and the
// hooks that scrub every event and breadcrumb before it leaves the machine.

#include "core/app_info/env_config.h"
#include "core/observability/crash_event.h"
#include "core/observability/external_api_alert.h"
#include "core/observability/telemetry_scrubber.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

using AppRunner = std::function<QCoro::Task<>()>;

// The crash-report DSN of this deployment: the environment variable ORVANEL_CRASH_DSN, else
// the key of the same name in the `.env` configuration. nullopt (reporting off) when neither is set.
std::optional<QString> readCrashDsnSetting(const EnvConfig &config = EnvConfig::load());

// Initialises the crash-report client (DSN from readCrashDsnSetting, environment "production",
// no traces, the hooks below, its integrations), then runs `runner` and returns once it returned.
// Start it from a runDetached root so an error of the runner is reported too.
QCoro::Task<> initObservability(AppRunner runner);
// The same with the DSN given (nullopt or empty: reporting off).
QCoro::Task<> initObservability(AppRunner runner, std::optional<QString> dsn);

// Reports `error` as an exception event with `stackTrace` and the tag report_context = `context`.
// Completes once the client has accepted the event; never throws. A cancellation
// (OperationCancelled) is not a failure and is not reported.
QCoro::Task<> reportError(std::exception_ptr error, QString stackTrace, QString context);

// Records a breadcrumb (scrubbed by the breadcrumb hook); the client keeps the last 100.
void addBreadcrumb(const Breadcrumb &breadcrumb);

// The path of the last navigation target; the router sets it on every navigation.
void setCurrentRoute(std::optional<QString> path);
std::optional<QString> currentRoute();

// Event hook: scrubs the event, adds form_factor "desktop" and route (when recorded) to its
// tags, and uses the route as its transaction when it has none. Never drops an event.
CrashEvent observabilityEventHook(CrashEvent event);
// Breadcrumb hook: an absent breadcrumb stays absent, any other is scrubbed.
std::optional<Breadcrumb> observabilityBreadcrumbHook(std::optional<Breadcrumb> breadcrumb);

} // namespace orvanel
