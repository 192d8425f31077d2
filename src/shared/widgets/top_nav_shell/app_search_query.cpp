/*
 * Gives QML one long-lived object whose getters read straight from the scope's two search
 * notifiers, keeping no copy of the text. Before install, reads give an empty text and writes do
 * nothing.
 */
#include "app_search_query.h"

#include "core/catalog/search/search_query_state.h"

#include <QQmlEngine>

namespace orvanel {

AppSearchQuery &AppSearchQuery::instance()
{
    static AppSearchQuery *query = new AppSearchQuery;
    return *query;
}

AppSearchQuery *AppSearchQuery::create(QQmlEngine *, QJSEngine *)
{
    AppSearchQuery *query = &instance();
    // Without this the QML engine would own the singleton and delete it with itself, while
    // instance() goes on returning the same pointer.
    QQmlEngine::setObjectOwnership(query, QQmlEngine::CppOwnership);
    return query;
}

void AppSearchQuery::install(Scope &scope)
{
    // Drops the links to an earlier scope; on the first install both connections are empty and
    // this does nothing.
    QObject::disconnect(m_queryConnection);
    QObject::disconnect(m_catalogConnection);
    m_query = appSearchQueryProvider(scope);
    m_catalog = debouncedCatalogSearchQueryProvider(scope);
    m_queryConnection = connect(m_query, &AppSearchQueryNotifier::changed, this, &AppSearchQuery::textChanged);
    m_catalogConnection
        = connect(m_catalog, &DebouncedCatalogSearchQueryNotifier::changed, this, &AppSearchQuery::catalogTextChanged);
    Q_EMIT textChanged();
    Q_EMIT catalogTextChanged();
}

QString AppSearchQuery::text() const
{
    return m_query ? m_query->state() : QString();
}

QString AppSearchQuery::catalogText() const
{
    return m_catalog ? m_catalog->state() : QString();
}

void AppSearchQuery::set(const QString &text)
{
    if (m_query)
        m_query->set(text);
}

void AppSearchQuery::clear()
{
    if (m_query)
        m_query->clear();
}

} // namespace orvanel
