/*
 * Adapts the cast notifier to the cast interface the player uses: state is read through it, and
 * playback and disconnect commands go out through it.
 */
#pragma once

// The player's view of the application's cast notifier.

#include "player_screen_services.h"

#include <QPointer>

namespace orvanel {

class CastNotifier;

class CastNotifierPlayerLink final : public PlayerCastLink {
    Q_OBJECT

public:
    explicit CastNotifierPlayerLink(CastNotifier &notifier, QObject *parent = nullptr);

    PlayerCastState castState() const override;
    bool recastInProgress() const override;
    QCoro::Task<> disconnectDevice() override;
    void togglePlayPause() override;
    void skipForward() override;
    void skipBackward() override;

private:
    // Weak pointer: it turns null when the notifier is destroyed, so it needs a check before use.
    QPointer<CastNotifier> m_notifier;
};

} // namespace orvanel
