// No secret in any output: a provider user name and password, an account password and the
// account's tokens go through every client that carries them, on success and on every fault
// the stand-ins can play, and then appear in no log line, no error text, no crash-report body
// and no byte of the box store's database, its log or its key file: not as written, not
// percent-encoded, not form-encoded, not in Base64.

#include "core/utils/errors.h"

#include "account_stand_in.h"
#include "core/api/playlist_health.h"
#include "core/api/xtream_client.h"
#include "core/api/xtream_service.h"
#include "core/backend/backend_client.h"
#include "core/observability/crash_report_client.h"
#include "core/observability/observability.h"
#include "core/storage/boxes/secret_store.h"
#include "core/storage/local_storage.h"
#include "core/utils/gated_catalog.h"
#include "crash_collector.h"
#include "fake_account_store.h"
#include "features/player/engine/mpv_playback_engine.h"
#include "m3u_host.h"
#include "test_support.h"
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
        m_secrets << store.session->accessToken << store.session->refreshToken;
        runAndKeep(backend.getCurrentAccountInfo(), m_errors);
        account.expireAccessTokens();
        runAndKeep(backend.listProfiles(), m_errors);
        if (store.session)
            m_secrets << store.session->accessToken << store.session->refreshToken;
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
        QTemporaryDir folder;
        LocalStorageInitOptions options;
        options.appSupportDir = folder.path();
        options.secrets = std::make_shared<InMemorySecretService>(false);
        QVERIFY(runTask(LocalStorage::init(options)).ok());
        {
            LocalStorage storage;
            QVERIFY(runTask(storage.saveCredential(credential, QStringLiteral("p1"))).ok());
            QVERIFY(runTask(storage.saveCredential(m3u, QStringLiteral("p2"))).ok());
            QVERIFY(runTask(storage.saveBackendSession(store.session)).ok());
            QCOMPARE(storage.getCredential(QStringLiteral("p1")), credential);
        }
        QDirIterator files(folder.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        int read = 0;
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString leak = leakIn(file.readAll(), m_secrets);
            QVERIFY2(leak.isEmpty(), qPrintable(QStringLiteral("%1 holds %2").arg(file.fileName(), leak)));
            ++read;
        }
        QVERIFY(read >= 2); // the database and the key file at least
        LocalStorage::closeSharedStore();

        for (const QString &text : output.texts() + m_errors) {
            const QString leak = leakIn(text.toUtf8(), m_secrets);
            QVERIFY2(leak.isEmpty(), qPrintable(QStringLiteral("output carries %1: %2").arg(leak, text)));
        }
        // The faults were met, so the error paths ran.
        QVERIFY(m_errors.size() > 20);
    }
};

QTEST_MAIN(NoSecretOutputTest)
#include "tst_no_secret_output.moc"
