#pragma once

// Provider titles carry noise around the film's name: language prefixes ("FR | "), quality and
// codec words, bracketed tags, years in several shapes, backup markers and alternative titles
// separated by pipes. These pure functions turn a raw title into a clean title, a year and the
// removed tags, and build comparison keys and search texts on top of it. They are thread-safe
// (the patterns are compiled once and shared read-only).

#include "core/utils/ecma_regex.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvanel {

struct NormalizedTitle {
    // Cleaned title; empty when nothing but tags, quality or language words was left.
    QString title;
    // Release year found in the title (four digits).
    std::optional<QString> year;
    // Tags removed from the title, upper case, in the order found.
    QStringList tags;

    bool operator==(const NormalizedTitle &) const = default;
};

struct EpisodeTitleParts {
    QString title;
    std::optional<int> episode;
    std::optional<int> season;

    bool operator==(const EpisodeTitleParts &) const = default;
};

NormalizedTitle normalizeVodTitle(const QString &rawTitle);

// Lower-cased key: runs of anything but a-z, 0-9 and the French accented letters become one space.
QString normalizeForComparison(const QString &text);

// Expects comparison keys. Equal keys are always the same film; different known years never are.
bool titlesRepresentSameFilm(
    const QString &keyA, const QString &keyB, const std::optional<QString> &yearA, const std::optional<QString> &yearB);

// The cleaned title, or the trimmed raw title when cleaning leaves nothing.
QString titleForTmdbSearch(const QString &rawTitle);

// Splits "Show S02E05 - The Trip" into ("The Trip", episode 5, season 2).
EpisodeTitleParts parseIptvEpisodeTitleParts(const QString &episodeTitle, const QString &seriesName);

// Every pattern of the normaliser, for the test that checks they all compile.
QList<NamedPattern> titleNormalizerPatterns();

} // namespace orvanel
