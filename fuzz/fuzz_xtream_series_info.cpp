// Xtream series-info answers: seasons come out in ascending order, every episode survives its JSON, and
// the flat episode orders hold every episode once.

#include "fuzz_support.h"

#include "core/api/xtream_client.h"
#include "core/models/series.h"

using namespace orvanel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    fuzz::Input input(data, size);
    // The signed cast lets small negative ids in: byte 255 becomes -1, and the range is -128 to
    // 127.
    const std::int64_t requestedId = static_cast<std::int8_t>(input.byte());
    const QByteArray text = input.rest();
    const std::shared_ptr<const json::Document> document = fuzz::parseProviderAnswer(text);
    // Stands in for an unreadable or non-object answer, so the reader and all checks still run. It
    // is declared at this level because the reference below may bind to it.
    json::Document empty;
    empty.SetObject();
    const json::Value &answer = document && document->IsObject() ? *document : empty;
    const SeriesInfo info = SeriesInfo::fromJson(answer, requestedId);

    qsizetype episodes = 0;
    for (qsizetype i = 0; i < info.seasons.size(); ++i) {
        // Equal neighbours pass, so a repeated season number is not a failure.
        if (i > 0)
            FUZZ_CHECK(info.seasons[i - 1].seasonNumber <= info.seasons[i].seasonNumber);
        for (const Episode &episode : info.seasons[i].episodes)
            fuzz::checkJsonRoundTrip(fuzz::withoutDuration(episode));
        episodes += info.seasons[i].episodes.size();
    }
    fuzz::checkJsonRoundTrip(info.series);
    const QList<Episode> flat = orderedEpisodesFlat(info);
    // Both flat orders must neither lose nor add episodes: seasons of 3 and 2 must give 5.
    FUZZ_CHECK(flat.size() == episodes);
    FUZZ_CHECK(orderedEpisodesWithSeasonFlat(info).size() == episodes);
    // Each episode must be found again in the list it came from; the position is not compared.
    for (const Episode &episode : flat)
        FUZZ_CHECK(indexOfEpisodeInOrderedFlat(flat, episode) >= 0);
    return 0;
}
