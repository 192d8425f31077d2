/*
 * Turns the cold window and the open catalog generation into booleans that providers can watch.
 * The three factories at the end hand their rule to flagFor, which keeps a ColdWindowFlag in the
 * scope per predicate and kind. The flag runs its rule once when built and again when either
 * notifier changes, and signals when the answer differs. The rules depend on nothing but their
 * arguments, so running one again is harmless.
 */
#include "core/catalog_providers/cold_window_flags.h"

#include "core/catalog_providers/catalog_generation.h"
#include "core/storage/catalog_cache/catalog_generation.h"
#include "core/utils/provider.h"

namespace orvanel {

namespace {
ColdWindowFlag *flagFor(Scope &scope, const QString &name, const QString &kind, ColdWindowFlag::Rule rule)
{
    // The key joins the predicate's name and the kind, so two kinds of one predicate get separate
    // flags. The rule is not part of the key: a new rule needs a name of its own.
    return scope.get<ColdWindowFlag>(name + QLatin1Char(':') + kind, [kind, rule](Scope &owner) {
        return new ColdWindowFlag(
            catalogColdWindowProvider(owner), catalogGenerationProvider(owner), kind, rule, &owner);
    });
}
} // namespace

ColdWindowFlag::ColdWindowFlag(
    CatalogColdWindowNotifier *window, CatalogGenerationNotifier *generation, QString kind, Rule rule, QObject *parent)
    : QObject(parent), m_window(window), m_generation(generation), m_kind(std::move(kind)), m_rule(rule)
{
    m_value = compute();
    connect(m_window, &CatalogColdWindowNotifier::changed, this, &ColdWindowFlag::recompute);
    // Another profile opening, or the open one's playlist replaced, changes whose load counts.
    connect(m_generation, &CatalogGenerationNotifier::changed, this, &ColdWindowFlag::recompute);
}

bool ColdWindowFlag::compute() const
{
    return m_rule(m_window->state(), m_generation->state(), m_kind);
}

void ColdWindowFlag::recompute()
{
    // The new value is stored before the signal goes out, so a listener that reads value() in its
    // slot gets the new answer.
    const bool next = compute();
    if (next == m_value)
        return;
    m_value = next;
    Q_EMIT changed();
}

namespace cold_window_rules {
bool servesRaw(const CatalogColdWindowState &state, const CatalogGeneration &open, const QString &kind)
{
    return state.stageFor(open.profileId, open.key(), kind) == ColdCatalogStage::rawReady;
}

bool canonicalPending(const CatalogColdWindowState &state, const CatalogGeneration &open, const QString &kind)
{
    const auto stage = state.stageFor(open.profileId, open.key(), kind);
    // A kind without a stage is not pending, and the first test also keeps the dereference off an
    // empty value.
    return stage && *stage != ColdCatalogStage::canonicalReady;
}

bool hidesEverything(const CatalogColdWindowState &state, const CatalogGeneration &open, const QString &kind)
{
    return state.stageFor(open.profileId, open.key(), kind) == ColdCatalogStage::downloading;
}
} // namespace cold_window_rules

ColdWindowFlag *coldWindowServesRaw(Scope &scope, const QString &kind)
{
    return flagFor(scope, QStringLiteral("coldWindowServesRaw"), kind, &cold_window_rules::servesRaw);
}

ColdWindowFlag *coldWindowCanonicalPending(Scope &scope, const QString &kind)
{
    return flagFor(scope, QStringLiteral("coldWindowCanonicalPending"), kind, &cold_window_rules::canonicalPending);
}

ColdWindowFlag *coldWindowHidesEverything(Scope &scope, const QString &kind)
{
    return flagFor(scope, QStringLiteral("coldWindowHidesEverything"), kind, &cold_window_rules::hidesEverything);
}

bool coldWindowOpenForOpenGeneration(Scope &scope)
{
    // Read once without watching: a caller that must follow later changes has to watch the
    // notifiers itself.
    const CatalogGeneration &open = catalogGenerationProvider(scope)->state();
    return catalogColdWindowProvider(scope)->isOpenFor(open.profileId, open.key());
}

} // namespace orvanel
