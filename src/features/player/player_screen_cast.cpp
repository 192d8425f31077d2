// The player screen follows the cast: local playback pauses while a receiver plays, resumes
// when the viewer stops casting, and cast failures are told with their diagnostics.

#include "core/observability/telemetry_scrubber.h"
#include "features/player/next_up/next_up_monitor.h"
#include "features/player/player_notifier.h"
#include "features/player/player_screen_model.h"
#include "features/player/player_seams.h"
#include "shared/utils/external_player.h"
#include "shared/widgets/app_snack_host.h"

#include <QCoreApplication>

namespace orvanel {

namespace {

constexpr int kCastStartedMs = 2000;
constexpr int kCastErrorMs = 6000;
// With "Details" the message stays until the viewer closes it or opens them.
constexpr int kCastErrorWithDetailsMs = 24 * 60 * 60 * 1000;

} // namespace

void PlayerScreenModel::onCastStateChanged()
{
    if (m_disposed || !m_started || !m_cast)
        return;
    const PlayerCastState next = m_cast->castState();
    const std::optional<PlayerCastState> previous = std::exchange(m_previousCast, next);
    PlaybackEngine *local = engine();
    const bool wasCasting = previous && previous->casting;

    // The viewer sees at once that the pick was taken: the controls show the cast button's
    // ring while the receiver connects, and hide as usual once it is done.
    const bool wasConnecting = previous && previous->connecting;
    if (next.connecting && !wasConnecting) {
        cancelHideTimer();
        setControlsVisible(true);
    } else if (!next.connecting && wasConnecting) {
        _startHideTimer();
    }

    PlayerRecovery *recovery = m_services ? playerRecovery(m_services->scope()) : nullptr;
    // Told before the pause: a pause the recovery did not expect is otherwise a failure.
    if (next.casting && !wasCasting && recovery && m_player)
        recovery->holdForCast(*m_player, true);
    if (next.casting && local && local->playing())
        local->pause();
    if (next.casting && !wasCasting) {
        if (local)
            local->pause();
        // The receiver plays the episode now: no next one counts down here.
        m_nextUp->_removeNextUpPrompt();
        const QString device
            = next.deviceName && !next.deviceName->trimmed().isEmpty() ? *next.deviceName : QStringLiteral("TV");
        AppSnackHost::instance().showActionSnack({QCoreApplication::translate("PlayerScreen", "Casting to ") + device,
            {}, {}, kCastStartedMs, AppSnackHost::Tone::dark});
    }
    if (!next.casting && wasCasting && next.resumeLocalPlayback && local && !local->playing())
        local->play();
    if (!next.casting && wasCasting && recovery && m_player)
        recovery->holdForCast(*m_player, false);

    if (next.error && (!previous || previous->error != next.error)) {
        const QString trimmed = next.error->trimmed();
        // The receiver's own words; the same in every language.
        const QString text
            = trimmed.isEmpty() ? QStringLiteral("Cast playback failed. Open details for diagnostics.") : trimmed;
        AppSnackHost::ActionSnack snack {scrubSensitiveText(text), {}, {}, kCastErrorMs, AppSnackHost::Tone::alert};
        if (!next.diagnostics.isEmpty()) {
            QPointer<PlayerScreenModel> self(this);
            snack.actionLabel = QStringLiteral("Details");
            snack.onAction = [self, next] {
                if (self && !self->m_disposed)
                    self->showCastDiagnostics(next);
            };
            snack.durationMs = kCastErrorWithDetailsMs;
        }
        AppSnackHost::instance().showActionSnack(std::move(snack));
    }
}

bool PlayerScreenModel::castConnecting() const
{
    return m_cast && m_cast->castState().connecting;
}

void PlayerScreenModel::showCastDiagnostics(const PlayerCastState &state)
{
    // The lines hold the stream's URLs with the account's credentials.
    Q_EMIT castDiagnosticsRequested(scrubSensitiveText(state.diagnostics.join(QLatin1Char('\n'))));
}

void PlayerScreenModel::copyToClipboard(const QString &text)
{
    systemClipboard().setText(text);
}

} // namespace orvanel
