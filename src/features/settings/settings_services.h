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

    QCoro::Task<PlaylistHealth> probeHealth(Credential credential) const;
    ClipboardWriter &clipboardWriter() const;
    QCoro::Task<> showPlaylistDialog(QQuickItem *context, std::optional<ViewerProfile> profile) const;

private:
    Scope *m_scope;
};

} // namespace orvanel
