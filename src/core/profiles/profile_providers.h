#pragma once

// Which viewer profile is open, which profiles exist, and whether the viewer confirmed a
// profile since start-up.

#include "core/utils/errors.h"
#include "core/utils/provider.h"
#include "core/values/viewer_profile.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace orvanel {

class LocalStorage;

// Reading a provider that the application must install and did not.
class UnsupportedOperationError : public ProgrammingError {
public:
    using ProgrammingError::ProgrammingError;
};

// The id of the open profile (none while no profile is open).
class ActiveProfileIdNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString activeProfileId READ activeProfileId NOTIFY changed)

public:
    explicit ActiveProfileIdNotifier(QObject *parent = nullptr) : QObject(parent) { }

    const std::optional<QString> &state() const { return m_state; }
    QString activeProfileId() const { return m_state.value_or(QString()); }

    // Opens the profile in the storage, publishes it and stores it as the last active one
    // (not awaited). Throws InvalidProfileIdError for an id that may not name keys.
    void activate(const QString &profileId, LocalStorage &storage);
    // Closes the open profile; the stored last-active id stays.
    void deactivate(LocalStorage &storage);

Q_SIGNALS:
    void changed();

private:
    void setState(std::optional<QString> state);
    std::optional<QString> m_state;
};

// The flag that the chosen profile's session is confirmed; the router listens to it.
class ProfileSessionNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool confirmed READ isConfirmed NOTIFY changed)

public:
    explicit ProfileSessionNotifier(QObject *parent = nullptr) : QObject(parent) { }

    bool isConfirmed() const { return m_confirmed; }
    void confirmSession();
    void resetSession();

Q_SIGNALS:
    void changed();

private:
    bool m_confirmed = false;
};

using ViewerProfilesProvider = ComputedProvider<QList<ViewerProfile>>;

// The stored profiles; with an account session only those linked to an account profile.
// Invalidate it (refresh) after the list changed.
QList<ViewerProfile> visibleViewerProfiles(const LocalStorage &storage);

ActiveProfileIdNotifier *activeProfileIdProvider(Scope &scope);
ViewerProfilesProvider *viewerProfilesProvider(Scope &scope);
// The application installs the one notifier at start-up (`installProfileSessionGate`);
// reading it before throws UnsupportedOperationError.
ProfileSessionNotifier *profileSessionGateProvider(Scope &scope);
void installProfileSessionGate(Scope &scope, ProfileSessionNotifier *notifier);

} // namespace orvanel
