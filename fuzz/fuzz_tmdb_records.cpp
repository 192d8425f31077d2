// TMDB's movie and show records from any JSON: read, written and read again to the same text.

#include "fuzz_support.h"

#include "core/api/tmdb/tmdb_records.h"

using namespace orvanel;

namespace {

template<typename R> void checkStable(const json::Value &value)
{
    QByteArray once;
    try {
        once = R::fromJson(value).toJson();
    } catch (const TmdbParseError &) {
        return; // the client's format error for a field of the wrong type
    }
    const std::optional<json::Document> again = json::parse(once);
    FUZZ_CHECK(again.has_value());
    if (R::fromJson(*again).toJson() != once)
        fuzz::fail("record changed through its JSON", QString::fromUtf8(once));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    fuzz::Input input(data, size);
    const std::uint8_t mode = input.byte();
    const std::optional<json::Document> document = json::parse(input.rest());
    if (!document)
        return 0;
    // A reply's list ("results") or one record.
    QList<const json::Value *> records;
    const json::Value *results = document->IsObject() ? json::member(*document, "results") : nullptr;
    if (results && results->IsArray()) {
        for (const auto &item : results->GetArray())
            records.append(&item);
    } else {
        records.append(&*document);
    }
    for (const json::Value *record : records) {
        if (!record->IsObject())
            continue;
        if (mode % 2 == 0)
            checkStable<TmdbMovie>(*record);
        else
            checkStable<TmdbShow>(*record);
    }
    return 0;
}
