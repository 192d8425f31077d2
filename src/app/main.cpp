#include "app_start.h"

#include <QGuiApplication>
#include <QQuickWindow>

int main(int argc, char *argv[])
{
    // The video item renders through OpenGL; select it before any window exists.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    orvanel::prepareApplication();
    orvanel::launchApplication();
    const int code = app.exec();
    orvanel::stopApplication();
    return code;
}
