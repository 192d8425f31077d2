// A TMDB credits reply as the detail panes read it: the "cast" array cut to the cap, then the
// cast cards. Entries of any shape: a bad one is skipped, never the whole list.

#include "fuzz_support.h"

#include "core/api/tmdb/tmdb_credits.h"

using namespace orvanel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    fuzz::Input input(data, size);
    const int cap = 1 + input.byte() % 60;
    const std::optional<json::Document> document = json::parse(input.rest());
    if (!document)
        return 0;
    const std::optional<QList<QVariantMap>> credits = castListFromCreditsReply(*document, cap);
    const json::Value *cast = json::member(*document, "cast");
    if (!cast || cast->IsNull()) {
        FUZZ_CHECK(credits && credits->isEmpty());
        return 0;
    }
    FUZZ_CHECK(credits.has_value() == cast->IsArray());
    if (!credits)
        return 0;
    // Every object entry up to the cap is kept, whatever the other entries are.
    int objects = 0;
    for (const json::Value &item : cast->GetArray())
        objects += item.IsObject() ? 1 : 0;
    FUZZ_CHECK(credits->size() == std::min(objects, cap));

    const QList<CastEntry> entries = castEntriesFromCredits(*credits);
    FUZZ_CHECK(entries.size() == std::min<qsizetype>(credits->size(), 15));
    for (const CastEntry &entry : entries)
        FUZZ_CHECK(!entry.photoUrl || entry.photoUrl->contains(QLatin1String("/t/p/w185/")));
    return 0;
}
