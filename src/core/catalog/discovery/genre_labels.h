#pragma once

// Genre texts as providers write them ("Action & Adventure / Comédie", "VOD | FR | 4K") turned
// into clean, de-duplicated labels. The movie, series and home rails each drop their own noise
// words but share the cleaning; results are memoised per thread and per word list.

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace orvanel {

// Noise words in lower case; the object must live as long as the process (it keys the memo).
struct GenreNoiseWords {
    QSet<QString> words;
};

// One piece cleaned: "&" spelled out, brackets and dashes gone, noise words dropped, words
// capitalised; none when nothing meaningful is left.
std::optional<QString> cleanGenreLabelWith(const QString &piece, const GenreNoiseWords &noise);
// The labels of a whole text, split at "," "/" "|" ";", first of equivalent labels kept.
QStringList genreLabelsWith(const QString &text, const GenreNoiseWords &noise);

} // namespace orvanel
