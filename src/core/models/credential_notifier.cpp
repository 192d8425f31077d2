#include "core/models/credential_notifier.h"

#include "core/utils/provider.h"

namespace orvanel {

CredentialNotifier::CredentialNotifier(QObject *parent) : QObject(parent) { }

void CredentialNotifier::set(std::optional<Credential> credential)
{
    // An equal credential rebuilds nothing: every Xtream client and monitor hangs off this.
    if (m_state == credential)
        return;
    m_state = std::move(credential);
    Q_EMIT changed();
}

CredentialNotifier *credentialProvider(Scope &scope)
{
    return scope.get<CredentialNotifier>(
        QStringLiteral("credentialProvider"), [](Scope &owner) { return new CredentialNotifier(&owner); });
}

} // namespace orvanel
