#pragma once

// Watching the scope's account client for a replacement (kept apart from the providers'
// header, which much of the tree includes).

#include <QMetaObject>

#include <functional>

class QObject;

namespace orvanel {

class Scope;

// Calls `onChange` in `context` whenever the next read of the client provider will make a new
// client (the base URL changed).
QMetaObject::Connection onOrvanelBackendClientReplaced(Scope &scope, QObject *context, std::function<void()> onChange);

} // namespace orvanel
