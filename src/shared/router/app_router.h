#pragma once

// The application's one router: the route table, the four-branch shell, the initial
// location, the redirect that enforces the account session and the profile session, and the
// current page stack that QML shows.

#include "route_location.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace orvanel {

class BackendSessionRevocationNotifier;
class LocalStorage;
class ProfileSessionNotifier;

namespace routes {
inline const QString account = QStringLiteral("/orvanel-connect");
inline const QString selectProfile = QStringLiteral("/select-profile");
inline const QString sessionPreparing = QStringLiteral("/session-preparing");
inline const QString home = QStringLiteral("/");
inline const QString live = QStringLiteral("/live");
inline const QString vod = QStringLiteral("/vod");
inline const QString series = QStringLiteral("/series");
inline const QString aiSearch = QStringLiteral("/ai-search");
inline const QString settings = QStringLiteral("/settings");
inline const QString hiddenCategories = QStringLiteral("/settings/hidden-categories");
inline const QString profilesSettings = QStringLiteral("/settings/profiles");
inline const QString player = QStringLiteral("/player/:type/:id");
} // namespace routes

// One declared route. Shell branches carry their index; the others -1.
struct RouteEntry {
    QString pattern;
    QString screen;
    int branchIndex = -1;
};

// The routes in the order they are matched.
const QList<RouteEntry> &routeTable();
// The shell's page around the four branches.
inline const QString kShellScreen = QStringLiteral("TopNavShell");
// The page shown for a location that matches no route.
inline const QString kRouteErrorScreen = QStringLiteral("RouteErrorScreen");

struct RouteMatch {
    const RouteEntry *entry = nullptr; // null: no route matches
    QHash<QString, QString> params;
};
RouteMatch matchRoute(const RouteLocation &location);

// Where the redirect sends a navigation to `path` (without query), or none to stay.
std::optional<QString> redirectRoute(const QString &path, bool hasSession, bool profileConfirmed);

class AppRouter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application creates the router")
    Q_PROPERTY(QString location READ location NOTIFY pageChanged)
    Q_PROPERTY(QString path READ path NOTIFY pageChanged)
    // The screen of the top page: a branch's screen while the shell is on top.
    Q_PROPERTY(QString screen READ screen NOTIFY pageChanged)
    Q_PROPERTY(bool shellOnTop READ isShellOnTop NOTIFY pageChanged)
    Q_PROPERTY(bool shellInStack READ isShellInStack NOTIFY pageChanged)
    Q_PROPERTY(int currentBranchIndex READ currentBranchIndex NOTIFY branchChanged)
    Q_PROPERTY(QVariant extra READ extra NOTIFY pageChanged)
    Q_PROPERTY(QVariantMap playerArgs READ playerArgs NOTIFY pageChanged)
    Q_PROPERTY(bool canPop READ canPop NOTIFY pageChanged)
    // Names the top page: a new page gets a new key, a replace keeps it, so the view keeps
    // the page's screen (and its state) across a replace.
    Q_PROPERTY(int pageKey READ pageKey NOTIFY pageChanged)

public:
    using SessionProbe = std::function<bool()>;
    using TextSource = std::function<QString()>;

    // `hasSession` reads the stored account session at call time; `defaultLiveExtension` the
    // stored default live extension. The redirect re-runs when `profileGate` or `revoked` fire.
    AppRouter(SessionProbe hasSession, TextSource defaultLiveExtension, ProfileSessionNotifier &profileGate,
        BackendSessionRevocationNotifier &revoked, QObject *parent = nullptr);

    QString location() const;
    QString path() const;
    QString screen() const;
    bool isShellOnTop() const;
    bool isShellInStack() const;
    int currentBranchIndex() const { return m_branchIndex; }
    QVariant extra() const;
    QVariantMap playerArgs() const;
    bool canPop() const { return m_stack.size() > 1; }
    int pageKey() const { return m_stack.isEmpty() ? 0 : m_stack.constLast().key; }
    // The screen of a shell branch.
    Q_INVOKABLE static QString branchScreen(int index);
    Q_INVOKABLE static QString branchPath(int index);
    // The title a screen goes by, in the current language ("Home", "Accueil", "Inicio").
    Q_INVOKABLE static QString screenTitle(const QString &screen);

    // Replaces the page stack with `location`.
    Q_INVOKABLE void go(const QString &location, const QVariant &extra = {});
    // Stacks `location` over the current page.
    Q_INVOKABLE void push(const QString &location, const QVariant &extra = {});
    Q_INVOKABLE void pop();
    // Swaps the top page's location and extra; the page itself stays (same key). A location
    // the redirect turns away replaces the stack, as `go` does.
    Q_INVOKABLE void replace(const QString &location, const QVariant &extra = {});
    // The shell's switch to another branch.
    Q_INVOKABLE void goBranch(int index);
    // Re-runs the redirect on the current location.
    Q_INVOKABLE void refresh();
    // A page tells that it is on screen (logged for diagnostics).
    Q_INVOKABLE void notePageShown(const QString &screen, const QString &path) const;

Q_SIGNALS:
    void pageChanged();
    void branchChanged();

private:
    struct Page {
        RouteLocation location;
        RouteMatch match;
        QVariant extra;
        int key = 0;
    };

    // The location after the redirect, recorded for crash reports on every step.
    RouteLocation resolve(const QString &location, bool *redirected) const;
    Page makePage(RouteLocation location, const QVariant &extra);
    void setStack(QList<Page> stack);

    SessionProbe m_hasSession;
    TextSource m_defaultLiveExtension;
    ProfileSessionNotifier &m_profileGate;
    QList<Page> m_stack;
    int m_branchIndex = 0;
    int m_lastPageKey = 0;
};

// The router of the application over the storage and the profile session gate.
AppRouter *createRouter(LocalStorage &storage, ProfileSessionNotifier &profileGate, QObject *parent = nullptr);

} // namespace orvanel
