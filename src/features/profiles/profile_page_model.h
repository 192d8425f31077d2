#pragma once

// What the profile picker and the management panel share: the services, the listed profiles
// (followed as the profile list and the active profile change), the page's dialogs and a flow
// host for each flow the page starts.

#include "features/profiles/profile_dialog_presenter.h"
#include "features/profiles/profile_screen_services.h"
#include "features/profiles/viewer_profile_list_model.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace orvanel {

class ProfileFlowHost;
class Scope;

// An item of its page, so that dialogs opened by the flows find the page's window.
class ProfilePageModel : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(orvanel::ProfileScreenServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(orvanel::ViewerProfileListModel *profiles READ profiles CONSTANT)
    Q_PROPERTY(orvanel::ProfileDialogPresenter *dialogs READ dialogs CONSTANT)
    Q_PROPERTY(int profileCount READ profileCount NOTIFY profilesChanged)

public:
    explicit ProfilePageModel(QQuickItem *parent = nullptr);

    ProfileScreenServices *services() const { return m_services; }
    void setServices(ProfileScreenServices *services);
    ViewerProfileListModel *profiles() const { return m_profiles; }
    ProfileDialogPresenter *dialogs() const { return m_dialogs; }
    int profileCount() const { return m_profiles->rowCount(); }

Q_SIGNALS:
    void servicesChanged();
    void profilesChanged();

protected:
    // A host for one flow: mounted while this page lives.
    std::shared_ptr<ProfileFlowHost> host();
    Scope *scope() const { return m_services ? &m_services->scope() : nullptr; }
    // Reads the listed profiles and the active id again.
    virtual void reload();
    // The id whose card is marked (the active one; the picker marks the last active one).
    virtual std::optional<QString> markedProfileId() const;
    virtual void onServicesSet() { }

private:
    QPointer<ProfileScreenServices> m_services;
    ViewerProfileListModel *m_profiles;
    ProfileDialogPresenter *m_dialogs;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace orvanel
