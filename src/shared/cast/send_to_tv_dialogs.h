#pragma once

// Send to TV on a view: the target sheet, the confirmation and the help dialogs in QML, the
// snacks through the application's messenger, the decisions in core's `sendToTv`.

#include <QPointer>
#include <QQuickItem>
#include <QString>

#include <qcoro/qcorotask.h>

namespace orvanel {

class Scope;

// Sends `location` (from buildRemotePlayLocation) with `title` to a TV of the account, from
// the view `context`, over the application scope's remote providers. True when accepted.
QCoro::Task<bool> sendToTv(QPointer<QQuickItem> context, Scope &appScope, QString location, QString title);

} // namespace orvanel
