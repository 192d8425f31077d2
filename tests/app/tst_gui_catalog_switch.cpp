// The real application with clicks only, against two Xtream stand-ins and an M3U host: a card
// clicked in the same batch of input as another profile's tile in the drawer opens nothing of
// the profile being closed (no detail, no player, no request for its title), and after a
// refresh of a playlist of channels only, Movies and Series say they have no titles instead of
// showing a blank page.

#include "account_stand_in.h"
#include "app_bootstrap.h"
#include "app_in_process.h"
#include "app_start.h"
#include "catalog_generator.h"
#include "core/profiles/profile_providers.h"
#include "core/refresh/playlist_background_refresh.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "m3u_host.h"
#include "player_media.h"
#include "test_paths.h"
#include "test_support.h"
#include "tmdb_stand_in.h"
#include "xtream_stand_in.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>

using namespace orvanel;
using namespace orvanel::testing;

namespace {
// A tab's cards: the Discovery rails' and the grid's (a first download lands on a category).
const QStringList kMovieCards {QStringLiteral("vodDiscoveryCard_"), QStringLiteral("movieTile_")};
const QStringList kSeriesCards {QStringLiteral("seriesDiscoveryCard_"), QStringLiteral("seriesTile_")};
} // namespace

class CatalogSwitchGuiTest : public QObject {
    Q_OBJECT

    AccountStandIn m_account;
    XtreamStandIn m_first {generateCatalog({6, 10, 2, 20261214})};
    XtreamStandIn m_second {generateCatalog({6, 10, 2, 20261299})};
    // Channels only.
    M3uHost m_m3u {generateCatalog({6, 0, 0, 20261307})};
    TmdbStandIn m_tmdb;
    QTemporaryDir m_home;
    QString m_demoId;
    QString m_kidsId;

    QQuickWindow *window() const { return appRuntime().window; }
    QQuickItem *find(const QString &name, bool prefix = false) const { return appItem(name, prefix); }
    bool click(const QString &name, bool prefix = false, int timeoutMs = 20000)
    {
        return clickAppItem(name, prefix, timeoutMs);
    }
    void shot(const QString &name) const { saveAppShot(name); }
    LocalStorage &storage() const { return *localStorageProvider(*appRuntime().scope); }
    PlaylistBackgroundRefreshNotifier *refresh() const
    {
        return playlistBackgroundRefreshProvider(*appRuntime().scope);
    }
    // The visible items whose name starts with one of `prefixes`, depth first.
    QList<QQuickItem *> visibleItems(const QStringList &prefixes) const
    {
        QList<QQuickItem *> found;
        forEachVisibleAppItem(window()->contentItem(), [&](QQuickItem *item) {
            const QString name = item->objectName();
            if (std::any_of(prefixes.begin(), prefixes.end(), [&](const QString &p) { return name.startsWith(p); }))
                found.append(item);
            return true;
        });
        return found;
    }
    // Where the named item has stayed for 200 ms, in window coordinates; null when it never settled.
    QPointF settledCentre(const QString &name, int timeoutMs = 20000) const
    {
        QRectF last;
        QElapsedTimer steady;
        const bool settled = QTest::qWaitFor(
            [&] {
                QQuickItem *item = find(name);
                const QRectF rect = item ? item->mapRectToScene(item->boundingRect()) : QRectF();
                if (rect != last || !rect.isValid())
                    steady.start();
                last = rect;
                return rect.isValid() && steady.elapsed() >= 200;
            },
            timeoutMs);
        return settled ? last.center() : QPointF();
    }
    // A press and a release at `at`, delivered at once: the event loop does not turn.
    void clickWithoutTurning(QPointF at)
    {
        const QPointF global = window()->mapToGlobal(at);
        QTest::lastMouseTimestamp += 1000; // never a double click
        qt_handleMouseEvent(window(), at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
            Qt::NoModifier, QTest::lastMouseTimestamp);
        QTest::lastMouseTimestamp += 30;
        qt_handleMouseEvent(window(), at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
            Qt::NoModifier, QTest::lastMouseTimestamp);
    }
    // Requests for the details of movie `id` on the second panel (the first one's catalog has
    // movies of the same ids).
    int detailRequestsFor(const QString &id) const
    {
        int count = 0;
        for (const HttpRequest &request : m_second.requests()) {
            if (request.queryValue(QStringLiteral("action")) == u"get_vod_info"
                && request.queryValue(QStringLiteral("vod_id")) == id)
                ++count;
        }
        return count;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(ensurePlayerMedia(), "media could not be made (ffmpeg missing?)");
        m_first.setMediaDir(playerMediaDir());
        m_second.setMediaDir(playerMediaDir());
        m_m3u.setMediaDir(playerMediaDir());
        m_second.setCredentials(QStringLiteral("other"), QStringLiteral("secret2"));
        QVERIFY(m_account.listen());
        QVERIFY(m_first.listen());
        QVERIFY(m_second.listen());
        QVERIFY(m_m3u.listen());
        m_tmdb.addCatalog(m_first.catalog());
        QVERIFY(m_tmdb.listen());
        QVERIFY(launchAppInProcess(m_home, standInEnvLines(m_account.baseUrl(), m_tmdb.baseUrl())));
        window()->resize(1280, 800);
    }

    void cleanupTestCase()
    {
        stopApplication();
        LocalStorage::closeSharedStore();
    }

    // The demo profile holds the first panel's playlist, a second profile the second panel's.
    void twoProfilesWithTheirPlaylists()
    {
        QVERIFY(signInToDemoProfile());
        QVERIFY(attachXtreamPlaylist(m_first));
        m_demoId = storage().activeProfileScope().value_or(QString());
        QVERIFY(!m_demoId.isEmpty());
        QVERIFY(click(QStringLiteral("addProfileCard")));
        QVERIFY(typeIntoAppItem(QStringLiteral("profileNameField"), QStringLiteral("Kids")));
        QVERIFY(click(QStringLiteral("newPlaylistChoice")));
        QVERIFY(click(QStringLiteral("editorSave")));
        QVERIFY(typeIntoAppItem(QStringLiteral("providerServerField"), m_second.serverUrl()));
        QVERIFY(typeIntoAppItem(QStringLiteral("providerUsernameField"), m_second.username()));
        QVERIFY(typeIntoAppItem(QStringLiteral("providerPasswordField"), m_second.password()));
        QVERIFY(click(QStringLiteral("providerDialogSave")));
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("editProviderDialog")), 30000);
        for (const ViewerProfile &profile : storage().getViewerProfiles()) {
            if (profile.name == u"Kids")
                m_kidsId = profile.id;
        }
        QVERIFY(!m_kidsId.isEmpty());
        QVERIFY(click(QStringLiteral("profilesBack")));
        QVERIFY(click(QStringLiteral("avatarButton")));
        QVERIFY(click(QStringLiteral("drawerTile_") + m_kidsId));
        QTRY_COMPARE_WITH_TIMEOUT(storage().activeProfileScope().value_or(QString()), m_kidsId, 30000);
        QVERIFY(click(QStringLiteral("tab2"), false, 30000));
        QTRY_VERIFY_WITH_TIMEOUT(!visibleItems(kMovieCards).isEmpty(), 120000);
        QTRY_VERIFY_WITH_TIMEOUT(!refresh()->isInFlight(), 120000);
    }

    // On the Movies tab of the second profile, a click on the demo profile's tile and one on a
    // movie card arrive together: the card is the closing profile's and opens nothing.
    void aCardClickedWithAnotherProfilesTileOpensNothing()
    {
        QVERIFY(!m_kidsId.isEmpty());
        QVERIFY(click(QStringLiteral("avatarButton")));
        const QPointF tile = settledCentre(QStringLiteral("drawerTile_") + m_demoId);
        QVERIFY(!tile.isNull());
        // A card settled with its centre left of the drawer, in the window. A place held above
        // the first rail can keep every card below the fold: the body is then scrolled to one.
        const QRectF free(QPointF(0, 0), QSizeF(window()->width() - 360, window()->height()));
        QQuickItem *cardItem = nullptr;
        QPointF card;
        QElapsedTimer steady;
        const bool cardSettled = QTest::qWaitFor(
            [&] {
                const QList<QQuickItem *> cards = visibleItems(kMovieCards);
                const auto inFree = std::find_if(cards.begin(), cards.end(), [&](QQuickItem *item) {
                    return free.contains(item->mapRectToScene(item->boundingRect()).center());
                });
                if (inFree == cards.end()) {
                    if (!cards.isEmpty())
                        scrollAppItemIntoView(cards.constFirst());
                    cardItem = nullptr;
                    steady.start();
                    return false;
                }
                const QPointF centre = (*inFree)->mapRectToScene((*inFree)->boundingRect()).center();
                if (*inFree != cardItem || centre != card)
                    steady.start();
                cardItem = *inFree;
                card = centre;
                return steady.elapsed() >= 200;
            },
            20000);
        if (!cardSettled)
            shot(QStringLiteral("catalog_switch_no_card"));
        QVERIFY2(cardSettled, "no movie card settled left of the drawer");
        const QString cardName = cardItem->objectName();
        const QString cardId = cardName.section(u'_', 1);
        const int requestsBefore = detailRequestsFor(cardId);

        clickWithoutTurning(tile);
        clickWithoutTurning(card);

        QElapsedTimer watched;
        watched.start();
        while (watched.elapsed() < 4000) {
            if (find(QStringLiteral("vodDetailDialog")) || find(QStringLiteral("playerScreen"))) {
                shot(QStringLiteral("catalog_switch_closed_card_opened"));
                QFAIL(qPrintable(QStringLiteral("the closed profile's card %1 opened %2")
                                     .arg(cardName,
                                         find(QStringLiteral("playerScreen")) ? QStringLiteral("the player")
                                                                              : QStringLiteral("its detail"))));
            }
            QTest::qWait(50);
        }
        QCOMPARE(detailRequestsFor(cardId), requestsBefore);
        QCOMPARE(activeProfileIdProvider(*appRuntime().scope)->state(), std::optional(m_demoId));
        // The opened profile's cards open.
        QTRY_VERIFY_WITH_TIMEOUT(!visibleItems(kMovieCards).isEmpty(), 60000);
        // Clicked by its item: one film can stand in two rails under one name.
        const QPointer<QQuickItem> opened = visibleItems(kMovieCards).constFirst();
        scrollAppItemIntoView(opened);
        QVERIFY(openAppCardItem(
            [&opened] { return opened.data(); }, opened->objectName(), QStringLiteral("vodDetailDialog")));
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("vodDetailDialog")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!refresh()->isInFlight(), 120000);
    }

    // A third profile's playlist is an M3U link of channels only. Once its catalog is down and
    // refreshed, Movies and Series say they have no titles; Live shows the channels.
    void aRefreshToChannelsOnlyShowsTheEmptyStates()
    {
        // Whatever the test before left open.
        for (int i = 0; i < 3 && find(QStringLiteral("vodDetailDialog")); ++i) {
            QTest::keyClick(window(), Qt::Key_Escape);
            QTest::qWait(500);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("vodDetailDialog")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!refresh()->isInFlight(), 120000);

        if (!find(QStringLiteral("drawerManage")))
            QVERIFY(click(QStringLiteral("avatarButton")));
        QVERIFY(click(QStringLiteral("drawerManage")));
        QVERIFY(click(QStringLiteral("addProfileCard")));
        QVERIFY(typeIntoAppItem(QStringLiteral("profileNameField"), QStringLiteral("Radio")));
        QVERIFY(click(QStringLiteral("newPlaylistChoice")));
        QVERIFY(click(QStringLiteral("editorSave")));
        QVERIFY(click(QStringLiteral("providerModeM3u")));
        QVERIFY(typeIntoAppItem(QStringLiteral("providerM3uField"), m_m3u.playlistUrl()));
        QVERIFY(click(QStringLiteral("providerDialogSave")));
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("editProviderDialog")), 30000);
        QString radioId;
        for (const ViewerProfile &profile : storage().getViewerProfiles()) {
            if (profile.name == u"Radio")
                radioId = profile.id;
        }
        QVERIFY(!radioId.isEmpty());
        QVERIFY(click(QStringLiteral("profilesBack")));
        QVERIFY(click(QStringLiteral("avatarButton")));
        QVERIFY(click(QStringLiteral("drawerTile_") + radioId));
        QTRY_COMPARE_WITH_TIMEOUT(storage().activeProfileScope().value_or(QString()), radioId, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!refresh()->isInFlight(), 120000);
        refresh()->startDetached(true, 0);
        QTRY_VERIFY_WITH_TIMEOUT(refresh()->isInFlight(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!refresh()->isInFlight(), 120000);

        // What the tab shows instead of its empty state; empty when it shows that.
        const auto notEmpty = [this](const QString &tab, const QString &empty, const QStringList &cards) -> QString {
            if (!click(tab))
                return tab + QStringLiteral(" not clicked");
            const auto shown = [&] { return find(empty) && visibleItems(cards).isEmpty(); };
            if (!QTest::qWaitFor(shown, 60000)) {
                shot(QStringLiteral("catalog_switch_channels_only_") + tab);
                return QStringLiteral("%1: no \"%2\" (cards shown: %3)")
                    .arg(tab, empty)
                    .arg(visibleItems(cards).size());
            }
            QTest::qWait(1500);
            shot(QStringLiteral("catalog_switch_channels_only_") + tab);
            return shown() ? QString() : tab + QStringLiteral(": the empty state went");
        };
        QString shown = notEmpty(QStringLiteral("tab2"), QStringLiteral("vodGridEmpty"), kMovieCards);
        QVERIFY2(shown.isEmpty(), qPrintable(shown));
        shown = notEmpty(QStringLiteral("tab3"), QStringLiteral("seriesGridEmpty"), kSeriesCards);
        QVERIFY2(shown.isEmpty(), qPrintable(shown));
        QVERIFY(click(QStringLiteral("tab1")));
        QTRY_VERIFY_WITH_TIMEOUT(!visibleItems({QStringLiteral("liveTile_")}).isEmpty(), 60000);
    }
};

QTEST_MAIN(CatalogSwitchGuiTest)
#include "tst_gui_catalog_switch.moc"
