#pragma once

// What the navigation shell reads and calls of the rest of the application: the application
// scope (profiles, search text, health monitor, update status), the router, the background
// playlist refresh and the profile activation. The refresh and the activation are seams the
// application plugs; their bases do nothing.

#include "core/utils/clock.h"
#include "core/values/viewer_profile.h"
#include "shared/router/app_router.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

namespace orvanel {

class Scope;

// The background playlist refresh as the shell and its pill see it.
class ShellPlaylistRefresh : public QObject {
    Q_OBJECT

public:
    enum class Phase { idle, refreshing, completed, failed };
    struct State {
        Phase phase = Phase::idle;
        double progress = 0;
        // The English progress text.
        QString label;
        int generation = 0;
        bool operator==(const State &) const = default;
    };

    using QObject::QObject;
    ~ShellPlaylistRefresh() override = default;

    virtual State state() const { return {}; }
    // Starts a refresh when one is due, after `initialDelay`.
    virtual void start(Millis initialDelay) { Q_UNUSED(initialDelay); }
    // Abandons the run; the state goes back to idle at once.
    virtual void cancel() { }
    // The label in the current language.
    virtual QString localizedLabel(const QString &label) const { return label.trimmed(); }

Q_SIGNALS:
    void changed();
};

class TopNavShellServices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application")

public:
    // Opens `profile` without going home; completes when the activation ended.
    using ActivateProfile = std::function<QCoro::Task<>(QPointer<QObject> page, ViewerProfile profile)>;
    // Opens an address in the browser.
    using LaunchUrl = std::function<void(const QString &address)>;

    TopNavShellServices(Scope &scope, AppRouter *router, QObject *parent = nullptr);

    Scope &scope() const { return *m_scope; }
    AppRouter *router() const { return m_router; }

    ShellPlaylistRefresh &refresh() const { return *m_refresh; }
    void setRefresh(std::shared_ptr<ShellPlaylistRefresh> refresh);
    const ActivateProfile &activateProfile() const { return m_activate; }
    void setActivateProfile(ActivateProfile activate) { m_activate = std::move(activate); }
    const LaunchUrl &launchUrl() const { return m_launch; }
    void setLaunchUrl(LaunchUrl launch) { m_launch = std::move(launch); }

Q_SIGNALS:
    void refreshChanged();

private:
    Scope *m_scope;
    QPointer<AppRouter> m_router;
    std::shared_ptr<ShellPlaylistRefresh> m_refresh = std::make_shared<ShellPlaylistRefresh>();
    ActivateProfile m_activate;
    LaunchUrl m_launch;
};

} // namespace orvanel
