/*
 * Gives each channel a string key computed from that channel alone, then collects equal keys, so
 * two channels are never compared directly. When no usable EPG id exists, the name is read twice:
 * once for its language and country codes, once with those codes and the noise words stripped, and
 * the two results form the key. Both readings share the prefix cutter, the bracket pattern and the
 * scope test, so a code that counts as scope is also cut from the title. Each finished group is
 * then sorted by the variant scoring, and its first copy becomes the primary.
 */
#include "core/catalog/grouping/live_grouping.h"

#include "core/catalog/grouping/variant_scoring.h"
#include "core/catalog/grouping/variant_signals.h"
#include "core/catalog/title_normalizer.h"
#include "core/utils/text.h"

#include <QHash>
#include <QRegularExpressionMatchIterator>

#include <algorithm>

namespace orvanel {

namespace {

// A separator must follow the code, so "CA: News" loses its prefix while "Canal" keeps its first
// two letters.
const QRegularExpression &_channelPrefixPattern()
{
    static const QRegularExpression re
        = ecmaRegex(u"^(FR|EN|DE|ES|IT|PT|AR|TR|RU|NL|PL|JA|KO|ZH|BE|CH|CA|UK|US|BR|MA|TN|DZ|SA|AE)\\s*[\\|\\-:]\\s*",
            EcmaCase::Insensitive);
    return re;
}

const QRegularExpression &_bracketOrParenPattern()
{
    static const QRegularExpression re = ecmaRegex(u"\\[([^\\]]*)\\]|\\(([^\\)]*)\\)");
    return re;
}

// Hits whole words inside free text, with spaces or dots allowed in some spellings. In "HDR10+ "
// only "HDR10" goes, because no word boundary follows the plus; the separator pass removes the
// sign.
const QRegularExpression &_liveNoisePattern()
{
    static const QRegularExpression re
        = ecmaRegex(u"\\b(sd|hd|fhd|full\\s*hd|uhd|4k|8k|backup|back\\s*up|bkp|secours|alt|mirror|server\\s*\\d+|"
                    u"srv\\s*\\d+|hevc|h\\.?265|h\\.?264|x265|x264|avc|hdr|hdr10|hdr10\\+|dv|dolby|atmos|eac3|"
                    u"e-?ac-?3|ec-?3|ac3|dts|truehd|aac|mp3|mpeg-?ts|m3u8|vip|raw)\\b",
            EcmaCase::Insensitive);
    return re;
}

// Anchored and case-sensitive: the whole cleaned tag has to equal one of these upper-case words,
// so a tag with any further text is not noise.
const QRegularExpression &_liveNoiseTagPattern()
{
    static const QRegularExpression re
        = ecmaRegex(u"^(SD|HD|FHD|FULLHD|UHD|4K|8K|1080P|720P|480P|BACKUP|BKP|ALT|MIRROR|SERVER\\d+|SRV\\d+|HEVC|"
                    u"H265|H264|X265|X264|AVC|HDR|HDR10|HDR10\\+|DV|DOLBY|ATMOS|EAC3|EC3|AC3|DTS|TRUEHD|AAC|MP3|M3U8|"
                    u"MPEGTS|TS)$");
    return re;
}

// The plus sign is a separator too, so "Sport+" and "Sport" end up as the same title.
const QRegularExpression &_liveSeparators()
{
    static const QRegularExpression re = ecmaRegex(u"[._\\-/|+:]+");
    return re;
}

const QRegularExpression &_liveWhitespace()
{
    static const QRegularExpression re = ecmaRegex(u"\\s+");
    return re;
}

// UK is the one tag whose code is not simply its lower-case form: it becomes "gb".
std::optional<QString> countryCodeForTag(const QString &cleanedTag)
{
    static const QHash<QString, QString> countries {
        {QStringLiteral("UK"), QStringLiteral("gb")},
        {QStringLiteral("US"), QStringLiteral("us")},
        {QStringLiteral("CA"), QStringLiteral("ca")},
        {QStringLiteral("BE"), QStringLiteral("be")},
        {QStringLiteral("CH"), QStringLiteral("ch")},
        {QStringLiteral("BR"), QStringLiteral("br")},
        {QStringLiteral("MA"), QStringLiteral("ma")},
        {QStringLiteral("TN"), QStringLiteral("tn")},
        {QStringLiteral("DZ"), QStringLiteral("dz")},
        {QStringLiteral("SA"), QStringLiteral("sa")},
        {QStringLiteral("AE"), QStringLiteral("ae")},
    };
    const auto it = countries.constFind(cleanedTag);
    if (it == countries.constEnd())
        return std::nullopt;
    return *it;
}

// The language table of the scope tags is the variant signals' one (same 41 tags).
std::optional<QString> scopeCodeForCleanedTag(const QString &cleanedTag)
{
    if (cleanedTag.isEmpty())
        return std::nullopt;
    // The language table is asked first, so a tag found in both tables yields its language.
    if (auto language = variantLanguageForTag(cleanedTag))
        return language;
    return countryCodeForTag(cleanedTag);
}

// Inside of square brackets (group 1) or parentheses (group 2), trimmed.
QString bracketInner(const QRegularExpressionMatch &match)
{
    return trimUnicode(match.hasCaptured(1) ? match.captured(1) : match.captured(2));
}

// Cuts every leading prefix code off `text` (trimmed), handing each to `onCode`.
template<typename Fn> QString cutPrefixCodes(const QString &text, Fn onCode)
{
    // "FR | EN: News" hands over FR, then EN, and returns "News". The pattern is anchored at the
    // start, hence the trim before each match; every round removes at least three characters, so
    // the loop ends.
    QString rest = trimUnicode(text);
    for (;;) {
        const QRegularExpressionMatch m = _channelPrefixPattern().match(rest);
        if (!m.hasMatch())
            return rest;
        onCode(m.captured(1));
        rest = trimUnicode(QStringView(rest).mid(m.capturedEnd(0)));
    }
}

} // namespace

std::optional<QString> _normalizeScopeToken(const QString &tag)
{
    return scopeCodeForCleanedTag(_cleanTag(tag));
}

bool _isLiveScopeToken(const QString &tag)
{
    return _normalizeScopeToken(tag).has_value();
}

bool _isLiveNoiseText(const QString &tag)
{
    const QString cleaned = _cleanTag(tag);
    // A tag that cleans to nothing counts as noise, so its brackets leave only a space in the
    // title.
    return cleaned.isEmpty() || _liveNoiseTagPattern().match(cleaned).hasMatch();
}

// Codes are kept once and sorted, so names carrying the same codes in another order or twice share
// one scope. Bracket texts that are no scope tag add nothing.
QString _liveScopeKey(const QString &channelName)
{
    QStringList codes;
    const auto add = [&](const QString &tag) {
        if (auto code = scopeCodeForCleanedTag(_cleanTag(tag)); code && !codes.contains(*code))
            codes.append(*code);
    };
    cutPrefixCodes(channelName, add);
    auto it = _bracketOrParenPattern().globalMatch(channelName);
    while (it.hasNext())
        add(bracketInner(it.next()));
    std::sort(codes.begin(), codes.end());
    return codes.join(u'+');
}

// "FR | News [HD] (Paris) h.264" is cut to "News [HD] (Paris) h.264", loses "[HD]", keeps "Paris"
// without its parentheses, then drops "h.264" and gives "News Paris".
QString normalizeLiveChannelTitle(const QString &channelName)
{
    const QString rest = cutPrefixCodes(channelName, [](const QString &) {});

    QString text;
    text.reserve(rest.size() + 8);
    qsizetype from = 0;
    auto it = _bracketOrParenPattern().globalMatch(rest);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        text += QStringView(rest).mid(from, m.capturedStart(0) - from);
        const QString inner = bracketInner(m);
        // The brackets go; their content stays unless it is noise or a scope tag.
        if (inner.isEmpty() || _isLiveNoiseText(inner) || _isLiveScopeToken(inner))
            text += u' ';
        else
            text += u' ' + inner + u' ';
        from = m.capturedEnd(0);
    }
    text += QStringView(rest).mid(from);

    // Noise goes before separators: replacing the dot first would split "h.264" into "h" and
    // "264", which the noise pattern no longer recognises. Whitespace comes last because both
    // earlier passes leave spaces behind.
    text.replace(_liveNoisePattern(), QStringLiteral(" "));
    text.replace(_liveSeparators(), QStringLiteral(" "));
    text.replace(_liveWhitespace(), QStringLiteral(" "));
    return trimUnicode(text);
}

QString canonicalLiveChannelKey(const StreamItem &channel)
{
    // A usable EPG id decides alone, so channels sharing it are grouped even when their names or
    // scopes differ. The text "null" is treated as no id.
    if (channel.epgChannelId) {
        const QString epg = trimUnicode(*channel.epgChannelId).toLower();
        if (!epg.isEmpty() && epg != QLatin1String("null"))
            return QStringLiteral("epg:") + epg;
    }
    const QString title = normalizeForComparison(normalizeLiveChannelTitle(channel.name));
    // A name made only of codes and noise, such as "FR | HD", leaves no title. The stream id keeps
    // such channels from all falling into one group.
    if (title.isEmpty())
        return QStringLiteral("live:") + QString::number(channel.streamId);
    const QString scope = _liveScopeKey(channel.name);
    if (scope.isEmpty())
        return QStringLiteral("title:") + title;
    return QStringLiteral("title:") + scope + u':' + title;
}

QList<CanonicalCatalogGroup<StreamItem>> _canonicalGroups(
    const QList<StreamItem> &channels, const CatalogProfilePreferences &preferences)
{
    // Holds positions in `members` rather than pointers, since that list grows during the loop.
    QHash<QString, qsizetype> groupOfKey;
    groupOfKey.reserve(channels.size());
    QList<QList<StreamItem>> members;
    for (const StreamItem &channel : channels) {
        const QString key = canonicalLiveChannelKey(channel);
        const auto it = groupOfKey.constFind(key);
        if (it == groupOfKey.constEnd()) {
            groupOfKey.insert(key, members.size());
            members.append(QList<StreamItem> {channel});
        } else {
            members[*it].append(channel);
        }
    }

    QList<CanonicalCatalogGroup<StreamItem>> out;
    out.reserve(members.size());
    for (const QList<StreamItem> &group : std::as_const(members)) {
        QList<StreamItem> variants = _sortedVariants(
            group, [](const StreamItem &c) { return c.streamId; }, preferences,
            [](const StreamItem &c) { return detectCatalogVariantSignals(c.name, std::nullopt, true); }, true);
        if (variants.isEmpty())
            continue;
        // Channels get no artwork merge: the primary is the best copy as listed.
        StreamItem primary = variants.front();
        // The primary was copied out beforehand, so moving the variants does not empty it.
        out.append(CanonicalCatalogGroup<StreamItem> {std::move(primary), std::move(variants)});
    }
    return out;
}

// The pointers stay valid until the program ends, because each pattern is a function-local static.
QList<NamedPattern> liveGroupingPatterns()
{
    return {
        {"_channelPrefixPattern", &_channelPrefixPattern()},
        {"_bracketOrParenPattern", &_bracketOrParenPattern()},
        {"_liveNoisePattern", &_liveNoisePattern()},
        {"_liveNoiseTagPattern", &_liveNoiseTagPattern()},
        {"_liveSeparators", &_liveSeparators()},
        {"_liveWhitespace", &_liveWhitespace()},
    };
}

} // namespace orvanel
