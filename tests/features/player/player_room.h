#pragma once

// What a player window stands on in the window tests: a profile's storage and scope, a confirmed
// session, the router and the player's services over fakes.

#include "fake_player_screen_services.h"
#include "temp_local_storage.h"

#include "core/backend/backend_session_revocation.h"
#include "core/profiles/profile_providers.h"
#include "features/player/player_screen_services.h"
#include "features/session/session_preparing_model.h"
#include "shared/router/app_router.h"

#include <QTest>

#include <memory>

namespace orvanel::testing {

struct PlayerRoom {
    PlayerRoom()
    {
        opened = scoped.open(false, QStringLiteral("p1"));
        if (!opened)
            return;
        gate.confirmSession();
        router = std::make_unique<AppRouter>([] { return true; }, [] { return QStringLiteral("ts"); }, gate, revoked);
        session = std::make_unique<SessionPreparingServices>(*scoped.scope, [](const QString &) {});
        services = std::make_unique<PlayerScreenServices>(*scoped.scope, cast, health);
    }
    // The player's last work drains before the room goes.
    ~PlayerRoom() { QTest::qWait(200); }

    Scope &scope() { return *scoped.scope; }

    ScopedLocalStorage scoped;
    bool opened = false;
    ProfileSessionNotifier gate;
    BackendSessionRevocationNotifier revoked;
    std::unique_ptr<AppRouter> router;
    std::unique_ptr<SessionPreparingServices> session;
    FakeCast cast;
    CountingHealth health;
    std::unique_ptr<PlayerScreenServices> services;
};

} // namespace orvanel::testing
