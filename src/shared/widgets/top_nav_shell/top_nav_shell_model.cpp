/*
 * Holds the state behind the shell's top bar: profiles, search text, current branch and the
 * profile drawer. follow reads the scope's providers and connects to them, and later changes come
 * back through readProfiles and _syncSearchController. The drawer runs on coroutines: a choice in
 * it is queued, the drawer slides out and is unmounted, and then the choice is carried out. Two
 * flags, one for a queued action and one for a running switch, refuse new drawer work meanwhile,
 * and a generation number makes older open and close steps give up.
 */
#include "top_nav_shell_model.h"

#include "core/catalog/search/search_query_state.h"
#include "core/profiles/profile_providers.h"
#include "core/utils/async.h"
#include "core/utils/signal_wait.h"
#include "shared/platform/window_frame_clock.h"
#include "shared/router/app_router.h"
#include "shared/widgets/card_generation.h"
#include "shared/widgets/top_nav/nav_search_control.h"

#include <algorithm>

namespace orvanel {

void TopNavShellModel::follow(TopNavShellServices &services)
{
    Scope &scope = services.scope();

    AppSearchQueryNotifier *query = appSearchQueryProvider(scope);
    // The first text is taken without searchControllerReplaced, which is kept for changes that
    // come after the start.
    m_searchText = query->state();
    Q_EMIT searchTextChanged();
    track(connect(
        query, &AppSearchQueryNotifier::changed, this, [this, query] { _syncSearchController(query->state()); }));
    // Creates the observer that forgets the search after a long time in the background.
    searchQueryExpiryProvider(scope);

    track(connect(viewerProfilesProvider(scope), &ProviderBase::changed, this, &TopNavShellModel::readProfiles));
    track(connect(
        activeProfileIdProvider(scope), &ActiveProfileIdNotifier::changed, this, &TopNavShellModel::readProfiles));
    if (AppRouter *router = services.router()) {
        track(connect(router, &AppRouter::branchChanged, this, &TopNavShellModel::currentBranchIndexChanged));
    }
    readProfiles();
    Q_EMIT currentBranchIndexChanged();

    QPointer<TopNavShellModel> self(this);
    // The refresh is looked up when the frame has passed, not captured now, so a refresh object
    // swapped in between is the one started.
    frameClock().afterNextFrame([self] {
        if (self && self->services())
            self->services()->refresh().start(kRefreshDelay);
    });
}

void TopNavShellModel::readProfiles()
{
    if (!services())
        return;
    Scope &scope = services()->scope();
    const auto &list = viewerProfilesProvider(scope)->value();
    // A list that has no value yet counts as empty, so no profile is active until it arrives. Both
    // sources lead here because either can change which profile matches the active id.
    m_profiles = list.value_or(QList<ViewerProfile> {});
    m_active = _activeProfileFor(activeProfileIdProvider(scope)->state(), m_profiles);
    Q_EMIT profilesChanged();
}

std::optional<ViewerProfile> TopNavShellModel::_activeProfileFor(
    const std::optional<QString> &id, const QList<ViewerProfile> &profiles)
{
    if (!id)
        return std::nullopt;
    for (const auto &profile : profiles) {
        if (profile.id == *id)
            return profile;
    }
    return std::nullopt;
}

QVariantList TopNavShellModel::profiles() const
{
    QVariantList rows;
    for (const auto &profile : m_profiles) {
        rows.append(QVariantMap {{QStringLiteral("id"), profile.id}, {QStringLiteral("name"), profile.name},
            {QStringLiteral("avatarId"), profile.emoji},
            {QStringLiteral("accentColor"), QColor::fromRgba(static_cast<QRgb>(profile.accentColor))},
            {QStringLiteral("active"), m_active && m_active->id == profile.id}});
    }
    return rows;
}

QColor TopNavShellModel::accentColor() const
{
    return QColor::fromRgba(m_active ? static_cast<QRgb>(m_active->accentColor) : kDefaultAccent);
}

void TopNavShellModel::setWindowWidth(double width)
{
    if (qFuzzyCompare(m_windowWidth, width))
        return;
    m_windowWidth = width;
    Q_EMIT windowWidthChanged();
}

double TopNavShellModel::drawerWidth() const
{
    // The drawer takes a share of the window until that share reaches the fixed maximum.
    return std::min(kDrawerWidthShare * m_windowWidth, kDrawerMaxWidth);
}

double TopNavShellModel::primaryCapsuleX(double slotWidth, double capsuleWidth, double searchWidth)
{
    // Removes the search control's present width and puts its closed width back, so the result is
    // the same at every step of its animation. A capsule of 500 with the search at 252 and one of
    // 284 with it at 36 both give 284.
    const double closed = capsuleWidth - searchWidth + NavSearchControlModel::kClosedWidth;
    const double open = closed + (NavSearchControlModel::kOpenWidth - NavSearchControlModel::kClosedWidth);
    // Centred as if closed, but moved left where the open form would not fit. With closed 284 and
    // open 500, a slot of 800 gives min(258, 300) = 258, a slot of 600 gives min(158, 100) = 100,
    // and a slot of 400 is held at 0.
    return std::max(0.0, std::min((slotWidth - closed) / 2, slotWidth - open));
}

int TopNavShellModel::currentBranchIndex() const
{
    return services() && services()->router() ? services()->router()->currentBranchIndex() : 0;
}

void TopNavShellModel::setDrawer(bool mounted, bool visible)
{
    if (mounted == m_drawerMounted && visible == m_drawerVisible)
        return;
    m_drawerMounted = mounted;
    m_drawerVisible = visible;
    Q_EMIT drawerChanged();
}

void TopNavShellModel::_openProfileDrawer()
{
    if (m_profileSwitchRunning || m_drawerActionQueued)
        return;
    // Raising the number cancels a close that is still waiting for its slide, so a drawer reopened
    // in that time stays mounted.
    const int generation = ++m_drawerGeneration;
    if (m_drawerMounted) {
        setDrawer(true, true);
        return;
    }
    // Laid out off-screen first, then slid in after that frame.
    setDrawer(true, false);
    QPointer<TopNavShellModel> self(this);
    frameClock().afterNextFrame([self, generation] {
        if (self && self->m_drawerGeneration == generation && self->m_drawerMounted)
            self->setDrawer(true, true);
    });
}

QCoro::Task<> TopNavShellModel::_closeProfileDrawer()
{
    if (!m_drawerMounted)
        co_return;
    // A second close also overtakes the first: the older one returns after its wait, and the newer
    // one unmounts.
    const int generation = ++m_drawerGeneration;
    if (m_drawerVisible)
        setDrawer(true, false);
    QPointer<TopNavShellModel> self(this);
    // The drawer stays mounted but not visible while it slides out; unmounting at once would cut
    // the movement short.
    co_await sleepFor(clock(), kDrawerSlide);
    // self must be tested first, as the model may have been destroyed during the wait.
    if (!self || self->m_drawerGeneration != generation || !self->m_drawerMounted)
        co_return;
    self->setDrawer(false, false);
    // Until the frame that removes the overlay.
    co_await NextFrame {self->frameClock()};
}

void TopNavShellModel::_dismissProfileDrawer()
{
    runDetached(_closeProfileDrawer(), QStringLiteral("profile drawer"));
}

// The profile is taken by value because the caller passes an element of m_profiles, which
// readProfiles can replace while this coroutine waits.
QCoro::Task<> TopNavShellModel::_queueProfileSwitchFromDrawer(ViewerProfile profile)
{
    if (m_profileSwitchRunning || m_drawerActionQueued)
        co_return;
    // From the choice on, the open profile's cards open nothing: a click already queued behind
    // the one on the profile would land on a card of the profile being closed.
    std::optional<CardSwitchGuard> switching;
    // The guard lives in this coroutine's frame, so it holds until the queued action has finished
    // or thrown.
    if (services())
        switching.emplace(services()->scope());
    m_drawerActionQueued = true;
    m_pendingProfile = std::move(profile);
    m_pendingProfileSettings = false;
    co_await _runQueuedDrawerAction();
}

QCoro::Task<> TopNavShellModel::_queueProfileSettingsFromDrawer()
{
    if (m_profileSwitchRunning || m_drawerActionQueued)
        co_return;
    m_drawerActionQueued = true;
    m_pendingProfile.reset();
    m_pendingProfileSettings = true;
    co_await _runQueuedDrawerAction();
}

QCoro::Task<> TopNavShellModel::_runQueuedDrawerAction()
{
    Q_EMIT drawerChanged();
    QPointer<TopNavShellModel> self(this);
    // An exception is kept until the queued flag has been reset, then passed on. Left set, that
    // flag would make the drawer refuse to open and refuse every later choice.
    std::exception_ptr failure;
    try {
        auto closing = _closeProfileDrawer();
        co_await std::move(closing);
        if (self) {
            auto flush = self->_flushPendingDrawerAction();
            co_await std::move(flush);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        self->m_drawerActionQueued = false;
        Q_EMIT self->drawerChanged();
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> TopNavShellModel::_flushPendingDrawerAction()
{
    if (!services())
        co_return;
    QPointer<TopNavShellModel> self(this);
    // Cleared before the wait, so the same request is not carried out twice.
    if (m_pendingProfileSettings) {
        m_pendingProfileSettings = false;
        if (AppRouter *router = services()->router())
            router->push(routes::profilesSettings);
        // The queued flag stays set during this wait, so the drawer cannot be opened until the
        // settings page is closed.
        co_await _waitUntilPageClosed();
        co_return;
    }
    if (m_pendingProfile && !m_profileSwitchRunning) {
        // Moved out and reset before the switch starts; the local copy then belongs to this
        // coroutine alone.
        ViewerProfile profile = std::move(*m_pendingProfile);
        m_pendingProfile.reset();
        m_profileSwitchRunning = true;
        Q_EMIT drawerChanged();
        std::exception_ptr failure;
        try {
            // Without an activation callback nothing is switched, yet the running flag is still
            // reset below.
            if (const auto &activate = services()->activateProfile()) {
                const QPointer<QObject> page(this);
                auto switching = activate(page, std::move(profile));
                co_await std::move(switching);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        // The flag is reset on success and on failure alike, and the failure then travels on
        // through _runQueuedDrawerAction.
        if (self) {
            self->m_profileSwitchRunning = false;
            Q_EMIT self->drawerChanged();
        }
        if (failure)
            std::rethrow_exception(failure);
    }
}

QCoro::Task<> TopNavShellModel::_waitUntilPageClosed()
{
    QPointer<AppRouter> router = services() ? services()->router() : nullptr;
    QPointer<TopNavShellModel> self(this);
    // The pushed page is closed once the shell is on top again (or the shell left the stack).
    while (self && router && router->isShellInStack() && !router->isShellOnTop()) {
        // A page change need not be the awaited close, for example when another page opens on top,
        // so the loop tests the stack again after each one.
        SignalWait changed = nextSignal(router.data(), &AppRouter::pageChanged);
        co_await changed;
    }
}

void TopNavShellModel::chooseProfile(const QString &profileId)
{
    for (const auto &profile : std::as_const(m_profiles)) {
        if (profile.id != profileId)
            continue;
        // Choosing the profile that is already active just closes the drawer. An id that is not in
        // the list does nothing.
        if (m_active && m_active->id == profileId) {
            _dismissProfileDrawer();
            return;
        }
        runDetached(_queueProfileSwitchFromDrawer(profile), QStringLiteral("profile switch from drawer"));
        return;
    }
}

void TopNavShellModel::manageProfiles()
{
    runDetached(_queueProfileSettingsFromDrawer(), QStringLiteral("profile settings from drawer"));
}

void TopNavShellModel::goBranch(int index)
{
    if (services() && services()->router())
        services()->router()->goBranch(index);
}

void TopNavShellModel::openSettings()
{
    if (services() && services()->router())
        services()->router()->push(routes::settings);
}

void TopNavShellModel::openAiSearch()
{
    if (services() && services()->router())
        services()->router()->push(routes::aiSearch);
}

void TopNavShellModel::handOnSearch(const QString &text)
{
    if (services())
        appSearchQueryProvider(services()->scope())->set(text);
}

// Records the text without searchControllerReplaced, unlike _syncSearchController, which also asks
// for the field's text to be replaced.
void TopNavShellModel::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
}

void TopNavShellModel::_syncSearchController(const QString &appText)
{
    // Text handed on by handOnSearch comes back here through the notifier. If m_searchText already
    // holds it, the round ends and the field is left alone.
    if (m_searchText == appText)
        return;
    m_searchText = appText;
    Q_EMIT searchTextChanged();
    Q_EMIT searchControllerReplaced(appText);
}

Clock &TopNavShellModel::clock() const
{
    return m_clock ? *m_clock : Clock::system();
}

FrameClock &TopNavShellModel::frameClock() const
{
    return m_frameClock ? *m_frameClock : frameClockFor(this);
}

} // namespace orvanel
