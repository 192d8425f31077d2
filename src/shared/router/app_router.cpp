/*
 * Keeps the stack of pages the interface shows and decides which page a requested location leads
 * to. Navigation by go, push or replace first runs through resolve, which applies redirectRoute
 * until the target settles; makePage then matches the result against the route table, and setStack
 * installs it and emits the signals. The session probe and the profile gate are read anew at each
 * check, and when either notifier fires, refresh repeats the check for the top page. After
 * construction the stack holds at least one page, which setStack depends on.
 */
#include "app_router.h"

#include "core/backend/backend_client.h"
#include "core/observability/observability.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/local_storage.h"
#include "player_route.h"

#include <QHash>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRouter, "orvanel.router", QtInfoMsg)

namespace orvanel {

namespace {

// go_router gives up after this many redirects in a row; ours settle in two.
constexpr int kRedirectLimit = 5;

bool allowedWithoutProfileSession(const QString &path)
{
    return path == routes::account || path == routes::selectProfile || path == routes::sessionPreparing
        || path.startsWith(QLatin1String("/settings"));
}

} // namespace

const QList<RouteEntry> &routeTable()
{
    // Matches keep raw pointers to these entries, so the table has to stay static and unchanged
    // for the life of the program.
    static const QList<RouteEntry> table {
        {routes::account, QStringLiteral("OrvanelAccountScreen")},
        {routes::selectProfile, QStringLiteral("ProfileSelectScreen")},
        {routes::sessionPreparing, QStringLiteral("SessionPreparingScreen")},
        {routes::home, QStringLiteral("HomeScreen"), 0},
        {routes::live, QStringLiteral("LiveScreen"), 1},
        {routes::vod, QStringLiteral("VodScreen"), 2},
        {routes::series, QStringLiteral("SeriesScreen"), 3},
        {routes::aiSearch, QStringLiteral("AiSearchScreen")},
        {routes::settings, QStringLiteral("SettingsScreen")},
        {routes::hiddenCategories, QStringLiteral("HiddenCategoriesScreen")},
        {routes::profilesSettings, QStringLiteral("ProfilesSettingsScreen")},
        {routes::player, QStringLiteral("PlayerScreen")},
    };
    return table;
}

// The first entry whose segment count and fixed parts agree wins. "/player/live/42" has three
// segments and fits "/player/:type/:id", giving type "live" and id "42"; "/" has none and fits the
// home pattern, which also splits into nothing.
RouteMatch matchRoute(const RouteLocation &location)
{
    for (const RouteEntry &entry : routeTable()) {
        const QStringList pattern = entry.pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (pattern.size() != location.segments.size())
            continue;
        RouteMatch match {&entry, {}};
        for (qsizetype i = 0; i < pattern.size() && match.entry; ++i) {
            const QString &part = pattern.at(i);
            if (part.startsWith(QLatin1Char(':')))
                match.params.insert(part.mid(1), location.segments.at(i));
            else if (part != location.segments.at(i))
                match.entry = nullptr;
        }
        if (match.entry)
            return match;
    }
    return {};
}

// The account check comes first: without a session /live leads to the account page, where the next
// round finds nothing to change. With a session but no confirmed profile, /live leads to profile
// selection. A confirmed profile may still open the selection page, since no rule turns that away.
std::optional<QString> redirectRoute(const QString &path, bool hasSession, bool profileConfirmed)
{
    const bool atConnect = path == routes::account;
    if (!hasSession && !atConnect)
        return routes::account;
    if (hasSession && atConnect)
        return routes::selectProfile;
    if (hasSession && profileConfirmed && path == routes::sessionPreparing)
        return routes::home;
    if (hasSession && !profileConfirmed && !allowedWithoutProfileSession(path))
        return routes::selectProfile;
    return std::nullopt;
}

AppRouter::AppRouter(SessionProbe hasSession, TextSource defaultLiveExtension, ProfileSessionNotifier &profileGate,
    BackendSessionRevocationNotifier &revoked, QObject *parent)
    : QObject(parent),
      m_hasSession(std::move(hasSession)),
      m_defaultLiveExtension(std::move(defaultLiveExtension)),
      m_profileGate(profileGate)
{
    connect(&profileGate, &ProfileSessionNotifier::changed, this, &AppRouter::refresh);
    connect(&revoked, &BackendSessionRevocationNotifier::revoked, this, &AppRouter::refresh);
    go(m_hasSession() ? routes::selectProfile : routes::account);
}

RouteLocation AppRouter::resolve(const QString &location, bool *redirected) const
{
    RouteLocation target = RouteLocation::parse(location);
    *redirected = false;
    // A signed-in user without a confirmed profile who asks for /orvanel-connect takes one
    // redirect to /select-profile, and the second round stops there. The cap ends a cycle if the
    // rules ever come to point at each other.
    for (int round = 0; round < kRedirectLimit; ++round) {
        setCurrentRoute(target.path);
        const std::optional<QString> next = redirectRoute(target.path, m_hasSession(), m_profileGate.isConfirmed());
        if (!next || *next == target.path)
            break;
        *redirected = true;
        // The redirect targets are bare paths, so the query of the requested location is lost
        // here.
        target = RouteLocation::parse(*next);
    }
    return target;
}

AppRouter::Page AppRouter::makePage(RouteLocation location, const QVariant &extra)
{
    Page page;
    // Keys start at 1, leaving 0 for pageKey to report an empty stack.
    page.key = ++m_lastPageKey;
    // Matching has to come before the next line moves the location away.
    page.match = matchRoute(location);
    page.location = std::move(location);
    page.extra = extra;
    return page;
}

void AppRouter::setStack(QList<Page> stack)
{
    m_stack = std::move(stack);
    const Page &top = m_stack.constLast();
    // A page outside the shell leaves the index alone: with the player pushed over Live it stays
    // 1, so the shell beneath keeps its branch. branchChanged goes out before pageChanged, so
    // handlers of the latter already see the new index.
    if (top.match.entry && top.match.entry->branchIndex >= 0 && top.match.entry->branchIndex != m_branchIndex) {
        m_branchIndex = top.match.entry->branchIndex;
        Q_EMIT branchChanged();
    }
    qCDebug(lcRouter).noquote() << "[Router] location:" << top.location.path << screen();
    Q_EMIT pageChanged();
}

void AppRouter::go(const QString &location, const QVariant &extra)
{
    bool redirected = false;
    RouteLocation target = resolve(location, &redirected);
    // The extra was meant for the requested page, so a redirect drops it.
    setStack({makePage(std::move(target), redirected ? QVariant() : extra)});
}

void AppRouter::push(const QString &location, const QVariant &extra)
{
    bool redirected = false;
    RouteLocation target = resolve(location, &redirected);
    if (redirected || m_stack.isEmpty()) {
        setStack({makePage(std::move(target), QVariant())});
        return;
    }
    Page page = makePage(std::move(target), extra);
    QList<Page> stack = m_stack;
    if (page.match.entry && page.match.entry->branchIndex >= 0) {
        // A branch of the shell: the shell already in the stack switches to it.
        for (qsizetype i = 0; i < stack.size(); ++i) {
            const RouteEntry *entry = stack.at(i).match.entry;
            if (entry && entry->branchIndex >= 0) {
                // The shell page and everything above it go. Pushing /live onto Settings, Home,
                // Player leaves Settings, Live.
                stack = stack.mid(0, i);
                break;
            }
        }
    }
    stack.append(std::move(page));
    setStack(std::move(stack));
}

void AppRouter::pop()
{
    if (m_stack.size() <= 1)
        return;
    QList<Page> stack = m_stack;
    stack.removeLast();
    // Going back does not pass through resolve, so the current route is recorded here.
    setCurrentRoute(stack.constLast().location.path);
    setStack(std::move(stack));
}

void AppRouter::replace(const QString &location, const QVariant &extra)
{
    bool redirected = false;
    RouteLocation target = resolve(location, &redirected);
    if (redirected || m_stack.isEmpty()) {
        setStack({makePage(std::move(target), QVariant())});
        return;
    }
    QList<Page> stack = m_stack;
    const int key = stack.constLast().key;
    Page page = makePage(std::move(target), extra);
    // makePage has already used up a new number: if the top page holds the last key, 3, the new
    // page gets 4, takes 3 back here, and the next new page gets 5.
    page.key = key;
    stack.last() = std::move(page);
    setStack(std::move(stack));
}

void AppRouter::goBranch(int index)
{
    // Choosing the current branch does nothing while the shell is on top, but from a page above
    // the shell it replaces the stack with that branch.
    if (index < 0 || index > 3 || (isShellOnTop() && index == m_branchIndex))
        return;
    go(branchPath(index));
}

void AppRouter::refresh()
{
    if (m_stack.isEmpty())
        return;
    const Page &top = m_stack.constLast();
    const std::optional<QString> next = redirectRoute(top.location.path, m_hasSession(), m_profileGate.isConfirmed());
    setCurrentRoute(top.location.path);
    // When no redirect applies, the stack stays untouched, query and extra included, and no signal
    // is emitted.
    if (next && *next != top.location.path)
        go(*next);
}

void AppRouter::notePageShown(const QString &screen, const QString &path) const
{
    qCDebug(lcRouter).noquote() << "[Router] shown:" << screen << path;
}

QString AppRouter::location() const
{
    return m_stack.isEmpty() ? QString() : m_stack.constLast().location.location;
}

QString AppRouter::path() const
{
    return m_stack.isEmpty() ? QString() : m_stack.constLast().location.path;
}

QString AppRouter::screen() const
{
    if (m_stack.isEmpty())
        return {};
    const RouteEntry *entry = m_stack.constLast().match.entry;
    return entry ? entry->screen : kRouteErrorScreen;
}

bool AppRouter::isShellOnTop() const
{
    if (m_stack.isEmpty())
        return false;
    const RouteEntry *entry = m_stack.constLast().match.entry;
    return entry && entry->branchIndex >= 0;
}

bool AppRouter::isShellInStack() const
{
    for (const Page &page : m_stack) {
        if (page.match.entry && page.match.entry->branchIndex >= 0)
            return true;
    }
    return false;
}

QVariant AppRouter::extra() const
{
    return m_stack.isEmpty() ? QVariant() : m_stack.constLast().extra;
}

QVariantMap AppRouter::playerArgs() const
{
    if (m_stack.isEmpty())
        return {};
    const Page &top = m_stack.constLast();
    // The pattern is compared, not the path, because the path carries the actual type and id.
    if (!top.match.entry || top.match.entry->pattern != routes::player)
        return {};
    return readPlayerRouteArgs(top.match.params.value(QStringLiteral("type")),
        top.match.params.value(QStringLiteral("id")), top.location.query, top.extra, m_defaultLiveExtension)
        .toVariantMap();
}

QString AppRouter::screenTitle(const QString &screen)
{
    static const QHash<QString, const char *> titles = {
        {QStringLiteral("OrvanelAccountScreen"), QT_TR_NOOP("OrvanelTV account")},
        {QStringLiteral("ProfileSelectScreen"), QT_TR_NOOP("Who is watching?")},
        {QStringLiteral("SessionPreparingScreen"), QT_TR_NOOP("Getting things ready")},
        {QStringLiteral("HomeScreen"), QT_TR_NOOP("Home")},
        {QStringLiteral("LiveScreen"), QT_TR_NOOP("Live")},
        {QStringLiteral("VodScreen"), QT_TR_NOOP("Movies")},
        {QStringLiteral("SeriesScreen"), QT_TR_NOOP("Series")},
        {QStringLiteral("AiSearchScreen"), QT_TR_NOOP("AI search")},
        {QStringLiteral("SettingsScreen"), QT_TR_NOOP("Settings")},
        {QStringLiteral("HiddenCategoriesScreen"), QT_TR_NOOP("Hidden categories")},
        {QStringLiteral("ProfilesSettingsScreen"), QT_TR_NOOP("Profiles")},
        {QStringLiteral("PlayerScreen"), QT_TR_NOOP("Player")},
        {kRouteErrorScreen, QT_TR_NOOP("Page not found")},
    };
    // The table holds source texts only; tr runs at each call, so a language change shows at the
    // next one. An unknown screen name comes back unchanged.
    const char *title = titles.value(screen, nullptr);
    return title ? tr(title) : screen;
}

QString AppRouter::branchScreen(int index)
{
    for (const RouteEntry &entry : routeTable()) {
        if (entry.branchIndex == index)
            return entry.screen;
    }
    return {};
}

QString AppRouter::branchPath(int index)
{
    for (const RouteEntry &entry : routeTable()) {
        if (entry.branchIndex == index)
            return entry.pattern;
    }
    return routes::home;
}

AppRouter *createRouter(LocalStorage &storage, ProfileSessionNotifier &profileGate, QObject *parent)
{
    // Both lambdas hold the storage by reference, and the router keeps a reference to the gate, so
    // both objects must outlive it.
    return new AppRouter([&storage] { return storage.hasBackendSession(); },
        [&storage] { return storage.getDefaultLiveStreamExt(); }, profileGate, backendSessionRevoked(), parent);
}

} // namespace orvanel
