/*
 * Shows a small window when start-up fails and holds the exit back until two things are true: the
 * window is closed and the report is finished or out of time. Three sources set the two flags of a
 * shared FailureState, namely the report coroutine, the clock's timer and the window's visibility
 * signal. Each calls check, which resumes the waiting showStartupFailure once both flags stand.
 * The application's quit-on-close setting is changed for that time and put back at the end.
 */
#include "startup_failure.h"

#include "core/utils/async.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <memory>

namespace orvanel {

StartupFailureMessage::StartupFailureMessage(QString folder, QObject *parent)
    : QObject(parent), m_folder(std::move(folder))
{
}

QString StartupFailureMessage::title() const
{
    return tr("OrvanelTV could not start");
}

QString StartupFailureMessage::message() const
{
    // Ends in a colon because the window puts the folder's field directly below this text.
    return tr("The local storage could not be opened. Check that this folder exists, that you may write to it "
              "and that the disk is not full, then start OrvanelTV again:");
}

QString StartupFailureMessage::closeLabel() const
{
    return tr("Close");
}

namespace {
// Kept in the source: the window must show even when nothing else of the interface loads.
const char kWindowQml[] = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

ApplicationWindow {
    id: window

    required property var failure

    objectName: "startupFailureWindow"
    title: failure.title
    width: 520
    height: column.implicitHeight + 48
    minimumWidth: 420

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 24
        spacing: 12

        Label {
            objectName: "startupFailureTitle"
            Layout.fillWidth: true
            text: window.failure.title
            font.pixelSize: 18
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        Label {
            objectName: "startupFailureMessage"
            Layout.fillWidth: true
            text: window.failure.message
            wrapMode: Text.Wrap
        }
        TextField {
            objectName: "startupFailureFolder"
            Layout.fillWidth: true
            text: window.failure.folder
            readOnly: true
            selectByMouse: true
        }
        Button {
            objectName: "startupFailureClose"
            Layout.alignment: Qt.AlignRight
            text: window.failure.closeLabel
            onClicked: window.close()
        }
    }
}
)";

// Completion shared by the report, its time limit and the window.
struct FailureState {
    bool reportDone = false;
    bool windowClosed = false;
    std::function<void()> wake;
    void check()
    {
        // The exchange empties `wake` before calling it, so a later check, such as a report ending
        // after its time limit, cannot resume the coroutine a second time.
        if (reportDone && windowClosed && wake)
            std::exchange(wake, nullptr)();
    }
};

// Holds the state by shared pointer, as the delivery may end long after showStartupFailure has
// returned.
QCoro::Task<> awaitReport(std::shared_ptr<FailureState> state, QCoro::Task<> delivery)
{
    try {
        co_await std::move(delivery);
    } catch (...) {
        // A report that cannot leave never holds the exit up.
    }
    state->reportDone = true;
    state->check();
}

struct Wakeup {
    std::shared_ptr<FailureState> state;
    // Covers the case where both flags were set before the wait began, when no later check would
    // come to wake it.
    bool await_ready() const noexcept { return state->reportDone && state->windowClosed; }
    void await_suspend(std::coroutine_handle<> h)
    {
        state->wake = [h] { resumeLater(h); };
    }
    void await_resume() const noexcept { }
};
} // namespace

QCoro::Task<int> showStartupFailure(QQmlEngine &engine, QString folder, QCoro::Task<> reportDelivery, Clock &clock)
{
    auto state = std::make_shared<FailureState>();
    runDetached(awaitReport(state, std::move(reportDelivery)), QStringLiteral("startupFailure.report"));
    // The limit stands in for the report alone. With a stalled report, a window closed after 1 s
    // ends the wait at 3 s, and one closed after 10 s ends it at 10 s.
    const Clock::TimerId limit = clock.schedule(kStartupFailureReportWait, [state] {
        state->reportDone = true;
        state->check();
    });

    // Closing the window must not end the event loop before the report had its time.
    const bool quitOnClose = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);

    auto *message = new StartupFailureMessage(std::move(folder), &engine);
    QQmlComponent component(&engine);
    // A resource address: the component is then compiled at once, not fetched.
    component.setData(QByteArray(kWindowQml), QUrl(QStringLiteral("qrc:/orvanel/app/StartupFailure.qml")));
    QObject *created = nullptr;
    if (component.isReady()) {
        // `failure` is a required property of the window, so it must be given at creation; setting
        // it afterwards would be too late.
        created = component.createWithInitialProperties(
            {{QStringLiteral("failure"), QVariant::fromValue<QObject *>(message)}});
    } else {
        qWarning().noquote() << "[App] The start-up failure window could not be made:" << component.errorString();
    }
    auto *window = qobject_cast<QQuickWindow *>(created);
    if (window) {
        QObject::connect(window, &QWindow::visibleChanged, window, [state, window] {
            if (!window->isVisible()) {
                state->windowClosed = true;
                state->check();
            }
        });
        window->show();
        window->raise();
        window->requestActivate();
    } else {
        // Reached with null or with an object that is no window. The flag is set without a check
        // because nothing waits yet; await_ready reads it below.
        delete created;
        state->windowClosed = true;
    }
    // A named awaiter: g++ 12 destroys a temporary of an awaited operand twice here.
    Wakeup wakeup {state};
    co_await wakeup;
    clock.cancel(limit);
    delete window;
    QGuiApplication::setQuitOnLastWindowClosed(quitOnClose);
    co_return 1;
}

} // namespace orvanel
