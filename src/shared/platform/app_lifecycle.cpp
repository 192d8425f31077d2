#include "app_lifecycle.h"

#include <QGuiApplication>

namespace orvanel {

QtAppLifecycleSource::QtAppLifecycleSource(QObject *parent) : AppLifecycleSource(parent)
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        switch (state) {
        case Qt::ApplicationActive:
            notify(AppLifecycleState::resumed);
            break;
        case Qt::ApplicationInactive:
            notify(AppLifecycleState::inactive);
            break;
        case Qt::ApplicationHidden:
            notify(AppLifecycleState::hidden);
            break;
        case Qt::ApplicationSuspended:
            notify(AppLifecycleState::paused);
            break;
        }
    });
    connect(app, &QCoreApplication::aboutToQuit, this, [this] { notify(AppLifecycleState::detached); });
}

} // namespace orvanel
