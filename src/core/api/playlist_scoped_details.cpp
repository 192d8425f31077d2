#include "core/api/playlist_scoped_details.h"

#include "core/api/xtream_service.h"
#include "core/models/credential_notifier.h"
#include "core/profiles/profile_providers.h"
#include "core/utils/provider.h"

#include <QPointer>

namespace orvanel {

void forgetOnPlaylistChange(Scope &scope, const QString &key, ProviderBase *provider)
{
    QPointer<Scope> guard(&scope);
    const auto forget = [guard, key, provider] {
        if (guard && guard->find(key) == provider)
            guard->forget(key);
    };
    QObject::connect(xtreamServiceProvider(scope), &XtreamServiceNotifier::changed, provider, forget);
    QObject::connect(credentialProvider(scope), &CredentialNotifier::changed, provider, forget);
    QObject::connect(activeProfileIdProvider(scope), &ActiveProfileIdNotifier::changed, provider, forget);
}

} // namespace orvanel
