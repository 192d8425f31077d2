#pragma once

// Finds, for a title the assistant suggested, the catalog movie or series it names. Pure
// functions: the search worker supplies the candidates, these decide which one (if any) it is.

#include "core/backend/ai/ai_suggestion_models.h"
#include "core/models/movie.h"
#include "core/models/series.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace orvanel {

struct AiMovieHit {
    Movie movie;
};

struct AiSeriesHit {
    Series series;
};

// One catalog title found for a suggestion.
using AiSearchHit = std::variant<AiMovieHit, AiSeriesHit>;

struct AiCrossingResult {
    // In suggestion order, one per catalog title.
    QList<AiSearchHit> hits;
    // How many of the hits came from the assistant's own suggestions (not the recent completion).
    int keptFromModel = 0;
};

// Comparison keys of the suggestion's title, then of its original title: empty and repeated keys
// left out, so zero to two keys.
QStringList aiSuggestionLookupKeys(const AiSuggestion &suggestion);

// The key without blanks and with accented letters folded to their base, walked by code point.
QString aiLooseTitleKey(const QString &key);

// Index of the accepted candidate among `candidateLabels` (in the search's ranking), or none. An
// exact key wins at once; otherwise the first loose match, else the first whole-words match, else
// the first instalment match (the last two only for labels carrying the suggested year).
// Candidates tagged only in languages outside `preferredLanguages` are never accepted.
std::optional<qsizetype> matchAiSuggestion(
    const AiSuggestion &suggestion, const QStringList &candidateLabels, const QStringList &preferredLanguages);
std::optional<Movie> matchAiSuggestion(
    const AiSuggestion &suggestion, const QList<Movie> &candidates, const QStringList &preferredLanguages);
std::optional<Series> matchAiSuggestion(
    const AiSuggestion &suggestion, const QList<Series> &candidates, const QStringList &preferredLanguages);

// The hits of `hitsBySuggestion` (keyed by suggestion index) in suggestion order, keeping only the
// first hit of each catalog movie and of each catalog series. Hits at an index below
// `modelSuggestionCount` count as kept from the model.
AiCrossingResult orderedAiSearchHits(
    qsizetype suggestionCount, const QMap<qsizetype, AiSearchHit> &hitsBySuggestion, qsizetype modelSuggestionCount);

} // namespace orvanel
