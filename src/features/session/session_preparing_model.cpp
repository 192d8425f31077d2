/*
 * Takes the page from its first frame to the home route. initState() waits for a frame,
 * onFirstFrame() starts _runBootstrap() at most once, and that coroutine runs the warm-up while
 * stage reports raise m_targetSteps. A second coroutine, _drainProgressChain(), moves
 * m_completedSteps towards that target one step at a time, and the bootstrap waits for it through
 * _progressChain(). The page may be destroyed during a wait, so a coroutine that needs members
 * afterwards holds a QPointer and checks it first.
 */
#include "session_preparing_model.h"

#include "core/api/xtream_service.h"
#include "core/preferences/profile_scope_invalidation.h"
#include "core/profiles/profile_providers.h"
#include "core/utils/async.h"
#include "core/utils/provider.h"
#include "l10n/translate_in.h"
#include "shared/platform/window_frame_clock.h"
#include "shared/profiles/profile_flow_services.h"
#include "shared/router/app_router.h"

#include <algorithm>
#include <utility>

namespace orvanel {
namespace {
// Must equal the context written in the QT_TRANSLATE_NOOP marks, since the extracted texts are
// filed under that one.
constexpr const char *kContext = "SessionPreparing";
} // namespace

// The scope is kept by address and not owned, so it must outlive this object.
SessionPreparingServices::SessionPreparingServices(Scope &scope, Navigate navigate, QObject *parent)
    : QObject(parent), m_scope(&scope), m_navigate(std::move(navigate))
{
}

SessionPreparingTexts sessionPreparingTexts(const QString &language)
{
    return {translateIn(language, kContext, QT_TRANSLATE_NOOP("SessionPreparing", "Getting things ready")),
        translateIn(
            language, kContext, QT_TRANSLATE_NOOP("SessionPreparing", "We couldn’t finish loading everything.")),
        translateIn(language, kContext, QT_TRANSLATE_NOOP("SessionPreparing", "Continue anyway"))};
}

QString sessionPreparingCaption(const QString &language, int step, int total)
{
    return translateIn(language, kContext, QT_TRANSLATE_NOOP("SessionPreparing", "Step %1 of %2"))
        .arg(QString::number(step), QString::number(total));
}

QString sessionPreparingStepLabel(const QString &language, int completedSteps, int displayTotal)
{
    static const char *const steps[] = {
        QT_TRANSLATE_NOOP("SessionPreparing", "Loading catalogues & TMDB trends…"),
        QT_TRANSLATE_NOOP("SessionPreparing", "Preparing home lists & live channels…"),
        QT_TRANSLATE_NOOP("SessionPreparing", "Personal recommendations from your history…"),
        QT_TRANSLATE_NOOP("SessionPreparing", "Caching banner artwork…"),
    };
    if (displayTotal == 1)
        return translateIn(language, kContext, QT_TRANSLATE_NOOP("SessionPreparing", "Opening…"));
    // With all 4 steps done the index is held at 3, so the last label stays up until home opens.
    return translateIn(language, kContext, steps[std::clamp(completedSteps, 0, 3)]);
}

SessionPreparingModel::SessionPreparingModel(QQuickItem *parent) : QQuickItem(parent)
{
    // The caption and step label depend on both the progress and the language but notify through
    // textsChanged alone, so both signals are relayed to it.
    connect(this, &SessionPreparingModel::progressChanged, this, &SessionPreparingModel::textsChanged);
    connect(this, &SessionPreparingModel::languageChanged, this, &SessionPreparingModel::textsChanged);
}

SessionPreparingModel::~SessionPreparingModel() = default;

void SessionPreparingModel::setServices(SessionPreparingServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    Q_EMIT servicesChanged();
}

void SessionPreparingModel::setLanguage(const QString &language)
{
    if (m_language == language)
        return;
    m_language = language;
    Q_EMIT languageChanged();
}

int SessionPreparingModel::currentStep() const
{
    // The step under way is one past the completed ones: 0 of 4 gives 1, 4 of 4 stays at 4. A
    // total of 0 still gives 1.
    const int step = m_completedSteps < m_displayTotal ? m_completedSteps + 1 : m_displayTotal;
    return std::clamp(step, 1, std::max(1, m_displayTotal));
}

QString SessionPreparingModel::caption() const
{
    return sessionPreparingCaption(m_language, currentStep(), m_displayTotal);
}

QString SessionPreparingModel::stepLabel() const
{
    return sessionPreparingStepLabel(m_language, m_completedSteps, m_displayTotal);
}

Clock &SessionPreparingModel::clock() const
{
    return m_clock ? *m_clock : Clock::system();
}

FrameClock &SessionPreparingModel::frameClock() const
{
    return m_frameClock ? *m_frameClock : frameClockFor(this);
}

void SessionPreparingModel::componentComplete()
{
    QQuickItem::componentComplete();
    // QML has assigned the initial properties by this point, so services set there are in place
    // when the frame comes.
    initState();
}

void SessionPreparingModel::initState()
{
    // The callback may come after the page is gone, so it holds a QPointer instead of a bare this.
    QPointer<SessionPreparingModel> self(this);
    frameClock().afterNextFrame([self] {
        if (self)
            self->onFirstFrame();
    });
}

void SessionPreparingModel::onFirstFrame()
{
    // Without services the flag stays false, so a later initState() can still start the run;
    // setting services does not start it by itself.
    if (m_bootstrapStarted || !m_services)
        return;
    m_bootstrapStarted = true;
    Scope &scope = m_services->scope();
    const QString active = activeProfileIdProvider(scope)->activeProfileId();
    if (active.isEmpty()) {
        m_services->go(routes::selectProfile);
        return;
    }
    // Runs before the bootstrap: done later, it would discard what the warm-up had just loaded.
    invalidateProfileScopedContent(scope);
    runDetached(_runBootstrap(), QStringLiteral("sessionPreparing"));
}

QCoro::Task<> SessionPreparingModel::_runBootstrap()
{
    QPointer<SessionPreparingModel> self(this);
    Clock &time = clock();
    const std::int64_t started = time.monotonicMs();
    Scope &scope = m_services->scope();
    HomeWarmup *warmup = homeWarmupProvider(scope);
    warmup->context = this;

    // With no service there is nothing to warm, so the bar has a single step. An immediate run
    // shows 0 of 1 for 900 ms, then 1 of 1 for 120 ms, then opens home.
    if (!xtreamServiceProvider(scope)->service()) {
        _setProgress(0, 1);
        co_await _ensureMinVisible(started);
        if (!self)
            co_return;
        _setProgress(1, 1);
        co_await sleepFor(time, kOneStepPause);
        if (!self)
            co_return;
        openHome();
        co_return;
    }

    _setProgress(0, kSteps);
    bool warmed = false;
    try {
        // The call is made outside the co_await expression: GCC 12 destroys a closure temporary
        // inside one twice.
        HomeWarmup::StageCallback onStage = [self](int stage, int total) {
            // The stage is cut to the reported total here and to kSteps in _animateProgressTo():
            // stage 5 of 6 passes as 5 and ends as 4.
            if (self)
                self->_animateProgressTo(std::clamp(stage, 0, std::max(0, total)), kSteps);
        };
        auto prefetch = warmup->prefetchHomeBootstrapData(std::move(onStage));
        warmed = co_await std::move(prefetch);
    } catch (...) {
        // An exception ends the same way as a warm-up that answers false.
        warmed = false;
    }
    if (!self)
        co_return;
    // The run stops here without navigating; from now on only a call to openHome() leaves the
    // page.
    if (!warmed) {
        m_failed = true;
        Q_EMIT failedChanged();
        co_return;
    }

    // Lets the steps reported so far be drawn before the backdrop work begins.
    co_await _progressChain();
    if (!self)
        co_return;
    FrameClock &frames = frameClock();
    co_await NextFrame {frames};
    if (!self)
        co_return;
    try {
        auto precache = warmup->precacheHomeHeroBackdrops();
        co_await std::move(precache);
    } catch (...) {
        // Missing backdrops only cost the hero its first image.
    }
    if (!self)
        co_return;
    co_await NextFrame {frames};
    if (!self)
        co_return;
    // If the warm-up already reported 4, the target is reached, nothing is queued and the wait
    // below ends at once.
    _animateProgressTo(kSteps);
    co_await _progressChain();
    if (!self)
        co_return;
    co_await sleepFor(time, kLastStepPause);
    if (!self)
        co_return;
    co_await _ensureMinVisible(started);
    if (!self)
        co_return;
    openHome();
}

void SessionPreparingModel::_animateProgressTo(int target, std::optional<int> displayTotal)
{
    const int total = displayTotal.value_or(m_displayTotal);
    target = std::clamp(target, 0, std::max(0, total));
    // A new total shows at once, with the completed count kept; only the count is animated.
    if (displayTotal && *displayTotal != m_displayTotal)
        _setProgress(m_completedSteps, *displayTotal);
    // An equal or lower target is dropped, which keeps late or repeated reports from queueing
    // anything.
    if (m_targetSteps >= target)
        return;
    m_targetSteps = target;
    m_chainTasks.push_back(displayTotal);
    // One drain runs at a time. The flag goes up before the coroutine starts, so a report made
    // from one of its signals only joins the queue.
    if (!m_chainRunning) {
        m_chainRunning = true;
        runDetached(_drainProgressChain(), QStringLiteral("sessionPreparingSteps"));
    }
}

QCoro::Task<> SessionPreparingModel::_drainProgressChain()
{
    QPointer<SessionPreparingModel> self(this);
    Clock &time = clock();
    FrameClock &frames = frameClock();
    while (!m_chainTasks.empty()) {
        const std::optional<int> displayTotal = m_chainTasks.front();
        m_chainTasks.pop_front();
        // Re-reads the target every round: a later report only extends this run.
        while (m_completedSteps < m_targetSteps) {
            const int next = std::clamp(m_completedSteps + 1, 0, displayTotal.value_or(kSteps));
            // At the cap, next equals the current count (4 + 1 is cut back to 4). Without this
            // exit the loop would spin with no wait in it.
            if (next == m_completedSteps)
                break;
            m_completedSteps = next;
            if (displayTotal)
                m_displayTotal = *displayTotal;
            Q_EMIT progressChanged();
            co_await NextFrame {frames};
            if (!self)
                co_return;
            co_await sleepFor(time, kStepPause);
            if (!self)
                co_return;
        }
    }
    // No wait lies between finding the queue empty and clearing the flag, so a new report either
    // joins this run or starts its own.
    m_chainRunning = false;
}

QCoro::Task<> SessionPreparingModel::_progressChain()
{
    // The steps are drawn once per frame at most, so looking once a frame loses nothing.
    QPointer<SessionPreparingModel> self(this);
    FrameClock &frames = frameClock();
    // self is tested first, so m_chainRunning is not read once the page is gone.
    while (self && m_chainRunning)
        co_await NextFrame {frames};
}

// Jumps to a count without animating and leaves m_targetSteps as it is.
void SessionPreparingModel::_setProgress(int completed, int total)
{
    m_completedSteps = std::clamp(completed, 0, std::max(0, total));
    m_displayTotal = total;
    Q_EMIT progressChanged();
}

// A run of 300 ms waits 600 more to reach 900, while one of 500 ms or longer does not wait at all.
// No member is read after the wait, so no QPointer is needed.
QCoro::Task<> SessionPreparingModel::_ensureMinVisible(std::int64_t startedMs)
{
    Clock &time = clock();
    const std::int64_t elapsed = time.monotonicMs() - startedMs;
    if (elapsed < kQuickRun.count())
        co_await sleepFor(time, Millis(kMinVisible.count() - elapsed));
}

void SessionPreparingModel::openHome()
{
    if (!m_services)
        return;
    // Confirmed before navigating, so the session already stands when the home route is entered.
    profileSessionGateProvider(m_services->scope())->confirmSession();
    m_services->go(routes::home);
}

} // namespace orvanel
