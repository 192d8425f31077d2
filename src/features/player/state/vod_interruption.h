#pragma once

// Whether the movie or episode that plays is interrupted by a stall or a failure: the screen
// shows the remembered position (and, after a while, a notice), progress saving pauses.

#include "core/utils/clock.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <optional>

namespace orvanel {

class Scope;

struct VodInterruption {
    bool active = false;
    std::optional<QDateTime> since;
    qint64 resumeMs = 0;
    qint64 durationMs = 0;

    bool operator==(const VodInterruption &) const = default;
};

class VodInterruptionNotifier : public QObject {
    Q_OBJECT

public:
    explicit VodInterruptionNotifier(Clock &clock = Clock::system(), QObject *parent = nullptr);

    const VodInterruption &state() const { return m_state; }

    // Starts an interruption; one already running keeps its start and values.
    void begin(qint64 durationMs, qint64 resumeMs);
    // Moves the resume position of a running interruption.
    void retarget(qint64 resumeMs);
    void clear();

Q_SIGNALS:
    void changed();

private:
    void publish(VodInterruption state);

    Clock &m_clock;
    VodInterruption m_state;
};

inline const QString vodInterruptionProviderKey = QStringLiteral("vodInterruptionProvider");
// Made on first read on `clock`; lives as long as the scope.
VodInterruptionNotifier *vodInterruptionProvider(Scope &scope, Clock &clock = Clock::system());

} // namespace orvanel
