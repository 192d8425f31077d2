// Closing the real application after a full road, against the stand-ins. Each row runs the
// application in a child process whose main() is the application's own (the event loop, then
// stopApplication(), then the application object goes): it signs in, attaches the Xtream
// playlist, starts a download, plays a movie and casts it to the Cast receiver stand-in, and is
// closed through the X server as a window manager does while that work is in the row's state.
// A crash or a sanitizer report anywhere in the teardown fails the row.
//
// Further rows close it at awkward moments right after a profile is picked, and others park
// work on each kind of wait, holding an object the teardown frees, to see that it ends before
// anything goes.

#include "account_stand_in.h"
#include "app_bootstrap.h"
#include "app_in_process.h"
#include "app_start.h"
#include "cast_receiver_stand_in.h"
#include "catalog_generator.h"
#include "core/cast/cast_notifier.h"
#include "core/cast/cast_session.h"
#include "core/offline/offline_download_repository.h"
#include "core/refresh/playlist_background_refresh.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/http_client.h"
#include "core/utils/provider.h"
#include "core/utils/signal_wait.h"
#include "m3u_host.h"
#include "player_media.h"
#include "test_support.h"
#include "tmdb_stand_in.h"
#include "xtream_stand_in.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

const char kRoadArgument[] = "--walk-road";
const char kMomentArgument[] = "--close-at";
const char kParkArgument[] = "--park-work";

// The window manager's close request (WM_DELETE_WINDOW), as when the viewer clicks the window's
// close button.
bool requestClose(xcb_window_t window)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    const auto atom = [connection](const char *name) {
        xcb_intern_atom_reply_t *reply
            = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return value;
    };
    const xcb_atom_t protocols = atom("WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom("WM_DELETE_WINDOW");
    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = protocols;
    event.data.data32[0] = deleteWindow;
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
    return protocols != XCB_ATOM_NONE && deleteWindow != XCB_ATOM_NONE;
}

// The child's side: one road in the real application, told by the parent through the
// environment.
class Road {
public:
    explicit Road(QString name) : m_name(std::move(name)) { }

    // False, with the step in `broken`, when the road could not be walked.
    bool walk()
    {
        const QStringList xtream = qEnvironmentVariable("ORVANEL_ROAD_XTREAM").split(QLatin1Char('\t'));
        if (xtream.size() != 3)
            return fail("xtream arguments");
        if (!signInToDemoProfile())
            return fail("sign in");
        const bool attached = clickAppItem(QStringLiteral("drawerManage"))
            && clickAppItem(QStringLiteral("actionPlaylist"))
            && typeIntoAppItem(QStringLiteral("providerServerField"), xtream[0])
            && typeIntoAppItem(QStringLiteral("providerUsernameField"), xtream[1])
            && typeIntoAppItem(QStringLiteral("providerPasswordField"), xtream[2])
            && clickAppItem(QStringLiteral("providerDialogSave"))
            && QTest::qWaitFor([] { return appItem(QStringLiteral("editProviderDialog")) == nullptr; }, 90000);
        if (!attached) {
            for (const char *field : {"providerServerField", "providerUsernameField", "providerDialogSave"}) {
                QQuickItem *item = appItem(QString::fromLatin1(field));
                std::fprintf(stderr, "road broken at: %s %s\n", field,
                    item ? qPrintable(item->property("text").toString() + QStringLiteral(" enabled=")
                        + QString::number(item->isEnabled()))
                         : "not shown");
            }
            return fail("attach the playlist");
        }
        if (!clickAppItem(QStringLiteral("profilesBack")))
            return fail("back from the profiles");

        // A download, then the same movie plays.
        if (!clickAppItem(QStringLiteral("tab2"))
            || !openAppCard(QStringLiteral("vodDiscoveryCard_"), true, QStringLiteral("vodDetailDialog"))
            || !clickAppItem(QStringLiteral("vodDetailDownload")))
            return fail("start the download");
        LocalStorage &storage = *localStorageProvider(*appRuntime().scope);
        const QString profileId = storage.activeProfileScope().value_or(QString());
        const auto downloads = [&storage, profileId] {
            return *runTask(OfflineDownloadRepository(storage).listForProfile(profileId)).value;
        };
        if (!QTest::qWaitFor([&] { return !downloads().isEmpty(); }, 20000))
            return fail("the download's record");
        if (!clickAppItem(QStringLiteral("vodDetailPlay"))
            || !QTest::qWaitFor([] { return appItem(QStringLiteral("playerScreen")) != nullptr; }, 10000)
            || !QTest::qWaitFor([] { return litPixels(appRuntime().window->grabWindow()) > 200; }, 30000))
            return fail("play the movie");

        if (m_name == QLatin1String("download running, playing")) {
            // The stand-in holds the download's transfer open.
            if (!QTest::qWaitFor([&] { return downloads().value(0).isDownloading(); }, 10000))
                return fail("a running download");
            return true;
        }
        if (m_name == QLatin1String("player just left, stopped at once")) {
            QTest::mouseMove(appRuntime().window, QPoint(640, 400));
            if (!clickAppItem(QStringLiteral("playerBackButton"))
                || !QTest::qWaitFor([] { return appItem(QStringLiteral("vodScreen")) != nullptr; }, 10000))
                return fail("back from the player");
            return true;
        }

        // Cast it to the receiver stand-in.
        QTest::mouseMove(appRuntime().window, QPoint(640, 400));
        if (!clickAppItem(QStringLiteral("castButton"))
            || !clickAppItem(QStringLiteral("castPickerDevice_0"), false, 30000))
            return fail("pick the receiver");
        CastNotifier &cast = *castProvider(*appRuntime().scope);
        if (m_name == QLatin1String("cast connecting")) {
            // The receiver leaves the LOAD unanswered: the cast is still connecting.
            const bool loading = QTest::qWaitFor(
                [&cast] { return cast.session().diagnostics().join(QLatin1Char('\n')).contains("LOAD attempt"); },
                40000);
            if (!loading || !cast.state().connecting)
                return fail("a connecting cast");
            return true;
        }
        if (!QTest::qWaitFor([&cast] { return cast.state().casting; }, 60000)) {
            std::fprintf(stderr, "road broken at: cast log %s\n",
                qPrintable(cast.session().diagnostics().join(QLatin1String(" | "))));
            return fail("a running cast");
        }
        QTest::qWait(1000);
        return true;
    }

    QString broken;

private:
    bool fail(const char *step)
    {
        broken = QString::fromLatin1(step);
        return false;
    }

    QString m_name;
};

// The child's side of an awkward moment: signed in, the demo profile (whose playlist the
// account holds) is picked, and the window is closed at the row's moment.
class Moment {
public:
    explicit Moment(QString name) : m_name(std::move(name)) { }

    bool reach()
    {
        const bool picked
            = typeIntoAppItem(QStringLiteral("emailField"), QString::fromLatin1(AccountStandIn::kDemoEmail))
            && typeIntoAppItem(QStringLiteral("passwordField"), QString::fromLatin1(AccountStandIn::kDemoPassword))
            && clickAppItem(QStringLiteral("primaryButton"))
            && clickAppItem(QStringLiteral("profileCircle_") + QString::fromLatin1(AccountStandIn::kDemoProfileId));
        if (!picked)
            return fail("pick the profile");
        if (m_name.startsWith(QLatin1String("start-up"))) {
            QTest::qWait(qEnvironmentVariableIntValue("ORVANEL_CLOSE_DELAY_MS"));
            return true;
        }
        if (!QTest::qWaitFor([] { return appItem(QStringLiteral("avatarButton")) != nullptr; }, 30000))
            return fail("the shell");
        if (m_name.startsWith(QLatin1String("title opened from Home"))) {
            // The hero's first title, as soon as it can be opened.
            if (!clickAppItem(QStringLiteral("homeHeroDetails"), false, 60000))
                return fail("open the hero's title");
            QTest::qWait(100);
            return true;
        }
        if (m_name.startsWith(QLatin1String("during a refresh's save"))) {
            Scope &scope = *appRuntime().scope;
            const bool saving = QTest::qWaitFor(
                [&scope] {
                    return playlistBackgroundRefreshProvider(scope)->label().startsWith(QLatin1String("Saving"));
                },
                60000);
            return saving || fail("a refresh saving");
        }
        if (m_name.startsWith(QLatin1String("right after a profile switch")))
            return switchProfile();
        // A film's detail from the Movies tab, once the catalog is in.
        PlaylistBackgroundRefreshNotifier *refresh = playlistBackgroundRefreshProvider(*appRuntime().scope);
        if (!QTest::qWaitFor([refresh] { return !refresh->isInFlight(); }, 60000))
            return fail("the catalog");
        if (!clickAppItem(QStringLiteral("tab2"), false, 30000)
            || !openAppCard(QStringLiteral("vodDiscoveryCard_"), true, QStringLiteral("vodDetailDialog")))
            return fail("open a film's detail");
        if (m_name.startsWith(QLatin1String("while a film opens"))) {
            if (!clickAppItem(QStringLiteral("vodDetailPlay")))
                return fail("play the film");
            QTest::qWait(150);
        }
        return true;
    }

    QString broken;

private:
    // A second profile with the channels-only playlist, then the switch to it from the drawer.
    bool switchProfile()
    {
        LocalStorage &storage = *localStorageProvider(*appRuntime().scope);
        const bool added = clickAppItem(QStringLiteral("avatarButton")) && clickAppItem(QStringLiteral("drawerManage"))
            && clickAppItem(QStringLiteral("addProfileCard"))
            && typeIntoAppItem(QStringLiteral("profileNameField"), QStringLiteral("Kids"))
            && clickAppItem(QStringLiteral("newPlaylistChoice")) && clickAppItem(QStringLiteral("editorSave"))
            && clickAppItem(QStringLiteral("providerModeM3u"))
            && typeIntoAppItem(QStringLiteral("providerM3uField"), qEnvironmentVariable("ORVANEL_ROAD_M3U"))
            && clickAppItem(QStringLiteral("providerDialogSave"))
            && QTest::qWaitFor([] { return appItem(QStringLiteral("editProviderDialog")) == nullptr; }, 60000);
        if (!added)
            return fail("add a second profile");
        QString kidsId;
        for (const ViewerProfile &profile : storage.getViewerProfiles()) {
            if (profile.name == u"Kids")
                kidsId = profile.id;
        }
        if (kidsId.isEmpty() || !clickAppItem(QStringLiteral("profilesBack"))
            || !clickAppItem(QStringLiteral("avatarButton")) || !clickAppItem(QStringLiteral("drawerTile_") + kidsId))
            return fail("switch profiles");
        QTest::qWait(200);
        return true;
    }

    bool fail(const char *step)
    {
        broken = QString::fromLatin1(step);
        return false;
    }

    QString m_name;
};

// Freed with the application's scope: what parked work holds by a plain pointer. Its end
// notes whether that work had ended before it and how much detached work was still running.
class Canary : public QObject {
public:
    explicit Canary(QObject *parent) : QObject(parent) { }
    ~Canary() override
    {
        s_freed = true;
        s_endedBeforeFree = s_ended;
        s_liveAtFree = liveDetachedTasks();
    }
    void touch() { ++m_touches; }

    static inline bool s_freed = false;
    static inline bool s_ended = false;
    static inline bool s_endedBeforeFree = false;
    static inline bool s_resumedAfterFree = false;
    static inline int s_liveAtFree = -1;

private:
    int m_touches = 0;
};

// Holds the gate's slot or the mutex until its sleep ends, as work that owns them does.
QCoro::Task<> holdFor(AsyncGate *gate, AsyncMutex *mutex)
{
    AsyncGate::Slot slot;
    AsyncMutex::Guard guard;
    if (gate)
        slot = co_await gate->acquire();
    if (mutex)
        guard = co_await mutex->lock();
    co_await sleepFor(Clock::system(), Millis(3600 * 1000));
}

// Waits on `kind` (a yield over and over: each one ends on the next turn), touching the
// canary after each wait.
QCoro::Task<> parkedWork(
    QString kind, Canary *canary, AsyncGate *gate, AsyncMutex *mutex, HttpClient *http, QUrl silent)
{
    const auto ended = qScopeGuard([] { Canary::s_ended = true; });
    do {
        if (kind == u"yield") {
            co_await yieldToEventLoop();
        } else if (kind == u"gate slot") {
            const AsyncGate::Slot slot = co_await gate->acquire();
        } else if (kind == u"mutex hand-over") {
            const AsyncMutex::Guard guard = co_await mutex->lock();
        } else if (kind == u"provider signal") {
            SignalWait changed = nextSignal(canary, &QObject::objectNameChanged);
            co_await changed;
        } else if (kind == u"sleep") {
            co_await sleepFor(Clock::system(), Millis(3600 * 1000));
        } else {
            auto reply = http->get(silent);
            co_await std::move(reply);
        }
        if (Canary::s_freed) {
            Canary::s_resumedAfterFree = true;
            co_return;
        }
        canary->touch();
    } while (kind == u"yield");
}

// The application started, work parked on one kind of wait, then the teardown of main().
int parkWork(int argc, char **argv, const QString &kind)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    qRemovePostRoutine(finishSuspendedWork);
    QTemporaryDir home;
    if (!launchAppInProcess(home, qgetenv("ORVANEL_ROAD_ENV"))) {
        std::fprintf(stderr, "road broken at: launch\n");
        stopApplication();
        return 3;
    }
    // Accepts and never answers.
    QTcpServer silent;
    if (!silent.listen(QHostAddress::LocalHost)) {
        std::fprintf(stderr, "road broken at: the silent server\n");
        stopApplication();
        return 3;
    }
    auto *canary = new Canary(appRuntime().scope);
    auto *http = new HttpClient(canary);
    static AsyncGate gate(1);
    static AsyncMutex mutex;
    if (kind == u"gate slot")
        runDetached(holdFor(&gate, nullptr), QStringLiteral("holder"));
    if (kind == u"mutex hand-over")
        runDetached(holdFor(nullptr, &mutex), QStringLiteral("holder"));
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/").arg(silent.serverPort()));
    runDetached(parkedWork(kind, canary, &gate, &mutex, http, url), QStringLiteral("parked"));
    QTest::qWait(200);
    QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    const int code = app.exec();
    stopApplication();
    std::fprintf(stdout,
        "parked work ended before the free: %d, resumed after the free: %d, live tasks at the free: %d\n",
        int(Canary::s_endedBeforeFree), int(Canary::s_resumedAfterFree), Canary::s_liveAtFree);
    std::fflush(stdout);
    return code;
}

// main()'s own ending once the window manager asks the window to close.
int closeThroughTheWindowManager(QGuiApplication &app, bool walked)
{
    QQuickWindow *window = appRuntime().window;
    if (!requestClose(xcb_window_t(window->winId()))) {
        std::fprintf(stderr, "road broken at: close request\n");
        stopApplication();
        return 3;
    }
    QTimer::singleShot(30000, &app, [] {
        std::fprintf(stderr, "road broken at: the window did not close\n");
        QCoreApplication::exit(4);
    });
    const int code = app.exec();
    stopApplication();
    std::fprintf(stdout, "road %s, event loop %d\n", walked ? "walked" : "broken", code);
    std::fflush(stdout);
    return walked ? code : 3;
}

int closeAtMoment(int argc, char **argv, const QString &name)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    qRemovePostRoutine(finishSuspendedWork);
    QTemporaryDir home;
    if (!launchAppInProcess(home, qgetenv("ORVANEL_ROAD_ENV"))) {
        std::fprintf(stderr, "road broken at: launch\n");
        stopApplication();
        return 3;
    }
    appRuntime().window->resize(1280, 800);
    Moment moment(name);
    const bool reached = moment.reach();
    if (!reached)
        std::fprintf(stderr, "road broken at: %s\n", qPrintable(moment.broken));
    return closeThroughTheWindowManager(app, reached);
}

// The application's main(), with the road walked before its event loop takes the close.
int walkRoad(int argc, char **argv, const QString &name)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    // main() has no last turns of the event loop while the application object goes.
    qRemovePostRoutine(finishSuspendedWork);
    QTemporaryDir home;
    if (!launchAppInProcess(home, qgetenv("ORVANEL_ROAD_ENV"))) {
        std::fprintf(stderr, "road broken at: launch\n");
        stopApplication();
        return 3;
    }
    appRuntime().window->resize(1280, 800);
    Road road(name);
    const bool walked = road.walk();
    if (!walked)
        std::fprintf(stderr, "road broken at: %s\n", qPrintable(road.broken));

    if (name == QLatin1String("player just left, stopped at once")) {
        // Torn down straight after the road, as when the loop has already ended: the player's
        // page is still on its way out.
        stopApplication();
        std::fprintf(stdout, "road %s, event loop 0\n", walked ? "walked" : "broken");
        std::fflush(stdout);
        return walked ? 0 : 3;
    }
    // Closed through the window manager: the event loop ends, then main() tears down.
    return closeThroughTheWindowManager(app, walked);
}

} // namespace

class CloseAfterRoadGuiTest : public QObject {
    Q_OBJECT

    // Fresh for each row: the account keeps the profiles' playlists an earlier row attached.
    std::unique_ptr<AccountStandIn> m_account;
    XtreamStandIn m_xtream {generateCatalog({6, 10, 2, 20261217})};
    // A playlist of live channels only, large enough to take the first seconds to load.
    M3uHost m_channels {generateCatalog({3000, 0, 0, 20261218})};
    TmdbStandIn m_tmdb;
    QTemporaryDir m_certificates;
    std::unique_ptr<CastReceiverStandIn> m_receiver;
    std::unique_ptr<CastDiscoveryAnswerers> m_answerers;

    // The receiver, and discovery answerers whose description sits one port below it, as the
    // discovery expects of a Cast device.
    bool startReceiver()
    {
        QString error;
        const SelfSignedIdentity identity = makeSelfSignedIdentity(m_certificates.path(), &error);
        if (!identity.isValid()) {
            qWarning() << "no certificate:" << error;
            return false;
        }
        for (int attempt = 0; attempt < 20; ++attempt) {
            m_receiver = std::make_unique<CastReceiverStandIn>();
            if (!m_receiver->listen(identity))
                return false;
            const quint16 port = m_receiver->port();
            m_answerers = std::make_unique<CastDiscoveryAnswerers>(QStringLiteral("Salon Chromecast"), port);
            if (m_answerers->listen(0, quint16(port - 1), 0))
                return true;
            m_answerers.reset();
        }
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(ensurePlayerMedia(), "media could not be made (ffmpeg missing?)");
        m_xtream.setMediaDir(playerMediaDir());
        QVERIFY(m_xtream.listen());
        m_tmdb.addCatalog(m_xtream.catalog());
        QVERIFY(m_tmdb.listen());
        m_channels.setMediaDir(playerMediaDir());
        QVERIFY(m_channels.listen());
        QVERIFY(startReceiver());
    }

    void closesCleanly_data()
    {
        QTest::addColumn<bool>("answerLoads");
        // Every row holds the download, so the movie plays (and is cast) from the provider. The
        // demo's road: the movie cast and playing on the receiver.
        QTest::addRow("cast connected") << true;
        // Closed while the receiver has not answered the LOAD: the connect and the local audio
        // relay are still running.
        QTest::addRow("cast connecting") << false;
        QTest::addRow("download running, playing") << true;
        QTest::addRow("player just left, stopped at once") << true;
    }

    void closesCleanly()
    {
        QFETCH(bool, answerLoads);
        m_receiver->options().answerLoads = answerLoads;
        m_xtream.clearFaults();
        // The first transfer of a movie (the download's) stops after its first bytes and stays
        // open; HEAD requests and the player's transfers are served normally.
        m_xtream.setFault(QStringLiteral("HEAD /movie/"), FaultSwitch {});
        m_xtream.setFault(QStringLiteral("/movie/"), FaultSwitch::stalled(256 * 1024).times(1));

        m_account = std::make_unique<AccountStandIn>();
        QVERIFY(m_account->listen());
        QProcessEnvironment environment = childEnvironment();
        environment.insert(QStringLiteral("ORVANEL_ROAD_XTREAM"),
            m_xtream.serverUrl() + QLatin1Char('\t') + m_xtream.username() + QLatin1Char('\t') + m_xtream.password());
        QString out;
        runChild(kRoadArgument, environment, out);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(out.contains(QLatin1String("road walked, event loop 0")), qPrintable(out));
        m_xtream.clearFaults();
    }

    // Closed at an awkward moment after the demo profile is picked: each row exits 0 with no
    // crash and no sanitizer report.
    void closesAtAnAwkwardMoment_data()
    {
        // "channels": the account holds an M3U playlist of live channels only; "xtream": the
        // Xtream stand-in's.
        QTest::addColumn<QString>("playlist");
        QTest::addColumn<int>("delayMs");
        for (const int ms : {0, 300, 700, 1200, 1800, 2500, 3000})
            QTest::addRow("start-up with a channels-only M3U, closed at %d ms", ms) << QStringLiteral("channels") << ms;
        QTest::addRow("title opened from Home while the catalog loads") << QStringLiteral("xtream") << 0;
        QTest::addRow("right after a profile switch") << QStringLiteral("xtream") << 0;
        QTest::addRow("while a film opens") << QStringLiteral("xtream") << 0;
        QTest::addRow("during a refresh's save") << QStringLiteral("channels") << 0;
        QTest::addRow("while a detail's recommendations load") << QStringLiteral("xtream") << 0;
    }

    void closesAtAnAwkwardMoment()
    {
        QFETCH(QString, playlist);
        QFETCH(int, delayMs);
        m_xtream.clearFaults();
        m_account = std::make_unique<AccountStandIn>();
        QVERIFY(m_account->listen());
        const QByteArray credential = playlist == u"channels"
            ? QStringLiteral(R"({"kind":"m3u","m3u_url":"%1"})").arg(m_channels.playlistUrl()).toUtf8()
            : QStringLiteral(R"({"kind":"xtream","xtream_url":"%1","xtream_username":"%2","xtream_password":"%3"})")
                  .arg(m_xtream.serverUrl(), m_xtream.username(), m_xtream.password())
                  .toUtf8();
        QVERIFY(m_account->setProfileCredentialsJson(QString::fromLatin1(AccountStandIn::kDemoEmail),
            QString::fromLatin1(AccountStandIn::kDemoProfileId), credential));
        QProcessEnvironment environment = childEnvironment();
        environment.insert(QStringLiteral("ORVANEL_CLOSE_DELAY_MS"), QString::number(delayMs));
        environment.insert(QStringLiteral("ORVANEL_ROAD_M3U"), m_channels.playlistUrl());
        QString out;
        runChild(kMomentArgument, environment, out);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(out.contains(QLatin1String("road walked, event loop 0")), qPrintable(out));
    }

    // Work parked on each kind of wait holds an object that the teardown frees: it ends
    // (cancelled) before the free, never resumes after it, and no detached work is left when
    // the application's objects go.
    void parkedWorkEndsBeforeTheTeardownFrees_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"yield", "gate slot", "mutex hand-over", "provider signal", "sleep", "http reply"})
            QTest::addRow("%s", kind) << QString::fromLatin1(kind);
    }

    void parkedWorkEndsBeforeTheTeardownFrees()
    {
        m_account = std::make_unique<AccountStandIn>();
        QVERIFY(m_account->listen());
        QString out;
        runChild(kParkArgument, childEnvironment(), out);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(out.contains(QLatin1String("parked work ended before the free: 1, resumed after the free: 0, "
                                            "live tasks at the free: 0")),
            qPrintable(out));
    }

private:
    QProcessEnvironment childEnvironment() const
    {
        const QByteArray env = standInEnvLines(m_account->baseUrl(), m_tmdb.baseUrl())
            + "ORVANEL_CAST_SSDP_TARGET=127.0.0.1:" + QByteArray::number(m_answerers->ssdpPort())
            + "\nORVANEL_CAST_MDNS_TARGET=127.0.0.1:" + QByteArray::number(m_answerers->mdnsPort())
            + "\nORVANEL_CAST_SSDP_RECEIVER_PORT=" + QByteArray::number(m_receiver->port()) + "\n";
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ORVANEL_ROAD_ENV"), QString::fromUtf8(env));
        return environment;
    }

    // Runs this program as the row's child and fails the row on a crash, a sanitizer report
    // or a non-zero exit; `out` gets what the child printed.
    void runChild(const char *argument, const QProcessEnvironment &environment, QString &out)
    {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
            {QString::fromLatin1(argument), QString::fromLatin1(QTest::currentDataTag())});
        QVERIFY(child.waitForStarted());
        // The stand-ins answer from this process's event loop.
        QTRY_VERIFY_WITH_TIMEOUT(child.state() == QProcess::NotRunning, 600000);
        out = QString::fromUtf8(child.readAllStandardOutput());
        const QString err = QString::fromUtf8(child.readAllStandardError());
        // What went wrong first, then how the child's log ended.
        QString said = out;
        for (const QString &line : err.split(QLatin1Char('\n'))) {
            if (line.contains(QLatin1String("road broken")) || line.contains(QLatin1String("no click on"))
                || line.contains(QLatin1String("Sanitizer")) || line.contains(QLatin1String("Segmentation"))
                || line.contains(QLatin1String("QFATAL")) || line.contains(QLatin1String("first"))
                || line.contains(QLatin1String("still suspended")))
                said += line + QLatin1Char('\n');
        }
        said += QStringLiteral("...\n") + err.right(1500);
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, qPrintable(said));
        QVERIFY2(!err.contains(QLatin1String("Sanitizer")), qPrintable(said));
        QVERIFY2(!err.contains(QLatin1String("QGuiApplication first")), qPrintable(said));
        QVERIFY2(child.exitCode() == 0, qPrintable(said));
        // Every piece of suspended work ended before the teardown freed what it holds.
        QVERIFY2(!err.contains(QLatin1String("still suspended")), qPrintable(said));
    }
};

int main(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], kRoadArgument) == 0)
            return walkRoad(argc, argv, QString::fromLocal8Bit(argv[i + 1]));
        if (qstrcmp(argv[i], kMomentArgument) == 0)
            return closeAtMoment(argc, argv, QString::fromLocal8Bit(argv[i + 1]));
        if (qstrcmp(argv[i], kParkArgument) == 0)
            return parkWork(argc, argv, QString::fromLocal8Bit(argv[i + 1]));
    }
    QGuiApplication app(argc, argv);
    CloseAfterRoadGuiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gui_close_after_road.moc"
