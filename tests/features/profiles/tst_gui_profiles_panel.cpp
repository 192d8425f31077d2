// "/settings/profiles" in a real window with three profiles (the open one, one without a
// playlist, one more): the grid, the chips and the counters; deleting the open profile through
// its card and the confirmation moves "Watching" to the first remaining card.

#include "activation_fixture.h"
#include "routed_window.h"

#include "app_profile_flow_host.h"
#include "core/backend/remote_sync_service.h"
#include "core/models/credential_notifier.h"
#include "shared/theme/app_theme.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

// The playlist dialog: records for whom it opened.
class RecordingDialog final : public ProfilePlaylistDialog {
public:
    // Holds profile ids in call order. The override gives the dialog to the scope, so the test
    // reads this list through its raw pointer only before the fixture closes.
    QStringList opened;
    QCoro::Task<bool> showEditProviderDialog(std::shared_ptr<ProfileFlowHost>, ViewerProfile profile) override
    {
        // Records and ends without suspending, so a flow that awaits the dialog carries on in the
        // same turn with false, the answer for "nothing saved".
        opened.append(profile.id);
        co_return false;
    }
};

// The router and the services of the pages over the fixture, with the application's flow host.
struct ProfilePages {
    // The lambdas capture this and look up the router when they are called, so the struct must
    // stay where it was built: a copied or moved one would leave them pointing at the old object.
    // The fixture is captured by reference and has to outlive the struct.
    explicit ProfilePages(ActivationFixture &fx)
        : router(createRouter(fx.storage(), *fx.gate)),
          session(fx.scope(), [this](const QString &location) { router->go(location); }),
          services(fx.scope(), [this, &fx](QObject *page, ProfileDialogs *dialogs) {
              return std::make_shared<AppProfileFlowHost>(
                  page, router.get(), fx.scope(), [] { return QStringLiteral("en"); }, dialogs);
          })
    {
    }
    // Declared first, so it is built before the two services whose lambdas use it and destroyed
    // after them. Keep this order when adding members.
    std::unique_ptr<AppRouter> router;
    SessionPreparingServices session;
    ProfileScreenServices services;
};

class TestGuiProfilesPanel : public QObject {
    Q_OBJECT

private:
    // Answers the visible chips in the fixed order watching, playlist, noPlaylist, whatever their
    // place on screen, so expected lists must follow that order. A missing card also gives an
    // empty list; check that the card exists before reading anything into an empty answer.
    static QStringList chipsOf(RoutedWindow &ui, const QString &profileId)
    {
        QStringList labels;
        QQuickItem *card = ui.find(QStringLiteral("profileCard_") + profileId);
        if (!card)
            return labels;
        for (const QString &kind :
            {QStringLiteral("watching"), QStringLiteral("playlist"), QStringLiteral("noPlaylist")}) {
            // The search starts at the card because the chip names carry no profile id and a
            // search of the whole window could hit another card. A chip can exist while hidden,
            // hence the visibility check.
            if (QQuickItem *chip = RoutedWindow::find(card, QStringLiteral("chip_") + kind); chip && chip->isVisible())
                labels.append(kind);
        }
        return labels;
    }

private Q_SLOTS:
    // Drives the picker from an empty list to one saved profile. The fixture is signed in but no
    // profile session is confirmed and the test never calls go, so the first path it sees is the
    // router's own choice.
    void addingTheFirstProfileFromThePicker()
    {
        AppTheme::setLight(false);
        ActivationFixture fx;
        QVERIFY(fx.open());
        QVERIFY(fx.signIn());
        LocalStorage &storage = fx.storage();
        QVERIFY(runTask(storage.saveViewerProfiles({})).ok());
        // The list was written straight to storage, so the provider has to be refreshed before a
        // page reads it.
        viewerProfilesProvider(fx.scope())->refresh();
        auto *playlists = new RecordingDialog;
        fx.scope().override(kProfilePlaylistDialogKey, playlists);

        ProfilePages pages(fx);
        AppRouter *router = pages.router.get();
        SessionPreparingServices &session = pages.session;
        ProfileScreenServices &services = pages.services;
        RoutedWindow ui;
        QVERIFY2(ui.open(router, &session, &services), qPrintable(ui.error));
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));
        QCOMPARE(router->path(), QStringLiteral("/select-profile"));
        // The item may not exist on the first tries; the left side of the && keeps the null result
        // from being dereferenced.
        QTRY_VERIFY(ui.find(QStringLiteral("accountBar")) && ui.find(QStringLiteral("accountBar"))->isVisible());
        QTRY_COMPARE(ui.find(QStringLiteral("accountEmail"))->property("text").toString(), kDemoEmail);
        QVERIFY(ui.find(QStringLiteral("signOutButton"))->isVisible());
        QTest::qWait(300);
        // Only proves that an image was produced. The pixels are not compared, so a changed layout
        // does not fail here.
        QVERIFY(!ui.screenshot(QStringLiteral("profile_picker_empty")).isNull());

        QVERIFY(ui.click(QStringLiteral("addProfileCircle")));
        QTRY_VERIFY(
            ui.find(QStringLiteral("profileNameField")) && ui.find(QStringLiteral("profileNameField"))->isVisible());
        QTRY_VERIFY(ui.find(QStringLiteral("addingRing"))->isVisible());
        QQuickItem *name = ui.find(QStringLiteral("profileNameField"));
        // Key events go to the window, which passes them to the focused item; typing before the
        // field has focus would lose letters of the name.
        QTRY_VERIFY(name->hasActiveFocus());
        for (const char c : QByteArrayLiteral("Demo"))
            QTest::keyClick(ui.window, c);
        // Enter in the name field does not save.
        QTest::keyClick(ui.window, Qt::Key_Return);
        // A fixed wait, because the point is that nothing happens: a retrying check for a visible
        // field would pass at once, before a wrong save could close the editor.
        QTest::qWait(100);
        QVERIFY(name->isVisible());
        QVERIFY(ui.find(QStringLiteral("newPlaylistChoice"))->isVisible());
        // With no other profile there is no playlist to inherit, so only the new-playlist choice
        // is offered.
        QVERIFY(!ui.find(QStringLiteral("inheritChoice"))->isVisible());
        QTest::qWait(300);
        QVERIFY(!ui.screenshot(QStringLiteral("profile_editor_new")).isNull());
        QVERIFY(ui.click(QStringLiteral("editorSave")));

        QTRY_COMPARE_WITH_TIMEOUT(playlists->opened.size(), 1, 10000);
        // The test does not know the new profile's id beforehand; it takes it from the dialog's
        // record and uses it to find the circle.
        QTRY_VERIFY(ui.find(QStringLiteral("profileCircle_") + playlists->opened.first()));
        QVERIFY(!ui.find(QStringLiteral("addProfileCircle"))->isVisible());
        const QList<ViewerProfile> stored = storage.getViewerProfiles();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().name, QStringLiteral("Demo"));
        // An absent id and an empty one both count as not linked to the account.
        QVERIFY(!stored.first().remoteId.value_or(QString()).isEmpty());
        QTest::qWait(300);
        QVERIFY(!ui.screenshot(QStringLiteral("profile_picker_after_add")).isNull());
        // The view is torn down while the scope and storage behind its pages still exist; closing
        // the fixture first would leave live items over a closed scope.
        ui.root.reset();
        fx.close();
    }

    // Sets up three linked profiles through the sync service, opens the panel on them, then
    // deletes the open one with real mouse clicks.
    void deletingTheOpenProfileMovesWatching()
    {
        AppTheme::setLight(false);
        ActivationFixture fx;
        QVERIFY(fx.open());
        QVERIFY(fx.signIn());
        LocalStorage &storage = fx.storage();
        QVERIFY(runTask(storage.saveViewerProfiles({})).ok());
        OrvanelRemoteSyncService *sync = installOrvanelRemoteSyncService(fx.scope());
        QList<ViewerProfile> saved;
        // The colours are kept in 64 bits because a value such as 0xFF64B5F6 (4284790262) does not
        // fit a signed 32-bit int.
        const QList<QPair<QString, std::int64_t>> seeds {{QStringLiteral("Anna"), 0xFF64B5F6},
            {QStringLiteral("Ben"), 0xFFFFB74D}, {QStringLiteral("Chloe"), 0xFFF06292}};
        for (const auto &[name, colour] : seeds) {
            // The id is the name in lower case, so "Chloe" is found later as profileCard_chloe.
            ViewerProfile p = ActivationFixture::profile(name.toLower(), std::nullopt, false, name);
            p.accentColor = colour;
            // Numbered from the count saved so far: Anna gets a02, Ben a03, Chloe a04.
            p.emoji = QStringLiteral("a0%1").arg(saved.size() + 2);
            const auto run = runTask(sync->saveProfileToAccount(p));
            QVERIFY(run.ok());
            // Keeps the profile the service returned, not p, since the credential update below
            // works on the stored account version. The value is read only after ok() has passed.
            saved.append(*run.value);
        }
        // Anna (open) and Chloe have a playlist on the account; Ben has none.
        for (int i : {0, 2}) {
            QVERIFY(runTask(sync->updateRemoteCredentialsForProfile(saved.at(i), fx.xtreamCredential())).ok());
        }
        activeProfileIdProvider(fx.scope())->activate(QStringLiteral("anna"), storage);
        credentialProvider(fx.scope())->set(storage.getCredential(QStringLiteral("anna")));
        // The session is confirmed before the router exists. In the other test, where it is not,
        // the window comes up on /select-profile instead of the page wanted here.
        fx.gate->confirmSession();
        viewerProfilesProvider(fx.scope())->refresh();

        ProfilePages pages(fx);
        AppRouter *router = pages.router.get();
        SessionPreparingServices &session = pages.session;
        ProfileScreenServices &services = pages.services;
        router->go(QStringLiteral("/settings/profiles"));
        RoutedWindow ui;
        QVERIFY2(ui.open(router, &session, &services), qPrintable(ui.error));
        QVERIFY(QTest::qWaitForWindowExposed(ui.window));
        QCOMPARE(router->path(), QStringLiteral("/settings/profiles"));

        QTRY_VERIFY(ui.find(QStringLiteral("profileCard_chloe")));
        QVERIFY(ui.find(QStringLiteral("addProfileCard"))->isVisible());
        QCOMPARE(ui.find(QStringLiteral("counter_profiles"))->property("count").toInt(), 3);
        QCOMPARE(ui.find(QStringLiteral("counter_playlists"))->property("count").toInt(), 2);
        QCOMPARE(chipsOf(ui, QStringLiteral("anna")), (QStringList {"watching", "playlist"}));
        QCOMPARE(chipsOf(ui, QStringLiteral("ben")), QStringList {"noPlaylist"});
        QCOMPARE(chipsOf(ui, QStringLiteral("chloe")), QStringList {"playlist"});
        QTest::qWait(300);
        QVERIFY(!ui.screenshot(QStringLiteral("profiles_panel")).isNull());

        // Delete Anna from her card, confirm, and Ben (first remaining) becomes the open one.
        QQuickItem *anna = ui.find(QStringLiteral("profileCard_anna"));
        QQuickItem *remove = RoutedWindow::find(anna, QStringLiteral("actionDelete"));
        QVERIFY(remove);
        // The button is found inside Anna's card and clicked by position: its centre is mapped
        // from its own coordinates to the scene, which are the ones mouseClick takes for the
        // window.
        const QPointF centre = remove->mapToScene(QPointF(remove->width() / 2, remove->height() / 2));
        QTest::mouseClick(ui.window, Qt::LeftButton, {}, centre.toPoint());
        QTRY_VERIFY(ui.find(QStringLiteral("confirmAccept")) && ui.find(QStringLiteral("confirmAccept"))->isVisible());
        QTest::qWait(200);
        QVERIFY(ui.click(QStringLiteral("confirmAccept")));

        QTRY_VERIFY_WITH_TIMEOUT(!ui.find(QStringLiteral("profileCard_anna")), 10000);
        // Ben becomes the open profile although he has no playlist, so both chips show. The long
        // limit leaves room for the account request and the activation.
        QTRY_COMPARE_WITH_TIMEOUT(chipsOf(ui, QStringLiteral("ben")), (QStringList {"watching", "noPlaylist"}), 10000);
        QCOMPARE(chipsOf(ui, QStringLiteral("chloe")), QStringList {"playlist"});
        QCOMPARE(activeProfileIdProvider(fx.scope())->activeProfileId(), QStringLiteral("ben"));
        // The confirmed session carries over to Ben, and the path check below shows that the
        // viewer is not sent away from the panel.
        QVERIFY(fx.gate->isConfirmed());
        QCOMPARE(ui.find(QStringLiteral("counter_profiles"))->property("count").toInt(), 2);
        QCOMPARE(router->path(), QStringLiteral("/settings/profiles"));
        QTest::qWait(300);
        QVERIFY(!ui.screenshot(QStringLiteral("profiles_panel_after_delete")).isNull());

        ui.root.reset();
        fx.close();
    }
};

QTEST_MAIN(TestGuiProfilesPanel)
#include "tst_gui_profiles_panel.moc"
