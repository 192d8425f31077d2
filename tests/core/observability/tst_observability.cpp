#include "core/observability/crash_report_client.h"
#include "core/observability/observability.h"

#include "crash_collector.h"
#include "test_support.h"

#include "core/utils/async.h"
#include "core/utils/clock.h"
#include "core/utils/errors.h"

#include <QTest>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

std::exception_ptr errorWith(const QString &message)
{
    return std::make_exception_ptr(AppException(message));
}

class TmdbHttpError : public AppException {
public:
    explicit TmdbHttpError(int status) : AppException(QStringLiteral("TMDB answered %1").arg(status)) { }
};

QCoro::Task<> failingTask(QString message)
{
    co_await yieldToEventLoop();
    throw AppException(message);
}

} // namespace

// Outside the anonymous namespace: the executable exports it, so a trace can name it.
[[noreturn]] void orvanelTestLoadPlaylist(const QString &message)
{
    throw AppException(message);
}

QCoro::Task<> orvanelTestFailingRefresh()
{
    co_await yieldToEventLoop();
    orvanelTestLoadPlaylist(QStringLiteral("refresh failed"));
}

namespace {

const void *objectOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return dynamic_cast<const void *>(&e);
    } catch (...) {
        return nullptr;
    }
}

// An error made without a throw in the storage of one thrown, caught and freed just before; null
// when the allocator never hands that storage out again (a sanitizer's quarantine).
std::exception_ptr errorMadeWhereAThrownOneLay()
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        const void *freed = nullptr;
        try {
            orvanelTestLoadPlaylist(QStringLiteral("thrown and freed"));
        } catch (const std::exception &e) {
            freed = dynamic_cast<const void *>(&e);
        }
        std::exception_ptr made = errorWith(QStringLiteral("made"));
        if (objectOf(made) == freed)
            return made;
    }
    return {};
}

} // namespace

class ObservabilityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void parsesDsn_data();
    void parsesDsn();
    void readsDsnFromEnvironmentThenEnvFile();
    void runsTheRunnerAfterInitialising();
    void reportArrivesScrubbedWithItsTags();
    void requestOfAnEventArrivesScrubbed();
    void routeTagAndTransaction_data();
    void routeTagAndTransaction();
    void externalApiFailuresAreRateLimitedPerKey();
    void keepsTheLastHundredBreadcrumbs();
    void uncaughtCoroutineErrorIsReported();
    void reportsCarryTheThrowSiteStack_data();
    void reportsCarryTheThrowSiteStack();
    void failedDeliveryIsNotRetried();
    void aCancellationIsNotReported_data();
    void aCancellationIsNotReported();
    void withoutUsableDsnNothingIsSent_data();
    void withoutUsableDsnNothingIsSent();

private:
    void start(std::optional<QString> dsn);
    void flush();

    CrashCollector m_collector;
    FakeClock m_clock;
};

void ObservabilityTest::initTestCase()
{
    QVERIFY(m_collector.listen());
}

void ObservabilityTest::init()
{
    m_collector.clear();
    m_collector.server().setOverride(m_collector.storePath(), std::nullopt);
    setCurrentRoute(std::nullopt);
    ExternalApiAlerts::instance().clear();
    ExternalApiAlerts::instance().setClock(m_clock);
    start(m_collector.dsn());
}

void ObservabilityTest::start(std::optional<QString> dsn)
{
    QVERIFY(runTask(initObservability(nullptr, std::move(dsn))).ok());
}

void ObservabilityTest::flush()
{
    QVERIFY(runTask(CrashReportClient::instance().flush()).ok());
}

void ObservabilityTest::parsesDsn_data()
{
    QTest::addColumn<QString>("dsn");
    QTest::addColumn<QString>("storeUrl"); // empty: rejected

    const QString key = QStringLiteral("0123456789abcdef0123456789abcdef");
    QTest::addRow("http with port") << "http://" + key + "@127.0.0.1:9000/42"
                                    << "http://127.0.0.1:9000/api/42/store/";
    QTest::addRow("https without port") << "https://" + key + "@crash.example.com/7"
                                        << "https://crash.example.com/api/7/store/";
    QTest::addRow("blanks around") << " http://" + key + "@h.example/1\n"
                                   << "http://h.example/api/1/store/";
    QTest::addRow("upper-case key") << "http://" + key.toUpper() + "@h.example/1" << QString();
    QTest::addRow("short key") << "http://abc@h.example/1" << QString();
    QTest::addRow("no key") << "http://h.example/1" << QString();
    QTest::addRow("key with password") << "http://" + key + ":pw@h.example/1" << QString();
    QTest::addRow("project not a number") << "http://" + key + "@h.example/p1" << QString();
    QTest::addRow("no project") << "http://" + key + "@h.example/" << QString();
    QTest::addRow("nested path") << "http://" + key + "@h.example/a/1" << QString();
    QTest::addRow("other scheme") << "ftp://" + key + "@h.example/1" << QString();
    QTest::addRow("not a url") << "crash reporting" << QString();
}

void ObservabilityTest::parsesDsn()
{
    QFETCH(QString, dsn);
    QFETCH(QString, storeUrl);
    const std::optional<CrashDsn> parsed = CrashDsn::parse(dsn);
    if (storeUrl.isEmpty()) {
        QVERIFY(!parsed);
        return;
    }
    QVERIFY(parsed);
    QCOMPARE(parsed->storeUrl.toString(), storeUrl);
    QCOMPARE(parsed->publicKey, QStringLiteral("0123456789abcdef0123456789abcdef"));
}

void ObservabilityTest::readsDsnFromEnvironmentThenEnvFile()
{
    const EnvConfig config = EnvConfig::parse("ORVANEL_BACKEND_URL=http://b\nORVANEL_CRASH_DSN=\"http://from-file\"\n");
    qunsetenv("ORVANEL_CRASH_DSN");
    QCOMPARE(readCrashDsnSetting(config), std::optional<QString>(QStringLiteral("http://from-file")));
    QCOMPARE(readCrashDsnSetting(EnvConfig()), std::nullopt);

    qputenv("ORVANEL_CRASH_DSN", "http://from-environment");
    QCOMPARE(readCrashDsnSetting(config), std::optional<QString>(QStringLiteral("http://from-environment")));
    qputenv("ORVANEL_CRASH_DSN", "  ");
    QCOMPARE(readCrashDsnSetting(config), std::optional<QString>(QStringLiteral("http://from-file")));
    qunsetenv("ORVANEL_CRASH_DSN");
}

void ObservabilityTest::runsTheRunnerAfterInitialising()
{
    CrashReportClient::instance().close();
    bool enabledInRunner = false;
    bool runnerDone = false;
    const auto result = runTask(initObservability(
        [&]() -> QCoro::Task<> {
            enabledInRunner = CrashReportClient::instance().isEnabled();
            co_await yieldToEventLoop();
            runnerDone = true;
        },
        m_collector.dsn()));
    QVERIFY(result.ok());
    QVERIFY(enabledInRunner);
    QVERIFY(runnerDone);
}

void ObservabilityTest::reportArrivesScrubbedWithItsTags()
{
    Breadcrumb crumb;
    crumb.category = QStringLiteral("http");
    crumb.message = QStringLiteral("GET http://provider.example:8080/live/viewer1/hunter2/101.ts");
    crumb.data
        = QVariantMap {{QStringLiteral("url"), QStringLiteral("/player_api.php?username=viewer1&password=hunter2")},
            {QStringLiteral("status_code"), 500}};
    addBreadcrumb(crumb);

    const QString message = QStringLiteral("Login failed for /player_api.php?username=viewer1&password=hunter2 "
                                           "with Authorization: Bearer eyJ0eXAi.c2VjcmV0.sig at "
                                           "http://provider.example:8080/movie/viewer1/hunter2/77.mkv");
    QVERIFY(
        runTask(reportError(errorWith(message), QStringLiteral("#0 main"), QStringLiteral("playlist refresh"))).ok());
    flush();

    QCOMPARE(m_collector.reports().size(), 1);
    const CollectedReport &report = m_collector.reports().first();
    for (const char *secret : {"hunter2", "viewer1", "eyJ0eXAi", "c2VjcmV0"})
        QVERIFY2(!report.body.contains(secret), secret);
    QCOMPARE(report.text("/exception/values/0/value"),
        QStringLiteral("Login failed for /player_api.php?username=***&password=*** with Authorization: Bearer "
                       "*** at http://provider.example:8080/movie/***/***/77.mkv"));
    QCOMPARE(report.text("/exception/values/0/type"), QStringLiteral("orvanel::AppException"));
    QCOMPARE(report.text("/exception/values/0/stacktrace"), QStringLiteral("#0 main"));
    QCOMPARE(report.breadcrumbMessages(),
        QStringList {QStringLiteral("GET http://provider.example:8080/live/***/***/101.ts")});
    QCOMPARE(
        report.text("/breadcrumbs/values/0/data/url"), QStringLiteral("/player_api.php?username=***&password=***"));
    QVERIFY(report.has("/breadcrumbs/values/0/data/status_code"));
    QCOMPARE(report.text("/environment"), QStringLiteral("production"));
    const QMap<QString, QString> tags = report.tags();
    QCOMPARE(tags.value(QStringLiteral("report_context")), QStringLiteral("playlist refresh"));
    QCOMPARE(tags.value(QStringLiteral("form_factor")), QStringLiteral("desktop"));
    QCOMPARE(m_collector.rejected(), 0);
}

void ObservabilityTest::requestOfAnEventArrivesScrubbed()
{
    CrashEvent event = CrashEvent::fromException(errorWith(QStringLiteral("boom")), {}, QStringLiteral("report"));
    CrashRequest request;
    request.url = QStringLiteral("http://cdn.example:25461/viewer1/hunter2/4242");
    request.queryString = QStringLiteral("token=abc&lang=fr");
    request.headers = StringMap {{QStringLiteral("Authorization"), QStringLiteral("Bearer abc.def")},
        {QStringLiteral("Accept"), QStringLiteral("application/json")}};
    event.request = request;
    QVERIFY(CrashReportClient::instance().captureEvent(event));
    flush();

    QCOMPARE(m_collector.reports().size(), 1);
    const CollectedReport &report = m_collector.reports().first();
    QCOMPARE(report.text("/request/url"), QStringLiteral("http://cdn.example:25461/***/***/4242"));
    QCOMPARE(report.text("/request/query_string"), QStringLiteral("token=***&lang=fr"));
    QCOMPARE(report.text("/request/headers/Authorization"), QStringLiteral("Bearer ***"));
    QCOMPARE(report.text("/request/headers/Accept"), QStringLiteral("application/json"));
}

void ObservabilityTest::routeTagAndTransaction_data()
{
    QTest::addColumn<std::optional<QString>>("route");
    QTest::addColumn<std::optional<QString>>("ownTransaction");
    QTest::addColumn<std::optional<QString>>("expectedTransaction");

    const std::optional<QString> none;
    const std::optional<QString> live = QStringLiteral("/live");
    const std::optional<QString> job = QStringLiteral("catalog import");
    QTest::addRow("before any navigation") << none << none << none;
    QTest::addRow("before any navigation, own transaction") << none << job << job;
    QTest::addRow("after navigation") << live << none << live;
    QTest::addRow("after navigation, own transaction") << live << job << job;
}

void ObservabilityTest::routeTagAndTransaction()
{
    QFETCH(std::optional<QString>, route);
    QFETCH(std::optional<QString>, ownTransaction);
    QFETCH(std::optional<QString>, expectedTransaction);

    if (route)
        setCurrentRoute(route);
    CrashEvent event = CrashEvent::fromException(errorWith(QStringLiteral("x")), {}, QStringLiteral("report"));
    event.transaction = ownTransaction;
    QVERIFY(CrashReportClient::instance().captureEvent(event));
    flush();

    QCOMPARE(m_collector.reports().size(), 1);
    const CollectedReport &report = m_collector.reports().first();
    const QMap<QString, QString> tags = report.tags();
    QCOMPARE(tags.value(QStringLiteral("form_factor")), QStringLiteral("desktop"));
    QCOMPARE(tags.contains(QStringLiteral("route")), route.has_value());
    if (route)
        QCOMPARE(tags.value(QStringLiteral("route")), *route);
    QCOMPARE(report.text("/transaction"), expectedTransaction);
}

void ObservabilityTest::externalApiFailuresAreRateLimitedPerKey()
{
    const auto fail = [](int status) {
        return runTask(reportExternalApiFailure(ExternalApi::tmdb, std::make_exception_ptr(TmdbHttpError(status)),
                           QString(), QStringLiteral("tmdb_http_%1").arg(status)))
            .ok();
    };
    const auto contexts = [this] {
        QStringList out;
        for (const CollectedReport &report : m_collector.reports())
            out << report.tags().value(QStringLiteral("report_context"));
        return out;
    };

    QVERIFY(fail(500));
    m_clock.advance(std::chrono::minutes(3));
    QVERIFY(fail(404));
    m_clock.advance(std::chrono::minutes(3));
    QVERIFY(fail(500)); // 6 minutes after the first 500: silent
    flush();
    QCOMPARE(contexts(), (QStringList {QStringLiteral("tmdb_http_500"), QStringLiteral("tmdb_http_404")}));

    m_clock.advance(std::chrono::minutes(4) - Millis(1));
    QVERIFY(fail(500)); // one millisecond short of 10 minutes
    m_clock.advance(Millis(1));
    QVERIFY(fail(500)); // exactly 10 minutes
    QVERIFY(runTask(reportExternalApiFailure(ExternalApi::aiSuggestions, errorWith(QStringLiteral("quota")), QString(),
                        QStringLiteral("tmdb_http_500")))
                .ok()); // same context, other service
    flush();
    QCOMPARE(contexts(),
        (QStringList {QStringLiteral("tmdb_http_500"), QStringLiteral("tmdb_http_404"), QStringLiteral("tmdb_http_500"),
            QStringLiteral("tmdb_http_500")}));
}

void ObservabilityTest::keepsTheLastHundredBreadcrumbs()
{
    for (int i = 0; i < 130; ++i) {
        Breadcrumb crumb;
        crumb.message = QStringLiteral("crumb %1").arg(i);
        addBreadcrumb(crumb);
    }
    QVERIFY(runTask(reportError(errorWith(QStringLiteral("x")), QString(), QStringLiteral("ctx"))).ok());
    flush();

    QCOMPARE(m_collector.reports().size(), 1);
    const QStringList messages = m_collector.reports().first().breadcrumbMessages();
    QCOMPARE(messages.size(), 100);
    QCOMPARE(messages.first(), QStringLiteral("crumb 30"));
    QCOMPARE(messages.last(), QStringLiteral("crumb 129"));
}

void ObservabilityTest::uncaughtCoroutineErrorIsReported()
{
    runDetached(failingTask(QStringLiteral("refresh of http://h.example:80/u/hunter2/9.ts failed")),
        QStringLiteral("playlist background refresh"));
    QTRY_COMPARE(m_collector.reports().size(), 1);

    const CollectedReport &report = m_collector.reports().first();
    QCOMPARE(
        report.text("/exception/values/0/value"), QStringLiteral("refresh of http://h.example:80/***/***/9.ts failed"));
    QCOMPARE(report.text("/exception/values/0/mechanism/type"), QStringLiteral("coroutine_root"));
    QCOMPARE(report.tags().value(QStringLiteral("report_context")), QStringLiteral("playlist background refresh"));
    QCOMPARE(report.tags().value(QStringLiteral("form_factor")), QStringLiteral("desktop"));
}

void ObservabilityTest::reportsCarryTheThrowSiteStack_data()
{
    QTest::addColumn<QString>("path");
    QTest::addRow("reportError") << "report";
    QTest::addRow("coroutine root") << "root";
    QTest::addRow("reportError of an error never thrown") << "made";
    QTest::addRow("reportError of an error never thrown, where a thrown one lay") << "reused";
}

// The trace names the function that threw, demangled, one frame a line.
void ObservabilityTest::reportsCarryTheThrowSiteStack()
{
    QFETCH(QString, path);
    if (path == u"report") {
        std::exception_ptr error;
        try {
            orvanelTestLoadPlaylist(QStringLiteral("load failed"));
        } catch (...) {
            error = std::current_exception();
        }
        QVERIFY(runTask(reportError(error, QString(), QStringLiteral("ctx"))).ok());
    } else if (path == u"root") {
        runDetached(orvanelTestFailingRefresh(), QStringLiteral("refresh"));
    } else if (path == u"made") {
        QVERIFY(runTask(reportError(errorWith(QStringLiteral("made")), QString(), QStringLiteral("ctx"))).ok());
    } else {
        const std::exception_ptr made = errorMadeWhereAThrownOneLay();
        if (!made)
            QSKIP("freed exception storage is not handed out again");
        QVERIFY(runTask(reportError(made, QString(), QStringLiteral("ctx"))).ok());
    }
    QTRY_COMPARE(m_collector.reports().size(), 1);
    const QString trace = m_collector.reports().first().text("/exception/values/0/stacktrace").value_or(QString());
    const QStringList frames = trace.split(u'\n');
    QVERIFY2(frames.size() > 2, qPrintable(trace));
    QVERIFY2(frames.first().startsWith(u"#0 "), qPrintable(trace));
    if (path == u"made" || path == u"reused") {
        // Never thrown: where it was reported, not the stack of an earlier throw.
        QVERIFY2(!trace.contains(u"orvanelTestLoadPlaylist"), qPrintable(trace));
        QVERIFY2(trace.contains(u"orvanel::reportError("), qPrintable(trace));
        if (path == u"made")
            QVERIFY2(trace.contains(u"ObservabilityTest::reportsCarryTheThrowSiteStack()"), qPrintable(trace));
    } else {
        QVERIFY2(frames.first().contains(u"orvanelTestLoadPlaylist(QString const&)"), qPrintable(trace));
    }
}

void ObservabilityTest::failedDeliveryIsNotRetried()
{
    m_collector.server().setOverride(m_collector.storePath(), HttpReply::empty(503));
    QVERIFY(runTask(reportError(errorWith(QStringLiteral("x")), QString(), QStringLiteral("ctx"))).ok());
    flush();
    QCOMPARE(m_collector.server().requestCount(m_collector.storePath()), 1);
    QCOMPARE(CrashReportClient::instance().inFlight(), 0);

    // The client keeps working once the collector answers again.
    m_collector.server().setOverride(m_collector.storePath(), std::nullopt);
    QVERIFY(runTask(reportError(errorWith(QStringLiteral("y")), QString(), QStringLiteral("ctx"))).ok());
    flush();
    QCOMPARE(m_collector.reports().size(), 1);
}

// Work ended by the window's close or a profile switch throws OperationCancelled: whoever hands
// it on to reportError, nothing reaches the collector (the report itself would then be cut by
// the close).
void ObservabilityTest::aCancellationIsNotReported_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("reports");
    QTest::addRow("cancelled") << "cancelled" << 0;
    QTest::addRow("a failure") << "failure" << 1;
}

void ObservabilityTest::aCancellationIsNotReported()
{
    QFETCH(QString, kind);
    QFETCH(int, reports);
    const std::exception_ptr error = kind == u"cancelled" ? std::make_exception_ptr(OperationCancelled())
                                                          : errorWith(QStringLiteral("refresh failed"));
    QVERIFY(runTask(reportError(error, QString(), QStringLiteral("playlist refresh"))).ok());
    flush();
    QCOMPARE(m_collector.server().requestCount(m_collector.storePath()), reports);
    QCOMPARE(m_collector.reports().size(), reports);
}

void ObservabilityTest::withoutUsableDsnNothingIsSent_data()
{
    QTest::addColumn<std::optional<QString>>("dsn");
    QTest::addRow("absent") << std::optional<QString>();
    QTest::addRow("empty") << std::optional<QString>(QString());
    QTest::addRow("malformed") << std::optional<QString>(QStringLiteral("http://127.0.0.1:1/42"));
}

void ObservabilityTest::withoutUsableDsnNothingIsSent()
{
    QFETCH(std::optional<QString>, dsn);
    start(dsn);
    QVERIFY(!CrashReportClient::instance().isEnabled());

    addBreadcrumb(Breadcrumb {});
    QVERIFY(runTask(reportError(errorWith(QStringLiteral("x")), QString(), QStringLiteral("ctx"))).ok());
    runDetached(failingTask(QStringLiteral("y")), QStringLiteral("root"));
    QVERIFY(!CrashReportClient::instance().captureEvent(CrashEvent {}));
    // The detached task fails on the next turn of the event loop, before this yield returns.
    QVERIFY(runTask(yieldToEventLoop()).ok());
    flush();
    QCOMPARE(CrashReportClient::instance().inFlight(), 0);
    QVERIFY(m_collector.server().requests().isEmpty());
}

QTEST_GUILESS_MAIN(ObservabilityTest)
#include "tst_observability.moc"
