#pragma once

// The movies and series of the catalog in which a person plays: TMDB's combined credits (the
// first 50 cast credits) matched to the catalog by title and year as a catalog job
// ("person_match"): exact key first, then the first-word bucket (up to 600 entries), then every
// entry; a catalog title is taken by one credit only.

#include "core/catalog_providers/catalog_view_provider.h"
#include "core/models/movie.h"
#include "core/models/series.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class Scope;

struct PersonCatalogEntry {
    QString k; // comparison key of the cleaned title
    std::int64_t id = 0; // stream id or series id
    std::optional<QString> year;
};

struct PersonCatalogMatchInput {
    QList<QVariantMap> credits;
    std::shared_ptr<const QList<PersonCatalogEntry>> movies;
    std::shared_ptr<const QList<PersonCatalogEntry>> series;
};

struct PersonCatalogMatchIds {
    QList<std::int64_t> movieStreamIds;
    QList<std::int64_t> seriesStreamIds;
    bool operator==(const PersonCatalogMatchIds &) const = default;
};

struct PersonCatalogMatches {
    QList<Movie> movies;
    QList<Series> series;
};

// What a page reads of the matches: loading, failed, or the lists.
struct PersonCatalogState {
    bool loading = false;
    bool failed = false;
    PersonCatalogMatches matches;
};

PersonCatalogMatchIds matchCreditsToStreamIds(const PersonCatalogMatchInput &input);
PersonCatalogMatchIds personCatalogMatchCompute(const PersonCatalogMatchInput &input);

QCoro::Task<QList<PersonCatalogEntry>> catalogMovieEntriesAsync(QList<Movie> movies);
QCoro::Task<QList<PersonCatalogEntry>> catalogSeriesEntriesAsync(QList<Series> series);
QCoro::Task<PersonCatalogMatches> matchCatalogToPersonCreditsAsync(
    QList<Movie> movies, QList<Series> series, QList<QVariantMap> credits);

using PersonCatalogMatchesProvider = ComputedProvider<PersonCatalogMatches>;

// Kept per (person id, name) for the scope's life; follows the TMDB service. The catalog lists
// are read, not watched.
PersonCatalogMatchesProvider *personCatalogMatchesProvider(Scope &scope, std::int64_t personId, const QString &name);

} // namespace orvanel
