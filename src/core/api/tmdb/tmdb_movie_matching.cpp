/*
 * Turns one provider title into a short list of search queries and rates movies against a query.
 * Query building strips brackets, trailing ordinals and leading codes in several combinations, and
 * drops variants whose normalized form was already seen. Scoring compares normalized forms only,
 * so case, accents and punctuation do not count; it then adjusts for the release year and the vote
 * average. The functions keep no state between calls except constant word and character tables,
 * and the helpers that strip something return their input unchanged when their conditions fail,
 * which the query builder relies on to detect a real change.
 */
#include "core/api/tmdb/tmdb_movie_matching.h"

#include "core/utils/text.h"

#include <QSet>

#include <cmath>
#include <limits>

namespace orvanel::tmdb_match {

namespace {

bool isSpace(QChar c)
{
    return isEcmaSpace(c.unicode());
}

// Replaces each run of characters for which `inRun` holds by one space.
template<typename Pred> QString collapseRuns(const QString &text, Pred inRun)
{
    QString out;
    out.reserve(text.size());
    // True while inside a run, so that only its first character writes a space: "a::b" gives "a
    // b".
    bool inside = false;
    for (QChar c : text) {
        if (inRun(c)) {
            if (!inside)
                out.append(QLatin1Char(' '));
            inside = true;
        } else {
            out.append(c);
            inside = false;
        }
    }
    return out;
}

QString collapseSpaces(const QString &text)
{
    return trimUnicode(collapseRuns(text, isSpace));
}

QStringList words(const QString &text)
{
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool isYearText(const QString &text)
{
    if (text.size() != 4)
        return false;
    for (QChar c : text) {
        // QChar::isDigit also accepts digits of other scripts, hence the extra ASCII bound.
        if (!c.isDigit() || c.unicode() > 127)
            return false;
    }
    return text.startsWith(QLatin1String("19")) || text.startsWith(QLatin1String("20"));
}

// Words are lower-cased but not folded before the lookup in this and the next two tables, so
// entries must be in lower case.
const QSet<QString> &trailingFirstWords()
{
    static const QSet<QString> set {QStringLiteral("1"), QStringLiteral("01"), QStringLiteral("i"),
        QStringLiteral("one"), QStringLiteral("first"), QStringLiteral("premier"), QStringLiteral("premiere"),
        QStringLiteral("1er"), QStringLiteral("1ere")};
    return set;
}

const QSet<QString> &partWords()
{
    static const QSet<QString> set {QStringLiteral("part"), QStringLiteral("partie"), QStringLiteral("chapter"),
        QStringLiteral("chapitre"), QStringLiteral("episode"), QStringLiteral("ep"), QStringLiteral("volume"),
        QStringLiteral("vol")};
    return set;
}

// Words too common to prove that a real title is left once the trailing ordinal is gone.
const QSet<QString> &stopWords()
{
    static const QSet<QString> set {QStringLiteral("a"), QStringLiteral("an"), QStringLiteral("and"),
        QStringLiteral("de"), QStringLiteral("des"), QStringLiteral("du"), QStringLiteral("et"), QStringLiteral("la"),
        QStringLiteral("le"), QStringLiteral("les"), QStringLiteral("of"), QStringLiteral("the"), QStringLiteral("un"),
        QStringLiteral("une")};
    return set;
}

// The parenthesised groups "(...)" without a closing parenthesis inside: start and end.
template<typename Fn> void forEachParenthesised(const QString &text, Fn fn)
{
    qsizetype from = 0;
    while (true) {
        const qsizetype open = text.indexOf(QLatin1Char('('), from);
        if (open < 0)
            return;
        const qsizetype close = text.indexOf(QLatin1Char(')'), open + 1);
        if (close < 0)
            return;
        // As the expression \(([^)]*)\): a further "(" is an ordinary character of the group.
        fn(open, close);
        // Continues behind the closing parenthesis, so groups never overlap and the scan always
        // advances. An unclosed "(" ends it.
        from = close + 1;
    }
}

} // namespace

// Replacing runs class by class can leave neighbouring spaces, as in "A (B): C"; the final pass
// merges them into "A B C". Case and accents survive, since the result is sent as a query.
QString _cleanSearchQuery(const QString &text)
{
    static const QString brackets = QStringLiteral("()[]{}");
    static const QString separators = QStringLiteral(":;,_");
    QString out = collapseRuns(text, [](QChar c) { return brackets.contains(c); });
    out = collapseRuns(out, [](QChar c) { return separators.contains(c); });
    return collapseSpaces(out);
}

QString _foldLatin(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        switch (c) {
        case u'À':
        case u'Á':
        case u'Â':
        case u'Ã':
        case u'Ä':
        case u'Å':
        case u'à':
        case u'á':
        case u'â':
        case u'ã':
        case u'ä':
        case u'å':
            out.append(QLatin1Char('a'));
            break;
        case u'Ç':
        case u'ç':
            out.append(QLatin1Char('c'));
            break;
        case u'È':
        case u'É':
        case u'Ê':
        case u'Ë':
        case u'è':
        case u'é':
        case u'ê':
        case u'ë':
            out.append(QLatin1Char('e'));
            break;
        case u'Ì':
        case u'Í':
        case u'Î':
        case u'Ï':
        case u'ì':
        case u'í':
        case u'î':
        case u'ï':
            out.append(QLatin1Char('i'));
            break;
        case u'Ñ':
        case u'ñ':
            out.append(QLatin1Char('n'));
            break;
        case u'Ò':
        case u'Ó':
        case u'Ô':
        case u'Õ':
        case u'Ö':
        case u'ò':
        case u'ó':
        case u'ô':
        case u'õ':
        case u'ö':
            out.append(QLatin1Char('o'));
            break;
        case u'Ù':
        case u'Ú':
        case u'Û':
        case u'Ü':
        case u'ù':
        case u'ú':
        case u'û':
        case u'ü':
            out.append(QLatin1Char('u'));
            break;
        case u'Ý':
        case u'ý':
        case u'ÿ':
            out.append(QLatin1Char('y'));
            break;
        case u'Œ':
        case u'œ':
            // Ligatures grow to two letters, so the result can be longer than the input and
            // positions in the two texts do not correspond.
            out.append(QLatin1String("oe"));
            break;
        case u'Æ':
        case u'æ':
            out.append(QLatin1String("ae"));
            break;
        default:
            out.append(ch);
        }
    }
    return out;
}

// Folding must come before the replacement, or an accented letter would split its word: "Amélie"
// gives "amelie", not "am lie". A text with no Latin letter or digit left gives an empty form,
// which callers check for.
QString _normalizeForMatch(const QString &text)
{
    const QString folded = _foldLatin(text.toLower());
    const QString replaced = collapseRuns(folded, [](QChar c) {
        const char16_t u = c.unicode();
        return !((u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9'));
    });
    return collapseSpaces(replaced);
}

// A known year relaxes the word counts, as it helps tell films apart. "Rocky 1" becomes "Rocky"
// with a year but stays as it is without one; "Iron Man 1" becomes "Iron Man" either way.
QString _withoutTrailingProviderOne(const QString &text, bool yearKnown)
{
    const QStringList parts = words(_cleanSearchQuery(text));
    if (parts.size() < (yearKnown ? 2 : 3))
        return text;
    if (!trailingFirstWords().contains(parts.last().toLower()))
        return text;
    // In "Kill Bill Volume 1" the number belongs to "Volume", so both stay.
    if (partWords().contains(parts[parts.size() - 2].toLower()))
        return text;
    // Counts the words before the last one that carry meaning. "The One" has none, so it keeps its
    // "One" even when the year is known.
    int meaningful = 0;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QString word = parts[i].toLower();
        if (word.size() >= 2 && !stopWords().contains(word))
            ++meaningful;
    }
    if (meaningful < (yearKnown ? 1 : 2))
        return text;
    return parts.mid(0, parts.size() - 1).join(QLatin1Char(' '));
}

// Each group leaves a space so that its neighbours do not join: "Alien(1979)Redux" gives "Alien
// Redux". White space is tidied even without a group, so the result may differ from the input in
// spacing alone.
QString _withoutParentheticals(const QString &text)
{
    QString out;
    qsizetype last = 0;
    forEachParenthesised(text, [&](qsizetype open, qsizetype close) {
        out.append(QStringView(text).mid(last, open - last));
        out.append(QLatin1Char(' '));
        last = close + 1;
    });
    out.append(QStringView(text).mid(last));
    return collapseSpaces(out);
}

QStringList _parentheticalAliases(const QString &text)
{
    QStringList aliases;
    forEachParenthesised(text, [&](qsizetype open, qsizetype close) {
        const QString inner = trimUnicode(QStringView(text).mid(open + 1, close - open - 1));
        if (!inner.isEmpty() && !isYearText(inner))
            aliases.append(inner);
    });
    return aliases;
}

QString _withoutLeadingSagaCode(const QString &text)
{
    const QStringList parts = words(_cleanSearchQuery(text));
    if (parts.size() < 3)
        return text;
    const QString &first = parts.first();
    qsizetype letters = 0;
    while (letters < first.size() && first[letters].unicode() < 128 && first[letters].isLetter())
        ++letters;
    // Everything after the leading letters counts as the digit part and must consist of digits.
    // "AB1" has 2 letters and 1 digit and is dropped; "Se7en" has 2 letters and the rest "7en",
    // too long and not all digits, so it stays.
    const qsizetype digits = first.size() - letters;
    bool allDigits = true;
    for (qsizetype i = letters; i < first.size(); ++i)
        allDigits = allDigits && first[i].unicode() >= u'0' && first[i].unicode() <= u'9';
    if (letters < 1 || letters > 4 || digits < 1 || digits > 2 || !allDigits)
        return text;
    return parts.mid(1).join(QLatin1Char(' '));
}

std::optional<int> _extractYear(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString &t = *text;
    // The window moves one character at a time and the first match wins: "1917 (2019)" gives 1917,
    // and a year inside a longer run of digits counts too.
    for (qsizetype i = 0; i + 4 <= t.size(); ++i) {
        const QStringView four = QStringView(t).mid(i, 4);
        bool digits = true;
        for (QChar c : four)
            digits = digits && c.unicode() >= u'0' && c.unicode() <= u'9';
        if (digits && (four.startsWith(u"19") || four.startsWith(u"20")))
            return four.toInt();
    }
    return std::nullopt;
}

QStringList _movieSearchQueries(const QString &s, bool yearKnown)
{
    QStringList queries;
    QSet<QString> seen;
    // Compares by normalized form but stores the cleaned text, so the query keeps its accents. The
    // first spelling of a form wins.
    const auto add = [&](const QString &text) {
        const QString clean = _cleanSearchQuery(text);
        if (clean.isEmpty())
            return;
        const QString form = _normalizeForMatch(clean);
        if (form.isEmpty() || seen.contains(form))
            return;
        seen.insert(form);
        queries.append(clean);
    };
    // The order is the priority, because the list is cut to six at the end: the full title first,
    // then shorter forms, then aliases. With a known year, "Rocky 1 (Balboa)" gives "Rocky 1
    // Balboa", "Rocky 1", "Rocky" and "Balboa".
    add(s);
    if (const QString w = _withoutTrailingProviderOne(s, yearKnown); w != s)
        add(w);
    const QString w = _withoutParentheticals(s);
    if (w != s) {
        add(w);
        if (const QString w1 = _withoutTrailingProviderOne(w, yearKnown); w1 != w)
            add(w1);
    }
    for (const QString &alias : _parentheticalAliases(s)) {
        add(alias);
        if (const QString bare = _withoutLeadingSagaCode(alias); bare != alias)
            add(bare);
    }
    return queries.mid(0, 6);
}

// Both texts must already be normalized, and the query must not be empty, since every title starts
// with an empty text. The tests run from strictest to loosest, because an equal title would also
// pass the later ones.
double _scoreNormalizedTitle(const QString &t, const QString &q)
{
    if (t == q)
        return 120;
    if (t.startsWith(q))
        return 100;
    if (t.contains(q))
        return 85;
    const QStringList qWords = words(q);
    const QSet<QString> qSet(qWords.cbegin(), qWords.cend());
    const QStringList tWords = words(t);
    const QSet<QString> tSet(tWords.cbegin(), tWords.cend());
    int shared = 0;
    for (const QString &word : qSet)
        shared += tSet.contains(word) ? 1 : 0;
    // Each distinct query word found adds 12 and each missing one costs 3: "iron man returns"
    // against "the iron giant" shares one of three, so 12 - 6 = 6. With nothing shared the score
    // is negative.
    return 12.0 * shared - 3.0 * (qSet.size() - shared);
}

double _scoreMovieMatch(const TmdbMovie &movie, const QString &q, std::optional<int> year)
{
    if (q.isEmpty())
        return 0;
    QStringList candidates {movie.title};
    if (movie.originalTitle && *movie.originalTitle != movie.title)
        candidates.append(*movie.originalTitle);
    // Starts at minus infinity rather than 0 so that a negative best score survives; it stays
    // infinite only when no title has a usable form, and then counts as 0.
    double titleScore = -std::numeric_limits<double>::infinity();
    for (const QString &candidate : candidates) {
        const QString form = _normalizeForMatch(candidate);
        if (!form.isEmpty())
            titleScore = std::max(titleScore, _scoreNormalizedTitle(form, q));
    }
    double score = std::isinf(titleScore) ? 0.0 : titleScore;
    if (year) {
        if (const std::optional<int> released = _extractYear(movie.releaseDate)) {
            const int d = std::abs(*released - *year);
            // A distance of 3 years already costs 6 points and one of 10 costs 20. A movie without
            // a readable release year is neither raised nor lowered.
            score += d == 0 ? 20 : d == 1 ? 12 : d == 2 ? 6 : -2.0 * d;
        }
    }
    // The vote weighs little and mainly orders near-equal matches: an exact title in the right
    // year with a vote of 7.9 scores 120 + 20 + 0.79 = 140.79.
    return score + 0.1 * movie.voteAverage;
}

// Cuts each tag at its first "-" or "_" and ignores case, so "pt-BR" matches "PT". Two empty tags
// also count as the same.
bool _sameLanguage(const QString &a, const QString &b)
{
    const auto primary = [](const QString &tag) {
        const QString t = trimUnicode(tag).toLower();
        for (qsizetype i = 0; i < t.size(); ++i) {
            if (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('_'))
                return t.left(i);
        }
        return t;
    };
    return primary(a) == primary(b);
}

} // namespace orvanel::tmdb_match
