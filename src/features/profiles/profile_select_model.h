#pragma once

// The "Who is watching?" page: the account's profiles as circles (choosing one activates it),
// one "Add profile" circle while the account has none, and the account bar with "Sign out".
// One editor and one sign-out at a time.

#include "features/profiles/profile_page_model.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace orvanel {

class ProfileSelectModel : public ProfilePageModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString lastActiveProfileId READ lastActiveProfileId NOTIFY profilesChanged)
    Q_PROPERTY(bool showAddCircle READ showAddCircle NOTIFY profilesChanged)
    Q_PROPERTY(bool addingProfile READ addingProfile NOTIFY addingProfileChanged)
    Q_PROPERTY(bool loggingOut READ loggingOut NOTIFY loggingOutChanged)
    Q_PROPERTY(bool showAccountBar READ showAccountBar NOTIFY accountChanged)
    Q_PROPERTY(QString accountEmail READ accountEmail NOTIFY accountChanged)

public:
    explicit ProfileSelectModel(QQuickItem *parent = nullptr) : ProfilePageModel(parent) { }

    QString lastActiveProfileId() const { return m_lastActiveId; }
    // The add circle never stands next to existing profiles.
    bool showAddCircle() const { return profileCount() == 0; }
    bool addingProfile() const { return m_addingProfile; }
    bool loggingOut() const { return m_loggingOut; }
    bool showAccountBar() const;
    // Trimmed; empty when unknown.
    QString accountEmail() const;

    // Once per page: one keep-alive ping and the account e-mail lookup.
    Q_INVOKABLE void initState();
    Q_INVOKABLE void chooseProfile(const QString &profileId);
    Q_INVOKABLE void addProfile();
    Q_INVOKABLE void logout();

Q_SIGNALS:
    void addingProfileChanged();
    void loggingOutChanged();
    void accountChanged();

protected:
    std::optional<QString> markedProfileId() const override;
    void reload() override;
    void onServicesSet() override;

private:
    QCoro::Task<> _addProfile();
    QCoro::Task<> _logout();
    void setAddingProfile(bool on);
    void setLoggingOut(bool on);

    QString m_lastActiveId;
    bool m_started = false;
    bool m_addingProfile = false;
    bool m_loggingOut = false;
};

} // namespace orvanel
