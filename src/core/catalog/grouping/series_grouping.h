#pragma once

// Which series records of one catalog are copies of the same series. The movie rules apply with
// these differences: no release-date year, aliases must hold a letter, wider bucket keys, folded
// content tokens compared by Jaccard index, no per-key ordinal filter, and a veto on differing
// number words or a leading single letter before the fuzzy steps (Room 104 is not Room 222).

#include "core/catalog/grouping/movie_grouping.h"
#include "core/models/series.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace orvanel {

QString _foldDiacritics(const QString &text);

bool _isSeriesAliasParenthetical(const QString &text);
QStringList _seriesParentheticalAliases(const QString &rawName);
QString _seriesTitleWithoutAliasParentheticals(const QString &rawName);

QStringList _seriesMatchKeys(const QString &rawName, const QString &strippedName, const QString &comparisonTitle,
    const QString &relaxedKey, const QStringList &aliases);
QStringList _seriesBucketKeys(const QStringList &matchKeys);
QStringList _seriesContentTokens(const QStringList &matchKeys);

bool _seriesFuzzyShortTokensVetoed(const QString &comparisonTitleA, const QString &comparisonTitleB);
bool _seriesContentTokensCompatible(const QStringList &x, const QStringList &y);

MovieIdentity _seriesIdentity(const Series &series);
MovieIdentity _seriesIdentity(const Series &series, NameDerived *nameDerived);
// `a` is the identity already in a group, `b` the new one.
bool _seriesIdentitiesCompatible(const MovieIdentity &a, const MovieIdentity &b);

// Which series belong together (canonicalSeriesGroups in canonical_groups.h orders and
// completes them); an identity is built once per distinct name, as for movies.
QList<QList<qsizetype>> _seriesGroupPartition(const QList<Series> &series, QList<QStringList> *rawNameTags = nullptr);

} // namespace orvanel
