/*
 * Keeps the signal connections of a view's current run: beginRun drops those of the run before,
 * and accepts must admit each later watch before it can refresh the owner.
 */
#include "core/catalog_providers/catalog_view_provider.h"

namespace orvanel {

void ViewDependencies::beginRun(int generation)
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
    m_watched.clear();
    m_generation = generation;
}

bool ViewDependencies::accepts(int generation, const QObject *sender)
{
    // A stale run still finishing must not tie the provider to what it happened to look at.
    if (generation != m_generation || generation != m_owner->generation())
        return false;
    // A sender is admitted once per run, so a second watch on it, even for another signal, adds
    // nothing.
    if (m_watched.contains(sender))
        return false;
    m_watched.insert(sender);
    return true;
}

void ViewDependencies::setSource(int generation, const QString &source)
{
    if (generation == m_generation && generation == m_owner->generation())
        m_source = source;
}

void ViewDependencies::watchProvider(int generation, ProviderBase *input)
{
    if (!input || !accepts(generation, input))
        return;
    // With 4 seen, a change still at generation 4 is ignored and one at 5 refreshes the owner.
    const int seen = input->generation();
    m_connections.append(QObject::connect(input, &ProviderBase::changed, this, [this, input, seen] {
        if (input->generation() != seen)
            m_owner->refresh();
    }));
}

} // namespace orvanel
