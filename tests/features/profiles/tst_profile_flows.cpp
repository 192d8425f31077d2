// The profile flows against the account stand-in: creating (limit, save failure, sign-in,
// inherit copy or playlist dialog), editing the open profile, the playlist editor's repair,
// deletion and reset, and signing out from the picker.

#include "activation_fixture.h"
#include "sqlite_file.h"
#include "started_task.h"

#include "core/backend/backend_providers.h"
#include "core/backend/remote_sync_service.h"
#include "core/models/credential_notifier.h"
#include "core/storage/profile_data/profile_data_removal.h"
#include "features/profiles/profile_screen_services.h"
#include "features/profiles/profile_select_model.h"
#include "shared/profiles/profile_deletion.h"
#include "shared/profiles/profile_editor.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Answers the dialogs as a viewer would, and records what was asked.
class FakeDialogs final : public ProfileDialogs {
public:
    // The editor's answer: none cancels; otherwise the name typed and the mode chosen.
    std::optional<QString> typedName = QStringLiteral("Kid");
    NewProfilePlaylistMode mode = NewProfilePlaylistMode::newPlaylist;
    bool confirmAnswer = true;
    bool answerLater = false; // the editor answers on a later turn (its window went)
    int editorsShown = 0;
    std::optional<ViewerProfile> lastEdited;
    std::optional<ViewerProfile> lastSource;
    QList<ProfileConfirmRequest> confirms;

    // Unless answerLater is set, the whole answer is given without suspending. For an edited
    // profile the id and other fields are kept, only the name changes, and the mode is newPlaylist
    // whatever the test chose, since the choice applies to new profiles only.
    QCoro::Task<std::optional<ProfileEditorResult>> showProfileEditorDialog(
        std::optional<ViewerProfile> profile, std::optional<ViewerProfile> inheritSource) override
    {
        ++editorsShown;
        lastEdited = profile;
        lastSource = inheritSource;
        // The parameters are taken by value and survive the pause, but typedName and mode are read
        // after it, so this object must still exist when the flow resumes.
        if (answerLater)
            co_await yieldToEventLoop();
        if (!typedName)
            co_return std::nullopt;
        ProfileEditorResult result;
        result.profile = profile.value_or(ViewerProfile {});
        // The counter was already raised above, so the first new profile gets "new-1", the id
        // createProfile looks for.
        if (!profile)
            result.profile.id = QStringLiteral("new-%1").arg(editorsShown);
        result.profile.name = *typedName;
        result.mode = profile ? NewProfilePlaylistMode::newPlaylist : mode;
        co_return result;
    }
    QCoro::Task<bool> showConfirmDialog(ProfileConfirmRequest request) override
    {
        // Recorded before the answer, so a refused confirmation is counted too.
        confirms.append(request);
        co_return confirmAnswer;
    }
};

// The playlist dialog: records for whom it opened.
class RecordingPlaylistDialog final : public ProfilePlaylistDialog {
public:
    QStringList opened; // profile ids
    // The flag as the flow passed it at opening, in step with the ids in opened. It shows whether
    // a repair was done before the dialog, not after.
    QList<bool> openedWithPlaylistFlag;
    QCoro::Task<bool> showEditProviderDialog(std::shared_ptr<ProfileFlowHost>, ViewerProfile profile) override
    {
        opened.append(profile.id);
        openedWithPlaylistFlag.append(profile.remoteHasCredentials);
        co_return false;
    }
};

// The playlist dialog that ends on a later turn without a save, as the real one does when its
// window goes with the application.
class ClosingPlaylistDialog final : public ProfilePlaylistDialog {
public:
    QCoro::Task<bool> showEditProviderDialog(std::shared_ptr<ProfileFlowHost>, ViewerProfile) override
    {
        // Handing control back here gives the test a turn in which to close the application while
        // the flow still waits.
        co_await yieldToEventLoop();
        co_return false;
    }
};

// Where the first profile's playlist is. LocalSource has it in this device's storage,
// AccountOnlySource on the account only. LostSource is still flagged on this device as having one,
// but the account's copy has been emptied, so copying it must fail.
enum Source { NoSource, LocalSource, AccountOnlySource, LostSource };

} // namespace

class TestProfileFlows : public QObject {
    Q_OBJECT

private:
    // One fixture object serves the whole class; init opens it and cleanup closes it around each
    // row. The tests that play the application closing call close themselves, so a second close
    // from cleanup must stay harmless.
    ActivationFixture fx;
    FakeDialogs *dialogs = nullptr;
    RecordingPlaylistDialog *playlistDialog = nullptr; // owned by the scope
    std::unique_ptr<FakeDialogs> ownedDialogs;

    // Each call makes a new host over the same fake dialogs. A test that checks where the flow
    // went has to keep the pointer.
    std::shared_ptr<FakeFlowHost> host()
    {
        auto h = std::make_shared<FakeFlowHost>(fx.scope());
        h->dialogsShown = dialogs;
        return h;
    }
    // Stores the profile on the account (which links it) and answers the stored profile.
    ViewerProfile linked(const QString &id, const QString &name, bool withAccountPlaylist = false)
    {
        ViewerProfile p = ActivationFixture::profile(id, std::nullopt, false, name);
        auto saved = runTask(installOrvanelRemoteSyncService(fx.scope())->saveProfileToAccount(p));
        // A failed save hands back the profile as it was passed in, so a caller that needs the
        // link should check remoteId, as createProfile does.
        if (!saved.ok())
            return p;
        ViewerProfile out = *saved.value;
        if (withAccountPlaylist) {
            fx.account->setProfileCredentialsJson(
                kDemoEmail, *out.remoteId, fx.xtreamAccountJson(fx.xtream->serverUrl()));
            ViewerProfile::Changes changes;
            changes.remoteHasCredentials = true;
            out = out.copyWith(changes);
            runTask(fx.storage().upsertViewerProfile(out));
        }
        return out;
    }
    QString lastSnack() const { return AppSnackHost::instance().lastText(); }
    QStringList storedIds()
    {
        QStringList ids;
        for (const ViewerProfile &p : fx.storage().getViewerProfiles())
            ids.append(p.id);
        return ids;
    }

private Q_SLOTS:
    // Qt Test runs this before every data row, so each row starts with an empty profile list, new
    // dialogs and a known snack text.
    void init()
    {
        QVERIFY(fx.open());
        QVERIFY(runTask(fx.storage().saveViewerProfiles({})).ok());
        ownedDialogs = std::make_unique<FakeDialogs>();
        dialogs = ownedDialogs.get();
        playlistDialog = new RecordingPlaylistDialog;
        fx.scope().override(kProfilePlaylistDialogKey, playlistDialog);
        // The snack host is a singleton and would still hold the text of an earlier row. After
        // this, "-" means that no snack was shown, and the expected columns use it that way.
        AppSnackHost::instance().showActionSnack({QStringLiteral("-"), {}, {}, 0});
    }
    void cleanup()
    {
        // The fixture goes first: flows that end when the scope closes may still use the dialogs,
        // which must be alive until then.
        fx.close();
        ownedDialogs.reset();
    }

    void createProfile_data();
    void createProfile();
    void editProfile_data();
    void editProfile();
    void playlistEditorRepairsAnUnreadableAccountPlaylist();
    void playlistEditorLoadFailure();
    void playlistEditorEndsWithTheApplication();
    void resetEndsWithTheApplication();
    void addingEndsWithTheApplication();
    void deleteProfile_data();
    void deleteProfile();
    void resetProfile_data();
    void resetProfile();
    void signOut_data();
    void signOut();
};

// Each row gives the state before, the answers in the dialog and what must be left. The expected
// snack is matched by its beginning, so rows whose message goes on with an error detail leave that
// part out.
void TestProfileFlows::createProfile_data()
{
    QTest::addColumn<int>("existing"); // linked profiles before
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("signedInAfterDialog");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("saveFails");
    // Expected
    QTest::addColumn<int>("editors");
    QTest::addColumn<QStringList>("went");
    QTest::addColumn<QString>("snack"); // its beginning
    QTest::addColumn<int>("playlistDialogs");
    QTest::addColumn<int>("storedAfter");
    QTest::addColumn<bool>("newHasPlaylist");

    // The columns hold enums as int; createProfile casts the value back before handing it to the
    // dialogs.
    const int inherit = int(NewProfilePlaylistMode::inheritFirstProfile);
    const int fresh = int(NewProfilePlaylistMode::newPlaylist);
    const QStringList none;
    // clang-format off
    QTest::addRow("limit of 5")
        << 5 << int(NoSource) << true << fresh << false
        << 0 << none << QStringLiteral("You've reached the 5-profile limit.") << 0 << 5 << false;
    // The editor is shown once even without a session; the sign-in check comes after it and sends
    // the viewer to the connect page with nothing stored.
    QTest::addRow("signed out after the dialog")
        << 0 << int(NoSource) << false << fresh << false
        << 1 << QStringList {QStringLiteral("/orvanel-connect")} << QStringLiteral("-") << 0 << 0 << false;
    // The account save comes before the local one, so a refused request leaves the single existing
    // profile and no half-made second one.
    QTest::addRow("save failure stores nothing")
        << 1 << int(NoSource) << true << fresh << true
        << 1 << none << QStringLiteral("Could not save this profile to your OrvanelTV account: ") << 0 << 1 << false;
    QTest::addRow("no source: playlist dialog")
        << 0 << int(NoSource) << true << fresh << false
        << 1 << none << QStringLiteral("-") << 1 << 1 << false;
    QTest::addRow("inherit from a local playlist")
        << 1 << int(LocalSource) << true << inherit << false
        << 1 << none << QStringLiteral("Playlist copied from P1") << 0 << 2 << true;
    // Same outcome as the local case, but the credential has to be fetched from the account first,
    // since this device has none.
    QTest::addRow("inherit from an account playlist")
        << 1 << int(AccountOnlySource) << true << inherit << false
        << 1 << none << QStringLiteral("Playlist copied from P1") << 0 << 2 << true;
    // A source on offer is not enough: with the new-playlist mode nothing is copied and the dialog
    // opens for the new profile.
    QTest::addRow("new playlist chosen over a source")
        << 1 << int(LocalSource) << true << fresh << false
        << 1 << none << QStringLiteral("-") << 1 << 2 << false;
    // A failed copy does not undo the creation. The new profile stays (two stored), the error is
    // shown and the playlist dialog opens so that the viewer can enter one.
    QTest::addRow("failed copy opens the playlist dialog")
        << 1 << int(LostSource) << true << inherit << false
        << 1 << none << QStringLiteral("Could not copy this profile playlist: ") << 1 << 2 << false;
    // clang-format on
}

void TestProfileFlows::createProfile()
{
    QFETCH(int, existing);
    QFETCH(int, source);
    QFETCH(bool, signedInAfterDialog);
    QFETCH(int, mode);
    QFETCH(bool, saveFails);

    QVERIFY(fx.signIn());
    // Counts from 1 so that the first profile is named P1, the name in the expected snacks. Only
    // this first one is given a playlist.
    for (int i = 1; i <= existing; ++i) {
        // LostSource starts like AccountOnlySource so that the local flag is true; the account's
        // copy is emptied a few lines further down, after the flag was stored.
        const bool accountPlaylist = i == 1 && (source == AccountOnlySource || source == LostSource);
        const ViewerProfile p = linked(QStringLiteral("p%1").arg(i), QStringLiteral("P%1").arg(i), accountPlaylist);
        QVERIFY(p.remoteId);
        if (i == 1 && source == LocalSource)
            QVERIFY(runTask(fx.storage().saveCredential(fx.xtreamCredential(), p.id)).ok());
        if (i == 1 && source == LostSource)
            QVERIFY(fx.account->setProfileCredentialsJson(kDemoEmail, *p.remoteId, {}));
    }
    // The session is gone before the flow starts, not while the editor is open. What the row
    // checks is that the flow finds out only after the editor has answered.
    if (!signedInAfterDialog)
        QVERIFY(runTask(fx.storage().saveBackendSession(std::nullopt)).ok());
    // The provider keeps its own state, so the session removed from storage would still count as
    // signed in without this reload.
    if (!signedInAfterDialog)
        backendSessionProvider(fx.scope())->reloadFromStorage();
    // Scripted after the existing profiles were saved, so the fault meets the flow's own request
    // and not the setup.
    if (saveFails)
        fx.account->script(QStringLiteral("POST /profiles"), FaultSwitch::withStatus(500));
    dialogs->mode = NewProfilePlaylistMode(mode);

    auto h = host();
    QVERIFY(runTask(openProfileEditor(h, std::nullopt), 20000).ok());

    QTEST(dialogs->editorsShown, "editors");
    QTEST(h->went, "went");
    QFETCH(QString, snack);
    QVERIFY2(lastSnack().startsWith(snack), qPrintable(lastSnack()));
    QTEST(int(playlistDialog->opened.size()), "playlistDialogs");
    QTEST(int(fx.storage().getViewerProfiles().size()), "storedAfter");
    // A profile without a playlist is not offered as a source: in the save-failure row P1 exists,
    // yet no source may reach the editor. Rows where no editor was shown have nothing to compare.
    if (dialogs->editorsShown && existing > 0)
        QCOMPARE(dialogs->lastSource.has_value(), source != NoSource);

    // FakeDialogs numbers its new profiles from 1, and each row opens at most one editor on fresh
    // dialogs.
    const QString newId = QStringLiteral("new-1");
    const std::optional<ViewerProfile> created = [&]() -> std::optional<ViewerProfile> {
        for (const ViewerProfile &p : fx.storage().getViewerProfiles())
            if (p.id == newId)
                return p;
        return std::nullopt;
    }();
    QFETCH(int, storedAfter);
    // Tells from the counts whether a profile should have been made: 2 after 1 means yes, 5 after
    // 5 means no.
    if (storedAfter > existing) {
        QVERIFY(created);
        QVERIFY(!created->remoteId.value_or(QString()).isEmpty());
        QTEST(created->remoteHasCredentials, "newHasPlaylist");
        // The same column covers the flag and the stored credential, so the two must agree: an
        // inherited playlist sets both, and a profile still waiting for its playlist has neither.
        QTEST(fx.storage().getCredential(newId).has_value(), "newHasPlaylist");
        if (!playlistDialog->opened.isEmpty())
            QCOMPARE(playlistDialog->opened.first(), newId);
    } else {
        QVERIFY(!created);
    }
}

void TestProfileFlows::editProfile_data()
{
    QTest::addColumn<bool>("open");
    QTest::addRow("the open profile") << true;
    QTest::addRow("another profile") << false;
}

void TestProfileFlows::editProfile()
{
    QFETCH(bool, open);
    QVERIFY(fx.signIn());
    const ViewerProfile a = linked(QStringLiteral("a"), QStringLiteral("A"));
    const ViewerProfile b = linked(QStringLiteral("b"), QStringLiteral("B"));
    activeProfileIdProvider(fx.scope())->activate(QStringLiteral("a"), fx.storage());
    // The re-activation of an edited open profile stores it as the last active one again.
    QVERIFY(runTask(fx.storage().setLastActiveProfileId(QStringLiteral("b"))).ok());
    dialogs->typedName = QStringLiteral("Renamed");
    // Saving a and b above may have sent requests of its own; clearing the log makes the POST
    // count at the end cover only the edit.
    fx.account->clearLog();

    QVERIFY(runTask(openProfileEditor(host(), open ? a : b), 20000).ok());

    // Inheriting applies to new profiles; the editor gets no source here although another profile
    // exists.
    QVERIFY(!dialogs->lastSource);
    QCOMPARE(fx.account->profileJson(kDemoEmail, *(open ? a : b).remoteId).contains("\"Renamed\""), true);
    const QList<ViewerProfile> stored = fx.storage().getViewerProfiles();
    QCOMPARE(stored.size(), 2);
    // The edit replaces the entry in its place: a stays at index 0 and b at 1, whichever of them
    // was renamed.
    QCOMPARE(stored.at(open ? 0 : 1).name, QStringLiteral("Renamed"));
    QCOMPARE(stored.at(open ? 1 : 0).name, open ? QStringLiteral("B") : QStringLiteral("A"));
    QCOMPARE(fx.storage().getLastActiveProfileId(), open ? QStringLiteral("a") : QStringLiteral("b"));
    QVERIFY(playlistDialog->opened.isEmpty());
    // An edit must update the linked account profile. A POST to /profiles would mean that a second
    // one was created.
    QCOMPARE(fx.accountRequests("POST", QStringLiteral("/profiles")), 0);
}

void TestProfileFlows::playlistEditorRepairsAnUnreadableAccountPlaylist()
{
    QVERIFY(fx.signIn());
    const ViewerProfile p = linked(QStringLiteral("a"), QStringLiteral("A"), true);
    // Replaces the readable playlist that linked() stored with one whose server address has no
    // host, while the local flag still says that a playlist exists.
    QVERIFY(fx.account->setProfileCredentialsJson(kDemoEmail, *p.remoteId, fx.xtreamAccountJson("http://")));
    activeProfileIdProvider(fx.scope())->activate(p.id, fx.storage());
    // The open profile gets a live credential so that its removal by the repair can be seen below.
    credentialProvider(fx.scope())->set(fx.xtreamCredential());

    QVERIFY(runTask(openProfilePlaylistEditor(host(), p), 20000).ok());

    QCOMPARE(playlistDialog->opened, QStringList {p.id});
    // p still carries the flag as true, so false here shows that the flow handed the repaired
    // profile to the dialog and not the one it was given.
    QCOMPARE(playlistDialog->openedWithPlaylistFlag, QList<bool> {false});
    QVERIFY(!fx.storage().getViewerProfiles().first().remoteHasCredentials);
    // The profile is the open one, so the credential in use must be dropped as well as the stored
    // flag.
    QVERIFY(!credentialProvider(fx.scope())->state());
    QCOMPARE(lastSnack(), QStringLiteral("-"));
}

// The application closes while a profile's playlist dialog is open: the dialog ends after the
// scope and its storage went, and the flow stops there.
void TestProfileFlows::playlistEditorEndsWithTheApplication()
{
    // Takes the place of the recording dialog from init, which would finish at once and leave no
    // moment to close in between.
    fx.scope().override(kProfilePlaylistDialogKey, new ClosingPlaylistDialog);
    StartedTask<void> editing(
        openProfilePlaylistEditor(host(), ActivationFixture::profile(QStringLiteral("a"), std::nullopt, false)));
    // Makes sure the flow is really waiting in the dialog; a flow that had already ended would
    // pass the rest without testing anything.
    QVERIFY(!editing.finished());
    fx.close();
    QTRY_VERIFY(editing.finished());
    // The flow has to stop by returning normally. An exception out of it would show up here as a
    // failed result.
    QVERIFY2(editing.result().ok(), qPrintable(editing.result().errorText()));
}

void TestProfileFlows::playlistEditorLoadFailure()
{
    QVERIFY(fx.signIn());
    const ViewerProfile p = linked(QStringLiteral("a"), QStringLiteral("A"), true);
    // Only the request for this profile's credentials fails, and only from here on; the setup
    // above has already gone through.
    fx.account->script(
        QStringLiteral("GET /profiles/") + *p.remoteId + QStringLiteral("/credentials"), FaultSwitch::withStatus(503));

    QVERIFY(runTask(openProfilePlaylistEditor(host(), p), 20000).ok());

    QVERIFY(playlistDialog->opened.isEmpty());
    QVERIFY2(lastSnack().startsWith(QStringLiteral("Could not load this profile playlist: ")), qPrintable(lastSnack()));
    // A server error does not tell whether the playlist exists, so the flag must stay and no
    // dialog may open. This is the difference from the unreadable playlist, where the flag is
    // cleared.
    QVERIFY(fx.storage().getViewerProfiles().first().remoteHasCredentials);
}

void TestProfileFlows::deleteProfile_data()
{
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("active");
    QTest::addColumn<int>("listed"); // linked profiles a, b, c (in order) kept listed
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("accountFails");
    QTest::addColumn<bool>("alreadyGone");
    // Expected
    QTest::addColumn<QStringList>("storedAfter");
    QTest::addColumn<QString>("activeAfter");
    QTest::addColumn<bool>("confirmedAfter");
    QTest::addColumn<bool>("credentialAfter");
    QTest::addColumn<int>("deletes"); // DELETE requests
    QTest::addColumn<QString>("snack");

    const QString a = QStringLiteral("a");
    const QString b = QStringLiteral("b");
    const QString c = QStringLiteral("c");
    const QString none = QStringLiteral("-");
    // clang-format off
    QTest::addRow("cancelled")
        << b << a << 3 << true << false << false << false
        << QStringList {a, b, c} << a << true << true << 0 << none;
    // One DELETE goes out and is refused, and the local list is untouched. The account is asked
    // first, so that a profile cannot vanish here while it lives on there.
    QTest::addRow("account failure removes nothing")
        << b << a << 3 << true << true << true << false
        << QStringList {a, b, c} << a << true << true << 1
        << QStringLiteral("Could not delete this profile from your OrvanelTV account: ");
    QTest::addRow("another profile")
        << b << a << 3 << true << true << false << false
        << QStringList {a, c} << a << true << true << 1 << none;
    // b is the first one left and takes over. Its credential can only come from the account, where
    // linked() put the playlist, so this row also covers loading it.
    QTest::addRow("active with others left")
        << a << a << 3 << true << true << false << false
        << QStringList {b, c} << b << true << true << 1 << none;
    // With nobody left to switch to, everything ends: no open profile, no confirmed session and no
    // credential.
    QTest::addRow("active and last")
        << a << a << 1 << true << true << false << false
        << QStringList {} << QString() << false << false << 1 << none;
    // The profile is missing from this device but not from the account, so the DELETE must still
    // be sent.
    QTest::addRow("already gone")
        << b << a << 3 << true << true << false << true
        << QStringList {a, c} << a << true << true << 1 << none;
    // Without a session the profile is removed locally, no request is made and no error is shown.
    QTest::addRow("no session: this device only")
        << b << a << 3 << false << true << false << false
        << QStringList {a, c} << a << true << true << 0 << none;
    // clang-format on
}

void TestProfileFlows::deleteProfile()
{
    QFETCH(QString, deleted);
    QFETCH(QString, active);
    QFETCH(int, listed);
    QFETCH(bool, signedIn);
    QFETCH(bool, confirm);
    QFETCH(bool, accountFails);
    QFETCH(bool, alreadyGone);

    QVERIFY(fx.signIn());
    QList<ViewerProfile> profiles;
    for (int i = 0; i < listed; ++i) {
        // Turns the index into an id: 0 gives "a", 2 gives "c". The upper-case letter serves as
        // the name.
        const QString id = QString(QChar(u'a' + i));
        // b has its playlist on the account, so the activation of b loads it.
        profiles.append(linked(id, id.toUpper(), id == QStringLiteral("b")));
    }
    LocalStorage &storage = fx.storage();
    // Only a gets a credential on this device. It is the open profile in every row, so a
    // credential is in use before the deletion.
    QVERIFY(runTask(storage.saveCredential(fx.xtreamCredential(), QStringLiteral("a"))).ok());
    activeProfileIdProvider(fx.scope())->activate(active, storage);
    credentialProvider(fx.scope())->set(storage.getCredential(active));
    fx.gate->confirmSession();
    // Done after the setup, because linking the profiles to the account needs the session.
    if (!signedIn) {
        QVERIFY(runTask(storage.saveBackendSession(std::nullopt)).ok());
        backendSessionProvider(fx.scope())->reloadFromStorage();
    }
    // The result is dereferenced without a check, so a row must delete a profile among those
    // listed. The copy keeps its remoteId even when the profile is removed from storage below.
    const ViewerProfile target
        = *std::find_if(profiles.begin(), profiles.end(), [&](const ViewerProfile &p) { return p.id == deleted; });
    if (accountFails)
        fx.account->script(QStringLiteral("DELETE /profiles/") + *target.remoteId, FaultSwitch::withStatus(500));
    // Removes it from this device behind the flow's back; target still describes it, as a page
    // showing an older list would.
    if (alreadyGone)
        QVERIFY(runTask(ProfileDataRemoval(storage).removeViewerProfile(deleted)).ok());
    dialogs->confirmAnswer = confirm;
    fx.account->clearLog();

    auto h = host();
    QVERIFY(runTask(confirmDeleteProfile(h, target), 20000).ok());

    // Exactly one question in each row, also for a profile that is already gone.
    QCOMPARE(dialogs->confirms.size(), 1);
    QCOMPARE(dialogs->confirms.first().title, QStringLiteral("Delete this profile?"));
    QCOMPARE(dialogs->confirms.first().confirmLabel, QStringLiteral("Delete"));
    QTEST(storedIds(), "storedAfter");
    QTEST(activeProfileIdProvider(fx.scope())->activeProfileId(), "activeAfter");
    QTEST(fx.gate->isConfirmed(), "confirmedAfter");
    QTEST(credentialProvider(fx.scope())->state().has_value(), "credentialAfter");
    QTEST(fx.accountRequests("DELETE", QStringLiteral("/profiles/") + *target.remoteId), "deletes");
    QFETCH(QString, snack);
    QVERIFY2(lastSnack().startsWith(snack), qPrintable(lastSnack()));
    // The page stays: the activation of the next profile does not go home.
    QVERIFY(h->went.isEmpty());
}

// Preferences are sent only for the active profile. In the failing row the favorites request is
// refused, after which no preferences request follows and the profile is marked dirty.
void TestProfileFlows::resetProfile_data()
{
    QTest::addColumn<bool>("ofActive");
    QTest::addColumn<bool>("accountFails");
    QTest::addColumn<int>("preferencePuts");
    QTest::addColumn<bool>("dirty");
    QTest::addRow("the active profile") << true << false << 1 << false;
    QTest::addRow("another profile") << false << false << 0 << false;
    QTest::addRow("account failing") << true << true << 0 << true;
}

void TestProfileFlows::resetProfile()
{
    QFETCH(bool, ofActive);
    QFETCH(bool, accountFails);

    QVERIFY(fx.signIn());
    const ViewerProfile a = linked(QStringLiteral("a"), QStringLiteral("Anna"));
    const ViewerProfile b = linked(QStringLiteral("b"), QStringLiteral("Ben"));
    LocalStorage &storage = fx.storage();
    activeProfileIdProvider(fx.scope())->activate(QStringLiteral("a"), storage);
    const ViewerProfile target = ofActive ? a : b;
    const QString favorites = QStringLiteral("/profiles/") + *target.remoteId + QStringLiteral("/favorites");
    if (accountFails)
        fx.account->script(QStringLiteral("PUT ") + favorites, FaultSwitch::withStatus(500));
    fx.account->clearLog();

    QVERIFY(runTask(confirmClearProfileData(host(), target), 20000).ok());

    // Refers into the dialogs' list, which stays valid only as long as no further confirmation is
    // recorded.
    const ProfileConfirmRequest &asked = dialogs->confirms.first();
    QCOMPARE(asked.title, QStringLiteral("Reset profile?"));
    QCOMPARE(asked.body,
        QStringLiteral("Watch history, favorites and preferences for ") + target.name
            + QStringLiteral(" will be reset. This cannot be undone."));
    QCOMPARE(asked.confirmLabel, QStringLiteral("Clear"));
    // One request in each row, the failing one included, so the flow does not repeat a refused PUT
    // by itself.
    QCOMPARE(fx.accountRequests("PUT", favorites), 1);
    QTEST(fx.accountRequests("PUT", QStringLiteral("/profiles/") + *target.remoteId + QStringLiteral("/preferences")),
        "preferencePuts");
    QTEST(storage.getDirtyRemoteProfileIds().contains(target.id), "dirty");
    // The message is the same when the account refused the lists: the viewer is told of the reset
    // on this device, and the failure shows only in the dirty ids.
    QCOMPARE(lastSnack(), QStringLiteral("History, favorites and preferences reset"));
}

// The application closes while a profile reset sends the emptied lists to the account: the
// request ends with the scope and its storage, and the flow stops there.
void TestProfileFlows::resetEndsWithTheApplication()
{
    QVERIFY(fx.signIn());
    const ViewerProfile a = linked(QStringLiteral("a"), QStringLiteral("Anna"));
    activeProfileIdProvider(fx.scope())->activate(a.id, fx.storage());
    const QString favorites = QStringLiteral("/profiles/") + *a.remoteId + QStringLiteral("/favorites");
    // The delay keeps the answer back long enough for the fixture to close while the request is
    // under way.
    fx.account->script(QStringLiteral("PUT ") + favorites, FaultSwitch::delayed(3000));
    StartedTask<void> resetting(confirmClearProfileData(host(), a));
    // Waits until the request has reached the account. Closing earlier would end the flow before
    // the step this test is about.
    QTRY_COMPARE(fx.accountRequests("PUT", favorites), 1);
    fx.close();
    QTRY_VERIFY(resetting.finished());
    QVERIFY2(resetting.result().ok(), qPrintable(resetting.result().errorText()));
}

// The application closes while the profile editor is open over the profile selection: the editor
// answers after the page, the scope and its storage went, and adding stops there.
void TestProfileFlows::addingEndsWithTheApplication()
{
    // No name means that the editor is cancelled, so once it answers the flow has nothing to save.
    dialogs->typedName.reset();
    dialogs->answerLater = true;
    // Ignores the page and the dialogs it is given and uses the fakes, so the editor does not
    // depend on the page that is about to go.
    ProfileScreenServices services(fx.scope(), [&](QObject *, ProfileDialogs *) {
        auto h = std::make_shared<FakeFlowHost>(fx.scope());
        h->dialogsShown = dialogs;
        return h;
    });
    auto model = std::make_unique<ProfileSelectModel>();
    model->setServices(&services);
    model->addProfile();
    // Already true when addProfile returns: the flow runs up to the editor's pause in the same
    // turn, so the steps below fall inside the wait.
    QCOMPARE(dialogs->editorsShown, 1);
    // Page first, then the scope, the order in which they go when the application closes.
    model.reset();
    fx.close();
    // Turns the event loop so that the late answer arrives. Nothing is compared afterwards; the
    // test fails if the resumed flow touches something that was destroyed.
    QTest::qWait(50);
}

void TestProfileFlows::signOut_data()
{
    QTest::addColumn<bool>("storageFails");
    QTest::addRow("success") << false;
    QTest::addRow("failure") << true;
}

void TestProfileFlows::signOut()
{
    QFETCH(bool, storageFails);
    QVERIFY(fx.signIn());
    const ViewerProfile a = linked(QStringLiteral("a"), QStringLiteral("A"));
    activeProfileIdProvider(fx.scope())->activate(a.id, fx.storage());
    fx.gate->confirmSession();
    if (storageFails) {
        // Makes the storage fail for real: the trigger aborts a delete from this table with an
        // error. SQLite runs it per row, so it fires only if there is a row to delete. It is added
        // after the setup so that the earlier writes are not affected.
        execOnFile(QDir(*LocalStorage::applicationSupportPath())
                       .filePath(LocalStorage::kBoxFolderName + QStringLiteral("/boxes.sqlite")),
            "CREATE TRIGGER refuse BEFORE DELETE ON box_app_preferences BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
    }

    // Declared before the services and the model, so it outlives the factory that writes to it by
    // reference.
    std::shared_ptr<FakeFlowHost> lastHost;
    ProfileScreenServices services(fx.scope(), [&](QObject *, ProfileDialogs *) {
        lastHost = std::make_shared<FakeFlowHost>(fx.scope());
        return lastHost;
    });
    ProfileSelectModel model;
    model.setServices(&services);
    // Must exist before logout. It counts every message, so a size of 1 also shows that the second
    // press did not start another sign-out.
    QSignalSpy plain(&AppSnackHost::instance(), &AppSnackHost::messageRequested);
    model.logout();
    // The sign-out may already be over when logout returns; a second press would then be a new
    // attempt and not the repeated one meant here.
    if (model.loggingOut())
        model.logout(); // a second press while signing out does nothing

    QTRY_VERIFY(lastHost);
    if (storageFails) {
        QTRY_COMPARE(plain.size(), 1);
        QVERIFY2(plain.first().at(0).toString().startsWith(QStringLiteral("Error: ")),
            qPrintable(plain.first().at(0).toString()));
        // After a failure the flag is released, so the viewer can try again from the same page.
        QVERIFY(!model.loggingOut());
        QVERIFY(lastHost->went.isEmpty());
    } else {
        QVERIFY(model.loggingOut());
        QTRY_COMPARE(lastHost->went, QStringList {QStringLiteral("/orvanel-connect")});
        QCOMPARE(plain.size(), 1);
        QCOMPARE(plain.first().at(0).toString(), QStringLiteral("Signed out of OrvanelTV account"));
        // Still set after the move to the connect page: on success the flag is not released, and
        // the picker takes no further press while it goes away.
        QVERIFY(model.loggingOut());
        QVERIFY(!fx.storage().getBackendSession());
        QVERIFY(!backendSessionProvider(fx.scope())->isSignedIn());
        QVERIFY(!credentialProvider(fx.scope())->state());
    }
    // Both ways the profile session and the open profile were already ended.
    QVERIFY(!fx.gate->isConfirmed());
    QVERIFY(!activeProfileIdProvider(fx.scope())->state());
}

QTEST_MAIN(TestProfileFlows)
#include "tst_profile_flows.moc"
