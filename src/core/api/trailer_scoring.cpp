/*
 * Chooses a trailer from two kinds of candidates by giving each a number and keeping the highest.
 * Video-site results are judged on their title alone: both titles are normalised, then title
 * match, year, trailer wording and penalties add up to a score that must reach a minimum. TMDB
 * entries carry typed fields, so site, key and type decide first whether an entry counts, and
 * language and official marks then rank it, with no minimum. Both paths share the id test, the
 * language code and the whole-word phrase test, which works only on normalised text. Nothing is
 * kept between calls; the tables below are constant.
 */
#include "core/api/trailer_scoring.h"

#include "core/utils/text.h"

#include <QSet>

#include <algorithm>
#include <utility>

namespace orvanel {

using namespace trailer_scoring_internal;

namespace {

// Compared with normalised words, so entries must be lower case and without accents. "d" and "l"
// are what an apostrophe leaves behind: "L'Été" becomes "l ete".
const QSet<QString> kStopWords = {
    QStringLiteral("a"),
    QStringLiteral("an"),
    QStringLiteral("and"),
    QStringLiteral("d"),
    QStringLiteral("de"),
    QStringLiteral("des"),
    QStringLiteral("du"),
    QStringLiteral("et"),
    QStringLiteral("for"),
    QStringLiteral("in"),
    QStringLiteral("l"),
    QStringLiteral("la"),
    QStringLiteral("le"),
    QStringLiteral("les"),
    QStringLiteral("of"),
    QStringLiteral("on"),
    QStringLiteral("or"),
    QStringLiteral("the"),
    QStringLiteral("to"),
    QStringLiteral("un"),
    QStringLiteral("une"),
};

// Applied to text already in lower case, so capitals need no entries. The "&amp;" entry keeps the
// letters "amp" from surviving as a word. A letter missing from this table and outside a-z counts
// as a separator and splits its word.
const QList<std::pair<QString, QString>> kReplacements = {
    {QStringLiteral("&amp;"), QStringLiteral(" ")},
    {QStringLiteral("à"), QStringLiteral("a")},
    {QStringLiteral("á"), QStringLiteral("a")},
    {QStringLiteral("â"), QStringLiteral("a")},
    {QStringLiteral("ä"), QStringLiteral("a")},
    {QStringLiteral("ã"), QStringLiteral("a")},
    {QStringLiteral("å"), QStringLiteral("a")},
    {QStringLiteral("ç"), QStringLiteral("c")},
    {QStringLiteral("è"), QStringLiteral("e")},
    {QStringLiteral("é"), QStringLiteral("e")},
    {QStringLiteral("ê"), QStringLiteral("e")},
    {QStringLiteral("ë"), QStringLiteral("e")},
    {QStringLiteral("ì"), QStringLiteral("i")},
    {QStringLiteral("í"), QStringLiteral("i")},
    {QStringLiteral("î"), QStringLiteral("i")},
    {QStringLiteral("ï"), QStringLiteral("i")},
    {QStringLiteral("ñ"), QStringLiteral("n")},
    {QStringLiteral("ò"), QStringLiteral("o")},
    {QStringLiteral("ó"), QStringLiteral("o")},
    {QStringLiteral("ô"), QStringLiteral("o")},
    {QStringLiteral("ö"), QStringLiteral("o")},
    {QStringLiteral("õ"), QStringLiteral("o")},
    {QStringLiteral("ù"), QStringLiteral("u")},
    {QStringLiteral("ú"), QStringLiteral("u")},
    {QStringLiteral("û"), QStringLiteral("u")},
    {QStringLiteral("ü"), QStringLiteral("u")},
    {QStringLiteral("ý"), QStringLiteral("y")},
    {QStringLiteral("ÿ"), QStringLiteral("y")},
    {QStringLiteral("œ"), QStringLiteral("oe")},
    {QStringLiteral("æ"), QStringLiteral("ae")},
};

// Phrases must be in normalised form. Each one found is charged, so overlapping entries add up:
// "ending explained" costs 60 + 55 = 115, since "explained" matches too.
const QList<std::pair<QString, int>> kPenalties = {
    {QStringLiteral("reaction"), 60},
    {QStringLiteral("reacts"), 60},
    {QStringLiteral("review"), 50},
    {QStringLiteral("critique"), 45},
    {QStringLiteral("explained"), 55},
    {QStringLiteral("ending explained"), 60},
    {QStringLiteral("explication"), 45},
    {QStringLiteral("clip"), 35},
    {QStringLiteral("scene"), 35},
    {QStringLiteral("extrait"), 35},
    {QStringLiteral("soundtrack"), 40},
    {QStringLiteral("bande originale"), 40},
    {QStringLiteral("interview"), 45},
    {QStringLiteral("behind the scenes"), 45},
    {QStringLiteral("making of"), 35},
    {QStringLiteral("fan trailer"), 55},
    {QStringLiteral("concept trailer"), 55},
    {QStringLiteral("parody"), 45},
    {QStringLiteral("recap"), 40},
    {QStringLiteral("music video"), 45},
};

// ASCII `\b(19|20)\d{2}\b`: a word character is [A-Za-z0-9_].
std::optional<qsizetype> findYear(QStringView text, qsizetype from, QString *year)
{
    // Works on the whole text with an index rather than on a slice, so the character before a
    // candidate stays visible even when the search resumes in the middle.
    for (qsizetype i = from; i + 4 <= text.size(); ++i) {
        if (i > 0 && isAsciiWordChar(text[i - 1].unicode()))
            continue;
        const QStringView four = text.mid(i, 4);
        if (!(four.startsWith(u"19") || four.startsWith(u"20")))
            continue;
        if (!isAsciiDigit(four[2]) || !isAsciiDigit(four[3]))
            continue;
        // A longer number or a joined letter disqualifies the four digits: "20215" and "2049p"
        // hold no year, while "2021-09-15" gives 2021.
        if (i + 4 < text.size() && isAsciiWordChar(text[i + 4].unicode()))
            continue;
        if (year)
            *year = four.toString();
        return i;
    }
    return std::nullopt;
}

// True as soon as one year differs, even if the wanted one is also present; the scorer therefore
// looks for the wanted year first.
bool hasOtherYear(const QString &normalized, const QString &wanted)
{
    qsizetype from = 0;
    QString found;
    while (auto at = findYear(normalized, from, &found)) {
        if (found != wanted)
            return true;
        // Moving on by one character is enough, because the word-boundary test rejects the
        // remaining digits of the year just found.
        from = *at + 1;
    }
    return false;
}

} // namespace

bool isValidYoutubeVideoId(const std::optional<QString> &id)
{
    if (!id)
        return false;
    // Only a trimmed view is tested, so an id with white space around it passes;
    // pickTmdbYoutubeTrailerKey trims the key again before returning it.
    const QStringView trimmed = trimmedView(*id);
    if (trimmed.size() != 11)
        return false;
    return std::all_of(
        trimmed.begin(), trimmed.end(), [](QChar c) { return isAsciiAlnum(c.unicode()) || c == u'_' || c == u'-'; });
}

QString preferredTrailerLanguageCode(const QString &languageTag)
{
    const QString tag = trimUnicode(languageTag).toLower();
    if (tag.isEmpty())
        return QStringLiteral("en");
    // Called for every result scored: a pattern compiled on each call made scoring a results
    // page slow.
    const auto cut = std::find_if(tag.cbegin(), tag.cend(), [](QChar c) { return c == u'-' || c == u'_'; });
    return cut == tag.cend() ? tag : tag.first(cut - tag.cbegin());
}

std::optional<QString> extractYearFromText(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString year;
    if (findYear(*text, 0, &year))
        return year;
    return std::nullopt;
}

// Lower-cases, folds accents, then reduces every run of other characters to one space: "L'Été
// &amp; Moi" gives "l ete moi". The result has no space at either end, which _containsPhrase
// relies on. A title written wholly in another script comes out empty, and the search scorer then
// rejects it.
QString normalizedTrailerText(const QString &text)
{
    QString out = trimUnicode(text.toLower());
    for (const auto &[from, to] : kReplacements)
        out.replace(from, to);
    QString spaced;
    spaced.reserve(out.size());
    bool pendingSpace = false;
    for (QChar c : std::as_const(out)) {
        const char16_t u = c.unicode();
        if ((u >= u'a' && u <= u'z') || isAsciiDigit(u)) {
            // The space is written only when another kept character follows and something precedes
            // it, so separators at the ends vanish.
            if (pendingSpace && !spaced.isEmpty())
                spaced.append(u' ');
            pendingSpace = false;
            spaced.append(c);
        } else {
            pendingSpace = true;
        }
    }
    return spaced;
}

namespace trailer_scoring_internal {

bool _containsPhrase(const QString &haystack, const QString &needle)
{
    const QString n = trimUnicode(needle);
    if (haystack.isEmpty() || n.isEmpty())
        return false;
    // Padding both sides with spaces makes the match whole-word, also at the ends of the text:
    // "clip" is not found in "eclipse".
    return (u' ' + haystack + u' ').contains(u' ' + n + u' ');
}

QStringList _significantTitleWords(const QString &normalizedTitle)
{
    const QStringList words = normalizedTitle.split(u' ', Qt::SkipEmptyParts);
    QStringList significant;
    for (const auto &w : words) {
        if (w.size() >= 2 && !kStopWords.contains(w))
            significant.append(w);
    }
    // A title made only of stop words or single characters keeps all its words, so there is still
    // something to match.
    return significant.isEmpty() ? words : significant;
}

int _youtubeSearchPenalty(const QString &normalizedTitle)
{
    int total = 0;
    for (const auto &[phrase, points] : kPenalties) {
        if (_containsPhrase(normalizedTitle, phrase))
            total += points;
    }
    return total;
}

} // namespace trailer_scoring_internal

// For "fr-FR", "Dune" and "2021-09-15" this gives "Dune 2021 bande annonce officielle". The title
// keeps its case and accents; a blank one gives an empty query.
QString buildYoutubeTrailerSearchQuery(
    const QString &language, const QString &title, const std::optional<QString> &yearText)
{
    const QString t = trimUnicode(title);
    if (t.isEmpty())
        return {};
    QStringList parts {t};
    if (const auto year = extractYearFromText(yearText); year && !trimUnicode(*year).isEmpty())
        parts.append(trimUnicode(*year));
    parts.append(preferredTrailerLanguageCode(language) == u"fr" ? QStringLiteral("bande annonce officielle")
                                                                 : QStringLiteral("official trailer"));
    return parts.join(u' ');
}

// Adds title match, year, trailer wording and an official bonus, then subtracts penalties. For
// "Dune" of 2021 in English, "Dune - Official Trailer (2021)" gets 70 + 20 + 45 + 8 = 143, while
// "Dune 1984 Trailer" gets 70 - 45 + 35 = 60 and misses the minimum of 85.
int scoreYoutubeSearchResult(const YoutubeSearchResult &result, const QString &language, const QString &title,
    const std::optional<QString> &yearText)
{
    if (!isValidYoutubeVideoId(result.videoId))
        return kYoutubeInvalidScore;
    const QString t = normalizedTrailerText(result.title);
    const QString q = normalizedTrailerText(title);
    if (t.isEmpty() || q.isEmpty())
        return kYoutubeInvalidScore;

    int score = 0;
    if (_containsPhrase(t, q)) {
        score = 70;
    } else {
        // Without the exact phrase, the share of significant words found decides, in whatever
        // order they stand. Three of four is 0.75 and gives 45; one of three is below half and
        // gives 8 per word found; none gives -40.
        const QStringList words = _significantTitleWords(q);
        const auto found
            = std::count_if(words.begin(), words.end(), [&](const QString &w) { return _containsPhrase(t, w); });
        const double share = words.isEmpty() ? 0.0 : double(found) / double(words.size());
        if (share >= 0.85)
            score = 58;
        else if (share >= 0.65)
            score = 45;
        else if (share >= 0.5)
            score = 30;
        else
            score = found > 0 ? int(found) * 8 : -40;
    }

    // The wanted year is tested first, so a result naming it and another year still gains 20. A
    // result without a year is neither raised nor lowered, and without a wanted year the step is
    // skipped.
    if (const auto year = extractYearFromText(yearText)) {
        if (_containsPhrase(t, *year))
            score += 20;
        else if (hasOtherYear(t, *year))
            score -= 45;
    }

    const bool french = preferredTrailerLanguageCode(language) == u"fr";
    // The first phrase found wins, so "official trailer" must stand before "trailer", which it
    // contains. The order and points favour the client's language but still credit the other one.
    const QList<std::pair<const char16_t *, int>> wording = french
        ? QList<std::pair<const char16_t *, int>> {{u"bande annonce", 45}, {u"official trailer", 34}, {u"trailer", 28},
            {u"teaser", 14}}
        : QList<std::pair<const char16_t *, int>> {
            {u"official trailer", 45}, {u"trailer", 35}, {u"bande annonce", 24}, {u"teaser", 14}};
    // Applies when no trailer wording is found: an exact title alone ends at 70 - 20 = 50, under
    // the minimum.
    int wordingPoints = -20;
    for (const auto &[phrase, points] : wording) {
        if (_containsPhrase(t, QString::fromUtf16(phrase))) {
            wordingPoints = points;
            break;
        }
    }
    score += wordingPoints;

    if (_containsPhrase(t, QStringLiteral("official")) || _containsPhrase(t, QStringLiteral("officiel"))
        || _containsPhrase(t, QStringLiteral("officielle")))
        score += 8;

    return score - _youtubeSearchPenalty(t);
}

std::optional<YoutubeSearchResult> pickYoutubeSearchTrailer(const QList<YoutubeSearchResult> &results,
    const QString &language, const QString &title, const std::optional<QString> &yearText)
{
    const YoutubeSearchResult *best = nullptr;
    int bestScore = 0;
    for (const auto &r : results) {
        const int s = scoreYoutubeSearchResult(r, language, title, yearText);
        // The null test lets the first result in even when its score is negative; the strict
        // comparison then keeps the earlier of two equal results.
        if (!best || s > bestScore) {
            best = &r;
            bestScore = s;
        }
    }
    if (!best || bestScore < kYoutubeTrailerMinScore)
        return std::nullopt;
    return *best;
}

// The type outweighs everything else: the weakest trailer has 150, while the best teaser reaches
// 90 + 35 + 12 + 4 = 141.
std::optional<int> scoreTmdbTrailerCandidate(const QVariantMap &video, const QString &language)
{
    const auto text = [&](const char *key) {
        const QVariant v = video.value(QString::fromLatin1(key));
        // A missing field or one that is not a string reads as empty text, which fails the site,
        // key and type tests.
        return v.typeId() == QMetaType::QString ? trimUnicode(v.toString()) : QString();
    };
    if (text("site").toLower() != u"youtube")
        return std::nullopt;
    if (!isValidYoutubeVideoId(text("key")))
        return std::nullopt;
    const QString type = text("type").toLower();
    int score = 0;
    if (type == u"trailer")
        score = 150;
    else if (type == u"teaser")
        score = 90;
    else
        return std::nullopt;
    const QString lang = text("iso_639_1").toLower();
    // The two language bonuses exclude each other: an English entry gets 35 for an English client
    // and 18 for others.
    if (lang == preferredTrailerLanguageCode(language))
        score += 35;
    else if (lang == u"en")
        score += 18;
    const QVariant official = video.value(QStringLiteral("official"));
    // Only a real boolean counts; a text such as "true" adds nothing.
    if (official.typeId() == QMetaType::Bool && official.toBool())
        score += 12;
    const QString name = normalizedTrailerText(video.value(QStringLiteral("name")).toString());
    if (_containsPhrase(name, QStringLiteral("official")) || _containsPhrase(name, QStringLiteral("officiel")))
        score += 4;
    return score;
}

// Entries that are not maps or have no score are skipped. Any scored entry will do, so a lone
// teaser in another language is still returned.
std::optional<QString> pickTmdbYoutubeTrailerKey(const QVariantList &videos, const QString &language)
{
    std::optional<int> bestScore;
    QString bestKey;
    for (const QVariant &item : videos) {
        if (item.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap video = item.toMap();
        const auto s = scoreTmdbTrailerCandidate(video, language);
        if (!s)
            continue;
        if (!bestScore || *s > *bestScore) {
            bestScore = s;
            bestKey = trimUnicode(video.value(QStringLiteral("key")).toString());
        }
    }
    if (!bestScore)
        return std::nullopt;
    return bestKey;
}

} // namespace orvanel
