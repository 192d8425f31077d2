// The main road through the real application, driven by clicks and keys only, against the
// stand-ins: sign in with the demo account, pick its profile, attach the Xtream playlist, open
// the Movies tab, open a movie, play it and see a frame; back, and Play again resumes.

#include "account_stand_in.h"
#include "app_bootstrap.h"
#include "app_in_process.h"
#include "app_start.h"
#include "catalog_generator.h"
#include "core/storage/local_storage.h"
#include "player_media.h"
#include "shared/router/app_router.h"
#include "test_paths.h"
#include "test_support.h"
#include "tmdb_stand_in.h"
#include "xtream_stand_in.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Pixels clearly brighter than black in the middle band of the window.
int litPixels(const QImage &image)
{
    int lit = 0;
    for (int y = image.height() / 3; y < image.height() * 2 / 3; y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            if (qGray(image.pixel(x, y)) > 40)
                ++lit;
        }
    }
    return lit;
}

} // namespace

class MainRoadGuiTest : public QObject {
    Q_OBJECT

    AccountStandIn m_account;
    XtreamStandIn m_xtream {generateCatalog({6, 10, 2, 20261214})};
    TmdbStandIn m_tmdb;
    QTemporaryDir m_home;

    QQuickWindow *window() const { return appRuntime().window; }
    QQuickItem *find(const QString &name, bool prefix = false) const
    {
        return window() ? visibleItem(window()->contentItem(), name, prefix) : nullptr;
    }
    // Waits for the named item to show, then clicks its centre.
    bool click(const QString &name, bool prefix = false, int timeoutMs = 20000)
    {
        QQuickItem *item = nullptr;
        if (!QTest::qWaitFor([&] { return (item = find(name, prefix)) != nullptr; }, timeoutMs))
            return false;
        QTest::qWait(150); // let it settle where it will be drawn
        item = find(name, prefix);
        if (!item)
            return false;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        return true;
    }
    // Clicks the field and types `text` into it.
    bool type(const QString &field, const QString &text)
    {
        if (!click(field))
            return false;
        for (const QChar c : text)
            QTest::keyClick(window(), c.toLatin1());
        return true;
    }
    QString location() const { return appRuntime().bootstrap->router()->location(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(ensurePlayerMedia(), "media could not be made (ffmpeg missing?)");
        m_xtream.setMediaDir(playerMediaDir());
        QVERIFY(m_account.listen());
        QVERIFY(m_xtream.listen());
        m_tmdb.addCatalog(m_xtream.catalog());
        QVERIFY(m_tmdb.listen());
        const QByteArray tmdb = m_tmdb.baseUrl().toString().toUtf8();
        QVERIFY(launchAppInProcess(m_home,
            "ORVANEL_BACKEND_URL=" + m_account.baseUrl().toString().toUtf8() + "\nTMDB_API_URL=" + tmdb
                + "\nTMDB_IMAGE_URL=" + tmdb + "\n"));
        appRuntime().window->resize(1280, 800);
    }

    void cleanupTestCase()
    {
        stopApplication();
        LocalStorage::closeSharedStore();
    }

    void signInPickAttachPlayAndResume()
    {
        // Sign in.
        QVERIFY(type(QStringLiteral("emailField"), QString::fromLatin1(AccountStandIn::kDemoEmail)));
        QVERIFY(type(QStringLiteral("passwordField"), QString::fromLatin1(AccountStandIn::kDemoPassword)));
        QVERIFY(click(QStringLiteral("primaryButton")));

        // Pick the demo profile; it has no playlist yet, so the shell opens without a catalog.
        QVERIFY(click(QStringLiteral("profileCircle_") + QString::fromLatin1(AccountStandIn::kDemoProfileId)));
        QVERIFY(click(QStringLiteral("avatarButton"), false, 30000));

        // Attach the Xtream playlist from the profiles panel.
        QVERIFY(click(QStringLiteral("drawerManage")));
        QVERIFY(click(QStringLiteral("actionPlaylist")));
        QVERIFY(type(QStringLiteral("providerServerField"), m_xtream.serverUrl()));
        QVERIFY(type(QStringLiteral("providerUsernameField"), m_xtream.username()));
        QVERIFY(type(QStringLiteral("providerPasswordField"), m_xtream.password()));
        QVERIFY(click(QStringLiteral("providerDialogSave")));
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("editProviderDialog")), 90000);

        // The Movies tab lists the catalog; open a movie and play it.
        QVERIFY(click(QStringLiteral("profilesBack")));
        QVERIFY(click(QStringLiteral("tab2")));
        QVERIFY(click(QStringLiteral("movieTile_"), true, 60000));
        QVERIFY(click(QStringLiteral("vodDetailPlay")));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("playerScreen")), 10000);
        const QString firstLocation = location();
        QVERIFY2(firstLocation.startsWith(QStringLiteral("/player/movie/")), qPrintable(firstLocation));
        QTRY_VERIFY_WITH_TIMEOUT(litPixels(window()->grabWindow()) > 200, 30000);
        // Long enough for a progress save.
        QTest::qWait(6500);

        // Back, and Play again resumes at the saved position.
        QVERIFY(click(QStringLiteral("playerBackButton")));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("vodScreen")), 10000);
        QVERIFY(click(QStringLiteral("movieTile_"), true));
        QVERIFY(click(QStringLiteral("vodDetailPlay")));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("playerScreen")), 10000);
        const QString again = location();
        const qint64 resume = QUrlQuery(QUrl(again).query()).queryItemValue(QStringLiteral("resume")).toLongLong();
        QVERIFY2(resume >= 4000, qPrintable(again));
        QTRY_VERIFY_WITH_TIMEOUT(litPixels(window()->grabWindow()) > 200, 30000);
        QDir().mkpath(orvanel::testing::binaryPath(u"/screenshots"));
        window()->grabWindow().save(orvanel::testing::binaryPath(u"/screenshots/main_road_player.png"));
    }
};

QTEST_MAIN(MainRoadGuiTest)
#include "tst_gui_main_road.moc"
