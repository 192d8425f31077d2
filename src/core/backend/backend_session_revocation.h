#pragma once

#include <QObject>

namespace orvanel {

// Fires when the refresh token was rejected for good and the local account state wiped.
class BackendSessionRevocationNotifier : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    void notifyRevoked() { Q_EMIT revoked(); }

Q_SIGNALS:
    void revoked();
};

// The process-wide instance, created on first use.
BackendSessionRevocationNotifier &backendSessionRevoked();

} // namespace orvanel
