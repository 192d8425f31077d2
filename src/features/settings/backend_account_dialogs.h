/*
 * Declares the dialog models that QML binds to, with a common base for the life cycle and one
 * subclass per form. QML writes the field texts through properties and calls submit(), which
 * starts the matching coroutine. Typed texts notify through fieldsChanged, everything the dialog
 * itself decides through stateChanged. An instance starts open and cannot be reopened, so each
 * showing of a form needs a new one.
 */
#pragma once

// The two form dialogs of the account card: signing this device in (or creating an account)
// and changing the password. Fields are checked on submit only; a dialog ends once with
// `finished(accepted)`, and a request still running when it ended changes nothing in it.

#include "features/settings/settings_services.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <exception>

#include <qcoro/qcorotask.h>

namespace orvanel {

// Field checks of both dialogs; each answers the field's message, or "" when the text is valid.
QString accountEmailError(const QString &text);
// Applied to the sign-in password as well as to a new one, in both sign-in and registration mode.
QString accountPasswordLengthError(const QString &text);
// Tests for emptiness without trimming, so a single space counts as filled in.
QString accountRequiredError(const QString &text);
QString accountConfirmationError(const QString &confirmation, const QString &newPassword);
// A failure as the dialogs and the card show it: its text with every "Exception: " removed.
QString accountFailureText(const std::exception_ptr &error);

// Common state of both forms. It is anonymous in QML: the type cannot be created there, but its
// properties and dismiss() are usable through the subclasses.
class AccountDialogBase : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(SettingsServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool open READ isOpen NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)

public:
    using QObject::QObject;

    SettingsServices *services() const { return m_services; }
    void setServices(SettingsServices *services);
    bool busy() const { return m_busy; }
    bool isOpen() const { return m_open; }
    QString errorText() const { return m_error; }

    // Cancel (false) or a click outside (no result, taken as false).
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void servicesChanged();
    // Shared notifier for busy, open, the error text and the subclasses' derived properties; one
    // emission makes bindings re-read all of them.
    void stateChanged();
    // Emitted after open has already turned false and stateChanged has gone out.
    void finished(bool accepted);

protected:
    void finish(bool accepted);
    void setBusyAndError(bool busy, const QString &error);

    // A QPointer, so it reads as null once the services object is destroyed; submitting then does
    // nothing.
    QPointer<SettingsServices> m_services;
    // Blocks a second submit while a request runs. It is not reset on success, only on a failure
    // shown in a dialog that is still open.
    bool m_busy = false;
    // Goes from true to false once, in finish(), and no code sets it back.
    bool m_open = true;
    QString m_error;
};

// One form for two requests: registerMode selects the texts and whether submit registers or logs
// in. The email and password are kept when the mode is switched.
class BackendAuthDialogModel : public AccountDialogBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(bool registerMode READ registerMode NOTIFY stateChanged)
    Q_PROPERTY(bool passwordShown READ passwordShown NOTIFY stateChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY stateChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY stateChanged)
    Q_PROPERTY(QString title READ title NOTIFY stateChanged)
    Q_PROPERTY(QString submitLabel READ submitLabel NOTIFY stateChanged)
    Q_PROPERTY(QString modeLinkText READ modeLinkText NOTIFY stateChanged)

public:
    explicit BackendAuthDialogModel(QObject *parent = nullptr);

    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    bool registerMode() const { return m_registerMode; }
    bool passwordShown() const { return m_passwordShown; }
    QString emailError() const { return m_emailError; }
    QString passwordError() const { return m_passwordError; }
    QString title() const;
    QString submitLabel() const;
    QString modeLinkText() const;

    Q_INVOKABLE void toggleRegisterMode();
    Q_INVOKABLE void togglePasswordShown();
    Q_INVOKABLE void submit();
    // The awaitable body of submit(). Errors from the request are caught inside and end up in
    // errorText, so a caller awaiting it sees a normal return.
    QCoro::Task<> _submit();

Q_SIGNALS:
    void fieldsChanged();

private:
    QString m_email;
    QString m_password;
    bool m_registerMode = false;
    bool m_passwordShown = false;
    // Already translated message from the last submit, empty when the field was valid. Typing does
    // not clear it; the next submit replaces it.
    QString m_emailError;
    QString m_passwordError;
};

// Needs the current password along with the new one. The three fields share one index order across
// the visibility flags, the error messages and toggleShown().
class ChangePasswordDialogModel : public AccountDialogBase {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString currentPassword READ currentPassword WRITE setCurrentPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString newPassword READ newPassword WRITE setNewPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString confirmation READ confirmation WRITE setConfirmation NOTIFY fieldsChanged)
    Q_PROPERTY(bool currentShown READ currentShown NOTIFY stateChanged)
    Q_PROPERTY(bool newShown READ newShown NOTIFY stateChanged)
    Q_PROPERTY(bool confirmationShown READ confirmationShown NOTIFY stateChanged)
    Q_PROPERTY(QString currentError READ currentError NOTIFY stateChanged)
    Q_PROPERTY(QString newError READ newError NOTIFY stateChanged)
    Q_PROPERTY(QString confirmationError READ confirmationError NOTIFY stateChanged)

public:
    explicit ChangePasswordDialogModel(QObject *parent = nullptr);

    QString currentPassword() const { return m_current; }
    void setCurrentPassword(const QString &text);
    QString newPassword() const { return m_new; }
    void setNewPassword(const QString &text);
    QString confirmation() const { return m_confirmation; }
    void setConfirmation(const QString &text);
    bool currentShown() const { return m_shown[0]; }
    bool newShown() const { return m_shown[1]; }
    bool confirmationShown() const { return m_shown[2]; }
    QString currentError() const { return m_fieldErrors[0]; }
    QString newError() const { return m_fieldErrors[1]; }
    QString confirmationError() const { return m_fieldErrors[2]; }

    // 0: current, 1: new, 2: confirmation.
    Q_INVOKABLE void toggleShown(int field);
    Q_INVOKABLE void submit();
    QCoro::Task<> _submit();

Q_SIGNALS:
    void fieldsChanged();

private:
    QString m_current;
    QString m_new;
    QString m_confirmation;
    bool m_shown[3] = {false, false, false};
    // Written as a set on each submit that passes the guards, using the indexes that toggleShown()
    // documents.
    QString m_fieldErrors[3];
};

} // namespace orvanel
