#pragma once

// How the open profile wants its catalog ranked: languages it understands (most preferred
// first), how it weighs dubbed / original / subtitled copies, which picture quality it favours,
// and whether it wants every provider source listed. Background work receives it as the JSON
// of `toJson` and rebuilds it with `fromJson`; the local storage keeps each field under its own
// device-wide key using the storage texts below.

#include "core/utils/json.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace orvanel {

enum class CatalogAudioPreference { automatic, originalLanguage, profileLanguage, dubbedIfAvailable };
enum class CatalogSubtitlePreference { none, profileLanguage, english, automatic };
enum class CatalogQualityPreference { automatic, best, hdMax, dataSaver };

// Storage texts: "automatic", "original_language", "profile_language", "dubbed_if_available".
// `fromStorage` compares the value's text form, trimmed, exactly (case-sensitive); an absent,
// null or unrecognised value gives `automatic`. `toString` is the diagnostic form
// ("CatalogAudioPreference.originalLanguage").
namespace catalog_audio_preference {
QString toStorage(CatalogAudioPreference value);
CatalogAudioPreference fromStorage(const json::Value *value);
CatalogAudioPreference fromStorage(const std::optional<QString> &text);
QString toString(CatalogAudioPreference value);
// Every value in declaration order (the order the settings list them in).
const QList<CatalogAudioPreference> &values();
} // namespace catalog_audio_preference

// Storage texts: "none", "profile_language", "english", "automatic". Unrecognised -> `automatic`.
namespace catalog_subtitle_preference {
QString toStorage(CatalogSubtitlePreference value);
CatalogSubtitlePreference fromStorage(const json::Value *value);
CatalogSubtitlePreference fromStorage(const std::optional<QString> &text);
QString toString(CatalogSubtitlePreference value);
const QList<CatalogSubtitlePreference> &values();
} // namespace catalog_subtitle_preference

// Storage texts: "automatic", "best", "hd_max", "data_saver". Unrecognised -> `automatic`.
namespace catalog_quality_preference {
QString toStorage(CatalogQualityPreference value);
CatalogQualityPreference fromStorage(const json::Value *value);
CatalogQualityPreference fromStorage(const std::optional<QString> &text);
QString toString(CatalogQualityPreference value);
const QList<CatalogQualityPreference> &values();
} // namespace catalog_quality_preference

struct CatalogProfilePreferences {
    // Tags of the catalog language table, most preferred first, no duplicates. Never empty when
    // built by `fromJson` (or by the local storage).
    QStringList preferredLanguages {QStringLiteral("en-US")};
    CatalogAudioPreference audioPreference = CatalogAudioPreference::automatic;
    CatalogSubtitlePreference subtitlePreference = CatalogSubtitlePreference::automatic;
    CatalogQualityPreference qualityPreference = CatalogQualityPreference::automatic;
    // True: list every provider source separately instead of the canonical grouping.
    bool showRawIptvSources = false;

    // {"preferred_languages": [...as held...], "audio_preference", "subtitle_preference",
    //  "quality_preference" (storage texts), "show_raw_iptv_sources": bool}, in this order.
    void writeJson(json::Writer &writer) const;
    QByteArray toJson() const;
    // Never fails: languages go through normalizeCatalogPreferredLanguages, enumerations through
    // fromStorage, the switch through readBool. A non-object reads as the empty map.
    static CatalogProfilePreferences fromJson(const json::Value &map);
    // The JSON text of `toJson`; unparsable text reads as the empty map.
    static CatalogProfilePreferences fromJsonText(QByteArrayView text);

    // A boolean as it is; otherwise true only when the text form, trimmed and lower-cased, is
    // "true" (so 1, "yes" and absent are false).
    static bool readBool(const json::Value *value);

    bool operator==(const CatalogProfilePreferences &) const = default;
};

// The 14 catalog languages as (tag, display name in its own language), in the order the
// settings screen offers them: en-US, fr-FR, es-ES, de-DE, it-IT, pt-PT, nl-NL, pl-PL, ja-JP,
// ko-KR, zh-CN, ru-RU, tr-TR, ar-SA.
const QList<std::pair<QString, QString>> &catalogLanguageNames();
// Display name of a table tag; empty for any other text.
QString catalogLanguageDisplayName(const QString &tag);
// Lower-case base code ("fr") -> table tag ("fr-FR").
std::optional<QString> catalogLanguageTagForBaseCode(const QString &baseCode);

// A tag of the table or none: exact tags pass; otherwise the base code of the lower-cased text
// ("fr_CA" -> "fr" -> "fr-FR").
std::optional<QString> normalizeCatalogLanguageTag(const QString &text);

// Table tags without duplicates (first occurrence wins), never empty ("en-US" as the fallback).
// A list takes each element's text form; a text is read as a JSON list, else (not JSON) as a
// comma-separated list, else (other JSON) as one tag; anything else adds nothing.
QStringList normalizeCatalogPreferredLanguages(const json::Value *value);
QStringList normalizeCatalogPreferredLanguages(const QStringList &list);
// The text overload follows the text rule above (a stored value).
QStringList normalizeCatalogPreferredLanguages(const QString &text);

// Lower-case base code of a language text: "fr" for fr-FR, "en" for EN_gb, "xx" for xx-YY.
QString catalogLanguageBaseCode(const QString &text);

} // namespace orvanel
