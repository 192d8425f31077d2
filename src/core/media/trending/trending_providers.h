#pragma once

// TMDB's weekly trending titles that the open profile's catalog can play, in trending order,
// without titles in languages foreign to the profile. From the canonical file on disk when it
// exists (the disk path, remembered under a signature of the file and the trending ids), else
// from the canonical catalog in memory (the memory path). Every provider lives in the scope.

#include "core/catalog_providers/catalog_view_provider.h"
#include "core/media/trending/trending_matching.h"

#include <QList>
#include <QString>

#include <optional>

namespace orvanel {

class Scope;

// The stored names of the pairs and their signatures.
namespace trending_names {
inline const QString moviesSignature = QStringLiteral("home_trending_movies");
inline const QString showsSignature = QStringLiteral("home_trending_shows");
} // namespace trending_names

// The names the providers live under in the scope (tests install stand-ins under them).
namespace trending_keys {
inline const QString trendingMovies = QStringLiteral("trendingMoviesProvider");
inline const QString trendingShows = QStringLiteral("trendingShowsProvider");
inline const QString moviesDisk = QStringLiteral("_matchedTrendingMoviesDiskProvider");
inline const QString showsDisk = QStringLiteral("_matchedTrendingShowsDiskProvider");
inline const QString matchedMovies = QStringLiteral("matchedTrendingMoviesProvider");
inline const QString matchedShows = QStringLiteral("matchedTrendingShowsProvider");
inline const QString cachedMovies = QStringLiteral("cachedMatchedTrendingMoviesProvider");
inline const QString cachedShows = QStringLiteral("cachedMatchedTrendingShowsProvider");
} // namespace trending_keys

// Where a matched provider's value came from (its `source()`).
namespace trending_sources {
inline const QString disk = QStringLiteral("disk");
inline const QString signatureHit = QStringLiteral("signature hit");
inline const QString memory = QStringLiteral("memory");
} // namespace trending_sources

// Pairs the memory path stores for the hero (movies only).
inline constexpr int kTrendingMemoryStoredMovies = 5;
// From this many canonical titles the memory path matches on a catalog job.
inline constexpr qsizetype kTrendingInlineMatchLimit = 700;

using TrendingMoviesProvider = ComputedProvider<QList<TmdbMovie>>;
using TrendingShowsProvider = ComputedProvider<QList<TmdbShow>>;
using MatchedTrendingMoviesProvider = CatalogViewProvider<QList<MatchedTrendingMovie>>;
using MatchedTrendingShowsProvider = CatalogViewProvider<QList<MatchedTrendingShow>>;
using MatchedTrendingMoviesDiskProvider = CatalogViewProvider<std::optional<QList<MatchedTrendingMovie>>>;
using MatchedTrendingShowsDiskProvider = CatalogViewProvider<std::optional<QList<MatchedTrendingShow>>>;

// Two pages of the weekly list without duplicates; fail when TMDB fails.
TrendingMoviesProvider *trendingMoviesProvider(Scope &scope);
TrendingShowsProvider *trendingShowsProvider(Scope &scope);

// None when the disk path cannot serve (no store, no profile, no canonical file, a failure).
MatchedTrendingMoviesDiskProvider *_matchedTrendingMoviesDiskProvider(Scope &scope);
MatchedTrendingShowsDiskProvider *_matchedTrendingShowsDiskProvider(Scope &scope);

MatchedTrendingMoviesProvider *matchedTrendingMoviesProvider(Scope &scope);
MatchedTrendingShowsProvider *matchedTrendingShowsProvider(Scope &scope);

// The stored pairs of the profile through the language filter; empty when nothing is stored.
MatchedTrendingMoviesProvider *cachedMatchedTrendingMoviesProvider(Scope &scope);
MatchedTrendingShowsProvider *cachedMatchedTrendingShowsProvider(Scope &scope);

// Recompute both disk providers (after a playlist refresh); providers nobody read yet stay unbuilt.
void invalidateHomeTrendingDiskResults(Scope &scope);
void invalidateHomeTrendingDiskResultsForWidget(Scope &scope);

} // namespace orvanel
