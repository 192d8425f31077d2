#include "shared/widgets/card_generation.h"

#include "core/catalog_providers/catalog_generation.h"
#include "core/utils/provider.h"

namespace orvanel {

namespace {
const QString kGateKey = QStringLiteral("cardGenerationGate");
} // namespace

CardGenerationGate::CardGenerationGate(Scope &scope, QObject *parent)
    : QObject(parent), m_scope(&scope), m_identity(catalogGenerationProvider(scope)->key())
{
    // At once, not queued: a card must not open in the turn the catalog's generation changed.
    connect(catalogGenerationProvider(scope), &CatalogGenerationNotifier::changed, this, &CardGenerationGate::follow);
}

void CardGenerationGate::follow()
{
    if (!m_scope)
        return;
    QString identity = catalogGenerationProvider(*m_scope)->key();
    if (identity == m_identity)
        return;
    m_identity = std::move(identity);
    // Nor in this turn: a click delivered with the change lands on a card not rebuilt yet.
    beginSwitch();
    endSwitch();
}

QString CardGenerationGate::current()
{
    follow();
    return m_identity;
}

bool CardGenerationGate::admits(const CardGeneration &generation)
{
    // Read first: a change seen now starts the turn in which nothing opens.
    const QString open = current();
    if (isSwitching())
        return false;
    return !generation.isStamped() || (!open.isEmpty() && generation.key() == open);
}

void CardGenerationGate::beginSwitch()
{
    ++m_switches;
}

void CardGenerationGate::endSwitch()
{
    // One more turn: the views let go of the closed profile's lists in the turn after it
    // closed (queued), and titles handed over until then may still be its own.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_switches > 0)
                --m_switches;
        },
        Qt::QueuedConnection);
}

CardGenerationGate *cardGenerationGate(Scope &scope)
{
    return scope.get<CardGenerationGate>(kGateKey, [](Scope &owner) { return new CardGenerationGate(owner, &owner); });
}

CardGeneration cardGenerationOf(Scope &scope, const ProviderBase *source)
{
    // A value published before the scope tagged runs: read under the generation open now.
    if (!source || source->catalogTag().isEmpty())
        return handOverCardGeneration(scope);
    return CardGeneration::of(source->catalogTag());
}

CardGeneration handOverCardGeneration(Scope &scope)
{
    return CardGeneration::of(cardGenerationGate(scope)->current());
}

bool cardMayOpen(Scope *scope, const CardGeneration &generation)
{
    return !scope || cardGenerationGate(*scope)->admits(generation);
}

CardSwitchGuard::CardSwitchGuard(Scope &scope) : m_gate(cardGenerationGate(scope))
{
    m_gate->beginSwitch();
}

CardSwitchGuard::~CardSwitchGuard()
{
    if (m_gate)
        m_gate->endSwitch();
}

} // namespace orvanel
