#pragma once

// The account synchronisation against the account stand-in: a fresh storage in a scope, the
// real account client over the storage's session, and the service. The stand-in's demo account
// holds the profile "demo-profile"; `signIn` stores a session for it.

#include "account_stand_in.h"
#include "temp_local_storage.h"

#include "core/backend/backend_client.h"
#include "core/backend/local_storage_account_store.h"
#include "core/backend/remote_sync_service.h"
#include "core/storage/profile_data/favorites_store.h"
#include "core/storage/profile_data/watch_history_store.h"
#include "test_support.h"

#include <QtTest>

#include <memory>

namespace orvanel::testing {

inline const QString kDemoProfile = QString::fromLatin1(AccountStandIn::kDemoProfileId);
inline const QString kDemoEmail = QString::fromLatin1(AccountStandIn::kDemoEmail);

struct AccountSyncFixture {
    ScopedLocalStorage scoped;
    std::unique_ptr<AccountStandIn> account;
    std::unique_ptr<LocalStorageAccountStore> accountStore;
    std::unique_ptr<OrvanelBackendClient> client;
    std::unique_ptr<OrvanelRemoteSyncService> sync;

    bool open()
    {
        if (!scoped.open(/*recordPushes=*/false))
            return false;
        account = std::make_unique<AccountStandIn>();
        if (!account->listen())
            return false;
        accountStore = std::make_unique<LocalStorageAccountStore>(storage());
        client = std::make_unique<OrvanelBackendClient>(account->baseUrl().toString(), *accountStore);
        restartService();
        return true;
    }
    // Another device of the same account: its own storage, client and service against the
    // account stand-in of `first` (which keeps it; `account` stays empty here), signed in.
    bool openBeside(AccountSyncFixture &first)
    {
        if (!scoped.open(/*recordPushes=*/false))
            return false;
        accountStore = std::make_unique<LocalStorageAccountStore>(storage());
        client = std::make_unique<OrvanelBackendClient>(first.account->baseUrl().toString(), *accountStore);
        restartService();
        const auto [access, refresh] = first.account->issueTokens(kDemoEmail);
        return runTask(storage().saveBackendSession(BackendSession::fromTokens(access, refresh, kDemoEmail))).ok();
    }
    void close()
    {
        sync.reset();
        client.reset();
        accountStore.reset();
        account.reset();
        scoped.close();
    }
    // A new service: what a restart of the application gives (no signatures in memory).
    void restartService() { sync = std::make_unique<OrvanelRemoteSyncService>(storage(), *client); }

    LocalStorage &storage() { return *scoped.local; }

    bool signIn()
    {
        const auto [access, refresh] = account->issueTokens(kDemoEmail);
        return runTask(storage().saveBackendSession(BackendSession::fromTokens(access, refresh, kDemoEmail))).ok();
    }
    bool signOut() { return runTask(storage().saveBackendSession(std::nullopt)).ok(); }

    static ViewerProfile profile(const QString &id, std::optional<QString> remoteId = std::nullopt,
        const QString &name = QStringLiteral("Viewer"))
    {
        ViewerProfile p;
        p.id = id;
        p.name = name;
        p.remoteId = std::move(remoteId);
        return p;
    }
    bool store(const ViewerProfile &p) { return runTask(storage().upsertViewerProfile(p)).ok(); }
    // Stores a profile linked to `remoteId` and opens it.
    bool openLinked(const QString &id, const QString &remoteId = kDemoProfile)
    {
        if (!store(profile(id, remoteId)))
            return false;
        storage().setActiveProfileScope(id);
        return true;
    }
    // An account profile created through the service's own client; its id.
    QString createAccountProfile(const QString &name)
    {
        auto created = runTask(client->createProfile(0xff00ff00, QStringLiteral("a03"), name));
        return created.ok() ? created.value->id : QString();
    }

    // "PUT /profiles/<id>/<list>" requests the stand-in received.
    int puts(const QString &list, const QString &remoteId = kDemoProfile) const
    {
        return requestsOf("PUT", QStringLiteral("/profiles/") + remoteId + QLatin1Char('/') + list);
    }
    int requestsOf(const QByteArray &method, const QString &path) const
    {
        int n = 0;
        for (const HttpRequest &r : account->requests())
            n += r.method == method && r.path == path ? 1 : 0;
        return n;
    }
    // "METHOD /path" of every request since the log was cleared.
    QStringList exchanges() const
    {
        QStringList out;
        for (const HttpRequest &r : account->requests())
            out.append(QString::fromLatin1(r.method) + QLatin1Char(' ') + r.path);
        return out;
    }
    QSet<QString> dirty() const { return scoped.local->getDirtyRemoteProfileIds(); }

    WatchHistoryStore history(const QString &profileId, Clock &clock = Clock::system())
    {
        return WatchHistoryStore(ProfileTarget(storage(), storage().forProfile(profileId)), clock);
    }
    FavoritesStore favorites(const QString &profileId)
    {
        return FavoritesStore(ProfileTarget(storage(), storage().forProfile(profileId)));
    }
};

} // namespace orvanel::testing
