/*
 * Compares the installed version with the published release and offers the result to the
 * interface. Two providers supply the inputs, one from the built-in version and one from the
 * account service. The notifier stores no status: it works it out on each read and passes on the
 * change signals of both providers. Inputs that are absent, loading or failed lead to up to date,
 * so an unreachable service does not lock the user out.
 */
#include "core/backend/app_update_status.h"

#include "core/app_info/env_config.h"
#include "core/backend/backend_providers.h"

namespace orvanel {

AppUpdateStatus resolveAppUpdateStatus(const QString &installedVersion, const std::optional<AppRelease> &release)
{
    if (!release)
        return AppUpdateStatus::upToDate;
    // The minimum is tested first because a version below both bounds must be blocked, not merely
    // offered an update: 1.2 installed, minimum 1.3 and latest 1.5 give blocked.
    if (release->minimumSupported && !release->minimumSupported->isEmpty()
        && compareAppVersions(installedVersion, *release->minimumSupported) < 0)
        return AppUpdateStatus::blocked;
    // An empty latest version counts as 0, and no installed version ranks below that, so no update
    // is announced.
    if (compareAppVersions(installedVersion, release->version) < 0)
        return AppUpdateStatus::updateAvailable;
    return AppUpdateStatus::upToDate;
}

AppUpdateStatusNotifier::AppUpdateStatusNotifier(
    AppVersionProvider *version, AppReleaseProvider *release, QObject *parent)
    : QObject(parent), m_version(version), m_release(release)
{
    // Either provider may be null. The members are guarded pointers, so a provider destroyed later
    // also reads as null and counts as unknown.
    if (version)
        connect(version, &ProviderBase::changed, this, &AppUpdateStatusNotifier::changed);
    if (release)
        connect(release, &ProviderBase::changed, this, &AppUpdateStatusNotifier::changed);
}

bool AppUpdateStatusNotifier::isVersionKnown() const
{
    // A value that is present does not count while the provider is loading or has an error. The
    // accessors below dereference the value only after this test.
    return m_version && m_version->hasValue() && !m_version->hasError() && !m_version->isLoading();
}

QString AppUpdateStatusNotifier::version() const
{
    return isVersionKnown() ? m_version->value()->version : QString();
}

QString AppUpdateStatusNotifier::buildNumber() const
{
    return isVersionKnown() ? m_version->value()->buildNumber : QString();
}

bool AppUpdateStatusNotifier::isBeta() const
{
    return isVersionKnown() && m_version->value()->isBeta();
}

AppUpdateStatus AppUpdateStatusNotifier::status() const
{
    if (!isVersionKnown())
        return AppUpdateStatus::upToDate;
    std::optional<AppRelease> release;
    // The value is itself an optional, so a fetch that has finished can still give none here.
    if (m_release && m_release->hasValue() && !m_release->isLoading() && !m_release->hasError())
        release = *m_release->value();
    return resolveAppUpdateStatus(m_version->value()->version, release);
}

namespace {

// Turns a failure into an empty value, so the provider ends with a result instead of an error.
QCoro::Task<std::optional<AppRelease>> fetchReleaseQuietly(Scope *scope)
{
    try {
        auto task = orvanelBackendClientProvider(*scope)->fetchAppRelease();
        AppRelease release = co_await std::move(task);
        co_return std::optional<AppRelease>(std::move(release));
    } catch (...) {
        // Network, status or malformed answer: no record, so nothing is ever blocked by it.
        co_return std::nullopt;
    }
}

} // namespace

AppVersionProvider *appVersionProvider(Scope &scope)
{
    // The scope holds the provider by its base type. The cast is valid only while whatever is
    // registered under this key, an override included, is an AppVersionProvider.
    return static_cast<AppVersionProvider *>(
        scope.get<ProviderBase>(QString::fromLatin1(kAppVersionProviderKey), [](Scope &owner) -> ProviderBase * {
            return new AppVersionProvider([]() -> QCoro::Task<AppVersion> { co_return builtAppVersion(); }, &owner);
        }));
}

AppReleaseProvider *appReleaseProvider(Scope &scope)
{
    return static_cast<AppReleaseProvider *>(
        scope.get<ProviderBase>(QString::fromLatin1(kAppReleaseProviderKey), [](Scope &owner) -> ProviderBase * {
            Scope *scopePtr = &owner;
            return new AppReleaseProvider([scopePtr] { return fetchReleaseQuietly(scopePtr); }, &owner);
        }));
}

AppUpdateStatusNotifier *appUpdateStatusProvider(Scope &scope)
{
    return scope.get<AppUpdateStatusNotifier>(QStringLiteral("appUpdateStatusProvider"), [](Scope &owner) {
        return new AppUpdateStatusNotifier(appVersionProvider(owner), appReleaseProvider(owner), &owner);
    });
}

QString appUpdateDownloadUri()
{
    // Worked out once, on the first call; a later change to the environment or the file has no
    // effect until the process restarts.
    static const QString uri = [] {
        const QString configured = EnvConfig::load().value(QString::fromLatin1(kEnvDownloadUrl)).value_or(QString());
        return configured.trimmed().isEmpty() ? QString::fromLatin1(kDefaultDownloadUrl) : configured.trimmed();
    }();
    return uri;
}

} // namespace orvanel
