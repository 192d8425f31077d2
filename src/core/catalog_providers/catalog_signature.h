#pragma once

// The signature a large canonical grouping is cached under: everything the grouping depends on
// (the raw count, the version of the box-cached raw list, the hidden categories and the catalog
// preferences) folded into a 32-bit FNV-1a hash. An unchanged signature lets a restart reuse the
// stored canonical list instead of grouping again. The profile id is not part of it: the cache
// entry belongs to the profile already.

#include "core/values/catalog_profile_preferences.h"

#include <QSet>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace orvanel {

class _CatalogSignatureHasher {
public:
    static constexpr std::uint32_t kOffsetBasis = 0x811c9dc5u;
    static constexpr std::uint32_t kPrime = 0x01000193u;

    // The low 32 bits of `value` enter as one word, not byte by byte.
    void mixInt(std::int64_t value);
    // The trimmed text, one UTF-16 code unit at a time, then a 0 word (also for an empty text).
    void mixString(QStringView text);
    // "<count>:<hash in lower-case hex without leading zeros>".
    QString finalize(std::int64_t count) const;
    std::uint32_t hash() const { return m_hash; }

private:
    std::uint32_t m_hash = kOffsetBasis;
};

QString _canonicalSignature(const QSet<QString> &hiddenIds, std::int64_t count,
    const CatalogProfilePreferences &preferences, std::optional<std::int64_t> cacheVersion);

// The canonical signature of a kind's raw list of `rawCount` items.
QString vodCanonicalSignature(qsizetype rawCount, const CatalogProfilePreferences &preferences,
    const QSet<QString> &hiddenIds, std::optional<std::int64_t> cacheVersion);

} // namespace orvanel
