#pragma once

// After a refresh the catalog screens must read the new catalog: these functions invalidate,
// by kind, every provider that holds catalog data read from disk. The order is one table
// (`_playlistInvalidationSteps`), so a test can read it without building any provider.
//
// A step is a provider's scope key or the name of an invalidation function. A function that
// another part of the application owns is reached through a slot: the owner installs it with
// `setPlaylistInvalidationSlot`; until then the step does nothing. A provider key with no slot
// invalidates the scope's provider under that key when one was built.

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace orvanel {

class Clock;
class FrameClock;
class ProviderBase;
class Scope;

namespace playlist_kinds {
inline const QString live = QStringLiteral("live");
inline const QString movies = QStringLiteral("movies");
inline const QString series = QStringLiteral("series");
// {"live", "movies", "series"}
const QSet<QString> &all();
} // namespace playlist_kinds

// The steps after a refresh whose catalog changed for `kinds`; kinds delivered through the
// cold window skip their catalog providers (their data reached the screens already).
QStringList _playlistInvalidationSteps(const QSet<QString> &kinds, const QSet<QString> &coldDeliveredKinds = {});
// The steps a view runs after a playlist was removed: all three kinds, no cold exclusion.
QStringList _playlistWidgetInvalidationSteps();

using PlaylistInvalidationSlot = std::function<void(Scope &scope)>;
// Installs (or with an empty function removes) the action of one step, process-wide.
void setPlaylistInvalidationSlot(const QString &step, PlaylistInvalidationSlot slot);
// Runs one step in `scope`: its slot, else its built-in action, else nothing.
void runPlaylistInvalidationStep(Scope &scope, const QString &step);

// Invalidates at once.
void _invalidateXtreamPlaylistProviders(
    Scope &scope, const QSet<QString> &kinds, const QSet<QString> &coldDeliveredKinds = {});
// The same after the next frame; nothing when `owner` (the refresh engine) or the scope is gone
// by then, or when `kinds` is empty.
void _invalidateXtreamPlaylistProvidersAfterFrame(
    Scope &scope, FrameClock &frameClock, const QObject *owner, QSet<QString> kinds, QSet<QString> coldDeliveredKinds);
// All three kinds, from a view (the subscription panel after removing a playlist).
void invalidateXtreamPlaylistWidgetProviders(Scope &scope);

// On every switch of the open profile the closed profile's catalog is let go: the values the
// catalog views keep while they reload for the new profile (the screens then show loading and
// drop their copies; the values are freed off the UI thread), the box cache's decoded lists of
// that profile, the filter memo and the lists that only the search worker still holds are
// forgotten, and the freed memory goes back to the system: at once, and again once the screens
// had time to let go of the old profile's lists (15 s on `clock`). Between switches, every 3
// minutes, lists only the search worker still holds are forgotten as well.
void releaseCatalogListsOnProfileSwitch(Scope &scope, Clock &clock);
void releaseCatalogListsOnProfileSwitch(Scope &scope);
// While a switch lets go of the closed profile's values, a screen's model fed by several of
// them rebuilds once, after the last has gone and still in that turn, rather than once per value
// (each rebuild made its delegates again). True: `rebuild` was kept for then (once per `model`,
// the first one kept); false: nothing is being let go, the caller rebuilds now. With `dropNow`,
// that runs in the turn instead (the model shows nothing it showed), and `rebuild` in a later
// turn of its own: for a model whose rebuild makes many delegates.
bool putOffRebuildWhileClosedValuesGo(
    QObject *model, std::function<void()> rebuild, std::function<void()> dropNow = {});

// A catalog provider (a live, movie, series or category list, a variant index) that is
// reloading forgets its previous value and tells its readers, who then see loading with no
// value; the value is handed to the caller, who chooses where it is freed. Null when idle,
// empty or of another kind.
std::shared_ptr<void> _takeStaleCatalogValue(ProviderBase *provider);

} // namespace orvanel
