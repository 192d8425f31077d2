// The Movies tab of the real application right after a restart, against the stand-ins: the
// discovery rails lay out from the top of the page (the trending rail, settling after the
// catalog rails, left a blank rail above them and pushed them out of the window), and the first
// click on a card in the window opens its detail.

#include "account_stand_in.h"
#include "app_bootstrap.h"
#include "app_in_process.h"
#include "app_start.h"
#include "catalog_generator.h"
#include "core/refresh/playlist_background_refresh.h"
#include "core/storage/local_storage.h"
#include "test_support.h"
#include "tmdb_stand_in.h"
#include "xtream_stand_in.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

class MoviesColdStartGuiTest : public QObject {
    Q_OBJECT

    AccountStandIn m_account;
    XtreamStandIn m_xtream {generateCatalog({6, 60, 8, 20261218})};
    TmdbStandIn m_tmdb;
    QTemporaryDir m_home;

    // The first discovery card whose centre is in the window.
    static QQuickItem *cardInWindow()
    {
        QQuickWindow *window = appRuntime().window;
        QQuickItem *card = nullptr;
        forEachVisibleAppItem(window->contentItem(), [&](QQuickItem *item) {
            if (card)
                return false;
            if (!item->objectName().startsWith(QLatin1String("vodDiscoveryCard_")))
                return true;
            const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
            if (QRectF(QPointF(), window->size()).contains(centre))
                card = item;
            return false;
        });
        return card;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(launchAppWithStandIns(m_home, m_account, m_xtream, m_tmdb)); }
    void cleanupTestCase()
    {
        stopApplication();
        LocalStorage::closeSharedStore();
    }

    void theFirstClickOnACardOpensIt()
    {
        QVERIFY(signInToDemoProfile());
        QVERIFY(attachXtreamPlaylist(m_xtream));
        PlaylistBackgroundRefreshNotifier *refresh = playlistBackgroundRefreshProvider(*appRuntime().scope);
        QVERIFY(QTest::qWaitFor([refresh] { return !refresh->isInFlight(); }, 60000));
        stopApplication();
        LocalStorage::closeSharedStore();

        // The restart opens on the profile's circle.
        QVERIFY(launchAppInProcess(m_home, standInEnvLines(m_account.baseUrl(), m_tmdb.baseUrl())));
        appRuntime().window->resize(1280, 800);
        QVERIFY(clickAppItem(QStringLiteral("profileCircle_") + QString::fromLatin1(AccountStandIn::kDemoProfileId)));
        QVERIFY(clickAppItem(QStringLiteral("tab2"), false, 30000));
        QVERIFY(clickSettledAppItem(&cardInWindow, QStringLiteral("a card in the window"), 30000));
        QVERIFY2(QTest::qWaitFor([] { return appItem(QStringLiteral("vodDetailDialog")) != nullptr; }, 10000),
            "the first click on a card opened nothing");
    }
};

QTEST_MAIN(MoviesColdStartGuiTest)
#include "tst_gui_movies_cold_start.moc"
