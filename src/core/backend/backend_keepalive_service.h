#pragma once

// Asks the account service's health path at once and every 240 s for the life of the
// application, signed in or not, on an HTTP client of its own: no bearer, no hooks, 10 s to
// connect and 10 s of silence at most. A failure writes one "[KeepAlive]" line and nothing
// else. Ticks do not wait for the previous request.

#include "core/utils/clock.h"

#include <QLoggingCategory>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace orvanel {

Q_DECLARE_LOGGING_CATEGORY(lcKeepAlive)

class HttpClient;
class Scope;

class BackendKeepAliveService : public QObject {
    Q_OBJECT

public:
    static constexpr Millis kPeriod {240000};
    static constexpr Millis kConnectTimeout {10000};
    static constexpr Millis kReceiveTimeout {10000};

    BackendKeepAliveService(const QString &baseUrl, QObject *parent = nullptr, QNetworkAccessManager *nam = nullptr,
        Clock &clock = Clock::system());
    ~BackendKeepAliveService() override;

    // One trailing "/" removed; the default endpoint when that leaves nothing.
    static QString keepAliveBaseUrl(const QString &baseUrl);
    const QString &baseUrl() const { return m_baseUrl; }

    // An immediate request; the period starts with the first call only.
    void start();
    // One immediate request; ends when it has ended and never fails.
    QCoro::Task<> pingNow();
    // Stops the period and closes the client.
    void dispose();

private:
    QCoro::Task<> _ping();

    QString m_baseUrl;
    HttpClient *m_healthClient;
    ClockTimer m_timer;
};

// The scope's keep-alive on the account service's base URL; the first read starts it.
BackendKeepAliveService *backendKeepAliveProvider(Scope &scope);

} // namespace orvanel
