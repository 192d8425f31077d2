#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>

#include <clocale>

int main(int argc, char *argv[])
{
    // The video item renders through OpenGL; select it before any window exists.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("OrvanelTV"));
    QGuiApplication::setOrganizationName(QStringLiteral("Orvanel"));
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/qt/qml/OrvanelTV/assets/branding/orvanel-tv-icon.svg")));
    // libmpv refuses to start under a numeric locale other than C (decimal commas).
    std::setlocale(LC_NUMERIC, "C");

    QQmlApplicationEngine engine;
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/OrvanelTV/Main.qml")));
    return app.exec();
}
