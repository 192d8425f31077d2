/*
 * Normalises text and scores catalog entries against a query in two passes. FuzzyIndex keeps each
 * normalised text beside a 64-bit character mask; search prepares the query once, gives each text
 * a cheap score for exact, prefix, substring or word matches, and sets aside a limited number of
 * near misses. Those get edit-distance scoring only when the first pass found fewer hits than the
 * limit. Query and texts must both be normalised beforehand, as the scoring compares code units
 * exactly. Caches and scratch buffers are thread-local, so threads search without locks.
 */
#include "core/catalog/search/fuzzy_search.h"

#include "core/utils/text.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace orvanel {

namespace {

// Each character maps to the one at the same position in the second string, so the two must change
// together; the assertion checks only that their lengths agree.
constexpr char16_t kDiacriticsFrom[] = u"ÀÁÂÃÄÅàáâãäåÈÉÊËèéêëÌÍÎÏìíîïÒÓÔÕÖØòóôõöøÙÚÛÜùúûüÝýÿÑñÇçŠšŽžĐđ";
constexpr char16_t kDiacriticsTo[] = u"AAAAAAaaaaaaEEEEeeeeIIIIiiiiOOOOOOooooooUUUUuuuuYyyNnCcSsZzDd";
static_assert(sizeof(kDiacriticsFrom) == sizeof(kDiacriticsTo));

// The highest code unit listed above is U+017E, so 0x180 entries cover the list; higher code units
// pass through unchanged.
constexpr char16_t kDiacriticsLimit = 0x180;

const std::array<char16_t, kDiacriticsLimit> &diacriticsTable()
{
    // Built once, at first use, from an identity map, so unlisted characters stay as they are.
    static const std::array<char16_t, kDiacriticsLimit> table = [] {
        std::array<char16_t, kDiacriticsLimit> t {};
        for (char16_t c = 0; c < kDiacriticsLimit; ++c)
            t[c] = c;
        for (size_t i = 0; kDiacriticsFrom[i]; ++i)
            t[kDiacriticsFrom[i]] = kDiacriticsTo[i];
        return t;
    }();
    return table;
}

inline char16_t stripDiacritic(char16_t c)
{
    return c < kDiacriticsLimit ? diacriticsTable()[c] : c;
}

// The punctuation that `normalize` turns into a space: , ; : ! ? . - | / \ _ ( ) [ ] { }
inline bool isSearchPunctuation(char16_t c)
{
    switch (c) {
    case u',':
    case u';':
    case u':':
    case u'!':
    case u'?':
    case u'.':
    case u'-':
    case u'|':
    case u'/':
    case u'\\':
    case u'_':
    case u'(':
    case u')':
    case u'[':
    case u']':
    case u'{':
    case u'}':
        return true;
    default:
        return false;
    }
}

// A 64-bit summary of which code units a text holds: a text can contain another only when its
// mask covers the other's, which lets the cheap pass skip most substring searches.
inline std::uint64_t charBit(char16_t c)
{
    // Letters take bits 0 to 25, digits 26 to 35, space 36, and the rest share 37 to 63; '7' sets
    // bit 33. Characters sharing a bit can let a useless search through but never hide a match.
    if (c >= u'a' && c <= u'z')
        return std::uint64_t(1) << (c - u'a');
    if (c >= u'0' && c <= u'9')
        return std::uint64_t(1) << (26 + (c - u'0'));
    if (c == u' ')
        return std::uint64_t(1) << 36;
    return std::uint64_t(1) << (37 + (c % 27));
}

std::uint64_t maskOf(QStringView text)
{
    std::uint64_t mask = 0;
    for (QChar c : text)
        mask |= charBit(c.unicode());
    return mask;
}

inline bool containsView(QStringView haystack, QStringView needle)
{
    if (needle.size() > haystack.size())
        return false;
    if (needle.size() == 1)
        return haystack.contains(needle.front());
    return haystack.contains(needle);
}

bool isBlank(QStringView text)
{
    for (QChar c : text) {
        if (!isEcmaSpace(c.unicode()))
            return false;
    }
    return true;
}

// Splits at ECMAScript white space, dropping empty pieces.
template<typename Fn> void forEachWord(QStringView text, Fn fn)
{
    // start is -1 between words. The loop runs one step past the end to deliver a last word with
    // no space after it; fn returns false to stop early.
    qsizetype start = -1;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool space = i == text.size() || isEcmaSpace(text[i].unicode());
        if (space) {
            if (start >= 0) {
                if (!fn(text.sliced(start, i - start)))
                    return;
                start = -1;
            }
        } else if (start < 0) {
            start = i;
        }
    }
}

double wordRatioScore(double x)
{
    // Two slopes that meet at 0.5: 2 of 3 words give about 0.433, 4 of 5 give 0.5 and a full set
    // 0.8, still under the 0.9 of a whole-query substring.
    if (x >= 0.8)
        return (x - 0.8) * 1.5 + 0.5;
    if (x >= 0.6)
        return (x - 0.6) * 0.5 + 0.4;
    return 0.0;
}

thread_local QHash<QString, QString> t_normalizedTextCache;
thread_local int t_lastTypoCandidatesScored = 0;

// Everything a query needs, computed once per query.
struct PreparedQuery {
    // A view into the caller's string, as are the words and firstThree, so that string must
    // outlive this object.
    QStringView q;
    std::uint64_t mask = 0;
    struct Word {
        QStringView text;
        std::uint64_t mask;
    };
    std::vector<Word> words; // words of at least 2 characters
    QStringView firstThree;
    std::uint64_t firstThreeMask = 0;

    explicit PreparedQuery(QStringView query) : q(query), mask(maskOf(query))
    {
        forEachWord(q, [this](QStringView w) {
            if (w.size() >= 2)
                words.push_back({w, maskOf(w)});
            return true;
        });
        // For shorter queries firstThree stays empty, which switches off the first test in
        // typoCandidate.
        if (q.size() >= 4) {
            firstThree = q.first(3);
            firstThreeMask = maskOf(firstThree);
        }
    }

    double fastScore(QStringView t, std::uint64_t tMask) const
    {
        if (q.isEmpty() || t.isEmpty())
            return 0.0;
        // One query bit missing from the text's mask rules out the whole query, yet some of its
        // words may still be found below.
        if ((mask & ~tMask) == 0 && t.size() >= q.size()) {
            if (t.size() == q.size() && t == q)
                return 1.0;
            if (t.startsWith(q))
                return 0.97;
            if (containsView(t, q))
                return 0.9;
        }
        if (words.size() < 2)
            return 0.0;
        int hits = 0;
        for (const Word &w : words) {
            if ((w.mask & ~tMask) == 0 && containsView(t, w.text))
                ++hits;
        }
        return wordRatioScore(double(hits) / double(words.size()));
    }

    bool typoCandidate(QStringView t, std::uint64_t tMask) const
    {
        if (q.isEmpty() || t.isEmpty())
            return false;
        // "matrx" makes "the matrix" a candidate through "mat"; "btman" does so for "batman"
        // because the lengths differ by 1 and the text holds a 'b'.
        if (!firstThree.isEmpty() && (firstThreeMask & ~tMask) == 0 && containsView(t, firstThree))
            return true;
        if (std::abs(q.size() - t.size()) <= 3)
            return (charBit(q.front().unicode()) & tMask) != 0 && t.contains(q.front());
        return false;
    }
};

} // namespace

QString removeDiacritics(QStringView text)
{
    QString out(text.size(), Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    for (QChar c : text)
        *dst++ = stripDiacritic(c.unicode());
    return out;
}

QString normalize(QStringView text)
{
    // ASCII capitals are lowered by adding 32. Other text goes through Qt's Unicode lowering,
    // which can change the length, so out is sized from lowered.
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    QString lowered;
    if (ascii) {
        lowered.resize(text.size());
        char16_t *dst = reinterpret_cast<char16_t *>(lowered.data());
        for (QChar c : text) {
            const char16_t u = c.unicode();
            *dst++ = (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u;
        }
    } else {
        lowered = text.toString().toLower();
    }
    // One pass: accents off, and every run of punctuation and white space becomes one space
    // (dropped at both ends), which is what the two replacements and the trims amount to.
    QString out(lowered.size(), Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    qsizetype n = 0;
    // A separator is only remembered, then written when a kept character follows and something
    // precedes it: "Spider-Man: Far!" becomes "spider man far". A space never takes more room than
    // the run it replaces, so out cannot overflow.
    bool pendingSpace = false;
    for (QChar c : std::as_const(lowered)) {
        const char16_t u = c.unicode();
        if (isEcmaSpace(u) || isSearchPunctuation(u)) {
            pendingSpace = true;
            continue;
        }
        if (pendingSpace && n > 0)
            dst[n++] = u' ';
        pendingSpace = false;
        dst[n++] = stripDiacritic(u);
    }
    out.truncate(n);
    return out;
}

QString _normalizeCached(const QString &text)
{
    auto &cache = t_normalizedTextCache;
    const auto it = cache.constFind(text);
    if (it != cache.constEnd())
        return it.value();
    QString normalized = normalize(text);
    // At the limit the whole cache is emptied, not one entry, so its size stays bounded without
    // tracking use.
    if (cache.size() >= kNormalizedTextCacheLimit)
        cache.clear();
    cache.insert(text, normalized);
    return normalized;
}

qsizetype _normalizedTextCacheSize()
{
    return t_normalizedTextCache.size();
}

void _clearNormalizedTextCache()
{
    t_normalizedTextCache.clear();
}

double _fastScoreNormalized(QStringView q, QStringView t)
{
    return PreparedQuery(q).fastScore(t, maskOf(t));
}

bool _isPotentialTypoCandidate(QStringView q, QStringView t)
{
    return PreparedQuery(q).typoCandidate(t, maskOf(t));
}

int _levenshtein(QStringView a, QStringView b)
{
    if (a == b)
        return 0;
    if (a.isEmpty())
        return int(b.size());
    if (b.isEmpty())
        return int(a.size());
    // Two rows of the distance table are enough. They are kept between calls to save allocations;
    // old contents do no harm, since previous is refilled and current is written before it is
    // read.
    thread_local std::vector<int> previous;
    thread_local std::vector<int> current;
    const size_t width = size_t(b.size()) + 1;
    previous.resize(width);
    current.resize(width);
    for (size_t j = 0; j < width; ++j)
        previous[j] = int(j);
    for (qsizetype i = 0; i < a.size(); ++i) {
        current[0] = int(i) + 1;
        const char16_t ca = a[i].unicode();
        for (qsizetype j = 0; j < b.size(); ++j) {
            const int cost = ca == b[j].unicode() ? 0 : 1;
            current[size_t(j) + 1]
                = std::min({previous[size_t(j) + 1] + 1, current[size_t(j)] + 1, previous[size_t(j)] + cost});
        }
        // The finished row becomes previous, which is why the result is read from there.
        std::swap(previous, current);
    }
    return previous[width - 1];
}

double _slowScoreNormalized(QStringView q, QStringView t)
{
    if (q.size() >= 3) {
        // Cutting t at 3 characters beyond the query bounds the work without changing the outcome:
        // a text that much longer is already at least 3 edits away. Distances 0, 1 and 2 give
        // 0.75, 0.65 and 0.55.
        const int d = _levenshtein(q, t.first(std::min(t.size(), q.size() + 3)));
        if (d <= 2)
            return 0.75 - 0.1 * d;
        double wordScore = -1.0;
        // Compares the whole query with single words; the first within 2 edits decides, not the
        // closest. "matrx" on "the matrix" fails above but is 1 edit from "matrix" and gets 0.55.
        forEachWord(t, [&](QStringView w) {
            if (w.size() < 3)
                return true;
            const int wd = _levenshtein(w, q);
            if (wd <= 2) {
                wordScore = 0.65 - 0.1 * wd;
                return false;
            }
            return true;
        });
        if (wordScore >= 0.0)
            return wordScore;
    }
    // Last, the query's words are matched one by one. For "dark knigt" on "the dark knight",
    // "dark" is contained and "knigt" is 1 edit from "knight", so 2 of 2 gives 0.58.
    int words = 0;
    int matched = 0;
    forEachWord(q, [&](QStringView w) {
        if (w.size() < 2)
            return true;
        ++words;
        bool hit = containsView(t, w);
        if (!hit && w.size() >= 3) {
            forEachWord(t, [&](QStringView tw) {
                // The length test comes first because it rules out pairs more than one edit apart
                // without filling a table.
                if (tw.size() >= 3 && std::abs(tw.size() - w.size()) <= 1 && _levenshtein(w, tw) <= 1)
                    hit = true;
                return !hit;
            });
        }
        if (hit)
            ++matched;
        return true;
    });
    if (words < 2)
        return 0.0;
    const double x = double(matched) / double(words);
    // 2 of 3 words falls short of 0.7 and scores 0, while 3 of 4 gives 0.43.
    return x >= 0.7 ? (x - 0.7) * 0.6 + 0.4 : 0.0;
}

FuzzyIndex FuzzyIndex::fromNormalized(QStringList normalizedTexts)
{
    FuzzyIndex index;
    index.reserve(normalizedTexts.size());
    for (QString &text : normalizedTexts)
        index.appendNormalized(std::move(text));
    return index;
}

FuzzyIndex FuzzyIndex::fromRaw(const QStringList &rawTexts)
{
    FuzzyIndex index;
    index.reserve(rawTexts.size());
    for (const QString &text : rawTexts)
        index.appendRaw(text);
    return index;
}

void FuzzyIndex::reserve(qsizetype n)
{
    m_texts.reserve(size_t(n));
    m_masks.reserve(size_t(n));
}

void FuzzyIndex::appendNormalized(QString normalizedText)
{
    // The mask is taken before the text is moved away. Both vectors grow together, as search reads
    // them with the same index.
    m_masks.push_back(maskOf(normalizedText));
    m_texts.push_back(std::move(normalizedText));
}

void FuzzyIndex::appendRaw(const QString &rawText)
{
    // A blank text still takes a slot, so positions keep matching the caller's list; search passes
    // over empty entries.
    appendNormalized(isBlank(rawText) ? QString() : normalize(rawText));
}

int FuzzyIndex::lastTypoCandidatesScored()
{
    return t_lastTypoCandidatesScored;
}

QList<IndexedScore> FuzzyIndex::search(
    QStringView normalizedQuery, int limit, double minScore, int maxTypoCandidates) const
{
    t_lastTypoCandidatesScored = 0;
    if (normalizedQuery.isEmpty() || limit <= 0)
        return {};
    const PreparedQuery query(normalizedQuery);
    // Reused between queries on this thread: a query allocates only its answer.
    thread_local std::vector<IndexedScore> hits;
    thread_local std::vector<qsizetype> candidates;
    hits.clear();
    candidates.clear();
    // A negative budget counts as 0, which turns typo matching off.
    const size_t typoBudget = size_t(std::max(0, maxTypoCandidates));
    const size_t n = m_texts.size();
    for (size_t i = 0; i < n; ++i) {
        const QString &t = m_texts[i];
        if (t.isEmpty())
            continue;
        const std::uint64_t tMask = m_masks[i];
        const double s = query.fastScore(t, tMask);
        if (s >= minScore)
            hits.push_back({qsizetype(i), s});
        else if (candidates.size() < typoBudget && query.typoCandidate(t, tMask))
            candidates.push_back(qsizetype(i)); // only the first ones are ever scored
    }
    if (hits.size() < size_t(limit)) {
        for (qsizetype i : candidates) {
            ++t_lastTypoCandidatesScored;
            const double s = _slowScoreNormalized(query.q, m_texts[size_t(i)]);
            if (s >= minScore)
                hits.push_back({i, s});
        }
    }
    // Equal scores fall back to the lower index, so ties keep catalog order, which partial_sort
    // alone does not promise.
    const auto better = [](const IndexedScore &a, const IndexedScore &b) {
        return a.score != b.score ? a.score > b.score : a.index < b.index;
    };
    const size_t keep = std::min(hits.size(), size_t(limit));
    std::partial_sort(hits.begin(), hits.begin() + std::ptrdiff_t(keep), hits.end(), better);
    return QList<IndexedScore>(hits.begin(), hits.begin() + std::ptrdiff_t(keep));
}

QList<IndexedScore> fuzzyFilterIndexes(
    const QString &query, qsizetype count, const std::function<QString(qsizetype)> &textAt, int limit)
{
    const QString q = _normalizeCached(query);
    if (q.isEmpty())
        return {};
    FuzzyIndex index;
    index.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const QString text = textAt(i);
        // The index is rebuilt on each call, but texts still in this thread's cache are not
        // normalised again.
        index.appendNormalized(isBlank(text) ? QString() : _normalizeCached(text));
    }
    return index.search(q, limit);
}

QList<IndexedScore> fuzzyFilterPrenormalized(const QString &query, const QStringList &normalizedTexts, int limit)
{
    // Only the query is normalised here; the texts are indexed as given, so capitals or accents
    // left in them would not match.
    const QString q = normalize(query);
    if (q.isEmpty())
        return {};
    FuzzyIndex index;
    index.reserve(normalizedTexts.size());
    for (const QString &text : normalizedTexts)
        index.appendNormalized(text);
    return index.search(q, limit);
}

} // namespace orvanel
