#include "app_snack_host.h"

#include <QQmlEngine>

#include <utility>

namespace orvanel {

AppSnackHost &AppSnackHost::instance()
{
    static AppSnackHost *host = new AppSnackHost();
    return *host;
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
    m_lastDurationMs = snack.durationMs;
    Q_EMIT actionSnackRequested(trimmed, snack.actionLabel, snack.durationMs);
}

void AppSnackHost::runAction()
{
    if (auto action = std::exchange(m_action, {}))
        action();
}

void showSnack(const QPointer<QObject> &context, const QString &text)
{
    if (context)
        AppSnackHost::instance().show(text);
}

} // namespace orvanel
