#pragma once

// Reports the signed-in device to the account service: one ping at once, then one every 45 s
// while it runs. A tick while signed out sends nothing, and every failure is silent (a 401
// still goes through the client's refresh, whose definitive rejection signs the device out).

#include "core/utils/clock.h"

#include <QObject>

#include <qcoro/qcorotask.h>

namespace orvanel {

class LocalStorage;
class OrvanelBackendClient;
class Scope;

class BackendSessionPingService : public QObject {
    Q_OBJECT

public:
    static constexpr Millis kPeriod {45000};

    BackendSessionPingService(
        OrvanelBackendClient &client, LocalStorage &storage, QObject *parent = nullptr, Clock &clock = Clock::system());
    ~BackendSessionPingService() override;

    // Nothing while it runs; otherwise an immediate ping and a new period from now.
    void start();
    void stop();
    bool isRunning() const { return m_timer.isActive(); }

private:
    // Ticks do not wait for the previous ping.
    void sendDetached();
    QCoro::Task<> _ping();

    OrvanelBackendClient &m_client;
    LocalStorage &m_storage;
    ClockTimer m_timer;
};

// The scope's session ping over its account client and storage; reading it does not start it.
BackendSessionPingService *backendSessionPingProvider(Scope &scope);

} // namespace orvanel
