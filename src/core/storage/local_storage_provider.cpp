/*
 * Keeps one LocalStorage per scope and lets other code learn when it is swapped. The storage and
 * the signal object are both held in the scope under their own keys, so the watchers' connections
 * outlast a replaced storage.
 */
#include "core/storage/local_storage_provider.h"
#include "core/storage/local_storage_watch.h"

#include "core/storage/local_storage.h"
#include "core/utils/provider.h"

namespace orvanel {

namespace {
const QString kKey = QStringLiteral("localStorageProvider");
const QString kReplacedKey = QStringLiteral("localStorageProvider.replaced");

// Tells the watchers of the scope's storage that another one was installed.
class LocalStorageReplaced : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    void replaced();
};

LocalStorageReplaced *replacedSignal(Scope &scope)
{
    // The signal object is built on first use, by a watcher or by an install that replaces, with
    // the scope as its parent.
    return scope.get<LocalStorageReplaced>(kReplacedKey, [](Scope &owner) { return new LocalStorageReplaced(&owner); });
}
} // namespace

LocalStorage *localStorageProvider(Scope &scope)
{
    return scope.get<LocalStorage>(kKey, [](Scope &owner) { return new LocalStorage(&owner); });
}

void installLocalStorage(Scope &scope, LocalStorage *storage)
{
    // Read before the override, which would hide the old instance. A first install, or the same
    // instance again, stays silent.
    const bool replacing = scope.find(kKey) && scope.find(kKey) != storage;
    scope.override(kKey, storage);
    if (replacing)
        Q_EMIT replacedSignal(scope)->replaced();
}

QMetaObject::Connection onLocalStorageReplaced(Scope &scope, QObject *context, std::function<void()> onChange)
{
    return QObject::connect(replacedSignal(scope), &LocalStorageReplaced::replaced, context, std::move(onChange));
}

} // namespace orvanel

#include "local_storage_provider.moc"
