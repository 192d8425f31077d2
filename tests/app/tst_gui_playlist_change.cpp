// A playlist replaced by another in the real application, with clicks and keys only, against
// two Xtream stand-ins: once the new playlist is saved, the Movies tab shows the loading state
// until the new catalog's movies arrive, never a card of the old catalog (such a card opened a
// film the new playlist cannot play); then the new catalog's cards open their detail.

#include "account_stand_in.h"
#include "app_bootstrap.h"
#include "app_in_process.h"
#include "app_start.h"
#include "catalog_generator.h"
#include "core/profiles/profile_providers.h"
#include "core/refresh/playlist_background_refresh.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "features/vod/vod_discovery_body.h"
#include "player_media.h"
#include "test_paths.h"
#include "test_support.h"
#include "tmdb_stand_in.h"
#include "xtream_stand_in.h"

#include <QDir>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

const QString kNewMark = QStringLiteral("Zeta ");

// The second panel's catalog: every movie's title starts with the mark, so a card tells which
// catalog it came from.
XtreamCatalog markedCatalog()
{
    XtreamCatalog catalog = generateCatalog({6, 10, 2, 20261299});
    for (CatalogEntry &movie : catalog.movies) {
        movie.name = kNewMark + movie.name;
        movie.json.replace("\"name\":\"", "\"name\":\"" + kNewMark.toUtf8());
    }
    catalog.buildIndex();
    return catalog;
}

} // namespace

class PlaylistChangeGuiTest : public QObject {
    Q_OBJECT

    AccountStandIn m_account;
    XtreamStandIn m_first {generateCatalog({6, 10, 2, 20261214})};
    XtreamStandIn m_second {markedCatalog()};
    TmdbStandIn m_tmdb;
    QTemporaryDir m_home;

    QQuickWindow *window() const { return appRuntime().window; }
    QQuickItem *find(const QString &name, bool prefix = false) const { return appItem(name, prefix); }
    bool click(const QString &name, bool prefix = false, int timeoutMs = 20000)
    {
        return clickAppItem(name, prefix, timeoutMs);
    }
    void shot(const QString &name)
    {
        QDir().mkpath(binaryPath(u"/screenshots"));
        window()->grabWindow().save(binaryPath(u"/screenshots/") + name + QStringLiteral(".png"));
    }
    // The Movies tab's visible cards (discovery rails and grid), each with its movie's title.
    QList<QPair<QString, QString>> movieCards() const
    {
        QList<QPair<QString, QString>> cards;
        const std::function<void(QQuickItem *)> visit = [&](QQuickItem *item) {
            if (!item->isVisible())
                return;
            const QString name = item->objectName();
            if (name.startsWith(QLatin1String("vodDiscoveryCard_"))) {
                const auto *state
                    = qobject_cast<VodDiscoveryCardState *>(item->property("cardState").value<QObject *>());
                const VodDiscoveryMovieCard *card
                    = state && state->rail() ? state->rail()->card(state->index()) : nullptr;
                if (card)
                    cards.append({name, card->movie.name});
            } else if (name.startsWith(QLatin1String("movieTile_"))) {
                const QQuickItem *title = visibleItem(item, QStringLiteral("movieTitle"));
                cards.append({name, title ? title->property("text").toString() : QString()});
                return;
            }
            for (QQuickItem *child : item->childItems())
                visit(child);
        };
        visit(window()->contentItem());
        return cards;
    }
    // The old catalog's cards among the visible ones.
    QStringList oldCards() const
    {
        QStringList old;
        for (const auto &[name, title] : movieCards()) {
            if (!title.contains(kNewMark.trimmed(), Qt::CaseInsensitive))
                old << name + QStringLiteral(" \"") + title + u'"';
        }
        return old;
    }
    // Replaces the text of a field of the playlist dialog.
    bool retype(const QString &field, const QString &text)
    {
        if (!click(field))
            return false;
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window(), Qt::Key_Backspace);
        return typeIntoAppItem(field, text);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(ensurePlayerMedia(), "media could not be made (ffmpeg missing?)");
        m_first.setMediaDir(playerMediaDir());
        m_second.setMediaDir(playerMediaDir());
        m_second.setCredentials(QStringLiteral("other"), QStringLiteral("secret2"));
        QVERIFY(m_account.listen());
        QVERIFY(m_first.listen());
        QVERIFY(m_second.listen());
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

    void aChangedPlaylistNeverShowsTheOldCards()
    {
        QVERIFY(signInToDemoProfile());
        QVERIFY(attachXtreamPlaylist(m_first));
        QVERIFY(click(QStringLiteral("profilesBack")));
        QVERIFY(click(QStringLiteral("tab2")));
        QTRY_VERIFY_WITH_TIMEOUT(!movieCards().isEmpty(), 60000);
        QVERIFY(oldCards().size() == movieCards().size());

        // The second panel's movies come slowly: the old catalog would show meanwhile.
        m_second.setFault(QStringLiteral("action:get_vod_streams"), FaultSwitch::delayed(5000));
        QVERIFY(click(QStringLiteral("avatarButton")));
        QVERIFY(click(QStringLiteral("drawerManage")));
        QVERIFY(click(QStringLiteral("actionPlaylist")));
        QVERIFY(retype(QStringLiteral("providerServerField"), m_second.serverUrl()));
        QVERIFY(retype(QStringLiteral("providerUsernameField"), m_second.username()));
        QVERIFY(retype(QStringLiteral("providerPasswordField"), m_second.password()));
        QVERIFY(click(QStringLiteral("providerDialogSave")));
        // Saved; the dialog follows the download and can be closed meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("providerSyncProgress")), 20000);
        QVERIFY(click(QStringLiteral("providerDialogClose")));
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("editProviderDialog")), 10000);
        QVERIFY(click(QStringLiteral("profilesBack")));
        QVERIFY(click(QStringLiteral("tab2")));

        // At once and for the next seconds: the loading state, not one card of the old catalog.
        QElapsedTimer watched;
        watched.start();
        shot(QStringLiteral("playlist_change_at_once"));
        bool loadingShown = false;
        while (watched.elapsed() < 4000) {
            const QStringList old = oldCards();
            if (!old.isEmpty()) {
                shot(QStringLiteral("playlist_change_old_cards"));
                QFAIL(qPrintable(QStringLiteral("the old catalog's cards after the change: ") + old.join(u", ")));
            }
            // The loading rails, or the loading grid of the cold catalog's landing.
            loadingShown
                = loadingShown || find(QStringLiteral("vodDiscoveryLoadingRail")) || find(QStringLiteral("vodLoading"));
            QTest::qWait(50);
        }
        QQuickItem *model = find(QStringLiteral("vodScreenModel"));
        QVERIFY2(loadingShown,
            qPrintable(QStringLiteral("body: ") + (model ? model->property("bodyState").toString() : QString())));
        shot(QStringLiteral("playlist_change_loading"));

        // The new catalog's movies arrive: their cards show and open.
        m_second.clearFaults();
        QTRY_VERIFY_WITH_TIMEOUT(!movieCards().isEmpty(), 120000);
        QVERIFY2(oldCards().isEmpty(), qPrintable(oldCards().join(u", ")));
        QVERIFY(openAppCard(movieCards().constFirst().first, false, QStringLiteral("vodDetailDialog")));
        shot(QStringLiteral("playlist_change_new_detail"));
        // The download ends before the application does.
        PlaylistBackgroundRefreshNotifier *refresh = playlistBackgroundRefreshProvider(*appRuntime().scope);
        QTRY_VERIFY_WITH_TIMEOUT(!refresh->isInFlight(), 120000);
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("vodDetailDialog")), 10000);
    }

    // A second profile holds the first panel's playlist. Switching between the two on the Movies
    // tab shows the loading state or the opened profile's cards, never the closed profile's.
    void aProfileSwitchNeverShowsTheClosedProfilesCards()
    {
        LocalStorage &storage = *localStorageProvider(*appRuntime().scope);
        const QString demoId = storage.activeProfileScope().value_or(QString());
        QVERIFY(!demoId.isEmpty());
        // A profile added in the profiles settings.
        QVERIFY(click(QStringLiteral("avatarButton")));
        QVERIFY(click(QStringLiteral("drawerManage")));
        QVERIFY(click(QStringLiteral("addProfileCard")));
        QVERIFY(typeIntoAppItem(QStringLiteral("profileNameField"), QStringLiteral("Kids")));
        QVERIFY(click(QStringLiteral("newPlaylistChoice")));
        QVERIFY(click(QStringLiteral("editorSave")));
        // The new profile's playlist: the first panel's.
        QVERIFY(typeIntoAppItem(QStringLiteral("providerServerField"), m_first.serverUrl()));
        QVERIFY(typeIntoAppItem(QStringLiteral("providerUsernameField"), m_first.username()));
        QVERIFY(typeIntoAppItem(QStringLiteral("providerPasswordField"), m_first.password()));
        QVERIFY(click(QStringLiteral("providerDialogSave")));
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("editProviderDialog")), 30000);
        QString kidsId;
        for (const ViewerProfile &profile : storage.getViewerProfiles()) {
            if (profile.name == u"Kids")
                kidsId = profile.id;
        }
        QVERIFY(!kidsId.isEmpty());
        // Opening it downloads its catalog.
        QVERIFY(click(QStringLiteral("profilesBack")));
        QVERIFY(click(QStringLiteral("avatarButton")));
        QVERIFY(click(QStringLiteral("drawerTile_") + kidsId));
        QTRY_COMPARE_WITH_TIMEOUT(storage.activeProfileScope().value_or(QString()), kidsId, 30000);
        QVERIFY(click(QStringLiteral("tab2"), false, 30000));
        // Kids' catalog is the first panel's, without the mark.
        QTRY_VERIFY_WITH_TIMEOUT(!movieCards().isEmpty() && oldCards().size() == movieCards().size(), 120000);
        PlaylistBackgroundRefreshNotifier *refresh = playlistBackgroundRefreshProvider(*appRuntime().scope);
        QTRY_VERIFY_WITH_TIMEOUT(!refresh->isInFlight(), 120000);

        const auto switchTo = [this](const QString &id, bool toMarked) {
            QVERIFY(click(QStringLiteral("avatarButton")));
            QVERIFY(click(QStringLiteral("drawerTile_") + id));
            // From the event loop's turn after the other profile opened: the views let go of the
            // closed profile's values in that turn (queued, once every provider has started over).
            QTRY_COMPARE_WITH_TIMEOUT(activeProfileIdProvider(*appRuntime().scope)->state(), std::optional(id), 10000);
            QElapsedTimer watched;
            watched.start();
            while (watched.elapsed() < 3000) {
                QTest::qWait(20);
                QStringList closed;
                for (const auto &[name, title] : movieCards()) {
                    if (title.contains(kNewMark.trimmed(), Qt::CaseInsensitive) != toMarked)
                        closed << name + QStringLiteral(" \"") + title + u'"';
                }
                if (!closed.isEmpty()) {
                    shot(QStringLiteral("profile_switch_closed_cards"));
                    QFAIL(qPrintable(
                        QStringLiteral("the closed profile's cards after the switch: ") + closed.join(u", ")));
                }
            }
        };
        switchTo(demoId, true);
        QTRY_VERIFY_WITH_TIMEOUT(!movieCards().isEmpty(), 60000);
        QVERIFY(openAppCard(movieCards().constFirst().first, false, QStringLiteral("vodDetailDialog")));
        QTest::keyClick(window(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!find(QStringLiteral("vodDetailDialog")), 10000);
        switchTo(kidsId, false);
        QTRY_VERIFY_WITH_TIMEOUT(!refresh->isInFlight(), 120000);
    }
};

QTEST_MAIN(PlaylistChangeGuiTest)
#include "tst_gui_playlist_change.moc"
