// Variant signals of movie, series and channel names on arbitrary UTF-16: the two detection
// roads agree, and cleaned tags hold no separators.

#include "fuzz_support.h"

#include "core/catalog/grouping/variant_signals.h"
#include "core/catalog/title_normalizer.h"

using namespace orvanel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    fuzz::Input input(data, size);
    const std::uint8_t mode = input.byte();
    const QString text = input.restUtf16();
    // Covers no extension, an empty one and a short tail of the name. Mode 3 gives nullopt, mode 7
    // an empty string (7 % 7 = 0) and mode 4 the last four units.
    const std::optional<QString> extension
        = mode % 3 == 0 ? std::nullopt : std::optional<QString>(text.right(mode % 7));

    const CatalogVariantSignals vod = detectCatalogVariantSignals(text, extension, false);
    // The direct road must equal the one fed with tags collected beforehand. Film names take their
    // tags from the title normaliser, live names from _collectLiveTags, so a change to either
    // collection must reach both roads.
    FUZZ_CHECK(vod == detectCatalogVariantSignalsFromTags(text, normalizeVodTitle(text).tags, extension));
    const QStringList liveTags = _collectLiveTags(text);
    const CatalogVariantSignals live = detectCatalogVariantSignals(text, std::nullopt, true);
    FUZZ_CHECK(live == detectCatalogVariantSignalsFromTags(text, liveTags, std::nullopt));
    for (const QString &tag : liveTags) {
        // Collected tags are already clean: cleaning one again must change nothing.
        FUZZ_CHECK(_cleanTag(tag) == tag);
        Q_UNUSED(variantLanguageForTag(tag));
    }
    const QString cleaned = _cleanTag(text);
    FUZZ_CHECK(!cleaned.contains(u' ') && !cleaned.contains(u'-') && !cleaned.contains(u'_'));
    Q_UNUSED(variantLanguageForTag(cleaned));
    const QStringList preferred {QStringLiteral("fr"), QStringLiteral("en")};
    Q_UNUSED(classifyCatalogComprehension(vod, preferred));
    // An empty preference list must be accepted too.
    Q_UNUSED(classifyCatalogComprehension(live, {}));
    return 0;
}
