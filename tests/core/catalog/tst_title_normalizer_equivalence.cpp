// The title normaliser and the variant signals scan titles with plain loops instead of the
// regular expressions they were first written with. This test keeps that regular-expression
// implementation as the reference and checks that both give the same result for every title
// the catalog tests use, a generated provider catalog, and a few hundred thousand awkward titles
// (Unicode blanks, brackets, pipes, digits, accents, characters whose case mapping leaves ASCII).
// The country code before a colon came after that rewrite and has no regular-expression form to
// compare with: a table of titles holds it, and the reference leaves it out.

#include "core/catalog/grouping/variant_signals.h"
#include "core/catalog/title_normalizer.h"
#include "core/utils/ecma_regex.h"
#include "core/utils/text.h"
#include "test_paths.h"

#include "catalog_generator.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpressionMatchIterator>
#include <QSet>
#include <QtTest>

#include <algorithm>

namespace reference {

using namespace orvanel;

// The regular expressions are the production ones (still compiled and tested there); only the
// code around them keeps its earlier, regular-expression form here.
const QRegularExpression &productionPattern(const char *name)
{
    static const QList<NamedPattern> patterns = titleNormalizerPatterns() + variantSignalPatterns();
    for (const NamedPattern &pattern : patterns) {
        if (qstrcmp(pattern.name, name) == 0)
            return *pattern.regex;
    }
    qFatal("no pattern named %s", name);
}

namespace {

const QRegularExpression &_iptvPrefixTag()
{
    return productionPattern("_iptvPrefixTag");
}

const QRegularExpression &_leadingAlphanumPipe()
{
    return productionPattern("_leadingAlphanumPipe");
}

const QRegularExpression &_digitsOnlyToken()
{
    return productionPattern("_digitsOnlyToken");
}

const QRegularExpression &_seasonToken()
{
    return productionPattern("_seasonToken");
}

const QRegularExpression &_pipeDelimitedYear()
{
    return productionPattern("_pipeDelimitedYear");
}

const QRegularExpression &_trailingPipeYear()
{
    return productionPattern("_trailingPipeYear");
}

const QRegularExpression &_trailingPipe()
{
    return productionPattern("_trailingPipe");
}

const QRegularExpression &_yearInParens()
{
    return productionPattern("_yearInParens");
}

const QRegularExpression &_bracketTags()
{
    return productionPattern("_bracketTags");
}

const QRegularExpression &_qualityKeywords()
{
    return productionPattern("_qualityKeywords");
}

const QRegularExpression &_langKeywords()
{
    return productionPattern("_langKeywords");
}

const QRegularExpression &_yearStandalone()
{
    return productionPattern("_yearStandalone");
}

const QRegularExpression &_vodSeparators()
{
    return productionPattern("_vodSeparators");
}

const QRegularExpression &_whitespace()
{
    return productionPattern("_whitespace");
}

const QRegularExpression &_comparisonNonWord()
{
    return productionPattern("_comparisonNonWord");
}

const QRegularExpression &_anyLetter()
{
    return productionPattern("_anyLetter");
}

const QRegularExpression &_latinLetter()
{
    return productionPattern("_latinLetter");
}

const QRegularExpression &_sxeCode()
{
    return productionPattern("_sxeCode");
}

const QRegularExpression &_nxCode()
{
    return productionPattern("_nxCode");
}

const QRegularExpression &_leadingEpisodeMarker()
{
    return productionPattern("_leadingEpisodeMarker");
}

const QRegularExpression &_leadingSeparators()
{
    return productionPattern("_leadingSeparators");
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

namespace {

// Applied to upper-cased text, hence case-sensitive.
const QRegularExpression &_quality8k()
{
    return productionPattern("_quality8k");
}

const QRegularExpression &_quality4k()
{
    return productionPattern("_quality4k");
}

const QRegularExpression &_quality1080()
{
    return productionPattern("_quality1080");
}

const QRegularExpression &_quality720()
{
    return productionPattern("_quality720");
}

const QRegularExpression &_qualitySd()
{
    return productionPattern("_qualitySd");
}

const QRegularExpression &_backupSourcePattern()
{
    return productionPattern("_backupSourcePattern");
}

// Alternatives are tried left to right: "HDR10+" yields HDR10, "FULL HD" is one match.
struct QualityLevel {
    const QRegularExpression &(*pattern)();
    const char *label;
    int rank;
};

constexpr QualityLevel kQualityLevels[] = {
    {&_quality8k, "8K", 500},
    {&_quality4k, "4K", 400},
    {&_quality1080, "1080p", 300},
    {&_quality720, "720p", 200},
    {&_qualitySd, "SD", 100},
};

void addUnique(QStringList &set, const QString &value)
{
    if (!set.contains(value))
        set.append(value);
}

bool isOneOf(const QString &tag, std::initializer_list<const char *> options)
{
    return std::any_of(options.begin(), options.end(), [&](const char *o) { return tag == QLatin1String(o); });
}

} // namespace

CatalogVariantSignals detectCatalogVariantSignalsFromTags(
    const QString &title, const QStringList &sourceTags, const std::optional<QString> &extension)
{
    QStringList tags;
    for (const QString &tag : sourceTags)
        addUnique(tags, _cleanTag(tag));
    if (extension) {
        const QString ext = trimUnicode(*extension);
        if (!ext.isEmpty())
            addUnique(tags, ext.toUpper());
    }

    CatalogVariantSignals out;
    for (const QString &tag : tags) {
        if (isOneOf(tag, {"MULTI", "DUAL", "MULTIAUDIO"}))
            out.multiAudio = true;
        if (isOneOf(tag, {"VO", "VOST", "ORIGINAL"}))
            out.original = true;
        if (tag.startsWith(QLatin1String("VOST"))) {
            auto language = variantLanguageForTag(tag);
            if (!language)
                language = variantLanguageForTag(tag.mid(4));
            if (language)
                addUnique(out.subtitleLanguages, *language);
            out.original = true;
        }
        if (isOneOf(tag, {"SUB", "SUBS", "SUBTITLES"})) {
            // Only languages seen before the subtitle tag are copied.
            for (const QString &language : std::as_const(out.audioLanguages))
                addUnique(out.subtitleLanguages, language);
        }
        if (const auto language = variantLanguageForTag(tag))
            addUnique(out.audioLanguages, *language);
        if (isOneOf(tag, {"VF", "VFF", "VFQ", "TRUEFRENCH", "FRENCH", "DUB", "DUBBED"}))
            out.dubbed = true;
    }

    const QString qualityText = (tags.join(u' ') + u' ' + title).toUpper();
    for (const auto &level : kQualityLevels) {
        if (level.pattern().match(qualityText).hasMatch()) {
            out.qualityRank = level.rank;
            out.qualityLabel = QString::fromLatin1(level.label);
            break;
        }
    }

    out.backupSource = _backupSourcePattern().match(title).hasMatch();

    for (const QString &tag : std::as_const(tags)) {
        if (!tag.isEmpty())
            out.tags.append(tag);
    }
    std::sort(out.tags.begin(), out.tags.end());
    return out;
}

const QRegularExpression &liveTagPattern()
{
    return productionPattern("_liveTagPattern");
}

QStringList collectLiveTags(const QString &channelName)
{
    QStringList out;
    auto it = liveTagPattern().globalMatch(channelName);
    while (it.hasNext())
        addUnique(out, _cleanTag(it.next().captured(0)));
    return out;
}

} // namespace reference

using namespace orvanel;
using orvanel::testing::CatalogRandom;

namespace {

// Characters every step treats specially, and some whose case mappings are surprising.
const QList<QString> &awkwardPieces()
{
    static const QList<QString> pieces = [] {
        QList<QString> out;
        const char16_t singles[] = {u' ', u' ', u' ', u'.', u'_', u'-', u'|', u'/', u'(', u')', u'[', u']', u'\t',
            u'\n', u'\r', 0x0B, 0x0C, 0xA0, 0x1680, 0x2000, 0x2005, 0x200A, 0x200B, 0x2028, 0x2029, 0x202F, 0x205F,
            0x3000, 0xFEFF, 0x85, u'+', u':', u'·', 0x2013, 0x2014, u'\'', u'0', u'1', u'2', u'9', u'x', u'X', u'é',
            u'É', u'è', u'à', u'ç', u'Ç', u'ñ', u'Ñ', u'ê', u'Ê', u'œ', u'Œ', u'æ', u'ÿ', 0x178, u'ß', 0x130, 0x131,
            0x17F, 0x212A, 0x212B, 0xFB01, 0x3A3, 0x3C2, 0x416, 0x4E2D, 0xFF21, 0xFF10, u'_', u'S', u'E', u'e'};
        for (char16_t c : singles)
            out.append(QString(QChar(c)));
        out.append(QString::fromUtf16(u"\U0001F3AC"));
        out.append(QString::fromUtf16(u"\U0001D400"));
        const char *words[] = {"FR", "fr", "EN", "VF", "vo", "VOSTFR", "MULTI", "TrueFrench", "french", "Français",
            "FRANÇAIS", "francais", "Español", "ESPAÑOL", "Português", "PORTUGUÊS", "arabe", "Hindi", "4K", "4k", "8K",
            "UHD", "HD", "hd", "FHD", "Full HD", "FULL\tHD", "full  hd", "fullhd", "HDR", "HDR10", "HDR10+", "hdr10x",
            "1080p", "1080P", "720p", "480p", "2160p", "4320p", "360p", "576p", "x264", "X265", "h264", "H.264",
            "h.265", "H..264", "HEVC", "AVC", "WEBRip", "WEB-DL", "webdl", "WEB--DL", "BluRay", "Blu-Ray", "BDRip",
            "DVDRip", "HDTV", "HDRip", "REMUX", "AAC", "DTS", "AC3", "FLAC", "MP3", "TrueHD", "mkv", "MP4", "avi",
            "E-AC-3", "ec-3", "EAC3", "DV", "dolby", "Atmos", "HDR10+x", "h265", "Backup", "back up", "BACK\u00a0UP",
            "bkp", "Server 2", "server2", "SERVER  12", "server 2x", "srv3", "SRV 10", "secours", "alt", "Mirror",
            "S01", "s1", "S01E02", "1x02", "E05", "NF", "AB12CD", "ABCDEFGHI", "2019", "1999", "2049", "1850", "20199",
            "(2019)", "(1999)", "(12345)", "[FR]", "[MULTI]", "[ ]", "[]", "[[x]]", "| 2021 |", "|2021|", "| 1999", "|",
            "||", " | ", "The", "Lord", "Rings", "Amélie", "Été", "Héros", "Nuit", "Casa", "Papel", "Spider-Man",
            "No_Way", "Home.", "a", "I", "Part", "Show", "\u0645\u0633\u0644\u0633\u0644", "\u041a\u0438\u043d\u043e",
            "\u6620\u753b", "\u0130stanbul", "Stra\u00dfe"};
        for (const char *w : words)
            out.append(QString::fromUtf8(w));
        return out;
    }();
    return pieces;
}

// Leading codes and pipes in the shapes the prefix steps read, and some near misses.
QString randomLeadingCode(CatalogRandom &rng)
{
    static const QStringList codes {"FR", "fr", "Fr", "EN", "VOSTFR", "VOST", "TRUEFRENCH", "1080P", "1080p", "720p",
        "4K", "NF", "AMZ", "S1", "S01", "s05", "S123", "S", "SE1", "2019", "123456789", "12345678", "ABCDEFGH",
        "ABCDEFGHI", "A", "A_B", "É", "FR-CA", "", "|"};
    static const QStringList before {"", "|", " ", "| ", "||", " ", "﻿|"};
    static const QStringList after {"|", " |", " | ", "|　", "  |  ", " ", "/", " || "};
    return before[rng.below(int(before.size()))] + codes[rng.below(int(codes.size()))]
        + after[rng.below(int(after.size()))];
}

QString randomTitle(CatalogRandom &rng)
{
    const auto &pieces = awkwardPieces();
    QString out;
    for (int i = rng.chance(40) ? rng.between(1, 3) : 0; i > 0; --i)
        out += randomLeadingCode(rng);
    const int count = rng.between(0, 14);
    for (int i = 0; i < count; ++i) {
        out += pieces[rng.below(int(pieces.size()))];
        if (rng.chance(55))
            out += u' ';
    }
    return out;
}

// A catalog-like title with a few awkward characters put in, taken out or replaced.
QString mutated(const QString &title, CatalogRandom &rng)
{
    QString out = title;
    const int edits = rng.between(1, 4);
    for (int i = 0; i < edits; ++i) {
        const int at = out.isEmpty() ? 0 : rng.below(int(out.size()) + 1);
        const QString &piece = awkwardPieces()[rng.below(int(awkwardPieces().size()))];
        switch (rng.below(3)) {
        case 0:
            out.insert(at, piece);
            break;
        case 1:
            if (at < out.size() && !out[at].isSurrogate())
                out.remove(at, 1);
            break;
        default:
            if (at < out.size() && !out[at].isSurrogate())
                out.replace(at, 1, piece);
            else
                out.append(piece);
            break;
        }
    }
    return out;
}

QString decodeLiteral(QStringView text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        const QChar next = text[++i];
        if (next == u'n')
            out += u'\n';
        else if (next == u't')
            out += u'\t';
        else if (next == u'r')
            out += u'\r';
        else if (next == u'u' && i + 4 < text.size()) {
            out += QChar(char16_t(text.mid(i + 1, 4).toUInt(nullptr, 16)));
            i += 4;
        } else if (next == u'x') {
            qsizetype end = i + 1;
            while (end < text.size() && end < i + 5 && QStringLiteral("0123456789abcdefABCDEF").contains(text[end]))
                ++end;
            out += QChar(char16_t(text.mid(i + 1, end - i - 1).toUInt(nullptr, 16)));
            i = end - 1;
        } else
            out += next;
    }
    return out;
}

// Every string literal of the catalog tests: their table rows, fixtures and expectations.
QStringList catalogTestLiterals()
{
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.)*)\""));
    QSet<QString> seen;
    QStringList out;
    QDirIterator files(orvanel::testing::sourcePath(u"/tests/core/catalog"), {QStringLiteral("*.cpp")}, QDir::Files,
        QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.contains(QLatin1String("equivalence")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString source = QString::fromUtf8(file.readAll());
        auto it = literal.globalMatch(source);
        while (it.hasNext()) {
            const QString text = decodeLiteral(it.next().capturedView(1));
            if (!seen.contains(text)) {
                seen.insert(text);
                out.append(text);
            }
        }
    }
    return out;
}

// Titles reach the catalog decoded from UTF-8 or JSON, so never with a lone surrogate (on which
// the regular expressions refuse to match at all).
bool isWellFormed(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return false;
    }
    return true;
}

QString escaped(const QString &text)
{
    QString out;
    for (QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return out;
}

QString describe(const NormalizedTitle &t)
{
    return QStringLiteral("title=\"%1\" year=%2 tags=[%3]")
        .arg(escaped(t.title), t.year ? escaped(*t.year) : QStringLiteral("-"), escaped(t.tags.join(u',')));
}

QString describe(const EpisodeTitleParts &p)
{
    return QStringLiteral("title=\"%1\" episode=%2 season=%3")
        .arg(escaped(p.title))
        .arg(p.episode ? *p.episode : -1)
        .arg(p.season ? *p.season : -1);
}

QString describe(const CatalogVariantSignals &s)
{
    return QStringLiteral("audio=[%1] subs=[%2] multi=%3 original=%4 dubbed=%5 backup=%6 rank=%7 label=%8 tags=[%9]")
        .arg(s.audioLanguages.join(u','), s.subtitleLanguages.join(u','))
        .arg(s.multiAudio)
        .arg(s.original)
        .arg(s.dubbed)
        .arg(s.backupSource)
        .arg(s.qualityRank)
        .arg(s.qualityLabel, escaped(s.tags.join(u',')));
}

QString describe(const QStringList &list)
{
    return QLatin1Char('[') + escaped(list.join(u',')) + QLatin1Char(']');
}

QString describe(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

QString describe(const QString &s)
{
    return QLatin1Char('"') + escaped(s) + QLatin1Char('"');
}

// Compares the reference and the new result of an operation on one input; adds each difference.
template<typename T>
void compare(QStringList &out, const char *what, const QString &raw, const T &expected, const T &actual)
{
    if (!(expected == actual)) {
        out.append(QStringLiteral("%1(%2): expected %3, got %4")
                       .arg(QLatin1String(what), describe(raw), describe(expected), describe(actual)));
    }
}

std::optional<QString> extensionFor(const QString &other)
{
    return other.size() % 3 == 0
        ? std::nullopt
        : std::optional<QString>(other.size() % 3 == 1 ? QStringLiteral("mkv") : QStringLiteral("mp4"));
}

// The operations that run the normaliser on the title (its result, the TMDB search title, the
// episode split and the variant signals from its tags): the country code before a colon reaches
// them.
QStringList compareNormalizerBuilt(const QString &raw, const QString &other)
{
    QStringList out;
    const NormalizedTitle expected = reference::normalizeVodTitle(raw);
    compare(out, "normalizeVodTitle", raw, expected, normalizeVodTitle(raw));
    compare(out, "titleForTmdbSearch", raw, reference::titleForTmdbSearch(raw), titleForTmdbSearch(raw));
    compare(out, "parseIptvEpisodeTitleParts", raw, reference::parseIptvEpisodeTitleParts(raw, other),
        parseIptvEpisodeTitleParts(raw, other));
    const std::optional<QString> extension = extensionFor(other);
    compare(out, "detectCatalogVariantSignals", raw,
        reference::detectCatalogVariantSignalsFromTags(raw, expected.tags, extension),
        detectCatalogVariantSignals(raw, extension));
    return out;
}

// Every other operation: given the reference's own keys and tags, or the raw title alone.
QStringList compareTheRest(const QString &raw, const QString &other)
{
    QStringList out;
    const NormalizedTitle expected = reference::normalizeVodTitle(raw);
    compare(out, "normalizeForComparison", raw, reference::normalizeForComparison(raw), normalizeForComparison(raw));
    compare(out, "normalizeForComparison of the title", raw, reference::normalizeForComparison(expected.title),
        normalizeForComparison(expected.title));
    // Same-film test on the keys of this title and the other one, and on near variants of its own
    // key (words repeated, moved, added), which are the pairs close to the threshold.
    const NormalizedTitle otherTitle = reference::normalizeVodTitle(other);
    const QString key = reference::normalizeForComparison(expected.title);
    const QString otherKey = reference::normalizeForComparison(otherTitle.title);
    QStringList keyWords = key.split(u' ');
    std::rotate(keyWords.begin(), keyWords.begin() + (keyWords.size() > 1 ? 1 : 0), keyWords.end());
    for (const QString &candidate : {otherKey, keyWords.join(u' '), key + QStringLiteral(" ") + keyWords.first(),
             key + QStringLiteral(" xy"), keyWords.mid(1).join(u' ')}) {
        compare(out, "titlesRepresentSameFilm", raw,
            reference::titlesRepresentSameFilm(key, candidate, expected.year, otherTitle.year),
            titlesRepresentSameFilm(key, candidate, expected.year, otherTitle.year));
    }

    const std::optional<QString> extension = extensionFor(other);
    compare(out, "detectCatalogVariantSignalsFromTags", raw,
        reference::detectCatalogVariantSignalsFromTags(raw, expected.tags, extension),
        detectCatalogVariantSignalsFromTags(raw, expected.tags, extension));
    const QStringList liveTags = reference::collectLiveTags(raw);
    compare(out, "_collectLiveTags", raw, liveTags, _collectLiveTags(raw));
    compare(out, "detectCatalogVariantSignals (live)", raw,
        reference::detectCatalogVariantSignalsFromTags(raw, liveTags, extension),
        detectCatalogVariantSignals(raw, extension, true));
    return out;
}

// Two capitals before a colon, at the start of a word, in the title or in what is left of it
// once the episode split took its code out: where the normaliser may take a country code.
bool mayHoldACountryCode(const QString &text)
{
    static const QRegularExpression code = ecmaRegex(u"(?:^|[^\\p{L}\\p{N}])[A-Z]{2}\\s*:");
    if (code.match(text).hasMatch())
        return true;
    QString rest = text;
    for (const char *episodeCode : {"_sxeCode", "_nxCode", "_leadingEpisodeMarker"})
        rest.replace(reference::productionPattern(episodeCode), QStringLiteral(" "));
    return code.match(rest).hasMatch();
}

// The reference has no country code before a colon. Where the normaliser-built operations differ
// over a title that may hold one, its colons are read as semicolons, which that rule never takes,
// so the rest of the title is still compared; every other operation compares the title as it is.
QStringList differences(const QString &raw, const QString &other)
{
    QStringList found = compareTheRest(raw, other);
    QStringList built = compareNormalizerBuilt(raw, other);
    if (!built.isEmpty() && (mayHoldACountryCode(raw) || mayHoldACountryCode(other))) {
        QString rawWithout = raw;
        QString otherWithout = other;
        rawWithout.replace(u':', u';');
        otherWithout.replace(u':', u';');
        built = compareNormalizerBuilt(rawWithout, otherWithout);
    }
    return found + built;
}

} // namespace

class TitleNormalizerEquivalenceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A leading country or language code before a colon is a tag: exactly two ASCII capitals,
    // and only while at least 4 characters follow. A title's own colon stays. "IT: Chapter Two"
    // is the price of the rule: the film "It" written in capitals reads as the Italian code.
    void countryCodeBeforeAColon_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("year"); // "-": none
        QTest::addColumn<QStringList>("tags");
        QTest::addRow("country code, bare year") << "CA: Lac Nordique 2024"
                                                 << "Lac Nordique"
                                                 << "2024" << QStringList {"CA"};
        QTest::addRow("no space, year in parentheses") << "FR:Lac Nordique (2024)"
                                                       << "Lac Nordique"
                                                       << "2024" << QStringList {"FR"};
        QTest::addRow("space before the colon") << "FR : Lac Nordique"
                                                << "Lac Nordique"
                                                << "-" << QStringList {"FR"};
        QTest::addRow("two codes") << "CA: FR: Lac Nordique"
                                   << "Lac Nordique"
                                   << "-" << QStringList {"CA", "FR"};
        QTest::addRow("after a pipe prefix") << "FR | CA: Lac Nordique"
                                             << "Lac Nordique"
                                             << "-" << QStringList {"FR", "CA"};
        QTest::addRow("before a short pipe code") << "CA: NF | Lac Nordique"
                                                  << "Lac Nordique"
                                                  << "-" << QStringList {"CA", "NF"};
        QTest::addRow("three capitals: the title's own") << "CSI: Miami"
                                                         << "CSI: Miami"
                                                         << "-" << QStringList {};
        QTest::addRow("a word: the title's own") << "Alien: Romulus"
                                                 << "Alien: Romulus"
                                                 << "-" << QStringList {};
        QTest::addRow("IT in capitals reads as a code") << "IT: Chapter Two"
                                                        << "Chapter Two"
                                                        << "-" << QStringList {"IT"};
        QTest::addRow("It in mixed case stays") << "It: Chapter Two"
                                                << "It: Chapter Two"
                                                << "-" << QStringList {};
        QTest::addRow("rest too short") << "UK: Abc"
                                        << "UK: Abc"
                                        << "-" << QStringList {};
        QTest::addRow("second code would leave too little") << "FR: CA: Abc"
                                                            << "CA: Abc"
                                                            << "-" << QStringList {"FR"};
        QTest::addRow("letter and digit") << "F1: Lac Nordique"
                                          << "F1: Lac Nordique"
                                          << "-" << QStringList {};
        QTest::addRow("one capital") << "A: Lac Nordique"
                                     << "A: Lac Nordique"
                                     << "-" << QStringList {};
        QTest::addRow("accented capital") << "ÉT: Lac Nordique"
                                          << "ÉT: Lac Nordique"
                                          << "-" << QStringList {};
        QTest::addRow("inside the title") << "Lac Nordique: FR: Retour"
                                          << "Lac Nordique: FR: Retour"
                                          << "-" << QStringList {};
        QTest::addRow("title colon with a year") << "Mission: Impossible (1996)"
                                                 << "Mission: Impossible"
                                                 << "1996" << QStringList {};
    }
    void countryCodeBeforeAColon()
    {
        QFETCH(QString, raw);
        QFETCH(QString, title);
        QFETCH(QString, year);
        QFETCH(QStringList, tags);
        const NormalizedTitle normalized = normalizeVodTitle(raw);
        QCOMPARE(normalized.title, title);
        QCOMPARE(normalized.year.value_or(QStringLiteral("-")), year);
        QCOMPARE(normalized.tags, tags);
    }

    void sameAsRegularExpressions_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("count");
        QTest::addRow("catalog test literals") << QStringLiteral("literals") << 0;
        QTest::addRow("generated catalog") << QStringLiteral("catalog") << 0;
        QTest::addRow("mutated catalog titles") << QStringLiteral("mutated") << 150000;
        QTest::addRow("random awkward titles") << QStringLiteral("random") << 150000;
    }

    void sameAsRegularExpressions()
    {
        QFETCH(QString, source);
        QFETCH(int, count);

        QStringList inputs;
        if (source == QLatin1String("literals")) {
            inputs = catalogTestLiterals();
            QVERIFY(inputs.size() > 500);
        } else {
            orvanel::testing::CatalogGeneratorOptions options;
            options.movies = 20000;
            options.series = 3000;
            options.channels = 2000;
            const auto catalog = orvanel::testing::generateCatalog(options);
            QStringList names;
            for (const auto *list : {&catalog.movies, &catalog.series, &catalog.live}) {
                for (const auto &entry : *list)
                    names.append(entry.name);
            }
            CatalogRandom rng(0x7133e5u);
            if (source == QLatin1String("catalog")) {
                inputs = names;
            } else {
                while (inputs.size() < count) {
                    QString title = source == QLatin1String("mutated")
                        ? mutated(names[rng.below(int(names.size()))], rng)
                        : randomTitle(rng);
                    if (isWellFormed(title))
                        inputs.append(std::move(title));
                }
            }
        }

        QStringList mismatches;
        qsizetype total = 0;
        for (qsizetype i = 0; i < inputs.size(); ++i) {
            // The series name for the episode split: the previous input, or a prefix of this one.
            QString other = i % 2 == 0 && i > 0 ? inputs[i - 1] : inputs[i].left(inputs[i].size() / 2);
            if (!other.isEmpty() && other.back().isHighSurrogate())
                other.chop(1);
            const QStringList found = differences(inputs[i], other);
            total += found.size();
            for (const QString &line : found) {
                if (mismatches.size() < 20)
                    mismatches.append(line);
            }
        }
        for (const QString &line : std::as_const(mismatches))
            qWarning().noquote() << line;
        QCOMPARE(total, 0);
    }
};

QTEST_GUILESS_MAIN(TitleNormalizerEquivalenceTest)
#include "tst_title_normalizer_equivalence.moc"
