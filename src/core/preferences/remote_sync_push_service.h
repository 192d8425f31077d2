#pragma once

// The pushes to the account that the settings, favourites, the player and the watch history
// start after a change. The account synchronisation service implements them and installs
// itself in the application scope (`installRemoteSyncService`); the stores and notifiers only
// start them and never wait for them.

#include <QObject>

#include <qcoro/qcorotask.h>

namespace orvanel {

class Scope;

class RemoteSyncPushService : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Sends the open profile's preference snapshot; a push asked for while one runs is
    // folded into a repeat of it. Never passes a failure on.
    virtual QCoro::Task<> pushPreferencesForActiveProfile() = 0;
    // Uploads the open profile's favourites; a failure marks the profile for a later push.
    // Never passes a failure on.
    virtual QCoro::Task<> pushFavoritesForActiveProfile() = 0;
    // Uploads the open profile's watch history when it changed (one upload at a time), then,
    // when asked, its preferences. Never passes a failure on.
    virtual QCoro::Task<> pushHistoryForActiveProfile(bool includePreferences = true) = 0;
};

// Read, not watched. Null until the account synchronisation installed itself: nothing is
// pushed then.
RemoteSyncPushService *orvanelRemoteSyncServiceProvider(Scope &scope);
void installRemoteSyncService(Scope &scope, RemoteSyncPushService *service);

// Starts the push of the open profile's preferences without waiting for it.
void pushActivePreferences(Scope &scope);
// Starts the push of the open profile's favourites without waiting for it.
void pushActiveFavorites(Scope &scope);
// Starts the push of the open profile's watch history without waiting for it.
void pushActiveHistory(Scope &scope, bool includePreferences);

} // namespace orvanel
