#include "core/media/history/history_title_match.h"

#include "core/catalog/title_key.h"
#include "core/media/history/history_entry.h"

namespace orvanel {

namespace {

using history_entry::integerOf;
namespace keys = history_entry;

const QString kLastPositionMs = QStringLiteral("lastPositionMs");
const QString kEpisodeSeparator = QStringLiteral(" - ");

QString textOf(const QVariant &value)
{
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

// A name's title key and the longest word of its key: a catalog name that lacks that word
// cannot give the same key, so a lookup by name cleans only the names that hold it.
struct EntryKey {
    TitleKey title;
    QString longestWord;
};

EntryKey entryKey(const QString &name)
{
    EntryKey out {titleComparisonKey(name), {}};
    for (const QStringView word : QStringView(out.title.key).split(u' ')) {
        if (word.size() > out.longestWord.size())
            out.longestWord = word.toString();
    }
    return out;
}

// What the entry's name may stand for: the whole name and, for an episode ("Show - Pilot"),
// the show's part before each " - ". Nothing for a blank or placeholder name.
QList<EntryKey> entryTitleKeys(const QVariantMap &entry)
{
    const QString name = textOf(entry.value(keys::name)).trimmed();
    if (name.isEmpty() || history_entry::isPlaceholderName(name, integerOf(entry.value(keys::id))))
        return {};
    QList<EntryKey> out;
    const auto add = [&out](const QString &text) {
        EntryKey key = entryKey(text);
        if (!key.title.key.isEmpty())
            out.append(std::move(key));
    };
    add(name);
    if (textOf(entry.value(keys::type)) == keys::series) {
        for (qsizetype at = name.indexOf(kEpisodeSeparator); at > 0; at = name.indexOf(kEpisodeSeparator, at + 1))
            add(name.left(at));
    }
    return out;
}

bool namesTitle(const QList<EntryKey> &entryKeys, const QString &titleName)
{
    if (entryKeys.isEmpty())
        return false;
    const TitleKey title = titleComparisonKey(titleName);
    for (const EntryKey &key : entryKeys) {
        if (sameTitleKey(key.title, title))
            return true;
    }
    return false;
}

// The catalog name may give one of the keys (it holds the longest word of one of them).
bool mayName(const QList<EntryKey> &entryKeys, const QString &catalogName)
{
    for (const EntryKey &key : entryKeys) {
        if (catalogName.contains(key.longestWord, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

std::optional<QString> extensionOf(const Movie &movie)
{
    if (!movie.containerExtension)
        return std::nullopt;
    const QString ext = movie.containerExtension->trimmed();
    if (ext.isEmpty() || ext.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return ext;
}

std::optional<HistoryPlayItem> resolveMovie(const QVariantMap &entry, const QList<Movie> &movies)
{
    const QList<EntryKey> entryKeys = entryTitleKeys(entry);
    if (entryKeys.isEmpty())
        return std::nullopt;
    const qint64 id = integerOf(entry.value(keys::id));
    for (const Movie &movie : movies) {
        if (qint64(movie.streamId) != id)
            continue;
        if (namesTitle(entryKeys, movie.name))
            return HistoryPlayItem {
                keys::movie, id, std::nullopt, textOf(entry.value(keys::name)), std::nullopt, false};
        break;
    }
    for (const Movie &movie : movies) {
        if (qint64(movie.streamId) <= 0 || !mayName(entryKeys, movie.name) || !namesTitle(entryKeys, movie.name))
            continue;
        return HistoryPlayItem {
            keys::movie, qint64(movie.streamId), std::nullopt, movie.name, extensionOf(movie), true};
    }
    return std::nullopt;
}

std::optional<HistoryPlayItem> resolveSeries(const QVariantMap &entry, const QList<Series> &series)
{
    const QList<EntryKey> entryKeys = entryTitleKeys(entry);
    if (entryKeys.isEmpty())
        return std::nullopt;
    const qint64 seriesId = integerOf(entry.value(keys::seriesId));
    for (const Series &show : series) {
        if (qint64(show.seriesId) != seriesId)
            continue;
        if (namesTitle(entryKeys, show.name))
            return HistoryPlayItem {keys::series, integerOf(entry.value(keys::id)), seriesId,
                textOf(entry.value(keys::name)), std::nullopt, false};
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

qint64 resumeOf(const QList<QVariantMap> &history, const QString &type, qint64 id, const QString &titleName)
{
    for (const QVariantMap &entry : history) {
        if (textOf(entry.value(keys::type)) != type || integerOf(entry.value(keys::id)) != id)
            continue;
        if (!historyEntryNamesTitle(entry, titleName))
            continue;
        return integerOf(entry.value(kLastPositionMs));
    }
    return 0;
}

} // namespace

bool historyEntryNamesTitle(const QVariantMap &entry, const QString &titleName)
{
    return namesTitle(entryTitleKeys(entry), titleName);
}

std::optional<HistoryPlayItem> resolveHistoryEntry(
    const QVariantMap &entry, const QList<Movie> &movies, const QList<Series> &series)
{
    const QString type = textOf(entry.value(keys::type));
    if (type == keys::movie)
        return resolveMovie(entry, movies);
    if (type == keys::series)
        return resolveSeries(entry, series);
    std::optional<qint64> seriesId;
    if (entry.contains(keys::seriesId))
        seriesId = integerOf(entry.value(keys::seriesId));
    return HistoryPlayItem {
        type, integerOf(entry.value(keys::id)), seriesId, textOf(entry.value(keys::name)), std::nullopt, false};
}

qint64 historyMovieResumeMs(const QList<QVariantMap> &history, qint64 streamId, const QString &movieName)
{
    return resumeOf(history, keys::movie, streamId, movieName);
}

qint64 historyEpisodeResumeMs(const QList<QVariantMap> &history, qint64 episodeId, const QString &seriesName)
{
    return resumeOf(history, keys::series, episodeId, seriesName);
}

} // namespace orvanel
