#pragma once

// The decisions of the shell's status pills: the refresh pill drawn from the
// refresh state (keyed by run and phase), the health pill (a new notice count explains an
// outage for 20 s and then shrinks to a badge, a return is told for 10 s; a count seen before
// the pill existed is never announced), the update pill (20 s after each announcement of a
// newer version), and the bubbles' width limit.

#include "core/api/playlist_health.h"
#include "core/backend/app_update_status.h"
#include "core/utils/clock.h"
#include "shared/widgets/top_nav_shell/shell_services_item.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace orvanel {

// clamp(window width − 64, 200, 300).
double shellStatusBubbleWidthLimit(double windowWidth);

class ShellStatusPillsModel : public ShellServicesItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY windowWidthChanged)
    Q_PROPERTY(double bubbleWidthLimit READ bubbleWidthLimit NOTIFY windowWidthChanged)
    // "en", "fr" or "es": re-reads the texts on a language change.
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY textsChanged)

    Q_PROPERTY(QString refreshKey READ refreshKey NOTIFY refreshChanged)
    // "idle", "refreshing", "completed" or "failed".
    Q_PROPERTY(QString refreshPhase READ refreshPhase NOTIFY refreshChanged)
    Q_PROPERTY(double refreshProgress READ refreshProgress NOTIFY refreshChanged)
    Q_PROPERTY(QString refreshTitle READ refreshTitle NOTIFY refreshChanged)
    Q_PROPERTY(QString refreshSubtitle READ refreshSubtitle NOTIFY refreshChanged)

    // "health-outage", "health-outage-badge", "health-back" or "health-idle".
    Q_PROPERTY(QString healthKey READ healthKey NOTIFY healthChanged)
    Q_PROPERTY(QString healthTitle READ healthTitle NOTIFY healthChanged)
    Q_PROPERTY(QString healthSubtitle READ healthSubtitle NOTIFY healthChanged)

    // "app-update-available" or "app-update-idle".
    Q_PROPERTY(QString updateKey READ updateKey NOTIFY updateChanged)
    Q_PROPERTY(QString updateTitle READ updateTitle NOTIFY updateChanged)
    Q_PROPERTY(QString updateSubtitle READ updateSubtitle NOTIFY updateChanged)

public:
    static constexpr Millis kOutageNotice {20'000};
    static constexpr Millis kBackNotice {10'000};
    static constexpr Millis kUpdateNotice {20'000};

    explicit ShellStatusPillsModel(QQuickItem *parent = nullptr) : ShellServicesItem(parent) { }

    // Tests drive time and frames by hand.
    void setClock(Clock &clock);
    void setFrameClock(FrameClock *clock) { m_frameClock = clock; }

    double windowWidth() const { return m_windowWidth; }
    void setWindowWidth(double width);
    double bubbleWidthLimit() const { return shellStatusBubbleWidthLimit(m_windowWidth); }
    QString language() const { return m_language; }
    void setLanguage(const QString &language);

    // The refresh pill.
    void setRefreshState(const ShellPlaylistRefresh::State &state);
    QString refreshKey() const;
    QString refreshPhase() const;
    double refreshProgress() const { return m_refresh.progress; }
    QString refreshTitle() const;
    QString refreshSubtitle() const;
    Q_INVOKABLE void cancelRefresh();

    // The health pill: the report when the pill first shows (counted, not announced), then
    // every new report.
    void initHealth(const std::optional<PlaylistHealthReport> &report);
    void _announceHealth(const std::optional<PlaylistHealthReport> &report);
    Q_INVOKABLE void hideHealthNotice() { _hideNotice(); }
    void _hideNotice();
    bool isNoticeShown() const { return m_noticeShown; }
    int lastNoticeCount() const { return m_lastNoticeCount; }
    QString healthKey() const;
    QString healthTitle() const;
    QString healthSubtitle() const;

    // The update pill.
    void _announceUpdate(AppUpdateStatus status);
    void _dismiss();
    void setLatestVersion(const QString &version);
    Q_INVOKABLE void openDownloadPage();
    bool isUpdateHidden() const { return m_updateHidden; }
    QString updateKey() const;
    QString updateTitle() const;
    QString updateSubtitle() const;
    // The product website's host as the subtitle names it.
    static QString websiteHost();

Q_SIGNALS:
    void windowWidthChanged();
    void textsChanged();
    void refreshChanged();
    void healthChanged();
    void updateChanged();

protected:
    void follow(TopNavShellServices &services) override;

private:
    void readRefresh();
    void readLatestVersion();
    FrameClock &frameClock() const;

    FrameClock *m_frameClock = nullptr;
    double m_windowWidth = 1280;
    QString m_language = QStringLiteral("en");

    ShellPlaylistRefresh::State m_refresh;

    std::optional<PlaylistHealthReport> m_report;
    int m_lastNoticeCount = 0;
    bool m_noticeShown = false;
    std::unique_ptr<ClockTimer> m_noticeTimer = std::make_unique<ClockTimer>();

    bool m_updateHidden = true;
    QString m_latestVersion;
    std::unique_ptr<ClockTimer> m_dismissTimer = std::make_unique<ClockTimer>();
};

} // namespace orvanel
