#pragma once

// The real application started in the test's process, isolated in a temporary home: its
// `.env` names only loopback stand-ins, and its data, settings and caches stay in that home.

#include "account_stand_in.h"
#include "app_bootstrap.h"
#include "app_start.h"
#include "test_paths.h"
#include "tmdb_stand_in.h"
#include "xtream_stand_in.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace orvanel::testing {

// The `.env` lines that point the application at the account and TMDB stand-ins.
inline QByteArray standInEnvLines(const QUrl &account, const QUrl &tmdb)
{
    const QByteArray tmdbUrl = tmdb.toString().toUtf8();
    return "ORVANEL_BACKEND_URL=" + account.toString().toUtf8() + "\nTMDB_API_URL=" + tmdbUrl
        + "\nTMDB_IMAGE_URL=" + tmdbUrl + "\n";
}

// `envLines`: "KEY=value" lines of the application's `.env`; `homePath` the folder that holds
// its data, settings and caches (a later launch on the same folder is a restart). False when
// it did not open its window.
inline bool launchAppInProcess(const QString &homePath, const QByteArray &envLines)
{
    const QDir home(homePath);
    QFile env(home.filePath(QStringLiteral(".env")));
    if (!env.open(QIODevice::WriteOnly))
        return false;
    env.write(envLines);
    env.close();
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    qputenv("ORVANEL_ENV_FILE", env.fileName().toUtf8());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.filePath(QStringLiteral("no-bus")).toUtf8());
    qunsetenv("ORVANEL_CRASH_DSN");

    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    prepareApplication();
    launchApplication();
    // A heap profiler slows the start many times over: ORVANEL_LAUNCH_TIMEOUT_MS gives it room.
    const int timeoutMs = qEnvironmentVariableIsSet("ORVANEL_LAUNCH_TIMEOUT_MS")
        ? qEnvironmentVariableIntValue("ORVANEL_LAUNCH_TIMEOUT_MS")
        : 20000;
    if (!QTest::qWaitFor([] { return appRuntime().window && appRuntime().bootstrap->isReady(); }, timeoutMs))
        return false;
    return QTest::qWaitForWindowExposed(appRuntime().window);
}

inline bool launchAppInProcess(const QTemporaryDir &home, const QByteArray &envLines)
{
    return launchAppInProcess(home.path(), envLines);
}

// The visible item named `name` below `item` (or whose name starts with it), depth first.
inline QQuickItem *visibleItem(QQuickItem *item, const QString &name, bool prefix = false)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (prefix ? item->objectName().startsWith(name) : item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = visibleItem(child, name, prefix))
            return found;
    }
    return nullptr;
}

// Walks the visible items under `root`, itself first, depth first; `visit` returns false to
// leave an item's children out (a card found is not searched further).
inline void forEachVisibleAppItem(QQuickItem *root, const std::function<bool(QQuickItem *)> &visit)
{
    if (!root || !root->isVisible() || !visit(root))
        return;
    for (QQuickItem *child : root->childItems())
        forEachVisibleAppItem(child, visit);
}

// Starts the account, Xtream and TMDB stand-ins (TMDB knowing the panel's titles) and the
// application against them, its window 1280×800 unless `resize` is false.
inline bool launchAppWithStandIns(
    const QTemporaryDir &home, AccountStandIn &account, XtreamStandIn &xtream, TmdbStandIn &tmdb, bool resize = true)
{
    if (!account.listen() || !xtream.listen())
        return false;
    tmdb.addCatalog(xtream.catalog());
    if (!tmdb.listen() || !launchAppInProcess(home, standInEnvLines(account.baseUrl(), tmdb.baseUrl())))
        return false;
    if (resize)
        appRuntime().window->resize(1280, 800);
    return true;
}

// The visible item of the application's window named `name` (or starting with it).
inline QQuickItem *appItem(const QString &name, bool prefix = false)
{
    QQuickWindow *window = appRuntime().window;
    return window ? visibleItem(window->contentItem(), name, prefix) : nullptr;
}

// Saves what the application's window shows as screenshots/<name>.png beside the test binary,
// for a road that went wrong.
inline void saveAppShot(const QString &name)
{
    if (QQuickWindow *window = appRuntime().window) {
        QDir().mkpath(binaryPath(u"/screenshots"));
        window->grabWindow().save(binaryPath(u"/screenshots/") + name + QStringLiteral(".png"));
    }
}

// Waits for the item `lookup` answers to show and settle where it will be drawn, then clicks its
// centre. Rails and dialogs keep arriving and laying out on a slow machine: a click on the first
// frame an item shows can land where it no longer is. Settled means the same item, in the same
// place inside the window, for 200 ms. `what` names it in the message said when it does not.
inline bool clickSettledAppItem(const std::function<QQuickItem *()> &lookup, const QString &what, int timeoutMs)
{
    QQuickWindow *window = appRuntime().window;
    QQuickItem *last = nullptr;
    QRectF lastRect;
    QElapsedTimer steady;
    const bool settled = QTest::qWaitFor(
        [&] {
            QQuickItem *item = lookup();
            const QRectF rect = item ? item->mapRectToScene(item->boundingRect()) : QRectF();
            const bool inside = item && rect.isValid() && QRectF(QPointF(), window->size()).contains(rect.center());
            if (!inside || item != last || rect != lastRect)
                steady.start();
            last = item;
            lastRect = rect;
            return inside && steady.elapsed() >= 200;
        },
        timeoutMs);
    if (!settled) {
        // Says on a slow machine which step of a long road did not come; on stderr, since the
        // application's own message handler keeps only its categories.
        const QString where = last ? QStringLiteral("at %1,%2 %3x%4, not settled")
                                         .arg(lastRect.x())
                                         .arg(lastRect.y())
                                         .arg(lastRect.width())
                                         .arg(lastRect.height())
                                   : QStringLiteral("not shown");
        std::fprintf(stderr, "no click on %s: %s\n", qPrintable(what), qPrintable(where));
        return false;
    }
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, lastRect.center().toPoint());
    return true;
}

// The same for the first item of that name (or name prefix).
inline bool clickAppItem(const QString &name, bool prefix = false, int timeoutMs = 20000)
{
    return clickSettledAppItem([&] { return appItem(name, prefix); }, name, timeoutMs);
}

// Clicks a catalog card and waits for the detail it opens (`detail`: the dialog's name). On a
// loaded machine a click on a card has been seen to open nothing: that is said on stderr and
// the card is clicked once more.
inline bool openAppCardItem(
    const std::function<QQuickItem *()> &lookup, const QString &card, const QString &detail, int timeoutMs = 60000)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!clickSettledAppItem(lookup, card, timeoutMs))
            return false;
        if (QTest::qWaitFor([&] { return appItem(detail) != nullptr; }, 15000))
            return true;
        std::fprintf(stderr, "a click on %s opened no %s\n", qPrintable(card), qPrintable(detail));
    }
    return false;
}

inline bool openAppCard(const QString &card, bool prefix, const QString &detail, int timeoutMs = 60000)
{
    return openAppCardItem([&] { return appItem(card, prefix); }, card, detail, timeoutMs);
}

// Clicks the named field, then types `text` into it one key at a time.
inline bool typeIntoAppItem(const QString &field, const QString &text)
{
    if (!clickAppItem(field))
        return false;
    for (const QChar c : text)
        QTest::keyClick(appRuntime().window, c.toLatin1());
    return true;
}

// Replaces the text of the named field: selects all, erases, then types `text`.
inline bool retypeAppItem(const QString &field, const QString &text)
{
    if (!clickAppItem(field))
        return false;
    QTest::keyClick(appRuntime().window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(appRuntime().window, Qt::Key_Backspace);
    return typeIntoAppItem(field, text);
}

// From the open shell: the open profile's playlist dialog, its Xtream fields retyped.
inline bool openAppPlaylistDialog(const QString &server, const QString &username, const QString &password)
{
    return clickAppItem(QStringLiteral("avatarButton")) && clickAppItem(QStringLiteral("drawerManage"))
        && clickAppItem(QStringLiteral("actionPlaylist"))
        && retypeAppItem(QStringLiteral("providerServerField"), server)
        && retypeAppItem(QStringLiteral("providerUsernameField"), username)
        && retypeAppItem(QStringLiteral("providerPasswordField"), password);
}

// Scrolls the body that holds `item` (not a rail that scrolls sideways) until the item lies
// inside it: a place held above can keep a rail below the fold.
inline void scrollAppItemIntoView(QQuickItem *item)
{
    for (QQuickItem *up = item ? item->parentItem() : nullptr; up; up = up->parentItem()) {
        if (!up->inherits("QQuickFlickable") || up->property("contentHeight").toReal() <= up->height()
            || up->property("contentWidth").toReal() > up->width() + 1)
            continue;
        const QRectF rect = item->mapRectToItem(up, item->boundingRect());
        if (rect.top() >= 0 && rect.bottom() <= up->height())
            return;
        const qreal most = up->property("contentHeight").toReal() - up->height();
        up->setProperty("contentY", std::clamp(up->property("contentY").toReal() + rect.top(), 0.0, most));
        return;
    }
}

// The texts the window shows: every visible text, where a list or grid counts only the
// delegates it holds for its rows. Views reuse delegates: one put back in the pool keeps its
// old texts while it is not drawn.
inline QStringList shownAppTexts()
{
    QStringList texts;
    QQuickWindow *window = appRuntime().window;
    if (!window)
        return texts;
    std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
        if (!item->isVisible() || item->opacity() <= 0.0)
            return;
        if (item->inherits("QQuickItemView")) {
            const int count = item->property("count").toInt();
            for (int i = 0; i < count; ++i) {
                QQuickItem *delegate = nullptr;
                QMetaObject::invokeMethod(item, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, delegate), Q_ARG(int, i));
                if (delegate)
                    visit(delegate);
            }
            return;
        }
        const QVariant text = item->property("text");
        if (text.typeId() == QMetaType::QString && !text.toString().isEmpty())
            texts << text.toString();
        for (QQuickItem *child : item->childItems())
            visit(child);
    };
    visit(window->contentItem());
    return texts;
}

// Signs in with the account stand-in's demo account and opens its demo profile, which has no
// playlist yet.
inline bool signInToDemoProfile()
{
    return typeIntoAppItem(QStringLiteral("emailField"), QString::fromLatin1(AccountStandIn::kDemoEmail))
        && typeIntoAppItem(QStringLiteral("passwordField"), QString::fromLatin1(AccountStandIn::kDemoPassword))
        && clickAppItem(QStringLiteral("primaryButton"))
        && clickAppItem(QStringLiteral("profileCircle_") + QString::fromLatin1(AccountStandIn::kDemoProfileId))
        && clickAppItem(QStringLiteral("avatarButton"), false, 30000);
}

// From the open shell: attaches the Xtream stand-in's playlist through the profiles panel and
// waits until the dialog has saved it and closed.
inline bool attachXtreamPlaylist(const XtreamStandIn &xtream)
{
    const bool entered = clickAppItem(QStringLiteral("drawerManage")) && clickAppItem(QStringLiteral("actionPlaylist"))
        && typeIntoAppItem(QStringLiteral("providerServerField"), xtream.serverUrl())
        && typeIntoAppItem(QStringLiteral("providerUsernameField"), xtream.username())
        && typeIntoAppItem(QStringLiteral("providerPasswordField"), xtream.password())
        && clickAppItem(QStringLiteral("providerDialogSave"));
    return entered && QTest::qWaitFor([] { return appItem(QStringLiteral("editProviderDialog")) == nullptr; }, 90000);
}

// Pixels clearly brighter than black in the middle band of a grabbed window: a playing picture.
inline int litPixels(const QImage &image)
{
    int lit = 0;
    for (int y = image.height() / 3; y < image.height() * 2 / 3; y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            if (qGray(image.pixel(x, y)) > 40)
                ++lit;
        }
    }
    return lit;
}

} // namespace orvanel::testing
