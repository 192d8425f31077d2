#include "core/catalog/title_normalizer.h"

#include "core/utils/text.h"

#include <QHash>
#include <QRegularExpressionMatchIterator>
#include <QSet>

namespace orvanel {

namespace {

constexpr EcmaCase kCaseless = EcmaCase::Insensitive;

// Pattern texts are the ECMAScript originals; ecmaRegex adapts them to PCRE2.

const QRegularExpression &_iptvPrefixTag()
{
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
    static const QRegularExpression re = ecmaRegex(u"\\bS(\\d{1,2})\\s*E(\\d{1,3})\\b", kCaseless);
    return re;
}

const QRegularExpression &_nxCode()
{
    static const QRegularExpression re = ecmaRegex(u"\\b(\\d{1,2})x(\\d{1,3})\\b", kCaseless);
    return re;
}

const QRegularExpression &_leadingEpisodeMarker()
{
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

void addTag(QStringList &tags, const QString &tag)
{
    if (!tags.contains(tag))
        tags.append(tag);
}

// Separator runs and white-space runs become one space; the result is trimmed.
QString collapseSeparators(QString text)
{
    text.replace(_vodSeparators(), QStringLiteral(" "));
    text.replace(_whitespace(), QStringLiteral(" "));
    return trimUnicode(text);
}

bool _isBlankAfterCleanup(const QString &text)
{
    return collapseSeparators(text).isEmpty();
}

// Pieces of at least 2 characters after splitting at white-space runs.
int wordCount(const QString &text)
{
    int count = 0;
    for (const QString &piece : text.split(_whitespace())) {
        if (piece.size() >= 2)
            ++count;
    }
    return count;
}

bool _isNonLatinScript(const QString &text)
{
    return _anyLetter().match(text).hasMatch() && !_latinLetter().match(text).hasMatch();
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

// Replaces every match by one space in the same pass that reports each match (one global
// match instead of two).
template<typename Fn> QString replaceEachWithSpace(const QString &text, const QRegularExpression &re, Fn onMatch)
{
    auto it = re.globalMatch(text);
    if (!it.hasNext())
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    while (it.hasNext()) {
        const auto m = it.next();
        onMatch(m);
        out += QStringView(text).mid(copied, m.capturedStart(0) - copied);
        out += u' ';
        copied = m.capturedEnd(0);
    }
    out += QStringView(text).mid(copied);
    return out;
}

QString _liftPipeDelimitedYear(QString text)
{
    text.replace(_pipeDelimitedYear(), QStringLiteral(" (\\1) |"));
    text.replace(_trailingPipeYear(), QStringLiteral(" (\\1)"));
    text.replace(_trailingPipe(), QString());
    return trimUnicode(text);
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
    if (segments.size() < 2)
        return text;

    qsizetype best = -1;
    qsizetype bestLength = 0;
    int bestWords = 0;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const qsizetype length = segments[i].size();
        const int words = wordCount(segments[i]);
        if (length < 8 || words < 2)
            continue;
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
        if (last.size() > first.size() && lastWords >= 2) {
            taken = last;
        } else if (segments.size() == 2 && first.size() <= 14 && last.size() >= first.size() && lastWords >= 1
            && last.size() >= 6) {
            taken = last;
        } else if (segments.size() == 2 && _latinLetter().match(first).hasMatch() && _isNonLatinScript(last)) {
            taken = first;
        }
    }
    if (taken && *taken != trimUnicode(text))
        return *taken;
    return text;
}

} // namespace

NormalizedTitle normalizeVodTitle(const QString &rawTitle)
{
    QString text = trimUnicode(rawTitle);
    QStringList tags;

    // Patterns that need a literal "|", "(" or "[" are skipped when the text has none: a match
    // attempt costs far more than the scan, and the result is the same.

    // Leading language/quality prefixes: "FR | ", "|EN| ".
    while (text.contains(u'|')) {
        const auto m = _iptvPrefixTag().match(text);
        if (!m.hasMatch())
            break;
        addTag(tags, m.captured(1).toUpper());
        text = trimUnicode(QStringView(text).mid(m.capturedEnd(0)));
    }

    if (text.contains(u'|'))
        text = _liftPipeDelimitedYear(text);

    // Other short leading codes ("NF | "), unless they are numbers or season markers, or would
    // leave too little behind.
    while (text.contains(u'|')) {
        const auto m = _leadingAlphanumPipe().match(text);
        if (!m.hasMatch())
            break;
        const QString code = m.captured(1).toUpper();
        if (_digitsOnlyToken().match(code).hasMatch() || _seasonToken().match(code).hasMatch())
            break;
        QString rest = trimUnicode(QStringView(text).mid(m.capturedEnd(0)));
        if (rest.size() < 4)
            break;
        addTag(tags, code);
        text = std::move(rest);
    }

    std::optional<QString> year;
    if (const auto m = text.contains(u'(') ? _yearInParens().match(text) : QRegularExpressionMatch(); m.hasMatch()) {
        QString candidate = replaceFirstPlain(text, m.captured(0), QStringLiteral(" "));
        if (!_isBlankAfterCleanup(candidate)) {
            year = m.captured(1);
            text = std::move(candidate);
        }
    }

    if (text.contains(u'[')) {
        QString candidate = text;
        candidate.replace(_bracketTags(), QStringLiteral(" "));
        if (!_isBlankAfterCleanup(candidate)) {
            // Bracket tags are recorded even when the same tag is already in the list.
            auto it = _bracketTags().globalMatch(text);
            while (it.hasNext()) {
                const QString inner = trimUnicode(it.next().captured(1));
                if (!inner.isEmpty())
                    tags.append(inner.toUpper());
            }
            text = std::move(candidate);
        }
    }

    // Quality and language words go even when nothing else is left.
    text = replaceEachWithSpace(
        text, _qualityKeywords(), [&](const QRegularExpressionMatch &m) { addTag(tags, m.captured(0).toUpper()); });
    text = replaceEachWithSpace(text, _langKeywords(), [&](const QRegularExpressionMatch &m) {
        const QString word = m.captured(0);
        addTag(tags, languageWordTags().value(word.toLower(), word.toUpper()));
    });

    if (!year) {
        if (const auto m = _yearStandalone().match(text); m.hasMatch()) {
            QString candidate = replaceFirstPlain(text, m.captured(0), QStringLiteral(" "));
            if (!_isBlankAfterCleanup(candidate)) {
                year = m.captured(1);
                text = std::move(candidate);
            }
        }
    }

    text = _preferFilmTitlePipeSegment(text);
    return NormalizedTitle {collapseSeparators(text), year, tags};
}

QString normalizeForComparison(const QString &text)
{
    QString key = text.toLower();
    key.replace(_comparisonNonWord(), QStringLiteral(" "));
    // The white-space pass is already done: every white space is outside the kept class, so the
    // text now holds single spaces between kept characters only.
    return trimUnicode(key);
}

bool titlesRepresentSameFilm(
    const QString &keyA, const QString &keyB, const std::optional<QString> &yearA, const std::optional<QString> &yearB)
{
    if (keyA == keyB)
        return true;
    if (keyA.isEmpty() || keyB.isEmpty())
        return false;
    if (yearA && yearB) {
        const QString a = trimUnicode(*yearA);
        const QString b = trimUnicode(*yearB);
        if (!a.isEmpty() && !b.isEmpty() && a != b)
            return false;
    }

    const bool firstIsShorter = keyA.size() <= keyB.size();
    const QString &shorter = firstIsShorter ? keyA : keyB;
    const QString &longer = firstIsShorter ? keyB : keyA;
    if (shorter.size() >= 14 && longer.contains(shorter)
        && static_cast<double>(shorter.size()) / static_cast<double>(longer.size()) >= 0.9)
        return true;

    const auto words = [](const QString &key) {
        QSet<QString> out;
        for (const QString &word : key.split(u' ')) {
            if (word.size() >= 2)
                out.insert(word);
        }
        return out;
    };
    const QSet<QString> a = words(keyA);
    const QSet<QString> b = words(keyB);
    if (a.isEmpty() || b.isEmpty())
        return false;
    qsizetype common = 0;
    for (const QString &word : a) {
        if (b.contains(word))
            ++common;
    }
    const qsizetype unionSize = a.size() + b.size() - common;
    return static_cast<double>(common) / static_cast<double>(unionSize) >= 0.82;
}

QString titleForTmdbSearch(const QString &rawTitle)
{
    const QString title = trimUnicode(normalizeVodTitle(rawTitle).title);
    return title.isEmpty() ? trimUnicode(rawTitle) : title;
}

EpisodeTitleParts parseIptvEpisodeTitleParts(const QString &episodeTitle, const QString &seriesName)
{
    QString text = trimUnicode(episodeTitle);
    std::optional<int> season;
    std::optional<int> episode;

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
        text.replace(*code, QStringLiteral(" "));
    }

    if (const auto marker = _leadingEpisodeMarker().match(text); marker.hasMatch())
        text.remove(marker.capturedStart(0), marker.capturedLength(0));
    text = trimUnicode(normalizeVodTitle(trimUnicode(text)).title);

    const QString series = trimUnicode(normalizeVodTitle(seriesName).title);
    if (!series.isEmpty()) {
        const QString seriesLower = series.toLower();
        if (text.toLower().startsWith(seriesLower)) {
            text = trimUnicode(QStringView(text).mid(std::min(seriesLower.size(), text.size())));
            if (const auto lead = _leadingSeparators().match(text); lead.hasMatch())
                text.remove(lead.capturedStart(0), lead.capturedLength(0));
            text = trimUnicode(text);
        }
    }

    if (text.isEmpty()) {
        text = trimUnicode(normalizeVodTitle(episodeTitle).title);
        if (text.isEmpty())
            text = trimUnicode(episodeTitle);
    }
    return EpisodeTitleParts {text, episode, season};
}

QList<NamedPattern> titleNormalizerPatterns()
{
    return {
        {"_iptvPrefixTag", &_iptvPrefixTag()},
        {"_leadingAlphanumPipe", &_leadingAlphanumPipe()},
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
