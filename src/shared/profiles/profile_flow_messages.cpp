/*
 * Turns a caught exception into text for the user and hands it to the host's snack host, if it has
 * one.
 */
#include "profile_flow_messages.h"

#include "profile_flow_host.h"

#include "core/observability/telemetry_scrubber.h"
#include "core/utils/errors.h"
#include "l10n/error_texts.h"
#include "shared/widgets/app_snack_host.h"

namespace orvanel {

void showProfileFlowSnack(ProfileFlowHost &host, const QString &text)
{
    if (AppSnackHost *snacks = host.snackHost())
        snacks->showActionSnack({text, {}, {}, 0});
}

QString profileFlowErrorText(const std::exception_ptr &error)
{
    // The raw exception text is scrubbed first, so the localizing step sees only the masked form.
    return localizedErrorText(scrubSensitiveText(exceptionText(error)));
}

void reportProfileFlowFailure(ProfileFlowHost &host, const QString &prefix, const std::exception_ptr &error)
{
    if (host.isMounted())
        showProfileFlowSnack(host, prefix + profileFlowErrorText(error));
}

} // namespace orvanel
