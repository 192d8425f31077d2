/*
 * Reduces a raw name to a comparison key and a year, both from one normalizeVodTitle call, and
 * tests two such results for equality.
 */
#include "core/catalog/title_key.h"

#include "core/catalog/title_normalizer.h"

namespace orvanel {

TitleKey titleComparisonKey(const QString &rawTitle)
{
    const NormalizedTitle normalized = normalizeVodTitle(rawTitle);
    return {normalizeForComparison(normalized.title), normalized.year};
}

bool sameTitleKey(const TitleKey &a, const TitleKey &b)
{
    if (a.key.isEmpty() || a.key != b.key)
        return false;
    return !(a.year && b.year && *a.year != *b.year);
}

} // namespace orvanel
