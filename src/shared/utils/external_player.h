#pragma once

// Handing a stream to another program: the open-with action writes a small playlist holding
// the stream's address and opens it with the desktop's default handler for playlists (Linux
// desktops have no application chooser to show); the copy-link action puts the address on the
// clipboard. Outcomes are told through a message sink that the application points at its snack
// bar (this layer shows nothing itself).

#include "core/utils/clock.h"
#include "core/utils/errors.h"
#include "shared/utils/safe_url_launch.h"
#include "shared/utils/stream_redirects.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include <qcoro/qcorotask.h>

class QJSEngine;
class QQmlEngine;
class QQuickItem;

namespace orvanel {

class ClipboardWriter {
public:
    virtual ~ClipboardWriter() = default;
    virtual void setText(const QString &text) = 0;
};
// The application's clipboard.
ClipboardWriter &systemClipboard();

// Where the actions' outcomes are told to the viewer.
using ExternalPlayerMessageSink = std::function<void(const QString &text)>;
// The process's sink (the application sets its snack bar); none drops the messages.
void setExternalPlayerMessageSink(ExternalPlayerMessageSink sink);

// What the actions reach outside: replaceable as a whole in tests.
struct ExternalPlayerEnvironment {
    ExternalPlayerMessageSink messages; // empty: the process's sink
    UrlLauncher *launcher = nullptr; // null: the desktop's
    ProcessRunner *runner = nullptr; // null: the desktop's
    ClipboardWriter *clipboard = nullptr; // null: the system's
    Clock *clock = nullptr; // null: the system clock
    QString tempDir; // empty: the system's temporary folder
    StreamRedirectTimeouts redirectTimeouts;
};

// The prefix of the temporary playlists' file names.
inline constexpr const char *kStreamPlaylistPrefix = "vardeno_stream_";

// The failure of the desktop to open a file; its message (may be empty) is shown as is.
// `xdg-open` that cannot start or ends with a failure status reports "Could not open with
// another app".
class PlatformOpenError : public AppException {
public:
    using AppException::AppException;
};

// The context messages are tied to: the item's window (a menu or popup that asked may close
// at once), else the given object.
QPointer<QObject> stableContextForOverlayActions(QObject *context);

QCoro::Task<> openStreamInExternalPlayer(QObject *context, QString url, ExternalPlayerEnvironment env = {});
QCoro::Task<> openStreamWithNativeAppPicker(QPointer<QObject> context, QString url, ExternalPlayerEnvironment env = {});
void copyStreamUrlToClipboard(QObject *context, const QString &url, ExternalPlayerEnvironment env = {});

// Writes "#EXTM3U", "#EXTINF:-1,OrvanelTV" and the URL with CR LF line ends into a new file of
// `dir`, readable by its owner only (the address carries the provider's credentials); the
// mode is set before anything is written. Answers the file's absolute path; throws on failure.
QString writeStreamPlaylistM3u(const QString &url, const QString &dir, qint64 nowMsSinceEpoch);
// The file name for `url` at `nowMsSinceEpoch`: the prefix, |hash of the URL|, "_", the time, ".m3u".
QString streamPlaylistFileName(const QString &url, qint64 nowMsSinceEpoch);
// Removes this user's playlists in `dir` last written before `before` (earlier runs). Never throws.
int removeStaleStreamPlaylists(const QString &dir, const QDateTime &before);

// The actions for QML (the card menu, the detail dialogs, the player's bar).
class ExternalPlayerActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ExternalPlayerActions *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE void openInExternalPlayer(QQuickItem *context, const QString &url);
    Q_INVOKABLE void copyStreamUrl(QQuickItem *context, const QString &url);

private:
    explicit ExternalPlayerActions(QObject *parent = nullptr) : QObject(parent) { }
};

} // namespace orvanel
