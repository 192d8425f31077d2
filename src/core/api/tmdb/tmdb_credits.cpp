/*
 * Reads a credits reply in two steps: the cast array becomes a list of variant maps, and those
 * maps become cast cards. The first step drops entries that are not objects; the second keeps each
 * map it reaches and turns unusable fields into an empty text, id 0 or no photo. Both keep the
 * reply's order and stop at their limit.
 */
#include "tmdb_credits.h"

#include "core/api/tmdb/tmdb_config.h"

#include <QMetaType>

#include <cmath>
#include <limits>

namespace orvanel {

namespace {

// The type is checked first because QVariant would convert a number to text: 7 would read as "7"
// instead of as absent.
QString textOf(const QVariant &value)
{
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

std::int64_t idOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return value.toLongLong();
    case QMetaType::ULongLong: {
        const qulonglong u = value.toULongLong();
        // Above the signed maximum the cast could not keep the value, so it becomes 0, an id that
        // opens no person.
        return u > qulonglong(std::numeric_limits<std::int64_t>::max()) ? 0 : static_cast<std::int64_t>(u);
    }
    case QMetaType::Double: {
        // A decimal is cut; anything outside the 64-bit range is no id.
        const double d = value.toDouble();
        // Casting NaN or an out-of-range double to an integer is undefined in C++; these bounds
        // lie just inside 2^63, about 9.223e18.
        if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18)
            return 0;
        return static_cast<std::int64_t>(d);
    }
    default:
        return 0;
    }
}

} // namespace

std::optional<QList<QVariantMap>> castListFromCreditsReply(const json::Value &reply, int cap)
{
    QList<QVariantMap> out;
    const json::Value *cast = json::member(reply, "cast");
    if (!cast || cast->IsNull())
        return out;
    if (!cast->IsArray())
        return std::nullopt;
    for (const json::Value &item : cast->GetArray()) {
        if (out.size() >= cap)
            break;
        if (item.IsObject())
            out.append(json::toVariant(item).toMap());
    }
    return out;
}

QList<CastEntry> castEntriesFromCredits(const QList<QVariantMap> &credits, int limit)
{
    QList<CastEntry> out;
    for (const QVariantMap &credit : credits) {
        if (out.size() >= limit)
            break;
        CastEntry entry;
        entry.id = idOf(credit.value(QStringLiteral("id")));
        entry.name = textOf(credit.value(QStringLiteral("name")));
        entry.character = textOf(credit.value(QStringLiteral("character")));
        const QVariant profile = credit.value(QStringLiteral("profile_path"));
        if (profile.typeId() == QMetaType::QString)
            entry.photoUrl = tmdbImageUrlOfPath(QStringLiteral("w185"), profile.toString());
        out.append(entry);
    }
    return out;
}

} // namespace orvanel
