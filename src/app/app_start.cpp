#include "app_start.h"

#include "account_startup_services.h"
#include "app_bootstrap.h"
#include "qml_error_reporting.h"
#include "startup_failure.h"

#include "core/api/playlist_health.h"
#include "core/api/tmdb/tmdb_providers.h"
#include "core/backend/backend_providers.h"
#include "core/cast/cast_notifier.h"
#include "core/catalog_providers/catalog_generation.h"
#include "core/lifecycle/app_foreground_gate.h"
#include "core/lifecycle/app_lifecycle_state.h"
#include "core/observability/crash_report_client.h"
#include "core/observability/observability.h"
#include "core/preferences/color_extractor_switch.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/catalog_cache/startup_pruning.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/async.h"
#include "core/utils/gated_catalog.h"
#include "core/utils/memory_release.h"
#include "core/utils/provider.h"
#include "core/utils/provider_retry.h"
#include "features/player/engine/mpv_library.h"
#include "shared/ambient/artwork_colour_setup.h"
#include "shared/l10n/app_l10n.h"
#include "shared/platform/app_lifecycle.h"
#include "shared/platform/app_window.h"
#include "shared/theme/app_theme.h"
#include "shared/utils/external_player.h"
#include "shared/widgets/app_snack_host.h"
#include "shared/widgets/top_nav_shell/shell_services.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QIcon>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUrl>

#include <QOpenGLContext>

#include <algorithm>
#include <clocale>
#include <memory>
#include <thread>

Q_LOGGING_CATEGORY(lcApp, "orvanel.app", QtInfoMsg)

namespace orvanel {
namespace {

// How long the close lets suspended work end before the window's objects are freed.
constexpr Millis kCloseBound {2500};

// The storage's own start-up pruning.
class StoragePruner final : public StartupCachePruner {
public:
    explicit StoragePruner(LocalStorage &storage) : m_pruning(storage) { }
    QCoro::Task<> pruneStartupCaches() override { return m_pruning.pruneStartupCaches(); }

private:
    StartupPruning m_pruning;
};

// Loading the OpenGL driver (with software rendering, all of LLVM) costs more than the rest of
// the start-up before the window. A throw-away context made on a thread of its own loads it
// while the storage opens and the QML engine starts; the window's context then finds it loaded.
class GlDriverWarmUp {
public:
    GlDriverWarmUp()
    {
        if (QQuickWindow::graphicsApi() != QSGRendererInterface::OpenGL)
            return;
        m_thread = std::thread([] {
            QOpenGLContext context;
            context.create();
        });
    }
    GlDriverWarmUp(const GlDriverWarmUp &) = delete;
    GlDriverWarmUp &operator=(const GlDriverWarmUp &) = delete;
    ~GlDriverWarmUp() { wait(); }

    // Before the first window: its render loop asks the driver on this thread.
    void wait()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::thread m_thread;
};

// The application scope's playlist health monitor (made on first use, as every reader does).
class ScopeHealthMonitor final : public StartupHealthMonitor {
public:
    explicit ScopeHealthMonitor(Scope &scope) : m_scope(scope) { }
    void onAppResumed() override { playlistHealthMonitorProvider(m_scope)->onAppResumed(); }

private:
    Scope &m_scope;
};

} // namespace

// The TMDB key holder of the application scope.
class ScopeTmdbKey final : public StartupTmdbKey {
public:
    explicit ScopeTmdbKey(Scope &scope) : m_scope(scope) { }
    QCoro::Task<> refreshFromBackend() override
    {
        auto refreshing = tmdbApiKeyProvider(m_scope)->refreshFromBackend();
        co_await std::move(refreshing);
    }

private:
    Scope &m_scope;
};

// Everything start-up creates, torn down in reverse before the application object goes.
struct AppRuntime {
    std::unique_ptr<Scope> scope;
    std::unique_ptr<QtAppLifecycleSource> lifecycle;
    std::unique_ptr<AppBootstrap> bootstrap;
    std::unique_ptr<QQmlApplicationEngine> engine;
    std::unique_ptr<QtAppWindow> window;
    bool screensClosed = false;

    ~AppRuntime()
    {
        closeScreens();
        bootstrap.reset();
        lifecycle.reset();
        scope.reset();
    }

    // Hidden at once: the viewer sees the window go while the work behind it ends.
    void hideWindows()
    {
        if (!engine)
            return;
        for (QObject *root : engine->rootObjects()) {
            if (auto *quickWindow = qobject_cast<QQuickWindow *>(root))
                quickWindow->hide();
        }
    }

    // The window and its screens go while the services their models hold are alive.
    void closeScreens()
    {
        if (std::exchange(screensClosed, true))
            return;
        // The cast ends first: what the receiver or FFmpeg report later reaches no screen.
        if (scope)
            shutdownCasting(*scope);
        window.reset();
        // Focus is let go while every item is alive: the window's teardown otherwise moves it
        // item by item and tells listeners that are already gone.
        if (engine) {
            for (QObject *root : engine->rootObjects()) {
                auto *quickWindow = qobject_cast<QQuickWindow *>(root);
                for (int i = 0; quickWindow && quickWindow->activeFocusItem() && i < 64; ++i) {
                    QQuickItem *focused = quickWindow->activeFocusItem();
                    if (focused == quickWindow->contentItem())
                        break;
                    focused->setFocus(false);
                    if (quickWindow->activeFocusItem() == focused)
                        break;
                }
            }
        }
        engine.reset();
        // The window's items go by deferred deletes: they go now, while the services their
        // models hold are alive, not in the last turns after the scope has gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        uninstallArtworkColours();
    }
};

namespace {

std::unique_ptr<AppRuntime> &runtime()
{
    static std::unique_ptr<AppRuntime> instance;
    return instance;
}

// Where the local storage lives, for the message of a start-up that could not open it.
QString storageFolder()
{
    const QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir::toNativeSeparators(QDir(support).filePath(LocalStorage::kBoxFolderName));
}

QCoro::Task<> deliverStartupReport(std::exception_ptr failure)
{
    auto report = reportError(std::move(failure), {}, QStringLiteral("bootstrap.storage"));
    co_await std::move(report);
    auto sent = CrashReportClient::instance().flush();
    co_await std::move(sent);
}

} // namespace

QCoro::Task<> startApplication()
{
    GlDriverWarmUp glDriver;
    // The theme's family comes from the system's fonts-inter; nothing is ever fetched.
    AppTheme::loadFonts();

    // The `.env` configuration ($ORVANEL_ENV_FILE or the bundled asset) is a small file that
    // its readers (crash reporting, the account client) load on first use; only the storage
    // needs opening here.
    std::exception_ptr storageFailure;
    try {
        auto opening = LocalStorage::init();
        co_await std::move(opening);
    } catch (...) {
        storageFailure = std::current_exception();
    }
    if (storageFailure) {
        qCCritical(lcApp).noquote() << "[App] The local storage could not be opened:" << exceptionText(storageFailure);
        // The viewer is told, the report gets its few seconds to leave, then the process ends.
        glDriver.wait();
        auto failed = std::make_unique<AppRuntime>();
        failed->engine = std::make_unique<QQmlApplicationEngine>();
        auto delivery = deliverStartupReport(storageFailure);
        auto shown = showStartupFailure(*failed->engine, storageFolder(), std::move(delivery));
        const int code = co_await std::move(shown);
        runtime() = std::move(failed);
        QCoreApplication::exit(code);
        co_return;
    }

    auto state = std::make_unique<AppRuntime>();
    state->scope = std::make_unique<Scope>();
    ProviderBase::setDefaultRetryPolicy(appProviderRetry);
    auto *storage = new LocalStorage();
    installLocalStorage(*state->scope, storage);
    // Before any provider runs: every run is tagged with the catalog generation it reads under.
    catalogGenerationProvider(*state->scope);
    ColorExtractorSwitch::setEnabled(storage->isAmbientBackgroundHoverEnabled());
    auto *profileGate = new ProfileSessionNotifier();
    installProfileSessionGate(*state->scope, profileGate);

    AppBootstrapServices services;
    services.cachePruner = std::make_shared<StoragePruner>(*storage);
    services.healthMonitor = std::make_shared<ScopeHealthMonitor>(*state->scope);
    services.tmdbKey = std::make_shared<ScopeTmdbKey>(*state->scope);
    services.foregroundGate = &appForegroundGateProvider();
    plugAccountServices(services, *state->scope);
    services.reportError = [](std::exception_ptr error, const QString &context) {
        runDetached(reportError(std::move(error), {}, context), QStringLiteral("reportError"));
    };
    state->lifecycle = std::make_unique<QtAppLifecycleSource>();
    state->bootstrap
        = std::make_unique<AppBootstrap>(*storage, *profileGate, *state->scope, std::move(services), *state->lifecycle);
    AppBootstrap &bootstrap = *state->bootstrap;
    bootstrap.initState();
    bootstrap.listenToBackendSession(backendSessionProvider(*state->scope));
    installShellServices(*state->scope);

    state->engine = std::make_unique<QQmlApplicationEngine>();
    QQmlApplicationEngine &engine = *state->engine;
    // Qt 6.4 does not search the resource prefix of qt_add_qml_module on its own.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    installArtworkColours(*storage, engine);
    // The open window switches language in place when the language setting changes.
    AppL10n::followAppLanguage(engine);
    new QmlErrorReporter(engine, {}, &engine);
    engine.setInitialProperties({{QStringLiteral("bootstrap"), QVariant::fromValue(&bootstrap)}});
    // The outside-player actions tell their outcome through the application's snack bar.
    setExternalPlayerMessageSink([](const QString &text) { AppSnackHost::instance().show(text); });
    // Playlists handed to outside players by earlier runs.
    removeStaleStreamPlaylists(QDir::tempPath(), QDateTime::currentDateTime());
    glDriver.wait();
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/OrvanelTV/Main.qml")));
    auto *window
        = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window) {
        qCCritical(lcApp).noquote() << "[App] The main window could not be created";
        runtime() = std::move(state);
        QCoreApplication::exit(1);
        co_return;
    }
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &bootstrap,
        [&bootstrap] {
            bootstrap.onFirstFrame();
            // The window is out: the player's library can load beside the first screens.
            preloadMpvLibrary();
        },
        Qt::SingleShotConnection);
    // A minimised or hidden window counts as paused for the lifecycle.
    appLifecycle().watchWindow(window);
    state->window = std::make_unique<QtAppWindow>(*window);
    prepareAppWindow(*state->window, window);
    runtime() = std::move(state);
}

void prepareApplication()
{
    QGuiApplication::setApplicationName(QStringLiteral("OrvanelTV"));
    QGuiApplication::setOrganizationName(QStringLiteral("Orvanel"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/orvanel/assets/branding/orvanel-tv-icon.svg")));
    // libmpv refuses to start under a numeric locale other than C (decimal commas).
    std::setlocale(LC_NUMERIC, "C");
    // Plain controls take the theme's palette and font, which the Basic style follows.
    AppTheme::selectControlsStyle();
    limitAllocatorArenas();
}

void launchApplication()
{
    // Crash reporting first, so every later failure is reported; it then runs the start-up.
    runDetached(initObservability([] { return startApplication(); }), QStringLiteral("main"));
}

AppRuntimeView appRuntime()
{
    const auto &state = runtime();
    if (!state)
        return {};
    return {state->scope.get(), state->bootstrap.get(), state->engine.get(),
        state->window ? qobject_cast<QQuickWindow *>(state->engine->rootObjects().value(0)) : nullptr};
}

void stopApplication()
{
    std::unique_ptr<AppRuntime> &state = runtime();
    if (state)
        state->hideWindows();
    // Suspended work ends while everything it uses still lives: first what the screens
    // started, then what their going started (a position saved as the player closes).
    beginClosing();
    QElapsedTimer closing;
    closing.start();
    bool settled = settleDetachedTasks(kCloseBound);
    if (state) {
        state->closeScreens();
        // Work left from before holds the screens just freed: the loop never turns for it again.
        if (settled)
            settled = settleDetachedTasks(std::max(Millis(0), kCloseBound - Millis(closing.elapsed())));
    }
    state.reset();
    // Catalog jobs share nothing with what went; they end before the process does.
    catalogThreadPool().waitForDone(int(kCloseBound.count()));
    if (!settled || liveDetachedTasks() > 0) {
        // Nothing may resume it now: what it holds is gone. Better kept than run.
        qCWarning(lcApp).noquote() << "[App] Closed with" << liveDetachedTasks()
                                   << "tasks still suspended:" << liveDetachedContexts().join(QStringLiteral(", "));
        abandonSuspendedWork();
        QThreadPool::globalInstance()->waitForDone(int(kCloseBound.count()));
        return;
    }
    finishSuspendedWork();
}

} // namespace orvanel
