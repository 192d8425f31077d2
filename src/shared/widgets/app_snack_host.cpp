/*
 * Passes snack messages from C++ and QML on as signals, through one shared object. Plain messages
 * are only forwarded; an action snack also leaves its action, its last values and a running expiry
 * timer here, until runAction(), dismiss() or the time-out ends it.
 */
#include "app_snack_host.h"

#include <QQmlEngine>

#include <utility>

namespace orvanel {

AppSnackHost &AppSnackHost::instance()
{
    static AppSnackHost *host = new AppSnackHost();
    return *host;
}

AppSnackHost::AppSnackHost(QObject *parent) : QObject(parent)
{
    m_expiry.setSingleShot(true);
    connect(&m_expiry, &QTimer::timeout, this, &AppSnackHost::dismiss);
}

AppSnackHost *AppSnackHost::create(QQmlEngine *, QJSEngine *)
{
    AppSnackHost *host = &instance();
    QQmlEngine::setObjectOwnership(host, QQmlEngine::CppOwnership);
    return host;
}

void AppSnackHost::show(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty())
        Q_EMIT messageRequested(trimmed);
}

void AppSnackHost::showActionSnack(ActionSnack snack)
{
    const QString trimmed = snack.text.trimmed();
    if (trimmed.isEmpty())
        return;
    // A new message replaces the shown one, and its action with it.
    m_action = snack.actionLabel.isEmpty() ? std::function<void()>() : std::move(snack.onAction);
    m_lastText = trimmed;
    m_lastActionLabel = snack.actionLabel;
    // A duration of 0 or less picks a default, depending on whether a callable action was kept.
    m_lastDurationMs = snack.durationMs > 0 ? snack.durationMs : (m_action ? kActionDurationMs : kDefaultDurationMs);
    m_lastTone = snack.tone;
    // Restarting the timer keeps the previous snack's deadline from closing this one early.
    m_expiry.start(m_lastDurationMs);
    const QString tone = snack.tone == Tone::dark ? QStringLiteral("dark")
        : snack.tone == Tone::alert               ? QStringLiteral("alert")
                                                  : QStringLiteral("surface");
    Q_EMIT actionSnackRequested(trimmed, snack.actionLabel, m_lastDurationMs, tone);
}

void AppSnackHost::runAction()
{
    // Taken out first because dismiss() clears m_action; run last so that a snack shown by the
    // action is not dismissed at once.
    auto action = std::exchange(m_action, {});
    dismiss();
    if (action)
        action();
}

void AppSnackHost::dismiss()
{
    m_expiry.stop();
    m_action = {};
    Q_EMIT actionSnackDismissed();
}

void showSnack(const QPointer<QObject> &context, const QString &text)
{
    if (context)
        AppSnackHost::instance().show(text);
}

} // namespace orvanel
