// The playlist dialog in a real window against the account and Xtream stand-ins, in French:
// the demo profile's playlist is typed and saved, the account receives it, the bar follows the
// first download through its labels, the catalog lands on disk, and saving again unchanged
// closes the dialog at once.

#include "activation_fixture.h"
#include "routed_window.h"

#include "catalog_fixture_files.h"
#include "core/models/credential_notifier.h"
#include "core/refresh/playlist_background_refresh.h"
#include "core/storage/catalog_disk/catalog_disk_store.h"
#include "core/storage/catalog_disk/catalog_pass.h"
#include "l10n/app_translations.h"
#include "shared/l10n/app_l10n.h"
#include "shared/playlist/edit_provider_dialog.h"
#include "shared/theme/app_theme.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Clicks where the item is drawn: after a new frame, so the layouts have placed it.
void click(QQuickWindow *window, QQuickItem *item)
{
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    window->update();
    QVERIFY(swapped.wait(2000));
    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(item));
}

void typeInto(QQuickWindow *window, QQuickItem *field, const QString &text)
{
    QQuickItem *input = RoutedWindow::find(field, QStringLiteral("input"));
    QVERIFY(input);
    click(window, input);
    QTRY_VERIFY(input->hasActiveFocus());
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// Shows the playlist dialog for `profile` as a screen does, without waiting for it; `closed` gets
// its answer when it closes.
void showDialog(QQuickWindow *window, Scope &scope, const ViewerProfile &profile, std::optional<bool> *closed)
{
    closed->reset();
    runDetached(
        [](QQuickItem *context, Scope &scope, ViewerProfile profile, std::optional<bool> *flag) -> QCoro::Task<> {
            auto shown = showEditProviderDialogForResult(context, scope, profile);
            *flag = co_await std::move(shown);
        }(window->contentItem(), scope, profile, closed),
        QStringLiteral("test"));
}

} // namespace

class TestGuiPlaylistDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { AppTranslations::instance().install(AppLocale(QStringLiteral("en"))); }

    void savingTheDemoProfilesPlaylist()
    {
        AppTheme::setLight(false);
        AppTranslations::instance().install(AppLocale(QStringLiteral("fr")));
        ActivationFixture fx;
        QVERIFY(fx.open());
        QVERIFY(fx.signIn());
        // A slow category keeps the download under way long enough to see it.
        fx.xtream->setFault(QStringLiteral("action:get_vod_streams"), FaultSwitch::delayed(700).times(1));
        const QString id = QStringLiteral("p1");
        const ViewerProfile demo = ActivationFixture::profile(id, kDemoRemoteId, false);
        QVERIFY(runTask(fx.storage().upsertViewerProfile(demo)).ok());
        activeProfileIdProvider(fx.scope())->activate(id, fx.storage());

        std::unique_ptr<AppRouter> router(createRouter(fx.storage(), *fx.gate));
        SessionPreparingServices services(fx.scope(), [&router](const QString &location) { router->go(location); });
        RoutedWindow ui;
        QVERIFY2(ui.open(router.get(), &services), qPrintable(ui.error));
        AppL10n::followAppLanguage(*ui.engine);
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));

        std::optional<bool> closed;
        showDialog(ui.window, fx.scope(), demo, &closed);
        QQuickItem *dialog = nullptr;
        QTRY_VERIFY((dialog = ui.find(QStringLiteral("editProviderDialog"))));
        auto *host = dialog->property("host").value<_EditProviderDialogHostState *>();
        QVERIFY(host);
        QVERIFY(host->server().isEmpty()); // the account holds no playlist for it yet
        QCOMPARE(ui.find(QStringLiteral("providerDialogTitle"))->property("text").toString(),
            QStringLiteral("Modifier la playlist de Demo"));

        // The card frosts the pages it covers; a field's label sits inside it until it is used.
        QTRY_VERIFY(ui.find(QStringLiteral("providerDialogFrost"))->property("blurs").toBool());
        QQuickItem *serverField = ui.find(QStringLiteral("providerServerField"));
        QCOMPARE(RoutedWindow::find(serverField, QStringLiteral("floatingLabel"))->property("text").toString(),
            QStringLiteral("URL du serveur"));
        QVERIFY(!serverField->property("floated").toBool());
        typeInto(ui.window, serverField, fx.xtream->serverUrl());
        QVERIFY(serverField->property("floated").toBool());
        typeInto(ui.window, ui.find(QStringLiteral("providerUsernameField")), fx.xtream->username());
        typeInto(ui.window, ui.find(QStringLiteral("providerPasswordField")), fx.xtream->password());
        QCOMPARE(host->username(), fx.xtream->username());

        QStringList labels;
        QObject::connect(host, &_EditProviderDialogHostState::syncChanged, host, [&] {
            if (labels.isEmpty() || labels.last() != host->syncLabel())
                labels << host->syncLabel();
        });
        click(ui.window, ui.find(QStringLiteral("providerDialogSave")));
        QTRY_VERIFY2_WITH_TIMEOUT(fx.accountRequests("PATCH", "/profiles/" + kDemoRemoteId) == 1,
            qPrintable(QStringLiteral("saving=%1 error=%2 server=%3 password=%4 api=%5")
                           .arg(host->saving())
                           .arg(host->error(), host->server())
                           .arg(host->password().size())
                           .arg(fx.xtream->requestCount(QStringLiteral("/player_api.php")))),
            20000);
        QTRY_VERIFY_WITH_TIMEOUT(host->syncing() && host->syncProgress() > 0, 10000);
        QVERIFY(ui.find(QStringLiteral("providerSyncBar"))->isVisible());
        QTest::qWait(200);
        QVERIFY(!ui.screenshot(QStringLiteral("playlist_dialog_download")).isNull());

        QQuickItem *snacks = ui.find(QStringLiteral("snacks"));
        QTRY_COMPARE_WITH_TIMEOUT(
            snacks->property("message").toString(), QStringLiteral("Playlist mise à jour pour Demo"), 30000);
        QTRY_VERIFY(closed.has_value());
        QCOMPARE(*closed, true); // a playlist was saved
        QCOMPARE(labels.first(), QStringLiteral("Préparation…"));
        QVERIFY2(labels.contains(QStringLiteral("Chargement des films...")), qPrintable(labels.join(" | ")));
        QVERIFY2(
            labels.filter(QRegularExpression(QStringLiteral("^Chargement du direct \\d+/\\d+\\.\\.\\.$"))).size() > 0,
            qPrintable(labels.join(" | ")));

        const std::optional<CatalogDiskStore> disk = catalogDiskStoreProvider();
        QVERIFY(disk);
        for (const QString &kind : {QStringLiteral("live"), QStringLiteral("movies"), QStringLiteral("series")}) {
            QVERIFY2(QFile::exists(CatalogFixtureFiles::of(*disk, id).rawPath(kind)),
                qPrintable(CatalogFixtureFiles::of(*disk, id).rawPath(kind)));
            QVERIFY(QFile::exists(CatalogFixtureFiles::of(*disk, id).canonicalPath(kind)));
        }

        // Saving the same playlist again sends nothing and closes at once.
        const std::optional<ViewerProfile> saved = fx.storage().getViewerProfile(id);
        QVERIFY(saved && saved->remoteHasCredentials);
        showDialog(ui.window, fx.scope(), *saved, &closed);
        QTRY_VERIFY((dialog = ui.find(QStringLiteral("editProviderDialog"))) && dialog->isVisible());
        host = dialog->property("host").value<_EditProviderDialogHostState *>();
        QCOMPARE(host->username(), fx.xtream->username());
        const int checks = fx.xtream->requestCount(QStringLiteral("/player_api.php"));
        click(ui.window, ui.find(QStringLiteral("providerDialogSave")));
        QTRY_VERIFY(closed.has_value());
        QCOMPARE(*closed, false);
        QCOMPARE(fx.accountRequests("PATCH", "/profiles/" + kDemoRemoteId), 1);
        QCOMPARE(fx.xtream->requestCount(QStringLiteral("/player_api.php")), checks);
    }

    // An Xtream profile's dialog on the M3U tab shows the provider's export link: an address the
    // viewer clicks in and types lands inside the link's password. Saved from that tab, the link
    // reads as that Xtream account and is checked with the provider as the Xtream tab checks it;
    // the provider refusing keeps the stored playlist and says so in the Xtream tab's words.
    void anAddressTypedIntoTheExportLinkIsCheckedWithTheProvider()
    {
        ActivationFixture fx;
        QVERIFY(fx.open());
        QVERIFY(fx.signIn());
        const QString id = QStringLiteral("p1");
        const ViewerProfile demo = ActivationFixture::profile(id, kDemoRemoteId, true);
        const Credential starting = fx.xtreamCredential();
        QVERIFY(runTask(fx.storage().upsertViewerProfile(demo)).ok());
        activeProfileIdProvider(fx.scope())->activate(id, fx.storage());
        QVERIFY(runTask(fx.storage().saveCredential(starting, id)).ok());
        credentialProvider(fx.scope())->set(starting);
        std::unique_ptr<AppRouter> router(createRouter(fx.storage(), *fx.gate));
        SessionPreparingServices services(fx.scope(), [&router](const QString &location) { router->go(location); });
        RoutedWindow ui;
        QVERIFY2(ui.open(router.get(), &services), qPrintable(ui.error));
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));

        std::optional<bool> closed;
        showDialog(ui.window, fx.scope(), demo, &closed);
        QQuickItem *dialog = nullptr;
        QTRY_VERIFY((dialog = ui.find(QStringLiteral("editProviderDialog"))) && dialog->isVisible());
        auto *host = dialog->property("host").value<_EditProviderDialogHostState *>();
        QVERIFY(host);
        click(ui.window, ui.find(QStringLiteral("providerModeM3u")));
        QTRY_COMPARE(host->mode(), _PlaylistCredentialInputMode::m3u);
        QCOMPARE(host->m3u(), starting.m3uPlusPlaylistUrl(u"ts"));
        const QString typed = QStringLiteral("http://lists.test/tv.m3u");
        typeInto(ui.window, ui.find(QStringLiteral("providerM3uField")), typed);
        const Credential read = _readCredential(_PlaylistCredentialInputMode::m3u, {}, {}, {}, host->m3u());
        QVERIFY(!read.isM3u());
        QVERIFY2(read.password.contains(typed), qPrintable(host->m3u()));

        fx.xtream->clearLog();
        fx.xtream->setFault(QStringLiteral("/player_api.php"), FaultSwitch::withStatus(500));
        click(ui.window, ui.find(QStringLiteral("providerDialogSave")));
        QTRY_VERIFY_WITH_TIMEOUT(!host->saving() && !host->error().isEmpty(), 20000);
        QCOMPARE(host->error(), QStringLiteral("Server error: 500"));
        QCOMPARE(ui.find(QStringLiteral("providerDialogErrorText"))->property("text").toString(), host->error());
        const QList<HttpRequest> checks = fx.xtream->requests();
        QCOMPARE(checks.size(), 1);
        QCOMPARE(checks.first().path, QStringLiteral("/player_api.php"));
        QCOMPARE(checks.first().queryValue(QStringLiteral("password")), read.password);
        QTest::qWait(100);
        QVERIFY(!closed.has_value());
        QCOMPARE(fx.accountRequests("PATCH", "/profiles/" + kDemoRemoteId), 0);
        QCOMPARE(fx.storage().getCredential(id), std::optional(starting));
        QCOMPARE(credentialProvider(fx.scope())->state(), std::optional(starting));
    }

    // Escape closes the dialog as soon as it shows, before any input was clicked; while the
    // playlist is checked, neither Escape nor a click on the backdrop hides it.
    void closingByEscapeAndBackdrop()
    {
        ActivationFixture fx;
        QVERIFY(fx.open());
        QVERIFY(fx.signIn());
        const QString id = QStringLiteral("p1");
        const ViewerProfile demo = ActivationFixture::profile(id, kDemoRemoteId, false);
        QVERIFY(runTask(fx.storage().upsertViewerProfile(demo)).ok());
        activeProfileIdProvider(fx.scope())->activate(id, fx.storage());
        std::unique_ptr<AppRouter> router(createRouter(fx.storage(), *fx.gate));
        SessionPreparingServices services(fx.scope(), [&router](const QString &location) { router->go(location); });
        RoutedWindow ui;
        QVERIFY2(ui.open(router.get(), &services), qPrintable(ui.error));
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));

        std::optional<bool> closed;
        showDialog(ui.window, fx.scope(), demo, &closed);
        QQuickItem *dialog = nullptr;
        QTRY_VERIFY((dialog = ui.find(QStringLiteral("editProviderDialog"))) && dialog->isVisible());
        QSignalSpy swapped(ui.window, &QQuickWindow::frameSwapped);
        ui.window->update();
        QVERIFY(swapped.wait(2000));
        QTest::keyClick(ui.window, Qt::Key_Escape);
        QTRY_VERIFY(closed.has_value());

        // The provider answers slowly: the check is under way long enough to click. A slow
        // category keeps the download followed afterwards.
        fx.xtream->setFault(QStringLiteral("action:"), FaultSwitch::delayed(1500).times(1));
        fx.xtream->setFault(QStringLiteral("action:get_vod_streams"), FaultSwitch::delayed(4000).times(1));
        showDialog(ui.window, fx.scope(), demo, &closed);
        QTRY_VERIFY((dialog = ui.find(QStringLiteral("editProviderDialog"))) && dialog->isVisible());
        QPointer<_EditProviderDialogHostState> host = dialog->property("host").value<_EditProviderDialogHostState *>();
        typeInto(ui.window, ui.find(QStringLiteral("providerServerField")), fx.xtream->serverUrl());
        typeInto(ui.window, ui.find(QStringLiteral("providerUsernameField")), fx.xtream->username());
        typeInto(ui.window, ui.find(QStringLiteral("providerPasswordField")), fx.xtream->password());
        click(ui.window, ui.find(QStringLiteral("providerDialogSave")));
        QTRY_VERIFY(host->saving());
        QTest::mouseClick(ui.window, Qt::LeftButton, {}, QPoint(8, 8)); // the backdrop, beside the card
        QTest::keyClick(ui.window, Qt::Key_Escape);
        QTest::qWait(100);
        QVERIFY(host->saving());
        QVERIFY(host->isShown());
        QVERIFY(!closed.has_value());
        // Once the save is done the dialog follows the download; Escape closes it then, though
        // the input or button that held the keys was disabled meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(!host->saving(), 20000);
        QVERIFY2(host->error().isEmpty(), qPrintable(host->error()));
        QVERIFY(host->syncing());
        QTest::keyClick(ui.window, Qt::Key_Escape);
        QTRY_VERIFY(closed.has_value());
        QTRY_VERIFY(!playlistBackgroundRefreshProvider(fx.scope())->isInFlight());
    }
};

QTEST_MAIN(TestGuiPlaylistDialog)
#include "tst_gui_playlist_dialog.moc"
