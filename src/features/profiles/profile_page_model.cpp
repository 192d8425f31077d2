#include "profile_page_model.h"

#include "core/profiles/profile_providers.h"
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
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_services = services;
    if (Scope *s = scope()) {
        m_connections.append(connect(viewerProfilesProvider(*s), &ProviderBase::changed, this, [this] { reload(); }));
        m_connections.append(
            connect(activeProfileIdProvider(*s), &ActiveProfileIdNotifier::changed, this, [this] { reload(); }));
        onServicesSet();
    }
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
    QList<ViewerProfile> list = provider && provider->value() ? *provider->value() : QList<ViewerProfile>();
    m_profiles->setProfiles(std::move(list), markedProfileId());
    Q_EMIT profilesChanged();
}

} // namespace orvanel
