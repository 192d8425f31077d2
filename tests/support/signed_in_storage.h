#pragma once

// Where the gui tests of routed pages start: the store holds an account session of the account
// stand-in's demo user, and the scope has the profile session gate.

#include "account_stand_in.h"
#include "temp_local_storage.h"
#include "test_support.h"

#include "core/profiles/profile_providers.h"
#include "core/values/backend_models.h"

namespace orvanel::testing {

// The gate (owned by the scope), or null when the session could not be stored.
inline ProfileSessionNotifier *signInDemoAccount(ScopedLocalStorage &scoped, AccountStandIn &account)
{
    const QString email = QString::fromLatin1(AccountStandIn::kDemoEmail);
    const auto [access, refresh] = account.issueTokens(email);
    if (!runTask(scoped.local->saveBackendSession(BackendSession::fromTokens(access, refresh, email))).ok())
        return nullptr;
    auto *gate = new ProfileSessionNotifier;
    installProfileSessionGate(*scoped.scope, gate);
    return gate;
}

} // namespace orvanel::testing
