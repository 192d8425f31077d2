#pragma once

// The TMDB client's place in the application scope: the shared HTTP client, the key holder
// and the service, rebuilt when the key or the content language changes. All three live as
// long as the scope.

#include "core/api/tmdb/tmdb_api_key.h"
#include "core/api/tmdb/tmdb_service.h"

#include <QObject>

#include <memory>

namespace orvanel {

class Scope;

// Publishes the current TmdbService; `changed` after each rebuild.
class TmdbServiceHolder : public QObject {
    Q_OBJECT

public:
    explicit TmdbServiceHolder(Scope &scope, QObject *parent = nullptr);
    std::shared_ptr<const TmdbService> service() const { return m_service; }

Q_SIGNALS:
    void changed();

private:
    void rebuild();

    Scope *m_scope;
    std::shared_ptr<const TmdbService> m_service;
};

HttpClient *tmdbHttpClientProvider(Scope &scope);
TmdbApiKeyNotifier *tmdbApiKeyProvider(Scope &scope);
TmdbServiceHolder *tmdbServiceProvider(Scope &scope);

} // namespace orvanel
