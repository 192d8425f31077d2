#pragma once

// The other catalog copies of a movie (other languages, qualities, backups). The fast road
// reads the variant index the catalog build wrote; without an index file the raw list is
// matched by title as a catalog job ("alt_sources_movies"), helped by the film's TMDB title,
// original title and translations. Flags are given as a language and a country; the screens
// turn them into emoji.

#include "core/api/tmdb/tmdb_records.h"
#include "core/catalog/title_normalizer.h"
#include "core/catalog_providers/catalog_view_provider.h"
#include "core/models/movie.h"
#include "core/models/title_identity.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace orvanel {

class Scope;

// The language (two lower-case letters) and country of a copy's flag.
struct SourceFlag {
    QString language;
    std::optional<QString> country;
    bool operator==(const SourceFlag &) const = default;
};

struct AlternativeSource {
    Movie movie;
    NormalizedTitle title;
    std::optional<MovieTranslationInfo> translation;
    std::optional<SourceFlag> flag;
    bool operator==(const AlternativeSource &) const = default;
};

// --- the matching job ---
struct AltSourceCatalogRow {
    QString name;
    std::int64_t streamId = 0;
    std::optional<QString> year;
};
struct AltSourceTranslation {
    int index = 0;
    QString title;
};
struct AltSourcesMatchInput {
    std::shared_ptr<const QList<AltSourceCatalogRow>> catalog;
    std::optional<QString> identityOriginalTitle;
    std::optional<QString> identityTitle;
    std::int64_t streamId = 0;
    QString targetName;
    std::optional<QString> targetYear;
    QList<AltSourceTranslation> translations;
};
struct AltSourceMatch {
    QString cleanTitle;
    std::optional<QString> extractedYear;
    std::int64_t streamId = 0;
    QStringList tags;
    std::optional<int> translationIndex;
    bool operator==(const AltSourceMatch &) const = default;
};

QList<AltSourceMatch> _matchAlternativeMovieSourcesCompute(const AltSourcesMatchInput &input);
std::optional<int> _pickTranslationIndexForStream(const QString &candidateKey,
    const std::optional<QString> &candidateYear, const QList<AltSourceTranslation> &translations,
    const std::optional<QString> &filmYear);
// The first of the sorted audio language codes of the name and extension, without a country.
std::optional<SourceFlag> _sourceFlagFromStreamName(const QString &name, const std::optional<QString> &extension);

using AlternativeSourcesProvider = CatalogViewProvider<QList<AlternativeSource>>;

// One per (title, TMDB id), kept for the scope's life; follows the raw list, the index and the
// open playlist. The copies are the open catalog's: a title of another playlist has none.
AlternativeSourcesProvider *alternativeMovieSourcesProvider(
    Scope &scope, const TitleIdentity &title, std::optional<std::int64_t> tmdbId);

} // namespace orvanel
