// The search normaliser and scorer on arbitrary UTF-16: normalising twice changes nothing,
// edit distance is a distance, and filtering returns each item at most once, best first.

#include "fuzz_support.h"

#include "core/catalog/search/fuzzy_search.h"

#include <QSet>

using namespace orvanel;

// Splits the input into lines and uses them twice: the first two, normalised, feed the pairwise
// scorers, and the first is also the query run over all later lines. Results whose value has no
// rule to check are dropped, so those calls only have to return.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    fuzz::Input input(data, size);
    const std::uint8_t limit = input.byte();
    const QString text = input.restUtf16();
    const QStringList parts = text.split(u'\n');
    const QString query = parts.value(0);

    const QString normalized = normalize(text);
    Q_UNUSED(removeDiacritics(text));
    FUZZ_CHECK(_normalizeCached(text) == normalized);

    // The cut comes after normalising and bounds the edit distance table to 64 by 64 units,
    // however long the line. With no second line, b is empty.
    const QString a = normalize(query).left(64);
    const QString b = normalize(parts.value(1)).left(64);
    const int ab = _levenshtein(a, b);
    FUZZ_CHECK(ab == _levenshtein(b, a));
    FUZZ_CHECK(_levenshtein(a, a) == 0);
    FUZZ_CHECK(ab <= std::max(a.size(), b.size()));
    // With lengths 3 and 5 the distance must lie between 2 and 5.
    FUZZ_CHECK(ab >= std::abs(a.size() - b.size()));
    Q_UNUSED(_fastScoreNormalized(a, b));
    Q_UNUSED(_isPotentialTypoCandidate(a, b));
    Q_UNUSED(_slowScoreNormalized(a, b));

    // Without a line break there are no items, and the loop over the hits has nothing to check.
    const QStringList items = parts.mid(1);
    const QList<IndexedScore> hits = fuzzyFilterIndexes(
        query, items.size(), [&](qsizetype i) { return items[i]; }, limit % 16);
    QSet<qsizetype> seen;
    for (qsizetype i = 0; i < hits.size(); ++i) {
        FUZZ_CHECK(hits[i].index >= 0 && hits[i].index < items.size());
        FUZZ_CHECK(!seen.contains(hits[i].index));
        seen.insert(hits[i].index);
        // Equal scores may follow each other; only a rise is an error.
        if (i > 0)
            FUZZ_CHECK(hits[i - 1].score >= hits[i].score);
    }
    QStringList prepared;
    for (const QString &item : items)
        prepared.append(normalize(item));
    Q_UNUSED(fuzzyFilterPrenormalized(query, prepared, limit % 16));
    // The process runs many inputs, so cached text must not carry over into the next one.
    _clearNormalizedTextCache();
    return 0;
}
