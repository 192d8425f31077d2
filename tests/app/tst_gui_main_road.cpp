// The main road through the real application, driven by clicks and keys only, against the
// stand-ins: sign in with the demo account, pick its profile, attach the Xtream playlist, open
// the Movies tab, open a movie, play it and see a frame; back, and Play again resumes. Then the
// profile's playlist becomes an M3U link, and a movie plays from its detail again.

#include "account_stand_in.h"
#include "app_bootstrap.h"
#include "app_in_process.h"
#include "app_start.h"
#include "catalog_generator.h"
#include "core/storage/local_storage.h"
#include "m3u_host.h"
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

#include <functional>

using namespace orvanel;
using namespace orvanel::testing;

class MainRoadGuiTest : public QObject {
    Q_OBJECT

    AccountStandIn m_account;
    XtreamStandIn m_xtream {generateCatalog({6, 10, 2, 20261214})};
    M3uHost m_m3u {generateCatalog({6, 10, 2, 20261214})};
    TmdbStandIn m_tmdb;
    QTemporaryDir m_home;

    QQuickWindow *window() const { return appRuntime().window; }
    QQuickItem *find(const QString &name, bool prefix = false) const { return appItem(name, prefix); }
    bool click(const QString &name, bool prefix = false, int timeoutMs = 20000)
    {
        return clickAppItem(name, prefix, timeoutMs);
    }
    // Clicks the field and types `text` into it.
    bool type(const QString &field, const QString &text) { return typeIntoAppItem(field, text); }
    QString location() const { return appRuntime().bootstrap->router()->location(); }
    // The names of the Movies screen's visible cards, in the order they are found.
    QStringList cardNames() const
    {
        QStringList names;
        forEachVisibleAppItem(window()->contentItem(), [&](QQuickItem *item) {
            if (item->objectName().startsWith(QLatin1String("vodDiscoveryCard_")))
                names.append(item->objectName());
            return true;
        });
        return names;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(ensurePlayerMedia(), "media could not be made (ffmpeg missing?)");
        m_xtream.setMediaDir(playerMediaDir());
        m_m3u.setMediaDir(playerMediaDir());
        QVERIFY(m_account.listen());
        QVERIFY(m_xtream.listen());
        QVERIFY(m_m3u.listen());
        m_tmdb.addCatalog(m_xtream.catalog());
        QVERIFY(m_tmdb.listen());
        QVERIFY(launchAppInProcess(m_home, standInEnvLines(m_account.baseUrl(), m_tmdb.baseUrl())));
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
        QVERIFY(signInToDemoProfile());
        QVERIFY(attachXtreamPlaylist(m_xtream));

        // The Movies tab opens on its discovery rails; open a movie and play it.
        QVERIFY(click(QStringLiteral("profilesBack")));
        QVERIFY(click(QStringLiteral("tab2")));
        QVERIFY(openAppCard(QStringLiteral("vodDiscoveryCard_"), true, QStringLiteral("vodDetailDialog")));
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
        // The same movie's card: rails above it (trending) may have arrived meanwhile.
        const QString firstId = QUrl(firstLocation).path().section(u'/', -1);
        QVERIFY(openAppCard(QStringLiteral("vodDiscoveryCard_") + firstId, false, QStringLiteral("vodDetailDialog")));
        QVERIFY(click(QStringLiteral("vodDetailPlay")));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("playerScreen")), 10000);
        const QString again = location();
        const qint64 resume = QUrlQuery(QUrl(again).query()).queryItemValue(QStringLiteral("resume")).toLongLong();
        QVERIFY2(resume >= 4000, qPrintable(again));
        QTRY_VERIFY_WITH_TIMEOUT(litPixels(window()->grabWindow()) > 200, 30000);
        QDir().mkpath(orvanel::testing::binaryPath(u"/screenshots"));
        window()->grabWindow().save(orvanel::testing::binaryPath(u"/screenshots/main_road_player.png"));
    }

    void m3uProfilePlaysAMovieFromItsDetail()
    {
        QVERIFY(click(QStringLiteral("playerBackButton")));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("vodScreen")), 10000);
        // The Xtream catalog's cards stay on the screen until the M3U catalog's replace them.
        const QStringList xtreamCards = cardNames();
        QVERIFY(!xtreamCards.isEmpty());

        // The open profile's playlist becomes the M3U link.
        QVERIFY(click(QStringLiteral("avatarButton")));
        QVERIFY(click(QStringLiteral("drawerManage")));
        QVERIFY(click(QStringLiteral("actionPlaylist")));
        QVERIFY(click(QStringLiteral("providerModeM3u")));
        // The field starts with the Xtream account's export link: replaced, not appended to.
        QVERIFY(retypeAppItem(QStringLiteral("providerM3uField"), m_m3u.playlistUrl()));
        QVERIFY(click(QStringLiteral("providerDialogSave")));
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("editProviderDialog")), 90000);

        // Play is enabled in the detail and opens the movie's direct URL.
        QVERIFY(click(QStringLiteral("profilesBack")));
        QVERIFY(click(QStringLiteral("tab2")));
        QTRY_VERIFY_WITH_TIMEOUT(!cardNames().isEmpty() && !xtreamCards.contains(cardNames().constFirst()), 60000);
        QVERIFY(openAppCard(cardNames().constFirst(), false, QStringLiteral("vodDetailDialog")));
        QQuickItem *play = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((play = find(QStringLiteral("vodDetailPlay"))) != nullptr, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(play->isEnabled(), 10000);
        QVERIFY(click(QStringLiteral("vodDetailPlay")));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("playerScreen")), 10000);
        QVERIFY2(location().startsWith(QStringLiteral("/player/movie/")), qPrintable(location()));
        QTRY_VERIFY_WITH_TIMEOUT(litPixels(window()->grabWindow()) > 200, 30000);
        const bool servedByM3uHost = std::any_of(m_m3u.requests().begin(), m_m3u.requests().end(),
            [](const HttpRequest &r) { return r.path.startsWith(QLatin1String("/movie/")); });
        QVERIFY(servedByM3uHost);
        window()->grabWindow().save(orvanel::testing::binaryPath(u"/screenshots/main_road_m3u_player.png"));
    }
};

QTEST_MAIN(MainRoadGuiTest)
#include "tst_gui_main_road.moc"
