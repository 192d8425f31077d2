#pragma once

// The deployment configuration read from the `.env` asset: the account service's base URL
// and the desktop Google sign-in's client secret. Nothing is read from the command line.

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

namespace orvanel {

inline constexpr const char *kEnvBackendUrl = "ORVANEL_BACKEND_URL";
inline constexpr const char *kEnvGoogleClientSecret = "GOOGLE_CLIENT_SECRET";

class EnvConfig {
public:
    EnvConfig() = default;
    explicit EnvConfig(QMap<QString, QString> values) : m_values(std::move(values)) { }

    // Parses `.env` text: KEY=VALUE lines, '#' comments, an optional `export ` prefix, values
    // optionally wrapped in one pair of matching quotes. Malformed lines are skipped.
    static EnvConfig parse(const QByteArray &text);
    // Reads the file named by $ORVANEL_ENV_FILE when set, else the bundled ":/env/.env" when
    // present; an empty configuration when neither can be read.
    static EnvConfig load();

    // The value as written (unquoted), or none when the key is absent.
    std::optional<QString> value(const QString &key) const;
    bool isEmpty() const { return m_values.isEmpty(); }

private:
    QMap<QString, QString> m_values;
};

} // namespace orvanel
