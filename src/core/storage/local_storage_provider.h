#pragma once

namespace orvanel {

class LocalStorage;
class Scope;

// The one LocalStorage of the application scope. Start-up installs the instance it
// created (`installLocalStorage`); otherwise the first read builds one on the store that
// LocalStorage::init opened.
LocalStorage *localStorageProvider(Scope &scope);
void installLocalStorage(Scope &scope, LocalStorage *storage);

} // namespace orvanel
