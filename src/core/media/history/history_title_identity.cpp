/*
 * Reads from a history entry which title it names and under which playlist, and compares that with
 * the open playlist. historyEntryTitle and historyEntryShow build the identities, and
 * historyEntryInPlaylist sets one against its twin in the open playlist; historyEntriesOfPlaylist
 * filters a list by that answer.
 */
#include "core/media/history/history_title_identity.h"

#include "core/media/history/history_entry.h"

namespace orvanel {

namespace {

using history_entry::integerOf;
namespace keys = history_entry;

} // namespace

std::optional<QString> historyEntryPlaylist(const QVariantMap &entry)
{
    const QVariant value = entry.value(keys::playlist);
    const QString text = value.isValid() && !value.isNull() ? value.toString().trimmed() : QString();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

TitleIdentity historyEntryTitle(const QVariantMap &entry)
{
    const QString type = entry.value(keys::type).toString();
    TitleKind kind = TitleKind::live;
    if (type == keys::movie)
        kind = TitleKind::movie;
    else if (type == keys::series)
        kind = TitleKind::episode;
    return TitleIdentity {historyEntryPlaylist(entry), kind, integerOf(entry.value(keys::id))};
}

TitleIdentity historyEntryShow(const QVariantMap &entry)
{
    if (entry.value(keys::type).toString() != keys::series)
        return historyEntryTitle(entry);
    return TitleIdentity {historyEntryPlaylist(entry), TitleKind::series, integerOf(entry.value(keys::seriesId))};
}

TitleMatch historyEntryInPlaylist(const QVariantMap &entry, const std::optional<QString> &open)
{
    const TitleIdentity title = historyEntryShow(entry);
    TitleIdentity inOpen = title;
    // Kind and id stay equal, so the answer turns on the playlist alone; an episode is compared
    // through its show, not its episode id.
    inOpen.playlist = open;
    return compareTitles(title, inOpen);
}

QList<QVariantMap> historyEntriesOfPlaylist(const QList<QVariantMap> &entries, const std::optional<QString> &open)
{
    QList<QVariantMap> out;
    out.reserve(entries.size());
    for (const QVariantMap &entry : entries) {
        // Unknown matches are kept too, so an entry without a playlist can still be matched by its
        // name.
        if (historyEntryInPlaylist(entry, open) != TitleMatch::different)
            out.append(entry);
    }
    return out;
}

} // namespace orvanel
