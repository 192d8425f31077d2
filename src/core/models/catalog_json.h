#pragma once

// Tolerant reading of loosely typed provider answers and stored catalog lines, plus the two
// display helpers the catalog screens share. Nothing here fails on a value of the wrong kind.

#include "core/utils/json.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvanel {

class AppLocalizations;

// --- Reading conventions shared by every catalog record -------------------------------------

// Display text of any JSON value: none for absent or null; text unchanged; integers in
// decimal; reals in their shortest round-trip form keeping ".0" for whole values (7.0 → "7.0");
// booleans "true"/"false"; lists and objects as their JSON text.
std::optional<QString> jsonText(const json::Value *value);
// jsonText of obj[key].
std::optional<QString> jsonText(const json::Value &obj, const char *key);

// An integer text: surrounding white space ignored, optional sign, "0x" reads hexadecimal.
std::optional<std::int64_t> parseIntText(QStringView text);
// A decimal text (sign, fraction, exponent; surrounding white space ignored). Non-finite
// results (NaN, Infinity) count as unparsable so they can never reach a JSON writer.
std::optional<double> parseDecimalText(QStringView text);

// int(k): jsonText parsed as an integer. A JSON 12.0 has the text "12.0" and gives none.
std::optional<std::int64_t> jsonInt(const json::Value &obj, const char *key);
std::int64_t jsonIntOr(const json::Value &obj, const char *key, std::int64_t fallback = 0);
// dec(k).
std::optional<double> jsonDec(const json::Value &obj, const char *key);
// backdrop(k): the text of the first element of a non-empty list; a plain text is ignored.
std::optional<QString> jsonBackdrop(const json::Value &obj, const char *key);
// The TMDB id under the first present, non-null of the known keys (> 0 only), else inside "info".
std::optional<std::int64_t> jsonTmdbId(const json::Value &obj);

// --- Fast paths for decoding long lists ---------------------------------------------------

// Pointer forms of the readers above, for records that look their members up in one pass.
std::optional<std::int64_t> jsonInt(const json::Value *value);
std::optional<double> jsonDec(const json::Value *value);
std::optional<QString> jsonBackdrop(const json::Value *value);
// Writes "backdrop_path" as the records store it: a one-element list, or null.
void writeBackdropPath(json::Writer &writer, const std::optional<QString> &backdrop);

// The members a record reads, found in one pass over the object. Each slot holds the first
// member of that name (what FindMember would find), or nullptr.
class JsonKeyTable {
public:
    JsonKeyTable(std::initializer_list<const char *> keys);
    qsizetype size() const { return static_cast<qsizetype>(m_keys.size()); }
    // Fills slots[0 .. size()) for `obj` (all nullptr when it is not an object).
    void collect(const json::Value &obj, const json::Value **slots) const;

private:
    std::vector<std::string_view> m_keys;
    // Key indices by name length: a member name is compared only with keys of its length.
    std::vector<std::vector<int>> m_byLength;
};

// Texts repeated across a list (category ids, extensions, genres, years) decoded once, so the
// records share one QString each. Keyed by the value's own bytes: it must not outlive the
// document it read. Not thread-safe: one per decoding thread.
class JsonTextCache {
public:
    // jsonText(value), shared with earlier equal texts when the value is a short string.
    std::optional<QString> text(const json::Value *value);

private:
    static constexpr std::size_t kMaxEntries = 8192;
    static constexpr std::size_t kMaxBytes = 32;
    std::unordered_map<std::string_view, QString> m_texts;
    std::unordered_map<std::uint64_t, QString> m_reals; // by the double's bits
};

// jsonText(value), through `cache` when one is given.
std::optional<QString> jsonText(const json::Value *value, JsonTextCache *cache);

// The TMDB id from the five known keys' values (in their order of precedence) and "info".
std::optional<std::int64_t> jsonTmdbId(const json::Value *const (&keys)[5], const json::Value *info);

// --- Coercions ------------------------------------------------------------------------------

// The value itself when it is an object, otherwise one shared, read-only empty object.
const json::Value &asJsonMap(const json::Value *value);
// The value itself when it is an object, otherwise nullptr.
const json::Value *asJsonMapOrNull(const json::Value *value);
// A list itself, or the values of an object in its order; anything else gives an empty list.
std::vector<const json::Value *> asJsonList(const json::Value *value);
// (key, value) pairs: object entries in order, or list elements keyed "0", "1", ...
std::vector<std::pair<QString, const json::Value *>> asJsonKeyedEntries(const json::Value *value);

// --- Display texts --------------------------------------------------------------------------

// Guide texts some providers send Base64-encoded: decoded when the text plausibly is Base64
// and decodes to mostly printable text, otherwise returned trimmed.
QString decodeEpgDisplayText(QStringView text);

// Month-and-year label of the first valid "YYYY-MM-DD..." candidate in the form of the
// localisation's language ("March 2021", "mars 2021", "marzo de 2021"); else the trimmed
// fallback year, or none. Screens pass AppLocalizations::of().
std::optional<QString> releaseDateLabel(const AppLocalizations &l10n, const QList<std::optional<QString>> &candidates,
    const std::optional<QString> &fallbackYear = std::nullopt);

} // namespace orvanel
