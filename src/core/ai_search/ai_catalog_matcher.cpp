/*
 * Matches titles suggested by a model against the names in a catalog and puts the resulting hits
 * in order. Suggestion and catalog label are reduced to comparison keys by the same normalising
 * steps, then compared in four ways of falling strictness: equal key, equal loose key, whole words
 * within the label, and same franchise with the same number. The last two also need the same year.
 * The film and series overloads reduce their lists to labels and share the one matcher, while
 * orderedAiSearchHits removes repeats afterwards.
 */
#include "core/ai_search/ai_catalog_matcher.h"

#include "core/catalog/grouping/variant_signals.h"
#include "core/catalog/title_normalizer.h"

#include <QSet>

#include <array>
#include <cstdint>

namespace orvanel {

namespace {

// The matcher applies the same two steps to each catalog label; a change to one side alone would
// stop equal titles from meeting.
QString comparisonKey(const QString &title)
{
    return normalizeForComparison(normalizeVodTitle(title).title);
}

// An empty answer means the letter has no folding and the caller keeps it as it is. The result is
// a string because œ and æ become two letters.
QString foldedLetter(char16_t c)
{
    switch (c) {
    case u'à':
    case u'á':
    case u'â':
    case u'ã':
    case u'ä':
        return QStringLiteral("a");
    case u'é':
    case u'è':
    case u'ê':
    case u'ë':
        return QStringLiteral("e");
    case u'ï':
    case u'î':
    case u'í':
    case u'ì':
        return QStringLiteral("i");
    case u'ô':
    case u'ó':
    case u'ò':
    case u'õ':
    case u'ö':
        return QStringLiteral("o");
    case u'ù':
    case u'û':
    case u'ü':
    case u'ú':
        return QStringLiteral("u");
    case u'ÿ':
        return QStringLiteral("y");
    case u'ç':
        return QStringLiteral("c");
    case u'ñ':
        return QStringLiteral("n");
    case u'œ':
        return QStringLiteral("oe");
    case u'æ':
        return QStringLiteral("ae");
    default:
        return {};
    }
}

// True when `needle` (4 characters or more) stands as whole words at its first place in `haystack`.
bool containsAsWords(const QString &haystack, const QString &needle)
{
    if (needle.size() < 4)
        return false;
    const qsizetype at = haystack.indexOf(needle);
    if (at < 0)
        return false;
    const qsizetype end = at + needle.size();
    const bool startsWord = at == 0 || haystack.at(at - 1) == u' ';
    // For "moon", the label "moon base" passes since a space follows the word, while "moonlight"
    // fails on the letter after it.
    const bool endsWord = end == haystack.size() || haystack.at(end) == u' ';
    return startsWord && endsWord;
}

struct Instalment {
    QString franchise;
    int number = 0;
    bool operator==(const Instalment &) const = default;
};

// Reads a word as a decimal number or as a lower-case Roman numeral from i to xx; "xiv" stands at
// position 13 and gives 14. Decimal values are not limited here, the caller does that.
std::optional<int> instalmentNumber(const QString &word)
{
    bool ok = false;
    const int value = word.toInt(&ok, 10);
    if (ok)
        return value;
    static const std::array<const char16_t *, 20> roman = {u"i", u"ii", u"iii", u"iv", u"v", u"vi", u"vii", u"viii",
        u"ix", u"x", u"xi", u"xii", u"xiii", u"xiv", u"xv", u"xvi", u"xvii", u"xviii", u"xix", u"xx"};
    for (std::size_t i = 0; i < roman.size(); ++i) {
        if (word == QStringView(roman[i]))
            return int(i) + 1;
    }
    return std::nullopt;
}

bool isMarkerWord(const QString &word)
{
    static const QSet<QString> markers
        = {QStringLiteral("episode"), QStringLiteral("chapter"), QStringLiteral("chapitre"), QStringLiteral("partie"),
            QStringLiteral("part"), QStringLiteral("volume"), QStringLiteral("vol"), QStringLiteral("tome")};
    return markers.contains(word);
}

// "sky harbour 2", "saga part iii": the franchise words before a number of 1 to 30.
std::optional<Instalment> franchiseInstalment(const QString &key)
{
    const QStringList words = key.split(u' ', Qt::SkipEmptyParts);
    if (words.size() < 2)
        return std::nullopt;
    // Starts at the second word, so at least one word stands before the number.
    for (qsizetype i = 1; i < words.size(); ++i) {
        const auto number = instalmentNumber(words.at(i));
        if (!number || *number < 1 || *number > 30)
            continue;
        const bool last = i == words.size() - 1;
        // A number inside the title counts just after a marker word: "saga part 2 dawn" gives
        // "saga" and 2, while "saga 2 dawn" gives nothing.
        if (!last && !isMarkerWord(words.at(i - 1)))
            continue;
        QStringList franchiseWords = words.mid(0, i);
        if (isMarkerWord(franchiseWords.last()))
            franchiseWords.removeLast();
        // For "part 2" the marker was the sole word before the number, so no franchise is left to
        // compare.
        if (franchiseWords.isEmpty())
            continue;
        const QString franchise = franchiseWords.join(u' ');
        // Names under three characters are too short to identify a franchise, so "ab 2" yields no
        // instalment.
        if (franchise.size() >= 3)
            return Instalment {franchise, *number};
    }
    return std::nullopt;
}

struct LookupKey {
    QString key;
    QString loose;
    std::optional<Instalment> instalment;
};

} // namespace

// Gives up to two keys, the title's before the original title's. Empty keys and a second key equal
// to the first are left out, so an empty list means the suggestion cannot be matched.
QStringList aiSuggestionLookupKeys(const AiSuggestion &suggestion)
{
    QStringList keys;
    for (const QString &title : {suggestion.title, suggestion.originalTitle}) {
        const QString key = comparisonKey(title);
        if (!key.isEmpty() && !keys.contains(key))
            keys.append(key);
    }
    return keys;
}

// Removes spaces and folds accents, so titles that differ just in these meet: "cœur d or" and
// "coeur dor" both become "coeurdor".
QString aiLooseTitleKey(const QString &key)
{
    QString out;
    out.reserve(key.size());
    for (qsizetype i = 0; i < key.size(); ++i) {
        const QChar c = key.at(i);
        // A surrogate pair is one code point: both halves go through unchanged.
        if (c.isHighSurrogate() && i + 1 < key.size() && key.at(i + 1).isLowSurrogate()) {
            out.append(c);
            out.append(key.at(++i));
            continue;
        }
        if (c == u' ')
            continue;
        const QString folded = foldedLetter(c.unicode());
        if (folded.isEmpty())
            out.append(c);
        else
            out.append(folded);
    }
    return out;
}

// Returns the index of the best label. An equal key ends the search at once; the weaker kinds only
// note their first index and are ranked after the loop. If label 0 matches by words, 1 loosely and
// 2 exactly, the answer is 2; without label 2 it is 1.
std::optional<qsizetype> matchAiSuggestion(
    const AiSuggestion &suggestion, const QStringList &candidateLabels, const QStringList &preferredLanguages)
{
    QList<LookupKey> keys;
    for (const QString &key : aiSuggestionLookupKeys(suggestion))
        keys.append({key, aiLooseTitleKey(key), franchiseInstalment(key)});
    if (keys.isEmpty())
        return std::nullopt;

    std::optional<qsizetype> loose;
    std::optional<qsizetype> words;
    std::optional<qsizetype> instalment;
    for (qsizetype index = 0; index < candidateLabels.size(); ++index) {
        const QString &label = candidateLabels.at(index);
        // Comes before the title checks, so a label classed as foreign to the preferred languages
        // is passed over even when its title is equal.
        if (classifyCatalogComprehension(detectCatalogVariantSignals(label), preferredLanguages)
            == CatalogComprehension::foreign)
            continue;
        const NormalizedTitle normalized = normalizeVodTitle(label);
        const QString candidateKey = normalizeForComparison(normalized.title);
        if (candidateKey.isEmpty())
            continue;
        const QString candidateLoose = aiLooseTitleKey(candidateKey);
        std::optional<int> candidateYear;
        if (normalized.year) {
            bool ok = false;
            const int year = normalized.year->toInt(&ok, 10);
            if (ok)
                candidateYear = year;
        }
        // A label without a readable year can still match by equal or loose key, but not by words
        // or instalment.
        const bool sameYear = candidateYear && *candidateYear == suggestion.year;
        const auto candidateInstalment = franchiseInstalment(candidateKey);

        for (const LookupKey &key : keys) {
            if (candidateKey == key.key)
                return index;
            if (candidateLoose == key.loose) {
                if (!loose)
                    loose = index;
            } else if (sameYear && containsAsWords(candidateKey, key.key)) {
                if (!words)
                    words = index;
            } else if (sameYear && candidateInstalment && key.instalment && *candidateInstalment == *key.instalment) {
                if (!instalment)
                    instalment = index;
            }
        }
    }
    if (loose)
        return loose;
    if (words)
        return words;
    return instalment;
}

std::optional<Movie> matchAiSuggestion(
    const AiSuggestion &suggestion, const QList<Movie> &candidates, const QStringList &preferredLanguages)
{
    QStringList labels;
    labels.reserve(candidates.size());
    for (const Movie &movie : candidates)
        labels.append(movie.name);
    // The labels are built in the order of the candidates, one for each, which is what makes the
    // returned index valid for the candidate list.
    const auto index = matchAiSuggestion(suggestion, labels, preferredLanguages);
    return index ? std::optional<Movie>(candidates.at(*index)) : std::nullopt;
}

std::optional<Series> matchAiSuggestion(
    const AiSuggestion &suggestion, const QList<Series> &candidates, const QStringList &preferredLanguages)
{
    QStringList labels;
    labels.reserve(candidates.size());
    for (const Series &series : candidates)
        labels.append(series.name);
    const auto index = matchAiSuggestion(suggestion, labels, preferredLanguages);
    return index ? std::optional<Series>(candidates.at(*index)) : std::nullopt;
}

// Lists the hits in the order of their suggestions, skipping suggestions without one and repeats
// of a title already listed. keptFromModel counts the kept hits whose index lies below
// modelSuggestionCount. With four suggestions, three of them the model's, and hits at 0, 1 and 3
// where 1 repeats 0, two hits remain and the count is 1.
AiCrossingResult orderedAiSearchHits(
    qsizetype suggestionCount, const QMap<qsizetype, AiSearchHit> &hitsBySuggestion, qsizetype modelSuggestionCount)
{
    AiCrossingResult result;
    QSet<std::int64_t> movieIds;
    // Films and series have separate sets because the same number may be the id of one of each.
    QSet<std::int64_t> seriesIds;
    for (qsizetype index = 0; index < suggestionCount; ++index) {
        const auto found = hitsBySuggestion.constFind(index);
        if (found == hitsBySuggestion.constEnd())
            continue;
        const AiSearchHit &hit = *found;
        if (const auto *movie = std::get_if<AiMovieHit>(&hit)) {
            if (movieIds.contains(movie->movie.streamId))
                continue;
            movieIds.insert(movie->movie.streamId);
        } else if (const auto *series = std::get_if<AiSeriesHit>(&hit)) {
            if (seriesIds.contains(series->series.seriesId))
                continue;
            seriesIds.insert(series->series.seriesId);
        }
        result.hits.append(hit);
        if (index < modelSuggestionCount)
            ++result.keptFromModel;
    }
    return result;
}

} // namespace orvanel
