/*
 * Runs the application: surfaces are selected before QGuiApplication exists, and shutdown happens
 * while it is still alive.
 */
#include "app_start.h"
#include "shared/platform/app_window.h"

#include <QGuiApplication>

int main(int argc, char *argv[])
{
    orvanel::selectWindowSurfaces();
    QGuiApplication app(argc, argv);
    orvanel::prepareApplication();
    orvanel::launchApplication();
    const int code = app.exec();
    orvanel::stopApplication();
    return code;
}
