#pragma once

// The provider card of the playlist panel: where the open profile's playlist comes from, under
// which user, until when the provider account runs and whether its server answers now. The
// server is checked when the card appears, when the server URL, port or user changes (not the
// password alone) and when the viewer taps the status chip; a late answer for an earlier
// credential is dropped, so the chip always shows the newest credential's result.

#include "core/api/xtream_account_info.h"
#include "core/models/credential.h"
#include "features/settings/settings_services.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

enum class _ServerStatusLevel { checking, online, slow, unreachable };

// The expiry chip's text: "Not provided" without a date, else the date in the locale's
// "yMMMd" form; none without account info.
std::optional<QString> _providerExpirationText(const std::optional<XtreamAccountInfo> &info, const QDate &today);
// Red when expired, amber within 7 days, none otherwise (invalid colour).
QColor _providerExpirationAccent(const std::optional<XtreamAccountInfo> &info, const QDate &today);
// The chip's text (French in every language).
QString _serverStatusText(_ServerStatusLevel level, std::optional<qint64> latencyMs);
QColor _serverStatusColor(_ServerStatusLevel level);

class ProviderCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SettingsServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(bool hasCredential READ hasCredential NOTIFY credentialChanged)
    Q_PROPERTY(QString serverUrl READ serverUrl NOTIFY credentialChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY credentialChanged)
    // An M3U link has no user: its card shows no user chip.
    Q_PROPERTY(bool hasUser READ hasUser NOTIFY credentialChanged)
    // "Xtream" or "M3U": the kind of playlist, not always Xtream.
    Q_PROPERTY(QString typeText READ typeText NOTIFY credentialChanged)
    // 0 checking, 1 online, 2 slow, 3 unreachable.
    Q_PROPERTY(int level READ levelValue NOTIFY statusChanged)
    Q_PROPERTY(bool checking READ isChecking NOTIFY statusChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(QColor statusColor READ statusColor NOTIFY statusChanged)
    Q_PROPERTY(bool hasExpiry READ hasExpiry NOTIFY statusChanged)
    Q_PROPERTY(QString expiryText READ expiryText NOTIFY statusChanged)
    Q_PROPERTY(bool hasExpiryAccent READ hasExpiryAccent NOTIFY statusChanged)
    Q_PROPERTY(QColor expiryAccent READ expiryAccent NOTIFY statusChanged)
    // The width of the summary card; the edit button stands beside the summary from 700.
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(bool editBeside READ editBeside NOTIFY widthChanged)

public:
    static constexpr double kEditBesideFrom = 700;

    explicit ProviderCardModel(QObject *parent = nullptr);

    SettingsServices *services() const { return m_services; }
    void setServices(SettingsServices *services);
    bool hasCredential() const { return m_credential.has_value(); }
    QString serverUrl() const { return m_credential ? m_credential->baseUrl() : QString(); }
    QString userName() const { return m_credential ? m_credential->username : QString(); }
    bool hasUser() const { return !userName().isEmpty(); }
    QString typeText() const;
    _ServerStatusLevel level() const { return m_level; }
    int levelValue() const { return static_cast<int>(m_level); }
    bool isChecking() const { return m_level == _ServerStatusLevel::checking; }
    const std::optional<qint64> &latencyMs() const { return m_latencyMs; }
    QString statusText() const { return _serverStatusText(m_level, m_latencyMs); }
    QColor statusColor() const { return _serverStatusColor(m_level); }
    bool hasExpiry() const;
    QString expiryText() const;
    bool hasExpiryAccent() const { return expiryAccent().isValid(); }
    QColor expiryAccent() const;
    double width() const { return m_width; }
    void setWidth(double width);
    bool editBeside() const { return m_width >= kEditBesideFrom; }

    // Runs a check now; completes when its answer was applied (or dropped).
    QCoro::Task<> _checkServerStatus();
    // The chip's tap: ignored while a check runs.
    Q_INVOKABLE void tapStatus();

Q_SIGNALS:
    void servicesChanged();
    void credentialChanged();
    void statusChanged();
    void widthChanged();

private:
    void onCredential();
    void startCheck();
    QDate today() const;

    QPointer<SettingsServices> m_services;
    std::optional<Credential> m_credential;
    _ServerStatusLevel m_level = _ServerStatusLevel::checking;
    std::optional<qint64> m_latencyMs;
    std::optional<XtreamAccountInfo> m_accountInfo;
    int m_checkGeneration = 0;
    double m_width = 0;
    QMetaObject::Connection m_credentialConnection;
};

} // namespace orvanel
