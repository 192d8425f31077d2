// The top bar's search control on fake time: what is handed on and when, and when the
// control shows its open form.

#include "shared/widgets/top_nav/nav_search_control.h"

#include <QSignalSpy>
#include <QtTest>

using namespace orvanel;

// Drives the control's model without any QML. Each table row is a script of steps that the test
// method turns into calls on the model, so a new case usually needs just a new row.
class NavSearchControlTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Steps: "type:<text>", "clear", "wait:<ms>", "set:<text>" (the shell writes the field).
    void handOn_data()
    {
        // "start" is the text present before the first step, and "handedOn" lists all texts the
        // control passes on, in order.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("handedOn");

        // The second letter comes at 100 ms and restarts the pause, so the text is due at 320 ms;
        // this row stops at 319.
        QTest::addRow("typing hands on 220 ms after the last change")
            << "" << QStringList {"type:d", "wait:100", "type:du", "wait:219"} << QStringList {};
        // One millisecond more than the row above reaches 320 ms, and "du" goes out once, without
        // the "d" before it.
        QTest::addRow("typing then the pause")
            << "" << QStringList {"type:d", "wait:100", "type:du", "wait:220"} << QStringList {"du"};
        // Nothing had gone out yet, so the empty text is no news, and the pending "du" is dropped;
        // the long wait would reveal it.
        QTest::addRow("two letters then clear within 220 ms: nothing")
            << "" << QStringList {"type:d", "type:du", "wait:100", "clear", "wait:500"} << QStringList {};
        // No wait follows the clear: the empty text does not sit out the pause, and the pending
        // "dun" is lost.
        QTest::addRow("clear after a text was handed on: the empty text at once")
            << "" << QStringList {"type:du", "wait:220", "type:dun", "clear"} << QStringList {"du", ""};
        // "du" went out at 220 ms. Typing it again replaces the pending "dun" with a text equal to
        // the last one handed on, so there is nothing to send.
        QTest::addRow("back to the last text handed on within 220 ms: nothing")
            << "" << QStringList {"type:du", "wait:220", "type:dun", "wait:50", "type:du", "wait:500"}
            << QStringList {"du"};
        // "dune" is not repeated after the detour over "dunes", yet clearing it is a change and
        // sends the empty text.
        QTest::addRow("the starting text counts as handed on")
            << "dune" << QStringList {"type:dunes", "type:dune", "wait:500", "clear"} << QStringList {""};
        // The shell's write does not change what counts as last handed on: that is still "du", so
        // typing "du" again sends nothing and the list keeps one entry.
        QTest::addRow("text written by the shell is not handed on")
            << "" << QStringList {"type:du", "wait:220", "set:", "wait:500", "type:du", "wait:220"}
            << QStringList {"du"};
        // The text is neither trimmed nor lowercased on its way out.
        QTest::addRow("spaces go on as typed")
            << "" << QStringList {"type: Dune ", "wait:220"} << QStringList {" Dune "};
    }

    // Runs one row's script against a new model and clock, and compares the exact sequence of
    // texts.
    void handOn()
    {
        QFETCH(QString, start);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, handedOn);

        FakeClock clock;
        NavSearchControlModel control;
        control.setClock(clock);
        // Done before the signal is connected, so the list holds only what the steps cause.
        control.setControllerText(start);
        QStringList got;
        connect(&control, &NavSearchControlModel::handOn, this, [&got](const QString &text) { got.append(text); });
        for (const QString &step : std::as_const(steps)) {
            if (step.startsWith(u"type:"))
                control.edited(step.mid(5));
            else if (step == u"clear")
                control.clear();
            else if (step.startsWith(u"wait:"))
                clock.advance(Millis(step.mid(5).toInt()));
            else if (step.startsWith(u"set:"))
                control.setControllerText(step.mid(4));
        }
        QCOMPARE(got, handedOn);
    }

    // Steps: "enter", "leave", "tap", "focus", "blur", "type:<text>", "clear".
    void openForm_data()
    {
        // The rows together give the rule: the control is open while it is hovered, focused or
        // holds text, and a tap opens it before the focus has arrived.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("focusRequests");

        QTest::addRow("closed at rest") << QStringList {} << false << 0;
        QTest::addRow("hovered") << QStringList {"enter"} << true << 0;
        QTest::addRow("leaving unfocused and empty closes") << QStringList {"enter", "leave"} << false << 0;
        QTest::addRow("leaving with text stays open") << QStringList {"enter", "type:du", "leave"} << true << 0;
        QTest::addRow("a tap opens and asks for the focus") << QStringList {"tap"} << true << 1;
        // The field already has the focus, so the tap has nothing to ask for.
        QTest::addRow("a tap on the focused field asks nothing") << QStringList {"focus", "tap"} << true << 0;
        QTest::addRow("tapped, then left while focused: open")
            << QStringList {"enter", "tap", "focus", "leave"} << true << 1;
        // The tap's own effect ends with the focus: left, blurred and empty, nothing keeps the
        // control open.
        QTest::addRow("losing the focus away from the control, empty: closed")
            << QStringList {"enter", "tap", "focus", "leave", "blur"} << false << 1;
        QTest::addRow("losing the focus while hovered stays open")
            << QStringList {"enter", "tap", "focus", "blur"} << true << 1;
        // The pointer never entered in this row, so after the clear the focus alone holds it open
        // until the blur.
        QTest::addRow("cleared and blurred away: closed")
            << QStringList {"tap", "focus", "type:du", "clear", "blur"} << false << 1;
    }

    // The clock is not advanced here, so the open state has to follow each step at once.
    void openForm()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, open);
        QFETCH(int, focusRequests);

        FakeClock clock;
        NavSearchControlModel control;
        control.setClock(clock);
        control.setControllerText(QString());
        QSignalSpy requests(&control, &NavSearchControlModel::focusRequested);
        for (const QString &step : std::as_const(steps)) {
            if (step == u"enter")
                control.pointerEntered();
            else if (step == u"leave")
                control.pointerExited();
            else if (step == u"tap")
                control.tapped();
            else if (step == u"focus")
                control.focusChanged(true);
            else if (step == u"blur")
                control.focusChanged(false);
            else if (step.startsWith(u"type:"))
                control.edited(step.mid(5));
            else if (step == u"clear")
                control.clear();
        }
        QCOMPARE(control.isOpen(), open);
        // The model gives the target width directly, 36 px closed and 252 px open, with no values
        // in between.
        QCOMPARE(control.width(), open ? 252 : 36);
        QCOMPARE(requests.count(), focusRequests);
    }

    // Destroys the control while a text still waits for its pause to end, and then lets the time
    // pass.
    void pendingHandOnDiesWithTheControl()
    {
        FakeClock clock;
        int handed = 0;
        {
            NavSearchControlModel control;
            control.setClock(clock);
            connect(&control, &NavSearchControlModel::handOn, this, [&handed] { ++handed; });
            control.edited(QStringLiteral("du"));
            // Proves that a hand-on really was waiting; otherwise the checks below would pass
            // without testing anything.
            QVERIFY(control.hasPendingHandOn());
        }
        // Well past the 220 ms pause, so a timer left behind would fire now, against a control
        // that no longer exists.
        clock.advance(Millis(500));
        QCOMPARE(handed, 0);
        QCOMPARE(clock.pendingTimers(), 0);
    }
};

QTEST_MAIN(NavSearchControlTest)
#include "tst_nav_search_control.moc"
