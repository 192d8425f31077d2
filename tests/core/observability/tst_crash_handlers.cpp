// Crashes are reported from a child process (this executable started again with
// ORVANEL_CRASH_CHILD set), which really dies while the collector listens in the parent.

#include "core/observability/observability.h"

#include "crash_collector.h"

#include "core/utils/async.h"
#include "core/utils/errors.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <sys/resource.h>

using namespace orvanel;
using namespace orvanel::testing;

namespace {

constexpr const char *kChildMode = "ORVANEL_CRASH_CHILD";

[[noreturn]] void throwSecret()
{
    throw AppException(QStringLiteral("decoder died on http://h.example:8080/live/viewer1/hunter2/5.ts"));
}

void callWithoutUnwinding() noexcept
{
    throwSecret();
}

// The error passes through a function of the core library, whose frame must be named from that
// library's dynamic symbols.
void throwFromLibraryCallback() noexcept
{
    CancelToken token;
    token.cancel();
    token.onCancel([] { throw AppException(QStringLiteral("cancelled in the library")); });
}

int runCrashingChild(int argc, char **argv, const QByteArray &mode)
{
    QCoreApplication app(argc, argv);
    const rlimit noCore {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);

    // Nothing in it waits, so the task is done when the call returns.
    auto init = initObservability(nullptr, qEnvironmentVariable("ORVANEL_CRASH_DSN"));
    setCurrentRoute(QStringLiteral("/live"));
    Breadcrumb crumb;
    crumb.message = QStringLiteral("open http://h.example:8080/live/viewer1/hunter2/5.ts");
    addBreadcrumb(crumb);

    if (mode == "terminate")
        callWithoutUnwinding();
    else if (mode == "terminate-in-library")
        throwFromLibraryCallback();
    else if (mode == "terminate-without-error")
        std::terminate();
    else if (mode == "qt-fatal")
        qFatal("decoder died on http://h.example:8080/live/viewer1/hunter2/5.ts");
    return 3;
}

} // namespace

class CrashHandlersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_collector.listen()); }
    void init() { m_collector.clear(); }
    void reportsTheCrashBeforeDying_data();
    void reportsTheCrashBeforeDying();

private:
    CrashCollector m_collector;
};

void CrashHandlersTest::reportsTheCrashBeforeDying_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("mechanism");
    QTest::addColumn<QString>("namedFrame");

    const QString scrubbed = QStringLiteral("decoder died on http://h.example:8080/live/***/***/5.ts");
    QTest::addRow("exception escaping a noexcept function")
        << "terminate"
        << "orvanel::AppException" << scrubbed << "terminate" << QString();
    QTest::addRow("exception passing through the core library") << "terminate-in-library"
                                                                << "orvanel::AppException"
                                                                << "cancelled in the library"
                                                                << "terminate"
                                                                << "orvanel::CancelToken::onCancel(";
    QTest::addRow("std::terminate without an error") << "terminate-without-error"
                                                     << "std::terminate"
                                                     << "terminate called without an active exception"
                                                     << "terminate"
                                                     << "std::terminate()";
    QTest::addRow("Qt fatal message") << "qt-fatal"
                                      << "QtFatalMsg" << scrubbed << "qt_fatal" << QString();
}

void CrashHandlersTest::reportsTheCrashBeforeDying()
{
    QFETCH(QString, mode);
    QFETCH(QString, type);
    QFETCH(QString, value);
    QFETCH(QString, mechanism);
    QFETCH(QString, namedFrame);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildMode), mode);
    environment.insert(QStringLiteral("ORVANEL_CRASH_DSN"), m_collector.dsn());
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    // The collector answers from this event loop, so wait without blocking it.
    QTRY_VERIFY_WITH_TIMEOUT(child.state() == QProcess::NotRunning, 20000);
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    QCOMPARE(m_collector.reports().size(), 1);
    const CollectedReport &report = m_collector.reports().first();
    QVERIFY(!report.body.contains("hunter2"));
    QCOMPARE(report.text("/level"), QStringLiteral("fatal"));
    QCOMPARE(report.text("/exception/values/0/type"), type);
    QCOMPARE(report.text("/exception/values/0/value"), value);
    QCOMPARE(report.text("/exception/values/0/mechanism/type"), mechanism);
    const QString stack = report.text("/exception/values/0/stacktrace").value_or(QString());
    QVERIFY(!stack.isEmpty());
    if (!namedFrame.isEmpty())
        QVERIFY2(stack.contains(namedFrame), qPrintable(stack));
    QCOMPARE(report.tags().value(QStringLiteral("route")), QStringLiteral("/live"));
    QCOMPARE(report.tags().value(QStringLiteral("form_factor")), QStringLiteral("desktop"));
    QCOMPARE(report.breadcrumbMessages(), QStringList {QStringLiteral("open http://h.example:8080/live/***/***/5.ts")});
}

int main(int argc, char **argv)
{
    const QByteArray mode = qgetenv(kChildMode);
    if (!mode.isEmpty())
        return runCrashingChild(argc, argv, mode);
    QCoreApplication app(argc, argv);
    CrashHandlersTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crash_handlers.moc"
