/*
 * Finds the catalog film or show a history entry stands for, and the position to resume a title
 * at. resolveHistoryEntry sends films and episodes to resolveMovie and resolveSeries, which try
 * the entry's own id first and then search the whole list by name. How far the id counts depends
 * on how the entry's playlist compares with the open one. TMDB names, gathered beforehand by
 * historyTmdbNamesFor, let an entry named by TMDB still match the title under its id. Exact name
 * comparisons go through namesTitle, over the keys from entryTitleKeys.
 */
#include "core/media/history/history_title_match.h"

#include "core/catalog/title_key.h"
#include "core/media/history/history_entry.h"
#include "core/media/history/history_entry_keys.h"
#include "core/media/history/history_title_identity.h"

#include <QSet>

namespace orvanel {

namespace {

using history_entry::integerOf;
namespace keys = history_entry;
using namespace history_keys;

const QString kLastPositionMs = QStringLiteral("lastPositionMs");
const QString kEpisodeSeparator = QStringLiteral(" - ");

bool namesTitle(const QList<EntryKey> &entryKeys, const QString &titleName)
{
    // No keys means a blank or placeholder name, which matches nothing; leaving here also spares
    // cleaning the catalog name.
    if (entryKeys.isEmpty())
        return false;
    const TitleKey title = titleComparisonKey(titleName);
    for (const EntryKey &key : entryKeys) {
        if (sameTitleKey(key.title, title))
            return true;
    }
    return false;
}

// The catalog title `titleName` under the same id: named by the entry as the catalog names it,
// or by its TMDB name when TMDB's year and the catalog's agree (a card of a trending title or a
// recommendation shows the TMDB name, and a title sent from it was named by it).
bool namesCatalogTitle(const QList<EntryKey> &entryKeys, const QString &titleName,
    const std::optional<QString> &titleYear, const std::optional<HistoryTmdbName> &tmdbName)
{
    if (namesTitle(entryKeys, titleName))
        return true;
    if (!tmdbName || !namesTitle(entryKeys, tmdbName->name))
        return false;
    std::optional<QString> year = titleYear;
    // A blank catalog year counts as absent, and the year found in the name itself takes its
    // place.
    if (!year || year->trimmed().isEmpty())
        year = titleComparisonKey(titleName).year;
    const std::optional<QString> tmdbYear = tmdbName->year ? tmdbName->year : titleComparisonKey(tmdbName->name).year;
    // Only two known, different years refuse the match: 2019 against 2021 fails, while 2019
    // against no year passes.
    return !(year && tmdbYear && year->trimmed() != tmdbYear->trimmed());
}

std::optional<HistoryTmdbName> tmdbNameOf(const QHash<qint64, HistoryTmdbName> &names, qint64 id)
{
    const auto it = names.constFind(id);
    return it == names.cend() ? std::nullopt : std::optional<HistoryTmdbName>(*it);
}

// The name an item of the entry's own id carries: the entry's own when it names the catalog's
// title `catalogName`, else the catalog's (an entry of the open playlist named otherwise).
QString ownIdName(const QVariantMap &entry, const QString &catalogName)
{
    // A placeholder such as "Movie 12" for id 12 names no title, so the item then gets the
    // catalog's name.
    return historyEntryNamesTitle(entry, catalogName) ? textOf(entry.value(keys::name)) : catalogName;
}

std::optional<HistoryPlayItem> resolveMovie(const QVariantMap &entry, const QList<Movie> &movies,
    const QHash<qint64, HistoryTmdbName> &tmdbNames, TitleMatch inPlaylist)
{
    const qint64 id = integerOf(entry.value(keys::id));
    // For an entry of the open playlist the id decides: the first film with it is taken, whatever
    // the entry's name says. If the list has no such id, control goes on to the search by name.
    if (inPlaylist == TitleMatch::same) {
        for (const Movie &movie : movies) {
            if (qint64(movie.streamId) == id)
                return HistoryPlayItem {
                    keys::movie, id, std::nullopt, ownIdName(entry, movie.name), std::nullopt, false};
        }
    }
    const QList<EntryKey> entryKeys = entryTitleKeys(entry);
    if (entryKeys.isEmpty())
        return std::nullopt;
    // Only an entry that names no playlist may be of its id's title by its name.
    for (const Movie &movie : movies) {
        // The test does not depend on the film, so unless the match is unknown the loop ends on
        // its first pass and the id is not used.
        if (inPlaylist != TitleMatch::unknown)
            break;
        if (qint64(movie.streamId) != id)
            continue;
        if (namesTitle(entryKeys, movie.name))
            return HistoryPlayItem {
                keys::movie, id, std::nullopt, textOf(entry.value(keys::name)), std::nullopt, false};
        if (namesCatalogTitle(entryKeys, movie.name, movie.year, tmdbNameOf(tmdbNames, id)))
            return HistoryPlayItem {keys::movie, id, std::nullopt, movie.name, std::nullopt, false};
        // Just the first film under the id is weighed, as in HistoryTitleIndex; the search by name
        // below may still find another.
        break;
    }
    for (const Movie &movie : movies) {
        // Keep mayName before namesTitle: it spares cleaning names that lack the longest words.
        // HistoryTitleIndex must pick the same film, so a change to these conditions or to the
        // search order has to be made there too.
        if (qint64(movie.streamId) <= 0 || !mayName(entryKeys, movie.name) || !namesTitle(entryKeys, movie.name))
            continue;
        // A film found by name may have another id than the entry, so the item carries the found
        // id and that film's container, and its last flag is true.
        return HistoryPlayItem {
            keys::movie, qint64(movie.streamId), std::nullopt, movie.name, extensionOf(movie), true};
    }
    return std::nullopt;
}

std::optional<HistoryPlayItem> resolveSeries(const QVariantMap &entry, const QList<Series> &series,
    const QHash<qint64, HistoryTmdbName> &tmdbNames, TitleMatch inPlaylist)
{
    const qint64 seriesId = integerOf(entry.value(keys::seriesId));
    // Works as in resolveMovie, but matches on the show's id; the entry's own id is the episode's
    // and is passed on with the item.
    if (inPlaylist == TitleMatch::same) {
        for (const Series &show : series) {
            if (qint64(show.seriesId) == seriesId)
                return HistoryPlayItem {keys::series, integerOf(entry.value(keys::id)), seriesId,
                    ownIdName(entry, show.name), std::nullopt, false};
        }
    }
    const QList<EntryKey> entryKeys = entryTitleKeys(entry);
    if (entryKeys.isEmpty())
        return std::nullopt;
    // Only an entry that names no playlist may be of its id's title by its name.
    for (const Series &show : series) {
        if (inPlaylist != TitleMatch::unknown)
            break;
        if (qint64(show.seriesId) != seriesId)
            continue;
        if (namesTitle(entryKeys, show.name))
            return HistoryPlayItem {keys::series, integerOf(entry.value(keys::id)), seriesId,
                textOf(entry.value(keys::name)), std::nullopt, false};
        if (namesCatalogTitle(entryKeys, show.name, show.year, tmdbNameOf(tmdbNames, seriesId)))
            return HistoryPlayItem {
                keys::series, integerOf(entry.value(keys::id)), seriesId, show.name, std::nullopt, false};
        break;
    }
    // The episode ids of another copy are its own: the copy's episode is chosen there.
    for (const Series &show : series) {
        if (qint64(show.seriesId) <= 0 || !mayName(entryKeys, show.name) || !namesTitle(entryKeys, show.name))
            continue;
        return HistoryPlayItem {keys::series, 0, qint64(show.seriesId), show.name, std::nullopt, true};
    }
    return std::nullopt;
}

// Gives the position of the first history entry with this type and id whose name also fits the
// title; the name is checked because another playlist may use the same id for another title. For
// an episode, titleName is the show's name, which the keys of "Show - Pilot" include. No match
// gives 0, and so does a matching entry without a numeric position.
qint64 resumeOf(const QList<QVariantMap> &history, const QString &type, qint64 id, const QString &titleName,
    const std::optional<HistoryTmdbName> &tmdbName)
{
    for (const QVariantMap &entry : history) {
        if (textOf(entry.value(keys::type)) != type || integerOf(entry.value(keys::id)) != id)
            continue;
        // No catalog year is passed, so namesCatalogTitle can only take one from titleName itself.
        if (!namesCatalogTitle(entryTitleKeys(entry), titleName, std::nullopt, tmdbName))
            continue;
        return integerOf(entry.value(kLastPositionMs));
    }
    return 0;
}

// The TMDB name of the catalog title under `id`, kept when the entry does not already name that
// title by its catalog name.
template<typename T>
void noteTmdbName(QHash<qint64, HistoryTmdbName> &out, const QVariantMap &entry, qint64 id,
    const QHash<qint64, T> &byId, const std::function<std::optional<HistoryTmdbName>(const T &)> &nameOf)
{
    const auto title = byId.constFind(id);
    // The first name stored for an id stays, so several episodes of one show store it once.
    if (title == byId.cend() || out.contains(id))
        return;
    const QList<EntryKey> entryKeys = entryTitleKeys(entry);
    // Entries that have no name to match, or already match by the catalog name, need no TMDB name,
    // so nameOf is not called for them.
    if (entryKeys.isEmpty() || namesTitle(entryKeys, title->name))
        return;
    if (std::optional<HistoryTmdbName> name = nameOf(*title); name && !name->name.trimmed().isEmpty())
        out.insert(id, std::move(*name));
}

// The first title of each of `ids` in `titles`, in one pass.
template<typename T, typename Id>
QHash<qint64, T> firstOfIds(const QList<T> &titles, const QSet<qint64> &ids, Id T::*idOf)
{
    QHash<qint64, T> out;
    for (const T &title : titles) {
        const qint64 id = qint64(title.*idOf);
        // QHash::insert would overwrite an earlier title, so duplicates are refused here; the
        // resolvers also stop at the first title of an id.
        if (ids.contains(id) && !out.contains(id))
            out.insert(id, title);
    }
    return out;
}

} // namespace

HistoryTmdbNames historyTmdbNamesFor(const QList<QVariantMap> &entries, const QHash<qint64, Movie> &moviesById,
    const QHash<qint64, Series> &seriesById,
    const std::function<std::optional<HistoryTmdbName>(const Movie &)> &movieName,
    const std::function<std::optional<HistoryTmdbName>(const Series &)> &seriesName)
{
    HistoryTmdbNames out;
    for (const QVariantMap &entry : entries) {
        const QString type = textOf(entry.value(keys::type));
        if (type == keys::movie && movieName)
            noteTmdbName(out.movies, entry, integerOf(entry.value(keys::id)), moviesById, movieName);
        else if (type == keys::series && seriesName)
            noteTmdbName(out.series, entry, integerOf(entry.value(keys::seriesId)), seriesById, seriesName);
    }
    return out;
}

HistoryTmdbNames historyTmdbNamesFor(const QList<QVariantMap> &entries, const QList<Movie> &movies,
    const QList<Series> &series, const std::function<std::optional<HistoryTmdbName>(const Movie &)> &movieName,
    const std::function<std::optional<HistoryTmdbName>(const Series &)> &seriesName)
{
    // The catalog titles under the entries' ids (the first of each id), in one pass over each list.
    QSet<qint64> movieIds;
    QSet<qint64> seriesIds;
    for (const QVariantMap &entry : entries) {
        const QString type = textOf(entry.value(keys::type));
        if (type == keys::movie)
            movieIds.insert(integerOf(entry.value(keys::id)));
        else if (type == keys::series)
            seriesIds.insert(integerOf(entry.value(keys::seriesId)));
    }
    // Without a callback the list is not walked at all, as no names could be asked for.
    const QHash<qint64, Movie> moviesById
        = movieName ? firstOfIds(movies, movieIds, &Movie::streamId) : QHash<qint64, Movie> {};
    const QHash<qint64, Series> seriesById
        = seriesName ? firstOfIds(series, seriesIds, &Series::seriesId) : QHash<qint64, Series> {};
    return historyTmdbNamesFor(entries, moviesById, seriesById, movieName, seriesName);
}

QString historyEntryName(const QString &type, const QString &openedName, const std::optional<QString> &catalogName)
{
    if (!catalogName || catalogName->trimmed().isEmpty())
        return openedName;
    if (type != keys::series)
        return *catalogName;
    QVariantMap opened;
    opened.insert(keys::type, keys::series);
    opened.insert(keys::name, openedName);
    // The entry is built just to reuse the episode rule: "Show - Pilot" already names "Show", so
    // the opened name is kept.
    if (namesTitle(entryTitleKeys(opened), *catalogName))
        return openedName;
    const qsizetype at = openedName.indexOf(kEpisodeSeparator);
    if (at <= 0)
        return *catalogName;
    // "Old Show - Pilot" with the catalog's "New Show": the separator is at 8, the rest starts at
    // 8 + 3 = 11, and the result is "New Show - Pilot". A later separator stays in the episode
    // part.
    return *catalogName + kEpisodeSeparator + openedName.mid(at + kEpisodeSeparator.size());
}

bool historyEntryNamesTitle(const QVariantMap &entry, const QString &titleName)
{
    return namesTitle(entryTitleKeys(entry), titleName);
}

bool historyEntryNamesCatalogTitle(const QVariantMap &entry, const QString &titleName,
    const std::optional<QString> &titleYear, const std::optional<HistoryTmdbName> &tmdbName)
{
    return namesCatalogTitle(entryTitleKeys(entry), titleName, titleYear, tmdbName);
}

std::optional<HistoryPlayItem> resolveHistoryEntry(const QVariantMap &entry, const QList<Movie> &movies,
    const QList<Series> &series, const HistoryTmdbNames &tmdbNames, const std::optional<QString> &openPlaylist)
{
    const QString type = textOf(entry.value(keys::type));
    if (type == keys::movie)
        return resolveMovie(entry, movies, tmdbNames.movies, historyEntryInPlaylist(entry, openPlaylist));
    if (type == keys::series)
        return resolveSeries(entry, series, tmdbNames.series, historyEntryInPlaylist(entry, openPlaylist));
    std::optional<qint64> seriesId;
    // The series id stays none unless the entry has the key; a present but non-numeric value gives
    // 0.
    if (entry.contains(keys::seriesId))
        seriesId = integerOf(entry.value(keys::seriesId));
    return HistoryPlayItem {
        type, integerOf(entry.value(keys::id)), seriesId, textOf(entry.value(keys::name)), std::nullopt, false};
}

qint64 historyMovieResumeMs(const QList<QVariantMap> &history, qint64 streamId, const QString &movieName,
    const std::optional<HistoryTmdbName> &tmdbName)
{
    return resumeOf(history, keys::movie, streamId, movieName, tmdbName);
}

qint64 historyEpisodeResumeMs(const QList<QVariantMap> &history, qint64 episodeId, const QString &seriesName,
    const std::optional<HistoryTmdbName> &tmdbName)
{
    return resumeOf(history, keys::series, episodeId, seriesName, tmdbName);
}

} // namespace orvanel
