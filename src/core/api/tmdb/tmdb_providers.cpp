/*
 * Wires the HTTP client, the key notifier and the TMDB service together within a Scope. The
 * service is built from the key and language of the moment, so the holder makes a new one whenever
 * either notifier reports a change. Rejected keys travel the other way: the service calls back
 * into the key notifier, whose signal on a replaced key leads to the next rebuild.
 */
#include "core/api/tmdb/tmdb_providers.h"

#include "core/backend/backend_providers.h"
#include "core/preferences/preference_notifiers.h"
#include "core/storage/local_storage_provider.h"
#include "core/utils/provider.h"

#include <QPointer>

namespace orvanel {

HttpClient *tmdbHttpClientProvider(Scope &scope)
{
    return scope.get<HttpClient>(
        QStringLiteral("tmdbHttpClientProvider"), [](Scope &owner) { return new HttpClient(&owner); });
}

TmdbApiKeyNotifier *tmdbApiKeyProvider(Scope &scope)
{
    return scope.get<TmdbApiKeyNotifier>(QStringLiteral("tmdbApiKeyProvider"), [](Scope &owner) {
        QPointer<Scope> scopePtr(&owner);
        // A fetch started after the Scope is gone ends in an empty key, which a refresh ignores.
        // The capture lives in the closure, not in the coroutine frame, so it is read only before
        // the first co_await.
        TmdbApiKeyNotifier::KeyFetch fetch = [scopePtr]() -> QCoro::Task<QString> {
            if (!scopePtr)
                co_return QString();
            auto request = orvanelBackendClientProvider(*scopePtr)->getTmdbApiKey();
            co_return co_await std::move(request);
        };
        return new TmdbApiKeyNotifier(*localStorageProvider(owner), std::move(fetch), Clock::system(), &owner);
    });
}

TmdbServiceHolder::TmdbServiceHolder(Scope &scope, QObject *parent) : QObject(parent), m_scope(&scope)
{
    connect(tmdbApiKeyProvider(scope), &TmdbApiKeyNotifier::changed, this, &TmdbServiceHolder::rebuild);
    connect(tmdbContentLanguageProvider(scope), &StateNotifier::changed, this, &TmdbServiceHolder::rebuild);
    rebuild();
}

void TmdbServiceHolder::rebuild()
{
    QPointer<Scope> scopePtr(m_scope);
    TmdbService::KeyRejected onKeyRejected = [scopePtr]() -> QCoro::Task<std::optional<QString>> {
        if (!scopePtr)
            co_return std::nullopt;
        auto recovering = tmdbApiKeyProvider(*scopePtr)->recoverRejectedKey();
        co_return co_await std::move(recovering);
    };
    auto next = std::make_shared<const TmdbService>(tmdbHttpClientProvider(*m_scope),
        tmdbApiKeyProvider(*m_scope)->state().value_or(QString()), tmdbContentLanguageProvider(*m_scope)->state(),
        std::move(onKeyRejected));
    // The first build runs in the constructor, before anyone can connect, and stays silent. Later
    // the new service is in place before the signal, so listeners read the new one, while holders
    // of the old pointer keep theirs alive.
    const bool had = static_cast<bool>(m_service);
    m_service = std::move(next);
    if (had)
        Q_EMIT changed();
}

TmdbServiceHolder *tmdbServiceProvider(Scope &scope)
{
    return scope.get<TmdbServiceHolder>(
        QStringLiteral("tmdbServiceProvider"), [](Scope &owner) { return new TmdbServiceHolder(owner, &owner); });
}

} // namespace orvanel
