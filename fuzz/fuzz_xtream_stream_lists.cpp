// Xtream live, movie and series lists: the gated job's decoder on one and several threads and
// the UI thread's element-by-element road give the same records; invalid JSON is only ever
// XtreamFormatError; every record survives its JSON.

#include "fuzz_support.h"

#include "core/api/xtream_client.h"
#include "core/api/xtream_service.h"
#include "core/models/catalog_records.h"

using namespace orvanel;

namespace {

template<typename R>
void checkList(const QByteArray &text, int threads, qsizetype pieceBytes,
    QList<R> (*decode)(QByteArray, int, qsizetype), R (*reader)(const json::Value &))
{
    std::optional<QList<R>> one;
    try {
        one = decode(text, 1, kXtreamMinPieceBytes);
    } catch (const XtreamFormatError &) {
    }
    // Pieces of a few dozen bytes, so every input goes through the cutting and the threads.
    std::optional<QList<R>> many;
    try {
        many = decode(text, threads, pieceBytes);
    } catch (const XtreamFormatError &) {
    }
    FUZZ_CHECK(one.has_value() == many.has_value());
    if (!one)
        return;
    FUZZ_CHECK(*one == *many);

    // The UI thread's road: the whole answer parsed, then each object element read.
    std::shared_ptr<const json::Document> document;
    try {
        document = parseXtreamJson(text);
    } catch (const XtreamFormatError &) {
        fuzz::fail("the job decoded what the UI road refuses");
    }
    QList<R> plain;
    if (document && document->IsArray()) {
        for (const json::Value &element : document->GetArray()) {
            if (element.IsObject())
                plain.append(reader(element));
        }
    }
    FUZZ_CHECK(plain == *one);
    for (const R &record : *one)
        fuzz::checkJsonRoundTrip(record);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    fuzz::Input input(data, size);
    const std::uint8_t mode = input.byte();
    const QByteArray text = input.rest();
    const int threads = mode & 0x80 ? 3 : 2;
    const qsizetype pieceBytes = qsizetype(16) << ((mode >> 2) & 3);
    switch (mode % 3) {
    case 0:
        checkList<StreamItem>(text, threads, pieceBytes, &decodeXtreamStreamItems, &StreamItem::fromJson);
        break;
    case 1:
        checkList<Movie>(text, threads, pieceBytes, &decodeXtreamMovies, &Movie::fromJson);
        break;
    default:
        checkList<Series>(text, threads, pieceBytes, &decodeXtreamSeries, &Series::fromJson);
        break;
    }
    return 0;
}
