/*
 * Builds queue entries from catalog episodes, holds the queue of the series being played, and
 * works out the player's route, the tray text and the next-up choice. forCatalogEpisode makes the
 * entries, startQueue stores a list of them with a valid index, and the two index methods move
 * through it by replacing the whole state with a copy. Each change passes through publish. The
 * state is either none or a non-empty list whose index lies inside it.
 */
#include "shared/player/series_playback_queue.h"

#include "core/api/tmdb/enrichment_service.h"
#include "core/catalog/title_normalizer.h"
#include "shared/utils/meaningful_synopsis.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace orvanel {

namespace {

// Tests a trimmed, lower-cased copy, so outer spaces and an upper-case scheme pass while a
// relative path does not. The caller still has to trim the text it keeps.
bool isWebAddress(const QString &text)
{
    const QString lower = text.trimmed().toLower();
    return lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"));
}

// A URI query component: unreserved characters kept, a space as "+", the rest as UTF-8 escapes.
QString queryComponent(const QString &text)
{
    // Spaces are left out of the encoding so that the next step can turn them into "+". A real "+"
    // has become "%2B" by then, so the two stay apart: "a b+c" gives "a+b%2Bc".
    QByteArray encoded = QUrl::toPercentEncoding(text, QByteArray(" "));
    encoded.replace(' ', '+');
    return QString::fromLatin1(encoded);
}

} // namespace

SeriesEpisodeQueueEntry SeriesEpisodeQueueEntry::forCatalogEpisode(int seasonNumber, const Episode &episode,
    Scope &scope, const ComputedProvider<std::optional<std::int64_t>> *asyncTmdbId, const QString &seriesName,
    std::optional<std::int64_t> seriesTmdbId)
{
    const EpisodeTitleParts parts = parseIptvEpisodeTitleParts(episode.title, seriesName);
    // The title's numbers count only as a pair: season 0 with episode 3 is accepted, season 2 with
    // episode 0 is not.
    const bool parsed = parts.season && *parts.season >= 0 && parts.episode && *parts.episode >= 1;

    SeriesEpisodeQueueEntry entry;
    entry.seasonNumber = seasonNumber;
    entry.episodeId = episode.id.trimmed();
    entry.containerExtension = episode.containerExtension.value_or(QString()).isEmpty() ? QStringLiteral("mp4")
                                                                                        : *episode.containerExtension;
    // The title's pair comes first, then the episode's own season, then the season it is listed
    // under. The result may differ from seasonNumber, which keeps the listing.
    if (parsed)
        entry.displaySeason = *parts.season;
    else if (episode.season)
        entry.displaySeason = static_cast<int>(*episode.season);
    else
        entry.displaySeason = seasonNumber;
    if (parsed) {
        entry.displayEpisode = *parts.episode;
    } else {
        entry.displayEpisode = static_cast<int>(episode.episodeNum);
        // Without a full pair the catalog number wins, and the title's lone number only replaces
        // one below 1: catalog 0 and title 5 give 5, catalog 3 and title 5 give 3.
        if (entry.displayEpisode < 1 && parts.episode && *parts.episode > 0)
            entry.displayEpisode = *parts.episode;
    }
    // Parsing may leave nothing but blanks; the raw title then stands in.
    entry.title = (parts.title.trimmed().isEmpty() ? episode.title : parts.title).trimmed();

    std::optional<std::int64_t> tmdbId;
    // The caller's id wins when it is 1 or more. The provider is read only if it already holds a
    // value, so building an entry never waits.
    if (seriesTmdbId && *seriesTmdbId >= 1)
        tmdbId = seriesTmdbId;
    else if (asyncTmdbId && asyncTmdbId->hasValue() && *asyncTmdbId->value())
        tmdbId = *asyncTmdbId->value();
    if (tmdbId && *tmdbId < 1)
        tmdbId.reset();
    entry.seriesTmdbId = tmdbId;

    if (tmdbId) {
        // Looked up with the displayed numbers, not the listed season, so a title that corrects
        // its numbering also gets the matching still.
        const EpisodeMediaProvider *media
            = episodeTmdbMediaProvider(scope, entry.displayEpisode, entry.displaySeason, *tmdbId);
        if (media && media->hasValue() && media->value()->stillUrl && !media->value()->stillUrl->trimmed().isEmpty())
            entry.stillUrl = media->value()->stillUrl->trimmed();
    }
    // The catalog image only fills the gap left by TMDB, and only when it is a web address.
    if (!entry.stillUrl && episode.image && isWebAddress(*episode.image))
        entry.stillUrl = episode.image->trimmed();
    entry.synopsis = meaningfulSynopsis(episode.plot);
    return entry;
}

void SeriesPlaybackQueueNotifier::startQueue(const QList<SeriesEpisodeQueueEntry> &entries,
    const std::optional<QString> &poster, std::int64_t seriesId, const QString &seriesName, int startIndex)
{
    if (entries.isEmpty()) {
        publish(std::nullopt);
        return;
    }
    SeriesPlaybackQueueState state;
    state.seriesId = seriesId;
    state.seriesName = seriesName;
    state.poster = poster;
    state.entries = entries;
    // Needs the early return above: with no entries the upper bound would be -1, below the lower
    // one, which std::clamp does not allow. With 4 entries, 9 becomes 3 and -2 becomes 0.
    state.currentIndex = std::clamp(startIndex, 0, static_cast<int>(entries.size()) - 1);
    publish(std::move(state));
}

void SeriesPlaybackQueueNotifier::setCurrentIndex(int index)
{
    if (!m_state || index < 0 || index >= m_state->entries.size())
        return;
    publish(m_state->copyWith(index));
}

void SeriesPlaybackQueueNotifier::syncIndexToStreamId(std::int64_t seriesId, const QString &streamId)
{
    if (!m_state || m_state->seriesId != seriesId)
        return;
    const QString wanted = streamId.trimmed();
    // Stops at the first match, so a later duplicate id is never selected. Listeners hear nothing
    // when that entry is already current or when no id matches.
    for (int i = 0; i < m_state->entries.size(); ++i) {
        if (episodeIdsMatch(m_state->entries[i].episodeId, wanted)) {
            if (i != m_state->currentIndex)
                publish(m_state->copyWith(i));
            return;
        }
    }
}

void SeriesPlaybackQueueNotifier::clear()
{
    publish(std::nullopt);
}

void SeriesPlaybackQueueNotifier::publish(std::optional<SeriesPlaybackQueueState> state)
{
    // Stored before the signal, so a slot that reads state() sees the new queue. There is no
    // comparison: publishing an equal state signals again.
    m_state = std::move(state);
    Q_EMIT changed();
}

SeriesPlaybackQueueNotifier *seriesPlaybackQueueProvider(Scope &scope)
{
    // The scope becomes the notifier's QObject parent and so destroys it.
    return scope.get<SeriesPlaybackQueueNotifier>(QStringLiteral("seriesPlaybackQueueProvider"),
        [](Scope &owner) { return new SeriesPlaybackQueueNotifier(&owner); });
}

QString buildSeriesPlayerLocation(const QString &episodeTitle, const QString &containerExtension,
    const std::optional<QString> &poster, qint64 resumeMs, std::int64_t seriesId, const QString &seriesName,
    const QString &episodeId)
{
    const QString name = seriesName.trimmed().isEmpty() ? QStringLiteral("Series") : seriesName.trimmed();
    // The extension reaches a URL and a file name: anything but a short alphanumeric becomes "mp4".
    static const QRegularExpression safeExtension(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    // " mkv " is kept as "mkv"; an empty text, or one with a dot or a slash, becomes "mp4".
    const QString extension = safeExtension.match(containerExtension.trimmed()).hasMatch()
        ? containerExtension.trimmed()
        : QStringLiteral("mp4");
    const QList<std::pair<QString, QString>> query {
        {QStringLiteral("ext"), extension},
        {QStringLiteral("resume"), QString::number(resumeMs)},
        {QStringLiteral("seriesId"), QString::number(seriesId)},
        {QStringLiteral("title"), name + QStringLiteral(" - ") + episodeTitle},
        {QStringLiteral("poster"), poster.value_or(QString()).trimmed()},
    };
    // The id is one path segment, whatever the provider sent.
    QString location
        = QStringLiteral("/player/series/") + QString::fromLatin1(QUrl::toPercentEncoding(episodeId.trimmed()));
    bool first = true;
    for (const auto &[key, value] : query) {
        // The list order is the query order, and a missing poster still gives "poster=". A title
        // "Show - Pilot" is added as "&title=Show+-+Pilot".
        location += QLatin1Char(first ? '?' : '&') + queryComponent(key) + QLatin1Char('=') + queryComponent(value);
        first = false;
    }
    return location;
}

QString seriesEpisodeTraySynopsisText(
    const std::optional<QString> &iptvSynopsis, const std::optional<QString> &tmdbOverview)
{
    if (const std::optional<QString> overview = meaningfulSynopsis(tmdbOverview))
        return *overview;
    if (const std::optional<QString> synopsis = meaningfulSynopsis(iptvSynopsis))
        return *synopsis;
    // The same text in every language, on purpose: it is not translated.
    return QStringLiteral("Aucun résumé disponible pour cet épisode.");
}

NextUpDecision resolveNextUp(const QList<int> &seasons, int currentIndex)
{
    // Also covers an empty list, where size() - 1 is -1. For seasons {1, 1, 2}, index 0 gives
    // autoNext to 1, index 1 gives seasonEndNext to 2, and index 2 gives seasonEndFinal with -1.
    if (currentIndex < 0 || currentIndex >= seasons.size() - 1)
        return {NextUpKind::seasonEndFinal, -1};
    const int next = currentIndex + 1;
    return {seasons[next] == seasons[currentIndex] ? NextUpKind::autoNext : NextUpKind::seasonEndNext, next};
}

} // namespace orvanel
