// Closing the real application after a full road, against the stand-ins: sign in, attach the
// Xtream playlist, start a download, play a movie and cast it to the Cast receiver stand-in,
// then close the window through the X server as a window manager does. The application then
// tears down as main() does after its event loop; a crash on the way ends this program, so the
// test passes only with a clean exit.

#include "account_stand_in.h"
#include "app_bootstrap.h"
#include "app_in_process.h"
#include "app_start.h"
#include "cast_receiver_stand_in.h"
#include "catalog_generator.h"
#include "core/offline/offline_download_repository.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "player_media.h"
#include "shared/router/app_router.h"
#include "test_paths.h"
#include "test_support.h"
#include "tmdb_stand_in.h"
#include "xtream_stand_in.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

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

} // namespace

class CloseAfterRoadGuiTest : public QObject {
    Q_OBJECT

    AccountStandIn m_account;
    XtreamStandIn m_xtream {generateCatalog({6, 10, 2, 20261217})};
    TmdbStandIn m_tmdb;
    QTemporaryDir m_home;
    QTemporaryDir m_certificates;
    std::unique_ptr<CastReceiverStandIn> m_receiver;
    std::unique_ptr<CastDiscoveryAnswerers> m_answerers;

    QQuickWindow *window() const { return appRuntime().window; }
    QQuickItem *find(const QString &name, bool prefix = false) const { return appItem(name, prefix); }
    bool click(const QString &name, bool prefix = false, int timeoutMs = 20000)
    {
        return clickAppItem(name, prefix, timeoutMs);
    }
    bool type(const QString &field, const QString &text) { return typeIntoAppItem(field, text); }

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
        QVERIFY(m_account.listen());
        QVERIFY(m_xtream.listen());
        m_tmdb.addCatalog(m_xtream.catalog());
        QVERIFY(m_tmdb.listen());
        QVERIFY(startReceiver());
        const QByteArray tmdb = m_tmdb.baseUrl().toString().toUtf8();
        QVERIFY(launchAppInProcess(m_home,
            "ORVANEL_BACKEND_URL=" + m_account.baseUrl().toString().toUtf8() + "\nTMDB_API_URL=" + tmdb
                + "\nTMDB_IMAGE_URL=" + tmdb
                + "\nORVANEL_CAST_SSDP_TARGET=127.0.0.1:" + QByteArray::number(m_answerers->ssdpPort())
                + "\nORVANEL_CAST_MDNS_TARGET=127.0.0.1:" + QByteArray::number(m_answerers->mdnsPort())
                + "\nORVANEL_CAST_SSDP_RECEIVER_PORT=" + QByteArray::number(m_receiver->port()) + "\n"));
        window()->resize(1280, 800);
    }

    void playDownloadCastThenClose()
    {
        QVERIFY(signInToDemoProfile());
        QVERIFY(attachXtreamPlaylist(m_xtream));
        QVERIFY(click(QStringLiteral("profilesBack")));

        // A download, then the same movie plays.
        QVERIFY(click(QStringLiteral("tab2")));
        QVERIFY(click(QStringLiteral("vodDiscoveryCard_"), true, 60000));
        QVERIFY(click(QStringLiteral("vodDetailDownload")));
        LocalStorage &storage = *localStorageProvider(*appRuntime().scope);
        const QString profileId = storage.activeProfileScope().value_or(QString());
        QTRY_VERIFY_WITH_TIMEOUT(
            !runTask(OfflineDownloadRepository(storage).listForProfile(profileId)).value->isEmpty(), 20000);
        QVERIFY(click(QStringLiteral("vodDetailPlay")));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("playerScreen")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(litPixels(window()->grabWindow()) > 200, 30000);

        // Cast it to the receiver stand-in.
        QTest::mouseMove(window(), QPoint(640, 400));
        QVERIFY(click(QStringLiteral("castButton")));
        QVERIFY(click(QStringLiteral("castPickerDevice_0"), false, 30000));
        QTRY_VERIFY_WITH_TIMEOUT(m_receiver->hasClient(), 20000);
        QTest::qWait(3000);

        // Closed through the window manager: the event loop would end here, then main() tears
        // the application down.
        QQuickWindow *shown = window();
        QVERIFY(requestClose(xcb_window_t(shown->winId())));
        QTRY_VERIFY_WITH_TIMEOUT(!shown->isVisible(), 10000);
        stopApplication();
        LocalStorage::closeSharedStore();
    }
};

QTEST_MAIN(CloseAfterRoadGuiTest)
#include "tst_gui_close_after_road.moc"
