/*
 * Assembles the parts a navigation shell needs in a test, without a real backend or real waiting.
 * A test calls open() once and checks its result; it then drives the router and services, and
 * reads what they did from the recorded refresh calls and the list of activated profile ids. Time
 * moves when the test advances the fake clock, and queued work runs when it calls settle() or runs
 * the event loop itself.
 */
#pragma once

// A navigation shell's services over a fresh storage with three profiles ("p1" open), a
// router with a session, a recording background refresh and a profile activation that takes
// a second of fake time.

#include "core/backend/backend_session_revocation.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/local_storage.h"
#include "core/utils/clock.h"
#include "shared/router/app_router.h"
#include "shared/widgets/top_nav_shell/top_nav_shell_services.h"
#include "temp_local_storage.h"
#include "test_support.h"

#include <QCoreApplication>

#include <memory>

namespace orvanel::testing {

class RecordingRefresh final : public ShellPlaylistRefresh {
public:
    // Initial delays in milliseconds, one entry per start() call in call order, so a test can
    // check both the delay and that there was no second start.
    QList<qint64> starts;
    int cancels = 0;
    State current;

    State state() const override { return current; }
    // Records the call and leaves the state as it is; a test moves the state itself through
    // publish().
    void start(Millis initialDelay) override { starts.append(initialDelay.count()); }
    void cancel() override
    {
        ++cancels;
        // The state is reset before the signal goes out, so a slot that reads state() sees the
        // cleared one.
        current = {};
        Q_EMIT changed();
    }
    // The guillemets show that a label went through this call: "News" comes back as «News».
    QString localizedLabel(const QString &label) const override { return QStringLiteral("«") + label + u'»'; }
    void publish(State state)
    {
        current = std::move(state);
        Q_EMIT changed();
    }
};

// Members are destroyed in reverse order: the services go before the router they point to, and the
// router before the two notifiers it was built with.
struct ShellFixture {
    ScopedLocalStorage env;
    FakeClock clock;
    FakeFrameClock frames;
    ProfileSessionNotifier gate;
    BackendSessionRevocationNotifier revoked;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<TopNavShellServices> services;
    std::shared_ptr<RecordingRefresh> refresh = std::make_shared<RecordingRefresh>();
    QStringList activations;

    // The accent is a 64-bit number because opaque ARGB values such as 0xFF26A69A do not fit a
    // signed 32-bit int.
    static ViewerProfile profile(const QString &id, const QString &name, qint64 accent, const QString &avatar)
    {
        ViewerProfile p;
        p.id = id;
        p.name = name;
        p.accentColor = accent;
        // The avatar id, "a03" for instance, is carried in the emoji field.
        p.emoji = avatar;
        return p;
    }

    // Returns false when the storage cannot be opened or the profiles cannot be saved; router and
    // services are then still null.
    bool open(const QString &activeProfile = QStringLiteral("p1"))
    {
        if (!env.open(false, activeProfile))
            return false;
        const QList<ViewerProfile> profiles {
            profile(QStringLiteral("p1"), QStringLiteral("Ann"), 0xFF26A69A, QStringLiteral("a03")),
            profile(QStringLiteral("p2"), QStringLiteral("Bob"), 0xFFEF5350, QStringLiteral("a07")),
            profile(QStringLiteral("p3"), QStringLiteral("Cleo"), 0xFF42A5F5, QStringLiteral("a11"))};
        if (!runTask(env.local->saveViewerProfiles(profiles)).ok())
            return false;
        // The profiles were written straight to storage, so the provider is told to read them
        // again before the services are built on the same scope.
        viewerProfilesProvider(*env.scope)->refresh();
        QCoreApplication::processEvents();
        gate.confirmSession();
        router = std::make_unique<AppRouter>([] { return true; }, [] { return QStringLiteral("ts"); }, gate, revoked);
        router->go(routes::home);
        services = std::make_unique<TopNavShellServices>(*env.scope, router.get());
        // The fixture keeps its own share of the recorder, so tests can read the calls the
        // services make on it.
        services->setRefresh(refresh);
        // A plain lambda that calls a coroutine, rather than being one: captures of a coroutine
        // lambda live in the lambda object and not in the coroutine's frame. It captures the
        // fixture's address, so the fixture must stay where it was opened.
        services->setActivateProfile([this](QPointer<QObject>, ViewerProfile profile) -> QCoro::Task<> {
            return activate(&clock, &activations, std::move(profile));
        });
        return true;
    }

    // The id is logged as soon as the activation starts; the task ends once the fake clock has
    // moved 1000 ms, so at 999 ms it is still running.
    static QCoro::Task<> activate(FakeClock *clock, QStringList *log, ViewerProfile profile)
    {
        log->append(profile.id);
        co_await sleepFor(*clock, Millis(1000));
    }

    // Handling one event can post another, so a few passes are made. The fake clock does not move
    // here.
    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

} // namespace orvanel::testing
