#pragma once

// Keeps the screen saver and idle blanking away while at least one holder asks for it.
// Talks to the desktop's org.freedesktop.ScreenSaver (Inhibit / UnInhibit); where nothing
// answers there, to the desktop portal's Inhibit (idle), released by closing its request.
// Without a session bus or without either service nothing happens and nothing fails.
// Every call is asynchronous: the UI thread never waits for the bus.

#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <QString>

#include <optional>

namespace orvanel {

class DisplaySleepInhibitor : public QObject {
    Q_OBJECT

public:
    enum class Backend { none, screenSaver, portal };

    explicit DisplaySleepInhibitor(QDBusConnection bus, QObject *parent = nullptr);
    ~DisplaySleepInhibitor() override;

    // Holders are told apart by address; asking twice counts once.
    void acquire(const void *holder);
    void release(const void *holder);
    bool isRequested() const { return !m_holders.isEmpty(); }
    // The desktop holds an inhibition of ours right now.
    bool isInhibited() const { return m_cookie.has_value() || !m_portalHandle.isEmpty(); }
    Backend backend() const { return m_backend; }

Q_SIGNALS:
    // Fires whenever isInhibited() changes.
    void inhibitedChanged(bool inhibited);

private:
    void update();
    void inhibitScreenSaver();
    void inhibitPortal();
    void uninhibit();
    void onInhibited();

    QDBusConnection m_bus;
    QSet<const void *> m_holders;
    bool m_pending = false;
    bool m_screenSaverMissing = false;
    bool m_portalMissing = false;
    Backend m_backend = Backend::none;
    std::optional<uint> m_cookie;
    QString m_portalHandle;
};

// The process's inhibitor on the session bus.
DisplaySleepInhibitor &displaySleepInhibitor();

} // namespace orvanel
