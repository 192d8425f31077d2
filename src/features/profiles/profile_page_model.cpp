/*
 * Keeps a page's profile list in step with the providers of the application scope. Setting the
 * services connects to the profile list, the active id and the credentials, and a change in one of
 * them runs a full `reload`. That gathers the list, the marked id and the ids with a local
 * playlist, and hands them to the list model together.
 */
#include "profile_page_model.h"

#include "core/models/credential_notifier.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/local_storage.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/provider.h"

namespace orvanel {

ProfilePageModel::ProfilePageModel(QQuickItem *parent)
    : QQuickItem(parent), m_profiles(new ViewerProfileListModel(this)), m_dialogs(new ProfileDialogPresenter(this))
{
}

void ProfilePageModel::setServices(ProfileScreenServices *services)
{
    if (services == m_services)
        return;
    // Without this, the former scope's providers would go on calling `reload` after a switch of
    // services.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_services = services;
    if (Scope *s = scope()) {
        m_connections.append(connect(viewerProfilesProvider(*s), &ProviderBase::changed, this, [this] { reload(); }));
        m_connections.append(
            connect(activeProfileIdProvider(*s), &ActiveProfileIdNotifier::changed, this, [this] { reload(); }));
        // A playlist entered or removed on this device shows on its card at once.
        m_connections.append(connect(credentialProvider(*s), &CredentialNotifier::changed, this, [this] { reload(); }));
        // The hook runs with `scope()` already set but before the first `reload`, so the list
        // still has its former content.
        onServicesSet();
    }
    // Also runs when the services were set to null; the list is then emptied.
    reload();
    Q_EMIT servicesChanged();
}

std::shared_ptr<ProfileFlowHost> ProfilePageModel::host()
{
    return m_services ? m_services->hostFor(this, m_dialogs) : nullptr;
}

std::optional<QString> ProfilePageModel::markedProfileId() const
{
    return scope() ? activeProfileIdProvider(*scope())->state() : std::nullopt;
}

void ProfilePageModel::reload()
{
    Scope *s = scope();
    const ViewerProfilesProvider *provider = s ? viewerProfilesProvider(*s) : nullptr;
    // A provider that has no value yet gives an empty list.
    QList<ViewerProfile> list = provider && provider->value() ? *provider->value() : QList<ViewerProfile>();
    const std::optional<QString> marked = markedProfileId();
    QSet<QString> withLocalPlaylist;
    if (s) {
        const LocalStorage *storage = localStorageProvider(*s);
        for (const ViewerProfile &p : std::as_const(list)) {
            if (storage && storage->getCredential(p.id))
                withLocalPlaylist.insert(p.id);
        }
        // The marked profile also counts when the credential notifier holds a playlist, even if
        // storage gave none for its id.
        if (marked && credentialProvider(*s)->hasCredential())
            withLocalPlaylist.insert(*marked);
    }
    // The model is filled before the signal because `profileCount` reads its row count.
    m_profiles->setProfiles(std::move(list), marked, std::move(withLocalPlaylist));
    Q_EMIT profilesChanged();
}

} // namespace orvanel
