#pragma once

// Hands the account screen and the forgot-password sheet the application's services.

#include "app_services.h"

#include <QObject>

#include <memory>

namespace orvanel {

class AppRouter;
class AuthServices;
class Scope;

// Reads the `.env` configuration once (Google client id and hosts). The profile rebuild after
// a sign-in goes through `profileSync`, the same service start-up uses.
AuthServices *createAuthServices(
    Scope &scope, AppRouter *router, std::shared_ptr<StartupProfileSync> profileSync, QObject *parent);

} // namespace orvanel
