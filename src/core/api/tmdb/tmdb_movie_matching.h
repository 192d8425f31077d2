#pragma once

// The pure half of the scored movie search: provider titles carry saga codes, aliases in
// parentheses, years and a trailing "1" that the provider added. These functions turn such a
// title into at most six search queries and score TMDB results against a query.

#include "core/api/tmdb/tmdb_records.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace orvanel::tmdb_match {

// Runs of ()[]{} then of :;,_ then of white space become one space; trimmed.
QString _cleanSearchQuery(const QString &text);
// The Latin folding table over each UTF-16 code unit (œ → oe, æ → ae); others unchanged.
QString _foldLatin(const QString &text);
// Lower-cased, folded, every run of characters other than a-z and 0-9 one space, trimmed.
QString _normalizeForMatch(const QString &text);
// Drops a trailing "first" word ("1", "I", "one", "premier", ...) the provider added.
QString _withoutTrailingProviderOne(const QString &text, bool yearKnown);
QString _withoutParentheticals(const QString &text);
// The inner texts of the parenthesised groups, trimmed, without empty ones and bare years.
QStringList _parentheticalAliases(const QString &text);
// "AB1 Some Long Title" → "Some Long Title" (three words at least).
QString _withoutLeadingSagaCode(const QString &text);
// The first "19xx" or "20xx" anywhere in the text.
std::optional<int> _extractYear(const std::optional<QString> &text);
// At most six queries, deduplicated by their match form.
QStringList _movieSearchQueries(const QString &searchTitle, bool yearKnown);
double _scoreNormalizedTitle(const QString &title, const QString &query);
double _scoreMovieMatch(const TmdbMovie &movie, const QString &matchQuery, std::optional<int> year);
// Same primary language subtag ("fr-FR" and "fr_CA").
bool _sameLanguage(const QString &a, const QString &b);

} // namespace orvanel::tmdb_match
