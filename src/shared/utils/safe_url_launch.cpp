/*
 * Decides which addresses may leave the application and opens them, trying the desktop opener
 * before xdg-open. The check comes first, so a refused address reaches neither of them.
 */
#include "shared/utils/safe_url_launch.h"

#include <QLoggingCategory>

namespace orvanel {

Q_LOGGING_CATEGORY(lcLaunch, "orvanel.launch", QtInfoMsg)

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

bool isLaunchableAddress(const QUrl &url)
{
    // A mailto address has its recipient in the path and no host, so it needs its own test:
    // "mailto:?subject=x" is refused.
    if (url.isValid() && url.scheme().compare(u"mailto", Qt::CaseInsensitive) == 0)
        return !url.path().trimmed().isEmpty();
    return isWebAddress(url);
}

QCoro::Task<bool> launchUrlRobust(QString address)
{
    // A plain return, not a coroutine: the caller gets the other overload's task directly.
    return launchUrlRobust(std::move(address), desktopUrlLauncher(), desktopProcessRunner());
}

QCoro::Task<bool> launchUrlRobust(QString address, UrlLauncher &launcher, ProcessRunner &runner)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!isLaunchableAddress(url)) {
        qCInfo(lcLaunch).noquote() << "[Launch] refused an address that is not http, https or mailto";
        co_return false;
    }
    try {
        if (launcher.openUrl(url))
            co_return true;
    } catch (...) {
        // The fallback below still gets its chance.
    }
    try {
        const QStringList arguments {url.toString(QUrl::FullyEncoded)};
        auto task = runner.run(QString::fromLatin1(kDesktopOpenProgram), arguments);
        const std::optional<int> exitCode = co_await std::move(task);
        // No exit code means that the program did not start or crashed, which counts as not
        // opened.
        co_return exitCode &&*exitCode == 0;
    } catch (...) {
        co_return false;
    }
}

} // namespace orvanel
