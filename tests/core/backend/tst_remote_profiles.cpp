/*
 * Checks how profiles and playlists travel between the account and local storage. A test stores
 * local profiles or credentials, scripts the account's reply where it needs a special one, runs an
 * operation of f.sync to its end, and compares the result with what is stored and, where traffic
 * matters, with the requests sent. The link between both sides is remoteId, and many cases turn on
 * whether a profile has one. Set-up can send requests too, so tests that compare exchanges clear
 * the log just before the operation or filter it.
 */
#include "account_sync_fixture.h"
#include "log_capture.h"

#include "core/storage/catalog_cache/catalog_generation.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/local_storage.h"

#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

// Colour of local profiles that hydration should match. It differs from 0xff7e57c2, the colour
// expected when neither side gives one, so a kept local colour can be told from the default. The
// type is qint64 because the value does not fit a signed 32-bit integer.
constexpr qint64 kMatchColor = 0xff112233;

// Two credentials made here differ in the password alone, which lets a test change just that part.
// The port is a field of its own, while the account's form carries it inside the URL.
Credential xtream(const QString &password)
{
    Credential c;
    c.serverUrl = QStringLiteral("http://prov.test");
    c.port = 8080;
    c.username = QStringLiteral("u");
    c.password = password;
    return c;
}

QByteArray accountXtream(const QByteArray &url, const QByteArray &password)
{
    return "{\"kind\":\"xtream\",\"xtream_url\":\"" + url + "\",\"xtream_username\":\"u\",\"xtream_password\":\""
        + password + "\"}";
}

} // namespace

class RemoteProfilesTest : public QObject {
    Q_OBJECT

private:
    AccountSyncFixture f;

    // Runs one hydration to its end. A failure gives an empty list and a warning with the reason,
    // so a caller's size check fails and the output tells why.
    QList<ViewerProfile> hydrate()
    {
        auto result = runTask(f.sync->hydrateRemoteProfiles());
        if (!result.ok())
            qWarning() << "hydration failed:" << result.errorText();
        return result.ok() ? *result.value : QList<ViewerProfile>();
    }
    // Answers GET /profiles with the given JSON array. There is no times() limit, because a test
    // may hydrate twice and needs the same list both times.
    void scriptProfiles(const QByteArray &list)
    {
        f.account->script("GET /profiles", FaultSwitch::withStatus(200, list));
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(f.open());
        // Tests start signed in; those about a missing session sign out themselves.
        QVERIFY(f.signIn());
    }
    void cleanup() { f.close(); }

    // Two account profiles and three local ones, one linked: the list follows the account, the
    // linked profile keeps its local id, the other takes the account's id, the unlinked ones
    // leave the list (their data stays), and a last-active id that is gone is cleared.
    void hydrationFollowsTheAccount_data()
    {
        QTest::addColumn<QString>("lastActive");
        QTest::addColumn<QString>("lastActiveAfter");
        QTest::addRow("last active kept") << "l1"
                                          << "l1";
        QTest::addRow("last active gone") << "l2"
                                          << "";
    }
    void hydrationFollowsTheAccount()
    {
        QFETCH(QString, lastActive);
        QFETCH(QString, lastActiveAfter);
        // The account's id of the new profile. No local profile is linked to it, so the same id is
        // expected below both as remoteId and as local id.
        const QString kids = f.createAccountProfile("Kids");
        ViewerProfile linked = AccountSyncFixture::profile("l1", kDemoProfile, "Old name");
        // Colour, avatar and name all differ from the account's, so the comparisons below show
        // that the account's values replace those of a linked profile.
        linked.accentColor = kMatchColor;
        linked.emoji = "a05";
        QVERIFY(f.store(linked));
        QVERIFY(f.store(AccountSyncFixture::profile("l2", std::nullopt, "Unlinked")));
        QVERIFY(f.store(AccountSyncFixture::profile("l3", std::nullopt, "Other")));
        // Gives l2 some data before hydration takes it off the list; the last check finds it again
        // as "vod_4".
        QVERIFY(runTask(f.favorites("l2").addFavorite(TitleIdentity {std::nullopt, TitleKind::movie, 4})).ok());
        QVERIFY(runTask(f.storage().setLastActiveProfileId(lastActive)).ok());

        const QList<ViewerProfile> profiles = hydrate();
        QCOMPARE(profiles.size(), 2);
        QCOMPARE(profiles[0].id, QStringLiteral("l1"));
        QCOMPARE(profiles[0].name, QStringLiteral("Demo"));
        QCOMPARE(profiles[0].accentColor, Q_INT64_C(0xff7e57c2));
        QCOMPARE(profiles[0].emoji, QStringLiteral("a01"));
        QCOMPARE(profiles[0].remoteId, std::optional<QString>(kDemoProfile));
        QCOMPARE(profiles[1].id, kids);
        QCOMPARE(profiles[1].name, QStringLiteral("Kids"));
        QCOMPARE(profiles[1].accentColor, Q_INT64_C(0xff00ff00));
        QCOMPARE(profiles[1].emoji, QStringLiteral("a03"));
        QCOMPARE(profiles[1].remoteId, std::optional<QString>(kids));
        // The returned list must also be the stored one, in the same order.
        QCOMPARE(f.storage().getViewerProfiles(), profiles);
        // value_or() makes a missing id and an empty one equal, so either counts as cleared.
        QCOMPARE(f.storage().getLastActiveProfileId().value_or(QString()), lastActiveAfter);
        QCOMPARE(f.favorites("l2").allFavorites(), QStringList {"vod_4"});
    }

    // Name, colour and avatar of an account profile, with and without a local match
    // (colour 0xff112233, avatar "a07").
    void hydrationReadsNameColourAndAvatar_data()
    {
        QTest::addColumn<QByteArray>("account");
        QTest::addColumn<bool>("match");
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("color");
        QTest::addColumn<QString>("emoji");
        const QByteArray id = "\"id\":\"acc-1\"";
        // The cut counts UTF-16 units: "abcdefghijkl" keeps its first eight. The colour is
        // 0xff00ff00 in decimal, since JSON has no hexadecimal numbers.
        QTest::addRow("twelve-character avatar cut to eight")
            << "{" + id + ",\"name\":\"Ann\",\"avatar\":\"abcdefghijkl\",\"accent_color\":4278255360}" << true << "Ann"
            << Q_INT64_C(4278255360) << "abcdefgh";
        // Seven letters put the two surrogates at units 8 and 9. Cutting at eight would leave half
        // a character, so the cut moves back to seven. With no accent_color in the reply, the
        // matched profile's colour stays.
        QTest::addRow("emoji across the cut backs off")
            << "{" + id + ",\"name\":\"Ann\",\"avatar\":\"abcdefg\\ud83d\\ude00\"}" << true << "Ann" << kMatchColor
            << "abcdefg";
        // Six letters put the pair at units 7 and 8, so it fits whole and only the "x" goes.
        QTest::addRow("emoji ending at the cut kept")
            << "{" + id + ",\"name\":\"Ann\",\"avatar\":\"abcdef\\ud83d\\ude00x\"}" << false << "Ann"
            << Q_INT64_C(0xff7e57c2) << QString::fromUtf16(u"abcdef\U0001F600");
        QTest::addRow("avatar trimmed") << "{" + id + ",\"name\":\"Ann\",\"avatar\":\"  a09 \"}" << true << "Ann"
                                        << kMatchColor << "a09";
        // An avatar that is empty after trimming counts as not given, so the local "a07" stays.
        // Without a match the fallback is "a01", as in the row for all blanks.
        QTest::addRow("blank avatar keeps the local one")
            << "{" + id + ",\"name\":\"Ann\",\"avatar\":\"   \"}" << true << "Ann" << kMatchColor << "a07";
        QTest::addRow("name trimmed") << "{" + id + ",\"name\":\"  Ann \\t\",\"avatar\":null}" << true << "Ann"
                                      << kMatchColor << "a07";
        // The name is blank although it holds a no-break space (U+00A0), so trimming must cover
        // that too. The fallback is "Profile" and not the matched profile's "Local": unlike colour
        // and avatar, the name is not taken from the local side. The colour 1 is used as it is,
        // with no alpha added.
        QTest::addRow("blank name") << "{" + id + ",\"name\":\" \\u00a0 \",\"accent_color\":1}" << true << "Profile"
                                    << Q_INT64_C(1) << "a07";
        // An accent_color of null acts like a missing one.
        QTest::addRow("all blanks without match")
            << "{" + id + ",\"name\":\"  \",\"avatar\":\"  \",\"accent_color\":null}" << false << "Profile"
            << Q_INT64_C(0xff7e57c2) << "a01";
        QTest::addRow("empty") << "{" + id + "}" << false << "Profile" << Q_INT64_C(0xff7e57c2) << "a01";
    }
    void hydrationReadsNameColourAndAvatar()
    {
        QFETCH(QByteArray, account);
        QFETCH(bool, match);
        QFETCH(QString, name);
        QFETCH(qint64, color);
        QFETCH(QString, emoji);
        if (match) {
            // The match goes by remoteId "acc-1", the id used in each row. The local id "m1"
            // differs from it, so the id check below shows which of the two was kept.
            ViewerProfile local = AccountSyncFixture::profile("m1", QStringLiteral("acc-1"), "Local");
            local.accentColor = kMatchColor;
            local.emoji = "a07";
            QVERIFY(f.store(local));
        }
        scriptProfiles("[" + account + "]");
        const QList<ViewerProfile> profiles = hydrate();
        QCOMPARE(profiles.size(), 1);
        QCOMPARE(profiles[0].id, match ? QStringLiteral("m1") : QStringLiteral("acc-1"));
        QCOMPARE(profiles[0].name, name);
        QCOMPARE(profiles[0].accentColor, color);
        QCOMPARE(profiles[0].emoji, emoji);
    }

    // An account id that may not name keys and files gets a new local id; the link keeps the
    // account's id, so the next hydration finds the same local profile.
    void unsafeAccountIdGetsNewLocalId_data()
    {
        QTest::addColumn<QString>("accountId");
        QTest::addRow("path") << "../escape";
        QTest::addRow("blank inside") << "a b";
        QTest::addRow("too long") << QString(65, QLatin1Char('x'));
        QTest::addRow("key separator") << "a|b";
    }
    void unsafeAccountIdGetsNewLocalId()
    {
        QFETCH(QString, accountId);
        // The id is placed in the JSON unescaped, so a new row must not contain a quote or a
        // backslash.
        scriptProfiles("[{\"id\":\"" + accountId.toUtf8() + "\",\"name\":\"N\"}]");
        const QList<ViewerProfile> first = hydrate();
        QCOMPARE(first.size(), 1);
        QVERIFY(first[0].id != accountId);
        // The replacement must itself pass the check for profile ids, as it will name keys and
        // files in place of the refused one.
        QVERIFY(isValidProfileId(first[0].id));
        QCOMPARE(first[0].remoteId, std::optional<QString>(accountId));
        // Reads the same scripted list again. The profile is found through its remoteId; if it
        // were not, each hydration would hand out another local id and data stored under the
        // former one would no longer be reached.
        const QList<ViewerProfile> second = hydrate();
        QCOMPARE(second.size(), 1);
        QCOMPARE(second[0].id, first[0].id);
    }

    // A local profile stands for one account profile only.
    void hydrationNeverSharesLocalIds()
    {
        QVERIFY(f.store(AccountSyncFixture::profile("p1", QStringLiteral("r1"))));
        // Account profile "p1" has no linked local profile and would take its own id as local id,
        // but "p1" already belongs to the profile linked to "r1". It must get another id, or two
        // profiles would share one set of stored data.
        scriptProfiles("[{\"id\":\"r1\",\"name\":\"A\"},{\"id\":\"p1\",\"name\":\"B\"}]");
        const QList<ViewerProfile> profiles = hydrate();
        QCOMPARE(profiles.size(), 2);
        QCOMPARE(profiles[0].id, QStringLiteral("p1"));
        QVERIFY(profiles[1].id != QStringLiteral("p1"));
        QCOMPARE(profiles[1].remoteId, std::optional<QString>("p1"));
    }

    void hydrationWithoutSessionAnswersTheStoredList()
    {
        QVERIFY(f.signOut());
        QVERIFY(f.store(AccountSyncFixture::profile("l1")));
        // Drops what the set-up sent, so the empty list below speaks of the hydration alone.
        f.account->clearLog();
        QCOMPARE(hydrate(), f.storage().getViewerProfiles());
        QCOMPARE(f.exchanges(), QStringList());
    }

    // The refusals of the account operations, with their exact texts.
    void refusals_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("session");
        QTest::addColumn<QString>("message");
        const QString signIn = QStringLiteral("Sign in to your OrvanelTV account first");
        QTest::addRow("save without session") << "save" << false << signIn;
        QTest::addRow("add playlist without session") << "update" << false << signIn;
        QTest::addRow("remove playlist without session") << "remove" << false << signIn;
        QTest::addRow("add playlist to unlinked profile")
            << "update" << true << "Save this profile to your OrvanelTV account before adding a playlist";
        QTest::addRow("remove playlist of unlinked profile")
            << "remove" << true << "Save this profile to your OrvanelTV account before removing its playlist";
    }
    void refusals()
    {
        QFETCH(QString, operation);
        QFETCH(bool, session);
        QFETCH(QString, message);
        if (!session)
            QVERIFY(f.signOut());
        // With a session, the missing link is the only reason left to refuse. Without one, both
        // reasons apply, and the expected sign-in message shows that the session is checked before
        // the link.
        const ViewerProfile unlinked = AccountSyncFixture::profile("u1");
        f.account->clearLog();
        TaskResult<void> result;
        if (operation == QLatin1String("save")) {
            // Saving yields a profile while the other two yield nothing, so the outcome is copied
            // into a TaskResult<void> and the checks below serve all three.
            const auto saved = runTask(f.sync->saveProfileToAccount(unlinked));
            result.finished = saved.finished;
            result.error = saved.error;
        } else if (operation == QLatin1String("update")) {
            result = runTask(f.sync->updateRemoteCredentialsForProfile(unlinked, xtream("p")));
        } else {
            result = runTask(f.sync->removeRemoteCredentialsForProfile(unlinked));
        }
        // The task must have ended with an error; one that merely never finished would not count
        // as a refusal.
        QVERIFY(result.finished && result.error);
        QVERIFY_THROWS_EXCEPTION(BackendApiException, result.rethrow());
        QCOMPARE(result.errorText(), message);
        // The refusal comes before any request is sent.
        QCOMPARE(f.exchanges(), QStringList());
    }

    // An unlinked profile is created on the account, a linked one updated; the local colour
    // stays.
    void saveProfileCreatesThenUpdates()
    {
        // The blanks around "Kids" must be gone after the save. The profile was not stored
        // beforehand, so the save also creates the local entry that is read back below.
        ViewerProfile local = AccountSyncFixture::profile("n1", std::nullopt, " Kids ");
        local.emoji = "a04";
        local.accentColor = 0xff010203;
        auto created = runTask(f.sync->saveProfileToAccount(local));
        QVERIFY2(created.ok(), qPrintable(created.errorText()));
        const QString remoteId = created.value->remoteId.value_or(QString());
        QVERIFY(!remoteId.isEmpty());
        QCOMPARE(created.value->name, QStringLiteral("Kids"));
        QCOMPARE(created.value->emoji, QStringLiteral("a04"));
        QCOMPARE(created.value->accentColor, Q_INT64_C(0xff010203));
        QCOMPARE(f.storage().getViewerProfile("n1"), created.value);

        // Starts from the returned profile and not from local, since the returned one carries the
        // remoteId that turns the second save into a PATCH.
        ViewerProfile renamed = *created.value;
        renamed.name = "Teens";
        auto updated = runTask(f.sync->saveProfileToAccount(renamed));
        QVERIFY(updated.ok());
        QCOMPARE(f.requestsOf("PATCH", "/profiles/" + remoteId), 1);
        QCOMPARE(f.storage().getViewerProfile("n1")->name, QStringLiteral("Teens"));
        QVERIFY(f.account->profileJson(kDemoEmail, remoteId).contains("\"name\":\"Teens\""));
    }

    void deleteRemoteProfileOnlyForLinkedProfiles()
    {
        const QString other = f.createAccountProfile("Other");
        // An unlinked profile has nothing on the account, so the call succeeds and sends nothing.
        // For the linked one the DELETE path holds the remoteId, not the local id "l1".
        QVERIFY(runTask(f.sync->deleteRemoteProfile(AccountSyncFixture::profile("u1"))).ok());
        QVERIFY(runTask(f.sync->deleteRemoteProfile(AccountSyncFixture::profile("l1", other))).ok());
        QCOMPARE(f.exchanges().filter("DELETE"), QStringList {"DELETE /profiles/" + other});
        QVERIFY(f.account->profileJson(kDemoEmail, other).isEmpty());
    }

    // A playlist stored on the account comes back as the same credential.
    void playlistRoundTripsThroughTheAccount()
    {
        const ViewerProfile linked = AccountSyncFixture::profile("l1", kDemoProfile);
        QVERIFY(f.store(linked));
        QVERIFY(runTask(f.sync->updateRemoteCredentialsForProfile(linked, xtream("p"))).ok());
        QVERIFY(f.storage().getViewerProfile("l1")->remoteHasCredentials);
        QCOMPARE(f.storage().getCredential("l1"), std::optional<Credential>(xtream("p")));

        // Removes the local copy, so the credential found at the end can only have come from the
        // account.
        QVERIFY(runTask(f.storage().deleteCredential("l1")).ok());
        // Reads the profile from storage again, because the update set remoteHasCredentials there
        // while linked still holds the value from before.
        auto loaded = runTask(f.sync->loadRemoteCredentials(*f.storage().getViewerProfile("l1")));
        QVERIFY(loaded.ok());
        QCOMPARE(*loaded.value, std::optional<Credential>(xtream("p")));
        QCOMPARE(f.storage().getCredential("l1"), std::optional<Credential>(xtream("p")));
    }

    // Removing the account's playlist clears the local one, also when the reply has no body.
    void removePlaylistClearsTheLocalOne_data()
    {
        QTest::addColumn<bool>("emptyReply");
        QTest::addColumn<QString>("name");
        // A profile reply brings the account's name "Demo" with it. An empty reply has nothing to
        // read, so the name stays "Local", but flag and credential must be cleared all the same.
        QTest::addRow("profile reply") << false << "Demo";
        QTest::addRow("empty reply") << true << "Local";
    }
    void removePlaylistClearsTheLocalOne()
    {
        QFETCH(bool, emptyReply);
        QFETCH(QString, name);
        ViewerProfile linked = AccountSyncFixture::profile("l1", kDemoProfile, "Local");
        // Flag and credential are both set beforehand, so that their clearing can be seen.
        linked.remoteHasCredentials = true;
        QVERIFY(f.store(linked));
        QVERIFY(runTask(f.storage().saveCredential(xtream("p"), QStringLiteral("l1"))).ok());
        if (emptyReply)
            f.account->script("PATCH /profiles/demo-profile", FaultSwitch::blank());
        QVERIFY(runTask(f.sync->removeRemoteCredentialsForProfile(linked)).ok());
        const ViewerProfile stored = *f.storage().getViewerProfile("l1");
        QVERIFY(!stored.remoteHasCredentials);
        QCOMPARE(stored.name, name);
        QCOMPARE(f.storage().getCredential("l1"), std::nullopt);
    }

    // Each linked profile's local playlist against the account's; the open profile is "p1".
    // A second linked profile "p2" follows and is always brought in line.
    void reconcile_data()
    {
        QTest::addColumn<bool>("accountHasPlaylist");
        QTest::addColumn<QString>("local"); // none, or the local password
        QTest::addColumn<QByteArray>("accountReply");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<QString>("localAfter"); // none, or the password stored afterwards
        QTest::addColumn<QString>("logged");
        const QByteArray same = accountXtream("http://prov.test:8080", "p");
        QTest::addRow("same fingerprint untouched") << true << "p" << same << false << false << "p" << QString();
        // Server, port and user agree and only the password differs, "old" against "p", so the
        // comparison must include the password.
        QTest::addRow("password-only change counts") << true << "old" << same << true << false << "p" << QString();
        QTest::addRow("no local playlist counts") << true << "none" << same << true << false << "p" << QString();
        // A removal is reported through activePlaylistRemoved alone; activeCredentialChanged stays
        // false.
        QTest::addRow("account without playlist deletes the local one")
            << false << "p" << QByteArray() << false << true << "none" << QString();
        QTest::addRow("account without playlist, none local")
            << false << "none" << QByteArray() << false << false << "none" << QString();
        // The blank in the host makes the URL invalid. The profile then keeps its local playlist
        // "p", and the log line shows the URL with both query values masked.
        QTest::addRow("bad URL logged scrubbed and skipped")
            << true << "p" << accountXtream("http://bad host/get.php?username=alice&password=s3cret", "s3cret") << false
            << false << "p"
            << "[Sync] reconcile credentials failed for p1: Invalid Xtream URL: "
               "http://bad host/get.php?username=***&password=***";
    }
    void reconcile()
    {
        QFETCH(bool, accountHasPlaylist);
        QFETCH(QString, local);
        QFETCH(QByteArray, accountReply);
        QFETCH(bool, changed);
        QFETCH(bool, removed);
        QFETCH(QString, localAfter);
        QFETCH(QString, logged);
        ViewerProfile p1 = AccountSyncFixture::profile("p1", kDemoProfile);
        // Rows with false script no reply for p1, so what happens to its local playlist rests on
        // this flag.
        p1.remoteHasCredentials = accountHasPlaylist;
        QVERIFY(f.store(p1));
        if (local != QLatin1String("none"))
            QVERIFY(runTask(f.storage().saveCredential(xtream(local), QStringLiteral("p1"))).ok());
        if (!accountReply.isEmpty())
            f.account->script("GET /profiles/demo-profile/credentials", FaultSwitch::withStatus(200, accountReply));
        const QString other = f.createAccountProfile("Other");
        ViewerProfile p2 = AccountSyncFixture::profile("p2", other);
        p2.remoteHasCredentials = true;
        QVERIFY(f.store(p2));
        // Sent through the client and not through f.sync, so the playlist is on the account but
        // not yet in local storage. Finding it under "p2" at the end shows that reconcile fetched
        // it, and in the bad URL row that the failure of p1 did not end the run.
        QVERIFY(runTask(f.client->updateProfile(other, std::nullopt, std::nullopt, std::nullopt, xtream("two"))).ok());
        f.storage().setActiveProfileScope(QStringLiteral("p1"));

        LogCapture log({"orvanel.sync"});
        auto result = runTask(f.sync->reconcileAllProfileCredentials(QStringLiteral("p1")));
        QVERIFY2(result.ok(), qPrintable(result.errorText()));
        QCOMPARE(result.value->activeCredentialChanged, changed);
        QCOMPARE(result.value->activePlaylistRemoved, removed);
        // The result carries the open profile's credential whenever it was read from the account,
        // even if nothing changed: the row with the same fingerprint expects changed false and
        // still the credential with "p". A removed playlist or an invalid URL leaves it empty.
        const bool fetched = accountHasPlaylist && logged.isEmpty();
        QCOMPARE(result.value->activeCredential, fetched ? std::optional<Credential>(xtream("p")) : std::nullopt);
        QCOMPARE(f.storage().getCredential("p1"),
            localAfter == QLatin1String("none") ? std::nullopt : std::optional<Credential>(xtream(localAfter)));
        PlaylistState playlists(f.storage());
        // The cache is marked for a changed playlist only. Deleting the local one, with changed
        // false, leaves it unmarked.
        QCOMPARE(playlists.isPlaylistCacheInvalidated(QStringLiteral("p1")), changed);
        QCOMPARE(f.storage().getCredential("p2"), std::optional<Credential>(xtream("two")));

        QCOMPARE(log.lines(), logged.isEmpty() ? QStringList() : QStringList {logged});
        for (const QString &line : log.lines()) {
            QVERIFY(!line.contains("s3cret"));
            QVERIFY(!line.contains("alice"));
        }
    }

    // The account's playlist differs from the one the profile's catalog was built for: taking it
    // in marks the catalog replaced, also on an install that recorded no generation for it
    // (upgraded from before generations were recorded), so the old catalog is never read as the
    // new playlist's until a scheduled refresh. "adopted": a refresh recorded the generation of
    // the catalog under the playlist "old"; "local": the playlist stored beforehand.
    void aPlaylistChangedElsewhereMarksTheCatalogReplaced_data()
    {
        QTest::addColumn<QString>("way"); // "load" or "reconcile"
        QTest::addColumn<bool>("adopted");
        QTest::addColumn<QString>("local"); // none, or the local password
        QTest::addColumn<bool>("replaced");
        QTest::addRow("loaded, another playlist, no generation recorded") << "load" << false << "old" << true;
        QTest::addRow("loaded, another playlist, its generation recorded") << "load" << true << "old" << true;
        QTest::addRow("loaded, the same playlist") << "load" << false << "p" << false;
        // With no stored playlist and no recorded generation there is nothing the arriving
        // playlist could replace.
        QTest::addRow("loaded, none stored and no catalog") << "load" << false << "none" << false;
        // The old credential is gone, but the generation recorded under "old" still shows that the
        // catalog belongs to another playlist.
        QTest::addRow("loaded, none stored, the catalog built for another") << "load" << true << "none" << true;
        // Both sides hold "p", so comparing credentials finds no change. Only the generation
        // recorded under "old" reveals that the catalog is not that of "p".
        QTest::addRow("reconciled, stored already, the catalog built for another")
            << "reconcile" << true << "p" << true;
    }
    void aPlaylistChangedElsewhereMarksTheCatalogReplaced()
    {
        QFETCH(QString, way);
        QFETCH(bool, adopted);
        QFETCH(QString, local);
        QFETCH(bool, replaced);
        const QString id = QStringLiteral("l1");
        ViewerProfile linked = AccountSyncFixture::profile("l1", kDemoProfile);
        linked.remoteHasCredentials = true;
        QVERIFY(f.store(linked));
        f.storage().setActiveProfileScope(id);
        if (adopted) {
            // The credential must be stored before the refresh time is set, because the generation
            // recorded then is that of the playlist in storage. It is deleted again afterwards, so
            // that the column "local" alone decides what is stored when the sync runs.
            QVERIFY(runTask(f.storage().saveCredential(xtream("old"), id)).ok());
            QVERIFY(runTask(
                PlaylistState(f.storage()).setPlaylistLastSuccessfulRefreshAt(QDateTime::currentDateTimeUtc(), id))
                        .ok());
            // Guards the set-up: with no generation recorded, the adopted rows would repeat the
            // others without notice.
            QVERIFY(PlaylistState(f.storage()).getAdoptedCatalogGeneration(id));
            QVERIFY(runTask(f.storage().deleteCredential(id)).ok());
        }
        // Stored without the mark, as a sync of an earlier version did.
        if (local != QLatin1String("none"))
            QVERIFY(runTask(f.storage().saveCredential(xtream(local), id)).ok());
        f.account->script("GET /profiles/demo-profile/credentials",
            FaultSwitch::withStatus(200, accountXtream("http://prov.test:8080", "p")));

        if (way == u"load") {
            auto loaded = runTask(f.sync->loadRemoteCredentials(linked));
            QVERIFY2(loaded.ok(), qPrintable(loaded.errorText()));
        } else {
            auto result = runTask(f.sync->reconcileAllProfileCredentials(id));
            QVERIFY2(result.ok(), qPrintable(result.errorText()));
            // The reconcile row stores the account's own playlist beforehand, so the mark checked
            // below cannot come from a changed credential.
            QVERIFY(!result.value->activeCredentialChanged);
        }
        QCOMPARE(f.storage().getCredential(id), std::optional<Credential>(xtream("p")));
        PlaylistState playlists(f.storage());
        QCOMPARE(playlists.isPlaylistCacheInvalidated(id), replaced);
        // A marked catalog must not be read, and an unmarked one may be. The row with no catalog
        // at all expects it to count as readable.
        QCOMPARE(profileCatalogReadable(f.storage(), id), !replaced);
    }

    void reconcileWithoutSessionDoesNothing()
    {
        QVERIFY(f.signOut());
        // The profile is linked, so the missing session is the only thing that keeps reconcile
        // from asking the account.
        QVERIFY(f.store(AccountSyncFixture::profile("p1", kDemoProfile)));
        f.account->clearLog();
        auto result = runTask(f.sync->reconcileAllProfileCredentials(QStringLiteral("p1")));
        QVERIFY(result.ok());
        QVERIFY(!result.value->activeCredentialChanged && !result.value->activePlaylistRemoved);
        QCOMPARE(result.value->activeCredential, std::nullopt);
        QCOMPARE(f.exchanges(), QStringList());
    }

    // Clearing a profile's data empties both sides; only the open profile uploads its
    // preferences (the cleared genre affinity).
    void clearProfileData_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addRow("open profile") << true;
        QTest::addRow("another profile") << false;
    }
    void clearProfileData()
    {
        QFETCH(bool, open);
        QVERIFY(f.store(AccountSyncFixture::profile("p1", kDemoProfile)));
        // Needed for the second row, where p0 is the open profile while p1 is cleared.
        QVERIFY(f.store(AccountSyncFixture::profile("p0")));
        f.storage().setActiveProfileScope(open ? QStringLiteral("p1") : QStringLiteral("p0"));
        QVERIFY(runTask(f.favorites("p1").addFavorite(TitleIdentity {std::nullopt, TitleKind::movie, 3})).ok());
        QVERIFY(runTask(f.history("p1").addToHistory("movie", 4, "M", std::nullopt, "mp4")).ok());
        QVERIFY(runTask(f.storage().forProfile("p1").setGenreAffinity("{\"drama\":3}")).ok());
        // Puts a favourite on the account directly, so the "[]" at the end shows an upload that
        // emptied the list and not one that was empty from the start.
        QVERIFY(runTask(f.client->putFavorites(kDemoProfile, {BackendFavorite {"vod", "3"}})).ok());
        f.account->clearLog();

        QVERIFY(runTask(f.sync->clearProfileDataAndSync(*f.storage().getViewerProfile("p1"))).ok());
        // The order is part of the check: favourites, then history, then preferences if the
        // profile is open.
        QStringList expected {"PUT /profiles/demo-profile/favorites", "PUT /profiles/demo-profile/history"};
        if (open)
            expected.append("PUT /profiles/demo-profile/preferences");
        QCOMPARE(f.exchanges(), expected);
        QVERIFY(f.favorites("p1").allFavorites().isEmpty());
        QVERIFY(f.history("p1").getWatchHistory().isEmpty());
        // The genre affinity is cleared locally in both rows, although only the open profile
        // uploads its preferences.
        QCOMPARE(f.storage().forProfile("p1").getGenreAffinity(), std::nullopt);
        QCOMPARE(f.account->syncList(kDemoEmail, kDemoProfile, "favorites"), QByteArray("[]"));
        // No dirty entry may remain, not even in the row that sends no preferences.
        QVERIFY(f.dirty().isEmpty());
    }
};

QTEST_GUILESS_MAIN(RemoteProfilesTest)
#include "tst_remote_profiles.moc"
