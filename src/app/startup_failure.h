#pragma once

// When the local storage cannot open, the application cannot run: the viewer sees a short
// message window naming the storage folder, the crash report gets up to 3 s to leave, and
// the process ends with exit code 1 once the window is closed.

#include "core/utils/clock.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

class QQmlEngine;

namespace orvanel {

// The texts of the message window.
class StartupFailureMessage : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString folder READ folder CONSTANT)
    Q_PROPERTY(QString closeLabel READ closeLabel CONSTANT)

public:
    explicit StartupFailureMessage(QString folder, QObject *parent = nullptr);

    QString title() const;
    QString message() const;
    QString folder() const { return m_folder; }
    QString closeLabel() const;

private:
    QString m_folder;
};

// The most the report is waited for before the process may end.
constexpr Millis kStartupFailureReportWait {3000};

// Shows the message window in `engine` and answers the exit code (1) once the window was
// closed and `reportDelivery` completed or 3 s passed on `clock`, whichever comes first.
// When no window can be shown it answers as soon as the report is done or the 3 s are over.
QCoro::Task<int> showStartupFailure(
    QQmlEngine &engine, QString folder, QCoro::Task<> reportDelivery, Clock &clock = Clock::system());

} // namespace orvanel
