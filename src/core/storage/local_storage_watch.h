#pragma once

// Watching the scope's LocalStorage for a replacement (kept apart from the provider's header,
// which most of the tree includes).

#include <QMetaObject>

#include <functional>

class QObject;

namespace orvanel {

class Scope;

// Calls `onChange` in `context` whenever another LocalStorage is installed in `scope`.
QMetaObject::Connection onLocalStorageReplaced(Scope &scope, QObject *context, std::function<void()> onChange);

} // namespace orvanel
