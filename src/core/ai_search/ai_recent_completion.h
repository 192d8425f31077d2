#pragma once

// Completes the assistant's titles with the most popular TMDB releases of the year a prompt asks
// for ("recent comedies"), of the wanted kinds and genre.

#include "core/ai_search/ai_prompt_recency.h"
#include "core/api/tmdb/tmdb_records.h"
#include "core/backend/ai/ai_suggestion_models.h"

#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class TmdbService;

// The TMDB calls the completion uses; tests pass fakes.
struct AiRecentReleaseSearch {
    std::function<QCoro::Task<QList<TmdbMovie>>(std::optional<std::int64_t> genreId, int year)> discoverMovies;
    std::function<QCoro::Task<QList<TmdbShow>>(std::optional<std::int64_t> genreId, int year)> discoverShows;
    std::function<QCoro::Task<QMap<std::int64_t, QString>>()> movieGenres;
    std::function<QCoro::Task<QMap<std::int64_t, QString>>()> showGenres;

    static AiRecentReleaseSearch over(std::shared_ptr<const TmdbService> service);
};

class AiRecentCompletion {
public:
    explicit AiRecentCompletion(AiRecentReleaseSearch search);

    // Movies, then series, in TMDB's order; empty when any part fails. Never throws.
    QCoro::Task<QList<AiSuggestion>> releases(AiPromptRecency intent);

    // The service and its two genre lists (internal).
    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace orvanel
