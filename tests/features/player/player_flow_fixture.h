#pragma once

// The player screen's model without a window, routed by a real router, on a fake clock and
// fake frames, with a cast the test sets and a window seam that records what it is asked.

#include "fake_playback_engine.h"
#include "fake_player_screen_services.h"
#include "temp_local_storage.h"
#include "test_support.h"
#include "xtream_stand_in.h"

#include "core/backend/backend_session_revocation.h"
#include "core/models/credential.h"
#include "core/models/credential_notifier.h"
#include "core/profiles/profile_providers.h"
#include "features/player/player_notifier.h"
#include "features/player/player_screen_model.h"
#include "features/player/player_screen_services.h"
#include "shared/platform/app_window.h"
#include "shared/router/app_router.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>
#include <stdexcept>

namespace orvanel::testing {

class RecordingWindow final : public AppWindowSeam {
public:
    bool fullScreen = false;
    // As a window manager keeps it: a maximised window that is given a size is no longer
    // maximised.
    bool maximized = false;
    bool frameless = false;
    bool onTop = false;
    int cornerRadius = 0;
    QSize windowSize {1600, 900};
    QPoint windowPosition {40, 30};
    QRect screenArea {0, 0, 1920, 1080};
    QString throwOn; // the operation that fails, if any
    QStringList calls;

    void record(const QString &call)
    {
        calls << call;
        if (!throwOn.isEmpty() && call.startsWith(throwOn))
            throw std::runtime_error("window refused");
    }
    bool isFullScreen() const override { return fullScreen; }
    bool isMaximized() const override { return maximized; }
    bool isMinimized() const override { return false; }
    void setTitleBarNormal() override
    {
        record(QStringLiteral("titleBar normal"));
        frameless = false;
    }
    void setTitleBarHidden() override
    {
        record(QStringLiteral("titleBar hidden"));
        frameless = true;
    }
    void leaveFullScreen() override
    {
        record(QStringLiteral("leaveFullScreen"));
        fullScreen = false;
    }
    void enterFullScreen() override
    {
        record(QStringLiteral("enterFullScreen"));
        fullScreen = true;
    }
    void unmaximize() override
    {
        record(QStringLiteral("unmaximize"));
        maximized = false;
    }
    void restore() override { }
    void setMinimumSize(QSize size) override
    {
        record(QStringLiteral("minimum %1x%2").arg(size.width()).arg(size.height()));
    }
    void show() override { }
    void focus() override { }
    void maximize() override
    {
        record(QStringLiteral("maximize"));
        maximized = true;
    }
    void setAlwaysOnTop(bool top) override
    {
        record(QStringLiteral("onTop %1").arg(top));
        onTop = top;
    }
    void setBackgroundColor(const QColor &color) override
    {
        record(QStringLiteral("background %1").arg(color.alpha() == 0 ? QStringLiteral("transparent") : color.name()));
    }
    void setCornerRadius(int radius) override
    {
        record(QStringLiteral("corners %1").arg(radius));
        cornerRadius = radius;
    }
    void setHasShadow(bool shadow) override { record(QStringLiteral("shadow %1").arg(shadow)); }
    void setAspectRatio(double ratio) override { record(QStringLiteral("aspect %1").arg(ratio)); }
    QSize size() const override { return windowSize; }
    QPoint position() const override { return windowPosition; }
    void setSize(QSize size) override
    {
        record(QStringLiteral("size %1x%2").arg(size.width()).arg(size.height()));
        windowSize = size;
        maximized = false;
    }
    void setPosition(QPoint position) override
    {
        record(QStringLiteral("position %1,%2").arg(position.x()).arg(position.y()));
        windowPosition = position;
    }
    QRect screenAreaUnderPointer() const override { return screenArea; }
    void startSystemMove() override { record(QStringLiteral("move")); }
};

struct FlowFixture {
    FakeClock clock; // outlives the scope: the player's timers run on it
    ScopedLocalStorage scoped;
    FakeEngineFactory engines;
    FakeFrameClock frames;
    FakeCast cast;
    CountingHealth health;
    RecordingWindow window;
    std::unique_ptr<XtreamStandIn> xtream;
    std::unique_ptr<PlayerScreenServices> services;
    PlayerNotifier *player = nullptr;
    ProfileSessionNotifier gate;
    BackendSessionRevocationNotifier revoked;
    std::unique_ptr<AppRouter> router;

    // `withStandIn`: the Xtream stand-in serves the catalog (series details); otherwise an
    // unreachable panel, which the fake engines never call.
    bool open(bool withStandIn = false)
    {
        if (!scoped.open(true, QStringLiteral("p1")))
            return false;
        Scope &scope = *scoped.scope;
        if (withStandIn) {
            xtream = std::make_unique<XtreamStandIn>();
            if (!xtream->listen())
                return false;
            credentialProvider(scope)->set(
                Credential::fromXtreamInput(xtream->serverUrl(), xtream->username(), xtream->password()));
        } else {
            credentialProvider(scope)->set(Credential::fromXtreamInput(
                QStringLiteral("http://127.0.0.1:9"), QStringLiteral("viewer"), QStringLiteral("s3cret")));
        }
        player = new PlayerNotifier(scope, engines.factory(), clock);
        scope.override(playerProviderKey, player);
        services = std::make_unique<PlayerScreenServices>(scope, cast, health);
        gate.confirmSession();
        router = std::make_unique<AppRouter>([] { return true; }, [] { return QStringLiteral("ts"); }, gate, revoked);
        return true;
    }
    ~FlowFixture()
    {
        // Lets the detached shutdown work finish before the scope goes.
        QTest::qWait(20);
    }

    // The player pushed over home, as a viewer opens it; the screen follows the router.
    // `extra` is the route's extra object (a downloaded file's OfflinePlaybackArgs).
    std::unique_ptr<PlayerScreenModel> screen(const QString &location, bool overHome = true, const QVariant &extra = {})
    {
        if (overHome) {
            router->go(QStringLiteral("/"));
            router->push(location, extra);
        } else {
            router->go(location, extra);
        }
        auto model = std::make_unique<PlayerScreenModel>();
        model->setFrameClock(&frames);
        model->setClock(&clock);
        model->setWindowSeam(&window);
        model->setRouter(router.get());
        model->setArgs(router->playerArgs());
        model->setServices(services.get());
        QObject::connect(router.get(), &AppRouter::pageChanged, model.get(),
            [m = model.get(), r = router.get()] { m->setArgs(r->playerArgs()); });
        return model;
    }
    // Runs queued work until `done` holds or a second passes.
    static bool settle(const std::function<bool()> &done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 1000)
            QTest::qWait(5);
        QTest::qWait(10);
        return done();
    }
    Scope &scope() { return *scoped.scope; }
    FakePlaybackEngine *engine() const { return static_cast<FakePlaybackEngine *>(player->engine()); }
};

} // namespace orvanel::testing
