#pragma once

// What the account screen and the forgot-password sheet reach outside themselves, handed to
// them by the application: the account session's sign-in calls, the rebuild of the local
// profiles from the account, the router's navigation, the URL launcher and Google sign-in.
// Every member may be left empty; the screens then skip that step.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class AuthServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application provides the account services")
    Q_PROPERTY(bool googleAvailable READ isGoogleAvailable CONSTANT)

public:
    explicit AuthServices(QObject *parent = nullptr) : QObject(parent) { }

    using Credentials = std::function<QCoro::Task<>(QString email, QString password)>;
    Credentials login;
    Credentials registerAccount;
    // Google's ID token from the browser sign-in; fails with a log-only message.
    std::function<QCoro::Task<QString>()> googleIdToken;
    std::function<QCoro::Task<>(QString idToken)> loginWithGoogle;
    // Rebuilds the local profile list from the account's profiles.
    std::function<QCoro::Task<>()> hydrateRemoteProfiles;
    std::function<void()> invalidateViewerProfiles;
    // Replaces the current location.
    std::function<void(QString location)> navigate;
    std::function<QCoro::Task<>(QString email)> forgotPassword;
    std::function<QCoro::Task<bool>(QString url)> launchUrl;
    // The account service's base address, under which the legal documents live.
    QString backendBaseUrl;
    // False while no desktop client id is configured.
    bool googleAvailable = false;

    bool isGoogleAvailable() const { return googleAvailable; }
};

// The e-mail check of the sign-in form and the sheet: the trimmed text must be non-empty and
// hold "@". Empty when valid, otherwise the field's message.
QString emailFieldError(const QString &text);
// The password check: at least 8 UTF-16 units, not trimmed.
QString passwordFieldError(const QString &text);
// A failure's text as the screens show it: its message with every "Exception: " removed.
QString failureDisplayText(const std::exception_ptr &error);

} // namespace orvanel
