// Closing the real application after a full road, against the stand-ins. Each row runs the
// application in a child process whose main() is the application's own (the event loop, then
// stopApplication(), then the application object goes): it signs in, attaches the Xtream
// playlist, starts a download, plays a movie and casts it to the Cast receiver stand-in, and is
// closed through the X server as a window manager does while that work is in the row's state.
// A crash or a sanitizer report anywhere in the teardown fails the row.

#include "account_stand_in.h"
#include "app_bootstrap.h"
#include "app_in_process.h"
#include "app_start.h"
#include "cast_receiver_stand_in.h"
#include "catalog_generator.h"
#include "core/cast/cast_notifier.h"
#include "core/cast/cast_session.h"
#include "core/offline/offline_download_repository.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/async.h"
#include "player_media.h"
#include "test_support.h"
#include "tmdb_stand_in.h"
#include "xtream_stand_in.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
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

} // namespace

class CloseAfterRoadGuiTest : public QObject {
    Q_OBJECT

    // Fresh for each row: the account keeps the profiles' playlists an earlier row attached.
    std::unique_ptr<AccountStandIn> m_account;
    XtreamStandIn m_xtream {generateCatalog({6, 10, 2, 20261217})};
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
        const QByteArray env = standInEnvLines(m_account->baseUrl(), m_tmdb.baseUrl())
            + "ORVANEL_CAST_SSDP_TARGET=127.0.0.1:" + QByteArray::number(m_answerers->ssdpPort())
            + "\nORVANEL_CAST_MDNS_TARGET=127.0.0.1:" + QByteArray::number(m_answerers->mdnsPort())
            + "\nORVANEL_CAST_SSDP_RECEIVER_PORT=" + QByteArray::number(m_receiver->port()) + "\n";
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ORVANEL_ROAD_ENV"), QString::fromUtf8(env));
        environment.insert(QStringLiteral("ORVANEL_ROAD_XTREAM"),
            m_xtream.serverUrl() + QLatin1Char('\t') + m_xtream.username() + QLatin1Char('\t') + m_xtream.password());
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
            {QString::fromLatin1(kRoadArgument), QString::fromLatin1(QTest::currentDataTag())});
        QVERIFY(child.waitForStarted());
        // The stand-ins answer from this process's event loop.
        QTRY_VERIFY_WITH_TIMEOUT(child.state() == QProcess::NotRunning, 600000);
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        const QString err = QString::fromUtf8(child.readAllStandardError());
        // What went wrong first, then how the child's log ended.
        QString said = out;
        for (const QString &line : err.split(QLatin1Char('\n'))) {
            if (line.contains(QLatin1String("road broken")) || line.contains(QLatin1String("no click on"))
                || line.contains(QLatin1String("Sanitizer")) || line.contains(QLatin1String("Segmentation"))
                || line.contains(QLatin1String("QFATAL")) || line.contains(QLatin1String("first")))
                said += line + QLatin1Char('\n');
        }
        said += QStringLiteral("...\n") + err.right(1500);
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, qPrintable(said));
        QVERIFY2(!err.contains(QLatin1String("Sanitizer")), qPrintable(said));
        QVERIFY2(!err.contains(QLatin1String("QGuiApplication first")), qPrintable(said));
        QVERIFY2(child.exitCode() == 0, qPrintable(said));
        QVERIFY2(out.contains(QLatin1String("road walked, event loop 0")), qPrintable(said));
        m_xtream.clearFaults();
    }
};

int main(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], kRoadArgument) == 0)
            return walkRoad(argc, argv, QString::fromLocal8Bit(argv[i + 1]));
    }
    QGuiApplication app(argc, argv);
    CloseAfterRoadGuiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_gui_close_after_road.moc"
