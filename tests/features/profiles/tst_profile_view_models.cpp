// The profile pages' view models without a window: the editor dialog's result, the panel's
// layout, counters, accent and chips, and the picker's add circle.

#include "activation_fixture.h"

#include "features/profiles/profile_editor_dialog_model.h"
#include "features/profiles/profile_screen_services.h"
#include "features/profiles/profile_select_model.h"
#include "features/profiles/profiles_management_model.h"
#include "features/profiles/viewer_profile_list_model.h"

#include "core/models/credential_notifier.h"
#include "core/storage/profile_data/profile_data_removal.h"
#include "l10n/app_translations.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Takes the fixture's base profile, passes the upper-cased id as its last argument ("a" gives
// "A"), then sets the accent. The colour is 64 bits wide because an opaque ARGB value such as
// 0xFF123456 does not fit a signed 32-bit integer as a positive number.
ViewerProfile profile(const QString &id, std::optional<QString> remoteId, bool hasPlaylist, std::int64_t color)
{
    ViewerProfile p = ActivationFixture::profile(id, std::move(remoteId), hasPlaylist, id.toUpper());
    p.accentColor = color;
    return p;
}

// A fresh store holds the first profile made at start-up; these tests start without it.
bool clearProfiles(LocalStorage &storage)
{
    for (const ViewerProfile &p : storage.getViewerProfiles()) {
        // Each removal runs to its end before the next one starts, and the first failure ends the
        // loop with false, so a caller's QVERIFY stops the test instead of going on with leftover
        // profiles.
        if (!runTask(ProfileDataRemoval(storage).removeViewerProfile(p.id)).ok())
            return false;
    }
    // The store is read again, so true means it really is empty and not merely that each removal
    // reported success.
    return storage.getViewerProfiles().isEmpty();
}

// Services whose hosts are fake hosts showing the page's own dialogs.
std::unique_ptr<ProfileScreenServices> fakeServices(Scope &scope)
{
    // The lambda keeps the scope by reference, so the scope has to outlive the returned services
    // and every host they ask for.
    return std::make_unique<ProfileScreenServices>(scope, [&scope](QObject *, ProfileDialogs *dialogs) {
        auto host = std::make_shared<FakeFlowHost>(scope);
        // The host shows the dialogs object handed in by the page, which is why
        // pickerSecondAddIsIgnored can reach the open editor through model->dialogs().
        host->dialogsShown = dialogs;
        return host;
    });
}

} // namespace

Q_DECLARE_METATYPE(std::optional<QString>)

class TestProfileViewModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs each slot with the one of the same name ending in _data and runs it once per
    // row; a slot without such a partner, like inheritNeedsASource, runs once.
    void editorResult_data();
    void editorResult();
    void inheritNeedsASource();
    void gridLayout_data();
    void gridLayout();
    void narrowPanel_data();
    void narrowPanel();
    void chips_data();
    void chips();
    void panelHeader_data();
    void panelHeader();
    void playlistShownWherever_data();
    void playlistShownWherever();
    void counterLabels_data();
    void counterLabels();
    void pickerAddCircleOnlyWhenEmpty_data();
    void pickerAddCircleOnlyWhenEmpty();
    void pickerSecondAddIsIgnored();
};

void TestProfileViewModels::editorResult_data()
{
    // Each row streams one value per column in this order. The first four columns are inputs, the
    // rest expectations; "name" and "mode" go unread in rows that are not saved, because
    // editorResult returns before them.
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("withSource");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("chosenMode"); // -1: left as opened
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("sectionHasInherit");

    const int inherit = ProfileEditorDialogModel::InheritFirstProfile;
    const int fresh = ProfileEditorDialogModel::NewPlaylist;
    QTest::addRow("empty name") << false << false << QString() << -1 << false << QString() << fresh << false;
    // Tab, no-break space and U+FEFF must all count as blank. QString::trimmed() does not strip
    // U+FEFF, so trimming with it alone would leave a one-character name and this row would be
    // saved.
    QTest::addRow("blank name") << false << false << QStringLiteral(" \t\u00a0\ufeff ") << -1 << false << QString()
                                << fresh << false;
    QTest::addRow("trimmed name") << false << false << QStringLiteral("  Anna \t") << -1 << true
                                  << QStringLiteral("Anna") << fresh << false;
    QTest::addRow("new without source") << false << false << QStringLiteral("Kid") << -1 << true
                                        << QStringLiteral("Kid") << fresh << false;
    // With a source and no choice made, the dialog opens on inheriting, so the untouched mode ends
    // up in the result.
    QTest::addRow("new with source keeps inherit first")
        << false << true << QStringLiteral("Kid") << -1 << true << QStringLiteral("Kid") << inherit << true;
    QTest::addRow("new with source, new playlist chosen")
        << false << true << QStringLiteral("Kid") << fresh << true << QStringLiteral("Kid") << fresh << true;
    // A source is passed here too, yet an edited profile gets no inherit option and its result
    // reports the new-playlist mode.
    QTest::addRow("edit") << true << true << QStringLiteral("Renamed") << -1 << true << QStringLiteral("Renamed")
                          << fresh << false;
}

void TestProfileViewModels::editorResult()
{
    QFETCH(bool, editing);
    QFETCH(bool, withSource);
    QFETCH(QString, typed);
    QFETCH(int, chosenMode);

    ViewerProfile edited = profile(QStringLiteral("p1"), QStringLiteral("remote-1"), true, 0xFF123456);
    // Neither this emoji nor the colour 0xFF123456 is among the dialog's choices, so both selected
    // indexes are expected to be -1 while the values themselves must survive the edit.
    edited.emoji = QStringLiteral("🦊");
    const ViewerProfile source = profile(QStringLiteral("src"), QStringLiteral("remote-2"), true, 0xFFE57373);
    ProfileEditorDialogModel model(
        editing ? std::optional(edited) : std::nullopt, withSource ? std::optional(source) : std::nullopt);
    // A fixed generator makes the id of a created profile predictable; the editing rows show that
    // it is not applied to an existing one.
    model.setIdGenerator([] { return QStringLiteral("new-id"); });

    // Opened values: the edited profile's, else "a01" on the default purple.
    QCOMPARE(model.emoji(), editing ? QStringLiteral("🦊") : QStringLiteral("a01"));
    QCOMPARE(model.accentColor(), editing ? 0xFF123456 : 0xFF7E57C2);
    QCOMPARE(model.selectedAvatarIndex(), editing ? -1 : 0);
    QCOMPARE(model.selectedColorIndex(), editing ? -1 : 0);
    QTEST(model.hasInheritSource(), "sectionHasInherit");

    model.setName(typed);
    // -1 skips the setter, so those rows test the mode the dialog picked by itself.
    if (chosenMode >= 0)
        model.setPlaylistModeValue(chosenMode);
    // The spy starts just before submit(), so its count covers only what submitting emits.
    QSignalSpy closed(&model, &ProfileEditorDialogModel::closed);
    QTEST(model.submit(), "saved");
    // A refused submit must leave the dialog open: no result and no closed signal. An accepted one
    // emits the signal exactly once.
    QCOMPARE(closed.size(), model.result() ? 1 : 0);
    if (!model.result())
        return;

    const ProfileEditorResult &result = *model.result();
    QTEST(result.profile.name, "name");
    // Folds the result's enum into the 0 and 1 that the data rows take from InheritFirstProfile
    // and NewPlaylist, so those two constants must keep these values for the comparison to hold.
    QTEST(int(result.mode == NewProfilePlaylistMode::inheritFirstProfile ? 0 : 1), "mode");
    // Editing keeps the id, the link and an unknown colour and avatar; creating makes a new one.
    QCOMPARE(result.profile.id, editing ? QStringLiteral("p1") : QStringLiteral("new-id"));
    QCOMPARE(result.profile.remoteId, editing ? std::optional<QString>(QStringLiteral("remote-1")) : std::nullopt);
    // The edited profile was built with a playlist, so the flag has to come through the edit; a
    // created profile starts without it.
    QCOMPARE(result.profile.remoteHasCredentials, editing);
    QCOMPARE(result.profile.accentColor, editing ? 0xFF123456 : 0xFF7E57C2);
    QCOMPARE(result.profile.emoji, editing ? QStringLiteral("🦊") : QStringLiteral("a01"));
}

void TestProfileViewModels::inheritNeedsASource()
{
    ProfileEditorDialogModel model(std::nullopt, std::nullopt);
    // Without a source the request to inherit is ignored and the mode stays on a new playlist, so
    // no result can ask to copy from a profile that does not exist.
    model.setPlaylistModeValue(ProfileEditorDialogModel::InheritFirstProfile);
    QCOMPARE(model.playlistMode(), NewProfilePlaylistMode::newPlaylist);
    // Picks the last entry of each list: colour index 9 of ten, and "a12", which sits at
    // zero-based index 11 of twelve avatars.
    model.chooseColor(9);
    model.setEmoji(QStringLiteral("a12"));
    QCOMPARE(model.accentColor(), 0xFF90A4AE);
    QCOMPARE(model.selectedColorIndex(), 9);
    QCOMPARE(model.selectedAvatarIndex(), 11);
    QCOMPARE(ProfileEditorDialogModel::avatarIdList().size(), 12);
    QCOMPARE(ProfileEditorDialogModel::accentColors().size(), 10);
}

void TestProfileViewModels::gridLayout_data()
{
    QTest::addColumn<qreal>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<qreal>("cellWidth");

    // The widths sit on both sides of the breakpoints: two columns start at 720 and three at 1080.
    // Just below 720 the single cell takes the full width.
    QTest::addRow("719") << 719.0 << 1 << 719.0;
    // Columns are 14 apart, so the cell is (720 - 14) / 2 = 353; at 1079 the same sum gives 532.5.
    QTest::addRow("720") << 720.0 << 2 << 353.0;
    QTest::addRow("1079") << 1079.0 << 2 << 532.5;
    // Three columns have two gaps, hence 28. The result is not a whole number, so it is written as
    // a formula; at 1180 it is (1180 - 28) / 3 = 384.
    QTest::addRow("1080") << 1080.0 << 3 << (1080.0 - 28) / 3;
    QTest::addRow("1180") << 1180.0 << 3 << 384.0;
}

void TestProfileViewModels::gridLayout()
{
    QFETCH(qreal, width);
    ProfilesManagementModel model;
    model.setGridWidth(width);
    QTEST(model.columns(), "columns");
    QTEST(model.cellWidth(), "cellWidth");
}

void TestProfileViewModels::narrowPanel_data()
{
    QTest::addColumn<qreal>("width");
    QTest::addColumn<bool>("narrow");
    // The limit itself counts as wide: the panel is narrow only below 680.
    QTest::addRow("679") << 679.0 << true;
    QTest::addRow("680") << 680.0 << false;
}

void TestProfileViewModels::narrowPanel()
{
    QFETCH(qreal, width);
    ProfilesManagementModel model;
    model.setPanelWidth(width);
    QTEST(model.narrow(), "narrow");
}

void TestProfileViewModels::chips_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("hasPlaylist");
    QTest::addColumn<QStringList>("chips");
    // The chips are untranslated keys and their order matters: "watching" comes first, followed by
    // exactly one of "playlist" and "noPlaylist".
    QTest::addRow("active with playlist") << true << true << QStringList {"watching", "playlist"};
    QTest::addRow("active without playlist") << true << false << QStringList {"watching", "noPlaylist"};
    QTest::addRow("other with playlist") << false << true << QStringList {"playlist"};
    QTest::addRow("other without playlist") << false << false << QStringList {"noPlaylist"};
}

void TestProfileViewModels::chips()
{
    QFETCH(bool, active);
    QFETCH(bool, hasPlaylist);
    QTEST(profileStatusChips(active, hasPlaylist), "chips");
}

void TestProfileViewModels::panelHeader_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("active");
    QTest::addColumn<int>("profileCount");
    QTest::addColumn<int>("playlistCount");
    QTest::addColumn<QColor>("accent");
    QTest::addColumn<QString>("watching"); // the card with the "watching" chip

    // The fallback accent, expected both when no profile is active and when the active one is not
    // listed.
    const QColor purple = QColor::fromRgba(0xFF7E57C2);
    // Stored: a (linked, playlist, red), b (linked, none, blue), c (not linked, playlist, green).
    QTest::addRow("no profile active") << false << QString() << 3 << 2 << purple << QString();
    // Both counters cover the whole list, not just the active profile: three profiles, of which a
    // and c have a playlist.
    QTest::addRow("active listed") << false << QStringLiteral("b") << 3 << 2 << QColor::fromRgba(0xFF64B5F6)
                                   << QStringLiteral("b");
    // Signing in drops c, which has no remote id, and its playlist leaves the counter with it: two
    // profiles, one playlist.
    QTest::addRow("signed in hides the unlinked one")
        << true << QStringLiteral("a") << 2 << 1 << QColor::fromRgba(0xFFE57373) << QStringLiteral("a");
    // The hidden profile stays active, but the header must not take its green and no card may
    // carry the "watching" chip.
    QTest::addRow("signed in, active hidden") << true << QStringLiteral("c") << 2 << 1 << purple << QString();
}

void TestProfileViewModels::panelHeader()
{
    QFETCH(bool, signedIn);
    QFETCH(QString, active);

    ActivationFixture fx;
    QVERIFY(fx.open());
    if (signedIn)
        QVERIFY(fx.signIn());
    LocalStorage &storage = fx.storage();
    QVERIFY(clearProfiles(storage));
    // Only c lacks a remote id, and only b lacks a playlist; the expected counts in the data rows
    // rest on this.
    for (const ViewerProfile &p : {profile(QStringLiteral("a"), QStringLiteral("ra"), true, 0xFFE57373),
             profile(QStringLiteral("b"), QStringLiteral("rb"), false, 0xFF64B5F6),
             profile(QStringLiteral("c"), std::nullopt, true, 0xFF81C784)})
        QVERIFY(runTask(storage.upsertViewerProfile(p)).ok());
    if (!active.isEmpty())
        activeProfileIdProvider(fx.scope())->activate(active, storage);
    // The profiles were written straight to storage, so the provider is told to read them again
    // before the model is connected.
    viewerProfilesProvider(fx.scope())->refresh();

    // Declared before the model so that it is destroyed after it; the model is given only a raw
    // pointer.
    auto services = fakeServices(fx.scope());
    ProfilesManagementModel model;
    // Attached while the list is still empty, so the tester also checks the row changes made as
    // the profiles arrive and fails the test on a broken model contract.
    QAbstractItemModelTester tester(model.profiles());
    model.setServices(services.get());
    // The list may fill after setServices returns. Every data row expects at least two profiles,
    // so a count above zero shows that it has arrived.
    QTRY_VERIFY(model.profileCount() > 0);
    QTEST(model.profileCount(), "profileCount");
    QTEST(model.playlistCount(), "playlistCount");
    QTEST(model.headerAccent(), "accent");

    // Stays empty when no card has the chip, which is what the rows without a visible active
    // profile expect.
    QString watching;
    ViewerProfileListModel *list = model.profiles();
    for (int row = 0; row < list->rowCount(); ++row) {
        const QModelIndex index = list->index(row);
        if (list->data(index, int(ViewerProfileListModel::Role::Chips)).toStringList().contains("watching"))
            watching = list->data(index, int(ViewerProfileListModel::Role::ProfileId)).toString();
    }
    QTEST(watching, "watching");
    fx.close();
}

void TestProfileViewModels::playlistShownWherever_data()
{
    QTest::addColumn<bool>("accountFlag");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("inUse");
    QTest::addColumn<bool>("shown");
    // The three sources are tried one at a time: any single one is enough to show the playlist,
    // and "noPlaylist" needs all of them to be absent.
    QTest::addRow("none") << false << false << false << false;
    QTest::addRow("the account's flag") << true << false << false << true;
    // Entered on this device: the account's flag may not have caught up yet.
    QTest::addRow("stored on this device") << false << true << false << true;
    QTest::addRow("in use by the open profile") << false << false << true << true;
}

void TestProfileViewModels::playlistShownWherever()
{
    QFETCH(bool, accountFlag);
    QFETCH(bool, stored);
    QFETCH(bool, inUse);
    QFETCH(bool, shown);
    ActivationFixture fx;
    QVERIFY(fx.open());
    LocalStorage &storage = fx.storage();
    QVERIFY(clearProfiles(storage));
    const ViewerProfile a = profile(QStringLiteral("a"), QStringLiteral("ra"), accountFlag, 0xFFE57373);
    QVERIFY(runTask(storage.upsertViewerProfile(a)).ok());
    // Saved under the profile's own id while its account flag stays false, so the stored
    // credential alone has to turn the chip on.
    if (stored)
        QVERIFY(runTask(storage.saveCredential(fx.xtreamCredential(), a.id)).ok());
    activeProfileIdProvider(fx.scope())->activate(a.id, storage);
    viewerProfilesProvider(fx.scope())->refresh();

    auto services = fakeServices(fx.scope());
    ProfilesManagementModel model;
    QAbstractItemModelTester tester(model.profiles());
    model.setServices(services.get());
    // Waiting for the card first makes sure that the credential set below reaches a panel that is
    // already filled.
    QTRY_COMPARE(model.profileCount(), 1);
    // The playlist put in use after the panel opened shows too.
    if (inUse)
        credentialProvider(fx.scope())->set(fx.xtreamCredential());
    ViewerProfileListModel *list = model.profiles();
    // Read without waiting, so the model has to update its chips before set() returns.
    QCOMPARE(list->data(list->index(0), int(ViewerProfileListModel::Role::Chips)).toStringList(),
        QStringList({QStringLiteral("watching"), shown ? QStringLiteral("playlist") : QStringLiteral("noPlaylist")}));
    // The counter must follow the same rule as the chip, or header and card would disagree.
    QCOMPARE(model.playlistCount(), shown ? 1 : 0);
    fx.close();
}

void TestProfileViewModels::counterLabels_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("profiles");
    QTest::addColumn<QString>("playlists");
    // English uses the plural for 0. The labels hold only the words, without the number.
    QTest::addRow("en 0") << "en" << 0 << "Profiles"
                          << "Playlists configured";
    QTest::addRow("en 1") << "en" << 1 << "Profile"
                          << "Playlist configured";
    QTest::addRow("en 2") << "en" << 2 << "Profiles"
                          << "Playlists configured";
    // French counts 0 and 1 in the singular.
    QTest::addRow("fr 0") << "fr" << 0 << "Profil"
                          << "Playlist configurée";
    QTest::addRow("fr 1") << "fr" << 1 << "Profil"
                          << "Playlist configurée";
    QTest::addRow("fr 2") << "fr" << 2 << "Profils"
                          << "Playlists configurées";
    QTest::addRow("es 1") << "es" << 1 << "Perfil"
                          << "Lista configurada";
    QTest::addRow("es 5") << "es" << 5 << "Perfiles"
                          << "Listas configuradas";
}

void TestProfileViewModels::counterLabels()
{
    QFETCH(QString, language);
    QFETCH(int, count);
    AppTranslations::instance().install(AppLocale(language));
    // The translations are shared by the whole process, so both labels are copied and English is
    // put back before any check. A failing QTEST returns at once and would otherwise leave the
    // other language on for later tests.
    const QString profiles = ProfilesManagementModel::profilesCounterLabel(count);
    const QString playlists = ProfilesManagementModel::playlistsCounterLabel(count);
    AppTranslations::instance().install(AppLocale(QStringLiteral("en")));
    QTEST(profiles, "profiles");
    QTEST(playlists, "playlists");
}

void TestProfileViewModels::pickerAddCircleOnlyWhenEmpty_data()
{
    QTest::addColumn<int>("profiles");
    QTest::addColumn<bool>("addCircle");
    QTest::addRow("none") << 0 << true;
    QTest::addRow("one") << 1 << false;
    QTest::addRow("five") << 5 << false;
}

void TestProfileViewModels::pickerAddCircleOnlyWhenEmpty()
{
    QFETCH(int, profiles);
    ActivationFixture fx;
    QVERIFY(fx.open());
    QVERIFY(clearProfiles(fx.storage()));
    for (int i = 0; i < profiles; ++i) {
        const QString id = QStringLiteral("p%1").arg(i);
        // The id doubles as the remote id, so these profiles are linked, and none of them has a
        // playlist.
        QVERIFY(runTask(fx.storage().upsertViewerProfile(profile(id, id, false, 0xFF7E57C2))).ok());
    }
    viewerProfilesProvider(fx.scope())->refresh();
    auto services = fakeServices(fx.scope());
    ProfileSelectModel model;
    model.setServices(services.get());
    QTRY_COMPARE(model.profileCount(), profiles);
    // A single profile is enough to hide the circle.
    QTEST(model.showAddCircle(), "addCircle");
    fx.close();
}

void TestProfileViewModels::pickerSecondAddIsIgnored()
{
    ActivationFixture fx;
    QVERIFY(fx.open());
    // The account bar and e-mail checked below belong to this signed-in account.
    QVERIFY(fx.signIn());
    auto services = fakeServices(fx.scope());
    auto model = std::make_unique<ProfileSelectModel>();
    model->setServices(services.get());
    QVERIFY(model->showAddCircle());
    QVERIFY(model->showAccountBar());
    QCOMPARE(model->accountEmail(), kDemoEmail);

    model->addProfile();
    // The flag must be up as soon as addProfile() returns, before the editor exists; the editor
    // itself may come later and is waited for.
    QVERIFY(model->addingProfile());
    QTRY_VERIFY(model->dialogs()->editor() != nullptr);
    ProfileEditorDialogModel *first = model->dialogs()->editor();
    model->addProfile();
    // Keeps the event loop running for a moment, so a second editor started by mistake would have
    // time to replace the first. Comparing at once could pass too early.
    QTest::qWait(50);
    QCOMPARE(model->dialogs()->editor(), first);

    // Cancelling ends the editor and enables the add circle again.
    first->cancel();
    // The add flow winds down after cancel() returns, so the flag is polled; once it drops, the
    // editor must be gone as well.
    QTRY_VERIFY(!model->addingProfile());
    QVERIFY(model->dialogs()->editor() == nullptr);
    QVERIFY(model->showAddCircle());
    fx.close();
}

// The moc output is included below because the Q_OBJECT class is defined in this .cpp and not in a
// header.
QTEST_MAIN(TestProfileViewModels)
#include "tst_profile_view_models.moc"
