#pragma once

// Trailer choice by text: the video id test, the language and year helpers, the normalised
// form titles are compared in, the scoring of video-site search results against the wanted
// title, and the scoring of TMDB's video entries. Pure functions shared by the TMDB client's
// video lookup and the video-site search above it.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace orvanel {

struct YoutubeSearchResult {
    QString videoId;
    QString title;

    bool operator==(const YoutubeSearchResult &) const = default;
};

inline constexpr int kYoutubeSearchMaxResults = 12;
inline constexpr int kYoutubeTrailerMinScore = 85;
inline constexpr int kYoutubeInvalidScore = -100000;

// Exactly 11 of A-Z, a-z, 0-9, "_" and "-" once trimmed.
bool isValidYoutubeVideoId(const std::optional<QString> &id);
// "fr-FR" and "FR_ca" give "fr"; a blank tag gives "en".
QString preferredTrailerLanguageCode(const QString &languageTag);
// The first whole-word year from 1900 to 2099.
std::optional<QString> extractYearFromText(const std::optional<QString> &text);
QString normalizedTrailerText(const QString &text);

QString buildYoutubeTrailerSearchQuery(
    const QString &language, const QString &title, const std::optional<QString> &yearText);
int scoreYoutubeSearchResult(const YoutubeSearchResult &result, const QString &language, const QString &title,
    const std::optional<QString> &yearText);
// The first result with the best score, when that reaches 85.
std::optional<YoutubeSearchResult> pickYoutubeSearchTrailer(const QList<YoutubeSearchResult> &results,
    const QString &language, const QString &title, const std::optional<QString> &yearText);

// A TMDB video entry's score, or nothing when it is no YouTube trailer or teaser.
std::optional<int> scoreTmdbTrailerCandidate(const QVariantMap &video, const QString &language);
// The trimmed key of the first best-scored entry.
std::optional<QString> pickTmdbYoutubeTrailerKey(const QVariantList &videos, const QString &language);

namespace trailer_scoring_internal {
bool _containsPhrase(const QString &haystack, const QString &needle);
QStringList _significantTitleWords(const QString &normalizedTitle);
int _youtubeSearchPenalty(const QString &normalizedTitle);
} // namespace trailer_scoring_internal

} // namespace orvanel
