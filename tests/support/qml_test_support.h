#pragma once

// Creating QML documents in tests, with the application's modules importable.

#include <QByteArray>
#include <QObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>

namespace orvanel::testing {

// Creates the root object of the QML document `qml` in `engine` (which must outlive it).
// Null when it fails, with the reasons in `error`.
inline std::unique_ptr<QObject> createQml(
    QQmlEngine &engine, const QByteArray &qml, QString *error = nullptr, const QVariantMap &initial = {})
{
    static int documents = 0;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/test_document_%1.qml").arg(++documents)));
    std::unique_ptr<QObject> root(component.createWithInitialProperties(initial));
    if (!root && error)
        *error = component.errorString();
    return root;
}

// The first visible item named `name` below `from` (delegates are children of their view's
// items, not of the document's objects).
inline QQuickItem *findVisibleItem(QQuickItem *from, const QString &name)
{
    for (QQuickItem *child : from->childItems()) {
        if (child->objectName() == name && child->isVisible())
            return child;
        if (QQuickItem *found = findVisibleItem(child, name))
            return found;
    }
    return nullptr;
}

// The item's centre in scene coordinates, for mouse clicks.
inline QPoint sceneCentre(const QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

} // namespace orvanel::testing
