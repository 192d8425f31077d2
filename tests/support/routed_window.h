#pragma once

// A real window showing the router's pages and the application's snack bar, for the gui tests
// of the profile flows; screenshots go to the build tree.

#include "features/profiles/profile_screen_services.h"
#include "test_paths.h"

#include "features/player/player_screen_services.h"
#include "features/session/session_preparing_model.h"
#include "shared/router/app_router.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

namespace orvanel::testing {

struct RoutedWindow {
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QObject> root;
    QQuickWindow *window = nullptr;
    QString error;

    bool open(AppRouter *router, SessionPreparingServices *services, ProfileScreenServices *profileServices = nullptr,
        PlayerScreenServices *playerServices = nullptr)
    {
        engine = std::make_unique<QQmlEngine>();
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(
            engine.get(), QUrl::fromLocalFile(orvanel::testing::sourcePath(u"/tests/support/qml/RoutedWindow.qml")));
        if (component.isError()) {
            error = component.errorString();
            return false;
        }
        root.reset(component.createWithInitialProperties({{QStringLiteral("router"), QVariant::fromValue(router)},
            {QStringLiteral("services"), QVariant::fromValue(services)},
            {QStringLiteral("profileServices"), QVariant::fromValue(profileServices)},
            {QStringLiteral("playerServices"), QVariant::fromValue(playerServices)}}));
        error = component.errorString();
        window = qobject_cast<QQuickWindow *>(root.get());
        return window != nullptr;
    }

    // The first item named `name` below the window's content.
    QQuickItem *find(const QString &name) const { return find(window->contentItem(), name); }
    static QQuickItem *find(QQuickItem *item, const QString &name)
    {
        if (item->objectName() == name)
            return item;
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = find(child, name))
                return found;
        }
        return nullptr;
    }

    // Clicks the middle of the first item named `name`; false when there is none or it is hidden.
    bool click(const QString &name) const
    {
        QQuickItem *item = find(name);
        if (!item || !item->isVisible())
            return false;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
        return true;
    }

    // Saves the window under <build>/screenshots/<name>.png; answers the image.
    QImage screenshot(const QString &name) const
    {
        const QImage image = window->grabWindow();
        const QString dir = orvanel::testing::binaryPath(u"/screenshots");
        QDir().mkpath(dir);
        image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        return image;
    }
};

} // namespace orvanel::testing
