#pragma once

// "Recommended for you" on the detail dialogs: the TMDB id of a catalog title, TMDB's
// recommendations and similar titles merged and stored for 30 days, and those matched to the
// titles the open profile's catalog holds. The matching runs as a catalog job on small
// records (names, ids, years): exact key first, then titles sharing a significant word
// (narrowed to the same year above 600), then the whole catalog.

#include "core/api/tmdb/tmdb_records.h"
#include "core/catalog_providers/catalog_view_provider.h"
#include "core/models/movie.h"
#include "core/models/series.h"
#include "core/utils/clock.h"
#include "core/utils/provider.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class LocalStorage;
class Scope;
class TmdbService;

struct MatchedRecommendedMovie {
    TmdbMovie tmdb;
    Movie iptv;
    bool operator==(const MatchedRecommendedMovie &) const = default;
};

struct MatchedRecommendedShow {
    TmdbShow tmdb;
    Series iptv;
    bool operator==(const MatchedRecommendedShow &) const = default;
};

// The first list, then the second, without id 0 and without a repeated id.
QList<TmdbMovie> mergeTmdbMoviesDedupe(const QList<TmdbMovie> &first, const QList<TmdbMovie> &second);
QList<TmdbShow> mergeTmdbShowsDedupe(const QList<TmdbShow> &first, const QList<TmdbShow> &second);

// --- the matching job's messages ---
struct RecommendationCatalogRow {
    QString name;
    std::int64_t id = 0; // stream id or series id
    std::optional<QString> year;
};
struct RecommendationTmdbRow {
    std::int64_t id = 0;
    std::optional<QString> originalTitle; // movies only
    std::optional<QString> date; // release or first-air date
    QString title; // title or name
};
struct RecommendationPair {
    std::int64_t iptvId = 0;
    std::int64_t tmdbId = 0;
    bool operator==(const RecommendationPair &) const = default;
};
struct RecommendationMatchInput {
    QList<RecommendationCatalogRow> catalog;
    QList<RecommendationTmdbRow> tmdb;
};

// The job bodies (pure; run on a pool thread).
QList<RecommendationPair> _matchMovieRecommendationsCompute(const RecommendationMatchInput &input);
QList<RecommendationPair> _matchShowRecommendationsCompute(const RecommendationMatchInput &input);

// In TMDB order; an empty list on either side starts no job.
QCoro::Task<QList<MatchedRecommendedMovie>> matchTmdbMoviesToCatalogAsync(QList<TmdbMovie> tmdb, QList<Movie> catalog);
QCoro::Task<QList<MatchedRecommendedShow>> matchTmdbShowsToCatalogAsync(QList<TmdbShow> tmdb, QList<Series> catalog);

// The stored list when saved at most 30 days ago, else TMDB's merge (stored when not empty).
QCoro::Task<QList<TmdbMovie>> _rawMovieRecommendations(
    std::shared_ptr<const TmdbService> tmdb, LocalStorage *storage, Clock *clock, std::int64_t tmdbId);
QCoro::Task<QList<TmdbShow>> _rawShowRecommendations(
    std::shared_ptr<const TmdbService> tmdb, LocalStorage *storage, Clock *clock, std::int64_t tmdbId);

// --- providers (families kept for the scope's life) ---
using ResolvedTmdbIdProvider = ComputedProvider<std::optional<std::int64_t>>;
using RawMovieRecommendationsProvider = ComputedProvider<QList<TmdbMovie>>;
using RawShowRecommendationsProvider = ComputedProvider<QList<TmdbShow>>;
using MatchedMovieRecommendationsProvider = CatalogViewProvider<QList<MatchedRecommendedMovie>>;
using MatchedShowRecommendationsProvider = CatalogViewProvider<QList<MatchedRecommendedShow>>;

ResolvedTmdbIdProvider *resolvedMovieTmdbIdProvider(
    Scope &scope, const QString &title, const std::optional<QString> &year);
ResolvedTmdbIdProvider *resolvedSeriesTmdbIdProvider(Scope &scope, const QString &name);
RawMovieRecommendationsProvider *rawMovieRecommendationsProvider(Scope &scope, std::int64_t tmdbId);
RawShowRecommendationsProvider *rawShowRecommendationsProvider(Scope &scope, std::int64_t tmdbId);
MatchedMovieRecommendationsProvider *matchedMovieRecommendationsProvider(Scope &scope, std::int64_t tmdbId);
MatchedShowRecommendationsProvider *matchedShowRecommendationsProvider(Scope &scope, std::int64_t tmdbId);

} // namespace orvanel
