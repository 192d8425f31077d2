/*
 * Hands out one notifier that is never deleted, so it still exists while other statics are
 * destroyed at exit.
 */
#include "core/backend/backend_session_revocation.h"

namespace orvanel {

BackendSessionRevocationNotifier &backendSessionRevoked()
{
    static BackendSessionRevocationNotifier *instance = new BackendSessionRevocationNotifier();
    return *instance;
}

} // namespace orvanel
