// Xtream account answers and every expiry form: whole answers, single values, and the payload
// as a text value (epoch numbers, dates, words).

#include "fuzz_support.h"

#include "core/api/xtream_account_info.h"
#include "core/api/xtream_client.h"
#include "core/storage/catalog_disk/catalog_disk_readers.h"

using namespace orvanel;

namespace {

// An absent expiry passes. One that is present must be a valid UTC time and must yield a day
// count.
void checkExpiry(const std::optional<QDateTime> &expiry)
{
    if (!expiry)
        return;
    FUZZ_CHECK(expiry->isValid());
    FUZZ_CHECK(expiry->timeSpec() == Qt::UTC);
    XtreamAccountInfo info;
    info.expiresAt = expiry;
    // A fixed date keeps the replay independent of the day it runs.
    const std::optional<std::int64_t> days = info.daysUntilExpiration(QDate(2026, 3, 29));
    FUZZ_CHECK(days.has_value());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // A format error is an accepted answer, and the run goes on so the same bytes are also tried
    // as text.
    try {
        const std::shared_ptr<const json::Document> document = parseXtreamJson(bytes);
        if (document) {
            const XtreamAccountInfo info = XtreamAccountInfo::fromAuthenticatePayload(*document);
            checkExpiry(info.expiresAt);
            // The whole answer also stands in as the expiry value, so a bare number or string
            // reaches the expiry parser directly.
            checkExpiry(XtreamAccountInfo::parseExpirationDate(document.get()));
        }
    } catch (const XtreamFormatError &) {
    }
    // SetString does not check the encoding, so invalid UTF-8 is kept out here. The bytes need not
    // be JSON: a plain date is read as a string value.
    if (isValidUtf8(bytes)) {
        json::Document text;
        text.SetString(bytes.constData(), static_cast<rapidjson::SizeType>(bytes.size()), text.GetAllocator());
        checkExpiry(XtreamAccountInfo::parseExpirationDate(&text));
    }
    return 0;
}
