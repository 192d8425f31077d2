#pragma once

// Our crash-report client: keeps the last breadcrumbs, runs the hooks on every event and
// posts it as JSON to the collector named by the DSN. Uncaught errors of coroutine roots,
// std::terminate and Qt fatal messages are reported by the client's own integrations.

#include "core/observability/crash_event.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QUrl>

#include <deque>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class HttpClient;

// http(s)://<32 lowercase hex public key>@host[:port]/<project number>
struct CrashDsn {
    QString publicKey;
    QUrl storeUrl; // <scheme>://host[:port]/api/<project>/store/

    // nullopt for anything not of the form above.
    static std::optional<CrashDsn> parse(const QString &text);
};

struct CrashReportOptions {
    std::optional<CrashDsn> dsn; // absent: reporting is off and nothing is sent
    QString environment = QStringLiteral("production");
    // No performance traces are sampled; the client only sends error events.
    double tracesSampleRate = 0.0;
    int maxBreadcrumbs = 100;
    // Runs on every event before it is sent; nullopt drops it.
    std::function<std::optional<CrashEvent>(CrashEvent)> beforeSend;
    // Runs on every breadcrumb before it is kept; nullopt drops it.
    std::function<std::optional<Breadcrumb>(std::optional<Breadcrumb>)> beforeBreadcrumb;
};

class CrashReportClient : public QObject {
    Q_OBJECT

public:
    // The process-wide client. It lives until the process ends, so crash paths can reach it.
    static CrashReportClient &instance();

    // (Re)configures the client and installs its integrations (once per process). Call it on
    // the thread whose event loop sends the reports (the UI thread).
    void init(CrashReportOptions options);
    // Turns reporting off and forgets the breadcrumbs.
    void close();
    bool isEnabled() const;

    void addBreadcrumb(const Breadcrumb &breadcrumb);
    // Prepares the event (breadcrumbs, environment, hook) and starts sending it. True when the
    // event was accepted; false when reporting is off or the hook dropped it.
    bool captureEvent(CrashEvent event);
    // For crash paths: sends on the calling thread and waits at most `timeoutMs` for the answer.
    bool captureEventBlocking(CrashEvent event, int timeoutMs = 3000);

    // Completes when no report is in flight (client thread only).
    QCoro::Task<> flush();
    int inFlight() const;

Q_SIGNALS:
    void idle();

private:
    CrashReportClient() = default;
    std::optional<QByteArray> prepare(CrashEvent event, CrashDsn *dsn, bool crashing);
    QCoro::Task<> send(CrashDsn dsn, QByteArray body);
    void installIntegrations();

    mutable QMutex m_mutex;
    CrashReportOptions m_options;
    std::deque<Breadcrumb> m_breadcrumbs;
    HttpClient *m_http = nullptr; // lives on the thread that called init()
    int m_inFlight = 0; // client thread only
};

} // namespace orvanel
