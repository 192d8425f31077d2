// No secret in any output: a provider user name and password, an account password and the
// account's tokens, the pairing code, the TMDB key and Google's sign-in code and verifier go through every client that
// carries them, on success and on every fault the stand-ins can play, and then appear in no log line, no error text, no
// crash-report body and no byte of the box store's database, its log or its key file: not as written, not
// percent-encoded, not form-encoded, not in Base64.

#include "core/utils/errors.h"

#include "account_stand_in.h"
#include "core/api/playlist_health.h"
#include "core/api/tmdb/tmdb_config.h"
#include "core/api/tmdb/tmdb_service.h"
#include "core/api/xtream_client.h"
#include "core/api/xtream_service.h"
#include "core/backend/backend_client.h"
#include "core/backend/google_oauth_desktop.h"
#include "core/observability/crash_report_client.h"
#include "core/observability/observability.h"
#include "core/storage/boxes/secret_store.h"
#include "core/storage/local_storage.h"
#include "core/utils/gated_catalog.h"
#include "core/utils/http_client.h"
#include "crash_collector.h"
#include "fake_account_store.h"
#include "features/player/engine/mpv_playback_engine.h"
#include "google_oauth_stand_in.h"
#include "m3u_host.h"
#include "test_support.h"
#include "tmdb_stand_in.h"
#include "xtream_stand_in.h"

#include <QDirIterator>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

using namespace orvanel;
using namespace orvanel::testing;
using namespace std::chrono_literals;

namespace {

// Characters that every encoding changes, so each form is a different text.
const QString kProviderUser = QStringLiteral("sentinelUser_Q7");
const QString kProviderPassword = QStringLiteral("Pw sentinel/9&Zx+");
const QString kAccountEmail = QStringLiteral("sentinel.viewer@example.test");
const QString kAccountPassword = QStringLiteral("Acc0unt sentinel#pw");
const QString kTmdbKey = QStringLiteral("tmdb sentinel/Key+7");

// Every log line of every category, debug included, while alive.
class AllOutput {
public:
    AllOutput()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("orvanel.*.debug=true"));
        s_current = this;
        m_previous = qInstallMessageHandler(&AllOutput::handle);
    }
    ~AllOutput()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }
    void add(const QString &text)
    {
        QMutexLocker lock(&s_mutex);
        m_texts.append(text);
    }
    QStringList texts() const
    {
        QMutexLocker lock(&s_mutex);
        return m_texts;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        // The stand-ins' own server logs are not the app's output.
        if (context.category && QByteArray(context.category).startsWith("qt.httpserver"))
            return;
        QMutexLocker lock(&s_mutex);
        if (s_current)
            s_current->m_texts.append(QString::fromLatin1(context.category ? context.category : "") + u' ' + message);
    }

    static inline AllOutput *s_current = nullptr;
    static inline QMutex s_mutex;
    QtMessageHandler m_previous = nullptr;
    QStringList m_texts;
};

// The forms a secret can leak in.
QList<QByteArray> formsOf(const QString &secret)
{
    const QByteArray utf8 = secret.toUtf8();
    QList<QByteArray> forms {utf8, QUrl::toPercentEncoding(secret), QUrl::toPercentEncoding(secret, "/"),
        utf8.toBase64(), utf8.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)};
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("x"), secret);
    forms.append(form.query(QUrl::FullyEncoded).mid(2).toUtf8());
    QByteArray plus = QUrl::toPercentEncoding(secret, " ");
    plus.replace(' ', '+');
    forms.append(plus);
    // Base64 of the secret inside a longer text starts at any of three offsets.
    for (const QByteArray &prefix : {QByteArray("a"), QByteArray("ab")}) {
        const QByteArray shifted = (prefix + utf8).toBase64();
        forms.append(shifted.mid(4, shifted.size() - 8));
    }
    forms.removeAll(QByteArray());
    std::sort(forms.begin(), forms.end());
    forms.erase(std::unique(forms.begin(), forms.end()), forms.end());
    return forms;
}

QString leakIn(const QByteArray &haystack, const QStringList &secrets)
{
    for (const QString &secret : secrets) {
        for (const QByteArray &form : formsOf(secret)) {
            if (form.size() >= 6 && haystack.contains(form))
                return QStringLiteral("'%1' (as %2)").arg(secret, QString::fromLatin1(form));
        }
    }
    return {};
}

// Everything a request carries: target, header values and body.
QByteArray requestBytes(const HttpRequest &request)
{
    QByteArray bytes = request.method + ' ' + request.target + '\n';
    for (auto it = request.headers.cbegin(); it != request.headers.cend(); ++it)
        bytes += it.key() + ": " + it.value() + '\n';
    return bytes + request.body;
}

// Runs the call and keeps its error text, if any. The time limit must exceed the call's own
// time-outs: an abandoned task would later resume into a finished wait.
template<typename T> void runAndKeep(QCoro::Task<T> task, QStringList &errors, int timeoutMs = 5000)
{
    const auto result = runTask(std::move(task), timeoutMs);
    if (!result.finished)
        errors.append(QStringLiteral("<did not finish>"));
    else if (result.error)
        errors.append(result.errorText());
}

enum class SessionForm { asStored, plainText };

// Saves the credentials and the session in a fresh box store, then reads every byte of its
// folder for the secrets; the first leak found, or empty. `plainText` writes the session as an
// unprotected value, the fault the check must see.
QString leakAtRest(
    const QList<Credential> &credentials, const BackendSession &session, const QStringList &secrets, SessionForm form)
{
    QTemporaryDir folder;
    LocalStorageInitOptions options;
    options.appSupportDir = folder.path();
    options.secrets = std::make_shared<InMemorySecretService>(false);
    if (!runTask(LocalStorage::init(options)).ok())
        return QStringLiteral("the box store did not open");
    {
        LocalStorage storage;
        int profile = 0;
        for (const Credential &credential : credentials) {
            if (!runTask(storage.saveCredential(credential, QStringLiteral("p%1").arg(++profile))).ok())
                return QStringLiteral("a credential was not saved");
        }
        const bool saved = form == SessionForm::asStored
            ? runTask(storage.saveBackendSession(session)).ok()
            : runTask(StorageBoxes::of(storage, box_names::appPreferences)
                          ->put(QStringLiteral("session_probe"), QString::fromUtf8(session.toJson()), false))
                  .ok();
        if (!saved || (form == SessionForm::asStored && !storage.getBackendSession()))
            return QStringLiteral("the session was not saved");
    }
    QDirIterator files(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int read = 0;
    QString leak;
    while (files.hasNext() && leak.isEmpty()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("%1 could not be read").arg(file.fileName());
        const QString found = leakIn(file.readAll(), secrets);
        if (!found.isEmpty())
            leak = QStringLiteral("%1 holds %2").arg(file.fileName(), found);
        ++read;
    }
    LocalStorage::closeSharedStore();
    if (leak.isEmpty() && read < 2)
        return QStringLiteral("only %1 file(s) to read").arg(read); // the database and the key file at least
    return leak;
}

} // namespace

class NoSecretOutputTest : public QObject {
    Q_OBJECT

    QStringList m_secrets {kProviderUser, kProviderPassword, kAccountPassword};
    QStringList m_errors;

private Q_SLOTS:
    void secretsReachNoOutput()
    {
        AllOutput output;

        // The Xtream client and service on success and under every fault of the panel.
        XtreamStandIn panel;
        panel.setCredentials(kProviderUser, kProviderPassword);
        QVERIFY(panel.listen());
        const Credential credential = Credential::fromXtreamInput(panel.serverUrl(), kProviderUser, kProviderPassword);
        auto client = std::make_shared<XtreamClient>(credential.baseUrl(), 400ms, 400ms);
        CatalogIsolateGate gate(2);
        const XtreamService service(client, credential, &gate);
        const qint64 seriesId = panel.catalog().series.value(0).id;
        const qint64 movieId = panel.catalog().movies.value(0).id;
        const qint64 channelId = panel.catalog().live.value(0).id;
        struct Fault {
            const char *name;
            std::optional<FaultSwitch> fault;
            bool slow;
        };
        const QList<Fault> faults {{"none", std::nullopt, false}, {"500", FaultSwitch::withStatus(500), false},
            {"401", FaultSwitch::withStatus(401, "{\"user_info\":{\"auth\":0}}"), false},
            {"blank", FaultSwitch::blank(), false}, {"not json", FaultSwitch::notJson(), false},
            {"object for list", FaultSwitch::objectInsteadOfList(), false},
            {"redirect", FaultSwitch::redirect(QByteArray()), false},
            {"redirect away", FaultSwitch::redirect("http://127.0.0.1:9/elsewhere"), false},
            {"dropped", FaultSwitch::dropped(), false}, {"stalled", FaultSwitch::stalled(8), true},
            {"delayed", FaultSwitch::delayed(900), true}};
        for (const Fault &fault : faults) {
            panel.setFault(QStringLiteral("/player_api.php"), fault.fault);
            runAndKeep(service.authenticate(), m_errors);
            runAndKeep(service.getLiveStreams(QString()), m_errors);
            if (fault.slow)
                continue;
            runAndKeep(service.getAccountInfo(), m_errors);
            runAndKeep(service.getLiveCategories(), m_errors);
            runAndKeep(service.getVodStreams(QString()), m_errors);
            runAndKeep(service.getSeries(QString()), m_errors);
            runAndKeep(service.getSeriesInfo(seriesId), m_errors);
            runAndKeep(service.getVodInfo(movieId), m_errors);
            runAndKeep(service.getShortEpg(channelId), m_errors);
        }
        panel.clearFaults();

        // The health probe of the Xtream playlist and of an M3U playlist whose URL carries the
        // password, reachable and not.
        M3uHost host;
        QVERIFY(host.listen());
        const QString m3uUrl = host.playlistUrl()
            + QStringLiteral("?username=%1&password=%2")
                  .arg(QString::fromLatin1(QUrl::toPercentEncoding(kProviderUser)),
                      QString::fromLatin1(QUrl::toPercentEncoding(kProviderPassword)));
        const Credential m3u = Credential::m3uList(m3uUrl);
        // (The M3U host's 500 and dropped answers each hold the probe to its 5 s time-out, so only
        // the panel plays those here.)
        for (const std::optional<FaultSwitch> &fault :
            {std::optional<FaultSwitch>(), std::optional(FaultSwitch::withStatus(500)),
                std::optional(FaultSwitch::dropped()), std::optional(FaultSwitch::redirect(QByteArray()))}) {
            panel.setFault(QStringLiteral("/player_api.php"), fault);
            runAndKeep(probePlaylistHealth(credential), m_errors, 20000);
        }
        panel.clearFaults();
        for (const std::optional<FaultSwitch> &fault :
            {std::optional<FaultSwitch>(), std::optional(FaultSwitch::redirect(QByteArray()))}) {
            host.setFault(QStringLiteral("/playlist.m3u"), fault);
            runAndKeep(probePlaylistHealth(m3u), m_errors, 20000);
        }
        // A port that was just free: the connection is refused at once.
        quint16 closedPort = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            closedPort = probe.serverPort();
        }
        const Credential gone = Credential::fromXtreamInput(
            QStringLiteral("http://127.0.0.1:%1").arg(closedPort), kProviderUser, kProviderPassword);
        runAndKeep(probePlaylistHealth(gone), m_errors, 20000);

        // The account client: login, refresh, revocation and its errors.
        AccountStandIn account;
        QVERIFY(account.listen());
        account.addAccount(kAccountEmail, kAccountPassword);
        FakeAccountStore store;
        OrvanelBackendClient backend(account.baseUrl().toString(), store);
        runAndKeep(backend.login(kAccountEmail, QStringLiteral("wrong ") + kAccountPassword), m_errors);
        runAndKeep(backend.login(kAccountEmail, kAccountPassword), m_errors);
        QVERIFY2(store.session.has_value(), "login stored no session");
        // Kept for the at-rest check: the rejected refresh below wipes the store's copy.
        const BackendSession signedIn = *store.session;
        QStringList accountSecrets {kAccountPassword, signedIn.accessToken, signedIn.refreshToken};
        runAndKeep(backend.getCurrentAccountInfo(), m_errors);
        // Playlist pairing: the device code is the account's secret.
        {
            const auto profile
                = runTask(backend.createProfile(0x3366ff, QStringLiteral("a1"), QStringLiteral("Viewer")));
            QVERIFY2(profile.ok(), qPrintable(profile.errorText()));
            const auto pairing = runTask(backend.startPlaylistPairing(profile.value->id));
            QVERIFY2(pairing.ok(), qPrintable(pairing.errorText()));
            accountSecrets << pairing.value->deviceCode;
            runAndKeep(backend.pollPlaylistPairing(pairing.value->deviceCode), m_errors);
        }
        account.expireAccessTokens();
        runAndKeep(backend.listProfiles(), m_errors);
        if (store.session)
            accountSecrets << store.session->accessToken << store.session->refreshToken;
        for (const int status : {500, 404, 429}) {
            account.script(QStringLiteral("/api/me"), FaultSwitch::withStatus(status, "{\"error\":\"nope\"}"));
            runAndKeep(backend.getCurrentAccountInfo(), m_errors);
        }
        account.script(QStringLiteral("/api/me"), FaultSwitch::notJson());
        runAndKeep(backend.getCurrentAccountInfo(), m_errors);
        account.script(QStringLiteral("/api/me"), FaultSwitch::dropped());
        runAndKeep(backend.getCurrentAccountInfo(), m_errors);
        account.clearScripts();
        account.setRefreshRejected(401);
        account.expireAccessTokens();
        runAndKeep(backend.getCurrentAccountInfo(), m_errors);
        runAndKeep(backend.changePassword(kAccountPassword, kAccountPassword + u'2'), m_errors);

        // TMDB with its key, answering and failing.
        TmdbStandIn tmdb;
        tmdb.setApiKey(kTmdbKey);
        QVERIFY(tmdb.listen());
        setTmdbOrigins(tmdb.baseUrl().toString(), tmdb.baseUrl().toString());
        {
            HttpClient http;
            const auto service = std::make_shared<TmdbService>(&http, kTmdbKey, QStringLiteral("en-US"));
            runAndKeep(service->searchMovie(QStringLiteral("Sentinel Title")), m_errors);
            tmdb.setFault(QStringLiteral("/3/"), FaultSwitch::withStatus(500));
            runAndKeep(service->getMovieById(603), m_errors);
            tmdb.clearFaults();
        }
        setTmdbOrigins(QString(), QString());

        // Google sign-in through the loopback listener: the one-use code and the PKCE verifier.
        GoogleOAuthStandIn google;
        QVERIFY(google.listen());
        google.setEmail(kAccountEmail);
        {
            GoogleOAuthConfig config;
            config.clientId = QString::fromLatin1(GoogleOAuthStandIn::kDemoClientId);
            config.authHost = google.baseUrl().toString();
            config.tokenHost = google.baseUrl().toString();
            HttpClient browser;
            GoogleDesktopSignIn signIn(config, [&browser](const QUrl &url) {
                HttpRequestOptions options;
                options.url = url;
                options.throwOnErrorStatus = false;
                runDetached(
                    [](HttpClient &client, HttpRequestOptions request) -> QCoro::Task<> {
                        auto page = client.send(std::move(request));
                        co_await std::move(page);
                    }(browser, options),
                    QStringLiteral("test.browser"));
            });
            runAndKeep(signIn.googleSignInDesktop(), m_errors, 15000);
        }
        QStringList googleSecrets;
        for (const HttpRequest &request : google.requests()) {
            if (request.path != QLatin1String("/token"))
                continue;
            const QUrlQuery form(QString::fromUtf8(request.body));
            googleSecrets << form.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded)
                          << form.queryItemValue(QStringLiteral("code_verifier"), QUrl::FullyDecoded);
        }
        googleSecrets.removeAll(QString());
        QVERIFY2(googleSecrets.size() >= 2, "the sign-in exchange carried no code or verifier");

        // Each secret reaches only the host it belongs to.
        const QStringList providerSecrets {kProviderUser, kProviderPassword};
        m_secrets = providerSecrets + accountSecrets + googleSecrets + QStringList {kTmdbKey};
        struct Host {
            const char *name;
            QList<HttpRequest> requests;
            QStringList allowed;
        };
        const QList<Host> hosts {{"provider", panel.requests(), providerSecrets},
            {"M3U host", host.requests(), providerSecrets}, {"account service", account.requests(), accountSecrets},
            {"TMDB", tmdb.requests(), {kTmdbKey}}, {"Google", google.requests(), googleSecrets}};
        for (const Host &h : hosts) {
            QVERIFY2(!h.requests.isEmpty(), h.name);
            QStringList forbidden = m_secrets;
            for (const QString &allowed : h.allowed)
                forbidden.removeAll(allowed);
            for (const HttpRequest &request : h.requests) {
                const QString leak = leakIn(requestBytes(request), forbidden);
                QVERIFY2(leak.isEmpty(),
                    qPrintable(QStringLiteral("the %1 received %2 in %3")
                                   .arg(QString::fromLatin1(h.name), leak, QString::fromUtf8(request.target))));
            }
        }

        // The playback engine opening a credentialed stream that fails.
        {
            MpvPlaybackEngineConfig config;
            config.videoOutput = QStringLiteral("null");
            config.audioOutput = QStringLiteral("null");
            MpvPlaybackEngine engine(config);
            QStringList engineErrors;
            connect(&engine, &PlaybackEngine::errorOccurred, this, [&](const QString &e) { engineErrors.append(e); });
            panel.setFault(QStringLiteral("/live/"), FaultSwitch::withStatus(404));
            runAndKeep(engine.open(QUrl(service.liveStreamUrl(channelId)), std::nullopt, PlaybackSourceKind::Network),
                m_errors);
            QTRY_VERIFY_WITH_TIMEOUT(!engineErrors.isEmpty(), 10000);
            m_errors += engineErrors;
        }

        // Crash reports and breadcrumbs that carry the secrets in every place they could.
        CrashCollector collector;
        QVERIFY(collector.listen());
        QVERIFY(runTask(initObservability(nullptr, collector.dsn())).ok());
        Breadcrumb crumb;
        crumb.category = QStringLiteral("http");
        crumb.message = QStringLiteral("GET ") + credential.playerApiUrl();
        crumb.data = QVariantMap {{QStringLiteral("url"), service.movieStreamUrl(movieId, u"mkv")},
            {QStringLiteral("body"), QStringLiteral("{\"xtream_password\":\"%1\"}").arg(kProviderPassword)}};
        addBreadcrumb(crumb);
        const QString message
            = QStringLiteral("Failed %1 and %2 with Bearer %3")
                  .arg(credential.playerApiUrl(), service.liveStreamUrl(channelId), m_secrets.value(3));
        QVERIFY(runTask(
            reportError(std::make_exception_ptr(AppException(message)), QString(), QStringLiteral("no secret test")))
                    .ok());
        QVERIFY(runTask(CrashReportClient::instance().flush()).ok());
        QVERIFY(!collector.reports().isEmpty());
        for (const CollectedReport &report : collector.reports()) {
            const QString leak = leakIn(report.body, m_secrets);
            QVERIFY2(leak.isEmpty(), qPrintable(QStringLiteral("crash report carries %1").arg(leak)));
        }
        CrashReportClient::instance().close();

        // The box store after saving the provider credential and the account session.
        const QString atRest = leakAtRest({credential, m3u}, signedIn, m_secrets, SessionForm::asStored);
        QVERIFY2(atRest.isEmpty(), qPrintable(atRest));

        for (const QString &text : output.texts() + m_errors) {
            const QString leak = leakIn(text.toUtf8(), m_secrets);
            QVERIFY2(leak.isEmpty(), qPrintable(QStringLiteral("output carries %1: %2").arg(leak, text)));
        }
        // The faults were met, so the error paths ran.
        QVERIFY(m_errors.size() > 20);
    }

    // The at-rest check sees tokens: a session written unprotected is found, the stored form is not.
    void sessionTokensAtRest_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<bool>("leaks");
        QTest::addRow("as the app stores it") << int(SessionForm::asStored) << false;
        QTest::addRow("planted: written unprotected") << int(SessionForm::plainText) << true;
    }
    void sessionTokensAtRest()
    {
        QFETCH(int, form);
        QFETCH(bool, leaks);
        BackendSession session;
        session.accessToken = QStringLiteral("access.sentinel.Tk/9+=");
        session.refreshToken = QStringLiteral("refresh sentinel&Tk%");
        session.accountEmail = kAccountEmail;
        const Credential credential
            = Credential::fromXtreamInput(QStringLiteral("http://127.0.0.1:9"), kProviderUser, kProviderPassword);
        QVERIFY(session.isValid());
        const QString leak = leakAtRest({credential}, session,
            {kProviderUser, kProviderPassword, session.accessToken, session.refreshToken}, SessionForm(form));
        QVERIFY2(leak.isEmpty() != leaks, qPrintable(leak.isEmpty() ? QStringLiteral("nothing found") : leak));
        if (leaks)
            QVERIFY2(leak.contains(QStringLiteral("sentinel")), qPrintable(leak));
    }
};

QTEST_MAIN(NoSecretOutputTest)
#include "tst_no_secret_output.moc"
