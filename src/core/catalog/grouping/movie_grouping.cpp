/*
 * Partitions a list of movies into groups of indexes that denote the same film. Each name is
 * parsed once into an identity holding its titles, match keys, part numbers, year and content
 * tokens, while the TMDB id and the fallback year come from each movie's own fields. Identities
 * are compared only with groups that share a bucket key or a TMDB id, which avoids testing every
 * pair. The comparison runs from certain evidence to fuzzy evidence, and part numbers and years
 * keep sequels and remakes apart. Words are expected in the form normalizeForComparison produces,
 * since the tables and patterns hold lower-case text.
 */
#include "core/catalog/grouping/movie_grouping.h"

#include "core/catalog/title_normalizer.h"
#include "core/utils/ecma_regex.h"
#include "core/utils/text.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace orvanel {

namespace {

// Only inner texts of parentheses go through this one, so it stays out of the per-movie path.
const QRegularExpression &_orderedSectionMarker()
{
    // Needs digits after the marker: "part 2" matches, "part two" does not.
    static const QRegularExpression re
        = ecmaRegex(u"\\b(part|partie|chapter|chapitre|episode|ep|vol|volume)\\s+\\d+\\b");
    return re;
}

// The word-level patterns (`_ordinalNumeric`, `_fourDigitYear`, `_alnumToken`, the year inside
// `_year4`, `_movieParenPattern`) run on every word of every title of a catalog; they are
// matched by hand below, with exactly the regular expressions' semantics (ASCII `\d`).

// "^(\d{1,2})(?:er|ere|ère|re|eme|ème|e|st|nd|rd|th)?$": the digit group, or none.
std::optional<QString> ordinalNumeric(const QString &word)
{
    // "2nd" and "2" both give "2". Three or more digits are refused, so "300" or a year such as
    // "1999" is no ordinal.
    qsizetype digits = 0;
    while (digits < word.size() && isAsciiDigit(word[digits]))
        ++digits;
    if (digits == 0 || digits > 2)
        return std::nullopt;
    static const QSet<QString> suffixes {QStringLiteral("er"), QStringLiteral("ere"), QStringLiteral("ère"),
        QStringLiteral("re"), QStringLiteral("eme"), QStringLiteral("ème"), QStringLiteral("e"), QStringLiteral("st"),
        QStringLiteral("nd"), QStringLiteral("rd"), QStringLiteral("th")};
    if (digits < word.size() && !suffixes.contains(word.mid(digits)))
        return std::nullopt;
    return word.left(digits);
}

// "^(19|20)\d{2}$"
bool isFourDigitYear(const QString &text)
{
    return text.size() == 4 && ((text[0] == u'1' && text[1] == u'9') || (text[0] == u'2' && text[1] == u'0'))
        && isAsciiDigit(text[2]) && isAsciiDigit(text[3]);
}

// "^[a-z0-9]+$"
bool isAlnumToken(const QString &word)
{
    // Needed because all_of returns true for an empty range.
    if (word.isEmpty())
        return false;
    return std::all_of(word.begin(), word.end(),
        [](QChar c) { return (c.unicode() >= u'a' && c.unicode() <= u'z') || isAsciiDigit(c); });
}

QStringList words(const QString &text)
{
    return text.split(u' ', Qt::SkipEmptyParts);
}

void addOnce(QStringList &orderedSet, const QString &value)
{
    if (!orderedSet.contains(value))
        orderedSet.append(value);
}

// std::unique drops only adjacent duplicates, so the sort must come first. The sorted result also
// lets lists be compared with == and walked by sortedIntersectionSize.
void sortUnique(QStringList &list)
{
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
}

// The marker after the number at `index`: suffix words ("er", "e", ...) are passed over.
std::optional<QString> nextOrdinalMarker(const QStringList &list, qsizetype index)
{
    // Looks at most two words ahead: in "2 eme partie" the search from "2" passes over "eme" and
    // finds "part". Any other word in between ends it.
    for (qsizetype j = index + 1; j <= index + 2 && j < list.size(); ++j) {
        if (auto marker = _canonicalOrdinalMarker(list[j]))
            return marker;
        if (!_isOrdinalSuffixToken(list[j]))
            return std::nullopt;
    }
    return std::nullopt;
}

// Tells whether an unmarked number in the middle of a title may be dropped. In "saga 2 the lost
// city" the 2 qualifies: one significant word stands before it and two, "lost" and "city", after
// it.
bool isLooseSagaNumber(const QStringList &list, qsizetype index)
{
    // A number in first position or among the last two words is kept; at least two words must
    // follow.
    if (index <= 0 || index >= list.size() - 2)
        return false;
    // A number that belongs to a marker, as in "part 2" or "2 eme partie", identifies the
    // instalment and must stay.
    if (_canonicalOrdinalMarker(list[index - 1]))
        return false;
    if (nextOrdinalMarker(list, index))
        return false;
    const auto significant = [&](qsizetype from, qsizetype to) {
        return std::count_if(list.begin() + from, list.begin() + to, _isSignificantMovieWord);
    };
    return significant(0, index) >= 1 && significant(index + 1, list.size()) >= 2;
}

// Merge walk that counts each common value once; both lists must be sorted and free of duplicates,
// as sortUnique leaves them.
qsizetype sortedIntersectionSize(const QStringList &x, const QStringList &y)
{
    qsizetype common = 0;
    auto a = x.begin();
    auto b = y.begin();
    while (a != x.end() && b != y.end()) {
        if (*a < *b) {
            ++a;
        } else if (*b < *a) {
            ++b;
        } else {
            ++common;
            ++a;
            ++b;
        }
    }
    return common;
}

bool sharesAny(const QStringList &x, const QStringList &y)
{
    return std::any_of(x.begin(), x.end(), [&](const QString &key) { return y.contains(key); });
}

bool isSoloTailOne(const MovieIdentity &identity)
{
    return identity.criticalOrdinals.size() == 1 && identity.criticalOrdinals.front() == QLatin1String("tail:1");
}

} // namespace

bool _isMovieStopWord(const QString &word)
{
    // The longest stop word has three letters; most words are rejected without hashing.
    if (word.size() > 3)
        return false;
    static const QSet<QString> stopWords = [] {
        QSet<QString> out;
        for (const char *w : {"a", "an", "and", "de", "del", "der", "des", "di", "do", "dos", "du", "el", "en", "et",
                 "il", "la", "las", "le", "les", "los", "of", "o", "os", "the", "un", "una", "une", "und", "y"})
            out.insert(QString::fromLatin1(w));
        return out;
    }();
    return stopWords.contains(word);
}

// Single-character words do not count, so the digit in "harbor 2" yields no token, whereas "ii"
// does.
bool _isSignificantMovieWord(const QString &word)
{
    return word.size() > 1 && !_isMovieStopWord(word);
}

// Reduces different spellings to one decimal text: "2", "2nd", "ii" and "second" all give "2", so
// their ordinals compare equal. Returns nothing for any other word.
std::optional<QString> _ordinalValue(const QString &word)
{
    // Must precede the call to front() below.
    if (word.isEmpty())
        return std::nullopt;
    if (isAsciiDigit(word.front()))
        return ordinalNumeric(word);
    // Roman numerals are made of i, v and x; ordinal words are 5 to 9 letters long. Anything
    // else is rejected before hashing (this runs on every word of every title).
    const bool romanShape = word.size() <= 4
        && std::all_of(word.begin(), word.end(), [](QChar c) { return c == u'i' || c == u'v' || c == u'x'; });
    // A word added to the ordinal table must also pass this filter, by length and first letter, or
    // it will not be looked up.
    if (!romanShape && (word.size() < 5 || word.size() > 9 || !QStringView(u"cdfpqst").contains(word.front())))
        return std::nullopt;
    // Roman numerals first, then ordinal words; the two tables share no word.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> out;
        const char *roman[] = {"i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix", "x"};
        for (int i = 0; i < 10; ++i)
            out.insert(QString::fromLatin1(roman[i]), QString::number(i + 1));
        const std::pair<int, const char *> ordinals[] = {{1, "first"}, {1, "premier"}, {1, "premiere"}, {1, "première"},
            {1, "primera"}, {1, "primero"}, {1, "primeira"}, {1, "primeiro"}, {1, "prima"}, {1, "primo"}, {2, "second"},
            {2, "secondo"}, {2, "seconde"}, {2, "deuxieme"}, {2, "deuxième"}, {2, "segunda"}, {2, "segundo"},
            {3, "third"}, {3, "troisieme"}, {3, "troisième"}, {3, "tercera"}, {3, "tercero"}, {3, "terceira"},
            {3, "terceiro"}, {4, "fourth"}, {4, "quatrieme"}, {4, "quatrième"}, {4, "quarta"}, {4, "quarto"},
            {5, "fifth"}, {5, "cinquieme"}, {5, "cinquième"}, {5, "quinta"}, {5, "quinto"}};
        // The ordinal words contain accented letters, so they are read as UTF-8, unlike the plain
        // ASCII numerals above.
        for (const auto &[value, text] : ordinals)
            out.insert(QString::fromUtf8(text), QString::number(value));
        return out;
    }();
    const auto it = table.constFind(word);
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

// Folds spellings and languages together, so "pt 2", "part 2" and "partie 2" all produce the
// ordinal "part:2".
std::optional<QString> _canonicalOrdinalMarker(const QString &word)
{
    // The limits are the lengths of the shortest keys, "pt" and "ep", and the longest, "chapitre";
    // a longer key needs a wider limit.
    if (word.size() < 2 || word.size() > 8)
        return std::nullopt;
    static const QHash<QString, QString> markers {
        {QStringLiteral("part"), QStringLiteral("part")},
        {QStringLiteral("partie"), QStringLiteral("part")},
        {QStringLiteral("pt"), QStringLiteral("part")},
        {QStringLiteral("chapter"), QStringLiteral("chapter")},
        {QStringLiteral("chapitre"), QStringLiteral("chapter")},
        {QStringLiteral("episode"), QStringLiteral("episode")},
        {QStringLiteral("ep"), QStringLiteral("episode")},
        {QStringLiteral("vol"), QStringLiteral("volume")},
        {QStringLiteral("volume"), QStringLiteral("volume")},
    };
    const auto it = markers.constFind(word);
    if (it == markers.constEnd())
        return std::nullopt;
    return *it;
}

// Covers suffixes standing as separate words after their number. The English st, nd, rd and th are
// accepted only when attached to the digits, in ordinalNumeric.
bool _isOrdinalSuffixToken(const QString &word)
{
    if (word.size() > 3)
        return false;
    static const QSet<QString> suffixes {QStringLiteral("er"), QStringLiteral("ere"), QStringLiteral("ère"),
        QStringLiteral("re"), QStringLiteral("eme"), QStringLiteral("ème"), QStringLiteral("e")};
    return suffixes.contains(word);
}

// Takes the year out of a longer text, so "2014-05-03" gives "2014". No word boundary is required:
// "12019" gives "2019".
std::optional<QString> _year4(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString t = trimUnicode(*text);
    if (t.size() < 4)
        return std::nullopt;
    // First match of "(19|20)\d{2}" anywhere.
    for (qsizetype i = 0; i + 4 <= t.size(); ++i) {
        if (((t[i] == u'1' && t[i + 1] == u'9') || (t[i] == u'2' && t[i + 1] == u'0')) && isAsciiDigit(t[i + 2])
            && isAsciiDigit(t[i + 3]))
            return t.mid(i, 4);
    }
    return std::nullopt;
}

// An unknown year fits any other, so the relation is not transitive: 1999 fits unknown and unknown
// fits 2005, but 1999 does not fit 2005. _groupIdentities therefore checks the years of the whole
// group as well.
bool _movieYearsCompatible(const std::optional<QString> &a, const std::optional<QString> &b)
{
    const auto ya = _year4(a);
    const auto yb = _year4(b);
    return !ya || !yb || *ya == *yb;
}

namespace {

// Collects the numbers that tell instalments apart. "harbor part ii" gives "part:2" and "harbor 2"
// gives "tail:2".
QStringList criticalOrdinalsOfWords(const QStringList &list)
{
    QStringList out;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const auto value = _ordinalValue(list[i]);
        if (!value)
            continue;
        std::optional<QString> marker;
        // A marker directly before the number wins over one after it.
        if (i >= 1)
            marker = _canonicalOrdinalMarker(list[i - 1]);
        if (!marker)
            marker = nextOrdinalMarker(list, i);
        // Without a marker, only a number ending a title of at most four words counts. The 2 in
        // "the long road to 2" is ignored because that title has five.
        if (marker)
            out.append(*marker + u':' + *value);
        else if (i == list.size() - 1 && list.size() <= 4)
            out.append(QStringLiteral("tail:") + *value);
    }
    // The lists are compared with == later, so the order of the numbers in the title must not
    // matter.
    sortUnique(out);
    return out;
}

// Drops loose numbers from long titles: "saga 2 the lost city" becomes "saga the lost city".
// Titles under five words come back unchanged, since there a number is more likely to name the
// sequel.
QString relaxedKeyOfWords(const QString &comparisonTitle, const QStringList &list)
{
    if (list.size() < 5)
        return comparisonTitle;
    QStringList kept;
    kept.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (_ordinalValue(list[i]) && isLooseSagaNumber(list, i))
            continue;
        kept.append(list[i]);
    }
    return kept.join(u' ');
}

} // namespace

QStringList _criticalMovieOrdinals(const QString &comparisonText)
{
    return criticalOrdinalsOfWords(words(comparisonText));
}

// A final 1 or 0 is dropped, so "harbor 1" and "harbor" both end with an empty list, while "harbor
// 2" keeps "tail:2".
QStringList _significantMovieOrdinals(const QString &matchKey)
{
    QStringList out = _criticalMovieOrdinals(matchKey);
    out.removeAll(QStringLiteral("tail:1"));
    out.removeAll(QStringLiteral("tail:0"));
    return out;
}

QString _relaxedMovieTitleKey(const QString &comparisonTitle)
{
    return relaxedKeyOfWords(comparisonTitle, words(comparisonTitle));
}

// Any spelling of one is removed: "harbor 1" and "harbor i" both give "harbor". A key that is only
// "1" becomes empty, which the caller has to check.
QString _movieKeyWithoutTrailingOne(const QString &key)
{
    QStringList list = words(key);
    // An absent ordinal also compares unequal to "1", so such keys return here unchanged.
    if (list.isEmpty() || _ordinalValue(list.last()) != QLatin1String("1"))
        return key;
    list.removeLast();
    return list.join(u' ');
}

namespace {

// Variants are added after the word itself, which always stays: "ii" gives "ii" and "2".
void appendTokenVariants(QStringList &out, const QString &word)
{
    out.append(word);
    if (auto value = _ordinalValue(word))
        out.append(*value);
    // Covers a French article fused to its noun: "laventure" also yields "aventure". Ordinary
    // words are cut too, so "dragon" adds "ragon" beside itself.
    if (word.size() >= 5 && (word.front() == u'd' || word.front() == u'l') && isAlnumToken(word))
        out.append(word.mid(1));
}

} // namespace

QStringList _movieTokenVariants(const QString &word)
{
    QStringList out;
    appendTokenVariants(out, word);
    return out;
}

namespace {

// Tokens keep the order of the title, with variants right after their word; the bucket key depends
// on this because it takes the first three.
QStringList significantTokensOfWords(const QStringList &list)
{
    QStringList out;
    for (const QString &word : list) {
        if (_isSignificantMovieWord(word))
            appendTokenVariants(out, word);
    }
    return out;
}

} // namespace

QStringList _movieSignificantTokensForKey(const QString &key)
{
    return significantTokensOfWords(words(key));
}

namespace {

// Blank titles add nothing. For short titles the relaxed key equals the key, and addOnce discards
// the repeat.
void addNormalizedKey(QStringList &keys, const QString &normalizedTitle)
{
    const QString key = normalizeForComparison(normalizedTitle);
    if (key.isEmpty())
        return;
    addOnce(keys, key);
    const QString relaxed = _relaxedMovieTitleKey(key);
    if (!relaxed.isEmpty())
        addOnce(keys, relaxed);
}

// `raw` is the normalised raw name when an alias was removed from it, else null.
QStringList matchKeysFrom(
    const QString &comparisonTitle, const QString &relaxedKey, const NormalizedTitle *raw, const QStringList &aliases)
{
    // Keys are added from the most to the least direct: stripped title, its relaxed form, then the
    // full raw name and each alias with their relaxed forms. Repeats are dropped at their later
    // position.
    QStringList keys;
    if (!comparisonTitle.isEmpty())
        addOnce(keys, comparisonTitle);
    if (!relaxedKey.isEmpty())
        addOnce(keys, relaxedKey);
    if (!raw)
        return keys;
    addNormalizedKey(keys, raw->title);
    for (const QString &alias : aliases)
        addNormalizedKey(keys, normalizeVodTitle(alias).title);
    return keys;
}

} // namespace

QStringList _movieMatchKeys(const QString &rawName, const QString &strippedName, const QString &comparisonTitle,
    const QString &relaxedKey, const QStringList &aliases)
{
    if (strippedName == rawName)
        return matchKeysFrom(comparisonTitle, relaxedKey, nullptr, aliases);
    const NormalizedTitle raw = normalizeVodTitle(rawName);
    return matchKeysFrom(comparisonTitle, relaxedKey, &raw, aliases);
}

// Builds the name-dependent half of an identity. `isAlias` decides which parenthesised texts are
// other titles: they leave the comparison title but return as match keys, so a copy listed only
// under the alias can still be matched.
TitleIdentityParts _titleIdentityParts(const QString &rawName, bool (*isAlias)(const QString &))
{
    TitleIdentityParts parts;
    const AliasParentheticals split = _splitAliasParentheticals(rawName, isAlias);
    NormalizedTitle normalized = normalizeVodTitle(split.strippedName);
    parts.comparisonTitle = normalizeForComparison(normalized.title);
    parts.relaxedKey = _relaxedMovieTitleKey(parts.comparisonTitle);
    parts.normalizedYear = normalized.year;
    // Without an alias the stripped name is the raw name: one normalisation serves both.
    if (split.strippedName == rawName) {
        parts.matchKeys = matchKeysFrom(parts.comparisonTitle, parts.relaxedKey, nullptr, split.aliases);
        parts.rawNameTags = std::move(normalized.tags);
    } else {
        // The tags come from the full raw name, not the stripped one, so tags found in an alias
        // are kept.
        NormalizedTitle raw = normalizeVodTitle(rawName);
        parts.matchKeys = matchKeysFrom(parts.comparisonTitle, parts.relaxedKey, &raw, split.aliases);
        parts.rawNameTags = std::move(raw.tags);
    }
    return parts;
}

// The key "the lost city of gold" gives the bucket "lost city gold". A key without significant
// words serves whole as its bucket, so such titles can still meet. Movies that share neither a
// bucket nor a TMDB id are not compared.
QStringList _movieBucketKeys(const QStringList &matchKeys)
{
    QStringList out;
    for (const QString &key : matchKeys) {
        const QStringList tokens = _movieSignificantTokensForKey(key);
        const QString bucket = tokens.isEmpty() ? key : tokens.mid(0, 3).join(u' ');
        if (!bucket.isEmpty())
            addOnce(out, bucket);
    }
    return out;
}

QStringList _movieContentTokens(const QStringList &matchKeys)
{
    QStringList out;
    for (const QString &key : matchKeys)
        out.append(_movieSignificantTokensForKey(key));
    sortUnique(out);
    return out;
}

// Accepts "(Port de Nuit)" as another title. Refuses a bare year, a numbered section such as
// "(partie 2)" and a single word such as "(Director)".
bool _isMovieAliasParenthetical(const QString &text)
{
    const QString t = normalizeForComparison(text);
    if (t.isEmpty() || isFourDigitYear(t) || _orderedSectionMarker().match(t).hasMatch())
        return false;
    qsizetype longWords = 0;
    bool significant = false;
    for (const QString &word : words(t)) {
        if (word.size() <= 1)
            continue;
        ++longWords;
        significant = significant || !_isMovieStopWord(word);
    }
    // Two words of more than one character are required, at least one of them not a stop word.
    return longWords >= 2 && significant;
}

AliasParentheticals _splitAliasParentheticals(const QString &rawName, bool (*isAlias)(const QString &))
{
    // "\(([^\)]*)\)": from each "(" to the next ")"; a "(" without a ")" after it ends the search.
    AliasParentheticals out;
    qsizetype from = 0;
    QString stripped;
    bool changed = false;
    for (;;) {
        const qsizetype open = rawName.indexOf(u'(', from);
        if (open < 0)
            break;
        const qsizetype close = rawName.indexOf(u')', open + 1);
        if (close < 0)
            break;
        const QString inner = trimUnicode(QStringView(rawName).mid(open + 1, close - open - 1));
        if (isAlias(inner)) {
            stripped += QStringView(rawName).mid(from, open - from);
            // The space keeps the words on either side of the removed parentheses from running
            // together.
            stripped += u' ';
            out.aliases.append(inner);
            changed = true;
        } else {
            stripped += QStringView(rawName).mid(from, close + 1 - from);
        }
        from = close + 1;
    }
    if (changed) {
        stripped += QStringView(rawName).mid(from);
        out.strippedName = std::move(stripped);
    } else {
        // Without an alias the result equals the raw name exactly; callers compare the two to tell
        // whether anything was removed.
        out.strippedName = rawName;
    }
    return out;
}

QStringList _movieParentheticalAliases(const QString &rawName)
{
    return _splitAliasParentheticals(rawName, _isMovieAliasParenthetical).aliases;
}

QString _movieTitleWithoutAliasParentheticals(const QString &rawName)
{
    return _splitAliasParentheticals(rawName, _isMovieAliasParenthetical).strippedName;
}

namespace {

// An empty `year` text counts as present: the release date is then not consulted.
std::optional<QString> movieYear(const std::optional<QString> &nameYear, const Movie &movie)
{
    // The year written in the name takes precedence over the provider's fields. Only the first
    // source present is read: if it holds no year, the later ones are not tried.
    return _year4(nameYear ? nameYear : movie.year ? movie.year : movie.releaseDate);
}

} // namespace

// Zero and negative ids count as missing, so two movies that both carry 0 are not taken for the
// same film.
std::optional<std::int64_t> _validTmdbId(const std::optional<std::int64_t> &id)
{
    return id && *id >= 1 ? id : std::nullopt;
}

MovieIdentity _movieIdentity(const Movie &movie)
{
    return _movieIdentity(movie, nullptr);
}

// Fills `keyOrdinals` in step with `matchKeys`: entry i belongs to key i, and
// _movieIdentitiesCompatible reads them in pairs. Any change to one list must be made to the
// other.
MovieIdentity _movieIdentity(const Movie &movie, NameDerived *nameDerived)
{
    MovieIdentity id;
    id.tmdbId = _validTmdbId(movie.tmdbId);
    TitleIdentityParts parts = _titleIdentityParts(movie.name, _isMovieAliasParenthetical);
    id.comparisonTitle = std::move(parts.comparisonTitle);
    id.relaxedKey = std::move(parts.relaxedKey);
    id.year = movieYear(parts.normalizedYear, movie);
    id.matchKeys = std::move(parts.matchKeys);
    // _movieBucketKeys and _movieContentTokens, with each key's tokens computed once.
    id.keyOrdinals.reserve(id.matchKeys.size());
    for (const QString &key : std::as_const(id.matchKeys)) {
        const QStringList keyWords = words(key);
        const QStringList tokens = significantTokensOfWords(keyWords);
        const QString bucket = tokens.isEmpty() ? key : tokens.mid(0, 3).join(u' ');
        if (!bucket.isEmpty())
            addOnce(id.bucketKeys, bucket);
        id.contentTokens.append(tokens);
        // The comparison title, when not empty, is one of the keys: its ordinals are computed once.
        QStringList ordinals = criticalOrdinalsOfWords(keyWords);
        // Stored before the removals below, so "tail:1" survives here for
        // _canIgnoreSoloTailOneOrdinal to see.
        if (key == id.comparisonTitle)
            id.criticalOrdinals = ordinals;
        ordinals.removeAll(QStringLiteral("tail:1"));
        ordinals.removeAll(QStringLiteral("tail:0"));
        id.keyOrdinals.append(std::move(ordinals));
    }
    sortUnique(id.contentTokens);
    // Moved out last, because movieYear above still needs the year from the name.
    if (nameDerived)
        *nameDerived = NameDerived {std::move(parts.rawNameTags), std::move(parts.normalizedYear)};
    return id;
}

bool _criticalMovieOrdinalsCompatible(const MovieIdentity &a, const MovieIdentity &b)
{
    return a.criticalOrdinals == b.criticalOrdinals;
}

// Lets "silver harbor 1" match "silver harbor", since a first film is often listed without its
// number. Exactly one side may end in a lone 1; if both do, their ordinals are equal already.
bool _canIgnoreSoloTailOneOrdinal(const MovieIdentity &a, const MovieIdentity &b)
{
    const bool soloA = isSoloTailOne(a);
    const bool soloB = isSoloTailOne(b);
    if (soloA == soloB)
        return false;
    const QString keyA = soloA ? _movieKeyWithoutTrailingOne(a.comparisonTitle) : a.comparisonTitle;
    const QString keyB = soloB ? _movieKeyWithoutTrailingOne(b.comparisonTitle) : b.comparisonTitle;
    if (keyA.isEmpty() || keyA != keyB)
        return false;
    if (a.year && b.year && *a.year != *b.year)
        return false;
    // One known year is enough support. With none, the title must carry two significant words:
    // "silver harbor" passes, "harbor" does not.
    if (a.year || b.year)
        return true;
    const QStringList list = words(keyA);
    return std::count_if(list.begin(), list.end(), _isSignificantMovieWord) >= 2;
}

bool _movieContentTokensCompatible(const QStringList &x, const QStringList &y)
{
    if (x.size() < 3 || y.size() < 3)
        return false;
    const qsizetype common = sortedIntersectionSize(x, y);
    if (common < 3)
        return false;
    // The share is taken of the smaller set: three common tokens out of four give 0.75 and pass,
    // three out of five give 0.6 and fail.
    return static_cast<double>(common) / static_cast<double>(std::min(x.size(), y.size())) >= 0.74;
}

bool _movieIdentitiesCompatible(const MovieIdentity &a, const MovieIdentity &b)
{
    // Two known ids settle the question either way, before years and titles are looked at.
    if (a.tmdbId && b.tmdbId)
        return *a.tmdbId == *b.tmdbId;
    if (!_movieYearsCompatible(a.year, b.year))
        return false;
    if (a.comparisonTitle.isEmpty() || b.comparisonTitle.isEmpty())
        return false;
    if (a.comparisonTitle == b.comparisonTitle)
        return true;
    if (!a.relaxedKey.isEmpty() && a.relaxedKey == b.relaxedKey)
        return true;
    if (sharesAny(a.matchKeys, b.matchKeys))
        return true;
    // From here on the evidence is fuzzy, and single digits are no content tokens, so sequels
    // could look alike. Differing part numbers stop the comparison, except for the lone final 1.
    if (!_criticalMovieOrdinalsCompatible(a, b) && !_canIgnoreSoloTailOneOrdinal(a, b))
        return false;
    for (qsizetype i = 0; i < a.matchKeys.size(); ++i) {
        const QStringList &ordinalsA = a.keyOrdinals.value(i);
        for (qsizetype j = 0; j < b.matchKeys.size(); ++j) {
            const QStringList &ordinalsB = b.keyOrdinals.value(j);
            // Each pair of keys must also agree on its own numbers; a key with a number is not
            // compared with one that has none.
            if ((!ordinalsA.isEmpty() || !ordinalsB.isEmpty()) && ordinalsA != ordinalsB)
                continue;
            if (titlesRepresentSameFilm(a.matchKeys[i], b.matchKeys[j], a.year, b.year))
                return true;
        }
    }
    return _movieContentTokensCompatible(a.contentTokens, b.contentTokens);
}

// Greedy single pass: each identity joins the first acceptable group or opens a new one, and
// groups are never merged afterwards. The result therefore depends on the input order.
QList<QList<qsizetype>> _groupIdentities(const QList<MovieIdentity> &identities, IdentityCompatibility compatible)
{
    struct Draft {
        QList<qsizetype> members;
        QStringList years; // distinct known years of the members
        QStringList bucketKeys; // keys under which byBucket lists this group
    };
    QList<Draft> drafts;
    QHash<std::int64_t, qsizetype> byTmdbId;
    QHash<QString, QList<qsizetype>> byBucket;
    byBucket.reserve(identities.size());
    // seenBy[g] == i + 1 once group g is a candidate of identity i: each group gathered once.
    QList<qsizetype> seenBy;
    QList<qsizetype> candidates;

    for (qsizetype i = 0; i < identities.size(); ++i) {
        const MovieIdentity &incoming = identities[i];
        candidates.clear();
        const auto gather = [&](qsizetype group) {
            if (seenBy[group] != i + 1) {
                seenBy[group] = i + 1;
                candidates.append(group);
            }
        };
        // The group known for this TMDB id is gathered first, so it is tried before those found by
        // title.
        if (incoming.tmdbId) {
            if (const auto it = byTmdbId.constFind(*incoming.tmdbId); it != byTmdbId.constEnd())
                gather(*it);
        }
        for (const QString &key : incoming.bucketKeys) {
            if (const auto it = byBucket.constFind(key); it != byBucket.constEnd()) {
                for (const qsizetype group : *it)
                    gather(group);
            }
        }

        qsizetype chosen = -1;
        for (const qsizetype group : std::as_const(candidates)) {
            const Draft &draft = drafts[group];
            // A group holding another known year is never chosen, whichever member is compatible.
            if (incoming.year && std::any_of(draft.years.begin(), draft.years.end(), [&](const QString &year) {
                    return year != *incoming.year;
                }))
                continue;
            for (const qsizetype member : draft.members) {
                // One compatible member is enough, so a group can hold two members that would not
                // match each other directly.
                if (compatible(identities[member], incoming)) {
                    chosen = group;
                    break;
                }
            }
            if (chosen >= 0)
                break;
        }
        if (chosen < 0) {
            // `seenBy` grows together with `drafts` because gather indexes it by group; 0 marks no
            // identity, since the stored values start at 1.
            chosen = drafts.size();
            drafts.append(Draft {});
            seenBy.append(0);
        }

        // The reference is taken only after the append above, which may move the drafts in memory.
        Draft &draft = drafts[chosen];
        draft.members.append(i);
        // The first known year closes the group to other years, so this list holds at most one
        // entry.
        if (incoming.year)
            addOnce(draft.years, *incoming.year);
        // Replaces an earlier entry, so the id points to the group that took it last. This matters
        // when the previous group was refused because of its year.
        if (incoming.tmdbId)
            byTmdbId.insert(*incoming.tmdbId, chosen);
        // The group becomes reachable through the buckets of all its members, not only the first;
        // the check keeps it from being listed twice under one key.
        for (const QString &key : incoming.bucketKeys) {
            if (!draft.bucketKeys.contains(key)) {
                draft.bucketKeys.append(key);
                byBucket[key].append(chosen);
            }
        }
    }

    QList<QList<qsizetype>> out;
    out.reserve(drafts.size());
    // Drafts were opened in input order, so groups follow their earliest member and the indexes
    // within each group ascend.
    for (Draft &draft : drafts)
        out.append(std::move(draft.members));
    return out;
}

// Parses each distinct name once and copies the result for later items with the same name.
// `ownFieldsAt` must overwrite every identity field that does not depend on the name alone, or the
// item keeps the value of the first one.
QList<MovieIdentity> _identitiesOncePerName(qsizetype count, const std::function<const QString &(qsizetype)> &nameAt,
    const std::function<MovieIdentity(qsizetype, NameDerived *)> &identityAt,
    const std::function<void(qsizetype, const NameDerived &, MovieIdentity &)> &ownFieldsAt,
    QList<QStringList> *rawNameTags)
{
    QList<MovieIdentity> identities;
    identities.reserve(count);
    // Sized in full at the start, so the pointer handed to `identityAt` refers to an existing
    // entry.
    QList<NameDerived> derived(count);
    QHash<QString, qsizetype> firstWithName;
    firstWithName.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const QString &name = nameAt(i);
        const auto first = firstWithName.constFind(name);
        if (first == firstWithName.constEnd()) {
            firstWithName.insert(name, i);
            identities.append(identityAt(i, &derived[i]));
            continue;
        }
        derived[i] = derived[*first];
        MovieIdentity id = identities[*first];
        ownFieldsAt(i, derived[i], id);
        identities.append(std::move(id));
    }
    // The tags are moved out only here, once no later item can copy them. The caller gets one
    // entry per item, in input order.
    if (rawNameTags) {
        rawNameTags->clear();
        rawNameTags->reserve(count);
        for (NameDerived &d : derived)
            rawNameTags->append(std::move(d.rawNameTags));
    }
    return identities;
}

QList<QList<qsizetype>> _movieGroupPartition(const QList<Movie> &movies, QList<QStringList> *rawNameTags)
{
    // The name lambda states its reference return type: without it, it would return a copy and the
    // std::function would hand out a reference to a temporary.
    const QList<MovieIdentity> identities = _identitiesOncePerName(
        movies.size(), [&](qsizetype i) -> const QString & { return movies[i].name; },
        [&](qsizetype i, NameDerived *derived) { return _movieIdentity(movies[i], derived); },
        [&](qsizetype i, const NameDerived &derived, MovieIdentity &id) {
            // Only these two fields depend on more than the name. The year is derived again by the
            // same rule, from the shared name year and this movie's own fields.
            id.tmdbId = _validTmdbId(movies[i].tmdbId);
            id.year = movieYear(derived.nameYear, movies[i]);
        },
        rawNameTags);
    return _groupIdentities(identities, _movieIdentitiesCompatible);
}

} // namespace orvanel
