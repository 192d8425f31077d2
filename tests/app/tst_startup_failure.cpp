// A start-up whose local storage cannot open: the message window names the folder, and the
// exit code comes only once the window was closed and the report left or had its 3 s.

#include "core/utils/async.h"
#include "startup_failure.h"
#include "test_support.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace orvanel;
using namespace orvanel::testing;
using namespace std::chrono_literals;

namespace {
// A report delivery that ends when told to (or never).
struct Delivery {
    bool released = false;
    // Read only once the delivery is released, so it has to be set before that flag.
    bool failing = false;
};

// Holds its own share of the state, so the flags stay valid for as long as the coroutine runs. It
// hands control back to the event loop on every turn, which lets the test go on and change them.
QCoro::Task<> deliver(std::shared_ptr<Delivery> d)
{
    while (!d->released)
        co_await yieldToEventLoop();
    if (d->failing)
        throw AppException(QStringLiteral("collector down"));
}

// Asks for a visible window, so one that was closed but not yet destroyed counts as gone.
QQuickWindow *failureWindow()
{
    for (QWindow *w : QGuiApplication::topLevelWindows()) {
        if (w->objectName() == u"startupFailureWindow" && w->isVisible())
            return qobject_cast<QQuickWindow *>(w);
    }
    return nullptr;
}

// A missing item gives an empty text, so the comparisons fail with a readable message instead of
// crashing.
QString textOf(QQuickWindow *window, const char *name)
{
    auto *item = window->findChild<QQuickItem *>(QString::fromLatin1(name));
    return item ? item->property("text").toString() : QString();
}
} // namespace

// Each row is a script of two comma-separated steps, played against a delivery and a clock that
// the test controls. The start-up failure flow runs as a coroutine beside it and fills in the exit
// code when it ends, so an empty code means it is still waiting.
class TestStartupFailure : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheFolderAndWaitsForWindowAndReport_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addRow("report leaves, then the window is closed") << "report,close";
        QTest::addRow("window closed, then the report leaves") << "close,report";
        QTest::addRow("window closed, the report fails") << "close,fail";
        QTest::addRow("window closed, the report never leaves") << "close,3s";
        QTest::addRow("the report never leaves, the window stays open") << "3s,close";
    }
    void showsTheFolderAndWaitsForWindowAndReport()
    {
        QFETCH(QString, order);
        QQmlEngine engine;
        FakeClock clock;
        auto delivery = std::make_shared<Delivery>();
        std::optional<int> code;
        // The lambda captures nothing and takes everything as parameters: those are copied into
        // the coroutine, while captures would die with the temporary lambda at the end of this
        // statement.
        auto flow
            = [](QQmlEngine *e, std::shared_ptr<Delivery> d, FakeClock *c, std::optional<int> *out) -> QCoro::Task<> {
            // Named first: g++ 12 may destroy temporaries of an awaited operand twice.
            auto report = deliver(std::move(d));
            auto shown = showStartupFailure(
                *e, QStringLiteral("/home/viewer/.local/share/OrvanelTV/orvanel_boxes"), std::move(report), *c);
            *out = co_await std::move(shown);
        }(&engine, delivery, &clock, &code);

        QQuickWindow *window = nullptr;
        QTRY_VERIFY((window = failureWindow()) != nullptr);
        QCOMPARE(textOf(window, "startupFailureTitle"), QStringLiteral("OrvanelTV could not start"));
        QVERIFY(textOf(window, "startupFailureMessage").startsWith(u"The local storage could not be opened."));
        QCOMPARE(textOf(window, "startupFailureFolder"),
            QStringLiteral("/home/viewer/.local/share/OrvanelTV/orvanel_boxes"));
        QVERIFY(!textOf(window, "startupFailureClose").isEmpty());

        const QStringList steps = order.split(u',');
        for (int i = 0; i < steps.size(); ++i) {
            QTest::qWait(20);
            // Checked before each step, so in "report,close" it proves first that nothing ends the
            // flow by itself, then that the report alone does not.
            QVERIFY2(!code, "ended before both the window and the report were done");
            const QString &step = steps.at(i);
            if (step == u"report") {
                delivery->released = true;
            } else if (step == u"fail") {
                delivery->failing = true;
                delivery->released = true;
            } else if (step == u"3s") {
                // Tests the edge of the limit: at 2999 ms the flow must still wait, and one more
                // millisecond makes the full 3 s. In "3s,close" the window is still open then, so
                // the code comes only after the next step.
                clock.advance(2999ms);
                QTest::qWait(20);
                QVERIFY(!code);
                clock.advance(1ms);
            } else if (step == u"close") {
                // The window must still be up here, whatever the report did before.
                QVERIFY(failureWindow());
                failureWindow()->close();
            }
        }
        // The code is 1 in every row, also when the report failed or ran out of time.
        QTRY_COMPARE(code, std::optional<int>(1));
        QVERIFY(!failureWindow());
        // In the two "3s" rows nothing has released the delivery yet, and its loop would keep
        // turning.
        delivery->released = true; // lets the detached delivery end
        QTest::qWait(20);
    }
};

QTEST_MAIN(TestStartupFailure)
#include "tst_startup_failure.moc"
