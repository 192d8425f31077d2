/*
 * Turns three changing sources (playlist refresh, playlist health, app update) into keys, titles
 * and subtitles for the pills. follow connects the sources; the read, init and announce methods
 * store what they report and emit a signal, and the getters work out every text anew from the
 * stored state. Health and update notices also depend on time: each has a timer that ends it and a
 * flag that says whether it is showing. Health and update status are first read after the next
 * frame, and only then are their later changes connected.
 */
#include "shell_status_pills.h"

#include "core/utils/async.h"
#include "shared/platform/window_frame_clock.h"
#include "shared/utils/safe_url_launch.h"

#include <QCoreApplication>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace orvanel {

namespace {

// The context must equal the one in the QT_TRANSLATE_NOOP marks below, or the lookup finds no
// translation and returns the English text.
QString pillText(const char *text)
{
    return QCoreApplication::translate("ShellStatusPills", text);
}

} // namespace

double shellStatusBubbleWidthLimit(double windowWidth)
{
    // A 320 wide window gives 256, a 250 wide one is raised from 186 to 200, and 1280 is cut from
    // 1216 to 300.
    return std::clamp(windowWidth - 64.0, 200.0, 300.0);
}

void ShellStatusPillsModel::setClock(Clock &clock)
{
    // The new timers are not started, so a notice already showing would have nothing on the new
    // clock to end it. Set the clock before any announcement.
    m_noticeTimer = std::make_unique<ClockTimer>(clock);
    m_dismissTimer = std::make_unique<ClockTimer>(clock);
}

void ShellStatusPillsModel::follow(TopNavShellServices &services)
{
    Scope &scope = services.scope();

    // The services can swap their refresh object, and a connection to the old one says nothing
    // about the new one. So this runs once now and again on refreshChanged, reading the state
    // first because the signal tells only of later changes.
    auto followRefresh = [this, &services] {
        readRefresh();
        track(connect(&services.refresh(), &ShellPlaylistRefresh::changed, this, &ShellStatusPillsModel::readRefresh));
    };
    followRefresh();
    track(connect(&services, &TopNavShellServices::refreshChanged, this, followRefresh));

    PlaylistHealthMonitor *monitor = playlistHealthMonitorProvider(scope);
    AppUpdateStatusNotifier *update = appUpdateStatusProvider(scope);
    track(connect(appReleaseProvider(scope), &ProviderBase::changed, this, &ShellStatusPillsModel::readLatestVersion));
    readLatestVersion();

    // After the first frame: what exists then is counted (health) or announced (update);
    // later changes are announced.
    QPointer<ShellStatusPillsModel> self(this);
    QPointer<PlaylistHealthMonitor> health(monitor);
    QPointer<AppUpdateStatusNotifier> status(update);
    // The callback runs a frame later, when the model or either source may be gone, hence the
    // three guarded pointers.
    frameClock().afterNextFrame([self, health, status] {
        if (!self)
            return;
        if (health) {
            // Connecting comes after the count is taken, so a notice count that moves before the
            // first frame becomes the starting count and is not announced.
            self->initHealth(health->state());
            self->track(connect(health, &PlaylistHealthMonitor::changed, self,
                [self, health] { self->_announceHealth(health->state()); }));
        }
        if (status) {
            self->_announceUpdate(status->status());
            self->track(connect(status, &AppUpdateStatusNotifier::changed, self,
                [self, status] { self->_announceUpdate(status->status()); }));
        }
    });
}

void ShellStatusPillsModel::setWindowWidth(double width)
{
    if (qFuzzyCompare(m_windowWidth, width))
        return;
    m_windowWidth = width;
    Q_EMIT windowWidthChanged();
}

void ShellStatusPillsModel::setLanguage(const QString &language)
{
    if (m_language == language)
        return;
    m_language = language;
    // The getters translate when they are read, so no text is stored that needs replacing. It is
    // enough to signal all three pills to make their bindings read again.
    Q_EMIT textsChanged();
    Q_EMIT refreshChanged();
    Q_EMIT healthChanged();
    Q_EMIT updateChanged();
}

// --- refresh pill

void ShellStatusPillsModel::readRefresh()
{
    if (services())
        setRefreshState(services()->refresh().state());
}

void ShellStatusPillsModel::setRefreshState(const ShellPlaylistRefresh::State &state)
{
    // Whole percents: the ring cannot show finer steps, and each change redraws the window. A
    // started run never falls back to 0, which is the spinner.
    ShellPlaylistRefresh::State shown = state;
    // The 1e-9 makes up for binary rounding: 0.29 * 100 comes out just under 29 and would
    // otherwise be floored to 28. A progress of 0.004 floors to 0 and is lifted to 0.01.
    if (shown.progress > 0)
        shown.progress = std::max(0.01, std::floor(shown.progress * 100 + 1e-9) / 100);
    // Compared after rounding, so a step from 0.291 to 0.298 gives 0.29 twice and emits nothing.
    if (m_refresh == shown)
        return;
    m_refresh = shown;
    Q_EMIT refreshChanged();
}

QString ShellStatusPillsModel::refreshPhase() const
{
    switch (m_refresh.phase) {
    case ShellPlaylistRefresh::Phase::idle:
        return QStringLiteral("idle");
    case ShellPlaylistRefresh::Phase::refreshing:
        return QStringLiteral("refreshing");
    case ShellPlaylistRefresh::Phase::completed:
        return QStringLiteral("completed");
    case ShellPlaylistRefresh::Phase::failed:
        return QStringLiteral("failed");
    }
    return {};
}

QString ShellStatusPillsModel::refreshKey() const
{
    if (m_refresh.phase == ShellPlaylistRefresh::Phase::idle)
        return QStringLiteral("refresh-idle");
    // The generation keeps two runs apart that reach the same phase: run 3 ends as
    // "refresh-3-completed" and run 4 as "refresh-4-completed". The idle key carries no
    // generation, so it is the same after any run.
    return QStringLiteral("refresh-%1-%2").arg(m_refresh.generation).arg(refreshPhase());
}

QString ShellStatusPillsModel::refreshTitle() const
{
    switch (m_refresh.phase) {
    case ShellPlaylistRefresh::Phase::idle:
        return {};
    case ShellPlaylistRefresh::Phase::refreshing:
        return pillText(QT_TRANSLATE_NOOP("ShellStatusPills", "Refreshing playlist"));
    case ShellPlaylistRefresh::Phase::completed:
        return pillText(QT_TRANSLATE_NOOP("ShellStatusPills", "Playlist updated"));
    case ShellPlaylistRefresh::Phase::failed:
        return pillText(QT_TRANSLATE_NOOP("ShellStatusPills", "Playlist refresh failed"));
    }
    return {};
}

QString ShellStatusPillsModel::refreshSubtitle() const
{
    if (m_refresh.phase != ShellPlaylistRefresh::Phase::refreshing || m_refresh.label.trimmed().isEmpty())
        return {};
    return services() ? services()->refresh().localizedLabel(m_refresh.label) : m_refresh.label.trimmed();
}

void ShellStatusPillsModel::cancelRefresh()
{
    if (services())
        services()->refresh().cancel();
}

// --- health pill

void ShellStatusPillsModel::initHealth(const std::optional<PlaylistHealthReport> &report)
{
    // No report counts as 0 notices, so a first report that arrives later with a count of 1 is
    // announced.
    m_lastNoticeCount = report ? report->noticeCount : 0;
    m_report = report;
    Q_EMIT healthChanged();
}

void ShellStatusPillsModel::_announceHealth(const std::optional<PlaylistHealthReport> &report)
{
    // Despite its name this compares the whole report, including the change between having one and
    // having none.
    const bool reachabilityChanged = m_report != report;
    m_report = report;
    // The count, not the status, triggers a notice. With a last count of 2, an unreachable report
    // with count 3 shows "health-outage" for 20 s; a further report with count 3 updates the pill
    // but does not extend the notice.
    if (report && report->noticeCount != m_lastNoticeCount) {
        m_lastNoticeCount = report->noticeCount;
        const Millis notice = report->health.status == PlaylistHealthStatus::unreachable ? kOutageNotice : kBackNotice;
        QPointer<ShellStatusPillsModel> self(this);
        m_noticeTimer->start(notice, [self] {
            if (self)
                self->_hideNotice();
        });
        m_noticeShown = true;
    }
    if (reachabilityChanged || m_noticeShown)
        Q_EMIT healthChanged();
}

void ShellStatusPillsModel::_hideNotice()
{
    // Stopped even when nothing is showing, since the viewer can close the notice before its time
    // is up.
    m_noticeTimer->stop();
    if (!m_noticeShown)
        return;
    m_noticeShown = false;
    Q_EMIT healthChanged();
}

QString ShellStatusPillsModel::healthKey() const
{
    // A missing or stale report hides the pill whatever m_noticeShown says. Every other key
    // therefore implies a report, which is why healthSubtitle reads m_report without checking it
    // again.
    if (!m_report || m_report->stale)
        return QStringLiteral("health-idle");
    if (!m_report->isReachable())
        return m_noticeShown ? QStringLiteral("health-outage") : QStringLiteral("health-outage-badge");
    // A return leaves no badge behind: once its notice ends the pill is idle, whereas an outage
    // keeps its badge while the report says unreachable.
    return m_noticeShown ? QStringLiteral("health-back") : QStringLiteral("health-idle");
}

QString ShellStatusPillsModel::healthTitle() const
{
    const QString key = healthKey();
    if (key == u"health-outage" || key == u"health-outage-badge")
        return pillText(QT_TRANSLATE_NOOP("ShellStatusPills", "Playlist unreachable"));
    if (key == u"health-back")
        return pillText(QT_TRANSLATE_NOOP("ShellStatusPills", "Playlist reachable again"));
    return {};
}

QString ShellStatusPillsModel::healthSubtitle() const
{
    if (healthKey() != u"health-outage")
        return {};
    // The server answered: what it said, not the connection.
    if (const std::optional<int> status = m_report->health.errorStatus) {
        if (*status == 404)
            return pillText(QT_TRANSLATE_NOOP("ShellStatusPills",
                "The playlist link was not found (HTTP 404). Check its address in the profile's playlist."));
        return pillText(QT_TRANSLATE_NOOP("ShellStatusPills",
                            "The provider answered with an error (HTTP %1). The problem is your provider's, not "
                            "the app's."))
            .arg(*status);
    }
    return pillText(QT_TRANSLATE_NOOP("ShellStatusPills",
        "Check your internet connection. If it works, the problem is your provider's, not the app's."));
}

// --- update pill

void ShellStatusPillsModel::_announceUpdate(AppUpdateStatus status)
{
    // Other statuses neither hide a pill that is showing nor stop its timer.
    if (status != AppUpdateStatus::updateAvailable)
        return;
    QPointer<ShellStatusPillsModel> self(this);
    m_dismissTimer->start(kUpdateNotice, [self] {
        if (self)
            self->_dismiss();
    });
    // An announcement while the pill is already showing just starts the 20 s anew, and nothing
    // visible changes.
    if (m_updateHidden) {
        m_updateHidden = false;
        Q_EMIT updateChanged();
    }
}

void ShellStatusPillsModel::_dismiss()
{
    m_dismissTimer->stop();
    if (m_updateHidden)
        return;
    m_updateHidden = true;
    Q_EMIT updateChanged();
}

void ShellStatusPillsModel::readLatestVersion()
{
    if (!services())
        return;
    const auto &value = appReleaseProvider(services()->scope())->value();
    // Both the provider's value and what it holds can be empty. Either case clears the version,
    // which turns the update pill idle.
    setLatestVersion(value && *value ? (*value)->version : QString());
}

void ShellStatusPillsModel::setLatestVersion(const QString &version)
{
    if (m_latestVersion == version)
        return;
    m_latestVersion = version;
    Q_EMIT updateChanged();
}

void ShellStatusPillsModel::openDownloadPage()
{
    // Dismissed before the launch, so the pill goes away even if the page cannot be opened.
    _dismiss();
    const QString address = appUpdateDownloadUri();
    // The fallback lambda takes the address as a parameter, not as a capture: the parameter is
    // kept in the coroutine's frame, while a capture would die with the temporary lambda at the
    // end of this statement.
    if (services() && services()->launchUrl())
        services()->launchUrl()(address);
    else
        runDetached([](QString address) -> QCoro::Task<> { co_await launchUrlRobust(std::move(address)); }(address),
            QStringLiteral("update download page"));
}

QString ShellStatusPillsModel::updateKey() const
{
    // The announcement and the version arrive separately and in either order, so the pill waits
    // for both.
    return !m_updateHidden && !m_latestVersion.isEmpty() ? QStringLiteral("app-update-available")
                                                         : QStringLiteral("app-update-idle");
}

QString ShellStatusPillsModel::updateTitle() const
{
    return updateKey() == u"app-update-available" ? pillText(QT_TRANSLATE_NOOP("ShellStatusPills", "Update available"))
                                                  : QString();
}

QString ShellStatusPillsModel::updateSubtitle() const
{
    if (updateKey() != u"app-update-available")
        return {};
    // Passing both values to one arg call fills the places in a single pass, so a percent sign in
    // the version is not taken for a place.
    return pillText(QT_TRANSLATE_NOOP("ShellStatusPills", "Version %1 is out on %2."))
        .arg(m_latestVersion, websiteHost());
}

QString ShellStatusPillsModel::websiteHost()
{
    return QUrl(appUpdateDownloadUri()).host();
}

FrameClock &ShellStatusPillsModel::frameClock() const
{
    return m_frameClock ? *m_frameClock : frameClockFor(this);
}

} // namespace orvanel
