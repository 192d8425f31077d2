// The video site's results pages: the initial-data markers, the string-aware brace scanner, the
// depth-first walk, the pattern fallback and the pick over what they read.

#include "fuzz_support.h"

#include "core/api/trailer_scoring.h"
#include "core/trailers/youtube_search_service.h"

using namespace orvanel;
using namespace orvanel::youtube_search_internal;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    fuzz::Input input(data, size);
    const std::uint8_t mode = input.byte();
    const QString page = QString::fromUtf8(input.rest());
    QList<YoutubeSearchResult> results;
    switch (mode % 3) {
    case 0:
        results = _parseSearchResults(page);
        break;
    case 1:
        results = _parseSearchResultsWithRegex(page);
        break;
    default:
        // Here mode % 3 is 2, so mode / 3 runs from 0 (mode 2) to 85 (mode 255) and may lie beyond
        // the end of a short page.
        if (const auto object = _extractJsonObjectAfter(page, mode / 3))
            Q_UNUSED(object->size());
        break;
    }
    // Both parsing roads must keep to the cap and give valid ids with non-blank titles. The
    // brace-scanner road leaves the list empty, so it passes these checks and hands the pick an
    // empty list.
    if (results.size() > kYoutubeSearchMaxResults)
        __builtin_trap();
    for (const auto &result : std::as_const(results)) {
        if (!isValidYoutubeVideoId(result.videoId) || result.title.trimmed().isEmpty())
            __builtin_trap();
    }
    // The page's own first 40 units and the next 12 serve as the text arguments; on a short page
    // the second is empty.
    const auto picked = pickYoutubeSearchTrailer(
        results, mode & 0x80 ? QStringLiteral("fr-FR") : QStringLiteral("en-US"), page.left(40), page.mid(40, 12));
    Q_UNUSED(picked);
    return 0;
}
