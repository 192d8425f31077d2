/*
 * Turns flat lists of movies, series and channels into canonical groups, or into just the primary
 * record of each group. For movies and series, a partition of input positions comes first, then
 * each group is sorted by the profile's preferences, and finally its best variant is completed
 * with artwork and a TMDB id from the others. The partition also fills a list of name tags that
 * the sorting step reads by the same positions, so it has to run first. Channels are handed whole
 * to the live grouping.
 */
#include "core/catalog/grouping/canonical_groups.h"

#include "core/catalog/grouping/live_grouping.h"
#include "core/catalog/grouping/movie_grouping.h"
#include "core/catalog/grouping/series_grouping.h"
#include "core/catalog/grouping/variant_scoring.h"
#include "core/catalog/grouping/variant_signals.h"

namespace orvanel {

namespace {

bool isBlank(const std::optional<QString> &value)
{
    // Text made only of whitespace counts as blank, so it gets replaced like a missing value.
    return !value || trimUnicode(*value).isEmpty();
}

template<typename T> std::optional<std::int64_t> bestTmdbId(const T &primary, const QList<T> &variants)
{
    // Ids below 1 count as missing. The primary's own id wins; otherwise the first valid one in
    // variant order is used, which is the best-ranked copy that has one.
    if (primary.tmdbId && *primary.tmdbId >= 1)
        return primary.tmdbId;
    for (const T &variant : variants) {
        if (variant.tmdbId && *variant.tmdbId >= 1)
            return variant.tmdbId;
    }
    return std::nullopt;
}

// Members in input order -> groups of variants best first with their completed primary.
// `signalsOf(item, position)` may use what the partition computed for that position.
template<typename T, typename IdFn, typename SignalsFn, typename PrimaryFn>
QList<CanonicalCatalogGroup<T>> orderGroups(const QList<T> &items, const QList<QList<qsizetype>> &partition,
    const CatalogProfilePreferences &preferences, IdFn idOf, SignalsFn signalsOf, PrimaryFn primaryOf)
{
    QList<CanonicalCatalogGroup<T>> out;
    out.reserve(partition.size());
    for (const QList<qsizetype> &group : partition) {
        // Sorting works on positions into `items`, not on records, so the signals callback can
        // look up data stored by input position.
        const QList<qsizetype> order = _sortedVariants(
            group, [&](qsizetype i) { return idOf(items[i]); }, preferences,
            [&](qsizetype i) { return signalsOf(items[i], i); }, false);
        // Skipping an empty group keeps the promise that `variants` is never empty and makes the
        // `front()` call below valid.
        if (order.isEmpty())
            continue;
        QList<T> variants;
        variants.reserve(order.size());
        for (const qsizetype i : order)
            variants.append(items[i]);
        // The primary must be built before `variants` is moved into the group, since it reads both
        // the first variant and the whole list.
        T primary = primaryOf(variants.front(), variants);
        out.append(CanonicalCatalogGroup<T> {std::move(primary), std::move(variants)});
    }
    return out;
}

template<typename T> QList<T> primaries(const QList<CanonicalCatalogGroup<T>> &groups)
{
    QList<T> out;
    out.reserve(groups.size());
    for (const auto &group : groups)
        out.append(group.primary);
    return out;
}

} // namespace

Movie _movieWithBestArtwork(const Movie &primary, const QList<Movie> &variants)
{
    Movie::Changes changes;
    // Only blank artwork is filled in. If the best copy has a backdrop but no icon, it keeps the
    // backdrop and takes the icon from the first variant that has one.
    if (isBlank(primary.streamIcon))
        changes.streamIcon = firstNonEmpty(variants, &Movie::streamIcon);
    if (isBlank(primary.backdrop))
        changes.backdrop = firstNonEmpty(variants, &Movie::backdrop);
    // No check is needed here, because bestTmdbId returns the primary's own id when that is valid.
    changes.tmdbId = bestTmdbId(primary, variants);
    return primary.copyWith(changes);
}

Series _seriesWithBestArtwork(const Series &primary, const QList<Series> &variants)
{
    Series::Changes changes;
    // Cover and backdrop are filled separately, so they may come from different variants.
    if (isBlank(primary.cover))
        changes.cover = firstNonEmpty(variants, &Series::cover);
    if (isBlank(primary.backdrop))
        changes.backdrop = firstNonEmpty(variants, &Series::backdrop);
    changes.tmdbId = bestTmdbId(primary, variants);
    return primary.copyWith(changes);
}

QList<CanonicalCatalogGroup<Movie>> canonicalMovieGroups(
    const QList<Movie> &movies, const CatalogProfilePreferences &preferences)
{
    // Each name is normalised once: the partition hands its tags to the variant signals.
    QList<QStringList> nameTags;
    const auto partition = _movieGroupPartition(movies, &nameTags);
    return orderGroups(
        movies, partition, preferences, [](const Movie &m) { return m.streamId; },
        [&](const Movie &m, qsizetype i) {
            // `i` is the position in `movies`, which is also the index into `nameTags`. Reordering
            // or filtering the movies between the partition and this call would pair names with
            // the wrong tags.
            return detectCatalogVariantSignalsFromTags(m.name, nameTags[i], m.containerExtension);
        },
        _movieWithBestArtwork);
}

QList<Movie> canonicalMovies(const QList<Movie> &movies, const CatalogProfilePreferences &preferences)
{
    return primaries(canonicalMovieGroups(movies, preferences));
}

QList<CanonicalCatalogGroup<Series>> canonicalSeriesGroups(
    const QList<Series> &series, const CatalogProfilePreferences &preferences)
{
    QList<QStringList> nameTags;
    // `nameTags` is filled here and read by the signals callback below, so this call has to stay
    // ahead of orderGroups.
    const auto partition = _seriesGroupPartition(series, &nameTags);
    return orderGroups(
        series, partition, preferences, [](const Series &s) { return s.seriesId; },
        [&](const Series &s, qsizetype i) { return detectCatalogVariantSignalsFromTags(s.name, nameTags[i]); },
        _seriesWithBestArtwork);
}

QList<Series> canonicalSeries(const QList<Series> &series, const CatalogProfilePreferences &preferences)
{
    return primaries(canonicalSeriesGroups(series, preferences));
}

QList<CanonicalCatalogGroup<StreamItem>> canonicalLiveGroups(
    const QList<StreamItem> &channels, const CatalogProfilePreferences &preferences)
{
    // No artwork step runs here: a channel's missing fields are not filled in from its other
    // variants.
    return _canonicalGroups(channels, preferences);
}

QList<StreamItem> canonicalLiveStreams(const QList<StreamItem> &channels, const CatalogProfilePreferences &preferences)
{
    // Returns one channel per group, in the order of the groups.
    return primaries(canonicalLiveGroups(channels, preferences));
}

} // namespace orvanel
