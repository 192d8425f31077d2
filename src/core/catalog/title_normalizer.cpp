/*
 * Turns playlist names into a title, a year and a list of tags, and compares titles through
 * reduced keys. normalizeVodTitle does the main work: it takes leading codes, years, bracketed
 * tags and quality or language words off one text in a fixed order, each step working on what the
 * previous one left. normalizeForComparison makes the keys that titlesRepresentSameFilm weighs,
 * while the search and episode functions fall back to the raw name when cleaning leaves nothing.
 * Hand-written scanners follow the same rules as many of the regular expressions, so a changed
 * rule has to be changed in both.
 */
#include "core/catalog/title_normalizer.h"

#include "core/utils/text.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace orvanel {

namespace {

constexpr EcmaCase kCaseless = EcmaCase::Insensitive;

// ECMAScript's `\w` (and so `\b`): ASCII only.
constexpr std::array<bool, 128> kAsciiWord = [] {
    std::array<bool, 128> table {};
    for (int c = 0; c < 128; ++c)
        table[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    return table;
}();

inline bool isAsciiWord(char16_t c)
{
    // The range test comes first because it guards the table index. An accented letter is no word
    // character here, so "français" falls into the words "fran" and "ais" with a boundary on each
    // side of the "ç".
    return c < 128 && kAsciiWord[c];
}

// isEcmaSpace with the ASCII answer inline (most characters are ASCII).
inline bool isSpace(char16_t c)
{
    return c < 0x80 ? (c == u' ' || (c >= 0x09 && c <= 0x0D)) : isEcmaSpace(c);
}

// `\b` between `at - 1` and `at`.
inline bool isWordBoundary(QStringView text, qsizetype at)
{
    // Both ends of the text count as non-word characters, so a word touching the start or the end
    // has its boundary there.
    const bool before = at > 0 && isAsciiWord(text[at - 1].unicode());
    const bool after = at < text.size() && isAsciiWord(text[at].unicode());
    return before != after;
}

// `_vodSeparators` and `_whitespace` members.
inline bool isSeparatorOrSpace(char16_t c)
{
    return c == u'.' || c == u'_' || c == u'-' || c == u'|' || c == u'/' || isSpace(c);
}

// `_comparisonNonWord`'s complement.
inline bool isComparisonKept(char16_t c)
{
    // Expects text already lower-cased: a capital is not in the kept class and would be dropped
    // like punctuation.
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
    switch (c) {
    case u'à':
    case u'â':
    case u'ä':
    case u'é':
    case u'è':
    case u'ê':
    case u'ë':
    case u'ï':
    case u'î':
    case u'ô':
    case u'ù':
    case u'û':
    case u'ü':
    case u'ÿ':
    case u'ç':
    case u'œ':
    case u'æ':
        return true;
    default:
        return false;
    }
}

// Case-insensitive as ecmaRegex builds it: ASCII letters with ASCII letters, a Latin-1
// lower-case letter with its capital; anything else only itself.
inline bool equalsFolded(char16_t textChar, char16_t patternChar)
{
    // The pattern character must be given in lower case, since only the text's side is folded.
    if (textChar == patternChar)
        return true;
    if (patternChar >= u'a' && patternChar <= u'z')
        return asciiLower(textChar) == patternChar;
    // Capitals lie 0x20 below their small letters here: "ç" (0xE7) also accepts "Ç" (0xC7). 0xF7
    // is the division sign, whose counterpart 0xD7 is the multiplication sign, so the two must not
    // be paired.
    if (patternChar >= 0xE0 && patternChar <= 0xFE && patternChar != 0xF7)
        return textChar == patternChar - 0x20;
    return false;
}

// Full upper-casing, by hand when the text is ASCII (tags and codes nearly always are).
QString upperCased(QStringView text)
{
    // Full case mapping can change the length ("ß" becomes "SS"), so text outside ASCII goes to
    // Qt; the loop below relies on one character out for each one in.
    if (!std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toString().toUpper();
    QString out(text.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (const QChar c : text)
        *d++ = QChar(c.unicode() >= u'a' && c.unicode() <= u'z' ? char16_t(c.unicode() - 32) : c.unicode());
    return out;
}

// Full lower-casing, by hand when the text is ASCII.
QString lowerCased(QStringView text)
{
    if (!std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toString().toLower();
    QString out(text.size(), Qt::Uninitialized);
    QChar *d = out.data();
    for (const QChar c : text)
        *d++ = QChar(asciiLower(c.unicode()));
    return out;
}

// Every run of characters for which `drop` holds becomes one space; nothing is left at either
// end. One pass into one buffer.
template<typename Drop> QString collapseRuns(QStringView text, Drop drop)
{
    // The input's size is enough, because each space written stands for at least one dropped
    // character.
    QString out(text.size(), Qt::Uninitialized);
    QChar *d = out.data();
    qsizetype n = 0;
    bool pendingSpace = false;
    for (const QChar c : text) {
        if (drop(c.unicode())) {
            // A space is only owed here and is written when the next kept character arrives. That
            // leaves none at the end, and the test on n leaves none at the start: "..A--B. " gives
            // "A B".
            pendingSpace = n > 0;
            continue;
        }
        if (pendingSpace) {
            d[n++] = u' ';
            pendingSpace = false;
        }
        d[n++] = c;
    }
    out.truncate(n);
    return out;
}

// Pattern texts are the ECMAScript originals; ecmaRegex adapts them to PCRE2.

const QRegularExpression &_iptvPrefixTag()
{
    // Built on the first call and kept for the rest of the program, as in the accessors below, so
    // the references and pointers they give out stay valid.
    static const QRegularExpression re
        = ecmaRegex(u"^\\|?\\s*(FR|EN|DE|ES|IT|PT|AR|TR|RU|NL|PL|JA|KO|ZH|VF|VO|VOSTFR|"
                    u"MULTI|TRUEFRENCH|FRENCH|4K|UHD|HD|SD|FHD|1080P|720P|480P)\\s*\\|\\s*",
            kCaseless);
    return re;
}

const QRegularExpression &_leadingAlphanumPipe()
{
    static const QRegularExpression re = ecmaRegex(u"^\\|?\\s*([A-Z0-9]{2,8})\\s*\\|\\s*", kCaseless);
    return re;
}

// A country or language code before a colon, as providers write it ("FR: ", "CA: "): exactly two
// capitals, so a title's own colon ("Alien: Romulus", "CSI: Miami") stays.
const QRegularExpression &_leadingCountryColon()
{
    static const QRegularExpression re = ecmaRegex(u"^([A-Z]{2})\\s*:\\s*");
    return re;
}

const QRegularExpression &_digitsOnlyToken()
{
    static const QRegularExpression re = ecmaRegex(u"^\\d+$");
    return re;
}

const QRegularExpression &_seasonToken()
{
    static const QRegularExpression re = ecmaRegex(u"^S\\d{1,2}$", kCaseless);
    return re;
}

const QRegularExpression &_pipeDelimitedYear()
{
    static const QRegularExpression re = ecmaRegex(u"\\|\\s*((?:19|20)\\d{2})\\s*\\|");
    return re;
}

const QRegularExpression &_trailingPipeYear()
{
    static const QRegularExpression re = ecmaRegex(u"\\|\\s*((?:19|20)\\d{2})\\s*$");
    return re;
}

const QRegularExpression &_trailingPipe()
{
    static const QRegularExpression re = ecmaRegex(u"\\|\\s*$");
    return re;
}

const QRegularExpression &_yearInParens()
{
    // Takes four digits of any value, unlike the bare and piped years, which must start with 19 or
    // 20: the brackets already mark the number as a year.
    static const QRegularExpression re = ecmaRegex(u"\\((\\d{4})\\)");
    return re;
}

const QRegularExpression &_bracketTags()
{
    static const QRegularExpression re = ecmaRegex(u"\\[([^\\]]*)\\]");
    return re;
}

const QRegularExpression &_qualityKeywords()
{
    static const QRegularExpression re = ecmaRegex(
        u"\\b(360p|480p|576p|720p|1080p|2160p|4320p|sd|hd|fhd|full\\s*hd|4k|8k|uhd|hdr|hdr10|dolby|atmos|x264|x265|"
        u"h\\.?264|h\\.?265|hevc|avc|webrip|web-?dl|brrip|bdrip|blu-?ray|dvdrip|hdtv|hdrip|remux|aac|dts|ac3|flac|mp3|"
        u"truehd|mkv|mp4|avi|backup|back\\s*up|bkp|server\\s*\\d+|srv\\s*\\d+)\\b",
        kCaseless);
    return re;
}

const QRegularExpression &_langKeywords()
{
    static const QRegularExpression re
        = ecmaRegex(u"\\b(french|fran[cç]ais|vostfr|vf|vo|multi|truefrench|english|german|deutsch|spanish|espa[nñ]ol|"
                    u"italian|italiano|portuguese|portugu[eê]s|arabic|arabe|turkish|hindi)\\b",
            kCaseless);
    return re;
}

const QRegularExpression &_yearStandalone()
{
    static const QRegularExpression re = ecmaRegex(u"\\b((?:19|20)\\d{2})\\b");
    return re;
}

const QRegularExpression &_vodSeparators()
{
    static const QRegularExpression re = ecmaRegex(u"[._\\-|/]+");
    return re;
}

const QRegularExpression &_whitespace()
{
    static const QRegularExpression re = ecmaRegex(u"\\s+");
    return re;
}

const QRegularExpression &_comparisonNonWord()
{
    static const QRegularExpression re = ecmaRegex(u"[^a-z0-9àâäéèêëïîôùûüÿçœæ]+");
    return re;
}

const QRegularExpression &_anyLetter()
{
    static const QRegularExpression re = ecmaRegex(u"\\p{L}");
    return re;
}

const QRegularExpression &_latinLetter()
{
    static const QRegularExpression re = ecmaRegex(u"[A-Za-z]");
    return re;
}

const QRegularExpression &_sxeCode()
{
    // White space may stand between the two halves, so "S1 E5" and "s01e05" both match, while the
    // boundaries keep the code from starting or ending inside a longer word.
    static const QRegularExpression re = ecmaRegex(u"\\bS(\\d{1,2})\\s*E(\\d{1,3})\\b", kCaseless);
    return re;
}

const QRegularExpression &_nxCode()
{
    // At most two digits may stand before the "x", and a boundary before them, so a picture size
    // such as "1920x1080" is not read as season and episode.
    static const QRegularExpression re = ecmaRegex(u"\\b(\\d{1,2})x(\\d{1,3})\\b", kCaseless);
    return re;
}

const QRegularExpression &_leadingEpisodeMarker()
{
    // The separator after the number is required: "E5 - Pilot" loses its marker, while "E5 Pilot"
    // keeps it.
    static const QRegularExpression re = ecmaRegex(u"^E\\d+\\s*[·.\\-–—]\\s*", kCaseless);
    return re;
}

const QRegularExpression &_leadingSeparators()
{
    static const QRegularExpression re = ecmaRegex(u"^[·.\\-|–—:\\s]+");
    return re;
}

const QHash<QString, QString> &languageWordTags()
{
    static const QHash<QString, QString> table {
        {QStringLiteral("french"), QStringLiteral("FR")},
        {QStringLiteral("français"), QStringLiteral("FR")},
        {QStringLiteral("francais"), QStringLiteral("FR")},
        {QStringLiteral("truefrench"), QStringLiteral("FR")},
        {QStringLiteral("vf"), QStringLiteral("VF")},
        {QStringLiteral("vostfr"), QStringLiteral("VOSTFR")},
        {QStringLiteral("vo"), QStringLiteral("VO")},
        {QStringLiteral("multi"), QStringLiteral("MULTI")},
        {QStringLiteral("english"), QStringLiteral("EN")},
        {QStringLiteral("german"), QStringLiteral("DE")},
        {QStringLiteral("deutsch"), QStringLiteral("DE")},
        {QStringLiteral("spanish"), QStringLiteral("ES")},
        {QStringLiteral("español"), QStringLiteral("ES")},
        {QStringLiteral("espanol"), QStringLiteral("ES")},
        {QStringLiteral("italian"), QStringLiteral("IT")},
        {QStringLiteral("italiano"), QStringLiteral("IT")},
        {QStringLiteral("portuguese"), QStringLiteral("PT")},
        {QStringLiteral("português"), QStringLiteral("PT")},
        {QStringLiteral("portugues"), QStringLiteral("PT")},
        {QStringLiteral("arabic"), QStringLiteral("AR")},
        {QStringLiteral("arabe"), QStringLiteral("AR")},
        {QStringLiteral("turkish"), QStringLiteral("TR")},
        {QStringLiteral("hindi"), QStringLiteral("HI")},
    };
    return table;
}

// `_qualityKeywords` and `_langKeywords` as word lists ("[cç]" spelt as two alternatives).
const WordAlternatives &qualityWords()
{
    // A "*" stands for white space of any length, also none, "#" for a run of digits, and "?"
    // makes the character before it optional; a dot is a plain dot. Items are written in lower
    // case because the comparison folds only the text.
    static const WordAlternatives words {u"360p", u"480p", u"576p", u"720p", u"1080p", u"2160p", u"4320p", u"sd", u"hd",
        u"fhd", u"full*hd", u"4k", u"8k", u"uhd", u"hdr", u"hdr10", u"dolby", u"atmos", u"x264", u"x265", u"h.?264",
        u"h.?265", u"hevc", u"avc", u"webrip", u"web-?dl", u"brrip", u"bdrip", u"blu-?ray", u"dvdrip", u"hdtv",
        u"hdrip", u"remux", u"aac", u"dts", u"ac3", u"flac", u"mp3", u"truehd", u"mkv", u"mp4", u"avi", u"backup",
        u"back*up", u"bkp", u"server*#", u"srv*#"};
    return words;
}

const WordAlternatives &languageWords()
{
    static const WordAlternatives words {u"french", u"francais", u"français", u"vostfr", u"vf", u"vo", u"multi",
        u"truefrench", u"english", u"german", u"deutsch", u"spanish", u"espanol", u"español", u"italian", u"italiano",
        u"portuguese", u"portugues", u"português", u"arabic", u"arabe", u"turkish", u"hindi"};
    return words;
}

void addTag(QStringList &tags, const QString &tag)
{
    // The list stays in the order in which tags were first met.
    if (!tags.contains(tag))
        tags.append(tag);
}

// Separator runs and white-space runs become one space; the result is trimmed. (Replacing
// `_vodSeparators` runs and then `_whitespace` runs by one space gives exactly this.)
QString collapseSeparators(QStringView text)
{
    return collapseRuns(text, isSeparatorOrSpace);
}

bool _isBlankAfterCleanup(QStringView text)
{
    // An empty text counts as blank too. The year and bracket steps ask this before they commit,
    // so that a film called "1917" does not lose its whole title to the year.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return isSeparatorOrSpace(c.unicode()); });
}

// Pieces of at least 2 characters after splitting at white-space runs.
int wordCount(QStringView text)
{
    // Length is counted in UTF-16 units, and one-unit pieces do not count: "A Quiet Place" has 2
    // words. The last piece has no white space after it and is added on return.
    int count = 0;
    qsizetype piece = 0;
    for (const QChar c : text) {
        if (isSpace(c.unicode())) {
            count += piece >= 2 ? 1 : 0;
            piece = 0;
        } else {
            ++piece;
        }
    }
    return count + (piece >= 2 ? 1 : 0);
}

bool hasAsciiLetter(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return isAsciiLetter(c.unicode()); });
}

bool _isNonLatinScript(const QString &text)
{
    // At least one letter is required, so a segment of digits or signs alone does not pass as a
    // foreign script.
    return !hasAsciiLetter(text) && _anyLetter().match(text).hasMatch();
}

// Replaces the first occurrence of `needle` as plain text, which may sit before the regular
// expression's own match (a year inside a longer number, say).
QString replaceFirstPlain(const QString &text, const QString &needle, const QString &with)
{
    const qsizetype at = text.indexOf(needle);
    if (at < 0)
        return text;
    QString out = text;
    out.replace(at, needle.size(), with);
    return out;
}

// Replaces every match by one space in the same pass that reports each match.
template<typename Fn> QString replaceEachWithSpace(const QString &text, const WordAlternatives &words, Fn onMatch)
{
    auto m = words.find(text);
    if (!m.found())
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    while (m.found()) {
        // Searching goes on in the unchanged input, so positions stay true while the output grows;
        // copied marks the end of the last match. The view handed to the callback points into that
        // input, so a callback that wants to keep the word must copy it.
        const QStringView matched = QStringView(text).sliced(m.start, m.end - m.start);
        onMatch(matched);
        out += QStringView(text).sliced(copied, m.start - copied);
        out += u' ';
        copied = m.end;
        m = words.find(text, m.end);
    }
    out += QStringView(text).sliced(copied);
    return out;
}

// `_yearInParens`: "(" four digits ")".
struct YearInParens {
    qsizetype start = -1;
    bool found() const { return start >= 0; }
};

YearInParens findYearInParens(QStringView text)
{
    // Six characters must remain from the bracket on, which keeps the reads below inside the text.
    // A bracket that fails only moves the search one further: "Heat (US) (1995)" passes over 5 and
    // returns 10.
    for (qsizetype at = text.indexOf(u'('); at >= 0 && at + 5 < text.size(); at = text.indexOf(u'(', at + 1)) {
        if (isAsciiDigit(text[at + 1].unicode()) && isAsciiDigit(text[at + 2].unicode())
            && isAsciiDigit(text[at + 3].unicode()) && isAsciiDigit(text[at + 4].unicode()) && text[at + 5] == u')')
            return {at};
    }
    return {};
}

// `_yearStandalone`: the first word of exactly four ASCII digits starting with 19 or 20 (the
// year's own `\b`s make it a whole word).
qsizetype findStandaloneYear(QStringView text)
{
    const qsizetype size = text.size();
    qsizetype at = 0;
    while (at < size) {
        if (!isAsciiWord(text[at].unicode())) {
            ++at;
            continue;
        }
        qsizetype end = at + 1;
        while (end < size && isAsciiWord(text[end].unicode()))
            ++end;
        // The whole word must be four long, so "2019a" and "x2019" are passed over. The underscore
        // is a word character: "Film_2019" is a single word without a year, while "Film.2019"
        // yields one.
        if (end - at == 4) {
            const char16_t a = text[at].unicode();
            const char16_t b = text[at + 1].unicode();
            if (((a == u'1' && b == u'9') || (a == u'2' && b == u'0')) && isAsciiDigit(text[at + 2].unicode())
                && isAsciiDigit(text[at + 3].unicode()))
                return at;
        }
        at = end;
    }
    return -1;
}

// `_bracketTags` matches in order: each "[" with the first "]" after it.
template<typename Fn> void forEachBracketTag(QStringView text, Fn onTag)
{
    qsizetype open = text.indexOf(u'[');
    while (open >= 0) {
        // A "[" without a "]" after it ends the walk and stays in the text. An inner "[" belongs
        // to the tag around it: "[a[b]" is one tag from the first bracket to the only closing one.
        const qsizetype close = text.indexOf(u']', open + 1);
        if (close < 0)
            return;
        onTag(open, close);
        open = text.indexOf(u'[', close + 1);
    }
}

// Four ASCII digits starting with 19 or 20 at `at` (the years of the pipe patterns).
bool isYearAt(QStringView text, qsizetype at)
{
    // Says nothing about the character after the fourth digit. Callers check that a pipe or the
    // end follows, which is what refuses "| 20195 |".
    if (at + 4 > text.size())
        return false;
    const char16_t a = text[at].unicode();
    const char16_t b = text[at + 1].unicode();
    return ((a == u'1' && b == u'9') || (a == u'2' && b == u'0')) && isAsciiDigit(text[at + 2].unicode())
        && isAsciiDigit(text[at + 3].unicode());
}

qsizetype skipSpaces(QStringView text, qsizetype at)
{
    while (at < text.size() && isSpace(text[at].unicode()))
        ++at;
    return at;
}

// The three replacements of `_pipeDelimitedYear` (every "| 2019 |" becomes " (2019) |"),
// `_trailingPipeYear` (a last "| 2019" becomes " (2019)") and `_trailingPipe` (a last "|" goes),
// then a trim.
QString _liftPipeDelimitedYear(const QString &input)
{
    QString text;
    text.reserve(input.size() + 8);
    qsizetype copied = 0;
    for (qsizetype pipe = input.indexOf(u'|'); pipe >= 0;) {
        const qsizetype year = skipSpaces(input, pipe + 1);
        if (isYearAt(input, year)) {
            const qsizetype close = skipSpaces(input, year + 4);
            // The year counts only when a second pipe closes it. That pipe is written out again
            // but the search resumes behind it, so it cannot open the next match, just as a global
            // replacement would not reuse it.
            if (close < input.size() && input[close] == u'|') {
                text += QStringView(input).sliced(copied, pipe - copied);
                text += QLatin1String(" (");
                text += QStringView(input).sliced(year, 4);
                text += QLatin1String(") |");
                copied = close + 1;
                pipe = input.indexOf(u'|', copied);
                continue;
            }
        }
        pipe = input.indexOf(u'|', pipe + 1);
    }
    text += QStringView(input).sliced(copied);

    // Only the last pipe can be followed by nothing but a year and white space.
    if (const qsizetype pipe = text.lastIndexOf(u'|'); pipe >= 0) {
        const qsizetype year = skipSpaces(text, pipe + 1);
        if (isYearAt(text, year) && skipSpaces(text, year + 4) == text.size()) {
            // Copies the digits before the replacement below overwrites the text they are read
            // from.
            const QString lifted = QStringLiteral(" (%1)").arg(QStringView(text).sliced(year, 4));
            text.replace(pipe, text.size() - pipe, lifted);
        }
    }
    // Looks for the last pipe anew, since the step above may have removed one. "Dune | 2021 |"
    // became "Dune  (2021) |" in the loop and loses its closing pipe here.
    if (const qsizetype pipe = text.lastIndexOf(u'|'); pipe >= 0 && skipSpaces(text, pipe + 1) == text.size())
        text.truncate(pipe);
    return trimUnicode(text);
}

// `^\|?\s*(code)\s*\|\s*`, the code being the run of characters for which `inCode` holds
// (the leading patterns' codes are made of ASCII letters and digits, so the run is the only
// candidate). `end` is -1 when there is no such prefix.
struct LeadingCode {
    QStringView code;
    qsizetype end = -1;
};

LeadingCode leadingPipeCode(QStringView text)
{
    // The leading pipe is optional, so "FR | Dune" and "|FR| Dune" both give the code "FR"; in the
    // second, end is 5, the index of the "D".
    qsizetype at = text.startsWith(u'|') ? 1 : 0;
    at = skipSpaces(text, at);
    const qsizetype codeStart = at;
    while (at < text.size() && isAsciiWord(text[at].unicode()) && text[at] != u'_')
        ++at;
    const qsizetype codeEnd = at;
    at = skipSpaces(text, at);
    if (at >= text.size() || text[at] != u'|')
        return {};
    // The code may be empty, as for "||Dune", and callers have to refuse that. It is a view into
    // the text, so it must be used or copied before the text is replaced.
    return {text.sliced(codeStart, codeEnd - codeStart), skipSpaces(text, at + 1)};
}

// The alternatives of `_iptvPrefixTag`. A short list compared in place: cheaper than hashing
// an upper-cased copy of the code.
bool isPrefixTag(QStringView code)
{
    static constexpr std::u16string_view kTags[] = {u"fr", u"en", u"de", u"es", u"it", u"pt", u"ar", u"tr", u"ru",
        u"nl", u"pl", u"ja", u"ko", u"zh", u"vf", u"vo", u"vostfr", u"multi", u"truefrench", u"french", u"4k", u"uhd",
        u"hd", u"sd", u"fhd", u"1080p", u"720p", u"480p"};
    return std::any_of(std::begin(kTags), std::end(kTags), [&](std::u16string_view tag) {
        if (qsizetype(tag.size()) != code.size())
            return false;
        for (std::size_t k = 0; k < tag.size(); ++k) {
            if (!equalsFolded(code[qsizetype(k)].unicode(), tag[k]))
                return false;
        }
        return true;
    });
}

// `_digitsOnlyToken` or `_seasonToken` on an upper-cased code of ASCII letters and digits.
bool isNumberOrSeasonCode(QStringView code)
{
    const auto digits = [](QStringView part) {
        return !part.isEmpty()
            && std::all_of(part.begin(), part.end(), [](QChar c) { return isAsciiDigit(c.unicode()); });
    };
    // "24", "S1" and "S01" are held back from being taken for a provider's code, while "S123" is
    // too long for a season. The "S" is compared as a capital, hence the need for an upper-cased
    // code.
    return digits(code) || (code.size() >= 2 && code.size() <= 3 && code[0] == u'S' && digits(code.sliced(1)));
}

QString _preferFilmTitlePipeSegment(const QString &text)
{
    if (!text.contains(u'|'))
        return text;
    QStringList segments;
    for (const QString &part : text.split(u'|')) {
        QString segment = trimUnicode(part);
        if (!segment.isEmpty())
            segments.append(std::move(segment));
    }
    // A single segment is no choice; the pipes still in the text become spaces in the caller's
    // last step.
    if (segments.size() < 2)
        return text;

    qsizetype best = -1;
    qsizetype bestLength = 0;
    int bestWords = 0;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const qsizetype length = segments[i].size();
        const int words = wordCount(segments[i]);
        // Only a segment that looks like a full title competes here: at least 8 characters and 2
        // words. In "Action | The Dark Knight" the first has 6 characters and drops out, so the
        // second is taken.
        if (length < 8 || words < 2)
            continue;
        // The longest segment wins, then the one with more words; on a full tie the earlier one
        // stays.
        if (best < 0 || length > bestLength || (length == bestLength && words > bestWords)) {
            best = i;
            bestLength = length;
            bestWords = words;
        }
    }

    std::optional<QString> taken;
    if (best >= 0) {
        taken = segments[best];
    } else {
        const QString &first = segments.first();
        const QString &last = segments.last();
        const int lastWords = wordCount(last);
        // The fallbacks favour the last segment, treating what comes first as a category or label.
        // "Ab | Up Now" ends here with "Up Now", which is longer than "Ab" and has two words but
        // was too short for the loop above.
        if (last.size() > first.size() && lastWords >= 2) {
            // Lets a one-word title through after a short label: "Drama | Inception" gives
            // "Inception", as 5 is at most 14 and 9 is at least both 5 and 6.
            taken = last;
        } else if (segments.size() == 2 && first.size() <= 14 && last.size() >= first.size() && lastWords >= 1
            && last.size() >= 6) {
            // The next case is for a title followed by its name in another script, where the Latin
            // one is kept.
            taken = last;
        } else if (segments.size() == 2 && hasAsciiLetter(first) && _isNonLatinScript(last)) {
            taken = first;
        }
    }
    if (taken && *taken != trimmedView(text))
        return *taken;
    // Without a clear winner the whole text stays: "Up | Her" later becomes "Up Her" rather than
    // losing half of a title.
    return text;
}

} // namespace

// The order of the steps matters, since each reads what the one before left. "FR | Dune | 2021 |
// [4K]" first gives the tag FR, then the piped year becomes "(2021)" and is taken out, then the
// bracket gives the tag 4K, and the lone pipe left behind goes in the final collapse: title
// "Dune", year 2021.
NormalizedTitle normalizeVodTitle(const QString &rawTitle)
{
    // Most titles have nothing to trim: keep sharing the caller's text then.
    const QStringView trimmedRaw = trimmedView(rawTitle);
    QString text = trimmedRaw.size() == rawTitle.size() ? rawTitle : trimmedRaw.toString();
    QStringList tags;

    // Patterns that need a literal "|", "(" or "[" are skipped when the text has none: a match
    // attempt costs far more than the scan, and the result is the same.

    // Leading language/quality prefixes: "FR | ", "|EN| ".
    while (text.contains(u'|')) {
        const LeadingCode m = leadingPipeCode(text);
        if (m.end < 0 || !isPrefixTag(m.code))
            break;
        // Must precede the next line, because the code is a view into the text about to be
        // replaced. Each round removes at least one pipe, so the loop ends.
        addTag(tags, upperCased(m.code));
        text = trimUnicode(QStringView(text).sliced(m.end));
    }

    // Country codes before a colon, unless they would leave too little behind.
    while (text.size() > 2 && text[0] >= u'A' && text[0] <= u'Z' && text[1] >= u'A' && text[1] <= u'Z') {
        const QRegularExpressionMatch m = _leadingCountryColon().match(text);
        if (!m.hasMatch())
            break;
        QString rest = trimUnicode(QStringView(text).sliced(m.capturedEnd(0)));
        // "IT: Up" stays whole, as only 2 characters would be left and the two capitals may belong
        // to the title.
        if (rest.size() < 4)
            break;
        addTag(tags, m.captured(1));
        text = std::move(rest);
    }

    // Has to run before the next loop, which would read a short title as a code: "Dune | 2021"
    // would give the tag DUNE and the title "2021". Lifted to "Dune  (2021)", it holds no pipe any
    // more and the title survives.
    if (text.contains(u'|'))
        text = _liftPipeDelimitedYear(text);

    // Other short leading codes ("NF | "), unless they are numbers or season markers, or would
    // leave too little behind.
    while (text.contains(u'|')) {
        const LeadingCode m = leadingPipeCode(text);
        if (m.end < 0 || m.code.size() < 2 || m.code.size() > 8)
            break;
        const QString code = upperCased(m.code);
        if (isNumberOrSeasonCode(code))
            break;
        QString rest = trimUnicode(QStringView(text).sliced(m.end));
        // "NF | Dark" leaves 4 characters and gives up its code; "NF | You" leaves 3 and keeps it.
        if (rest.size() < 4)
            break;
        addTag(tags, code);
        text = std::move(rest);
    }

    std::optional<QString> year;
    if (const auto m = findYearInParens(text); m.found()) {
        const QString matched = text.sliced(m.start, 6);
        QString candidate = replaceFirstPlain(text, matched, QStringLiteral(" "));
        // The year is accepted only together with the shortened text, so both change or neither
        // does.
        if (!_isBlankAfterCleanup(candidate)) {
            year = matched.sliced(1, 4);
            text = std::move(candidate);
        }
    }

    if (text.contains(u'[')) {
        QString candidate;
        candidate.reserve(text.size());
        qsizetype copied = 0;
        forEachBracketTag(text, [&](qsizetype open, qsizetype close) {
            candidate += QStringView(text).sliced(copied, open - copied);
            candidate += u' ';
            copied = close + 1;
        });
        candidate += QStringView(text).sliced(copied);
        // copied is above 0 only when a closed pair was found. The text without its tags is built
        // first and the tags are recorded only if something of a title remains.
        if (copied > 0 && !_isBlankAfterCleanup(candidate)) {
            // Bracket tags are recorded even when the same tag is already in the list.
            forEachBracketTag(text, [&](qsizetype open, qsizetype close) {
                // Reads the tags from the old text, so this pass must come before the new text is
                // moved in. The content of one bracket stays one tag: "[multi vf]" gives "MULTI
                // VF".
                const QStringView inner = trimmedView(QStringView(text).sliced(open + 1, close - open - 1));
                if (!inner.isEmpty())
                    tags.append(upperCased(inner));
            });
            text = std::move(candidate);
        }
    }

    // Quality and language words go even when nothing else is left.
    text = replaceEachWithSpace(text, qualityWords(), [&](QStringView matched) { addTag(tags, upperCased(matched)); });
    text = replaceEachWithSpace(text, languageWords(), [&](QStringView matched) {
        const auto &table = languageWordTags();
        const auto it = table.constFind(lowerCased(matched));
        // Different words for one language share a tag, so "French" and "Français" in the same
        // name add FR once.
        addTag(tags, it != table.constEnd() ? *it : upperCased(matched));
    });

    // A bare number is tried only when no bracketed year was found: "2012 (2009)" gives the year
    // 2009 and keeps "2012" as its title.
    if (!year) {
        if (const qsizetype at = findStandaloneYear(text); at >= 0) {
            const QString matched = text.sliced(at, 4);
            QString candidate = replaceFirstPlain(text, matched, QStringLiteral(" "));
            if (!_isBlankAfterCleanup(candidate)) {
                year = matched;
                text = std::move(candidate);
            }
        }
    }

    // Comes after tags and years are gone, so that their characters do not make a segment look
    // longer than its title is.
    text = _preferFilmTitlePipeSegment(text);
    return NormalizedTitle {collapseSeparators(text), year, tags};
}

// Accents are kept, so "é" and "e" give different keys: "Amélie: Le Film" becomes "amélie le
// film". A text without a single kept character gives an empty key.
QString normalizeForComparison(const QString &text)
{
    // Runs of `_comparisonNonWord` become one space and the ends are trimmed; no white space is
    // in the kept class, so no further white-space pass is needed.
    const auto dropped = [](char16_t c) { return !isComparisonKept(c); };
    // Latin-1 letters lower-case one to one (A-Z and À-Þ but ×, by 32), so a Latin-1 text is
    // lowered on the way; anything else goes through the full Unicode lower-casing first.
    const bool latin1 = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; });
    // "Œ" lies beyond Latin-1 although its small form is in the kept class, so such text takes
    // this way.
    if (!latin1)
        return collapseRuns(text.toLower(), dropped);
    QString out(text.size(), Qt::Uninitialized);
    QChar *d = out.data();
    qsizetype n = 0;
    bool pendingSpace = false;
    for (const QChar ch : text) {
        char16_t c = ch.unicode();
        // 0xD7 is the multiplication sign, not a letter; it stays as it is and is then dropped as
        // punctuation.
        if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
            c += 32;
        if (dropped(c)) {
            pendingSpace = n > 0;
            continue;
        }
        if (pendingSpace) {
            d[n++] = u' ';
            pendingSpace = false;
        }
        d[n++] = QChar(c);
    }
    out.truncate(n);
    return out;
}

bool titlesRepresentSameFilm(
    const QString &keyA, const QString &keyB, const std::optional<QString> &yearA, const std::optional<QString> &yearB)
{
    // Comes before the years, so they weigh only on keys that differ.
    if (keyA == keyB)
        return true;
    if (keyA.isEmpty() || keyB.isEmpty())
        return false;
    if (yearA && yearB) {
        const QStringView a = trimmedView(*yearA);
        const QStringView b = trimmedView(*yearB);
        // A missing or blank year is no objection; only two known years that differ rule out a
        // match.
        if (!a.isEmpty() && !b.isEmpty() && a != b)
            return false;
    }

    const bool firstIsShorter = keyA.size() <= keyB.size();
    const QString &shorter = firstIsShorter ? keyA : keyB;
    const QString &longer = firstIsShorter ? keyB : keyA;
    // Allows for a small piece more or less in a long key. At the minimum of 14 characters, a
    // longer key of 15 passes (0.93) and one of 16 does not (0.875); short keys are left to the
    // word test.
    if (shorter.size() >= 14 && longer.contains(shorter)
        && static_cast<double>(shorter.size()) / static_cast<double>(longer.size()) >= 0.9)
        return true;

    // The distinct words of at least 2 characters, as sorted views (no copies, no hashing).
    const auto words = [](const QString &key) {
        std::vector<QStringView> out;
        for (const QStringView word : QStringView(key).split(u' ')) {
            if (word.size() >= 2)
                out.push_back(word);
        }
        // Sorting serves both the removal of duplicates and the side-by-side walk below. The views
        // point into the two keys, which outlive them.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    };
    const std::vector<QStringView> a = words(keyA);
    const std::vector<QStringView> b = words(keyB);
    // Without words on one side there is nothing to compare, and the share below keeps a divisor
    // above zero.
    if (a.empty() || b.empty())
        return false;
    qsizetype common = 0;
    for (auto ia = a.begin(), ib = b.begin(); ia != a.end() && ib != b.end();) {
        if (*ia < *ib) {
            ++ia;
        } else if (*ib < *ia) {
            // The smaller word cannot occur further on in the other list, so its side alone moves
            // on.
            ++ib;
        } else {
            ++common;
            ++ia;
            ++ib;
        }
    }
    const qsizetype unionSize = qsizetype(a.size() + b.size()) - common;
    // Shared words over all distinct words, whatever their order: 5 shared of 6 give 0.83 and
    // match, 4 of 5 give 0.8 and do not.
    return static_cast<double>(common) / static_cast<double>(unionSize) >= 0.82;
}

QString titleForTmdbSearch(const QString &rawTitle)
{
    const QString title = trimUnicode(normalizeVodTitle(rawTitle).title);
    // A name such as "HD" is cleaned away completely, so the trimmed raw name is used rather than
    // an empty one.
    return title.isEmpty() ? trimUnicode(rawTitle) : title;
}

EpisodeTitleParts parseIptvEpisodeTitleParts(const QString &episodeTitle, const QString &seriesName)
{
    QString text = trimUnicode(episodeTitle);
    std::optional<int> season;
    std::optional<int> episode;

    // The "S01E02" form is tried first and the "1x02" form only when it is absent. The pointer
    // remembers which one matched, for the replacement below.
    const QRegularExpression *code = &_sxeCode();
    auto m = code->match(text);
    if (!m.hasMatch()) {
        code = &_nxCode();
        m = code->match(text);
    }
    if (m.hasMatch()) {
        bool ok = false;
        if (const int value = m.captured(1).toInt(&ok, 10); ok)
            season = value;
        if (const int value = m.captured(2).toInt(&ok, 10); ok)
            episode = value;
        // Removes each occurrence of the code, though the numbers come from the first one only.
        // The match keeps its own copy of the text, but the captures are read before this line all
        // the same.
        text.replace(*code, QStringLiteral(" "));
    }

    if (const auto marker = _leadingEpisodeMarker().match(text); marker.hasMatch())
        text.remove(marker.capturedStart(0), marker.capturedLength(0));
    // The episode text and the series name go through the same cleaning, so "The.Show" and "The
    // Show" agree when the prefix is compared. "Dark S01E02 - Secrets" is "Dark Secrets" by now
    // and loses "Dark" below.
    text = trimUnicode(normalizeVodTitle(trimUnicode(text)).title);

    const QString series = trimUnicode(normalizeVodTitle(seriesName).title);
    if (!series.isEmpty()) {
        const QString seriesLower = series.toLower();
        if (text.toLower().startsWith(seriesLower)) {
            // The length comes from the lower-cased name, which may differ from the original's in
            // some scripts, so it is held to the size of the text.
            text = trimUnicode(QStringView(text).mid(std::min(seriesLower.size(), text.size())));
            // Colons, middle dots and long dashes survive the cleaning: "Dark: Secrets" is ":
            // Secrets" at this point.
            if (const auto lead = _leadingSeparators().match(text); lead.hasMatch())
                text.remove(lead.capturedStart(0), lead.capturedLength(0));
            text = trimUnicode(text);
        }
    }

    // "Dark S01E02" of the series "Dark" has nothing left, so the cleaned full title is shown with
    // its code, and the raw one if even that is empty.
    if (text.isEmpty()) {
        text = trimUnicode(normalizeVodTitle(episodeTitle).title);
        if (text.isEmpty())
            text = trimUnicode(episodeTitle);
    }
    // The episode stands before the season; both have the same type, so a swap would still
    // compile.
    return EpisodeTitleParts {text, episode, season};
}

WordAlternatives::WordAlternatives(std::initializer_list<const char16_t *> alternatives)
{
    // Alternatives are sorted into buckets by first letter, keeping the given order within each.
    // They must not be empty and must start with an ASCII word character. The stored views point
    // at the caller's strings, which have to outlive this object, as literals do.
    for (const char16_t *alternative : alternatives) {
        const std::u16string_view text(alternative);
        const char16_t first = asciiLower(text.front());
        Q_ASSERT(first < 128 && isAsciiWord(first));
        // An item with an accent, a dash or one of the special signs is not plain and goes through
        // matchAt. "français" needs this, because its ASCII word ends after "fran" and a
        // comparison of word lengths would fail.
        const bool plainWord = std::all_of(text.begin(), text.end(), [](char16_t c) { return isAsciiWord(c); });
        m_byFirst[first].push_back({text, plainWord});
    }
}

// Returns the index after the match, or -1. Each item takes as much as it can and never gives any
// back, which is enough as long as the following item cannot start with what was taken. "server
// 12" at 0 gives 9.
qsizetype WordAlternatives::matchAt(QStringView text, qsizetype at, std::u16string_view alternative)
{
    const qsizetype size = text.size();
    qsizetype i = at;
    for (std::size_t k = 0; k < alternative.size(); ++k) {
        const char16_t item = alternative[k];
        if (item == kAnySpaces) {
            while (i < size && isSpace(text[i].unicode()))
                ++i;
            continue;
        }
        if (item == kDigits) {
            if (i >= size || !isAsciiDigit(text[i].unicode()))
                return -1;
            while (i < size && isAsciiDigit(text[i].unicode()))
                ++i;
            continue;
        }
        // The "?" is seen one step ahead and then skipped together with its character, so
        // "web-?dl" accepts both "WEB-DL" and "webdl".
        const bool optional = k + 1 < alternative.size() && alternative[k + 1] == u'?';
        if (i < size && equalsFolded(text[i].unicode(), item))
            ++i;
        else if (!optional)
            return -1;
        if (optional)
            ++k;
    }
    // The alternative must end at a word boundary, so "server 12b" is refused even though all its
    // items matched.
    return isWordBoundary(text, i) ? i : -1;
}

qsizetype WordAlternatives::matchAtWordStart(QStringView text, qsizetype at) const
{
    // The caller guarantees a word character at this position, which keeps the index in the ASCII
    // range.
    const auto &candidates = m_byFirst[asciiLower(text[at].unicode())];
    if (candidates.empty())
        return -1;
    // The word's end is found once for all candidates, so a plain one is refused by length alone:
    // "hdr10" has 5 characters and cannot be "hd" or "hdr".
    qsizetype wordEnd = at + 1;
    while (wordEnd < text.size() && isAsciiWord(text[wordEnd].unicode()))
        ++wordEnd;
    for (const Alternative &alternative : candidates) {
        if (alternative.plainWord) {
            // Its own `\b` after it: the word must end where the alternative does.
            const std::u16string_view &word = alternative.text;
            if (qsizetype(word.size()) != wordEnd - at)
                continue;
            bool equal = true;
            for (std::size_t k = 1; equal && k < word.size(); ++k)
                equal = equalsFolded(text[at + qsizetype(k)].unicode(), word[k]);
            if (equal && equalsFolded(text[at].unicode(), word[0]))
                return wordEnd;
            continue;
        }
        if (const qsizetype end = matchAt(text, at, alternative.text); end >= 0)
            return end;
    }
    return -1;
}

WordAlternatives::Match WordAlternatives::find(QStringView text, qsizetype from) const
{
    const qsizetype size = text.size();
    qsizetype at = from;
    while (at < size) {
        const char16_t c = text[at].unicode();
        if (!isAsciiWord(c)) {
            ++at;
            continue;
        }
        // Every alternative starts with a word character, so a match starts where a word does.
        if (at == 0 || !isAsciiWord(text[at - 1].unicode())) {
            if (const qsizetype end = matchAtWordStart(text, at); end >= 0)
                return {at, end};
        }
        // After a failure the rest of the word is skipped, as no match can start there; each
        // character is thus passed only once here.
        ++at;
        while (at < size && isAsciiWord(text[at].unicode()))
            ++at;
    }
    return {};
}

// Pairs each pattern with its name. The call builds those not yet in use, and the pointers stay
// valid because the patterns are static.
QList<NamedPattern> titleNormalizerPatterns()
{
    return {
        {"_iptvPrefixTag", &_iptvPrefixTag()},
        {"_leadingAlphanumPipe", &_leadingAlphanumPipe()},
        {"_leadingCountryColon", &_leadingCountryColon()},
        {"_digitsOnlyToken", &_digitsOnlyToken()},
        {"_seasonToken", &_seasonToken()},
        {"_pipeDelimitedYear", &_pipeDelimitedYear()},
        {"_trailingPipeYear", &_trailingPipeYear()},
        {"_trailingPipe", &_trailingPipe()},
        {"_yearInParens", &_yearInParens()},
        {"_bracketTags", &_bracketTags()},
        {"_qualityKeywords", &_qualityKeywords()},
        {"_langKeywords", &_langKeywords()},
        {"_yearStandalone", &_yearStandalone()},
        {"_vodSeparators", &_vodSeparators()},
        {"_whitespace", &_whitespace()},
        {"_comparisonNonWord", &_comparisonNonWord()},
        {"_anyLetter", &_anyLetter()},
        {"_latinLetter", &_latinLetter()},
        {"_sxeCode", &_sxeCode()},
        {"_nxCode", &_nxCode()},
        {"_leadingEpisodeMarker", &_leadingEpisodeMarker()},
        {"_leadingSeparators", &_leadingSeparators()},
    };
}

} // namespace orvanel
