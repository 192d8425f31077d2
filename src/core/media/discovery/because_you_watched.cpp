#include "core/media/discovery/because_you_watched.h"

#include "core/media/history/watch_history_notifier.h"

namespace orvanel {

BecauseYouWatchedProvider *homeBecauseYouWatchedProvider(Scope &scope)
{
    return scopedComputedProvider<BecauseYouWatchedProvider>(scope, because_you_watched_keys::rows, [](Scope &owner) {
        // No recommendation source is wired yet: no rows.
        auto *provider = new BecauseYouWatchedProvider(
            []() -> QCoro::Task<QList<BecauseYouWatchedRow>> { co_return QList<BecauseYouWatchedRow> {}; }, &owner,
            Clock::system(), /*startNow=*/false);
        provider->watch(watchHistoryProvider(owner), &WatchHistoryNotifier::changed);
        provider->refresh();
        return provider;
    });
}

} // namespace orvanel
