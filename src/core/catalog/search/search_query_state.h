#pragma once

// The one search text of the application, typed in the top bar and shared by every catalog
// screen: the text as typed, whether a search session is open, the text once typing pauses
// (what the screens filter by), and the observer that forgets the search after a long time
// in the background.

#include "core/lifecycle/app_lifecycle_state.h"
#include "core/utils/clock.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

namespace orvanel {

class Scope;

class AppSearchQueryNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ state WRITE set NOTIFY changed)

public:
    explicit AppSearchQueryNotifier(QObject *parent = nullptr) : QObject(parent) { }
    const QString &state() const { return m_state; }
    // Notifies only when the text differs.
    void set(const QString &text);
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void changed();

private:
    QString m_state;
};

class SearchSessionActiveNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool active READ state WRITE set NOTIFY changed)

public:
    explicit SearchSessionActiveNotifier(QObject *parent = nullptr) : QObject(parent) { }
    bool state() const { return m_state; }
    void set(bool active);

Q_SIGNALS:
    void changed();

private:
    bool m_state = false;
};

// Follows the typed text 260 ms after the last keystroke; an emptied text follows at once.
class DebouncedCatalogSearchQueryNotifier : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ state NOTIFY changed)

public:
    static constexpr Millis kDebounce {260};

    DebouncedCatalogSearchQueryNotifier(AppSearchQueryNotifier *source, Clock &clock, QObject *parent = nullptr);
    const QString &state() const { return m_state; }
    bool hasPendingTimer() const { return m_timer.isActive(); }

Q_SIGNALS:
    void changed();

private:
    void onTyped();
    void setState(const QString &text);

    AppSearchQueryNotifier *m_source;
    ClockTimer m_timer; // stops when the notifier goes
    QString m_state;
};

// Forgets the search (text cleared, session closed) when the application comes back after at
// least 10 minutes in the background.
class SearchQueryExpiry : public QObject {
    Q_OBJECT

public:
    static constexpr Millis kThreshold {10 * 60 * 1000};

    SearchQueryExpiry(Scope &scope, Clock &clock, QObject *parent = nullptr);
    ~SearchQueryExpiry() override;

    const std::optional<QDateTime> &pausedAt() const { return m_pausedAt; }
    void didChangeAppLifecycleState(AppLifecycleState state);
    // Stops listening to the application's lifecycle.
    void detach();

private:
    Scope *m_scope;
    Clock *m_clock;
    std::optional<QDateTime> m_pausedAt;
    QMetaObject::Connection m_lifecycle;
};

AppSearchQueryNotifier *appSearchQueryProvider(Scope &scope);
SearchSessionActiveNotifier *searchSessionActiveProvider(Scope &scope);
// `clock` is used when the notifier is first created.
DebouncedCatalogSearchQueryNotifier *debouncedCatalogSearchQueryProvider(Scope &scope, Clock &clock = Clock::system());
SearchQueryExpiry *searchQueryExpiryProvider(Scope &scope, Clock &clock = Clock::system());

} // namespace orvanel
