/*
 * Resolves the storage service for the notifiers and refreshes the object under a scope key
 * through whichever of three interfaces it offers.
 */
#include "core/preferences/state_notifier.h"

#include "core/storage/local_storage_provider.h"
#include "core/utils/provider.h"

namespace orvanel {

LocalStorage &StateNotifier::storage() const
{
    return *localStorageProvider(*m_scope);
}

void invalidateProvider(Scope &scope, const QString &key)
{
    QObject *object = scope.find(key);
    if (!object)
        return;
    if (auto *notifier = qobject_cast<StateNotifier *>(object)) {
        notifier->invalidate();
        return;
    }
    if (auto *provider = qobject_cast<ProviderBase *>(object)) {
        provider->refresh();
        return;
    }
    // Called by name, so a class outside both bases needs only an invokable method without
    // arguments.
    QMetaObject::invokeMethod(object, "invalidate");
}

} // namespace orvanel
