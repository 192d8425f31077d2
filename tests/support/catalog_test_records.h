#pragma once

// Small record builders shared by the grouping and variant-order tests.

#include "core/models/movie.h"
#include "core/models/series.h"
#include "core/models/stream_item.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvanel::testing {

inline StreamItem channel(std::int64_t id, const QString &name, std::optional<QString> epg = std::nullopt)
{
    StreamItem c;
    c.streamId = id;
    c.name = name;
    c.epgChannelId = std::move(epg);
    return c;
}

// Fills a movie or series from "name", "name;year" or "name;year;tmdb"; an empty part is none.
template<typename Record> Record recordFromSpec(Record record, const QString &spec)
{
    const QStringList parts = spec.split(u';');
    record.name = parts.value(0);
    if (parts.size() > 1 && !parts[1].isEmpty())
        record.year = parts[1];
    if (parts.size() > 2 && !parts[2].isEmpty())
        record.tmdbId = parts[2].toLongLong();
    return record;
}

inline Movie movieFrom(const QString &spec, std::int64_t id)
{
    Movie m;
    m.streamId = id;
    return recordFromSpec(std::move(m), spec);
}

inline Series seriesFrom(const QString &spec, std::int64_t id)
{
    Series s;
    s.seriesId = id;
    return recordFromSpec(std::move(s), spec);
}

// Groups as "0 1;2": member positions, groups in creation order.
inline QString partitionText(const QList<QList<qsizetype>> &groups)
{
    QStringList out;
    for (const auto &group : groups) {
        QStringList members;
        for (const qsizetype i : group)
            members.append(QString::number(i));
        out.append(members.join(u' '));
    }
    return out.join(u';');
}

} // namespace orvanel::testing
