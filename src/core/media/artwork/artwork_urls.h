#pragma once

// Artwork URLs as the cards, banners and the history repair use them: the clean form of a
// provider's or TMDB's URL, which of them are TMDB images, the first clean answer of several
// lookups, and the TMDB sizes of the hero banners.

#include <QString>

#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace orvanel {

// The URL trimmed, or none when it is absent, blank or the text "null" in any letter case.
std::optional<QString> cleanArtworkUrl(const std::optional<QString> &url);

// True when the clean form names the host of the configured TMDB image origin.
bool isTmdbArtworkUrl(const std::optional<QString> &url);

// The first clean URL among the lookups, in the order they complete; a failed lookup counts as
// one that found nothing. None at once for an empty list, else none after the last lookup.
// Never fails. The lookups keep running after the answer; their results are dropped.
QCoro::Task<std::optional<QString>> firstNonEmptyArtworkUrl(std::vector<QCoro::Task<std::optional<QString>>> lookups);

// "/t/p/w<digits>" (first occurrence, any host) becomes "/t/p/w1280"; absent, empty and other
// URLs come back unchanged.
std::optional<QString> tmdbBackdropHeroUrl(const std::optional<QString> &url);

// On a TMDB image URL, the segment after the first "/t/p/" becomes "w1920"; anything else comes
// back unchanged.
std::optional<QString> tmdbBackdropTrendingHeroUrl(const std::optional<QString> &url);

} // namespace orvanel
