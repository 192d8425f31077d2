#pragma once

// Reads from a free-text prompt whether it asks for new titles ("recent comedies", "series of
// this year"): the year, the kinds and the genre family the recent-release completion looks for.

#include <QSet>
#include <QString>

#include <optional>

namespace orvanel {

struct AiPromptRecency {
    int year = 0;
    // Discovery genre family, e.g. "comedy" or "science_fiction".
    std::optional<QString> genreFamilyKey;
    // Loose key of every word of the prompt.
    QSet<QString> words;
    // At least one of the two holds.
    bool wantsMovies = true;
    bool wantsSeries = true;

    bool operator==(const AiPromptRecency &) const = default;
};

// None when the prompt asks for nothing recent. `currentYear` is the local year now: only years
// within one of it count, the latest of them wins.
std::optional<AiPromptRecency> readRecencyIntent(const QString &prompt, int currentYear);

// TMDB genre ids of a genre family; none where TMDB has no such genre for the kind.
std::optional<int> tmdbMovieGenreId(const std::optional<QString> &familyKey);
std::optional<int> tmdbSeriesGenreId(const std::optional<QString> &familyKey);

} // namespace orvanel
