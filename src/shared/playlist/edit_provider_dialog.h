#pragma once

// The playlist dialog: how a viewer attaches an Xtream account or an M3U link to a viewer
// profile. The host state reads and normalises what was typed, checks an Xtream account with
// the provider, saves the playlist to the account profile and locally, makes it the active
// playlist when the profile is the open one, then follows the first catalog download with a
// progress bar until it ends or the viewer closes the dialog. Closing cancels nothing under
// way. QML (EditProviderDialog.qml) lays out the form and binds to this state.

#include "core/models/credential.h"
#include "core/values/viewer_profile.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QQuickItem;

namespace orvanel {

class Scope;
class _PlaylistQrPairingDialogState;

enum class _PlaylistCredentialInputMode { xtream, m3u };

// Reads the typed texts of a mode into a credential. A format error becomes
// CredentialFormatError "Invalid M3U playlist URL" (M3U mode) or "Invalid server URL"; an M3U
// link carrying a user name and password (any case) becomes that server's Xtream account.
Credential _readCredential(_PlaylistCredentialInputMode mode, const QString &server, const QString &username,
    const QString &password, const QString &m3uLink);
Credential _readUrlCredential(const QString &link);
// Whether the head of a body is an M3U playlist (a BOM and blank lines before it allowed).
bool _looksLikeM3u(QByteArray head);
// Fetches the head of an M3U link: a status other than 2xx or a body that is not a playlist
// throws a failure whose text the dialog shows; a connection failure carries the text an
// Xtream server's would ("Cannot reach server", "Connection timeout", ...).
QCoro::Task<> _checkM3uPlaylist(QString url);
// Xtream against Xtream: base URL, user name and password; M3U against M3U: the links.
bool _sameSavedCredential(const Credential &a, const Credential &b);

// The profile and starting credential the dialog opens with.
struct EditProviderDialogStart {
    std::optional<Credential> credential;
    std::optional<ViewerProfile> profile;
};
EditProviderDialogStart _editProviderDialogStart(Scope &scope, std::optional<ViewerProfile> profile);

// The initial texts and mode of a starting credential.
struct EditProviderDialogTexts {
    QString server;
    QString username;
    QString password;
    QString m3u;
    _PlaylistCredentialInputMode mode = _PlaylistCredentialInputMode::xtream;
};
EditProviderDialogTexts _initialDialogTexts(const std::optional<Credential> &credential);

class _EditProviderDialogHostState : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(EditProviderDialogHostState)
    QML_UNCREATABLE("Made by showEditProviderDialog")
    Q_MOC_INCLUDE("shared/playlist/playlist_qr_pairing.h")
    // 0 Xtream, 1 M3U.
    Q_PROPERTY(int mode READ modeValue WRITE setModeValue NOTIFY modeChanged)
    Q_PROPERTY(QString server READ server WRITE setServer NOTIFY textsChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY textsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY textsChanged)
    Q_PROPERTY(QString m3u READ m3u WRITE setM3u NOTIFY textsChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY busyChanged)
    Q_PROPERTY(bool syncing READ syncing NOTIFY busyChanged)
    Q_PROPERTY(double syncProgress READ syncProgress NOTIFY syncChanged)
    Q_PROPERTY(QString syncLabel READ syncLabel NOTIFY syncChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    Q_PROPERTY(bool hasProfile READ hasProfile CONSTANT)
    Q_PROPERTY(QString profileName READ profileName CONSTANT)
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)
    // The enabled rules of the form.
    Q_PROPERTY(bool inputsEnabled READ inputsEnabled NOTIFY busyChanged)
    Q_PROPERTY(bool closeEnabled READ closeEnabled NOTIFY busyChanged)
    Q_PROPERTY(bool submitEnabled READ submitEnabled NOTIFY busyChanged)
    // "Required" under an input that Save found blank (and that is still blank); else "". A
    // mode change starts the marks over: the other inputs were not left empty yet.
    Q_PROPERTY(QString serverError READ serverError NOTIFY validationChanged)
    Q_PROPERTY(QString usernameError READ usernameError NOTIFY validationChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY validationChanged)
    Q_PROPERTY(QString m3uError READ m3uError NOTIFY validationChanged)

public:
    _EditProviderDialogHostState(Scope &scope, std::optional<Credential> credential,
        std::optional<ViewerProfile> profile, QObject *parent = nullptr);
    ~_EditProviderDialogHostState() override;

    _PlaylistCredentialInputMode mode() const { return m_mode; }
    int modeValue() const { return static_cast<int>(m_mode); }
    // Sets the mode and clears the error; the texts stay.
    void setMode(_PlaylistCredentialInputMode mode);
    void setModeValue(int mode);
    const QString &server() const { return m_server; }
    const QString &username() const { return m_username; }
    const QString &password() const { return m_password; }
    const QString &m3u() const { return m_m3u; }
    void setServer(const QString &text);
    void setUsername(const QString &text);
    void setPassword(const QString &text);
    void setM3u(const QString &text);

    bool saving() const { return m_saving; }
    bool syncing() const { return m_syncing; }
    double syncProgress() const { return m_syncProgress; }
    const QString &syncLabel() const { return m_syncLabel; }
    const QString &error() const { return m_error; }
    bool hasError() const { return !m_error.isEmpty(); }
    bool hasProfile() const { return m_profile.has_value(); }
    QString profileName() const { return m_profile ? m_profile->name : QString(); }
    bool isShown() const { return m_shown; }
    bool inputsEnabled() const { return !m_saving && !m_syncing; }
    bool closeEnabled() const { return !m_saving; }
    bool submitEnabled() const { return !m_saving && !m_syncing; }
    QString serverError() const;
    QString usernameError() const;
    QString passwordError() const;
    QString m3uError() const;

    const std::optional<Credential> &startingCredential() const { return m_credential; }
    const std::optional<ViewerProfile> &profile() const { return m_profile; }

    // Save: validation, then the save in the background (completes when the save has ended).
    QCoro::Task<> _submit();
    Q_INVOKABLE void submit();
    // The close button and Escape (ignored while saving).
    Q_INVOKABLE void requestClose();
    // The backdrop: ignored while the playlist is checked and saved, like the close button, so
    // that a stray click does not hide a save under way; closes otherwise.
    Q_INVOKABLE void dismiss();
    // "Required" or "" for a text of a visible input.
    static QString requiredError(const QString &text);
    // How the dialog starts the forced download it follows; by default the scope's refresh
    // engine (`start` with force and no delay).
    using RefreshStart = std::function<QCoro::Task<>()>;
    void setRefreshStart(RefreshStart start) { m_refreshStart = std::move(start); }
    // Shows the phone pairing dialog for an account profile and answers whether it closed with
    // Done; by default the pairing is handed to the view through pairingRequested().
    using PairingDialog = std::function<QCoro::Task<bool>(ViewerProfile)>;
    void setPairingDialog(PairingDialog dialog) { m_pairingDialog = std::move(dialog); }

    // Setting up playlists from a phone, then taking over what the account now holds.
    Q_INVOKABLE void scanWithPhone();
    QCoro::Task<> _scanWithPhone();
    QCoro::Task<> _applyPairedPlaylists();

Q_SIGNALS:
    void modeChanged();
    void textsChanged();
    void busyChanged();
    void syncChanged();
    void errorChanged();
    void shownChanged();
    void validationChanged();
    // The dialog has closed (by the viewer or at the end of a save).
    void closed();
    // A message for the snack bar.
    void snackRequested(const QString &text);
    // The account and the local storage hold the new playlist.
    void playlistSaved();
    // The view shows the pairing dialog of `pairing` until it finishes.
    void pairingRequested(_PlaylistQrPairingDialogState *pairing);

private:
    void close();
    void setBusy(bool saving, bool syncing);
    void setError(const QString &error);
    void setSync(double progress, const QString &label);
    void onRefreshState();

    QPointer<Scope> m_scope;
    std::optional<Credential> m_credential;
    std::optional<ViewerProfile> m_profile;
    _PlaylistCredentialInputMode m_mode = _PlaylistCredentialInputMode::xtream;
    QString m_server;
    QString m_username;
    QString m_password;
    QString m_m3u;
    bool m_saving = false;
    bool m_syncing = false;
    double m_syncProgress = 0.0;
    QString m_syncLabel;
    QString m_error;
    bool m_shown = true;
    // The inputs Save found blank, by field.
    QSet<QString> m_leftEmpty;
    RefreshStart m_refreshStart;
    PairingDialog m_pairingDialog;
};

// Opens the dialog over the window of `context` for `profile` (else the open one); completes
// once it has closed. Snack messages go to the application's snack host.
QCoro::Task<> showEditProviderDialog(
    QQuickItem *context, Scope &scope, std::optional<ViewerProfile> profile = std::nullopt);
// The same, answering whether a playlist had been saved when the dialog closed (a save the
// viewer closed the dialog on finishes later and answers false here).
QCoro::Task<bool> showEditProviderDialogForResult(
    QQuickItem *context, Scope &scope, std::optional<ViewerProfile> profile = std::nullopt);

} // namespace orvanel
