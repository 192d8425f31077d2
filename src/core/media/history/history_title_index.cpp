#include "core/media/history/history_title_index.h"

#include "core/catalog/title_key.h"
#include "core/media/history/history_entry.h"
#include "core/media/history/history_entry_keys.h"
#include "core/media/history/history_title_identity.h"

namespace orvanel {

namespace {

using history_entry::integerOf;
namespace keys = history_entry;
using namespace history_keys;

void add(HistoryTitleIndex::Titles &titles, HistoryTitleIndex::Title title)
{
    const qsizetype position = titles.titles.size();
    // A later title under the same id never replaces the first: the walk stops at the first.
    if (!titles.firstOfId.contains(title.id))
        titles.firstOfId.insert(title.id, position);
    if (title.id > 0) {
        const QString key = titleComparisonKey(title.name).key;
        if (!key.isEmpty())
            titles.byKey[key].append(position);
    }
    titles.titles.append(std::move(title));
}

std::optional<HistoryTmdbName> tmdbNameOf(const QHash<qint64, HistoryTmdbName> &names, qint64 id)
{
    const auto it = names.constFind(id);
    return it == names.cend() ? std::nullopt : std::optional<HistoryTmdbName>(*it);
}

// The entry's title among `titles`: the one under `id` when the entry names it (by its own name,
// or by the TMDB name of that title with the same year), else the first title of the same key.
struct Found {
    const HistoryTitleIndex::Title *title = nullptr;
    bool byName = false;
    // The item carries the catalog's name (the entry's does not name the title as it does).
    bool catalogNamed = false;
};

// `inPlaylist`: the entry's title against the open playlist's (see resolveHistoryEntry).
Found find(const HistoryTitleIndex::Titles &titles, const QVariantMap &entry, qint64 id,
    const QHash<qint64, HistoryTmdbName> &tmdbNames, TitleMatch inPlaylist)
{
    const auto own = titles.firstOfId.constFind(id);
    if (inPlaylist == TitleMatch::same && own != titles.firstOfId.cend()) {
        const HistoryTitleIndex::Title &title = titles.titles.at(*own);
        return {&title, false, !historyEntryNamesTitle(entry, title.name)};
    }
    const QList<EntryKey> nameKeys = entryTitleKeys(entry);
    if (nameKeys.isEmpty())
        return {};
    // Only an entry that names no playlist may be of its id's title by its name.
    if (inPlaylist == TitleMatch::unknown && own != titles.firstOfId.cend()) {
        const HistoryTitleIndex::Title &title = titles.titles.at(*own);
        if (historyEntryNamesTitle(entry, title.name))
            return {&title, false, false};
        if (historyEntryNamesCatalogTitle(entry, title.name, title.year, tmdbNameOf(tmdbNames, id)))
            return {&title, false, true};
    }
    qsizetype first = -1;
    for (const EntryKey &key : nameKeys) {
        const auto it = titles.byKey.constFind(key.title.key);
        if (it == titles.byKey.cend())
            continue;
        for (const qsizetype position : *it) {
            if (first >= 0 && position >= first)
                break;
            const QString &name = titles.titles.at(position).name;
            if (mayName(nameKeys, name) && historyEntryNamesTitle(entry, name)) {
                first = position;
                break;
            }
        }
    }
    if (first < 0)
        return {};
    return {&titles.titles.at(first), true, false};
}

// The titles of `titles` under the ids (read from `idKey`) of the entries of `type`, each as a
// `T` whose id member is `idOf`.
template<typename T, typename Id>
QHash<qint64, T> titlesUnder(const HistoryTitleIndex::Titles &titles, const QList<QVariantMap> &entries,
    const QString &type, const QString &idKey, Id T::*idOf)
{
    QHash<qint64, T> out;
    for (const QVariantMap &entry : entries) {
        if (textOf(entry.value(keys::type)) != type)
            continue;
        const auto at = titles.firstOfId.constFind(integerOf(entry.value(idKey)));
        if (at == titles.firstOfId.cend())
            continue;
        const HistoryTitleIndex::Title &title = titles.titles.at(*at);
        T made;
        made.*idOf = title.id;
        made.name = title.name;
        made.year = title.year;
        made.tmdbId = title.tmdbId;
        out.insert(title.id, std::move(made));
    }
    return out;
}

} // namespace

HistoryTitleIndex::HistoryTitleIndex(const QList<Movie> &movies, const QList<Series> &series, QString generation)
    : m_generation(std::move(generation))
{
    m_movies.titles.reserve(movies.size());
    for (const Movie &movie : movies)
        add(m_movies, {qint64(movie.streamId), movie.name, movie.year, extensionOf(movie), movie.tmdbId});
    m_series.titles.reserve(series.size());
    for (const Series &show : series)
        add(m_series, {qint64(show.seriesId), show.name, show.year, std::nullopt, show.tmdbId});
}

QHash<qint64, Movie> HistoryTitleIndex::moviesUnder(const QList<QVariantMap> &entries) const
{
    return titlesUnder(m_movies, entries, keys::movie, keys::id, &Movie::streamId);
}

QHash<qint64, Series> HistoryTitleIndex::seriesUnder(const QList<QVariantMap> &entries) const
{
    return titlesUnder(m_series, entries, keys::series, keys::seriesId, &Series::seriesId);
}

std::optional<HistoryPlayItem> HistoryTitleIndex::resolve(
    const QVariantMap &entry, const HistoryTmdbNames &tmdbNames, const std::optional<QString> &openPlaylist) const
{
    const QString type = textOf(entry.value(keys::type));
    const TitleMatch inPlaylist = historyEntryInPlaylist(entry, openPlaylist);
    if (type == keys::movie) {
        const qint64 id = integerOf(entry.value(keys::id));
        const Found found = find(m_movies, entry, id, tmdbNames.movies, inPlaylist);
        if (!found.title)
            return std::nullopt;
        if (found.byName)
            return HistoryPlayItem {
                keys::movie, found.title->id, std::nullopt, found.title->name, found.title->containerExtension, true};
        return HistoryPlayItem {keys::movie, id, std::nullopt,
            found.catalogNamed ? found.title->name : textOf(entry.value(keys::name)), std::nullopt, false};
    }
    if (type == keys::series) {
        const qint64 seriesId = integerOf(entry.value(keys::seriesId));
        const Found found = find(m_series, entry, seriesId, tmdbNames.series, inPlaylist);
        if (!found.title)
            return std::nullopt;
        // The episode ids of another copy are its own: the copy's episode is chosen there.
        if (found.byName)
            return HistoryPlayItem {keys::series, 0, found.title->id, found.title->name, std::nullopt, true};
        return HistoryPlayItem {keys::series, integerOf(entry.value(keys::id)), seriesId,
            found.catalogNamed ? found.title->name : textOf(entry.value(keys::name)), std::nullopt, false};
    }
    // Other kinds play as they are; no list is read.
    return resolveHistoryEntry(entry, {}, {});
}

} // namespace orvanel
