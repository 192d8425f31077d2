#include "core/media/history/continue_watching.h"

#include "core/catalog/title_key.h"
#include "core/catalog_providers/variant_group_members.h"
#include "core/media/history/history_entry.h"
#include "core/media/history/history_entry_keys.h"
#include "core/media/history/history_title_identity.h"
#include "core/media/history/history_title_match.h"
#include "core/utils/json.h"

#include <QVariant>

#include <algorithm>
#include <cmath>

namespace orvanel {

namespace {

using history_entry::integerOf;
using history_entry::isPlaceholderName;
namespace keys = history_entry;

double progressOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return 0.0;
    bool ok = false;
    const double number = value.toDouble(&ok);
    // A progress that cannot be read as a number is not a progress in range.
    return ok ? number : std::nan("");
}

qsizetype groupSize(const CatalogVariantGroup &group)
{
    return group && group->IsArray() ? static_cast<qsizetype>(group->GetArray().Size()) : 0;
}

// The id of a member of a group; none without a usable one.
std::optional<std::int64_t> memberId(const rapidjson::Value &member)
{
    if (!member.IsObject())
        return std::nullopt;
    const auto idIt = member.FindMember("id");
    if (idIt == member.MemberEnd() || !idIt->value.IsNumber())
        return std::nullopt;
    if (idIt->value.IsInt64())
        return idIt->value.GetInt64();
    return wholeNumber(idIt->value.GetDouble());
}

// The name a member gives its title; none when it gives none (or a blank one).
std::optional<QString> memberName(const rapidjson::Value &member)
{
    const auto nameIt = member.FindMember("n");
    if (nameIt == member.MemberEnd() || !nameIt->value.IsString())
        return std::nullopt;
    QString name = QString::fromUtf8(nameIt->value.GetString(), nameIt->value.GetStringLength());
    return name.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(std::move(name));
}

// Whether an entry that names no playlist names the title of `group`, whose member `id` its id
// is: any copy's name counts (a change of source in the player writes the new copy under the
// name the title was opened with), and so does a name that says nothing or an own member without
// a name (an index written before members kept theirs).
bool entryNamesGroup(const QVariantMap &entry, const CatalogVariantGroup &group, qint64 id)
{
    const QString entryName = entry.value(keys::name).toString().trimmed();
    if (entryName.isEmpty() || isPlaceholderName(entryName, integerOf(entry.value(keys::id))))
        return true;
    for (const auto &member : group->GetArray()) {
        const std::optional<std::int64_t> copy = memberId(member);
        if (!copy)
            continue;
        const std::optional<QString> name = memberName(member);
        if (name ? historyEntryNamesTitle(entry, *name) : *copy == id)
            return true;
    }
    return false;
}

// Whether the entry is a title of the open playlist's `group`, which holds its id `id` (see
// continueWatchingCards).
bool entryOfGroup(
    const QVariantMap &entry, const CatalogVariantGroup &group, qint64 id, const std::optional<QString> &openPlaylist)
{
    return sameTitleElse(
        historyEntryInPlaylist(entry, openPlaylist), [&] { return entryNamesGroup(entry, group, id); });
}

// What an entry folds by: "m<key>" or "s<key>", the open playlist's variant group; "s#<id>" the
// show of that series id, "t#<title key>" a film of that title (of whichever playlist: the
// entries decide, see foldsWith); empty: a card of its own.
QString foldKey(const QVariantMap &entry, const ContinueWatchingVariantIndex *movieIndex,
    const ContinueWatchingVariantIndex *seriesIndex, const std::optional<QString> &openPlaylist)
{
    const QString type = entry.value(keys::type).toString();
    if (type == keys::series) {
        const TitleIdentity show = historyEntryShow(entry);
        if (show.id <= 0)
            return {};
        if (seriesIndex) {
            const CatalogVariantGroup group = seriesIndex->value(show.id);
            if (groupSize(group) >= 2 && entryOfGroup(entry, group, show.id, openPlaylist))
                return QStringLiteral("s") + QString::number(continueWatchingGroupKey(show.id, *seriesIndex));
        }
        // The show's own episodes, apart from any group its id belongs to.
        return QStringLiteral("s#") + QString::number(show.id);
    }
    if (type != keys::movie)
        return {};
    const TitleIdentity film = historyEntryTitle(entry);
    if (film.id <= 0)
        return {};
    if (movieIndex) {
        const CatalogVariantGroup group = movieIndex->value(film.id);
        if (groupSize(group) >= 2 && entryOfGroup(entry, group, film.id, openPlaylist))
            return QStringLiteral("m") + QString::number(continueWatchingGroupKey(film.id, *movieIndex));
    }
    // Copies the index does not group (or before it is read) are still one title when their
    // names are, as every catalog screen shows them.
    const QList<history_keys::EntryKey> names = history_keys::entryTitleKeys(entry);
    return names.isEmpty() ? QString() : QStringLiteral("t#") + names.first().title.key;
}

// Whether two entries are of one playlist, as far as they tell: one that names none may be.
bool playlistsAgree(const QVariantMap &a, const QVariantMap &b)
{
    return historyEntryInPlaylist(a, historyEntryPlaylist(b)) != TitleMatch::different;
}

// Whether two episodes under one series id are of one show: the same playlist's; for an entry
// that names no playlist, when their names name one show or one of them says nothing.
bool sameShow(const QVariantMap &a, const QVariantMap &b)
{
    return sameTitleElse(compareTitles(historyEntryShow(a), historyEntryShow(b)), [&] {
        const QList<history_keys::EntryKey> aKeys = history_keys::entryTitleKeys(a);
        const QList<history_keys::EntryKey> bKeys = history_keys::entryTitleKeys(b);
        if (aKeys.isEmpty() || bKeys.isEmpty())
            return true;
        for (const history_keys::EntryKey &x : aKeys) {
            for (const history_keys::EntryKey &y : bKeys) {
                if (sameTitleKey(x.title, y.title))
                    return true;
            }
        }
        return false;
    });
}

// Whether an entry joins a card of the fold key `key` holding `member`.
bool foldsWith(const QString &key, const QVariantMap &entry, const QVariantMap &member)
{
    if (key.startsWith(u"s#"))
        return sameShow(entry, member);
    if (key.startsWith(u"t#")) {
        const QList<history_keys::EntryKey> a = history_keys::entryTitleKeys(entry);
        const QList<history_keys::EntryKey> b = history_keys::entryTitleKeys(member);
        return playlistsAgree(entry, member) && !a.isEmpty() && !b.isEmpty()
            && sameTitleKey(a.first().title, b.first().title);
    }
    return true;
}

} // namespace

bool _isContinueWatchingIdentifiable(const QVariantMap &entry)
{
    const qint64 id = integerOf(entry.value(keys::id));
    const QString name = entry.value(keys::name).toString().trimmed();
    if (!name.isEmpty() && !isPlaceholderName(name, id))
        return true;
    if (entry.value(keys::type).toString() == keys::series)
        return integerOf(entry.value(keys::seriesId)) >= 1;
    return id >= 1;
}

bool isContinueWatchingVisible(const QVariantMap &entry)
{
    if (!_isContinueWatchingIdentifiable(entry))
        return false;
    if (entry.value(keys::type).toString() == keys::series)
        return true;
    const double progress = progressOf(entry.value(keys::progress));
    // NaN fails both comparisons.
    return progress >= 0.01 && progress < 0.95;
}

qint64 continueWatchingGroupKey(qint64 id, const ContinueWatchingVariantIndex &index)
{
    const CatalogVariantGroup group = index.value(id);
    if (groupSize(group) < 2)
        return id;
    qint64 key = id;
    for (const qint64 member : variantGroupMemberIds(group)) {
        if (member > 0 && member < key)
            key = member;
    }
    return key;
}

QSet<qint64> continueWatchingGroupIds(qint64 id, const ContinueWatchingVariantIndex *index)
{
    QSet<qint64> ids {id};
    if (!index)
        return ids;
    const CatalogVariantGroup group = index->value(id);
    if (groupSize(group) == 0)
        return ids;
    for (const qint64 member : variantGroupMemberIds(group)) {
        if (member > 0)
            ids.insert(member);
    }
    return ids;
}

QList<QVariantMap> collapseContinueWatchingHistory(const QList<QVariantMap> &entries,
    const ContinueWatchingKeyFn &movieGroupKey, const ContinueWatchingKeyFn &seriesGroupKey)
{
    QSet<qint64> seenSeries;
    QSet<qint64> seenMovies;
    QList<QVariantMap> kept;
    kept.reserve(entries.size());
    for (const QVariantMap &entry : entries) {
        const QString type = entry.value(keys::type).toString();
        if (type == keys::series) {
            const qint64 seriesId = integerOf(entry.value(keys::seriesId));
            if (seriesId > 0) {
                std::optional<qint64> key;
                if (seriesGroupKey)
                    key = seriesGroupKey(seriesId);
                const qint64 groupKey = key.value_or(seriesId);
                if (seenSeries.contains(groupKey))
                    continue;
                seenSeries.insert(groupKey);
            }
        } else if (type == keys::movie && movieGroupKey) {
            const qint64 id = integerOf(entry.value(keys::id));
            if (id > 0) {
                const qint64 groupKey = movieGroupKey(id).value_or(id);
                if (seenMovies.contains(groupKey))
                    continue;
                seenMovies.insert(groupKey);
            }
        }
        kept.append(entry);
    }
    return kept;
}

QList<QList<qsizetype>> continueWatchingCards(const QList<QVariantMap> &entries,
    const ContinueWatchingVariantIndex *movieIndex, const ContinueWatchingVariantIndex *seriesIndex,
    const std::optional<QString> &openPlaylist)
{
    QList<QList<qsizetype>> cards;
    // The cards of each fold key, by position in `cards`.
    QHash<QString, QList<qsizetype>> cardsOfKey;
    for (qsizetype at = 0; at < entries.size(); ++at) {
        const QVariantMap &entry = entries.at(at);
        const QString key = foldKey(entry, movieIndex, seriesIndex, openPlaylist);
        if (key.isEmpty()) {
            cards.append(QList<qsizetype> {at});
            continue;
        }
        QList<qsizetype> &candidates = cardsOfKey[key];
        const auto joined = std::find_if(candidates.cbegin(), candidates.cend(), [&](qsizetype card) {
            const QList<qsizetype> &members = cards.at(card);
            return std::all_of(members.cbegin(), members.cend(),
                [&](qsizetype member) { return foldsWith(key, entry, entries.at(member)); });
        });
        if (joined != candidates.cend()) {
            cards[*joined].append(at);
            continue;
        }
        candidates.append(cards.size());
        cards.append(QList<qsizetype> {at});
    }
    return cards;
}

QList<QVariantMap> collapseContinueWatchingCards(const QList<QVariantMap> &entries,
    const ContinueWatchingVariantIndex *movieIndex, const ContinueWatchingVariantIndex *seriesIndex,
    const std::optional<QString> &openPlaylist)
{
    QList<QVariantMap> kept;
    for (const QList<qsizetype> &card : continueWatchingCards(entries, movieIndex, seriesIndex, openPlaylist))
        kept.append(entries.at(card.first()));
    return kept;
}

} // namespace orvanel
