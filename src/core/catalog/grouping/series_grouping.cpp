/*
 * Turns each series into an identity and splits a catalog into groups of copies.
 * _seriesGroupPartition drives it: identities are built once per distinct name, then passed to the
 * shared grouping loop with _seriesIdentitiesCompatible as the test. The match keys feed both the
 * bucket keys, through which candidate groups are found, and the folded content tokens, which are
 * the last thing compared. The compatibility test runs from the strongest evidence to the weakest,
 * so the order of its steps is part of the rule.
 */
#include "core/catalog/grouping/series_grouping.h"

#include "core/catalog/title_normalizer.h"
#include "core/utils/text.h"

#include <QHash>

#include <algorithm>

namespace orvanel {

namespace {

// "[a-zàâäéèêëïîôùûüÿçœæ]"
bool isSeriesLetter(QChar c)
{
    // Lowercase letters only, so a word has to be normalised before it is tested here.
    static const QString accented = QStringLiteral("àâäéèêëïîôùûüÿçœæ");
    return (c.unicode() >= u'a' && c.unicode() <= u'z') || accented.contains(c);
}

// "^\d+$"
bool isDigitsOnly(const QString &word)
{
    // std::all_of is true for an empty range, so without the first check an empty word would count
    // as a number.
    return !word.isEmpty() && std::all_of(word.begin(), word.end(), [](QChar c) { return isAsciiDigit(c); });
}

void addOnce(QStringList &orderedSet, const QString &value)
{
    if (!orderedSet.contains(value))
        orderedSet.append(value);
}

} // namespace

// Replaces the lowercase accented letters of the table and leaves every other character as it is,
// including uppercase accented ones. The result can be longer than the input: "cœur" becomes
// "coeur".
QString _foldDiacritics(const QString &text)
{
    static const QHash<QChar, QString> folding = [] {
        QHash<QChar, QString> out;
        const std::pair<const char16_t *, const char *> rows[] = {{u"àâä", "a"}, {u"éèêë", "e"}, {u"ïî", "i"},
            {u"ô", "o"}, {u"ùûü", "u"}, {u"ÿ", "y"}, {u"ç", "c"}, {u"œ", "oe"}, {u"æ", "ae"}};
        for (const auto &[letters, folded] : rows) {
            for (const char16_t *c = letters; *c; ++c)
                out.insert(QChar(*c), QString::fromLatin1(folded));
        }
        return out;
    }();
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            out.append(c);
            continue;
        }
        const auto it = folding.constFind(c);
        if (it == folding.constEnd())
            out.append(c);
        else
            out.append(*it);
    }
    return out;
}

// Narrows the movie rule: at least one letter must remain after normalisation, so a parenthesis
// holding just a number stays in the title instead of becoming an alias.
bool _isSeriesAliasParenthetical(const QString &text)
{
    if (!_isMovieAliasParenthetical(text))
        return false;
    const QStringList words = normalizeForComparison(text).split(u' ');
    return std::any_of(words.begin(), words.end(),
        [](const QString &word) { return std::any_of(word.begin(), word.end(), isSeriesLetter); });
}

QStringList _seriesParentheticalAliases(const QString &rawName)
{
    return _splitAliasParentheticals(rawName, _isSeriesAliasParenthetical).aliases;
}

QString _seriesTitleWithoutAliasParentheticals(const QString &rawName)
{
    return _splitAliasParentheticals(rawName, _isSeriesAliasParenthetical).strippedName;
}

QStringList _seriesMatchKeys(const QString &rawName, const QString &strippedName, const QString &comparisonTitle,
    const QString &relaxedKey, const QStringList &aliases)
{
    // The movie steps; only the aliases differ, and the caller passes the series ones.
    return _movieMatchKeys(rawName, strippedName, comparisonTitle, relaxedKey, aliases);
}

// Each match key gives a three-token and a two-token prefix, so a longer and a shorter form of a
// title can still meet in the two-token bucket. Tokens alpha, beta, gamma, delta give "alpha beta
// gamma" and "alpha beta"; with exactly two tokens both prefixes are equal and addOnce keeps one.
// A key without significant tokens serves whole, and an empty key gives nothing.
QStringList _seriesBucketKeys(const QStringList &matchKeys)
{
    QStringList out;
    for (const QString &key : matchKeys) {
        const QStringList tokens = _movieSignificantTokensForKey(key);
        if (tokens.isEmpty()) {
            if (!key.isEmpty())
                addOnce(out, key);
        } else if (tokens.size() == 1) {
            addOnce(out, tokens.front());
        } else {
            addOnce(out, tokens.mid(0, 3).join(u' '));
            addOnce(out, tokens.mid(0, 2).join(u' '));
        }
    }
    return out;
}

QStringList _seriesContentTokens(const QStringList &matchKeys)
{
    QStringList out;
    for (const QString &key : matchKeys) {
        for (const QString &word : key.split(u' ', Qt::SkipEmptyParts)) {
            // Significance is judged on the word as written and folding comes after, so "été" and
            // "ete" end up as the same token.
            if (_isSignificantMovieWord(word))
                out.append(_foldDiacritics(word));
        }
    }
    // _seriesContentTokensCompatible relies on this order for its binary search and on the absence
    // of duplicates for its counts.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// True when the sets of all-digit words differ or the leading single letters differ, including
// when just one title has such a letter. Digit words are compared as text, so "2" and "02" differ,
// while their order and repetition do not matter.
bool _seriesFuzzyShortTokensVetoed(const QString &comparisonTitleA, const QString &comparisonTitleB)
{
    const auto digitTokens = [](const QStringList &words) {
        QStringList out;
        for (const QString &word : words) {
            if (isDigitsOnly(word))
                out.append(word);
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    };
    const auto leadingSingleLetter = [](const QStringList &words) -> std::optional<QString> {
        if (words.isEmpty() || words.front().size() != 1 || isAsciiDigit(words.front().front()))
            return std::nullopt;
        return words.front();
    };
    const QStringList a = comparisonTitleA.split(u' ', Qt::SkipEmptyParts);
    const QStringList b = comparisonTitleB.split(u' ', Qt::SkipEmptyParts);
    return !(digitTokens(a) == digitTokens(b) && leadingSingleLetter(a) == leadingSingleLetter(b));
}

bool _seriesContentTokensCompatible(const QStringList &x, const QStringList &y)
{
    if (x.size() < 3 || y.size() < 3)
        return false;
    qsizetype common = 0;
    for (const QString &token : x) {
        if (std::binary_search(y.begin(), y.end(), token))
            ++common;
    }
    if (common < 3)
        return false;
    // Shared tokens divided by distinct tokens of both sides. Sets of 5 and 6 sharing 5 give 5/6 =
    // 0.83 and pass; sets of 4 and 5 sharing 4 give 0.80 and fail. With three or four shared
    // tokens the sets must therefore be identical.
    return static_cast<double>(common) / static_cast<double>(x.size() + y.size() - common) >= 0.82;
}

namespace {

std::optional<QString> seriesYear(const std::optional<QString> &nameYear, const Series &series)
{
    // The year in the name wins over the provider's field, which is read only when the name has
    // none.
    return _year4(nameYear ? nameYear : series.year);
}

} // namespace

MovieIdentity _seriesIdentity(const Series &series)
{
    return _seriesIdentity(series, nullptr);
}

MovieIdentity _seriesIdentity(const Series &series, NameDerived *nameDerived)
{
    MovieIdentity id;
    id.tmdbId = _validTmdbId(series.tmdbId);
    TitleIdentityParts parts = _titleIdentityParts(series.name, _isSeriesAliasParenthetical);
    id.comparisonTitle = std::move(parts.comparisonTitle);
    id.relaxedKey = std::move(parts.relaxedKey);
    id.year = seriesYear(parts.normalizedYear, series);
    id.matchKeys = std::move(parts.matchKeys);
    // Bucket keys and content tokens read id.matchKeys, so both must follow the move above.
    id.bucketKeys = _seriesBucketKeys(id.matchKeys);
    id.contentTokens = _seriesContentTokens(id.matchKeys);
    id.criticalOrdinals = _criticalMovieOrdinals(id.comparisonTitle);
    // Moves out of parts, so it has to stay after seriesYear has read normalizedYear.
    if (nameDerived)
        *nameDerived = NameDerived {std::move(parts.rawNameTags), std::move(parts.normalizedYear)};
    return id;
}

bool _seriesIdentitiesCompatible(const MovieIdentity &a, const MovieIdentity &b)
{
    // Two known ids settle the matter either way; years and titles are then not looked at.
    if (a.tmdbId && b.tmdbId)
        return *a.tmdbId == *b.tmdbId;
    if (!_movieYearsCompatible(a.year, b.year))
        return false;
    // Must precede the equality test, or two titles that both clean to nothing would be joined.
    if (a.comparisonTitle.isEmpty() || b.comparisonTitle.isEmpty())
        return false;
    if (a.comparisonTitle == b.comparisonTitle)
        return true;
    if (!a.relaxedKey.isEmpty() && a.relaxedKey == b.relaxedKey)
        return true;
    if (std::any_of(
            a.matchKeys.begin(), a.matchKeys.end(), [&](const QString &key) { return b.matchKeys.contains(key); }))
        return true;
    // Comes after the exact steps, so titles sharing a match key join even if their ordinals
    // differ. From here on, differing sequel numbers refuse the pair unless the solo-tail
    // exception applies.
    if (!_criticalMovieOrdinalsCompatible(a, b) && !_canIgnoreSoloTailOneOrdinal(a, b))
        return false;
    // The veto stops only the fuzzy steps below.
    if (_seriesFuzzyShortTokensVetoed(a.comparisonTitle, b.comparisonTitle))
        return false;
    for (const QString &keyA : a.matchKeys) {
        for (const QString &keyB : b.matchKeys) {
            if (titlesRepresentSameFilm(keyA, keyB, a.year, b.year))
                return true;
        }
    }
    return _seriesContentTokensCompatible(a.contentTokens, b.contentTokens);
}

QList<QList<qsizetype>> _seriesGroupPartition(const QList<Series> &series, QList<QStringList> *rawNameTags)
{
    // The explicit reference return type matters: without it the lambda would return a copy, and
    // the std::function would hand out a reference to a dead temporary.
    const QList<MovieIdentity> identities = _identitiesOncePerName(
        series.size(), [&](qsizetype i) -> const QString & { return series[i].name; },
        [&](qsizetype i, NameDerived *derived) { return _seriesIdentity(series[i], derived); },
        [&](qsizetype i, const NameDerived &derived, MovieIdentity &id) {
            // The copied identity still carries the id and year of the first series with this
            // name, so both are replaced. The year follows the same rule as in _seriesIdentity.
            id.tmdbId = _validTmdbId(series[i].tmdbId);
            id.year = seriesYear(derived.nameYear, series[i]);
        },
        rawNameTags);
    return _groupIdentities(identities, _seriesIdentitiesCompatible);
}

} // namespace orvanel
