#pragma once

// One integer score per provider copy under the profile's catalog preferences, and the order
// of a group's copies, best first (the first becomes the group's primary).

#include "core/catalog/grouping/variant_signals.h"
#include "core/values/catalog_profile_preferences.h"

#include <QList>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace orvanel {

// Score parts. `stableAutoQuality` (channel groups) changes only the `automatic` quality column.
int _qualityScore(int qualityRank, CatalogQualityPreference preference, bool stableAutoQuality);
int _comprehensionScore(const CatalogVariantSignals &signalSet, const CatalogProfilePreferences &preferences);
int _languageScore(const CatalogVariantSignals &signalSet, const CatalogProfilePreferences &preferences);
int _subtitleScore(const CatalogVariantSignals &signalSet, const CatalogProfilePreferences &preferences);

// Quality + comprehension + language + subtitle, +24 for multi-audio, -12 when the language is
// unknown, -28 for a backup server.
int catalogVariantScoreForMedia(const CatalogVariantSignals &signalSet, const CatalogProfilePreferences &preferences,
    bool stableAutoQuality = false);

// A new list of the same items, best first: score, then quality rank (both highest first), then
// non-backups before backups, then the id, smallest first. Signals are computed once per item.
template<typename T, typename IdFn, typename SignalsFn>
QList<T> _sortedVariants(const QList<T> &items, IdFn idOf, const CatalogProfilePreferences &preferences,
    SignalsFn signalsOf, bool stableAutoQuality = false)
{
    if (items.size() <= 1)
        return items;
    struct Ranked {
        qsizetype index;
        int score;
        int rank;
        bool backup;
        std::int64_t id;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(static_cast<std::size_t>(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        const CatalogVariantSignals signalSet = signalsOf(items[i]);
        ranked.push_back(Ranked {i, catalogVariantScoreForMedia(signalSet, preferences, stableAutoQuality),
            signalSet.qualityRank, signalSet.backupSource, static_cast<std::int64_t>(idOf(items[i]))});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked &a, const Ranked &b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.rank != b.rank)
            return a.rank > b.rank;
        if (a.backup != b.backup)
            return !a.backup;
        return a.id < b.id;
    });
    QList<T> out;
    out.reserve(items.size());
    for (const Ranked &r : ranked)
        out.append(items[r.index]);
    return out;
}

} // namespace orvanel
