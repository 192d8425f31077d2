#pragma once

// What the movie and series discovery rankings share: catalog dates and years, the weight of a
// history entry, and the arrangement of genre rails (families ordered by priority, each rail
// spread over the titles earlier rails showed and dropped when it repeats one).

#include "core/catalog/discovery/discovery_genre.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace orvanel {

struct VodGenreRailIds;

// Category id -> name; ordered, so its JSON form has sorted keys.
using DiscoveryCategoryNames = QMap<QString, QString>;
// Compact JSON with keys in UTF-16 code-unit order ("10" before "2").
QString _discoveryCategoryNamesJson(const DiscoveryCategoryNames &categoryNames);

// Seconds since the epoch of a catalog date: integers (milliseconds above 1e11) or date texts
// (local time without a zone); none for blank, "null", 0 or less and anything else.
std::optional<std::int64_t> _catalogDateScore(const std::optional<QString> &value);
// The first "(19|20)\d{2}" found in the texts, in order.
std::optional<int> discoveryYearFrom(std::initializer_list<const std::optional<QString> *> texts);
// 3, 2.4, 1.7, 1.1 or 0.45 by progress, divided by 1 + 0.08 × position.
double discoveryHistoryWeight(double progress, qsizetype position);

struct GenreRailCandidate {
    std::int64_t id = 0;
    // Family keys of the first three labels; may repeat.
    QStringList families;
    double editorialScore = 0;
};

// Up to 8 rails of 8 to 18 ids, labelled for `language`.
QList<VodGenreRailIds> pickDiscoveryGenreRails(const QList<GenreRailCandidate> &candidates,
    const QHash<QString, double> &affinity, const QString &language, DiscoveryContentKind kind);

} // namespace orvanel
