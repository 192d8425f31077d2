#pragma once

// The one list of providers that belong to the open profile. After the open profile changes,
// or after the account synchronisation wrote another state into it, the callers invalidate
// them so that each reads the storage again for the profile open at that moment.

#include <QString>
#include <QStringList>

#include <functional>

namespace orvanel {

class Scope;

// The scope keys of the profile-dependent providers, in the order they are invalidated.
const QStringList &profileScopedProviderKeys();

// Calls `invalidate` once per provider of the list, in order.
void _invalidateProfileScopedContent(const std::function<void(const QString &key)> &invalidate);
// Invalidates the providers of the list that the scope holds (one not built yet is built
// fresh by its first read anyway).
void invalidateProfileScopedContentIn(Scope &scope);
// The same through a view's reference to the application scope.
inline void invalidateProfileScopedContent(Scope &scope)
{
    invalidateProfileScopedContentIn(scope);
}

} // namespace orvanel
