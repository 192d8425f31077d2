/*
 * Turns the series playback queue into the tray's seasons and episode maps, and works out the
 * synopsis and picture of each card. In the tray model, a change of queue, current episode or
 * picked season leads to rebuild(), which replaces the whole shown state and then signals once.
 * The card object reads its entry by the same map keys that rebuild() writes, so the two must
 * change together. Its bind() chooses which TMDB providers to watch, and recompute() merges what
 * they deliver with the entry's own values.
 */
#include "features/player/trays/series_episode_tray_model.h"

#include "core/api/tmdb/enrichment_service.h"
#include "core/models/series.h"
#include "features/player/player_screen_services.h"

#include <QVariantMap>

#include <algorithm>
#include <map>

namespace orvanel {

namespace {

std::optional<QString> webAddress(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    // The lower-case copy serves only the scheme test; the address returned keeps its case, since
    // paths can be case-sensitive.
    const QString lower = trimmed.toLower();
    if (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://")))
        return trimmed;
    return std::nullopt;
}

// Undoes the map's encoding of a missing value: rebuild() stores an invalid QVariant for an absent
// synopsis or still, and this turns it back into no value rather than an empty text.
std::optional<QString> optionalText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace

QList<SeriesTraySeasonGroup> seriesEpisodeTraySeasonGroups(const QList<SeriesEpisodeQueueEntry> &entries)
{
    // The ordered map sorts the seasons by number, while positions inside a season keep the
    // queue's order. Entries of seasons 2, 1, 2 give season 1 with [1] and season 2 with [0, 2].
    std::map<int, QList<int>> bySeason;
    for (int position = 0; position < entries.size(); ++position)
        bySeason[entries.at(position).seasonNumber].append(position);
    QList<SeriesTraySeasonGroup> groups;
    for (const auto &[season, positions] : bySeason)
        groups.append({season, positions});
    return groups;
}

std::optional<int> seriesEpisodeTrayCurrentSeason(
    const QList<SeriesEpisodeQueueEntry> &entries, const QString &currentEpisodeId)
{
    for (const SeriesEpisodeQueueEntry &entry : entries) {
        if (episodeIdsMatch(entry.episodeId, currentEpisodeId))
            return entry.seasonNumber;
    }
    return std::nullopt;
}

// The picked season wins, then the playing episode's, then the lowest. A pick that the queue no
// longer contains is passed over, not an error.
std::optional<int> selectedSeasonForTray(
    const QList<SeriesTraySeasonGroup> &groups, std::optional<int> picked, std::optional<int> current)
{
    // No value means "no season filter", which rebuild() relies on to show every entry. It also
    // guarantees that groups.first() below has an element.
    if (groups.size() <= 1)
        return std::nullopt;
    const auto has = [&groups](std::optional<int> season) {
        return season && std::any_of(groups.cbegin(), groups.cend(), [&season](const SeriesTraySeasonGroup &group) {
            return group.season == *season;
        });
    };
    if (has(picked))
        return picked;
    if (has(current))
        return current;
    return groups.first().season;
}

// The first usable picture wins: the TMDB still, the entry's still, then the poster. The last two
// must be http or https addresses, while the TMDB still only has to be non-blank.
QString seriesEpisodeTrayThumbnail(const std::optional<QString> &tmdbStill, const std::optional<QString> &entryStill,
    const std::optional<QString> &poster)
{
    if (tmdbStill && !tmdbStill->trimmed().isEmpty())
        return tmdbStill->trimmed();
    if (const std::optional<QString> still = webAddress(entryStill))
        return *still;
    if (const std::optional<QString> art = webAddress(poster))
        return *art;
    return QString();
}

// --- SeriesEpisodeTrayModel ---

void SeriesEpisodeTrayModel::setServices(PlayerScreenServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    // Dropping the old queue's connection first keeps a replaced services object from still
    // triggering rebuilds here.
    disconnect(m_queueConnection);
    if (m_services) {
        m_queueConnection = connect(seriesPlaybackQueueProvider(m_services->scope()),
            &SeriesPlaybackQueueNotifier::changed, this, &SeriesEpisodeTrayModel::rebuild);
    }
    // Rebuilding before the signal lets its handlers read the new queue's state; with null
    // services this empties the tray.
    rebuild();
    Q_EMIT servicesChanged();
}

void SeriesEpisodeTrayModel::setCurrentEpisodeId(const QString &id)
{
    if (m_currentEpisodeId == id)
        return;
    m_currentEpisodeId = id;
    // The viewer's pick is left alone, so moving to another episode does not switch the shown
    // season while that pick is still in the queue.
    rebuild();
}

void SeriesEpisodeTrayModel::selectSeason(int season)
{
    if (m_picked == season)
        return;
    m_picked = season;
    rebuild();
}

void SeriesEpisodeTrayModel::rebuild()
{
    std::optional<SeriesPlaybackQueueState> queue;
    if (m_services)
        queue = seriesPlaybackQueueProvider(m_services->scope())->state();
    m_hasQueue = queue.has_value();
    m_seriesName = queue ? queue->seriesName : QString();
    m_posterUrl = queue ? queue->poster.value_or(QString()) : QString();
    // Everything is reset before the queue is looked at, so a missing queue leaves empty lists, no
    // season and an index of -1.
    m_seasons.clear();
    m_episodes.clear();
    m_currentIndex = -1;
    m_shownSeason.reset();
    if (queue) {
        const QList<SeriesEpisodeQueueEntry> &entries = queue->entries;
        const QList<SeriesTraySeasonGroup> groups = seriesEpisodeTraySeasonGroups(entries);
        m_shownSeason
            = selectedSeasonForTray(groups, m_picked, seriesEpisodeTrayCurrentSeason(entries, m_currentEpisodeId));
        // With a single season the list stays empty, although its episodes are still shown.
        if (groups.size() > 1) {
            for (const SeriesTraySeasonGroup &group : groups)
                m_seasons.append(group.season);
        }
        QList<int> shown;
        for (const SeriesTraySeasonGroup &group : groups) {
            if (!m_shownSeason || group.season == *m_shownSeason)
                shown += group.positions;
        }
        if (!m_shownSeason)
            std::sort(shown.begin(), shown.end());
        for (int i = 0; i < shown.size(); ++i) {
            const SeriesEpisodeQueueEntry &entry = entries.at(shown.at(i));
            const bool playing = episodeIdsMatch(entry.episodeId, m_currentEpisodeId);
            // The index refers to the shown list, not the queue, and stays -1 when the playing
            // episode is in another season. If several entries match, the first sets it, though
            // each is marked as playing.
            if (playing && m_currentIndex < 0)
                m_currentIndex = i;
            // "position" is the index in the whole queue and "number" the place in the shown list:
            // in a queue with seasons 1, 1, 2, 2, the first episode shown for season 2 has
            // position 2 and number 1. A missing TMDB id becomes 0, which the card's bind() treats
            // as none.
            m_episodes.append(QVariantMap {
                {QStringLiteral("position"), shown.at(i)},
                {QStringLiteral("number"), i + 1},
                {QStringLiteral("episodeId"), entry.episodeId},
                {QStringLiteral("title"), entry.title},
                {QStringLiteral("synopsis"), entry.synopsis ? QVariant(*entry.synopsis) : QVariant()},
                {QStringLiteral("stillUrl"), entry.stillUrl ? QVariant(*entry.stillUrl) : QVariant()},
                {QStringLiteral("episode"), entry.displayEpisode},
                {QStringLiteral("season"), entry.displaySeason},
                {QStringLiteral("seriesTmdbId"), QVariant::fromValue<qint64>(entry.seriesTmdbId.value_or(0))},
                {QStringLiteral("playing"), playing},
            });
        }
    }
    Q_EMIT changed();
}

// --- SeriesEpisodeTrayCardInfo ---

void SeriesEpisodeTrayCardInfo::setServices(PlayerScreenServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    bind();
    Q_EMIT inputsChanged();
}

void SeriesEpisodeTrayCardInfo::setEntry(const QVariantMap &entry)
{
    if (m_entry == entry)
        return;
    m_entry = entry;
    bind();
    Q_EMIT inputsChanged();
}

void SeriesEpisodeTrayCardInfo::setSeriesName(const QString &name)
{
    if (m_seriesName == name)
        return;
    m_seriesName = name;
    bind();
    Q_EMIT inputsChanged();
}

void SeriesEpisodeTrayCardInfo::setPosterUrl(const QString &url)
{
    if (m_posterUrl == url)
        return;
    m_posterUrl = url;
    // The poster has no part in choosing providers, so the watched ones can stay and only the
    // result is worked out again.
    recompute();
    Q_EMIT inputsChanged();
}

// Starts from nothing each time: old connections go first, or repeated runs would stack up
// duplicate calls. Without a series name no provider is watched, even if the entry has its own id,
// and the card uses the entry's values alone.
void SeriesEpisodeTrayCardInfo::bind()
{
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_tvId = nullptr;
    m_media = nullptr;
    if (m_services && !m_seriesName.isEmpty()) {
        Scope &scope = m_services->scope();
        TmdbIdProvider *lookedUp = seriesTmdbTvIdForEpisodesProvider(scope, m_seriesName);
        m_tvId = lookedUp;
        // A finished lookup can change the series id, and with it which media provider is needed,
        // so it runs bind() again and not just recompute().
        m_connections.append(connect(lookedUp, &ProviderBase::changed, this, &SeriesEpisodeTrayCardInfo::bind));
        std::int64_t tvId = m_entry.value(QStringLiteral("seriesTmdbId")).toLongLong();
        // The entry's own id takes precedence. The lookup is used only once it has a value, and
        // that value may itself hold no id, hence the two checks and the double dereference.
        if (tvId < 1 && lookedUp->hasValue() && lookedUp->value()->has_value())
            tvId = **lookedUp->value();
        if (tvId >= 1) {
            EpisodeMediaProvider *media
                = episodeTmdbMediaProvider(scope, m_entry.value(QStringLiteral("episode")).toInt(),
                    m_entry.value(QStringLiteral("season")).toInt(), tvId);
            m_media = media;
            m_connections.append(connect(media, &ProviderBase::changed, this, &SeriesEpisodeTrayCardInfo::recompute));
        }
    }
    recompute();
}

void SeriesEpisodeTrayCardInfo::recompute()
{
    TmdbEpisodeMedia media;
    // The cast holds because bind() stores nothing but an EpisodeMediaProvider or null in m_media.
    // While that provider is loading or has failed, media stays empty and the entry's synopsis,
    // still and poster are used.
    if (auto *provider = static_cast<EpisodeMediaProvider *>(m_media.data());
        provider && !provider->isLoading() && !provider->hasError() && provider->hasValue())
        media = *provider->value();
    const QString synopsis
        = seriesEpisodeTraySynopsisText(optionalText(m_entry.value(QStringLiteral("synopsis"))), media.overview);
    const QString thumbnail
        = seriesEpisodeTrayThumbnail(media.stillUrl, optionalText(m_entry.value(QStringLiteral("stillUrl"))),
            m_posterUrl.isEmpty() ? std::nullopt : std::optional<QString>(m_posterUrl));
    // Provider signals that alter neither text stop here, so the view is not told to refresh for
    // nothing.
    if (synopsis == m_synopsis && thumbnail == m_thumbnail)
        return;
    m_synopsis = synopsis;
    m_thumbnail = thumbnail;
    Q_EMIT changed();
}

} // namespace orvanel
