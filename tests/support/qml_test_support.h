#pragma once

// Creating QML documents in tests, with the application's modules importable.

#include <QByteArray>
#include <QObject>
#include <QQmlComponent>
#include <QQmlEngine>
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

} // namespace orvanel::testing
