#pragma once

#include "core/models/credential.h"

#include <QObject>

#include <optional>

namespace orvanel {

class Scope;

// Holds the active profile's credential (none at start). Watchers rebuild on `changed`,
// which fires only when the credential really changes.
class CredentialNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasCredential READ hasCredential NOTIFY changed)
    Q_PROPERTY(bool isM3u READ isM3u NOTIFY changed)

public:
    explicit CredentialNotifier(QObject *parent = nullptr);

    const std::optional<Credential> &state() const { return m_state; }
    bool hasCredential() const { return m_state.has_value(); }
    bool isM3u() const { return m_state && m_state->isM3u(); }

    // Replaces the credential unless the new one has the same six fields (none included).
    void set(std::optional<Credential> credential);

Q_SIGNALS:
    void changed();

private:
    std::optional<Credential> m_state;
};

// The application scope's one CredentialNotifier (created on first use).
CredentialNotifier *credentialProvider(Scope &scope);

} // namespace orvanel
