#include "app_snack_host.h"

#include <QQmlEngine>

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

void showSnack(const QPointer<QObject> &context, const QString &text)
{
    if (context)
        AppSnackHost::instance().show(text);
}

} // namespace orvanel
