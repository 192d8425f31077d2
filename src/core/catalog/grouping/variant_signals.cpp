/*
 * Works out languages, version, backup source and picture quality from a title and its tags, then
 * judges whether a profile can follow the copy. Tags are first brought to one spelling, because
 * the language and fact tables compare exact upper-case text. Languages and version flags come
 * from the tags in their order, quality from tags and title together, the backup flag from the
 * title alone. Word lists do the detecting; the regular expressions are only handed out by
 * variantSignalPatterns, so a word changed in one form must be changed in the other.
 */
#include "core/catalog/grouping/variant_signals.h"

#include "core/catalog/title_normalizer.h"
#include "core/utils/text.h"
#include "core/values/catalog_profile_preferences.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

namespace orvanel {

namespace {

// Applied to upper-cased text, hence case-sensitive.
const QRegularExpression &_quality8k()
{
    static const QRegularExpression re = ecmaRegex(u"\\b(8K|4320P)\\b");
    return re;
}

const QRegularExpression &_quality4k()
{
    static const QRegularExpression re = ecmaRegex(u"\\b(4K|UHD|2160P)\\b");
    return re;
}

const QRegularExpression &_quality1080()
{
    static const QRegularExpression re = ecmaRegex(u"\\b(FHD|FULLHD|FULL HD|1080P)\\b");
    return re;
}

const QRegularExpression &_quality720()
{
    // FHD does not match, having no word boundary before its HD, but "FULL HD" does; qualityLevels
    // settles that by putting 1080p ahead of 720p.
    static const QRegularExpression re = ecmaRegex(u"\\b(HD|720P)\\b");
    return re;
}

const QRegularExpression &_qualitySd()
{
    static const QRegularExpression re = ecmaRegex(u"\\b(SD|576P|480P)\\b");
    return re;
}

const QRegularExpression &_backupSourcePattern()
{
    static const QRegularExpression re = ecmaRegex(
        u"\\b(backup|back\\s*up|bkp|secours|alt|mirror|server\\s*\\d+|srv\\s*\\d+)\\b", EcmaCase::Insensitive);
    return re;
}

// Alternatives are tried left to right: "HDR10+" yields HDR10, "FULL HD" is one match.
const QRegularExpression &_liveTagPattern()
{
    static const QRegularExpression re = ecmaRegex(
        u"\\b(FR|EN|DE|ES|IT|PT|AR|TR|RU|NL|PL|JA|KO|ZH|SD|HD|FHD|FULLHD|FULL HD|UHD|4K|8K|1080P|720P|480P|BACKUP|"
        u"BKP|HEVC|H\\.?265|H\\.?264|X265|X264|AVC|HDR|HDR10|HDR10\\+|DV|DOLBY|ATMOS|EAC3|E-AC-3|EC-3|AC3|DTS|TRUEHD|"
        u"AAC|MP3)\\b",
        EcmaCase::Insensitive);
    return re;
}

// The quality and backup patterns as word lists, scanned without a regular expression (they
// run for every copy of every grouped title). Upper-case letters in a word list compare exactly,
// as the case-sensitive quality patterns do on the upper-cased text.
struct QualityLevel {
    WordAlternatives words;
    const char *label;
    // Needs a row of its own in the kQualityRows table of the scoring, or the copy scores like
    // Auto.
    int rank;
};

// Best level first, since detection treats a lower index as better. The array size is part of the
// return type, so std::size works on the result and a new level means changing the 5.
const QualityLevel (&qualityLevels())[5]
{
    static const QualityLevel levels[] = {
        {{u"8K", u"4320P"}, "8K", 500},
        {{u"4K", u"UHD", u"2160P"}, "4K", 400},
        {{u"FHD", u"FULLHD", u"FULL HD", u"1080P"}, "1080p", 300},
        {{u"HD", u"720P"}, "720p", 200},
        {{u"SD", u"576P", u"480P"}, "SD", 100},
    };
    return levels;
}

const WordAlternatives &backupWords()
{
    // Here * stands for optional white space and # for digits, as \s* and \d+ do in the pattern.
    // Lower-case letters fold case, so the title is searched as it is.
    static const WordAlternatives words {
        u"backup", u"back*up", u"bkp", u"secours", u"alt", u"mirror", u"server*#", u"srv*#"};
    return words;
}

// Language tags and their codes. Short lists compared in place: hashing a tag costs more than
// comparing it with the few entries of its length.
struct LanguageTag {
    std::u16string_view tag;
    int code;
};

// kLanguageTags refers to these by position, so a new code goes at the end; inserting one earlier
// would shift the meaning of the later numbers.
constexpr const char *kLanguageCodes[]
    = {"fr", "en", "de", "es", "it", "pt", "ar", "tr", "ru", "nl", "pl", "ja", "ko", "zh", "hi"};

// Tags must be written as _cleanTag leaves them, upper-case without spaces, hyphens or
// underscores, or they will never match.
constexpr LanguageTag kLanguageTags[] = {
    {u"FR", 0},
    {u"FRENCH", 0},
    {u"TRUEFRENCH", 0},
    {u"VF", 0},
    {u"VFF", 0},
    {u"VFQ", 0},
    {u"VOSTFR", 0},
    {u"EN", 1},
    {u"ENG", 1},
    {u"ENGLISH", 1},
    {u"DE", 2},
    {u"GERMAN", 2},
    {u"DEUTSCH", 2},
    {u"ES", 3},
    {u"SPANISH", 3},
    {u"ESPANOL", 3},
    {u"IT", 4},
    {u"ITALIAN", 4},
    {u"ITALIANO", 4},
    {u"PT", 5},
    {u"PORTUGUESE", 5},
    {u"PORTUGUES", 5},
    {u"AR", 6},
    {u"ARABIC", 6},
    {u"ARABE", 6},
    {u"TR", 7},
    {u"TURKISH", 7},
    {u"RU", 8},
    {u"RUSSIAN", 8},
    {u"NL", 9},
    {u"DUTCH", 9},
    {u"PL", 10},
    {u"POLISH", 10},
    {u"JA", 11},
    {u"JAPANESE", 11},
    {u"KO", 12},
    {u"KOREAN", 12},
    {u"ZH", 13},
    {u"CHINESE", 13},
    {u"HI", 14},
    {u"HINDI", 14},
};

bool sameText(QStringView text, std::u16string_view literal)
{
    // The length test comes first, so std::equal never reads past the end of the text.
    return text.size() == qsizetype(literal.size())
        && std::equal(
            literal.begin(), literal.end(), text.begin(), [](char16_t a, QChar b) { return a == b.unicode(); });
}

std::optional<QString> languageForTag(QStringView cleanedTag)
{
    // Built once, so a hit copies a shared QString instead of allocating a new one.
    static const std::array<QString, std::size(kLanguageCodes)> codes = [] {
        std::array<QString, std::size(kLanguageCodes)> out;
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = QString::fromLatin1(kLanguageCodes[i]);
        return out;
    }();
    for (const LanguageTag &row : kLanguageTags) {
        if (sameText(cleanedTag, row.tag))
            return codes[std::size_t(row.code)];
    }
    return std::nullopt;
}

void addUnique(QStringList &set, const QString &value)
{
    if (!set.contains(value))
        set.append(value);
}

// What a cleaned tag says besides its language, looked up once per tag.
enum TagFact {
    kMultiAudio = 1,
    kOriginal = 2,
    kSubtitles = 4,
    kDubbed = 8,
};

// VF and its like appear both here and in kLanguageTags: one gives the dubbed flag, the other the
// language. VOSTFR is absent because the caller handles the VOST prefix itself.
int tagFacts(const QString &tag)
{
    static constexpr std::pair<std::u16string_view, int> kFacts[] = {
        {u"MULTI", kMultiAudio},
        {u"DUAL", kMultiAudio},
        {u"MULTIAUDIO", kMultiAudio},
        {u"VO", kOriginal},
        {u"VOST", kOriginal},
        {u"ORIGINAL", kOriginal},
        {u"SUB", kSubtitles},
        {u"SUBS", kSubtitles},
        {u"SUBTITLES", kSubtitles},
        {u"VF", kDubbed},
        {u"VFF", kDubbed},
        {u"VFQ", kDubbed},
        {u"TRUEFRENCH", kDubbed},
        {u"FRENCH", kDubbed},
        {u"DUB", kDubbed},
        {u"DUBBED", kDubbed},
    };
    int facts = 0;
    for (const auto &[text, fact] : kFacts) {
        if (sameText(tag, text))
            facts |= fact;
    }
    return facts;
}

// Upper-cases `text` in place as far as the quality words can tell: ASCII letters only, which
// gives the same words as full upper-casing when no character upper-cases into ASCII ("ß" into
// "SS", say). Outside Latin-1 the full upper-casing is used.
QString upperForQualityWords(QString text)
{
    const bool simple
        = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100 && c.unicode() != 0xDF; });
    // Some characters beyond Latin-1 upper-case into ASCII, such as the dotless i into I, so they
    // need the full conversion.
    if (!simple)
        return text.toUpper();
    for (QChar &c : text) {
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            c = QChar(char16_t(c.unicode() - 32));
    }
    return text;
}

// Full upper-casing, by hand when the text is ASCII.
QString asciiUpperOrFull(QStringView text)
{
    // The limit is 0x80 and not 0x100 because the result is kept as a tag, where "é" has to become
    // "É".
    if (!std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return text.toString().toUpper();
    QString out = text.toString();
    for (QChar &c : out) {
        if (c.unicode() >= u'a' && c.unicode() <= u'z')
            c = QChar(char16_t(c.unicode() - 32));
    }
    return out;
}

QStringList baseCodes(const QStringList &preferredLanguageTags)
{
    // Every copy of a grouping is classified for the same profile languages: the last answer
    // is kept per thread.
    thread_local std::optional<std::pair<QStringList, QStringList>> last;
    // The whole tag list is compared, so another profile replaces the kept answer; being per
    // thread, it needs no lock.
    if (last && last->first == preferredLanguageTags)
        return last->second;
    QStringList out;
    for (const QString &tag : preferredLanguageTags) {
        const QString code = catalogLanguageBaseCode(tag);
        if (!code.isEmpty())
            out.append(code);
    }
    last.emplace(preferredLanguageTags, out);
    return out;
}

} // namespace

std::optional<QString> variantLanguageForTag(const QString &cleanedTag)
{
    return languageForTag(cleanedTag);
}

QString _cleanTag(const QString &tag)
{
    // Most tags are already clean (upper-case ASCII words): nothing to trim, upper-case or remove.
    const bool clean = std::all_of(tag.begin(), tag.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u > 0x20 && u < 0x7F && !(u >= u'a' && u <= u'z') && u != u'-' && u != u'_';
    });
    // An empty tag also takes this path, as all_of is true for no characters.
    if (clean)
        return tag;
    // " e-ac-3 " becomes EAC3 and "Full HD" becomes FULLHD, so spelling variants meet in one tag.
    QString out = trimUnicode(tag).toUpper();
    out.remove(u' ');
    out.remove(u'-');
    out.remove(u'_');
    return out;
}

QStringList _collectLiveTags(const QString &channelName)
{
    // `_liveTagPattern` as a word list, in its order (lower-case letters fold case).
    static const WordAlternatives words {u"fr", u"en", u"de", u"es", u"it", u"pt", u"ar", u"tr", u"ru", u"nl", u"pl",
        u"ja", u"ko", u"zh", u"sd", u"hd", u"fhd", u"fullhd", u"full hd", u"uhd", u"4k", u"8k", u"1080p", u"720p",
        u"480p", u"backup", u"bkp", u"hevc", u"h.?265", u"h.?264", u"x265", u"x264", u"avc", u"hdr", u"hdr10",
        u"hdr10+", u"dv", u"dolby", u"atmos", u"eac3", u"e-ac-3", u"ec-3", u"ac3", u"dts", u"truehd", u"aac", u"mp3"};
    QStringList out;
    // The search resumes at the end of the last match, so matches never overlap: "FR Sport FULL HD
    // 1080p" gives FR, FULLHD, 1080P and no separate HD.
    for (auto m = words.find(channelName); m.found(); m = words.find(channelName, m.end))
        addUnique(out, _cleanTag(channelName.sliced(m.start, m.end - m.start)));
    return out;
}

CatalogVariantSignals detectCatalogVariantSignals(
    const QString &title, const std::optional<QString> &extension, bool live)
{
    return detectCatalogVariantSignalsFromTags(
        title, live ? _collectLiveTags(title) : normalizeVodTitle(title).tags, extension);
}

CatalogVariantSignals detectCatalogVariantSignalsFromTags(
    const QString &title, const QStringList &sourceTags, const std::optional<QString> &extension)
{
    // Duplicates are judged after cleaning, so "FULL HD" and "FULLHD" count once; order is kept
    // because the subtitle rule below depends on it.
    QStringList tags;
    for (const QString &tag : sourceTags)
        addUnique(tags, _cleanTag(tag));
    if (extension) {
        const QStringView ext = trimmedView(*extension);
        if (!ext.isEmpty())
            addUnique(tags, asciiUpperOrFull(ext));
    }

    CatalogVariantSignals out;
    for (const QString &tag : tags) {
        const int facts = tagFacts(tag);
        if (facts & kMultiAudio)
            out.multiAudio = true;
        if (facts & kOriginal)
            out.original = true;
        // VOSTFR is found in the language table; VOSTEN is not, so the rest after the prefix, EN,
        // is looked up. A bare VOST leaves an empty rest and names no language.
        if (tag.startsWith(QLatin1String("VOST"))) {
            auto language = variantLanguageForTag(tag);
            if (!language)
                language = languageForTag(QStringView(tag).sliced(4));
            if (language)
                addUnique(out.subtitleLanguages, *language);
            out.original = true;
        }
        // Tags EN, SUB, FR give subtitles en and audio en, fr.
        if (facts & kSubtitles) {
            // Only languages seen before the subtitle tag are copied.
            for (const QString &language : std::as_const(out.audioLanguages))
                addUnique(out.subtitleLanguages, language);
        }
        if (const auto language = variantLanguageForTag(tag))
            addUnique(out.audioLanguages, *language);
        if (facts & kDubbed)
            out.dubbed = true;
    }

    // The best level with a word anywhere in the tags and the title, in one pass over the words.
    QString joined;
    qsizetype joinedSize = title.size() + 1;
    for (const QString &tag : std::as_const(tags))
        joinedSize += tag.size() + 1;
    joined.reserve(joinedSize);
    for (qsizetype i = 0; i < tags.size(); ++i) {
        // Without the space, FR and HD would run together as FRHD and the quality word would be
        // missed.
        if (i > 0)
            joined += u' ';
        joined += tags[i];
    }
    joined += u' ';
    joined += title;
    const QString qualityText = upperForQualityWords(std::move(joined));
    const auto &levels = qualityLevels();
    std::size_t best = std::size(levels);
    WordAlternatives::forEachWordStart(qualityText, [&](qsizetype at) {
        // Only levels better than the current best are tried. In "Film HD 4K", HD sets best to 3,
        // then 4K lowers it to 1, giving rank 400; a later SD would change nothing.
        for (std::size_t level = 0; level < best; ++level) {
            if (levels[level].words.matchAtWordStart(qualityText, at) >= 0) {
                best = level;
                break;
            }
        }
        return best > 0;
    });
    if (best < std::size(levels)) {
        out.qualityRank = levels[best].rank;
        out.qualityLabel = QString::fromLatin1(levels[best].label);
    }

    out.backupSource = backupWords().find(title).found();

    for (const QString &tag : std::as_const(tags)) {
        // Cleaning a tag such as "-" leaves nothing; it matched no table above and is dropped
        // here.
        if (!tag.isEmpty())
            out.tags.append(tag);
    }
    // Sorted only now, since the language loop needed the tags in their first order.
    std::sort(out.tags.begin(), out.tags.end());
    return out;
}

CatalogComprehension classifyCatalogComprehension(
    const CatalogVariantSignals &signalSet, const QStringList &preferredLanguageTags)
{
    const QStringList codes = baseCodes(preferredLanguageTags);
    // Comes before the multi-audio test: a profile without languages gets no verdict on any copy.
    if (codes.isEmpty())
        return CatalogComprehension::ambiguous;
    if (signalSet.multiAudio)
        return CatalogComprehension::watchable;
    const auto known = [&](const QStringList &languages) {
        return std::any_of(
            languages.begin(), languages.end(), [&](const QString &language) { return codes.contains(language); });
    };
    // Subtitles are enough: German audio with French subtitles is watchable for a French profile.
    if (known(signalSet.audioLanguages) || known(signalSet.subtitleLanguages))
        return CatalogComprehension::watchable;
    // For a French profile, a copy with only English audio is foreign, but the same copy marked as
    // original is ambiguous.
    if (signalSet.audioLanguages.isEmpty() || signalSet.original)
        return CatalogComprehension::ambiguous;
    return CatalogComprehension::foreign;
}

QList<NamedPattern> variantSignalPatterns()
{
    // The pointers stay valid because each pattern is a static object that lives until the program
    // ends.
    return {
        {"_quality8k", &_quality8k()},
        {"_quality4k", &_quality4k()},
        {"_quality1080", &_quality1080()},
        {"_quality720", &_quality720()},
        {"_qualitySd", &_qualitySd()},
        {"_backupSourcePattern", &_backupSourcePattern()},
        {"_liveTagPattern", &_liveTagPattern()},
    };
}

} // namespace orvanel
