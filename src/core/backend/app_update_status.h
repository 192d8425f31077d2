#pragma once

// Whether the installed version may run, and whether a newer one is published, from the
// release record the account service publishes.

#include "core/app_info/app_release.h"
#include "core/app_info/app_version.h"
#include "core/utils/provider.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace orvanel {

class Scope;

enum class AppUpdateStatus { upToDate, updateAvailable, blocked };

// No record: up to date. Below a non-empty minimum: blocked. Below the latest: update available.
AppUpdateStatus resolveAppUpdateStatus(const QString &installedVersion, const std::optional<AppRelease> &release);

using AppVersionProvider = ComputedProvider<AppVersion>;
// None when the request or its parsing failed: a missing record never blocks anything.
using AppReleaseProvider = ComputedProvider<std::optional<AppRelease>>;

// The status from the installed version and the release record. While the version is not
// known the status is up to date; a record still loading or failed counts as none.
class AppUpdateStatusNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(Status status READ statusValue NOTIFY changed)
    Q_PROPERTY(bool blocked READ isBlocked NOTIFY changed)
    Q_PROPERTY(bool versionKnown READ isVersionKnown NOTIFY changed)
    Q_PROPERTY(QString version READ version NOTIFY changed)
    Q_PROPERTY(QString buildNumber READ buildNumber NOTIFY changed)
    // False while the version is not known.
    Q_PROPERTY(bool beta READ isBeta NOTIFY changed)

public:
    enum class Status { upToDate, updateAvailable, blocked };
    Q_ENUM(Status)

    AppUpdateStatusNotifier(AppVersionProvider *version, AppReleaseProvider *release, QObject *parent = nullptr);

    AppUpdateStatus status() const;
    Status statusValue() const { return static_cast<Status>(status()); }
    bool isBlocked() const { return status() == AppUpdateStatus::blocked; }
    bool isVersionKnown() const;
    QString version() const;
    QString buildNumber() const;
    bool isBeta() const;

Q_SIGNALS:
    void changed();

private:
    QPointer<AppVersionProvider> m_version;
    QPointer<AppReleaseProvider> m_release;
};

// Application-scope providers. The version is read once; the release is fetched once from the
// account service client (unauthenticated GET /app-version). Tests override the keys.
AppVersionProvider *appVersionProvider(Scope &scope);
AppReleaseProvider *appReleaseProvider(Scope &scope);
AppUpdateStatusNotifier *appUpdateStatusProvider(Scope &scope);

inline constexpr const char *kAppVersionProviderKey = "appVersionProvider";
inline constexpr const char *kAppReleaseProviderKey = "appReleaseProvider";

// The product's download page: the `.env` key ORVANEL_DOWNLOAD_URL trimmed, else the default.
inline constexpr const char *kEnvDownloadUrl = "ORVANEL_DOWNLOAD_URL";
inline constexpr const char *kDefaultDownloadUrl = "https://orvanel.tv/download";
QString appUpdateDownloadUri();

} // namespace orvanel
