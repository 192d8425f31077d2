// The playlist dialog's host without a window: reading and comparing credentials, the starting
// credential and texts, and the save against the account and Xtream stand-ins.

#include "activation_fixture.h"
#include "temp_local_storage.h"
#include "test_gate.h"

#include "core/models/credential_notifier.h"
#include "core/refresh/playlist_background_refresh.h"
#include "core/storage/catalog_cache/playlist_state.h"
#include "l10n/app_translations.h"
#include "m3u_host.h"
#include "shared/playlist/edit_provider_dialog.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include <memory>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

using Mode = _PlaylistCredentialInputMode;

// Reads the input with a fixed user "u" and password "p", so only the server or the link can be at
// fault, and gives back the error text. Empty means nothing was thrown. An exception other than
// CredentialFormatError is not caught here.
QString readError(Mode mode, const QString &server, const QString &link)
{
    try {
        _readCredential(mode, server, QStringLiteral("u"), QStringLiteral("p"), link);
    } catch (const CredentialFormatError &e) {
        return e.message();
    }
    return {};
}

// "x:<server>|<user>|<password>" or "m:<link>".
Credential credentialFrom(const QString &spec)
{
    // Whatever does not start with "m:" is taken as an Xtream spec, and mid(2) drops the two
    // prefix characters unread.
    if (spec.startsWith(u"m:"))
        return Credential::m3uList(spec.mid(2));
    const QStringList parts = spec.mid(2).split(u'|');
    return Credential::fromXtreamInput(parts.at(0), parts.at(1), parts.at(2));
}

// A refresh start that finishes at once, so the M3U link test sees only the check and the save.
// The co_return is what makes this function a coroutine.
QCoro::Task<> noDownload()
{
    co_return;
}

// A refresh start that fails. Its message begins with "Exception: ", while the "refresh fails" row
// of saving() expects the snack without that prefix.
QCoro::Task<> failingStart()
{
    throw AppException(QStringLiteral("Exception: refresh engine unavailable"));
    // Never reached, but it has to stay: a co_return in the body makes this a coroutine, so the
    // exception is kept in the task and comes out where the task is awaited instead of at the
    // call.
    co_return;
}

} // namespace

// Drives _EditProviderDialogHostState and the credential helpers directly, with no window. Each
// test or data row that needs storage builds its own, so what carries over from one to the next is
// the installed language, which cleanup() resets. Network tests talk to local servers and inject
// faults through them before the host submits.
class TestPlaylistDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this after each test function and each data row, even a failed one. The
    // translations are one shared instance, so a row that installed French or Spanish would
    // otherwise change the texts the next one compares.
    void cleanup() { AppTranslations::instance().install(AppLocale(QStringLiteral("en"))); }

    void readingTheTypedPlaylist_data()
    {
        // The number of a Mode value: 0 reads the server field, 1 reads the link.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("kind"); // "xtream", "m3u" or the error text
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<QString>("user");

        QTest::addRow("host and port get a scheme") << 0 << " panel.test:8080 "
                                                    << ""
                                                    << "xtream"
                                                    << "http://panel.test:8080"
                                                    << "u";
        // Only scheme and host remain: "/iptv/" and "?x=1" both go.
        QTest::addRow("path, query and slash dropped") << 0 << "https://panel.test/iptv/?x=1"
                                                       << ""
                                                       << "xtream"
                                                       << "https://panel.test"
                                                       << "u";
        QTest::addRow("scheme in capitals") << 0 << "HTTP://panel.test"
                                            << ""
                                            << "xtream"
                                            << "http://panel.test"
                                            << "u";
        QTest::addRow("ftp refused") << 0 << "ftp://panel.test"
                                     << ""
                                     << "Invalid server URL"
                                     << ""
                                     << "";
        QTest::addRow("no host") << 0 << "http://"
                                 << ""
                                 << "Invalid server URL"
                                 << ""
                                 << "";
        // The query names are matched whatever their case: USERNAME and Password still give the
        // account "ann", and the base URL is the link's scheme, host and port.
        QTest::addRow("export link is the Xtream account")
            << 1 << ""
            << "http://panel.test:8080/get.php?USERNAME=ann&Password=pw&type=m3u_plus"
            << "xtream"
            << "http://panel.test:8080"
            << "ann";
        // Both a user and a password are needed to turn a link into an Xtream account. With the
        // user alone it remains an M3U credential, whose username is empty.
        QTest::addRow("link without a password stays a playlist") << 1 << ""
                                                                  << "http://lists.test/get.php?username=ann"
                                                                  << "m3u"
                                                                  << "http://lists.test"
                                                                  << "";
        QTest::addRow("plain link gets a scheme") << 1 << ""
                                                  << "lists.test/tv.m3u"
                                                  << "m3u"
                                                  << "http://lists.test"
                                                  << "";
        // The link has its own error text, different from the one for a server address with the
        // same unsupported scheme.
        QTest::addRow("ftp link refused") << 1 << ""
                                          << "ftp://lists.test/tv.m3u"
                                          << "Invalid M3U playlist URL"
                                          << ""
                                          << "";
    }

    void readingTheTypedPlaylist()
    {
        QFETCH(int, mode);
        QFETCH(QString, server);
        QFETCH(QString, link);
        QFETCH(QString, kind);
        QFETCH(QString, baseUrl);
        QFETCH(QString, user);
        const Mode m = static_cast<Mode>(mode);
        // The kind column does double duty: anything but the two kinds is the expected error text.
        // Those rows stop here, so their baseUrl and user columns are not looked at.
        if (kind != u"xtream" && kind != u"m3u") {
            QCOMPARE(readError(m, server, link), kind);
            return;
        }
        // The user is passed with spaces around it, and Xtream rows expect a bare "u", so trimming
        // is covered too. In link mode this user must be ignored: the export link row expects
        // "ann".
        const Credential c = _readCredential(m, server, QStringLiteral(" u "), QStringLiteral("p"), link);
        QCOMPARE(c.isM3u(), kind == u"m3u");
        QCOMPARE(c.baseUrl(), baseUrl);
        QCOMPARE(c.username, user);
        // m3uUrl is only dereferenced for an M3U credential. The check matters for
        // "lists.test/tv.m3u", which was typed without a scheme.
        if (c.isM3u())
            QVERIFY(c.m3uUrl->startsWith(QStringLiteral("http://")));
    }

    void comparingSavedPlaylists_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        // The left side of the account rows; each of them changes one thing against it, so a
        // failing row points at the part that was compared wrongly.
        const QString x = QStringLiteral("x:panel.test:8080|ann|pw");
        // The scheme, the closing slash and the spaces around the user are differences of typing,
        // not of account.
        QTest::addRow("same account typed differently") << x << "x:http://panel.test:8080/| ann |pw" << true;
        QTest::addRow("other password") << x << "x:panel.test:8080|ann|pw2" << false;
        QTest::addRow("other port") << x << "x:panel.test:8081|ann|pw" << false;
        QTest::addRow("same link") << "m:http://lists.test/tv.m3u"
                                   << "m:lists.test/tv.m3u" << true;
        QTest::addRow("other link") << "m:http://lists.test/tv.m3u"
                                    << "m:http://lists.test/tv2.m3u" << false;
        // Host and port are equal here, so only the kind tells the two apart.
        QTest::addRow("one of each kind") << x << "m:http://panel.test:8080/tv.m3u" << false;
    }

    void comparingSavedPlaylists()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QCOMPARE(_sameSavedCredential(credentialFrom(a), credentialFrom(b)), same);
        // The answer must not depend on which of the two is the saved one, hence the second
        // comparison with the sides swapped.
        QCOMPARE(_sameSavedCredential(credentialFrom(b), credentialFrom(a)), same);
    }

    // On an Xtream playlist the M3U mode shows the provider's export link, which reads back
    // as the same account.
    void theExportLinkReadsBackAsTheSameAccount()
    {
        const Credential x = credentialFrom(QStringLiteral("x:panel.test:8080|ann|pw"));
        // The server, user and password are passed empty, so the account can only come out of the
        // link itself.
        const Credential read = _readCredential(Mode::m3u, {}, {}, {}, _initialDialogTexts(x).m3u);
        QVERIFY(!read.isM3u());
        QVERIFY(_sameSavedCredential(x, read));
    }

    void initialTexts()
    {
        const Credential x = Credential::fromXtreamInput("panel.test:8080", "ann", "pw");
        EditProviderDialogTexts t = _initialDialogTexts(x);
        QCOMPARE(t.mode, Mode::xtream);
        QCOMPARE(t.server, QStringLiteral("http://panel.test:8080"));
        QCOMPARE(
            t.m3u, QStringLiteral("http://panel.test:8080/get.php?username=ann&password=pw&type=m3u_plus&output=ts"));
        // An M3U playlist opens the dialog on the link tab with the link completed by its scheme,
        // and leaves the username blank.
        t = _initialDialogTexts(Credential::m3uList("lists.test/tv.m3u"));
        QCOMPARE(t.mode, Mode::m3u);
        QCOMPARE(t.m3u, QStringLiteral("http://lists.test/tv.m3u"));
        QCOMPARE(t.username, QString());
        // Without a credential the dialog starts on the Xtream tab with blank texts.
        t = _initialDialogTexts(std::nullopt);
        QCOMPARE(t.mode, Mode::xtream);
        QVERIFY(t.server.isEmpty() && t.m3u.isEmpty());
    }

    void theStartingCredential_data()
    {
        QTest::addColumn<QString>("profile"); // "", "open", "other"
        QTest::addColumn<bool>("remoteHasCredentials");
        QTest::addColumn<bool>("storedForProfile");
        QTest::addColumn<QString>("expected"); // "", "stored", "active"

        // With no profile given, the playlist in use is what the dialog edits.
        QTest::addRow("no profile: the active playlist") << "" << false << false << "active";
        QTest::addRow("account holds it: the stored one") << "open" << true << true << "stored";
        // The active playlist may fill in for a missing stored one only because this profile is
        // the open one; the next row has the same gap for a profile that is not open and expects
        // nothing.
        QTest::addRow("account holds it, none stored, open") << "open" << true << false << "active";
        QTest::addRow("account holds it, none stored, not open") << "other" << true << false << "";
        // The account's answer wins over local storage: a playlist left on the device is not
        // offered when the account holds none.
        QTest::addRow("account holds none: empty even when stored") << "open" << false << true << "";
    }

    void theStartingCredential()
    {
        QFETCH(QString, profile);
        QFETCH(bool, remoteHasCredentials);
        QFETCH(bool, storedForProfile);
        QFETCH(QString, expected);
        ScopedLocalStorage s;
        QVERIFY(s.open(false));
        const Credential active = Credential::fromXtreamInput("active.test", "a", "a");
        const Credential stored = Credential::fromXtreamInput("stored.test", "s", "s");
        // An active playlist is set in every row, so the rows that expect nothing prove it was
        // passed over, not that it was missing.
        credentialProvider(*s.scope)->set(active);
        std::optional<ViewerProfile> p;
        if (!profile.isEmpty()) {
            // "open" becomes p1, the profile activated below, and "other" becomes p2, so that p2
            // is edited while p1 is the open one.
            p = ActivationFixture::profile(profile == u"open" ? "p1" : "p2", "r1", remoteHasCredentials);
            QVERIFY(runTask(s.local->upsertViewerProfile(*p)).ok());
            if (storedForProfile)
                QVERIFY(runTask(s.local->saveCredential(stored, p->id)).ok());
            activeProfileIdProvider(*s.scope)->activate(QStringLiteral("p1"), *s.local);
        }
        const EditProviderDialogStart start = _editProviderDialogStart(*s.scope, p);
        // "stored" and "active" name the two credentials above, and an empty expectation means no
        // credential at all.
        const std::optional<Credential> want = expected == u"stored" ? std::optional(stored)
            : expected == u"active"                                  ? std::optional(active)
                                                                     : std::nullopt;
        QCOMPARE(start.credential, want);
    }

    // "Required" marks the inputs Save found blank, and only those: an input shown after a mode
    // change was not left empty yet.
    void theFormRules()
    {
        ScopedLocalStorage s;
        QVERIFY(s.open(false));
        // Neither a credential nor a profile: the host begins on the Xtream tab with blank inputs
        // and no marks.
        _EditProviderDialogHostState host(*s.scope, std::nullopt, std::nullopt);
        QVERIFY(host.inputsEnabled() && host.closeEnabled() && host.submitEnabled());
        QCOMPARE(host.serverError(), QString());
        host.setServer(QStringLiteral("panel.test"));
        // Awaiting _submit() instead of calling submit() means the form check is over when the
        // next lines read the marks. Blank inputs are not an exception: the task still ends ok.
        QVERIFY(runTask(host._submit()).ok());
        // Only blank visible inputs are marked, and nothing started.
        QCOMPARE(host.serverError(), QString());
        QCOMPARE(host.usernameError(), QStringLiteral("Required"));
        QCOMPARE(host.passwordError(), QStringLiteral("Required"));
        QCOMPARE(host.m3uError(), QString());
        QVERIFY(!host.saving());
        // Typing clears a mark; an input that was filled at Save is not marked when emptied.
        host.setUsername(QStringLiteral("ann"));
        QCOMPARE(host.usernameError(), QString());
        // The server held "panel.test" when Save was pressed, so emptying it now leaves it
        // unmarked until the next Save.
        host.setServer(QString());
        QCOMPARE(host.serverError(), QString());
        // Switches to the M3U tab, whose link was not visible at the last Save and so carries no
        // mark.
        host.setModeValue(1);
        QCOMPARE(host.usernameError(), QString());
        QCOMPARE(host.m3uError(), QString()); // not typed in yet
        QCOMPARE(host.server(), QString()); // texts survive a mode change
        QCOMPARE(host.username(), QStringLiteral("ann"));
        QVERIFY(runTask(host._submit()).ok());
        QCOMPARE(host.m3uError(), QStringLiteral("Required"));
        // No second Save follows the language change, yet the mark reads in French: the host keeps
        // the fact that the input was blank and picks the words when asked.
        AppTranslations::instance().install(AppLocale(QStringLiteral("fr")));
        QCOMPARE(host.m3uError(), QStringLiteral("Obligatoire"));
        // The password is still blank and was marked by the first Save, but the mark does not come
        // back with the tab.
        host.setModeValue(0);
        QCOMPARE(host.serverError(), QString());
        QCOMPARE(host.passwordError(), QString());
    }

    // A plain M3U link is fetched before anything is saved: an address that answers with an
    // error or with something other than a playlist stays in the dialog with a clear message.
    void checkingTheM3uLink_data()
    {
        QTest::addColumn<QString>("path");
        // What is arranged before the link is checked: "500" and "blank" change the server's
        // answer, "whole" replaces the playlist with a large one, and "refused" points the link at
        // a port without a listener.
        QTest::addColumn<QString>("fault"); // "", "500", "blank", "whole", "refused"
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("error"); // empty: saved
        QTest::addRow("a playlist") << "/playlist.m3u"
                                    << ""
                                    << "en"
                                    << "";
        // The "#EXTM3U" line is not required for a body to count as a playlist.
        QTest::addRow("a playlist without its header line") << "/malformed/no-header.m3u"
                                                            << ""
                                                            << "en"
                                                            << "";
        QTest::addRow("a BOM and CRLF lines") << "/malformed/crlf-bom.m3u"
                                              << ""
                                              << "en"
                                              << "";
        QTest::addRow("mistyped address") << "/playlst.m3u"
                                          << ""
                                          << "en"
                                          << "The playlist address answered HTTP 404. Check the address.";
        QTest::addRow("mistyped address, in French")
            << "/playlst.m3u"
            << ""
            << "fr"
            << "L'adresse de la playlist a répondu HTTP 404. Vérifiez l'adresse.";
        // The status code is put into the translated sentence, so these rows check both the number
        // and the language.
        QTest::addRow("server error") << "/playlist.m3u"
                                      << "500"
                                      << "es"
                                      << "La dirección de la lista respondió HTTP 500. Comprueba la dirección.";
        QTest::addRow("a login page") << "/malformed/html.m3u"
                                      << ""
                                      << "en"
                                      << "This address does not lead to an M3U playlist. Check the address.";
        QTest::addRow("binary") << "/malformed/binary.m3u"
                                << ""
                                << "en"
                                << "This address does not lead to an M3U playlist. Check the address.";
        QTest::addRow("an empty file") << "/malformed/empty.m3u"
                                       << ""
                                       << "en"
                                       << "This address does not lead to an M3U playlist. Check the address.";
        // The address is the one that succeeds in the first row, so here it is the empty answer
        // alone that gets it refused.
        QTest::addRow("empty body") << "/playlist.m3u"
                                    << "blank"
                                    << "en"
                                    << "This address does not lead to an M3U playlist. Check the address.";
        QTest::addRow("a large playlist: only its head is asked for") << "/big.m3u"
                                                                      << "whole"
                                                                      << "en"
                                                                      << "";
        // The words an unreachable Xtream server gives, never the network's own English.
        QTest::addRow("nothing listens there") << "/playlist.m3u"
                                               << "refused"
                                               << "en"
                                               << "Cannot reach server";
        QTest::addRow("nothing listens there, in French") << "/playlist.m3u"
                                                          << "refused"
                                                          << "fr"
                                                          << "Impossible de joindre le serveur";
        QTest::addRow("nothing listens there, in Spanish") << "/playlist.m3u"
                                                           << "refused"
                                                           << "es"
                                                           << "No se puede conectar con el servidor";
    }
    void checkingTheM3uLink()
    {
        QFETCH(QString, path);
        QFETCH(QString, fault);
        QFETCH(QString, language);
        QFETCH(QString, error);
        M3uHost m3u;
        QVERIFY(m3u.listen());
        if (fault == u"500")
            m3u.setFault(path, FaultSwitch::withStatus(500));
        if (fault == u"blank")
            m3u.setFault(path, FaultSwitch::blank());
        if (fault == u"whole") {
            // Far more than the head the check reads: it stops reading once it has that.
            QByteArray big = "#EXTM3U\n";
            // Adds entries until the body reaches 4 MiB, which is 1024 times the 4096 bytes the
            // check asks for.
            for (int i = 0; big.size() < 4 * 1024 * 1024; ++i)
                big += "#EXTINF:-1 group-title=\"News\",Channel " + QByteArray::number(i)
                    + "\nhttp://127.0.0.1:9/live/u/p/" + QByteArray::number(i) + ".ts\n";
            m3u.setPlaylist(path, big);
        }
        ActivationFixture fx;
        QVERIFY(fx.open());
        QVERIFY(fx.signIn());
        const Credential starting = Credential::fromXtreamInput("old.test:9000", "old", "old");
        const ViewerProfile demo = ActivationFixture::profile(QStringLiteral("p1"), kDemoRemoteId, true);
        QString link = m3u.playlistUrl(path);
        if (fault == u"refused") {
            // A port that was just free: nothing answers there.
            QTcpServer closed;
            // Listening without a port number lets the system choose a free one. The link has to
            // be built inside this block, while serverPort() still reports it; leaving the block
            // destroys the server and frees the port, so connecting to it fails.
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            link = QStringLiteral("http://127.0.0.1:%1%2").arg(closed.serverPort()).arg(path);
        }
        // The starting playlist goes both into storage for p1 and into the active credential, so a
        // refused link can be shown to have changed neither.
        QVERIFY(runTask(fx.storage().upsertViewerProfile(demo)).ok());
        activeProfileIdProvider(fx.scope())->activate(QStringLiteral("p1"), fx.storage());
        QVERIFY(runTask(fx.storage().saveCredential(starting, QStringLiteral("p1"))).ok());
        credentialProvider(fx.scope())->set(starting);
        // Installed before the submit, because the error text is produced while the link is
        // checked.
        AppTranslations::instance().install(AppLocale(language));

        _EditProviderDialogHostState host(fx.scope(), starting, demo);
        // Replaces the download that follows a save, so requests to the M3U server come from the
        // link check alone.
        host.setRefreshStart([] { return noDownload(); });
        host.setMode(Mode::m3u);
        host.setM3u(link);
        // Connected before submit(), so a close that happens early is still counted.
        QSignalSpy closed(&host, &_EditProviderDialogHostState::closed);
        host.submit();
        // An end to saving is not enough by itself: the wait also asks for one of the two
        // outcomes, an error text or the closed signal, so the checks below do not run before
        // there is a result.
        QTRY_VERIFY_WITH_TIMEOUT(!host.saving() && (!host.error().isEmpty() || closed.size() == 1), 10000);
        QCOMPARE(host.error(), error);
        const int patches = fx.accountRequests("PATCH", "/profiles/" + kDemoRemoteId);
        // Bytes 0 to 4095 are the first 4096 of the file. In the "refused" rows the link leads to
        // another port, so there are no requests and the loop has nothing to check.
        for (const HttpRequest &request : m3u.requests())
            QCOMPARE(request.header("range"), QByteArray("bytes=0-4095"));
        if (error.isEmpty()) {
            QCOMPARE(patches, 1);
            // The saved credential keeps the typed link as it is, on the local server's address.
            QCOMPARE(credentialProvider(fx.scope())->state()->m3uUrl, std::optional(link));
        } else {
            // Nothing saved, nothing changed, the link still typed.
            QCOMPARE(patches, 0);
            QVERIFY(host.isShown());
            QCOMPARE(host.m3u(), link);
            QCOMPARE(credentialProvider(fx.scope())->state(), std::optional(starting));
            QCOMPARE(fx.storage().getCredential(QStringLiteral("p1")), std::optional(starting));
        }
    }

    // Each row names a setup that saving() turns into faults and profiles, then gives what must be
    // left behind: requests to both servers, the active playlist and the message shown.
    // "activeAfter" is about p1, the open profile, even when p2 is the one edited.
    void saving_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("error"); // empty: the dialog closes
        QTest::addColumn<int>("providerChecks");
        QTest::addColumn<int>("patches");
        QTest::addColumn<QString>("activeAfter"); // "new" or "start"
        QTest::addColumn<QString>("snack");
        QTest::addColumn<bool>("followed");

        QTest::addRow("saved and followed") << "open"
                                            << "" << 1 << 1 << "new"
                                            << "Playlist updated for Demo" << true;
        QTest::addRow("unchanged playlist closes at once") << "unchanged"
                                                           << "" << 0 << 0 << "start"
                                                           << "" << false;
        // One provider check and no PATCH: the provider is asked before the account's sign-in is
        // looked at.
        QTest::addRow("not signed in, after the provider check")
            << "signed out"
            << "Sign in to your OrvanelTV account first" << 1 << 0 << "start"
            << "" << false;
        QTest::addRow("profile not linked to the account")
            << "unlinked"
            << "Choose an OrvanelTV account profile before saving a playlist" << 1 << 0 << "start"
            << "" << false;
        QTest::addRow("provider refuses") << "provider 500"
                                          << "Server error: 500" << 1 << 0 << "start"
                                          << "" << false;
        // The refused PATCH still counts as one request. It was sent, and what must not remain is
        // the new playlist on this device.
        QTest::addRow("account refuses, the starting playlist comes back") << "account 500"
                                                                           << "Profile store down" << 1 << 1 << "start"
                                                                           << "" << false;
        // The active playlist stays the starting one because p1 is open and only p2 was edited.
        QTest::addRow("another profile: saved, nothing downloaded") << "other profile"
                                                                    << "" << 1 << 1 << "start"
                                                                    << "Playlist updated for Kids" << false;
        QTest::addRow("another profile, unreadable server: the open profile untouched")
            << "other profile, unreadable"
            << "Invalid server URL" << 0 << 0 << "start"
            << "" << false;
        // A stray click or Escape does not hide a save under way; once the download is followed
        // the dialog closes and the download runs on.
        QTest::addRow("backdrop waits for the save, closes while following") << "backdrop"
                                                                             << "" << 1 << 1 << "new"
                                                                             << "" << true;
        // The provider answered the check, then went silent: the playlist is saved, and its
        // first load failed, which the dialog says with the load's own reason.
        QTest::addRow("the first download fails")
            << "download fails"
            << "" << 1 << 1 << "new"
            << "Saved, but active playlist refresh failed: Cannot reach server" << true;
        // Cancelled from the status pill while the dialog follows it: not loaded, and said so.
        QTest::addRow("the first download is cancelled")
            << "download cancelled"
            << "" << 1 << 1 << "new"
            << "Saved, but active playlist refresh failed: Playlist loading cancelled" << true;
        // The playlist is already saved and active when the start fails, so this is not an error
        // in the dialog: it closes, and the failure goes into the snack.
        QTest::addRow("the download cannot start")
            << "refresh fails"
            << "" << 1 << 1 << "new"
            << "Saved, but active playlist refresh failed: refresh engine unavailable" << false;
    }

    void saving()
    {
        QFETCH(QString, setup);
        QFETCH(QString, error);
        QFETCH(int, providerChecks);
        QFETCH(int, patches);
        QFETCH(QString, activeAfter);
        QFETCH(QString, snack);
        QFETCH(bool, followed);

        ActivationFixture fx;
        QVERIFY(fx.open());
        if (setup != u"signed out")
            QVERIFY(fx.signIn());
        const Credential starting = Credential::fromXtreamInput("old.test:9000", "old", "old");
        const Credential typed = fx.xtreamCredential();
        const bool unreadable = setup == u"other profile, unreadable";
        // True for both p2 setups, including the one whose address cannot be read.
        const bool other = setup == u"other profile" || unreadable;
        // The other profile starts from a playlist of its own, unlike the open one's.
        const Credential kidsStarting
            = unreadable ? Credential::fromXtreamInput("kids.test:9000", "kids", "kids") : starting;
        // Only the "unlinked" row leaves p1 without a remote id; the others can be sent to the
        // account.
        const ViewerProfile demo = ActivationFixture::profile(
            QStringLiteral("p1"), setup == u"unlinked" ? std::nullopt : std::optional(kDemoRemoteId), true);
        // Kids has the same remote id as Demo, so one request path counts the PATCH whichever
        // profile is edited.
        const ViewerProfile kids = ActivationFixture::profile(QStringLiteral("p2"), kDemoRemoteId, true, "Kids");
        QVERIFY(runTask(fx.storage().upsertViewerProfile(demo)).ok());
        QVERIFY(runTask(fx.storage().upsertViewerProfile(kids)).ok());
        activeProfileIdProvider(fx.scope())->activate(QStringLiteral("p1"), fx.storage());
        QVERIFY(runTask(fx.storage().saveCredential(starting, QStringLiteral("p1"))).ok());
        QVERIFY(runTask(fx.storage().saveCredential(kidsStarting, QStringLiteral("p2"))).ok());
        credentialProvider(fx.scope())->set(starting);

        // The refresh engine with a download that waits for the test.
        TestGate hold;
        PlaylistRefreshDependencies deps;
        int downloads = 0;
        const bool downloadFails = setup == u"download fails";
        // Called by the engine in place of a real download. A coroutine lambda reads its captures
        // through the lambda object, so that object, handed over in deps, has to live as long as
        // the download, and so do `hold` and `downloads`, which are held by reference.
        deps.refreshXtream = [&downloads, &hold, downloadFails](XtreamRefreshInputs in) -> QCoro::Task<QSet<QString>> {
            ++downloads;
            // Reported before the gate, so the label and a progress above zero are there to
            // compare while the download is held.
            in.hooks.progress(0.25, QStringLiteral("Loading live TV 1/4..."));
            co_await TestGate::wait(&hold);
            // Fails only after the gate opens: the dialog is first seen following the download,
            // then sees it break off.
            if (downloadFails)
                throw AppException(QStringLiteral("Cannot reach server"));
            co_return QSet<QString> {QStringLiteral("live")};
        };
        // Returns at once, so the refresh does not wait for a home screen that this test does not
        // have.
        deps.awaitHomeRail = [](int) -> QCoro::Task<> { co_return; };
        auto *engine = new PlaylistBackgroundRefreshNotifier(fx.scope(), std::move(deps), &fx.scope());
        // Put in place before the host exists, so the refresh the host starts reaches this engine
        // and its counted download.
        fx.scope().override(kPlaylistBackgroundRefreshKey, engine);

        if (setup == u"provider 500")
            fx.xtream->setFault(QStringLiteral("/player_api.php"), FaultSwitch::withStatus(500));
        const QString patchKey = QStringLiteral("PATCH /profiles/") + kDemoRemoteId;
        // The dialog is expected to show the "error" text from this body, not the status code.
        if (setup == u"account 500")
            fx.account->script(patchKey, FaultSwitch::withStatus(500, R"({"error":"Profile store down"})"));
        // Holds back the account's answer for 400 ms, which leaves time to try closing the dialog
        // in the middle of the save.
        if (setup == u"backdrop")
            fx.account->script(patchKey, FaultSwitch::delayed(400));

        _EditProviderDialogHostState host(fx.scope(), other ? kidsStarting : starting, other ? kids : demo);
        if (setup == u"refresh fails")
            host.setRefreshStart([] { return failingStart(); });
        QSignalSpy snacks(&host, &_EditProviderDialogHostState::snackRequested);
        QSignalSpy closed(&host, &_EditProviderDialogHostState::closed);
        // The "unchanged" row types nothing, so the host submits the texts it made from the
        // starting credential.
        if (setup != u"unchanged") {
            host.setServer(unreadable ? QStringLiteral("ftp://x") : typed.baseUrl());
            host.setUsername(typed.username);
            host.setPassword(typed.password);
        }
        host.submit();
        // submit() returns before the save is done but has already raised saving(). The
        // "unchanged" row is exempt because it closes without saving.
        QVERIFY(host.saving() || setup == u"unchanged" || unreadable); // an unreadable link fails at once
        if (setup == u"backdrop") {
            // The PATCH having arrived proves the provider check is over and the save waits on the
            // account; neither way of closing may work at that point.
            QTRY_COMPARE(fx.accountRequests("PATCH", "/profiles/" + kDemoRemoteId), 1);
            QVERIFY(host.saving());
            host.dismiss();
            host.requestClose();
            QVERIFY(host.isShown());
        }
        if (followed) {
            QTRY_VERIFY(host.syncing());
            // While the download is followed the form is locked, but closing is allowed, unlike
            // during the save.
            QVERIFY(!host.inputsEnabled() && host.closeEnabled() && !host.submitEnabled());
            QTRY_COMPARE(host.syncLabel(), QStringLiteral("Loading live TV 1/4..."));
            // The download reported 0.25, and 0.25 × 0.8 = 0.2.
            QCOMPARE(host.syncProgress(), 0.2); // a first load: the download is 80 % of the bar
            QCOMPARE(downloads, 1);
            if (setup == u"backdrop") {
                // The same call that was ignored during the save now hides the dialog, before the
                // gate opens and so with the download unfinished.
                host.dismiss();
                QVERIFY(!host.isShown());
            }
            if (setup == u"download cancelled") {
                // Cancelled while the gate is still shut, so the download coroutine cannot have
                // ended when the dialog closes.
                engine->cancel();
                // Said at once, not once the cancelled download has unwound.
                QTRY_VERIFY(!host.isShown());
            }
            // Lets the held download go on, to its result or to its exception. Until then it stays
            // suspended and the waits below for the end of syncing would time out.
            hold.open();
        }
        if (error.isEmpty()) {
            QTRY_VERIFY(!host.isShown());
            // A dialog closed before the download ends is left alone by the rest of the save.
            if (setup != u"backdrop")
                QTRY_VERIFY(!host.syncing() && !host.saving());
        } else {
            QTRY_VERIFY(!host.error().isEmpty());
            QCOMPARE(host.error(), error);
            QVERIFY(host.isShown());
            QVERIFY(!host.saving() && !host.syncing() && host.inputsEnabled());
            QCOMPARE(host.server(),
                setup == u"unchanged" ? starting.baseUrl()
                                      : (unreadable ? QStringLiteral("ftp://x") : typed.baseUrl()));
        }
        // Runs the event loop a little longer, so that a surplus request or signal has time to
        // arrive before the exact counts are compared.
        QTest::qWait(50);

        QCOMPARE(fx.xtream->requestCount(QStringLiteral("/player_api.php")), providerChecks);
        QCOMPARE(fx.accountRequests("PATCH", "/profiles/" + kDemoRemoteId), patches);
        // The active credential and the one stored for p1 must agree: both new after a save, or
        // both the starting one.
        QCOMPARE(credentialProvider(fx.scope())->state(), std::optional(activeAfter == u"new" ? typed : starting));
        QCOMPARE(
            fx.storage().getCredential(QStringLiteral("p1")), std::optional(activeAfter == u"new" ? typed : starting));
        QStringList shown;
        for (const auto &args : snacks)
            shown << args.at(0).toString();
        // Compares the whole list, so a second message or an unexpected one fails as well.
        QCOMPARE(shown, snack.isEmpty() ? QStringList() : QStringList {snack});
        // One closed signal for each dialog that ended without an error, including the one hidden
        // by dismiss(), and none while an error is shown.
        QCOMPARE(closed.size(), error.isEmpty() ? 1 : 0);
        if (!followed && setup != u"refresh fails")
            QCOMPARE(downloads, 0);
        // p2 keeps its own playlist, which differs from p1's, so a mix-up of the two profiles
        // would show here.
        if (unreadable)
            QCOMPARE(fx.storage().getCredential(QStringLiteral("p2")), std::optional(kidsStarting));
        if (other && !unreadable) {
            QCOMPARE(fx.storage().getCredential(QStringLiteral("p2")), std::optional(typed));
            // Its catalog is downloaded at its next start.
            QVERIFY(PlaylistState(fx.storage()).isPlaylistCacheInvalidated(QStringLiteral("p2")));
        }
        // Waiting for completion also keeps `hold` and `downloads` alive until the download, which
        // uses them by reference, is finished.
        if (setup == u"backdrop")
            QTRY_COMPARE(engine->state().phase, PlaylistRefreshPhase::completed); // the download ran on
    }
};

// Supplies main(), which creates the Qt application and runs the private slots. The .moc include
// after it is needed because a class with Q_OBJECT is defined in this .cpp file.
QTEST_MAIN(TestPlaylistDialog)
#include "tst_playlist_dialog.moc"
