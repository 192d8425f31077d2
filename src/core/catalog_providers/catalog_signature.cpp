/*
 * Folds the recipe number, the count, the cache version, the sorted hidden ids and the preferences
 * into one short text, in a fixed order because the hash depends on the order of mixing.
 */
#include "core/catalog_providers/catalog_signature.h"

#include "core/utils/text.h"

#include <QStringList>

#include <algorithm>

namespace orvanel {

namespace {
// Every signature starts with this word, so a change of the recipe can be told apart.
constexpr std::int64_t kSignatureRecipe = 3;
} // namespace

void _CatalogSignatureHasher::mixInt(std::int64_t value)
{
    m_hash = (static_cast<std::uint32_t>(value) ^ m_hash) * kPrime;
}

void _CatalogSignatureHasher::mixString(QStringView text)
{
    for (const QChar c : trimmedView(text))
        m_hash = (std::uint32_t(c.unicode()) ^ m_hash) * kPrime;
    // The closing 0 marks where a text ends: without it the ids "ab", "c" and "a", "bc" would mix
    // the same units.
    mixInt(0);
}

QString _CatalogSignatureHasher::finalize(std::int64_t count) const
{
    // With nothing mixed, a count of 700 gives 700:811c9dc5.
    return QString::number(count) + QLatin1Char(':') + QString::number(m_hash, 16);
}

QString _canonicalSignature(const QSet<QString> &hiddenIds, std::int64_t count,
    const CatalogProfilePreferences &preferences, std::optional<std::int64_t> cacheVersion)
{
    _CatalogSignatureHasher hasher;
    hasher.mixInt(kSignatureRecipe);
    hasher.mixInt(count);
    // A missing version mixes like version 0.
    hasher.mixInt(cacheVersion.value_or(0));
    // A QSet has no fixed iteration order, so unsorted ids could give different hashes for the
    // same set.
    QStringList sorted(hiddenIds.cbegin(), hiddenIds.cend());
    // QString's operator< compares UTF-16 code units.
    std::sort(sorted.begin(), sorted.end());
    for (const QString &id : std::as_const(sorted))
        hasher.mixString(id);
    hasher.mixString(QString::fromUtf8(preferences.toJson()));
    return hasher.finalize(count);
}

QString vodCanonicalSignature(qsizetype rawCount, const CatalogProfilePreferences &preferences,
    const QSet<QString> &hiddenIds, std::optional<std::int64_t> cacheVersion)
{
    return _canonicalSignature(hiddenIds, rawCount, preferences, cacheVersion);
}

} // namespace orvanel
