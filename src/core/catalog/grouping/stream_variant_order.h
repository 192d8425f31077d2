#pragma once

// Every provider copy of the movie or channel with a given stream id, best first, so that the
// player starts with the best source and falls back to the next. For live playback the copies
// are re-sorted by a risk score: codecs, audio and picture formats that often fail live come
// after safer copies.

#include "core/models/movie.h"
#include "core/models/stream_item.h"
#include "core/utils/ecma_regex.h"
#include "core/values/catalog_profile_preferences.h"

#include <QList>

#include <cstdint>

namespace orvanel {

// Empty when no movie has that stream id.
QList<Movie> sortedMovieVariantsForStream(
    const QList<Movie> &movies, std::int64_t streamId, const CatalogProfilePreferences &preferences);
// Every channel with the same canonical key; empty when no channel has that stream id.
QList<StreamItem> sortedLiveVariantsForStream(
    const QList<StreamItem> &channels, std::int64_t streamId, const CatalogProfilePreferences &preferences);
// The same copies, least risky first; equal risks keep the order above.
QList<StreamItem> sortedLiveVariantsForPlayback(
    const QList<StreamItem> &channels, std::int64_t streamId, const CatalogProfilePreferences &preferences);

// Higher is riskier. `qualityCounts` is false when the profile asks for the best quality.
int _livePlaybackRiskScore(const StreamItem &channel, bool qualityCounts);

QList<NamedPattern> streamVariantOrderPatterns();

} // namespace orvanel
