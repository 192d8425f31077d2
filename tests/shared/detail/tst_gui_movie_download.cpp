// Downloading a movie from its detail dialog in the real application, against the stand-ins:
// the download button fetches the stand-in's movie with visible progress, the Downloads pill
// lists it, and with the provider's stream path switched off Play opens the downloaded file.
// Once the profile has changed to another playlist, the download's page is still its own.

#include "account_stand_in.h"
#include "app_bootstrap.h"
#include "app_in_process.h"
#include "app_start.h"
#include "catalog_generator.h"
#include "core/offline/offline_downloads.h"
#include "core/storage/local_storage.h"
#include "player_media.h"
#include "shared/router/app_router.h"
#include "test_support.h"
#include "tmdb_stand_in.h"
#include "xtream_stand_in.h"

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

class MovieDownloadGuiTest : public QObject {
    Q_OBJECT

    AccountStandIn m_account;
    XtreamStandIn m_xtream {generateCatalog({6, 10, 2, 20261215})};
    // The playlist the profile changes to; its ids are its own films.
    XtreamStandIn m_second {generateCatalog({6, 10, 2, 20261219})};
    TmdbStandIn m_tmdb;
    QTemporaryDir m_home;

    QQuickWindow *window() const { return appRuntime().window; }
    QQuickItem *find(const QString &name, bool prefix = false) const { return appItem(name, prefix); }
    bool click(const QString &name, bool prefix = false, int timeoutMs = 20000)
    {
        return clickAppItem(name, prefix, timeoutMs);
    }
    bool type(const QString &field, const QString &text) { return typeIntoAppItem(field, text); }
    QString text(const QString &name) const
    {
        QQuickItem *item = find(name);
        return item ? item->property("text").toString() : QString();
    }
    QString location() const { return appRuntime().bootstrap->router()->location(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(ensurePlayerMedia(), "media could not be made (ffmpeg missing?)");
        m_xtream.setMediaDir(playerMediaDir());
        QVERIFY(launchAppWithStandIns(m_home, m_account, m_xtream, m_tmdb));
    }

    void cleanupTestCase()
    {
        stopApplication();
        LocalStorage::closeSharedStore();
    }

    void downloadListPlayOffline()
    {
        QVERIFY(signInToDemoProfile());
        QVERIFY(attachXtreamPlaylist(m_xtream));
        QVERIFY(click(QStringLiteral("profilesBack")));
        QVERIFY(click(QStringLiteral("tab2")));

        // Download from the detail (a discovery card): progress shows, then the saved text.
        QVERIFY(openAppCard(QStringLiteral("vodDiscoveryCard_"), true, QStringLiteral("vodDetailDialog")));
        QVERIFY(click(QStringLiteral("vodDetailDownload")));
        const QString saved = QStringLiteral("Saved for offline playback");
        QTRY_VERIFY_WITH_TIMEOUT(text(QStringLiteral("vodDetailDownloadText")) == saved, 30000);
        QVERIFY(find(QStringLiteral("vodDetailRemoveDownload")));
        QDir().mkpath(orvanel::testing::binaryPath(u"/screenshots"));
        window()->grabWindow().save(orvanel::testing::binaryPath(u"/screenshots/movie_download_saved.png"));
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("vodDetailDialog")), 10000);

        // The Downloads pill lists it.
        QVERIFY(click(QStringLiteral("vodPill_2")));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("movieTile_"), true), 20000);

        // With the stream path switched off, Play opens the downloaded file.
        m_xtream.setFault(QStringLiteral("/movie/"), FaultSwitch::withStatus(404));
        QVERIFY(click(QStringLiteral("movieTile_"), true));
        QVERIFY(click(QStringLiteral("vodDetailPlay")));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("playerScreen")), 10000);
        QVERIFY2(location().startsWith(QStringLiteral("/player/movie/")), qPrintable(location()));
        const QVariant extra = appRuntime().bootstrap->router()->extra();
        QVERIFY2(extra.isValid(), "the player was not given the downloaded file");
        QTRY_VERIFY_WITH_TIMEOUT(litPixels(window()->grabWindow()) > 200, 30000);
        window()->grabWindow().save(orvanel::testing::binaryPath(u"/screenshots/movie_download_offline_player.png"));
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!location().startsWith(u"/player/"), 10000);
    }

    // After the change to another playlist the download's page shows that it is saved and
    // offers its delete control, which deletes it.
    void aDownloadsPageAfterAPlaylistChange()
    {
        m_xtream.setFault(QStringLiteral("/movie/"), std::nullopt);
        QVERIFY(m_second.listen());
        m_second.setMediaDir(playerMediaDir());
        QVERIFY(openAppPlaylistDialog(m_second.serverUrl(), m_second.username(), m_second.password()));
        QVERIFY(click(QStringLiteral("providerDialogSave")));
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("editProviderDialog")), 120000);
        QVERIFY(click(QStringLiteral("profilesBack")));
        QVERIFY(click(QStringLiteral("tab2")));
        QVERIFY(click(QStringLiteral("vodPill_2")));
        QVERIFY(click(QStringLiteral("movieTile_"), true));
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("vodDetailDialog")), 10000);
        const QString saved = QStringLiteral("Saved for offline playback");
        QTRY_VERIFY_WITH_TIMEOUT(text(QStringLiteral("vodDetailDownloadText")) == saved, 10000);
        window()->grabWindow().save(
            orvanel::testing::binaryPath(u"/screenshots/movie_download_after_playlist_change.png"));
        QVERIFY(click(QStringLiteral("vodDetailRemoveDownload")));
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("vodDetailRemoveDownload")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(offlineDownloadsProvider(*appRuntime().scope)->state().isEmpty(), 10000);
    }
};

QTEST_MAIN(MovieDownloadGuiTest)
#include "tst_gui_movie_download.moc"
