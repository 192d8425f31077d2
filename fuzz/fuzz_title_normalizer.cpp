// The title normaliser and the episode-title splitter on arbitrary UTF-16, lone surrogates
// included. Comparison keys hold only the characters they promise.

#include "fuzz_support.h"

#include "core/catalog/title_normalizer.h"

using namespace orvanel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    fuzz::Input input(data, size);
    const std::uint8_t mode = input.byte();
    const QString text = input.restUtf16();
    // The modulus is size + 1 so the cut may fall at either end and leave one half empty. With 4
    // units and mode 7 the cut is 7 % 5 = 2. It may also split a surrogate pair, which the
    // functions below must bear.
    const qsizetype cut = text.isEmpty() ? 0 : mode % (text.size() + 1);
    const QString first = text.left(cut);
    const QString second = text.mid(cut);

    const NormalizedTitle normalized = normalizeVodTitle(text);
    Q_UNUSED(normalized);
    const QString key = normalizeForComparison(text);
    for (const QChar c : key)
        FUZZ_CHECK(c != u'\t' && c != u'\n');
    FUZZ_CHECK(!key.startsWith(u' ') && !key.endsWith(u' '));
    // A non-empty key must match itself when neither side gives the optional values. The empty key
    // is exempt and may go either way.
    FUZZ_CHECK(titlesRepresentSameFilm(key, key, std::nullopt, std::nullopt) || key.isEmpty());
    const QString keyB = normalizeForComparison(second);
    Q_UNUSED(titlesRepresentSameFilm(key, keyB, first, second.left(4)));
    Q_UNUSED(titleForTmdbSearch(text));
    const EpisodeTitleParts parts = parseIptvEpisodeTitleParts(first, second);
    Q_UNUSED(parts);
    return 0;
}
