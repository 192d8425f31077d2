#pragma once

// The decisions of the navigation shell: the profile drawer's states (mounted, visible, a
// generation that makes the delayed steps of an older opening or closing lapse), one drawer
// action at a time, the search field kept in step with the app-wide search text, the active
// profile's avatar, the window widths that change the bar, and the background playlist
// refresh started after the first frame.

#include "core/utils/clock.h"
#include "core/values/viewer_profile.h"
#include "shared/widgets/top_nav_shell/shell_services_item.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class AppSearchQueryNotifier;

class TopNavShellModel : public ShellServicesItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double windowWidth READ windowWidth WRITE setWindowWidth NOTIFY windowWidthChanged)
    Q_PROPERTY(bool showTabLabels READ showTabLabels NOTIFY windowWidthChanged)
    Q_PROPERTY(double drawerWidth READ drawerWidth NOTIFY windowWidthChanged)
    Q_PROPERTY(bool drawerMounted READ isDrawerMounted NOTIFY drawerChanged)
    Q_PROPERTY(bool drawerVisible READ isDrawerVisible NOTIFY drawerChanged)
    Q_PROPERTY(bool drawerActionQueued READ isDrawerActionQueued NOTIFY drawerChanged)
    Q_PROPERTY(bool profileSwitchRunning READ isProfileSwitchRunning NOTIFY drawerChanged)
    Q_PROPERTY(int currentBranchIndex READ currentBranchIndex NOTIFY currentBranchIndexChanged)
    // The field's text (the search controller).
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)
    // The profiles for the drawer: [{id, name, avatarId, accentColor, active}], in order.
    Q_PROPERTY(QVariantList profiles READ profiles NOTIFY profilesChanged)
    Q_PROPERTY(bool hasActiveProfile READ hasActiveProfile NOTIFY profilesChanged)
    Q_PROPERTY(QString activeProfileName READ activeProfileName NOTIFY profilesChanged)
    Q_PROPERTY(QString avatarId READ avatarId NOTIFY profilesChanged)
    Q_PROPERTY(QColor accentColor READ accentColor NOTIFY profilesChanged)

public:
    static constexpr Millis kDrawerSlide {220};
    static constexpr Millis kRefreshDelay {1600};
    static constexpr double kTabLabelsMinWidth = 860;
    static constexpr double kDrawerMaxWidth = 320;
    static constexpr double kDrawerWidthShare = 0.42;
    static constexpr quint32 kDefaultAccent = 0xFF7E57C2;

    explicit TopNavShellModel(QQuickItem *parent = nullptr) : ShellServicesItem(parent) { }

    // Tests drive time and frames by hand.
    void setClock(Clock *clock) { m_clock = clock; }
    void setFrameClock(FrameClock *clock) { m_frameClock = clock; }

    double windowWidth() const { return m_windowWidth; }
    void setWindowWidth(double width);
    bool showTabLabels() const { return m_windowWidth >= kTabLabelsMinWidth; }
    double drawerWidth() const;
    // Where the primary capsule starts in its slot, given its width now and the search
    // control's. It is centred as it is with the search closed, and pulled left only as far as
    // the open search needs: the place never depends on the search's current width, so the
    // tabs stay put while the search widens under the pointer.
    Q_INVOKABLE static double primaryCapsuleX(double slotWidth, double capsuleWidth, double searchWidth);

    bool isDrawerMounted() const { return m_drawerMounted; }
    bool isDrawerVisible() const { return m_drawerVisible; }
    bool isDrawerActionQueued() const { return m_drawerActionQueued; }
    bool isProfileSwitchRunning() const { return m_profileSwitchRunning; }
    bool hasPendingProfileSettings() const { return m_pendingProfileSettings; }
    int drawerGeneration() const { return m_drawerGeneration; }
    int currentBranchIndex() const;

    QString searchText() const { return m_searchText; }
    QVariantList profiles() const;
    bool hasActiveProfile() const { return m_active.has_value(); }
    QString activeProfileName() const { return m_active ? m_active->name : QString(); }
    QString avatarId() const { return m_active ? m_active->emoji : QStringLiteral("a01"); }
    QColor accentColor() const;

    // The first profile whose id is `id`; none for no id or no such profile.
    static std::optional<ViewerProfile> _activeProfileFor(
        const std::optional<QString> &id, const QList<ViewerProfile> &profiles);

    Q_INVOKABLE void openProfileDrawer() { _openProfileDrawer(); }
    // The scrim, the close button and the active profile's tile.
    Q_INVOKABLE void dismissProfileDrawer() { _dismissProfileDrawer(); }
    // The drawer's choice of another profile.
    Q_INVOKABLE void chooseProfile(const QString &profileId);
    // The drawer's "Manage profiles".
    Q_INVOKABLE void manageProfiles();
    Q_INVOKABLE void goBranch(int index);
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void openAiSearch();
    // A text the search control hands on.
    Q_INVOKABLE void handOnSearch(const QString &text);
    // The viewer typed in the field.
    Q_INVOKABLE void setSearchText(const QString &text);

    void _openProfileDrawer();
    QCoro::Task<> _closeProfileDrawer();
    void _dismissProfileDrawer();
    QCoro::Task<> _queueProfileSwitchFromDrawer(ViewerProfile profile);
    QCoro::Task<> _queueProfileSettingsFromDrawer();
    QCoro::Task<> _flushPendingDrawerAction();
    // Puts the app-wide text into the field when they differ (caret at the end, in QML).
    void _syncSearchController(const QString &appText);

Q_SIGNALS:
    void windowWidthChanged();
    void drawerChanged();
    void currentBranchIndexChanged();
    void searchTextChanged();
    // The shell replaced the field's text: QML puts it in with the caret at the end.
    void searchControllerReplaced(const QString &text);
    void profilesChanged();

protected:
    void follow(TopNavShellServices &services) override;

private:
    void readProfiles();
    void setDrawer(bool mounted, bool visible);
    // Closes the drawer, then carries out the queued action; the queue is free again after.
    QCoro::Task<> _runQueuedDrawerAction();
    QCoro::Task<> _waitUntilPageClosed();
    Clock &clock() const;
    FrameClock &frameClock() const;

    Clock *m_clock = nullptr;
    FrameClock *m_frameClock = nullptr;

    double m_windowWidth = 1280;
    bool m_drawerMounted = false;
    bool m_drawerVisible = false;
    bool m_drawerActionQueued = false;
    bool m_pendingProfileSettings = false;
    bool m_profileSwitchRunning = false;
    std::optional<ViewerProfile> m_pendingProfile;
    int m_drawerGeneration = 0;

    QString m_searchText;
    QList<ViewerProfile> m_profiles;
    std::optional<ViewerProfile> m_active;
};

} // namespace orvanel
