#pragma once

// The visual effects switch as QML reads it: off while the catalog's cold window is open or
// when the viewer turned ambient effects off. On until the application installs the provider.

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace orvanel {

class VisualEffectsEnabledProvider;

class VisualEffects : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool enabled READ isEnabled NOTIFY enabledChanged)

public:
    static VisualEffects &instance();
    static VisualEffects *create(QQmlEngine *, QJSEngine *);

    bool isEnabled() const;
    // Follows `provider` from now on; null: always on.
    void follow(VisualEffectsEnabledProvider *provider);

Q_SIGNALS:
    void enabledChanged();

private:
    explicit VisualEffects(QObject *parent = nullptr) : QObject(parent) { }

    QPointer<VisualEffectsEnabledProvider> m_provider;
    QMetaObject::Connection m_connection;
};

} // namespace orvanel
