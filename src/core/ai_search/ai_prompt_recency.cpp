/*
 * Decides whether a prompt asks for new titles and, if so, turns it into a year, the wanted kinds,
 * a genre family and a set of loosely compared words. The lower-cased text is split into words
 * once, and those words then drive the recency test, the kind test and the genre reading. A year
 * written in the prompt is tried first, and the recency vocabulary only decides when no usable
 * year is found. The two id functions at the end are independent lookups in one constant table,
 * used once the genre family is known.
 */
#include "core/ai_search/ai_prompt_recency.h"

#include "core/ai_search/ai_catalog_matcher.h"
#include "core/catalog/discovery/discovery_genre.h"
#include "core/catalog/title_normalizer.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace orvanel {

namespace {

// Pieces between runs of characters that are neither letters nor digits, in any script.
QStringList wordsOf(const QString &text)
{
    QStringList words;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t code = text.at(i).unicode();
        qsizetype width = 1;
        // A character beyond U+FFFF takes two code units, so the pair is joined before it is
        // classified and the index skips its second half. A lone surrogate is neither letter nor
        // digit and therefore ends the current word.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            width = 2;
        }
        if (QChar::isLetterOrNumber(code)) {
            current.append(text.mid(i, width));
        } else if (!current.isEmpty()) {
            words.append(current);
            current.clear();
        }
        i += width - 1;
    }
    if (!current.isEmpty())
        words.append(current);
    return words;
}

QSet<QString> textSet(std::initializer_list<const char16_t *> texts)
{
    QSet<QString> set;
    for (const char16_t *text : texts)
        set.insert(QString::fromUtf16(text));
    return set;
}

// Expects lower-cased input. Phrases are searched as substrings of the whole text because they
// span several words, while single words must match whole, so "news" does not count as "new".
bool saysRecent(const QString &text, const QStringList &words)
{
    static const std::array<const char16_t *, 9> phrases = {u"cette annee", u"cette année", u"en ce moment",
        u"du moment", u"this year", u"right now", u"este ano", u"este año", u"ahora mismo"};
    for (const char16_t *phrase : phrases) {
        if (text.contains(QString::fromUtf16(phrase)))
            return true;
    }
    // The lookup is exact, with no accent folding, which is why accented and plain spellings are
    // both listed.
    static const QSet<QString> recentWords
        = textSet({u"recent", u"recents", u"recente", u"recentes", u"récent", u"récents", u"récente", u"récentes",
            u"nouveau", u"nouveaux", u"nouvelle", u"nouvelles", u"nouveaute", u"nouveautes", u"nouveauté",
            u"nouveautés", u"dernier", u"derniers", u"derniere", u"dernieres", u"dernière", u"dernières", u"sortie",
            u"sorties", u"actuellement", u"maintenant", u"new", u"newest", u"latest", u"recently", u"reciente",
            u"recientes", u"nuevo", u"nuevos", u"nueva", u"nuevas", u"novedad", u"novedades", u"ultimo", u"ultimos",
            u"ultima", u"ultimas", u"último", u"últimos", u"última", u"últimas", u"estreno", u"estrenos", u"ahora"});
    return std::any_of(words.begin(), words.end(), [](const QString &w) { return recentWords.contains(w); });
}

bool isAsciiWordChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

// The largest year from 19xx/20xx standing alone (ASCII word edges) within one of `currentYear`.
std::optional<int> explicitYear(const QString &text, int currentYear)
{
    std::optional<int> best;
    for (qsizetype at = 0; at + 4 <= text.size(); ++at) {
        const QStringView digits = QStringView(text).mid(at, 4);
        if (!std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            continue;
        if (!digits.startsWith(u"19") && !digits.startsWith(u"20"))
            continue;
        // The digits must not touch an ASCII letter, digit or underscore: "12025" and "x2025" are
        // refused, "(2025)" is taken.
        if ((at > 0 && isAsciiWordChar(text.at(at - 1))) || (at + 4 < text.size() && isAsciiWordChar(text.at(at + 4))))
            continue;
        const int year = digits.toInt();
        // With a current year of 2025, "2024 or 2026" yields 2026, while "1999" is passed over and
        // leaves the result empty.
        if (year >= currentYear - 1 && year <= currentYear + 1 && (!best || year > *best))
            best = year;
        at += 3;
    }
    return best;
}

// "policières" -> "policier", "comédies" -> "comédie", "films" -> "film"; "bus" stays.
QString foldInflection(QString word)
{
    for (const QString &ending :
        {QStringLiteral("ières"), QStringLiteral("ière"), QStringLiteral("ieres"), QStringLiteral("iere")}) {
        if (word.endsWith(ending)) {
            word.chop(ending.size());
            word.append(QStringLiteral("ier"));
            break;
        }
    }
    // Runs after the ending was replaced, so "policières" has already become "policier" and is
    // left alone. The length test keeps three-letter words such as "bus" whole.
    if (word.size() > 3 && word.endsWith(u's'))
        word.chop(1);
    return word;
}

// Tries the prompt as typed first, then its words in singular form joined by single spaces, so
// that "comédies" can still be recognised as "comédie". A prompt without words gives no family.
std::optional<QString> promptGenreFamily(const QString &prompt, const QStringList &lowerWords)
{
    if (auto key = discoveryGenreFamilyKey(prompt))
        return key;
    QStringList folded;
    for (const QString &word : lowerWords)
        folded.append(foldInflection(word));
    const QString text = folded.join(u' ');
    if (text.isEmpty())
        return std::nullopt;
    return discoveryGenreFamilyKey(text);
}

// One genre family with its TMDB id for each kind; the keys have to be spelled exactly like the
// discovery family keys.
struct GenreIds {
    const char16_t *key;
    int movie; // 0: none
    int series;
};

// Movies and series number some genres differently, and two families may share an id: fantasy and
// science_fiction both give 10765 for series. Keep the array size equal to the number of rows,
// since a missing row would be filled with a null key and zeros.
constexpr std::array<GenreIds, 19> kGenreIds = {{
    {u"action", 28, 10759},
    {u"animation", 16, 16},
    {u"comedy", 35, 35},
    {u"crime", 80, 80},
    {u"documentary", 99, 99},
    {u"drama", 18, 18},
    {u"family", 10751, 10751},
    {u"fantasy", 14, 10765},
    {u"history", 36, 0},
    {u"horror", 27, 0},
    {u"music", 10402, 0},
    {u"mystery", 9648, 9648},
    {u"reality", 0, 10764},
    {u"romance", 10749, 0},
    {u"science_fiction", 878, 10765},
    {u"talk", 0, 10767},
    {u"thriller", 53, 0},
    {u"war", 10752, 10768},
    {u"western", 37, 37},
}};

// The member pointer picks the movie or series column. For "horror" the movie column gives 27,
// while the series column holds 0 and so gives none, the same answer as for an unknown family.
std::optional<int> genreId(const std::optional<QString> &familyKey, int GenreIds::*kind)
{
    if (!familyKey)
        return std::nullopt;
    for (const GenreIds &row : kGenreIds) {
        if (*familyKey == QStringView(row.key))
            return row.*kind ? std::optional<int>(row.*kind) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<AiPromptRecency> readRecencyIntent(const QString &prompt, int currentYear)
{
    const QString text = prompt.toLower();
    const QStringList words = wordsOf(text);

    // A written year outranks the vocabulary: with a current year of 2025, "recent films of 2024"
    // gives 2024. A year out of range does not block the vocabulary, so "new films like in 1999"
    // gives 2025.
    int year = 0;
    if (const auto explicitOne = explicitYear(text, currentYear))
        year = *explicitOne;
    else if (saysRecent(text, words))
        year = currentYear;
    else
        return std::nullopt;

    static const QSet<QString> seriesWords = textSet({u"serie", u"series", u"série", u"séries", u"saison", u"saisons",
        u"show", u"shows", u"temporada", u"temporadas"});
    static const QSet<QString> movieWords = textSet({u"film", u"films", u"movie", u"movies", u"cinema", u"cinéma",
        u"pelicula", u"peliculas", u"película", u"películas"});
    const bool series
        = std::any_of(words.begin(), words.end(), [](const QString &w) { return seriesWords.contains(w); });
    const bool movies
        = std::any_of(words.begin(), words.end(), [](const QString &w) { return movieWords.contains(w); });

    AiPromptRecency recency;
    recency.year = year;
    // Naming one kind excludes the other; naming both or neither asks for both. That keeps at
    // least one flag true.
    recency.wantsMovies = movies || !series;
    recency.wantsSeries = series || !movies;
    recency.genreFamilyKey = promptGenreFamily(prompt, words);
    // These keys let the completion match TMDB genre names when the table has no id, so they use
    // the same loose folding as that comparison.
    for (const QString &word : words) {
        const QString loose = aiLooseTitleKey(word);
        if (!loose.isEmpty())
            recency.words.insert(loose);
    }
    return recency;
}

std::optional<int> tmdbMovieGenreId(const std::optional<QString> &familyKey)
{
    return genreId(familyKey, &GenreIds::movie);
}

std::optional<int> tmdbSeriesGenreId(const std::optional<QString> &familyKey)
{
    return genreId(familyKey, &GenreIds::series);
}

} // namespace orvanel
