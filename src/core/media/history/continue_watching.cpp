#include "core/media/history/continue_watching.h"

#include "core/catalog_providers/variant_group_members.h"
#include "core/media/history/history_entry.h"
#include "core/media/history/history_title_match.h"
#include "core/utils/json.h"

#include <QVariant>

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

// The name the group gives the member `id`; none when it gives none or lists no such member.
std::optional<QString> memberName(const CatalogVariantGroup &group, qint64 id)
{
    if (!group || !group->IsArray())
        return std::nullopt;
    for (const auto &member : group->GetArray()) {
        if (!member.IsObject())
            continue;
        const auto idIt = member.FindMember("id");
        if (idIt == member.MemberEnd() || !idIt->value.IsNumber())
            continue;
        const std::optional<std::int64_t> memberId
            = idIt->value.IsInt64() ? idIt->value.GetInt64() : wholeNumber(idIt->value.GetDouble());
        if (memberId != id)
            continue;
        const auto nameIt = member.FindMember("n");
        if (nameIt == member.MemberEnd() || !nameIt->value.IsString())
            return std::nullopt;
        return QString::fromUtf8(nameIt->value.GetString(), nameIt->value.GetStringLength());
    }
    return std::nullopt;
}

// Whether the entry is of the title `id` names in `group` (see continueWatchingCardKey).
bool entryOfMember(const QVariantMap &entry, const CatalogVariantGroup &group, qint64 id)
{
    const std::optional<QString> name = memberName(group, id);
    if (!name || name->trimmed().isEmpty())
        return true;
    const QString entryName = entry.value(keys::name).toString().trimmed();
    if (entryName.isEmpty() || isPlaceholderName(entryName, integerOf(entry.value(keys::id))))
        return true;
    return historyEntryNamesTitle(entry, *name);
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

QString continueWatchingCardKey(const QVariantMap &entry, const ContinueWatchingVariantIndex *movieIndex,
    const ContinueWatchingVariantIndex *seriesIndex)
{
    const QString type = entry.value(keys::type).toString();
    if (type == keys::series) {
        const qint64 seriesId = integerOf(entry.value(keys::seriesId));
        if (seriesId <= 0)
            return {};
        if (seriesIndex) {
            const CatalogVariantGroup group = seriesIndex->value(seriesId);
            if (groupSize(group) >= 2 && entryOfMember(entry, group, seriesId))
                return QStringLiteral("s") + QString::number(continueWatchingGroupKey(seriesId, *seriesIndex));
        }
        // The show's own episodes, apart from any group its id belongs to.
        return QStringLiteral("s#") + QString::number(seriesId);
    }
    if (type == keys::movie && movieIndex) {
        const qint64 id = integerOf(entry.value(keys::id));
        if (id <= 0)
            return {};
        const CatalogVariantGroup group = movieIndex->value(id);
        if (groupSize(group) >= 2 && entryOfMember(entry, group, id))
            return QStringLiteral("m") + QString::number(continueWatchingGroupKey(id, *movieIndex));
    }
    return {};
}

QList<QVariantMap> collapseContinueWatchingCards(const QList<QVariantMap> &entries,
    const ContinueWatchingVariantIndex *movieIndex, const ContinueWatchingVariantIndex *seriesIndex)
{
    QSet<QString> seen;
    QList<QVariantMap> kept;
    kept.reserve(entries.size());
    for (const QVariantMap &entry : entries) {
        const QString key = continueWatchingCardKey(entry, movieIndex, seriesIndex);
        if (!key.isEmpty()) {
            if (seen.contains(key))
                continue;
            seen.insert(key);
        }
        kept.append(entry);
    }
    return kept;
}

} // namespace orvanel
