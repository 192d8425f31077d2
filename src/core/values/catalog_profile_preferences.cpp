/*
 * Turns a profile's catalog preferences into JSON and back, and reduces language text of many
 * shapes to tags of one fixed table. Each enumeration has a constant table of storage texts and
 * diagnostic names, and three shared templates search these tables for the small per-enumeration
 * functions. Reading runs from the text to a JSON document and then through one tolerant reader
 * per field, so bad input ends in a default instead of an error. Language lists, whatever their
 * source, are built through the same helper, which normalises each entry and drops repeats, and an
 * empty result becomes the default language.
 */
#include "core/values/catalog_profile_preferences.h"

#include "core/models/catalog_json.h"
#include "core/utils/text.h"

#include <array>

namespace orvanel {

namespace {

// Entry i of `names` belongs to row i of `storage`, and diagnosticText relies on that pairing, so
// reorder both arrays together. A new enumerator needs N raised and an entry in both; raising N
// alone still compiles and leaves null pointers behind.
template<typename E, std::size_t N> struct EnumTexts {
    std::array<std::pair<E, const char *>, N> storage;
    std::array<const char *, N> names;
};

template<typename E, std::size_t N> QString storageText(const EnumTexts<E, N> &texts, E value)
{
    for (const auto &[v, text] : texts.storage) {
        if (v == value)
            return QString::fromLatin1(text);
    }
    // A value without a row gets the text of the first row, so row order matters here: for
    // subtitles that is "none", while the other two tables start with "automatic".
    return QString::fromLatin1(texts.storage.front().second);
}

template<typename E, std::size_t N>
E fromStorageText(const EnumTexts<E, N> &texts, const std::optional<QString> &text, E fallback)
{
    if (!text)
        return fallback;
    // Only the ends are trimmed and case is kept: " best " matches the row "best", but "Best" ends
    // in the fallback.
    const QString trimmed = trimUnicode(*text);
    for (const auto &[v, storage] : texts.storage) {
        if (trimmed == QLatin1String(storage))
            return v;
    }
    return fallback;
}

template<typename E, std::size_t N> QString diagnosticText(const EnumTexts<E, N> &texts, const char *enumName, E value)
{
    // Searches by index, not by element, because the position found in `storage` selects the entry
    // in `names`. A value without a row gives the bare enumeration name.
    for (std::size_t i = 0; i < N; ++i) {
        if (texts.storage[i].first == value)
            return QLatin1String(enumName) + QLatin1Char('.') + QLatin1String(texts.names[i]);
    }
    return QLatin1String(enumName);
}

// The storage texts are what saved preferences contain: change one and values already stored under
// the old text read as the fallback. The diagnostic names are not read back here.
constexpr EnumTexts<CatalogAudioPreference, 4> kAudioTexts {
    {{{CatalogAudioPreference::automatic, "automatic"}, {CatalogAudioPreference::originalLanguage, "original_language"},
        {CatalogAudioPreference::profileLanguage, "profile_language"},
        {CatalogAudioPreference::dubbedIfAvailable, "dubbed_if_available"}}},
    {"automatic", "originalLanguage", "profileLanguage", "dubbedIfAvailable"}};

constexpr EnumTexts<CatalogSubtitlePreference, 4> kSubtitleTexts {
    {{{CatalogSubtitlePreference::none, "none"}, {CatalogSubtitlePreference::profileLanguage, "profile_language"},
        {CatalogSubtitlePreference::english, "english"}, {CatalogSubtitlePreference::automatic, "automatic"}}},
    {"none", "profileLanguage", "english", "automatic"}};

constexpr EnumTexts<CatalogQualityPreference, 4> kQualityTexts {
    {{{CatalogQualityPreference::automatic, "automatic"}, {CatalogQualityPreference::best, "best"},
        {CatalogQualityPreference::hdMax, "hd_max"}, {CatalogQualityPreference::dataSaver, "data_saver"}}},
    {"automatic", "best", "hdMax", "dataSaver"}};

// The texts are UTF-16 so that they compare with a QString through QStringView without conversion.
// Base codes must be lower case, since they are compared exactly with text that was lower-cased
// beforehand.
struct LanguageRow {
    const char16_t *tag;
    const char16_t *name;
    const char16_t *baseCode;
};

// Order matters: the settings screen lists the languages in this order.
constexpr LanguageRow kLanguages[] = {
    {u"en-US", u"English", u"en"},
    {u"fr-FR", u"Français", u"fr"},
    {u"es-ES", u"Español", u"es"},
    {u"de-DE", u"Deutsch", u"de"},
    {u"it-IT", u"Italiano", u"it"},
    {u"pt-PT", u"Português", u"pt"},
    {u"nl-NL", u"Nederlands", u"nl"},
    {u"pl-PL", u"Polski", u"pl"},
    {u"ja-JP", u"日本語", u"ja"},
    {u"ko-KR", u"한국어", u"ko"},
    {u"zh-CN", u"中文", u"zh"},
    {u"ru-RU", u"Русский", u"ru"},
    {u"tr-TR", u"Türkçe", u"tr"},
    {u"ar-SA", u"العربية", u"ar"},
};

// Must stay a tag of the table above, because orDefault appends it without normalising it.
const QString kDefaultLanguage = QStringLiteral("en-US");

// The part before the first "-" once "_" is read as "-".
QString firstSubtag(QString text)
{
    // The parameter is a copy, so the caller's text keeps its underscores. "zh_hans-cn" becomes
    // "zh-hans-cn" and gives "zh".
    text.replace(u'_', u'-');
    const qsizetype dash = text.indexOf(u'-');
    return dash < 0 ? text : text.left(dash);
}

void addLanguage(QStringList &out, const QString &text)
{
    // Duplicates are looked for after normalisation, so "fr" followed by "fr_CA" adds "fr-FR"
    // once, at the place of the first. Text that matches no language is dropped silently.
    if (const auto tag = normalizeCatalogLanguageTag(text); tag && !out.contains(*tag))
        out.append(*tag);
}

// The caller must have checked that `list` is an array, as GetArray requires one.
void addListElements(QStringList &out, const json::Value &list)
{
    // An element without a text form becomes the empty text, which the normaliser rejects, so it
    // adds nothing and the remaining elements are still read.
    for (const auto &item : list.GetArray())
        addLanguage(out, jsonText(&item).value_or(QString()));
}

QStringList orDefault(QStringList out)
{
    if (out.isEmpty())
        out.append(kDefaultLanguage);
    return out;
}

} // namespace

namespace catalog_audio_preference {
QString toStorage(CatalogAudioPreference value)
{
    return storageText(kAudioTexts, value);
}
CatalogAudioPreference fromStorage(const json::Value *value)
{
    // jsonText yields an optional text, so this call picks the other overload and does not
    // recurse. The subtitle and quality versions work the same way.
    return fromStorage(jsonText(value));
}
CatalogAudioPreference fromStorage(const std::optional<QString> &text)
{
    return fromStorageText(kAudioTexts, text, CatalogAudioPreference::automatic);
}
QString toString(CatalogAudioPreference value)
{
    return diagnosticText(kAudioTexts, "CatalogAudioPreference", value);
}
const QList<CatalogAudioPreference> &values()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The list is written out separately from the text table: a new enumerator must be added to
    // both.
    static const QList<CatalogAudioPreference> all {CatalogAudioPreference::automatic,
        CatalogAudioPreference::originalLanguage, CatalogAudioPreference::profileLanguage,
        CatalogAudioPreference::dubbedIfAvailable};
    return all;
}
} // namespace catalog_audio_preference

namespace catalog_subtitle_preference {
QString toStorage(CatalogSubtitlePreference value)
{
    return storageText(kSubtitleTexts, value);
}
CatalogSubtitlePreference fromStorage(const json::Value *value)
{
    return fromStorage(jsonText(value));
}
CatalogSubtitlePreference fromStorage(const std::optional<QString> &text)
{
    return fromStorageText(kSubtitleTexts, text, CatalogSubtitlePreference::automatic);
}
QString toString(CatalogSubtitlePreference value)
{
    return diagnosticText(kSubtitleTexts, "CatalogSubtitlePreference", value);
}
const QList<CatalogSubtitlePreference> &values()
{
    static const QList<CatalogSubtitlePreference> all {CatalogSubtitlePreference::none,
        CatalogSubtitlePreference::profileLanguage, CatalogSubtitlePreference::english,
        CatalogSubtitlePreference::automatic};
    return all;
}
} // namespace catalog_subtitle_preference

namespace catalog_quality_preference {
QString toStorage(CatalogQualityPreference value)
{
    return storageText(kQualityTexts, value);
}
CatalogQualityPreference fromStorage(const json::Value *value)
{
    return fromStorage(jsonText(value));
}
CatalogQualityPreference fromStorage(const std::optional<QString> &text)
{
    return fromStorageText(kQualityTexts, text, CatalogQualityPreference::automatic);
}
QString toString(CatalogQualityPreference value)
{
    return diagnosticText(kQualityTexts, "CatalogQualityPreference", value);
}
const QList<CatalogQualityPreference> &values()
{
    static const QList<CatalogQualityPreference> all {CatalogQualityPreference::automatic,
        CatalogQualityPreference::best, CatalogQualityPreference::hdMax, CatalogQualityPreference::dataSaver};
    return all;
}
} // namespace catalog_quality_preference

void CatalogProfilePreferences::writeJson(json::Writer &writer) const
{
    writer.startObject();
    writer.key("preferred_languages").startArray();
    // Tags are written as held, without normalising. An empty list is therefore written as [],
    // which fromJson reads back as "en-US" alone.
    for (const QString &tag : preferredLanguages)
        writer.value(tag);
    writer.endArray();
    // Enumerations are stored as text, not as numbers, so reordering the enumerators does not
    // change the meaning of saved data.
    writer.key("audio_preference").value(catalog_audio_preference::toStorage(audioPreference));
    writer.key("subtitle_preference").value(catalog_subtitle_preference::toStorage(subtitlePreference));
    writer.key("quality_preference").value(catalog_quality_preference::toStorage(qualityPreference));
    writer.key("show_raw_iptv_sources").value(showRawIptvSources);
    writer.endObject();
}

QByteArray CatalogProfilePreferences::toJson() const
{
    json::Writer writer;
    writeJson(writer);
    return writer.data();
}

CatalogProfilePreferences CatalogProfilePreferences::fromJson(const json::Value &map)
{
    CatalogProfilePreferences out;
    // Each field is read independently, so one unusable value falls back alone and the others keep
    // what was stored.
    out.preferredLanguages = normalizeCatalogPreferredLanguages(json::member(map, "preferred_languages"));
    out.audioPreference = catalog_audio_preference::fromStorage(json::member(map, "audio_preference"));
    out.subtitlePreference = catalog_subtitle_preference::fromStorage(json::member(map, "subtitle_preference"));
    out.qualityPreference = catalog_quality_preference::fromStorage(json::member(map, "quality_preference"));
    out.showRawIptvSources = readBool(json::member(map, "show_raw_iptv_sources"));
    return out;
}

CatalogProfilePreferences CatalogProfilePreferences::fromJsonText(QByteArrayView text)
{
    const auto doc = json::parse(text);
    // An empty object takes the normal path, so the defaults come from the same field readers:
    // "en-US", automatic three times, and false.
    if (!doc)
        return fromJson(json::Value(rapidjson::kObjectType));
    return fromJson(*doc);
}

bool CatalogProfilePreferences::readBool(const json::Value *value)
{
    if (value && value->IsBool())
        return value->GetBool();
    // Lets a switch stored as text work too: " TRUE " gives true, while a missing text form gives
    // false.
    const auto text = jsonText(value);
    return text && trimUnicode(*text).toLower() == QLatin1String("true");
}

const QList<std::pair<QString, QString>> &catalogLanguageNames()
{
    // The lambda runs once, on the first call, and the conversion to QString is not repeated.
    // Table order carries over unchanged.
    static const QList<std::pair<QString, QString>> names = [] {
        QList<std::pair<QString, QString>> out;
        for (const auto &row : kLanguages)
            out.append({QString::fromUtf16(row.tag), QString::fromUtf16(row.name)});
        return out;
    }();
    return names;
}

QString catalogLanguageDisplayName(const QString &tag)
{
    for (const auto &row : kLanguages) {
        // The comparison is exact: "fr" or "fr-fr" finds nothing, so normalise a text before
        // asking for its name.
        if (tag == QStringView(row.tag))
            return QString::fromUtf16(row.name);
    }
    return {};
}

std::optional<QString> catalogLanguageTagForBaseCode(const QString &baseCode)
{
    for (const auto &row : kLanguages) {
        // Case-sensitive: "FR" gives none, so callers lower-case first, as
        // normalizeCatalogLanguageTag does.
        if (baseCode == QStringView(row.baseCode))
            return QString::fromUtf16(row.tag);
    }
    return std::nullopt;
}

std::optional<QString> normalizeCatalogLanguageTag(const QString &text)
{
    const QString trimmed = trimUnicode(text);
    if (trimmed.isEmpty())
        return std::nullopt;
    for (const auto &row : kLanguages) {
        if (trimmed == QStringView(row.tag))
            return trimmed;
    }
    // The region is lost on this route: "pt-BR" becomes "pt-br", then "pt", then "pt-PT". A tag in
    // the wrong case, such as "en-us", is also repaired here, and "sv-SE" gives none because the
    // table has no "sv".
    return catalogLanguageTagForBaseCode(firstSubtag(trimmed.toLower()));
}

QStringList normalizeCatalogPreferredLanguages(const json::Value *value)
{
    if (value && value->IsArray()) {
        QStringList out;
        addListElements(out, *value);
        return orDefault(std::move(out));
    }
    // The string may itself hold a JSON list or comma-separated tags, so it goes to the text
    // overload, which tells them apart.
    if (value && value->IsString())
        return normalizeCatalogPreferredLanguages(json::toQString(*value));
    // Reached for an absent value, null, a number, a boolean or an object.
    return orDefault({});
}

QStringList normalizeCatalogPreferredLanguages(const QStringList &list)
{
    QStringList out;
    for (const QString &item : list)
        addLanguage(out, item);
    return orDefault(std::move(out));
}

QStringList normalizeCatalogPreferredLanguages(const QString &text)
{
    QStringList out;
    // Blank text skips parsing and goes straight to the default.
    if (!trimUnicode(text).isEmpty()) {
        if (const auto doc = json::parse(text.toUtf8())) {
            if (doc->IsArray())
                addListElements(out, *doc);
            else
                addLanguage(out, text); // a JSON string keeps its quotes here, and so matches nothing
        } else {
            // Plain text such as "fr" or "fr,xx,de_AT" is not valid JSON and lands here; the
            // second gives "fr-FR" and "de-DE". Empty pieces and spaces around commas do no harm,
            // as the normaliser trims and rejects blanks.
            for (const QString &piece : text.split(u','))
                addLanguage(out, piece);
        }
    }
    return orDefault(std::move(out));
}

QString catalogLanguageBaseCode(const QString &text)
{
    // A known language goes through its table tag, so "EN_gb" becomes "en-US" and then "en". An
    // unknown one keeps its own trimmed text, so the result is not limited to codes of the table.
    const QString source = normalizeCatalogLanguageTag(text).value_or(trimUnicode(text));
    // The second trim removes a space left before the separator: "xx -YY" is cut to "xx " and
    // gives "xx".
    return trimUnicode(firstSubtag(source)).toLower();
}

} // namespace orvanel
