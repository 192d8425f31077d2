/*
 * Supplies the search notifier, either given at construction or taken from the scope when first
 * asked for.
 */
#include "ai_search_services.h"

#include "core/ai_search/ai_search_notifier.h"

namespace orvanel {

AiSearchServices::AiSearchServices(Scope &scope, VodServices *movies, SeriesServices *series, QObject *parent)
    : QObject(parent), m_scope(&scope), m_movies(movies), m_series(series)
{
}

AiSearchServices::AiSearchServices(
    AiSearchNotifier *notifier, VodServices *movies, SeriesServices *series, QObject *parent)
    : QObject(parent), m_notifier(notifier), m_movies(movies), m_series(series)
{
}

AiSearchNotifier *AiSearchServices::notifier()
{
    // A destroyed notifier reads as null here and is requested again if there is a scope; without
    // a scope the result is null.
    if (!m_notifier && m_scope)
        m_notifier = aiSearchProvider(*m_scope);
    return m_notifier;
}

} // namespace orvanel
