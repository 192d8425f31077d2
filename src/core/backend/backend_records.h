#pragma once

// Conversions between the account's records and the local ones.

#include "core/models/credential.h"
#include "core/values/backend_models.h"

namespace orvanel {

// The local playlist credential of an account profile's stored playlist. A bare Xtream
// host gets "http://"; path and query are dropped. Throws CredentialFormatError
// ("Invalid Xtream URL: " / "Invalid M3U playlist URL: " followed by the URL).
Credential toCredential(const BackendCredentials &credentials);

} // namespace orvanel
