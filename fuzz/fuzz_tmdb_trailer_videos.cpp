// TMDB answers read by the trailer and recommendation calls: the videos list with its scoring
// and pick, and recommendation or similar-title lists merged without repeats.

#include "fuzz_support.h"

#include "core/api/tmdb/tmdb_records.h"
#include "core/api/trailer_scoring.h"
#include "core/media/recommendations/detail_recommendations.h"
#include "core/utils/errors.h"
#include "core/utils/json.h"

using namespace orvanel;

namespace {

// Entries that are not objects are skipped, but one object that fails to read empties the whole
// list: a number beside a good record gives one record, a bad object beside it gives none.
template<typename T> QList<T> recordsOf(const json::Value *results)
{
    QList<T> out;
    if (!results || !results->IsArray())
        return out;
    for (const json::Value &item : results->GetArray()) {
        if (!item.IsObject())
            continue;
        try {
            out.append(T::fromJson(item));
        } catch (const AppException &) {
            // A list holding a bad record gives the empty list, as the client does.
            return {};
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    fuzz::Input input(data, size);
    const std::uint8_t mode = input.byte();
    const std::optional<json::Document> document = json::parse(input.rest());
    if (!document || !document->IsObject())
        return 0;
    const json::Value *results = json::member(*document, "results");
    // The same byte picks the road and, through its top bit, the language: mode 129 gives 129 % 3
    // = 0 and "fr-FR", while mode 3 takes the same road with "en".
    switch (mode % 3) {
    case 0: {
        QVariantList videos;
        if (results && results->IsArray()) {
            // Entries of every type are passed on, not just objects, so the pick also meets
            // numbers, nulls and nested lists.
            for (const json::Value &item : results->GetArray())
                videos.append(json::toVariant(item));
        }
        const auto key
            = pickTmdbYoutubeTrailerKey(videos, mode & 0x80 ? QStringLiteral("fr-FR") : QStringLiteral("en"));
        // Finding no key is a fine result; a key that is returned must have the form of a video
        // id.
        if (key && !isValidYoutubeVideoId(*key))
            __builtin_trap();
        break;
    }
    case 1: {
        const QList<TmdbMovie> movies = recordsOf<TmdbMovie>(results);
        // The list is merged with itself, so each record has at least one repeat. The loop below
        // checks that no record with id 0 comes out, not how many remain.
        const QList<TmdbMovie> merged = mergeTmdbMoviesDedupe(movies, movies);
        for (const auto &m : merged) {
            if (m.id == 0)
                __builtin_trap();
        }
        break;
    }
    default: {
        const QList<TmdbShow> shows = recordsOf<TmdbShow>(results);
        // The result is dropped: this road looks for crashes and sanitizer reports only.
        Q_UNUSED(mergeTmdbShowsDedupe(shows, {}));
        break;
    }
    }
    return 0;
}
