/*
 * Carries the search text in stages from the typed field to the screens. Setting the typed text
 * emits a signal that restarts the delay of the debounced notifier, which takes the text over and
 * signals in turn once the delay has run out. The expiry object notes when the application pauses
 * and, after a long absence, clears the text and closes the session. All of them are fetched by
 * key from one Scope, so the parts find each other through it.
 */
#include "core/catalog/search/search_query_state.h"

#include "core/utils/provider.h"

#include <QCoreApplication>

namespace orvanel {

namespace {
const QString kQuery = QStringLiteral("appSearchQueryProvider");
const QString kSession = QStringLiteral("searchSessionActiveProvider");
const QString kDebounced = QStringLiteral("debouncedCatalogSearchQueryProvider");
const QString kExpiry = QStringLiteral("searchQueryExpiryProvider");

} // namespace

void AppSearchQueryNotifier::set(const QString &text)
{
    if (text == m_state)
        return;
    m_state = text;
    Q_EMIT changed();
}

void AppSearchQueryNotifier::clear()
{
    set(QString());
}

void SearchSessionActiveNotifier::set(bool active)
{
    if (active == m_state)
        return;
    m_state = active;
    Q_EMIT changed();
}

DebouncedCatalogSearchQueryNotifier::DebouncedCatalogSearchQueryNotifier(
    AppSearchQueryNotifier *source, Clock &clock, QObject *parent)
    : QObject(parent), m_source(source), m_timer(clock), m_state(source->state())
{
    connect(m_source, &AppSearchQueryNotifier::changed, this, &DebouncedCatalogSearchQueryNotifier::onTyped);
}

void DebouncedCatalogSearchQueryNotifier::onTyped()
{
    // The old delay has to go first: with "ab" still waiting, an emptied field would otherwise get
    // "ab" back when the timer fires.
    m_timer.stop();
    const QString text = m_source->state();
    if (text.isEmpty()) {
        // An emptied field shows everything again at once.
        setState(QString());
        return;
    }
    // The lambda keeps its own copy of the text, so "du" followed by "dune" within the delay
    // publishes only "dune".
    m_timer.start(kDebounce, [this, text] { setState(text); });
}

void DebouncedCatalogSearchQueryNotifier::setState(const QString &text)
{
    if (text == m_state)
        return;
    m_state = text;
    Q_EMIT changed();
}

SearchQueryExpiry::SearchQueryExpiry(Scope &scope, Clock &clock, QObject *parent)
    : QObject(parent), m_scope(&scope), m_clock(&clock)
{
    // The process's lifecycle also counts a minimised window as paused.
    if (QCoreApplication::instance())
        m_lifecycle = connect(
            &appLifecycle(), &AppLifecycle::stateChanged, this, &SearchQueryExpiry::didChangeAppLifecycleState);
}

SearchQueryExpiry::~SearchQueryExpiry()
{
    detach();
}

void SearchQueryExpiry::detach()
{
    // Also runs from the destructor; cutting a connection that was never made, or is already cut,
    // does nothing.
    disconnect(m_lifecycle);
}

void SearchQueryExpiry::didChangeAppLifecycleState(AppLifecycleState state)
{
    switch (state) {
    case AppLifecycleState::paused:
        if (!m_pausedAt)
            m_pausedAt = m_clock->now(); // a second pause does not move it
        return;
    case AppLifecycleState::resumed: {
        // The mark is taken out even after a short pause, so each resume counts from its own
        // pause, and a resume without a mark does nothing. A pause of 599,999 ms keeps the search,
        // one of 600,000 ms clears it.
        const std::optional<QDateTime> pausedAt = std::exchange(m_pausedAt, std::nullopt);
        if (pausedAt && pausedAt->msecsTo(m_clock->now()) >= kThreshold.count()) {
            appSearchQueryProvider(*m_scope)->clear();
            searchSessionActiveProvider(*m_scope)->set(false);
        }
        return;
    }
    default:
        return;
    }
}

AppSearchQueryNotifier *appSearchQueryProvider(Scope &scope)
{
    return scope.get<AppSearchQueryNotifier>(kQuery, [](Scope &owner) { return new AppSearchQueryNotifier(&owner); });
}

SearchSessionActiveNotifier *searchSessionActiveProvider(Scope &scope)
{
    return scope.get<SearchSessionActiveNotifier>(
        kSession, [](Scope &owner) { return new SearchSessionActiveNotifier(&owner); });
}

DebouncedCatalogSearchQueryNotifier *debouncedCatalogSearchQueryProvider(Scope &scope, Clock &clock)
{
    return scope.get<DebouncedCatalogSearchQueryNotifier>(kDebounced, [&clock](Scope &owner) {
        return new DebouncedCatalogSearchQueryNotifier(appSearchQueryProvider(owner), clock, &owner);
    });
}

SearchQueryExpiry *searchQueryExpiryProvider(Scope &scope, Clock &clock)
{
    return scope.get<SearchQueryExpiry>(
        kExpiry, [&clock](Scope &owner) { return new SearchQueryExpiry(owner, clock, &owner); });
}

} // namespace orvanel
