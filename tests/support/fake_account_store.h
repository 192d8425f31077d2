/*
 * Keeps one optional session in memory and appends a named step for each write, so a test can
 * compare `steps` with `wipeSteps()` after a wipe. Session reads go to a counter instead of the
 * step list. The token helper builds a JWT-shaped string around the claims a test chooses.
 */
#pragma once

// An in-memory account store that records the wipe steps in the order they run.

#include "core/backend/backend_account_store.h"

#include <QStringList>

namespace orvanel::testing {

class FakeAccountStore : public BackendAccountStore {
public:
    std::optional<BackendSession> session;
    QStringList steps;
    int sessionReads = 0;
    bool failSessionSave = false;

    std::optional<BackendSession> getBackendSession() const override
    {
        ++const_cast<FakeAccountStore *>(this)->sessionReads;
        if (session && session->isValid())
            return session;
        return std::nullopt;
    }
    QCoro::Task<> saveBackendSession(std::optional<BackendSession> next) override
    {
        // Thrown before anything is recorded or changed: `steps` lacks this save and the old
        // session stays. Inside a coroutine the exception reaches the caller when the task is
        // awaited.
        if (failSessionSave)
            throw AppException(QStringLiteral("disk full"));
        steps << (next ? QStringLiteral("saveSession") : QStringLiteral("deleteSession"));
        // A session that is present but not valid is recorded as "saveSession" yet clears the
        // stored one.
        if (next && next->isValid())
            session = std::move(next);
        else
            session.reset();
        co_return;
    }
    QCoro::Task<> invalidatePlaylistCatalogCacheAfterAccountLogout() override
    {
        steps << QStringLiteral("invalidateCatalogCache");
        co_return;
    }
    QCoro::Task<> setLastActiveProfileId(std::optional<QString> id) override
    {
        steps << (id ? QStringLiteral("setLastActive") : QStringLiteral("clearLastActive"));
        co_return;
    }
    QCoro::Task<> saveEmptyViewerProfiles() override
    {
        steps << QStringLiteral("emptyProfiles");
        co_return;
    }
    QCoro::Task<> deleteAllCredentials() override
    {
        steps << QStringLiteral("deleteCredentials");
        co_return;
    }

    static QStringList wipeSteps()
    {
        return {QStringLiteral("invalidateCatalogCache"), QStringLiteral("deleteSession"),
            QStringLiteral("clearLastActive"), QStringLiteral("emptyProfiles"), QStringLiteral("deleteCredentials")};
    }
};

// A token whose payload carries the given claims JSON (signature not checked by the client).
inline QString fakeJwt(const QByteArray &claimsJson)
{
    // JWT parts carry no base64 padding: {"a":1} becomes eyJhIjoxfQ, without the two trailing =
    // signs.
    return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.")
        + QString::fromLatin1(claimsJson.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
        + QStringLiteral(".sig");
}

} // namespace orvanel::testing
