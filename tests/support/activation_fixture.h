#pragma once

// Profile activation against the account and Xtream stand-ins: a fresh storage in a scope, the
// real account client and keep-alive on the account stand-in, a recording refresh starter, the
// profile session gate, and a flow host that records navigation and can leave after a number of
// mounted checks.

#include "account_stand_in.h"
#include "temp_local_storage.h"
#include "test_support.h"
#include "xtream_stand_in.h"

#include "core/backend/backend_client.h"
#include "core/backend/backend_keepalive_service.h"
#include "core/backend/backend_providers.h"
#include "core/models/credential.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/local_storage.h"
#include "core/utils/provider.h"
#include "core/values/backend_models.h"
#include "shared/profiles/profile_dialogs.h"
#include "shared/profiles/profile_flow_host.h"
#include "shared/profiles/profile_flow_services.h"
#include "shared/widgets/app_snack_host.h"

#include <QList>
#include <QStringList>

#include <memory>

namespace orvanel::testing {

inline const QString kDemoEmail = QString::fromLatin1(AccountStandIn::kDemoEmail);
inline const QString kDemoRemoteId = QString::fromLatin1(AccountStandIn::kDemoProfileId);

// No Q_OBJECT: the scope finds it through its base's meta-object.
class RecordingRefreshStarter final : public PlaylistBackgroundRefreshStarter {
public:
    QList<qint64> delays; // initial delay of each start, in order
    // Filled together with delays, so the same index in both lists describes one start.
    QList<bool> forced;
    void start(bool force, Millis initialDelay) override
    {
        delays.append(initialDelay.count());
        forced.append(force);
    }
};

// The defaults describe a host that stays mounted, speaks English and has a snack host but no
// dialogs; a test changes just the fields it needs.
class FakeFlowHost final : public ProfileFlowHost {
public:
    explicit FakeFlowHost(Scope &scope) : m_scope(scope) { }

    // Mounted for this many checks, then gone; negative: always mounted.
    int mountedChecks = -1;
    bool withSnackHost = true;
    QString lang = QStringLiteral("en");
    Clock *time = &Clock::system();
    ProfileDialogs *dialogsShown = nullptr;
    QStringList went;
    QStringList pushed;
    mutable int checks = 0;

    bool isMounted() const override
    {
        // Counts every call, even when the host never leaves. With mountedChecks at 2, calls 1 and
        // 2 answer true and call 3 answers false; with 0 the first already answers false.
        ++checks;
        return mountedChecks < 0 || checks <= mountedChecks;
    }
    Scope &scope() override { return m_scope; }
    QString language() const override { return lang; }
    void go(const QString &location) override { went.append(location); }
    void push(const QString &location) override { pushed.append(location); }
    AppSnackHost *snackHost() override { return withSnackHost ? &AppSnackHost::instance() : nullptr; }
    Clock &clock() override { return *time; }
    ProfileDialogs *dialogs() override { return dialogsShown; }

private:
    Scope &m_scope;
};

struct ActivationFixture {
    ScopedLocalStorage scoped;
    std::unique_ptr<AccountStandIn> account;
    std::unique_ptr<XtreamStandIn> xtream;
    RecordingRefreshStarter *refresh = nullptr; // owned by the scope
    ProfileSessionNotifier *gate = nullptr; // owned by the scope

    bool open()
    {
        if (!scoped.open(/*recordPushes=*/false))
            return false;
        account = std::make_unique<AccountStandIn>();
        xtream = std::make_unique<XtreamStandIn>();
        if (!account->listen() || !xtream->listen())
            return false;
        Scope &s = scope();
        const QString base = account->baseUrl().toString();
        s.override(QStringLiteral("orvanelBackendClientProvider"),
            new OrvanelBackendClient(base, *backendAccountStoreProvider(s)));
        s.override(QStringLiteral("backendKeepAliveProvider"), new BackendKeepAliveService(base));
        // The plain pointer is kept beside the override so that tests can read the recorded
        // starts; it must not be deleted here.
        refresh = new RecordingRefreshStarter;
        s.override(kPlaylistBackgroundRefreshStarterKey, refresh);
        gate = new ProfileSessionNotifier;
        installProfileSessionGate(s, gate);
        return true;
    }
    void close()
    {
        // The scope goes first, so the clients it holds do not outlive the servers they were
        // pointed at.
        scoped.close();
        xtream.reset();
        account.reset();
    }

    Scope &scope() { return *scoped.scope; }
    LocalStorage &storage() { return *scoped.local; }

    bool signIn()
    {
        const auto [access, refreshToken] = account->issueTokens(kDemoEmail);
        if (!runTask(storage().saveBackendSession(BackendSession::fromTokens(access, refreshToken, kDemoEmail))).ok())
            return false;
        // The session provider takes its state from storage, so the save has to be complete before
        // this reload; the other way round it would still see no session.
        backendSessionProvider(scope())->reloadFromStorage();
        return true;
    }

    // The Xtream stand-in's account as a playlist credential.
    Credential xtreamCredential() const
    {
        return Credential::fromXtreamInput(xtream->serverUrl(), xtream->username(), xtream->password());
    }
    QByteArray xtreamAccountJson(const QString &url) const
    {
        // The three-string arg() fills all places in one pass, so a "%1" inside a value is not
        // replaced again. The values are inserted without JSON escaping and must not hold quotes
        // or backslashes.
        return QStringLiteral(R"({"kind":"xtream","xtream_url":"%1","xtream_username":"%2","xtream_password":"%3"})")
            .arg(url, xtream->username(), xtream->password())
            .toUtf8();
    }

    static ViewerProfile profile(const QString &id, std::optional<QString> remoteId, bool remoteHasCredentials,
        const QString &name = QStringLiteral("Demo"))
    {
        ViewerProfile p;
        p.id = id;
        p.name = name;
        p.remoteId = std::move(remoteId);
        p.remoteHasCredentials = remoteHasCredentials;
        return p;
    }

    int accountRequests(const QByteArray &method, const QString &path) const
    {
        int n = 0;
        for (const HttpRequest &r : account->requests())
            n += r.method == method && r.path == path ? 1 : 0;
        return n;
    }
};

} // namespace orvanel::testing
