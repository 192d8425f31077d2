#pragma once

// The account section of the settings: the account card's texts for the session state and
// its actions — resynchronise now, sign out and delete the account. Every message goes through
// the settings snack queue and, like every navigation and change of `busy`, only while the
// section still exists; the service calls already started run to their end.

#include "features/settings/settings_services.h"
#include "shared/router/app_router.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class BackendAccountSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SettingsServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(AppRouter *router READ router WRITE setRouter NOTIFY routerChanged)
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(QString baseUrl READ baseUrl NOTIFY changed)
    // "Version 1.0.0 (build 1)"; empty while the version is loading or failed.
    Q_PROPERTY(QString versionLine READ versionLine NOTIFY changed)
    Q_PROPERTY(bool confirmingDeletion READ confirmingDeletion NOTIFY changed)
    Q_PROPERTY(bool signingIn READ signingIn NOTIFY changed)
    Q_PROPERTY(bool changingPassword READ changingPassword NOTIFY changed)

public:
    explicit BackendAccountSectionModel(QObject *parent = nullptr);

    SettingsServices *services() const { return m_services; }
    void setServices(SettingsServices *services);
    AppRouter *router() const { return m_router; }
    void setRouter(AppRouter *router);

    bool connected() const;
    bool busy() const { return m_busy; }
    QString summary() const;
    QString baseUrl() const;
    QString versionLine() const;
    bool confirmingDeletion() const { return m_confirmingDeletion; }
    bool signingIn() const { return m_signingIn; }
    bool changingPassword() const { return m_changingPassword; }

    Q_INVOKABLE void syncNow();
    QCoro::Task<> _syncNow(bool silent = false);
    Q_INVOKABLE void logout();
    QCoro::Task<> _logout();
    // Asks for the confirmation; the answer continues the deletion.
    Q_INVOKABLE void deleteAccount();
    Q_INVOKABLE void answerDeletion(bool confirmed);
    QCoro::Task<> _deleteConfirmed();
    // Opens the sign-in dialog; its result continues the connection.
    Q_INVOKABLE void connectAccount();
    Q_INVOKABLE void answerSignIn(bool signedIn);
    // After a sign-in: a silent resynchronisation, then the connected message.
    QCoro::Task<> _connected();
    // Opens the change-password dialog; its result gives the message.
    Q_INVOKABLE void changePassword();
    Q_INVOKABLE void answerChangePassword(bool changed);

    // Tests: a step of the sign-out that fails (by its number, 1 to 5).
    std::function<void(int step)> signOutStepHook;

Q_SIGNALS:
    void servicesChanged();
    void routerChanged();
    void changed();

private:
    void setBusy(bool busy);
    void go(const QString &location);
    // The local sign-out, each step on its own: a failing step is logged and the next runs.
    static QCoro::Task<> signOutLocally(QPointer<Scope> scope, std::function<void(int)> hook);

    QPointer<SettingsServices> m_services;
    QPointer<AppRouter> m_router;
    bool m_busy = false;
    bool m_confirmingDeletion = false;
    bool m_signingIn = false;
    bool m_changingPassword = false;
    // The last synchronisation found the session gone and opened the account screen.
    bool m_sentToAccountScreen = false;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace orvanel
