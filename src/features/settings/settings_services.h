#pragma once

// What the settings screens reach outside their own feature, handed to them by the
// application: the application scope and the seams tests replace (clock, clipboard, the
// provider probe, the playlist dialog). Every seam left empty takes the application's own.

#include "core/api/playlist_health.h"
#include "core/models/credential.h"
#include "core/utils/clock.h"
#include "core/values/viewer_profile.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

class QQuickItem;

namespace orvanel {

class ClipboardWriter;
class Scope;

// Asks the viewer for a folder (the system's folder dialog); none when cancelled.
class FolderPicker {
public:
    virtual ~FolderPicker() = default;
    virtual QCoro::Task<std::optional<QString>> pickFolder() = 0;
};

// Deployment settings of the information panel, read from the `.env` configuration; a card
// whose value is empty is hidden.
inline constexpr const char *kEnvCommunityInviteUrl = "ORVANEL_COMMUNITY_INVITE_URL";
inline constexpr const char *kEnvSupportEmail = "ORVANEL_SUPPORT_EMAIL";

class SettingsServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application provides the settings services")

public:
    explicit SettingsServices(Scope &scope, QObject *parent = nullptr) : QObject(parent), m_scope(&scope) { }
    Scope &scope() const { return *m_scope; }

    Clock *clock = &Clock::system();
    ClipboardWriter *clipboard = nullptr;
    std::function<QCoro::Task<PlaylistHealth>(Credential)> probe;
    // Opens the playlist dialog for `profile` (none: the open profile) and completes once it closed.
    std::function<QCoro::Task<>(QQuickItem *context, std::optional<ViewerProfile> profile)> editPlaylist;
    // Opens an address outside the application; true when it opened.
    std::function<QCoro::Task<bool>(QString address)> launcher;
    // None: the storage panel's own folder dialog.
    FolderPicker *folderPicker = nullptr;
    // None: the `.env` values.
    std::optional<QString> communityInviteUrl;
    std::optional<QString> supportEmail;

    QCoro::Task<PlaylistHealth> probeHealth(Credential credential) const;
    ClipboardWriter &clipboardWriter() const;
    QCoro::Task<> showPlaylistDialog(QQuickItem *context, std::optional<ViewerProfile> profile) const;
    QCoro::Task<bool> launch(QString address) const;
    QString communityInvite() const;
    QString supportAddress() const;

private:
    Scope *m_scope;
};

} // namespace orvanel
