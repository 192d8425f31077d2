/*
 * Works out which episode a series continues with and from which position, from the watch history
 * and the series' details, and tells whether a show has any history at all.
 * resolveSeriesResumeTarget takes one entry from _lastWatchedEntry and then goes one of two ways:
 * an entry of the shown series is looked up among its ordered episodes, while an entry of another
 * copy becomes a target built from the entry's own fields. The history has to come newest first,
 * because the first fitting entry decides and older ones are not tried after it. No state is kept
 * between calls.
 */
#include "core/series/series_resume_target.h"

#include "core/media/history/history_title_identity.h"
#include "core/media/history/history_title_match.h"
#include "core/utils/text.h"
#include "core/utils/whole_number.h"

#include <cmath>

namespace orvanel {

namespace {

// A history number, integers by truncation; none when absent or not a finite number.
std::optional<std::int64_t> integerOf(const QVariantMap &entry, const QString &key)
{
    const QVariant value = entry.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    // Reading through double lets a number kept as an integer, a real or numeric text come out
    // alike; whole numbers are exact up to 2^53.
    const double number = value.toDouble(&ok);
    return ok ? wholeNumber(number) : std::nullopt;
}

double realOf(const QVariantMap &entry, const QString &key)
{
    bool ok = false;
    const double number = entry.value(key).toDouble(&ok);
    // Absent, unparsable and non-finite values become 0, so an infinite progress cannot pass for a
    // watched episode.
    return ok && std::isfinite(number) ? number : 0.0;
}

bool isSeriesEntry(const QVariantMap &entry)
{
    return entry.value(QStringLiteral("type")).toString() == QLatin1String("series");
}

} // namespace

std::optional<QVariantMap> _lastWatchedEntry(const QList<QVariantMap> &history, const QSet<qint64> &groupSeriesIds,
    const QString &seriesName, const std::optional<HistoryTmdbName> &tmdbName)
{
    for (const QVariantMap &entry : history) {
        if (!isSeriesEntry(entry))
            continue;
        const std::optional<std::int64_t> seriesId = integerOf(entry, QStringLiteral("seriesId"));
        // An entry of another playlist may carry a series id that names another show here.
        if (seriesId && groupSeriesIds.contains(*seriesId)
            && historyEntryNamesCatalogTitle(entry, seriesName, std::nullopt, tmdbName))
            return entry;
    }
    return std::nullopt;
}

bool hasSeriesWatchHistory(const QList<QVariantMap> &history, const TitleIdentity &show, const QSet<qint64> &copies)
{
    if (show.kind != TitleKind::series || show.id <= 0)
        return false;
    // The group is the show's own id plus its copies, so an empty copies set still finds the show
    // itself.
    QSet<qint64> group = copies;
    group.insert(show.id);
    for (const QVariantMap &entry : history) {
        if (!isSeriesEntry(entry))
            continue;
        const std::optional<std::int64_t> seriesId = integerOf(entry, QStringLiteral("seriesId"));
        if (!seriesId || !group.contains(*seriesId))
            continue;
        // The comparison uses the entry's own series id, not show.id. With show 10 and copies
        // {20}, an entry of series 20 is compared as title 20; against title 10 the differing ids
        // would speak against a copy that the group has just accepted.
        const TitleIdentity ofShow {show.playlist, TitleKind::series, *seriesId};
        if (compareTitles(historyEntryShow(entry), ofShow) != TitleMatch::different)
            return true;
    }
    return false;
}

QString _historyExtension(const QVariantMap &entry)
{
    const QVariant value = entry.value(QStringLiteral("ext"));
    if (!value.isValid() || value.isNull())
        return QStringLiteral("mp4");
    const QString ext = trimUnicode(value.toString());
    if (ext.isEmpty() || ext.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("mp4");
    return ext;
}

SeriesResumeTarget _targetInThisSource(std::int64_t seriesId, const Episode &episode, std::int64_t positionMs)
{
    SeriesResumeTarget target;
    target.seriesId = seriesId;
    target.episode = episode;
    target.episodeId = trimUnicode(episode.id);
    // A missing or blank extension leaves the "mp4" the target starts with.
    if (episode.containerExtension && !trimUnicode(*episode.containerExtension).isEmpty())
        target.containerExtension = *episode.containerExtension;
    target.title = episode.title;
    target.lastPositionMs = positionMs;
    return target;
}

std::optional<SeriesResumeTarget> resolveSeriesResumeTarget(const QSet<qint64> &groupSeriesIds,
    const QList<QVariantMap> &history, const SeriesInfo &info, std::int64_t seriesId,
    const std::optional<HistoryTmdbName> &tmdbName)
{
    if (seriesId <= 0)
        return std::nullopt;
    const std::optional<QVariantMap> entry = _lastWatchedEntry(history, groupSeriesIds, info.series.name, tmdbName);
    if (!entry)
        return std::nullopt;
    const std::optional<std::int64_t> episodeId = integerOf(*entry, QStringLiteral("id"));
    if (!episodeId || *episodeId <= 0)
        return std::nullopt;
    const std::int64_t entrySeriesId = integerOf(*entry, QStringLiteral("seriesId")).value_or(seriesId);
    const std::int64_t position = integerOf(*entry, QStringLiteral("lastPositionMs")).value_or(0);
    const double progress = realOf(*entry, QStringLiteral("progress"));
    const QString episodeIdText = QString::number(*episodeId);

    if (entrySeriesId == seriesId) {
        const QList<Episode> episodes = orderedEpisodesFlat(info);
        qsizetype at = -1;
        for (qsizetype i = 0; i < episodes.size(); ++i) {
            if (episodeIdsMatch(episodes[i].id, episodeIdText)) {
                at = i;
                break;
            }
        }
        if (at < 0)
            return std::nullopt;
        // With three episodes and an entry for the second, progress 0.96 gives the third at
        // position 0, while progress 0.5 at 60000 ms gives the second at 60000. A finished last
        // episode has no successor and gives no target.
        if (progress >= kSeriesWatchedProgress) {
            if (at + 1 >= episodes.size())
                return std::nullopt;
            return _targetInThisSource(seriesId, episodes[at + 1], 0);
        }
        // The first episode at position 0 is no resume, just the start of the show; a later
        // episode at 0 is still offered, since reaching it is progress in itself.
        if (position > 0 || at > 0)
            return _targetInThisSource(seriesId, episodes[at], position);
        return std::nullopt;
    }

    // Another copy of the show: only a started episode is worth resuming there.
    if (position <= 0)
        return std::nullopt;
    // The details passed in describe only the shown series, so the episode stays empty here and
    // the id, extension and title come from the history entry.
    SeriesResumeTarget target;
    target.seriesId = entrySeriesId;
    target.episodeId = episodeIdText;
    target.containerExtension = _historyExtension(*entry);
    target.title = trimUnicode(entry->value(QStringLiteral("name")).toString());
    target.lastPositionMs = position;
    return target;
}

} // namespace orvanel
