#pragma once

// The forgot-password sheet's state: idle, loading, then success (final) or back to idle
// with one of two texts. The sheet never tells whether an account exists for the address.
// Once the sheet is closed, a late answer changes nothing.

#include "auth_services.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

namespace orvanel {

class ForgotPasswordModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvanel::AuthServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY stateChanged)
    Q_PROPERTY(bool closed READ isClosed NOTIFY stateChanged)

public:
    enum class Phase { Idle, Loading, Success };
    Q_ENUM(Phase)

    explicit ForgotPasswordModel(QObject *parent = nullptr);

    AuthServices *services() const { return m_services; }
    void setServices(AuthServices *services);
    QString email() const { return m_email; }
    void setEmail(const QString &email);
    Phase phase() const { return m_phase; }
    QString errorText() const { return m_errorText; }
    QString emailError() const { return m_emailError; }
    bool isClosed() const { return m_closed; }

    Q_INVOKABLE void send();
    // The sheet went away: nothing changes from now on.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void servicesChanged();
    void emailChanged();
    void stateChanged();

private:
    QCoro::Task<> runSend(QString email);

    QPointer<AuthServices> m_services;
    QString m_email;
    Phase m_phase = Phase::Idle;
    QString m_errorText;
    QString m_emailError;
    bool m_closed = false;
};

} // namespace orvanel
