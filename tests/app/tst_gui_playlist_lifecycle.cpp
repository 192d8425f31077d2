// The playlist's life in the real application, with clicks and keys only, against the
// stand-ins: sign in, attach the Xtream playlist, download a movie; sign out from the settings
// and back in, where the profile's stored catalog shows at once; then remove the playlist,
// after which the application lives on and the profile's download is still listed under
// Downloads and plays from its file.

#include "account_stand_in.h"
#include "app_bootstrap.h"
#include "app_in_process.h"
#include "app_start.h"
#include "catalog_generator.h"
#include "core/offline/offline_download_repository.h"
#include "core/offline/offline_downloads.h"
#include "core/refresh/playlist_background_refresh.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "features/player/player_notifier.h"
#include "player_media.h"
#include "shared/router/app_router.h"
#include "test_paths.h"
#include "test_support.h"
#include "tmdb_stand_in.h"
#include "xtream_stand_in.h"

#include <QDir>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

// Drives one running application through a chain of Qt Test slots, which run in declaration order
// and each start from the screen and data the previous one left. The application is launched once
// before the first slot. The attach slot then records the profile id and the film id that later
// slots use after the playlist is gone. Clicks and typing go through wrappers that return false on
// failure, while results are read from the window, the router, the storage and the providers. A
// slot moved or run alone finds no signed-in profile and no download.
class PlaylistLifecycleGuiTest : public QObject {
    Q_OBJECT

    AccountStandIn m_account;
    XtreamStandIn m_xtream {generateCatalog({6, 10, 2, 20261216})};
    TmdbStandIn m_tmdb;
    // Deleted with the test object, which comes after cleanupTestCase has stopped the application
    // and closed the store.
    QTemporaryDir m_home;
    QString m_profileId; // the open profile's local id
    qint64 m_movieId = 0; // the downloaded film

    QQuickWindow *window() const { return appRuntime().window; }
    AppRouter *router() const { return appRuntime().bootstrap->router(); }
    QQuickItem *find(const QString &name, bool prefix = false) const { return appItem(name, prefix); }
    bool click(const QString &name, bool prefix = false, int timeoutMs = 20000)
    {
        return clickAppItem(name, prefix, timeoutMs);
    }
    bool type(const QString &field, const QString &text) { return typeIntoAppItem(field, text); }
    LocalStorage &storage() const { return *localStorageProvider(*appRuntime().scope); }
    void shot(const QString &name) const { saveAppShot(name); }
    // Needs a screen that shows the settings button. The key completes the item name, so "account"
    // clicks settingsCategory_account.
    bool openSettingsCategory(const QString &key)
    {
        if (!click(QStringLiteral("settingsButton")))
            return false;
        return click(QStringLiteral("settingsCategory_") + key);
    }
    // Must start on the sign-in form. The chain stops at the first failed step, and success means
    // the avatar button exists, so callers can click in the signed-in screens straight away.
    bool signInAndPick()
    {
        return type(QStringLiteral("emailField"), QString::fromLatin1(AccountStandIn::kDemoEmail))
            && type(QStringLiteral("passwordField"), QString::fromLatin1(AccountStandIn::kDemoPassword))
            && click(QStringLiteral("primaryButton"))
            && click(
                QStringLiteral("profileCircle_") + QString::fromLatin1(AccountStandIn::kDemoProfileId), false, 30000)
            && QTest::qWaitFor([this] { return find(QStringLiteral("avatarButton")) != nullptr; }, 30000);
    }
    // The refresh pill on show: a pill that has left stays loaded, faded out, until the next.
    QQuickItem *shownRefreshPill() const
    {
        // A std::function because the lambda calls itself by name.
        std::function<QQuickItem *(QQuickItem *)> look = [&](QQuickItem *item) -> QQuickItem * {
            // A hidden or faded-out item ends the search for its whole subtree. Opacity is not
            // written into the children: a pill inside a faded parent still reports 1 for itself.
            if (!item->isVisible() || item->opacity() <= 0)
                return nullptr;
            if (item->objectName() == u"refreshPill")
                return item;
            for (QQuickItem *child : item->childItems()) {
                if (QQuickItem *found = look(child))
                    return found;
            }
            return nullptr;
        };
        return look(window()->contentItem());
    }
    // Reads the stored list anew on each call, so a retrying check sees new records. A failed read
    // gives -1, which cannot pass for an empty list.
    int downloadsOfTheProfile() const
    {
        const auto list = runTask(OfflineDownloadRepository(storage()).listForProfile(m_profileId));
        return list.ok() ? int(list.value->size()) : -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(ensurePlayerMedia(), "media could not be made (ffmpeg missing?)");
        m_xtream.setMediaDir(playerMediaDir());
        QVERIFY(launchAppWithStandIns(m_home, m_account, m_xtream, m_tmdb));
    }

    void cleanupTestCase()
    {
        // The application stops first, so it is no longer using the shared store when that closes.
        stopApplication();
        LocalStorage::closeSharedStore();
    }

    void attachAndDownload()
    {
        QVERIFY(signInAndPick());
        QVERIFY(click(QStringLiteral("avatarButton")));
        QVERIFY(click(QStringLiteral("drawerManage")));
        QVERIFY(click(QStringLiteral("actionPlaylist")));
        QVERIFY(type(QStringLiteral("providerServerField"), m_xtream.serverUrl()));
        QVERIFY(type(QStringLiteral("providerUsernameField"), m_xtream.username()));
        QVERIFY(type(QStringLiteral("providerPasswordField"), m_xtream.password()));
        QVERIFY(click(QStringLiteral("providerDialogSave")));
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("editProviderDialog")), 90000);
        // With no active profile this becomes an empty string, which the next check rejects before
        // it can be used to look up downloads.
        m_profileId = storage().activeProfileScope().value_or(QString());
        QVERIFY(!m_profileId.isEmpty());

        QVERIFY(click(QStringLiteral("profilesBack")));
        QVERIFY(click(QStringLiteral("tab2")));
        // Matches by prefix, so the test does not fix which film opens; its id is read back after
        // the download.
        QVERIFY(openAppCard(QStringLiteral("vodDiscoveryCard_"), true, QStringLiteral("vodDetailDialog")));
        QVERIFY(click(QStringLiteral("vodDetailDownload")));
        // One record shows only that the download is listed; the label awaited next shows that it
        // is complete.
        QTRY_COMPARE_WITH_TIMEOUT(downloadsOfTheProfile(), 1, 20000);
        // Saved whole, so that it can play later without the playlist.
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("vodDetailDownloadText"))
                && find(QStringLiteral("vodDetailDownloadText"))->property("text").toString()
                    == QStringLiteral("Saved for offline playback"),
            30000);
        // The first entry is enough because exactly one download was counted above.
        m_movieId = offlineDownloadsProvider(*appRuntime().scope)->state().value(0).streamId;
        QVERIFY(m_movieId > 0);
        QTest::keyClick(window(), Qt::Key_Escape);
        // The next slot clicks the settings button, so the film's details must be gone first.
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("vodDetailDownload")), 10000);
    }

    // The stored catalog shows at once after signing out and back in, as after a restart: no
    // wait for a refresh that is not due.
    void catalogShowsAfterSigningBackIn()
    {
        QVERIFY(openSettingsCategory(QStringLiteral("account")));
        QVERIFY(click(QStringLiteral("signOutButton")));
        // Signing in again types into the form, so the route has to be back on the account page
        // first.
        QTRY_COMPARE_WITH_TIMEOUT(router()->path(), routes::account, 10000);

        QVERIFY(signInAndPick());
        QVERIFY(click(QStringLiteral("tab2")));
        // Starts after the sign-in and covers both screens. Each wait may last 10 seconds, but 8
        // for Movies and 8 for Live would pass singly and still fail the 15-second limit below.
        QElapsedTimer shown;
        shown.start();
        // Kept in a variable so that the screenshot is taken even when no card appears; a failed
        // check leaves the slot at once.
        const bool movies = QTest::qWaitFor([this] { return find(QStringLiteral("vodDiscoveryCard_"), true); }, 10000);
        shot(QStringLiteral("lifecycle_movies_after_sign_in"));
        QVERIFY2(movies, "Movies stayed empty after signing back in");
        QVERIFY(click(QStringLiteral("tab1")));
        QVERIFY2(QTest::qWaitFor(
                     [this] {
                         // Live may show its channels as tiles or as guide rows; either counts.
                         return find(QStringLiteral("liveTile_"), true) || find(QStringLiteral("liveGuideRow_"), true);
                     },
                     10000),
            "Live had no channels after signing back in");
        QVERIFY2(shown.elapsed() < 15000, qPrintable(QString::number(shown.elapsed())));
        QCOMPARE(downloadsOfTheProfile(), 1);
    }

    // On Live the refresh pill under the bar covers none of the category row, and the pill, the
    // bar's capsules and the sticky header are opaque over what scrolls under them.
    void shellChromeLeavesLiveCategoriesFree()
    {
        QVERIFY(click(QStringLiteral("tab1")));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("livePillAll")), 20000);
        // Started by hand because no refresh is due, and this slot needs the pill on show. The
        // call does not wait for the refresh, which the last line of the slot does.
        playlistBackgroundRefreshProvider(*appRuntime().scope)->startDetached(true, 0);
        QTRY_VERIFY_WITH_TIMEOUT(shownRefreshPill(), 10000);
        QTest::qWait(400); // the pill's slide in
        QQuickItem *pills = find(QStringLiteral("statusPills"));
        QQuickItem *row = find(QStringLiteral("livePills"));
        QVERIFY(pills && row && shownRefreshPill());
        // The two items have their own local coordinates, so both are mapped to the scene before
        // they are compared.
        const QRectF pillsRect = pills->mapRectToScene(QRectF(0, 0, pills->width(), pills->height()));
        const QRectF rowRect = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
        shot(QStringLiteral("lifecycle_live_refresh_pill"));
        // The height check keeps the test from passing on nothing: an empty rectangle intersects
        // no other. Rectangles that merely touch do not intersect either, so pills ending at y 120
        // above a row starting at 120 pass.
        QVERIFY2(pillsRect.height() > 40 && !pillsRect.intersects(rowRect),
            qPrintable(QStringLiteral("pills %1,%2 %3x%4 over the category row %5,%6 %7x%8")
                           .arg(pillsRect.x())
                           .arg(pillsRect.y())
                           .arg(pillsRect.width())
                           .arg(pillsRect.height())
                           .arg(rowRect.x())
                           .arg(rowRect.y())
                           .arg(rowRect.width())
                           .arg(rowRect.height())));

        // Opaque: a frosted copy of the opaque page layer, or an opaque base where there is none.
        const auto opaque = [](QQuickItem *base, QQuickItem *blur) {
            // A missing or hidden base does not count, and a missing blur item or property reads
            // as false, so finding neither layer fails the check.
            const bool solid = base && base->isVisible() && base->property("color").value<QColor>().alphaF() >= 1.0;
            return solid || (blur && blur->property("blurs").toBool());
        };
        // Looked up again, since the refresh runs on and the pill may have changed since the
        // measurements.
        QQuickItem *pill = shownRefreshPill();
        QVERIFY(pill);
        QVERIFY2(opaque(visibleItem(pill, QStringLiteral("refreshPillBase")),
                     visibleItem(pill, QStringLiteral("refreshPillBlur"))),
            "the refresh pill is see-through");
        for (const QString &name : {QStringLiteral("primaryCapsule"), QStringLiteral("actionsCapsule")}) {
            QQuickItem *capsule = find(name);
            QVERIFY(capsule);
            QVERIFY2(opaque(visibleItem(capsule, QStringLiteral("capsuleBase")),
                         visibleItem(capsule, QStringLiteral("capsuleBlur"))),
                qPrintable(name + QStringLiteral(" is see-through")));
        }
        QQuickItem *live = find(QStringLiteral("liveScreen"));
        QQuickItem *base = visibleItem(live, QStringLiteral("stickyHeaderBase"));
        // Unlike the pill and the capsules, the header gets no credit for a blur: its base colour
        // itself must be opaque.
        QVERIFY2(base && base->property("color").value<QColor>().alphaF() >= 1.0,
            "the sticky header lets the rows under it show through");
        const QRectF baseRect = base->mapRectToScene(QRectF(0, 0, base->width(), base->height()));
        QVERIFY(baseRect.contains(rowRect));
        // Half a pixel of tolerance for fractional layout: 193.6 passes, 193.4 fails.
        QVERIFY(baseRect.bottom() >= 194 - 0.5);
        // Waits the refresh out so that it does not run on into the next slot, which removes the
        // playlist.
        QTRY_VERIFY_WITH_TIMEOUT(!playlistBackgroundRefreshProvider(*appRuntime().scope)->isInFlight(), 90000);
    }

    // Settings, Profiles & playlists, remove, confirm: the application lives on, the panel offers
    // a new playlist, and the profile's download stays.
    void removingThePlaylistKeepsTheAppAndTheDownloads()
    {
        QVERIFY(openSettingsCategory(QStringLiteral("subscription")));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("removePlaylistRow")), 10000);
        // The row sits low in the panel: brought into view first.
        QQuickItem *row = find(QStringLiteral("removePlaylistRow"));
        // Scrolls until the row's bottom edge is at least 20 pixels above the window's: in a
        // window 800 high, at 780 or less. After 40 steps it gives up and leaves the verdict to
        // the click below.
        for (int i = 0; i < 40 && row->mapToScene(QPointF(0, row->height())).y() > window()->height() - 20; ++i) {
            // One wheel notch down per step, sent at a fixed point that must lie over the settings
            // panel.
            QWheelEvent wheel(QPointF(640, 400), window()->mapToGlobal(QPointF(640, 400)), QPoint(), QPoint(0, -120),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(window(), &wheel);
            QTest::qWait(50);
        }
        shot(QStringLiteral("lifecycle_before_removal"));
        QVERIFY(click(QStringLiteral("removePlaylistRow")));
        QVERIFY(click(QStringLiteral("removeConfirm")));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("missingPlaylistCard")), 20000);
        shot(QStringLiteral("lifecycle_playlist_removed"));
        // The card alone shows only the screen's side; this checks that the stored credential went
        // too.
        QVERIFY(!storage().getCredential(m_profileId));
        // The screens behind keep working without the playlist.
        QVERIFY(click(QStringLiteral("settingsBack")));
        QVERIFY(click(QStringLiteral("tab2")));
        // Gives late reactions to the removal time to surface before the window and the downloads
        // are checked.
        QTest::qWait(1500);
        QVERIFY(window()->isVisible());
        QCOMPARE(downloadsOfTheProfile(), 1);

        // What the viewer sees of it: the film under Downloads, and it plays from its file.
        QVERIFY(click(QStringLiteral("vodPill_2")));
        // The exact name ties the tile to the film saved earlier: id 7 gives movieTile_7.
        const QString tile = QStringLiteral("movieTile_%1").arg(m_movieId);
        const bool listed = QTest::qWaitFor([&] { return find(tile) != nullptr; }, 20000);
        shot(QStringLiteral("lifecycle_downloads_after_removal"));
        QVERIFY2(listed, "Downloads does not list the film after the playlist was removed");
        QVERIFY(openAppCard(tile, false, QStringLiteral("vodDetailDialog")));
        QVERIFY(click(QStringLiteral("vodDetailPlay")));
        QTRY_VERIFY_WITH_TIMEOUT(router()->location().startsWith(u"/player/"), 20000);
        // The route alone does not tell a stream from a file; the type of the arguments passed
        // along with it does.
        const QVariant extra = router()->extra();
        QVERIFY2(extra.isValid() && extra.metaType() == QMetaType::fromType<OfflinePlaybackArgs>(),
            "the player was not given the downloaded file");
        PlayerNotifier *player = playerProvider(*appRuntime().scope);
        // The engine may not exist yet, so it is tested first on each try. A position past half a
        // second shows that playback advances, not merely that it was started.
        QTRY_VERIFY_WITH_TIMEOUT(player->engine() && player->engine()->playing()
                && player->engine()->position() > std::chrono::milliseconds(500),
            20000);
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!router()->location().startsWith(u"/player/"), 10000);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(PlaylistLifecycleGuiTest)
#include "tst_gui_playlist_lifecycle.moc"
