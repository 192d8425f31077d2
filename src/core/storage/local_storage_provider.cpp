#include "core/storage/local_storage_provider.h"

#include "core/storage/local_storage.h"
#include "core/utils/provider.h"

namespace orvanel {

namespace {
const QString kKey = QStringLiteral("localStorageProvider");
}

LocalStorage *localStorageProvider(Scope &scope)
{
    return scope.get<LocalStorage>(kKey, [](Scope &owner) { return new LocalStorage(&owner); });
}

void installLocalStorage(Scope &scope, LocalStorage *storage)
{
    scope.override(kKey, storage);
}

} // namespace orvanel
