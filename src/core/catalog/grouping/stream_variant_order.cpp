/*
 * Collects the copies of one movie or live channel, starting from a stream id, and returns them in
 * the order to try them. Movies are matched by comparing identities with the chosen copy, channels
 * by equal canonical key; _sortedVariants then orders both by the profile's preferences. For live
 * playback that order is sorted again by _livePlaybackRiskScore, with the earlier position
 * breaking ties. An unknown stream id gives an empty list throughout.
 */
#include "core/catalog/grouping/stream_variant_order.h"

#include "core/catalog/grouping/live_grouping.h"
#include "core/catalog/grouping/movie_grouping.h"
#include "core/catalog/grouping/variant_scoring.h"
#include "core/catalog/grouping/variant_signals.h"

#include <algorithm>
#include <vector>

namespace orvanel {

namespace {

// Compiled on first use and kept for the life of the program, like the three patterns below;
// streamVariantOrderPatterns hands out their addresses.
const QRegularExpression &_livePlaybackHevcPattern()
{
    static const QRegularExpression re = ecmaRegex(u"\\b(hevc|h\\.?265|x265)\\b", EcmaCase::Insensitive);
    return re;
}

const QRegularExpression &_livePlaybackAudioRiskPattern()
{
    static const QRegularExpression re
        = ecmaRegex(u"\\b(eac3|e-ac-3|ec-3|ac3|dts|truehd|atmos|dolby)\\b", EcmaCase::Insensitive);
    return re;
}

const QRegularExpression &_livePlaybackHdrPattern()
{
    // The word boundaries keep "dv" from matching inside "DVD".
    static const QRegularExpression re
        = ecmaRegex(u"\\b(hdr|hdr10|hdr10\\+|dolby\\s*vision|dv)\\b", EcmaCase::Insensitive);
    return re;
}

const QRegularExpression &_livePlaybackSafeVideoPattern()
{
    static const QRegularExpression re = ecmaRegex(u"\\b(h\\.?264|x264|avc)\\b", EcmaCase::Insensitive);
    return re;
}

// Used by both the canonical sort and the risk score, so the two judge a channel by the same
// signals.
CatalogVariantSignals liveSignals(const StreamItem &channel)
{
    return detectCatalogVariantSignals(channel.name, std::nullopt, true);
}

} // namespace

// Each movie is compared directly with the chosen one, without bucket keys or pending groups, so
// the result need not equal the group the catalog partition would form.
QList<Movie> sortedMovieVariantsForStream(
    const QList<Movie> &movies, std::int64_t streamId, const CatalogProfilePreferences &preferences)
{
    const auto chosen
        = std::find_if(movies.begin(), movies.end(), [&](const Movie &m) { return m.streamId == streamId; });
    if (chosen == movies.end())
        return {};
    const MovieIdentity identity = _movieIdentity(*chosen);
    QList<Movie> related;
    for (auto it = movies.begin(); it != movies.end(); ++it) {
        const Movie &movie = *it;
        // The chosen copy always plays, even when its name cleans to nothing (an identity with
        // an empty title is compatible with nothing, not even itself).
        if (it == chosen) {
            related.append(movie);
            continue;
        }
        // Two known TMDB ids decide alone: no need to build the other identity.
        if (identity.tmdbId && movie.tmdbId && *movie.tmdbId >= 1) {
            if (*movie.tmdbId == *identity.tmdbId)
                related.append(movie);
            continue;
        }
        if (_movieIdentitiesCompatible(identity, _movieIdentity(movie)))
            related.append(movie);
    }
    return _sortedVariants(
        related, [](const Movie &m) { return m.streamId; }, preferences,
        [](const Movie &m) { return detectCatalogVariantSignals(m.name, m.containerExtension); }, false);
}

QList<StreamItem> sortedLiveVariantsForStream(
    const QList<StreamItem> &channels, std::int64_t streamId, const CatalogProfilePreferences &preferences)
{
    const auto chosen
        = std::find_if(channels.begin(), channels.end(), [&](const StreamItem &c) { return c.streamId == streamId; });
    if (chosen == channels.end())
        return {};
    const QString key = canonicalLiveChannelKey(*chosen);
    QList<StreamItem> related;
    for (const StreamItem &channel : channels) {
        if (canonicalLiveChannelKey(channel) == key)
            related.append(channel);
    }
    return _sortedVariants(
        related, [](const StreamItem &c) { return c.streamId; }, preferences, liveSignals, true);
}

QList<StreamItem> sortedLiveVariantsForPlayback(
    const QList<StreamItem> &channels, std::int64_t streamId, const CatalogProfilePreferences &preferences)
{
    QList<StreamItem> ordered = sortedLiveVariantsForStream(channels, streamId, preferences);
    if (ordered.size() < 2)
        return ordered;
    // A profile asking for the best quality must not see high resolutions pushed back, so the
    // quality part of the score is left out; codec, audio, HDR and backup penalties still apply.
    const bool qualityCounts = preferences.qualityPreference != CatalogQualityPreference::best;
    // Pairs of risk and canonical position. Positions are unique, so the unstable std::sort still
    // keeps equal risks in their canonical order.
    std::vector<std::pair<int, qsizetype>> ranked;
    ranked.reserve(static_cast<std::size_t>(ordered.size()));
    for (qsizetype i = 0; i < ordered.size(); ++i)
        ranked.emplace_back(_livePlaybackRiskScore(ordered[i], qualityCounts), i);
    // Risk first, then the canonical position.
    std::sort(ranked.begin(), ranked.end());
    QList<StreamItem> out;
    out.reserve(ordered.size());
    for (const auto &[risk, position] : ranked)
        out.append(ordered[position]);
    return out;
}

// Adds fixed weights, each pattern counting once however many of its words occur. With
// qualityCounts, an HEVC channel with EAC3 and rank 400 scores 220 + 130 + 80 = 430, while a plain
// H.264 one of rank 300 scores -20 - 35 = -55. Only the order of the results matters, so negative
// values are fine.
int _livePlaybackRiskScore(const StreamItem &channel, bool qualityCounts)
{
    const CatalogVariantSignals signalSet = liveSignals(channel);
    // The raw name and the cleaned tags, so both "E-AC-3" and "EAC3" are seen.
    const QString riskText = channel.name + u' ' + signalSet.tags.join(u' ');
    int risk = 0;
    if (_livePlaybackHevcPattern().match(riskText).hasMatch())
        risk += 220;
    // "Dolby Vision" matches here through "dolby" and again in the HDR pattern, giving 130 + 90 =
    // 220, the same as HEVC alone.
    if (_livePlaybackAudioRiskPattern().match(riskText).hasMatch())
        risk += 130;
    if (_livePlaybackHdrPattern().match(riskText).hasMatch())
        risk += 90;
    if (signalSet.backupSource)
        risk += 35;
    if (qualityCounts) {
        const int rank = signalSet.qualityRank;
        // The upper two steps are ranges, the lower two exact values: 450 adds 80, while 250 or
        // 350 changes nothing.
        if (rank >= 500)
            risk += 140;
        else if (rank >= 400)
            risk += 80;
        else if (rank == 300)
            risk -= 20;
        else if (rank == 200)
            risk -= 10;
        if (_livePlaybackSafeVideoPattern().match(riskText).hasMatch())
            risk -= 35;
    }
    return risk;
}

// The pointers refer to function-local statics, so they stay valid after the list is gone and must
// not be deleted.
QList<NamedPattern> streamVariantOrderPatterns()
{
    return {
        {"_livePlaybackHevcPattern", &_livePlaybackHevcPattern()},
        {"_livePlaybackAudioRiskPattern", &_livePlaybackAudioRiskPattern()},
        {"_livePlaybackHdrPattern", &_livePlaybackHdrPattern()},
        {"_livePlaybackSafeVideoPattern", &_livePlaybackSafeVideoPattern()},
    };
}

} // namespace orvanel
