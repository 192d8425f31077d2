/*
 * Relays a replaceable provider's switch to QML through one process-wide object.
 */
#include "visual_effects.h"

#include "core/preferences/preference_notifiers.h"

#include <QQmlEngine>

namespace orvanel {

VisualEffects &VisualEffects::instance()
{
    static VisualEffects *effects = new VisualEffects;
    return *effects;
}

VisualEffects *VisualEffects::create(QQmlEngine *, QJSEngine *)
{
    VisualEffects *effects = &instance();
    // Without this the QML engine would own, and could delete, the static instance.
    QQmlEngine::setObjectOwnership(effects, QQmlEngine::CppOwnership);
    return effects;
}

bool VisualEffects::isEnabled() const
{
    return m_provider ? m_provider->value() : true;
}

void VisualEffects::follow(VisualEffectsEnabledProvider *provider)
{
    QObject::disconnect(m_connection);
    // Read before the swap: going from no provider (on) to one that is off signals, to one that is
    // on does not.
    const bool was = isEnabled();
    m_provider = provider;
    if (provider)
        m_connection = connect(provider, &VisualEffectsEnabledProvider::changed, this, &VisualEffects::enabledChanged);
    if (was != isEnabled())
        Q_EMIT enabledChanged();
}

} // namespace orvanel
