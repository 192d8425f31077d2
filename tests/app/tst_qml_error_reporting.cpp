// Runtime errors of the interface's QML and JavaScript: breadcrumbs for every warning, one
// scrubbed report per uncaught error and place, delivered to a stand-in collector.

#include "core/observability/crash_report_client.h"
#include "core/observability/observability.h"
#include "crash_collector.h"
#include "qml_error_reporting.h"
#include "test_support.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;

// The tests share one collector and one observability set-up, both made in initTestCase, so a
// report travels the real delivery path before a test reads it. Each test builds its own engine
// and attaches a QmlErrorReporter to it before creating any object, because the errors of interest
// are raised while the object is being created.
class TestQmlErrorReporting : public QObject {
    Q_OBJECT

private:
    CrashCollector m_collector;

    // Compiles the text from memory under a made-up qrc address, which is the place the errors
    // then name. Component.onCompleted runs inside component.create(), so its warnings are already
    // out when this returns. The caller owns the object and must drop it before the engine; when
    // the QML does not compile the result is null and the reason is printed.
    std::unique_ptr<QObject> create(QQmlEngine &engine, const QByteArray &qml)
    {
        QQmlComponent component(&engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/screens/Broken.qml")));
        std::unique_ptr<QObject> object(component.create());
        if (!object)
            qWarning() << component.errorString();
        return object;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The collector has to be listening before its dsn is handed to the observability set-up
        // on the next line.
        QVERIFY(m_collector.listen());
        QVERIFY(runTask(initObservability(nullptr, m_collector.dsn())).ok());
    }
    // Reports left by an earlier test would upset the exact counts, so each test starts from an
    // empty collector.
    void init() { m_collector.clear(); }

    void recognisesUncaughtErrors_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("uncaught");
        QTest::addRow("thrown Error") << "Error: boom" << true;
        QTest::addRow("type error") << "TypeError: Cannot read property 'x' of null" << true;
        QTest::addRow("reference error") << "ReferenceError: nope is not defined" << true;
        QTest::addRow("binding loop") << "QML Item: Binding loop detected for property \"width\"" << false;
        QTest::addRow("assignment warning") << "Unable to assign [undefined] to QString" << false;
        // The error name has to open the description: "Error: boom" counts, the same word after
        // "Something: " does not.
        QTest::addRow("error word later") << "Something: Error: inside" << false;
    }
    void recognisesUncaughtErrors()
    {
        QFETCH(QString, description);
        QFETCH(bool, uncaught);
        QCOMPARE(isUncaughtJavaScriptError(description), uncaught);
    }

    void uncaughtErrorIsReportedOnceAndScrubbed()
    {
        QQmlEngine engine;
        QmlErrorReporter reporter(engine);
        // Each ignoreMessage call consumes one message, and an expected message that never comes
        // fails the test. Two objects are created below, so the warning is expected twice: the
        // repeat is still logged, only its report is held back.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Error: sign-in failed")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Error: sign-in failed")));
        const QByteArray qml = "import QtQuick\n"
                               "Item {\n"
                               "  Component.onCompleted: {\n"
                               "    throw new Error(\"sign-in failed for ?username=ann&password=hunter2\")\n"
                               "  }\n"
                               "}\n";
        auto first = create(engine, qml);
        auto second = create(engine, qml); // the same place and message: no second report
        QTRY_COMPARE(m_collector.reports().size(), 1);
        // The check above passes as soon as one report is in; this pause gives a wrongly sent
        // second one time to arrive before the count is taken again.
        QTest::qWait(100);
        QCOMPARE(m_collector.reports().size(), 1);

        const CollectedReport &report = m_collector.reports().first();
        QCOMPARE(report.text("/exception/values/0/type"), QStringLiteral("orvanel::QmlRuntimeError"));
        const QString value = report.text("/exception/values/0/value").value_or(QString());
        QVERIFY2(value.contains(u"username=***&password=***"), qPrintable(value));
        QVERIFY(!value.contains(u"hunter2"));
        const QString place = report.text("/exception/values/0/stacktrace").value_or(QString());
        // The throw stands on the fourth line of the QML text (import, Item,
        // Component.onCompleted, throw), hence ":4". Adding a line above it changes this number.
        QVERIFY2(place.startsWith(u"qrc:/screens/Broken.qml:4"), qPrintable(place));
        QCOMPARE(report.tags().value(QStringLiteral("report_context")), QStringLiteral("qml"));
        // The warnings became breadcrumbs, scrubbed too.
        const QStringList crumbs = report.breadcrumbMessages();
        QVERIFY2(!crumbs.isEmpty() && crumbs.last().contains(u"password=***"), qPrintable(crumbs.join(u'|')));
    }

    // A warning that is not an uncaught error leaves a breadcrumb and no report.
    void warningOnlyLeavesABreadcrumb()
    {
        QQmlEngine engine;
        QStringList reported;
        // This callback takes the reports, so the list shows whether one was raised. The lambda
        // refers to the list, which is therefore declared first and outlives the reporter.
        QmlErrorReporter reporter(
            engine, [&](std::exception_ptr, const QString &, const QString &context) { reported.append(context); });
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Unable to assign")));
        // The property "missing" is undefined, so binding it to a string property only warns; the
        // object is still created.
        auto object = create(engine,
            "import QtQuick\n"
            "Item { property var missing; property string label: missing }\n");
        QVERIFY(object);
        QTest::qWait(50);
        QVERIFY(reported.isEmpty());

        // The next report carries it.
        QVERIFY(
            runTask(reportError(std::make_exception_ptr(AppException(QStringLiteral("x"))), {}, QStringLiteral("t")))
                .ok());
        QTRY_COMPARE(m_collector.reports().size(), 1);
        // The warning must be the newest breadcrumb, so nothing that logs may be put between
        // creating the object and sending this report.
        const QStringList crumbs = m_collector.reports().first().breadcrumbMessages();
        QVERIFY2(!crumbs.isEmpty() && crumbs.last().contains(u"Unable to assign"), qPrintable(crumbs.join(u'|')));
    }
};

QTEST_MAIN(TestQmlErrorReporting)
#include "tst_qml_error_reporting.moc"
