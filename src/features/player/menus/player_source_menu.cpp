/*
 * Lists the copies of the playing stream and moves playback to the one picked. Opening the sheet
 * takes a snapshot of the options into rows, and pick() starts a detached task from that snapshot.
 * Live and movie copies are switched inside the running player. A series copy needs its own
 * episode list, so its task finds the matching episode, starts a new queue and replaces the route.
 * Both paths send the new stream to the cast device when one is in use.
 */
#include "player_source_menu.h"

#include "core/api/xtream_service.h"
#include "core/catalog_providers/catalog_view_provider.h"
#include "core/series/series_providers.h"
#include "core/utils/async.h"
#include "features/player/menus/player_menu_rules.h"
#include "features/player/player_notifier.h"
#include "features/player/player_screen_services.h"
#include "shared/player/series_playback_queue.h"
#include "shared/router/app_router.h"

#include <QCoreApplication>

#include <chrono>

namespace orvanel {

PlayerSourceMenu::PlayerSourceMenu(QObject *parent) : QObject(parent) { }

void PlayerSourceMenu::setServices(PlayerScreenServices *services)
{
    if (services == m_services)
        return;
    // Without this the previous player's state changes would still reach the sheet after the
    // services are replaced.
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_services = services;
    m_player = services ? playerProvider(services->scope()) : nullptr;
    if (m_player)
        connect(m_player, &PlayerNotifier::stateChanged, this, &PlayerSourceMenu::stateChanged);
    Q_EMIT servicesChanged();
    Q_EMIT stateChanged();
}

void PlayerSourceMenu::setRouter(AppRouter *router)
{
    if (router == m_router)
        return;
    m_router = router;
    Q_EMIT servicesChanged();
}

PlayerNotifier *PlayerSourceMenu::player() const
{
    return m_player;
}

bool PlayerSourceMenu::available() const
{
    // With a single option there is nothing to switch to.
    return m_player && m_player->state() && m_player->state()->sourceOptions().size() > 1;
}

QString PlayerSourceMenu::sheetTitle() const
{
    return m_sheetType == player_types::movie ? QCoreApplication::translate("PlayerSourceMenu", "Quality / source")
                                              : QCoreApplication::translate("PlayerSourceMenu", "Source");
}

QVariantList PlayerSourceMenu::rows() const
{
    QVariantList list;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const Row &row = m_rows.at(i);
        list.append(QVariantMap {{QStringLiteral("label"), row.label}, {QStringLiteral("selected"), row.selected},
            {QStringLiteral("autofocus"), row.autofocus}, {QStringLiteral("divider"), row.isAuto}});
    }
    return list;
}

double PlayerSourceMenu::sheetHeight(double windowWidth, double windowHeight)
{
    return playerSourceSheetHeight(windowWidth, windowHeight);
}

// Builds the rows once. Later state changes leave them alone until the next opening, so a row
// index from the sheet still means the option that was shown. When it returns false, the earlier
// rows stay.
bool PlayerSourceMenu::_openSourcesSheet()
{
    if (!available())
        return false;
    const PlayerState &state = *m_player->state();
    const QList<PlaybackSourceOption> &options = state.sourceOptions();
    const bool series = state.type() == player_types::series;
    m_sheetType = state.type();
    m_rows.clear();
    // One row is ticked: Auto while the first option plays, else the playing option's own row
    // (one of several copies of a stream, the one the player opened).
    const int playing = playingSourceIndex(state);
    // A series has no Auto row, so its row numbers equal the option numbers; otherwise each option
    // sits one row lower.
    if (!series) {
        const PlaybackSourceOption &first = options.first();
        const bool autoPlays = playing == 0;
        m_rows.append(Row {first, QStringLiteral("Auto - ") + _sourceSummary(first), autoPlays, autoPlays, true});
    }
    for (qsizetype i = 0; i < options.size(); ++i) {
        // For a movie with three options, playing option 0 ticks the Auto row and leaves option
        // 0's own row unticked; playing option 2 ticks row 3. For a series, playing option 0 ticks
        // row 0.
        const bool selected = i == playing && (series || i != 0);
        m_rows.append(Row {options.at(i), _sourceSummary(options.at(i)), selected, selected, false});
    }
    Q_EMIT sheetChanged();
    return true;
}

void PlayerSourceMenu::pick(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // Copied, because the rows may be rebuilt while the task is still waiting. The tasks take
    // their arguments by value for the same reason.
    const Row picked = m_rows.at(row);
    if (m_sheetType == player_types::series)
        runDetached(_switchSeriesSource(picked.option), QStringLiteral("player_series_source"));
    else
        runDetached(_switchSource(m_sheetType, picked.option.streamId), QStringLiteral("player_source"));
}

QCoro::Task<> PlayerSourceMenu::_switchSource(QString type, qint64 streamId)
{
    // After the first wait this task uses just its arguments and these guarded pointers, never a
    // member, so it can finish even when the menu is gone.
    const QPointer<PlayerNotifier> player = m_player;
    const QPointer<PlayerScreenServices> services = m_services;
    if (!player || !services || (type != player_types::live && type != player_types::movie))
        co_return;
    // Read before the switch, so a movie resumes on the cast device at the position it had when
    // the copy was picked.
    const PlayerCastState cast = services->cast().castState();
    try {
        if (type == player_types::live) {
            auto task = player->switchLiveSource(streamId);
            co_await std::move(task);
        } else {
            auto task = player->switchMovieSource(streamId);
            co_await std::move(task);
        }
        // Either pointer may have become null during the wait. The state is read afresh here to
        // get the address and title of the new copy.
        if (cast.casting && player && services && player->state()) {
            const PlayerState &state = *player->state();
            const qint64 position = type == player_types::live ? 0 : cast.castPositionMs;
            auto recast = services->cast().recast(state.url(), state.title(), state.poster(), position);
            co_await std::move(recast);
        }
    } catch (...) {
        // The sheet is closed; the recovery and the issue overlay speak for a stream that fails.
    }
}

QCoro::Task<> PlayerSourceMenu::_switchSeriesSource(PlaybackSourceOption option)
{
    const QPointer<PlayerSourceMenu> self(this);
    const QPointer<PlayerNotifier> player = m_player;
    const QPointer<PlayerScreenServices> services = m_services;
    if (!player || !services || !player->state())
        co_return;
    // A copy rather than a reference, since the player's state can change during the waits below.
    const PlayerState state = *player->state();
    // Picking the copy that already plays changes nothing.
    if (state.type() != player_types::series || !state.seriesId() || option.streamId == *state.seriesId())
        co_return;
    Scope &scope = services->scope();
    const qint64 seriesId = *state.seriesId();
    const QString episodeId = QString::number(state.streamId());
    const PlayerCastState cast = services->cast().castState();
    // While casting, the device's position counts, not the local engine's; with neither, the
    // resume point is 0.
    const qint64 resumeMs = cast.casting
        ? cast.castPositionMs
        : (state.engine() ? std::chrono::duration_cast<std::chrono::milliseconds>(state.engine()->position()).count()
                          : 0);

    // Season and episode number identify the episode across copies, because episode ids belong to
    // one copy.
    struct Key {
        int season = 0;
        int episode = 0;
    };
    std::optional<Key> key;
    const std::optional<SeriesPlaybackQueueState> &queue = seriesPlaybackQueueProvider(scope)->state();
    // The queue is used only when it belongs to this series and its index is in range; otherwise
    // the key stays empty and is looked up below.
    if (queue && queue->seriesId == seriesId && queue->currentIndex >= 0
        && queue->currentIndex < queue->entries.size()) {
        const SeriesEpisodeQueueEntry &entry = queue->entries.at(queue->currentIndex);
        key = Key {entry.seasonNumber, entry.displayEpisode};
    }

    SeriesInfo variant;
    try {
        auto task = awaitProviderValue(seriesInfoProvider(scope, option.streamId));
        variant = co_await std::move(task);
    } catch (...) {
        // Nothing has been changed yet, so the current copy simply plays on.
        co_return;
    }
    // The menu may be destroyed during any wait, so `self` is checked after each one before the
    // task goes on.
    if (!self)
        co_return;
    // Without a usable queue, the playing episode is found by its id in the current copy's own
    // list, which costs a second load.
    if (!key) {
        try {
            auto task = awaitProviderValue(seriesInfoProvider(scope, seriesId));
            const SeriesInfo current = co_await std::move(task);
            for (const SeriesEpisodeQueueEntry &entry : _buildSeriesQueueEntries(scope, current)) {
                if (episodeIdsMatch(entry.episodeId, episodeId)) {
                    key = Key {entry.seasonNumber, entry.displayEpisode};
                    break;
                }
            }
        } catch (...) {
            // Without the current copy's details the new copy starts at its first episode.
        }
        if (!self)
            co_return;
    }

    const QList<SeriesEpisodeQueueEntry> entries = _buildSeriesQueueEntries(scope, variant);
    if (entries.isEmpty())
        co_return;
    // `matched` tells an episode found at index 0 from one not found at all. If season 2 episode 5
    // was at 92000 ms and the new copy lacks it, playback starts at the first entry from 0, not
    // 92000 ms into another episode.
    int target = 0;
    bool matched = false;
    if (key) {
        for (int i = 0; i < entries.size(); ++i) {
            if (entries.at(i).seasonNumber == key->season && entries.at(i).displayEpisode == key->episode) {
                target = i;
                matched = true;
                break;
            }
        }
    }
    const SeriesEpisodeQueueEntry &entry = entries.at(target);
    const QString name = variant.series.name;
    // Started before the route is replaced, so the new location opens with its queue already in
    // place.
    seriesPlaybackQueueProvider(scope)->startQueue(entries, variant.series.cover, option.streamId, name, target);
    const QString location = buildSeriesPlayerLocation(entry.title, entry.containerExtension, variant.series.cover,
        matched ? resumeMs : 0, option.streamId, name, entry.episodeId);
    if (!self)
        co_return;
    bool parsed = false;
    // An id that is not a number leaves `parsed` false. The recast is then skipped, but the route
    // is still replaced.
    const qint64 targetEpisodeId = entry.episodeId.trimmed().toLongLong(&parsed);
    const auto service = xtreamServiceProvider(scope)->service();
    if (services && services->cast().castState().casting && service && parsed && targetEpisodeId >= 1) {
        const QString seriesName = name.trimmed().isEmpty() ? QStringLiteral("Series") : name.trimmed();
        try {
            // The cast position is read again because the device kept playing while the details
            // loaded; resumeMs dates from the moment of the pick.
            auto recast = services->cast().recast(service->seriesStreamUrl(targetEpisodeId, entry.containerExtension),
                seriesName + QStringLiteral(" - ") + entry.title, variant.series.cover,
                matched ? services->cast().castState().castPositionMs : 0);
            // A failed recast is swallowed, so the local player still moves to the new copy.
            co_await std::move(recast);
        } catch (...) {
        }
        if (!self)
            co_return;
    }
    // Without a router the queue has changed but no new location opens.
    if (m_router)
        m_router->replace(location);
}

} // namespace orvanel
