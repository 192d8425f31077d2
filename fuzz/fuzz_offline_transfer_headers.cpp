// The transfer's readers of server text: "content-range" and "content-length" values, and the
// first bytes of a finished file that decide whether it is an HLS playlist.

#include "fuzz_support.h"

#include "core/offline/offline_transfer.h"

#include <QTemporaryFile>

using namespace orvanel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    const std::optional<std::int64_t> total = _totalFromContentRange(bytes);
    // A total is only ever read from after the last slash.
    if (total)
        FUZZ_CHECK(bytes.contains('/'));
    const std::optional<std::int64_t> length = _contentLengthValue(bytes);
    if (length)
        FUZZ_CHECK(!bytes.trimmed().isEmpty());

    const bool hls = _bytesLookLikeHlsManifest(bytes.left(16));
    FUZZ_CHECK(!hls || bytes.contains("#EXTM3U"));
    // The file form reads the same first 16 bytes.
    if (size <= 64) {
        QTemporaryFile file;
        if (file.open()) {
            file.write(bytes);
            file.close();
            FUZZ_CHECK(fileLooksLikeHlsManifest(file.fileName()) == (!bytes.isEmpty() && hls));
        }
    }
    return 0;
}
