/*
 * Turns the open catalog's load failure into display text, empty when there is none, and starts a
 * playlist refresh on retry.
 */
#include "shared/widgets/catalog_load_failure.h"

#include "core/catalog_providers/catalog_generation.h"
#include "core/refresh/playlist_background_refresh.h"
#include "core/utils/async.h"
#include "l10n/error_texts.h"

namespace orvanel {

QString shownCatalogLoadFailure(Scope &scope)
{
    const std::optional<QString> failure = openCatalogLoadFailure(scope);
    return failure ? localizedErrorText(*failure) : QString();
}

bool retryFailedCatalogLoad(Scope &scope)
{
    if (!openCatalogLoadFailure(scope))
        return false;
    // Runs detached, so true means a retry was started, not that it succeeded.
    runDetached(playlistBackgroundRefreshProvider(scope)->start(true, Millis(0)), QStringLiteral("playlist retry"));
    return true;
}

} // namespace orvanel
