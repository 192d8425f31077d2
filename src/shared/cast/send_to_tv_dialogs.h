#pragma once

// Send to TV on a view: the target sheet, the confirmation and the help dialogs in QML, the
// decisions in core's `sendToTv`. The snacks go to the messenger the caller hands in: the
// widgets (the card menu) open this flow, so it does not reach back into them.

#include <QPointer>
#include <QQuickItem>
#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class Scope;

// Shows one short message while the view that asked still exists.
using SendToTvSnack = std::function<void(const QPointer<QObject> &context, const QString &text)>;

// Sends `location` (from buildRemotePlayLocation) with `title` to a TV of the account, from
// the view `context`, over the application scope's remote providers. True when accepted.
QCoro::Task<bool> sendToTv(
    QPointer<QQuickItem> context, Scope &appScope, QString location, QString title, SendToTvSnack snack);

} // namespace orvanel
