#pragma once

// Shared pieces of the fuzz targets. Each target is one LLVMFuzzerTestOneInput: a libFuzzer
// binary in the fuzz configuration, a replay of its checked-in corpus in the normal build.

#include <QByteArray>
#include <QString>

#include "core/utils/json.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace orvanel::fuzz {

// Stops the run when a property fails; the fuzzer keeps the input as a crash.
[[noreturn]] void fail(const char *what, const QString &detail = {});

// Code under test may post events or read the application object.
void ensureApplication();

// Reads the input front to back: selector bytes first, the rest as the payload.
class Input {
public:
    Input(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) { }

    std::uint8_t byte(); // 0 once the input is used up
    QByteArray take(std::size_t count); // up to `count` bytes
    QByteArray rest();
    // The rest as UTF-16 code units, two bytes each (any unit, lone surrogates included).
    QString restUtf16();
    // Pieces of the rest cut at `separator` (at most `limit`, the last keeps the remainder).
    QList<QByteArray> restSplit(char separator, int limit);

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// A provider answer parsed as the Xtream client parses it; null when it is not JSON (the client's
// format error).
std::shared_ptr<const json::Document> parseProviderAnswer(QByteArrayView bytes);

} // namespace orvanel::fuzz

#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::orvanel::fuzz::fail(#condition);                                                                         \
    } while (false)

#include "core/utils/json.h"

namespace orvanel::fuzz {

// records -> JSON -> records gives the same record (callers clear the fields the stored form
// leaves out by design).
template<typename R> void checkJsonRoundTrip(const R &record)
{
    const QByteArray text = record.toJson();
    const std::optional<json::Document> document = json::parse(text);
    if (!document)
        fail("record JSON does not parse", QString::fromUtf8(text));
    if (!(R::fromJson(*document) == record))
        fail("record changed through its JSON", QString::fromUtf8(text));
}

} // namespace orvanel::fuzz

#include "core/models/series.h"

namespace orvanel::fuzz {

// An episode's duration is read from the provider but never written.
inline Episode withoutDuration(Episode episode)
{
    episode.duration.reset();
    return episode;
}

} // namespace orvanel::fuzz
