#pragma once

// Which movie records of one catalog are copies of the same film. Each movie gets an identity
// (TMDB id, comparison title, aliases in parentheses, year, sequel numbers); the grouping walks
// the catalog once and puts each movie into the first pending group holding a compatible
// identity, found only through a shared TMDB id or a shared bucket key. Groups are never merged
// afterwards, so membership depends on the input order (the same input always gives the same
// groups). The series grouping reuses the identity record and most of the rules.

#include "core/models/movie.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace orvanel {

// Identity of one movie or series, built once per grouping call. Sets are held as sorted lists
// without duplicates; ordered sets keep their insertion order.
struct MovieIdentity {
    std::optional<std::int64_t> tmdbId; // only ids of at least 1
    QString comparisonTitle;
    QString relaxedKey;
    std::optional<QString> year; // four digits
    QStringList matchKeys; // ordered set
    QStringList bucketKeys; // ordered set
    QStringList contentTokens; // set
    QStringList criticalOrdinals; // set
    QList<QStringList> keyOrdinals; // per match key, same positions; empty for series

    bool operator==(const MovieIdentity &) const = default;
};

// Word vocabulary shared with the series grouping.
bool _isMovieStopWord(const QString &word);
// Longer than one character and not a stop word.
bool _isSignificantMovieWord(const QString &word);
// "1er" -> "1", "3rd" -> "3", "02" -> "02", "iv" -> "4", "second" -> "2"; none otherwise.
std::optional<QString> _ordinalValue(const QString &word);
// "part", "chapter", "episode", "volume" or none.
std::optional<QString> _canonicalOrdinalMarker(const QString &word);
bool _isOrdinalSuffixToken(const QString &word);

std::optional<QString> _year4(const std::optional<QString> &text);
bool _movieYearsCompatible(const std::optional<QString> &a, const std::optional<QString> &b);

// Sorted set such as {"part:2", "tail:3"}.
QStringList _criticalMovieOrdinals(const QString &comparisonText);
QStringList _significantMovieOrdinals(const QString &matchKey);
QString _relaxedMovieTitleKey(const QString &comparisonTitle);
QString _movieKeyWithoutTrailingOne(const QString &key);

// The word, its ordinal value, and the word without an elided "d"/"l" article.
QStringList _movieTokenVariants(const QString &word);
QStringList _movieSignificantTokensForKey(const QString &key);
QStringList _movieMatchKeys(const QString &rawName, const QString &strippedName, const QString &comparisonTitle,
    const QString &relaxedKey, const QStringList &aliases);
QStringList _movieBucketKeys(const QStringList &matchKeys);
QStringList _movieContentTokens(const QStringList &matchKeys);

bool _isMovieAliasParenthetical(const QString &text);
QStringList _movieParentheticalAliases(const QString &rawName);
QString _movieTitleWithoutAliasParentheticals(const QString &rawName);

MovieIdentity _movieIdentity(const Movie &movie);

// What a title's name alone gives besides its identity: the normaliser's tags of the raw name
// (for the variant signals) and the year found in the name.
struct NameDerived {
    QStringList rawNameTags;
    std::optional<QString> nameYear;
};
MovieIdentity _movieIdentity(const Movie &movie, NameDerived *nameDerived);

// The steps movie and series identities share: aliases split off, the stripped name normalised,
// its comparison title and relaxed key, and the match keys.
struct TitleIdentityParts {
    QString comparisonTitle;
    QString relaxedKey;
    std::optional<QString> normalizedYear;
    QStringList matchKeys;
    QStringList rawNameTags; // tags of normalizeVodTitle of the raw name
};
TitleIdentityParts _titleIdentityParts(const QString &rawName, bool (*isAlias)(const QString &));

bool _criticalMovieOrdinalsCompatible(const MovieIdentity &a, const MovieIdentity &b);
bool _canIgnoreSoloTailOneOrdinal(const MovieIdentity &a, const MovieIdentity &b);
bool _movieContentTokensCompatible(const QStringList &x, const QStringList &y);
// `a` is the identity already in a group, `b` the new one.
bool _movieIdentitiesCompatible(const MovieIdentity &a, const MovieIdentity &b);

// The grouping loop shared by movies and series: member positions of each group, in input
// order, groups in creation order.
using IdentityCompatibility = bool (*)(const MovieIdentity &grouped, const MovieIdentity &incoming);
QList<QList<qsizetype>> _groupIdentities(const QList<MovieIdentity> &identities, IdentityCompatibility compatible);

// A TMDB id that can name a title (1 or more), or none.
std::optional<std::int64_t> _validTmdbId(const std::optional<std::int64_t> &id);

// Identities of `count` titles, built once per distinct name: a repeated name copies the first
// one's identity and takes only its own fields (`ownFieldsAt`). Fills `rawNameTags` when given.
QList<MovieIdentity> _identitiesOncePerName(qsizetype count, const std::function<const QString &(qsizetype)> &nameAt,
    const std::function<MovieIdentity(qsizetype, NameDerived *)> &identityAt,
    const std::function<void(qsizetype, const NameDerived &, MovieIdentity &)> &ownFieldsAt,
    QList<QStringList> *rawNameTags);

// A raw name without the parentheses whose inner text passes `isAlias` (each replaced by one
// space), and those inner texts, trimmed, in order. Shared by the movie and series forms.
struct AliasParentheticals {
    QString strippedName;
    QStringList aliases;
};
AliasParentheticals _splitAliasParentheticals(const QString &rawName, bool (*isAlias)(const QString &));

// Which movies belong together (canonicalMovieGroups in canonical_groups.h orders and completes
// them).
// `rawNameTags`, when given, receives each movie's name tags (see NameDerived). Providers file
// one copy in several categories under the same name: an identity is built once per distinct
// name, and a repeated name only takes its own TMDB id and year.
QList<QList<qsizetype>> _movieGroupPartition(const QList<Movie> &movies, QList<QStringList> *rawNameTags = nullptr);

} // namespace orvanel
