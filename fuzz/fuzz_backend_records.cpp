// The account service's replies: every record reader on any JSON, the stored session's text,
// the account's playlist turned into a local credential, and the JSON round trips of the
// records the app sends back.

#include "fuzz_support.h"

#include "core/backend/backend_records.h"
#include "core/models/credential.h"
#include "core/values/backend_models.h"

using namespace orvanel;

namespace {

// The account's own stamps travel only in its replies: the app's JSON leaves them out.
BackendPreference sent(BackendPreference preference)
{
    preference.updatedAt.reset();
    return preference;
}

// Likewise, a series id is sent only above 0 and a watch time only when valid.
BackendHistoryEntry sent(BackendHistoryEntry entry)
{
    entry.updatedAt.reset();
    if (entry.seriesId && *entry.seriesId <= 0)
        entry.seriesId.reset();
    if (entry.watchedAt && !entry.watchedAt->isValid())
        entry.watchedAt.reset();
    return entry;
}

void checkSessionRoundTrip(const BackendSession &session)
{
    const std::optional<BackendSession> again = BackendSession::fromJsonText(session.toJson());
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->accessToken == session.accessToken);
    FUZZ_CHECK(again->refreshToken == session.refreshToken);
    FUZZ_CHECK(again->accountEmail == session.accountEmail);
}

void readCredentials(const json::Value &value)
{
    const BackendCredentials credentials = BackendCredentials::fromJson(value);
    try {
        const Credential credential = toCredential(credentials);
        FUZZ_CHECK(CredentialAdapter::read(CredentialAdapter::write(credential)) == credential);
    } catch (const CredentialFormatError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::ensureApplication();
    fuzz::Input input(data, size);
    const std::uint8_t mode = input.byte();
    const QByteArray text = input.rest();

    if (const std::optional<BackendSession> session = BackendSession::fromJsonText(text))
        checkSessionRoundTrip(*session);
    const std::optional<json::Document> document = json::parse(text);
    if (!document)
        return 0;
    const json::Value &value = *document;
    switch (mode % 7) {
    case 0:
        checkSessionRoundTrip(BackendSession::fromJson(value));
        break;
    case 1:
        Q_UNUSED(BackendAccountInfo::fromJson(value));
        Q_UNUSED(BackendProfile::fromJson(value));
        break;
    case 2:
        readCredentials(value);
        break;
    case 3:
        fuzz::checkJsonRoundTrip(sent(BackendPreference::fromJson(value)));
        break;
    case 4:
        fuzz::checkJsonRoundTrip(sent(BackendHistoryEntry::fromJson(value)));
        break;
    case 5:
        fuzz::checkJsonRoundTrip(BackendFavorite::fromJson(value));
        break;
    default: {
        const BackendSyncState state = BackendSyncState::fromJson(value);
        for (const BackendFavorite &favorite : state.favorites)
            fuzz::checkJsonRoundTrip(favorite);
        for (const BackendHistoryEntry &entry : state.history)
            fuzz::checkJsonRoundTrip(sent(entry));
        for (const BackendPreference &preference : state.preferences)
            fuzz::checkJsonRoundTrip(sent(preference));
        break;
    }
    }
    return 0;
}
