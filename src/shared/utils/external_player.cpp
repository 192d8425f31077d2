/*
 * Hands a stream address to another program or to the clipboard. The open action checks the
 * address, resolves one redirect, writes the result into a playlist and opens that file with the
 * desktop's handler or, failing that, with xdg-open; success is silent and a failure ends as a
 * message. The copy action goes straight to the clipboard. Both tell outcomes through the
 * environment's sink, or else the process-wide one, and only while the asking object exists.
 * Playlists stay on disk after opening, until removeStaleStreamPlaylists() clears them.
 */
#include "shared/utils/external_player.h"

#include "core/utils/async.h"
#include "core/utils/errors.h"
#include "core/utils/text.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvanel {
namespace {

// The texts of these actions are English in every language.
QString text(const char *source)
{
    return QCoreApplication::translate("ExternalPlayer", source);
}

ExternalPlayerMessageSink &processSink()
{
    static ExternalPlayerMessageSink sink;
    return sink;
}

// Tells `message` only while `context` (the screen or item that asked) still exists.
void tell(const QPointer<QObject> &context, const ExternalPlayerEnvironment &env, const QString &message)
{
    // A context that was null from the start silences the message just like one destroyed during a
    // wait.
    if (!context)
        return;
    const ExternalPlayerMessageSink &sink = env.messages ? env.messages : processSink();
    if (sink && !message.trimmed().isEmpty())
        sink(message.trimmed());
}

class QtClipboardWriter final : public ClipboardWriter {
public:
    void setText(const QString &value) override
    {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(value);
    }
};

void writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too: without progress the loop would never end.
        if (n <= 0)
            throw AppException(QStringLiteral("the playlist could not be written"));
        // A write may take only part: with 100 bytes and 60 taken, the next round starts at 60 and
        // offers 40.
        done += n;
    }
}

// Opens the playlist with the desktop's handler for its type, then with `xdg-open`, whose exit
// status tells whether a program took it.
QCoro::Task<> openWithDefaultHandler(QString path, UrlLauncher &launcher, ProcessRunner &runner)
{
    try {
        if (launcher.openUrl(QUrl::fromLocalFile(path)))
            co_return;
    } catch (...) {
    }
    std::optional<int> exitCode;
    // Made outside the co_await operand: g++ 12 trips on a braced list there.
    QStringList arguments;
    arguments.append(path);
    auto running = runner.run(QString::fromLatin1(kDesktopOpenProgram), arguments);
    try {
        exitCode = co_await std::move(running);
    } catch (...) {
        exitCode.reset();
    }
    // An empty optional also differs from 0, so a program that could not start or crashed is
    // reported like a failure status.
    if (exitCode != 0)
        throw PlatformOpenError(text("Could not open with another app"));
}

} // namespace

void setExternalPlayerMessageSink(ExternalPlayerMessageSink sink)
{
    processSink() = std::move(sink);
}

ClipboardWriter &systemClipboard()
{
    static QtClipboardWriter clipboard;
    return clipboard;
}

QPointer<QObject> stableContextForOverlayActions(QObject *context)
{
    // The cast gives null for a null context or a non-item; these, and an item without a window,
    // come back as they are.
    if (auto *item = qobject_cast<QQuickItem *>(context); item && item->window())
        return item->window();
    return context;
}

QString streamPlaylistFileName(const QString &url, qint64 nowMsSinceEpoch)
{
    // Read as signed 32-bit and widened before abs(): 0xFFFFFFFF becomes -1 and then 1, while
    // 0x80000000 gives 2147483648, which a 32-bit abs() could not hold.
    const qint64 hash = std::abs(static_cast<qint64>(static_cast<qint32>(fnv1a32(url))));
    return QStringLiteral("%1%2_%3.m3u").arg(QString::fromLatin1(kStreamPlaylistPrefix)).arg(hash).arg(nowMsSinceEpoch);
}

QString writeStreamPlaylistM3u(const QString &url, const QString &dir, qint64 nowMsSinceEpoch)
{
    const QString path = QDir(dir).absoluteFilePath(streamPlaylistFileName(url, nowMsSinceEpoch));
    const QByteArray native = QFile::encodeName(path);
    // Owner-only from its creation; never through a link another user placed there.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw AppException(
            QStringLiteral("the playlist could not be created: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
    try {
        // The mode given to open() applies only to a file it creates; one already there under this
        // name keeps its old mode, so it is narrowed before the address goes in.
        if (::fchmod(fd, 0600) != 0)
            throw AppException(QStringLiteral("the playlist could not be made private"));
        const QString content = QStringLiteral("#EXTM3U\r\n#EXTINF:-1,OrvanelTV\r\n") + url + QStringLiteral("\r\n");
        writeAll(fd, content.toUtf8());
        // EINVAL means that the descriptor does not support syncing, which is no reason to give up
        // the playlist.
        if (::fsync(fd) != 0 && errno != EINVAL)
            throw AppException(QStringLiteral("the playlist could not be flushed"));
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return path;
}

int removeStaleStreamPlaylists(const QString &dir, const QDateTime &before)
{
    int removed = 0;
    const QString pattern = QString::fromLatin1(kStreamPlaylistPrefix) + QStringLiteral("*.m3u");
    QDirIterator it(dir, {pattern}, QDir::Files | QDir::NoSymLinks);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        // The folder may be shared, so other users' files stay; a file written exactly at `before`
        // stays too.
        if (info.ownerId() != ::getuid() || info.lastModified() >= before)
            continue;
        if (QFile::remove(info.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

QCoro::Task<> openStreamInExternalPlayer(QObject *context, QString url, ExternalPlayerEnvironment env)
{
    // Taken before the first wait: the asking menu may be gone right after.
    QPointer<QObject> stable = stableContextForOverlayActions(context);
    co_await openStreamWithNativeAppPicker(stable, std::move(url), std::move(env));
}

// The coroutine keeps `env` across its waits, but not the objects its pointers name: those must
// live until the task ends.
QCoro::Task<> openStreamWithNativeAppPicker(QPointer<QObject> context, QString url, ExternalPlayerEnvironment env)
{
    if (url.isEmpty()) {
        tell(context, env, text("No stream URL"));
        co_return;
    }
    const QUrl parsed(url, QUrl::StrictMode);
    if (!isWebAddress(parsed)) {
        tell(context, env, text("Invalid URL"));
        co_return;
    }
    Clock &clock = env.clock ? *env.clock : Clock::system();
    try {
        auto resolving = resolveStreamRedirects(url, clock, env.redirectTimeouts);
        const QString resolved = co_await std::move(resolving);
        const QString dir = env.tempDir.isEmpty() ? QDir::tempPath() : env.tempDir;
        const QString path = writeStreamPlaylistM3u(resolved, dir, clock.nowMsSinceEpoch());
        auto opening = openWithDefaultHandler(path, env.launcher ? *env.launcher : desktopUrlLauncher(),
            env.runner ? *env.runner : desktopProcessRunner());
        co_await std::move(opening);
    } catch (const PlatformOpenError &error) {
        // Caught ahead of the catch-all below, which would wrap this ready-made text in a second
        // sentence.
        const QString message = error.message().trimmed();
        tell(context, env, message.isEmpty() ? text("Error while opening") : message);
    } catch (...) {
        tell(context, env, text("Could not open with another app (") + exceptionText(std::current_exception()) + u')');
    }
}

// Unlike the open action, this accepts text that is not a web address, and it copies even when the
// context is gone; only the message is then left out.
void copyStreamUrlToClipboard(QObject *context, const QString &url, ExternalPlayerEnvironment env)
{
    if (url.isEmpty())
        return;
    (env.clipboard ? *env.clipboard : systemClipboard()).setText(url);
    tell(context, env, text("Link copied"));
}

ExternalPlayerActions *ExternalPlayerActions::create(QQmlEngine *, QJSEngine *)
{
    static ExternalPlayerActions *actions = new ExternalPlayerActions();
    // Without this the QML engine could delete the object, while the static pointer would go on
    // handing it out.
    QQmlEngine::setObjectOwnership(actions, QQmlEngine::CppOwnership);
    return actions;
}

void ExternalPlayerActions::openInExternalPlayer(QQuickItem *context, const QString &url)
{
    runDetached(openStreamInExternalPlayer(context, url), QStringLiteral("external player"));
}

void ExternalPlayerActions::copyStreamUrl(QQuickItem *context, const QString &url)
{
    copyStreamUrlToClipboard(context, url);
}

} // namespace orvanel
