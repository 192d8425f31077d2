#include "shared/widgets/card_generation.h"

#include "core/models/credential_notifier.h"
#include "core/profiles/profile_providers.h"
#include "core/utils/provider.h"

#include <QCryptographicHash>

namespace orvanel {

namespace {
const QString kGateKey = QStringLiteral("cardGenerationGate");
} // namespace

QByteArray _cardGenerationIdentity(Scope &scope)
{
    // A digest: the playlist's password stays out of one more copy.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto add = [&hash](const QString &text) {
        hash.addData(text.toUtf8());
        hash.addData(QByteArrayView("\0", 1));
    };
    add(activeProfileIdProvider(scope)->state().value_or(QString()));
    if (const std::optional<Credential> &credential = credentialProvider(scope)->state()) {
        add(QStringLiteral("playlist"));
        add(credential->serverUrl);
        add(credential->username);
        add(credential->password);
        add(credential->port ? QString::number(*credential->port) : QString());
        add(credential->sourceKind.value_or(QString()));
        add(credential->m3uUrl.value_or(QString()));
    }
    return hash.result();
}

CardGenerationGate::CardGenerationGate(Scope &scope, QObject *parent)
    : QObject(parent), m_scope(&scope), m_identity(_cardGenerationIdentity(scope))
{
    // At once, not queued: a card must not open in the turn the profile or the playlist changed.
    connect(activeProfileIdProvider(scope), &ActiveProfileIdNotifier::changed, this, &CardGenerationGate::follow);
    connect(credentialProvider(scope), &CredentialNotifier::changed, this, &CardGenerationGate::follow);
}

void CardGenerationGate::follow()
{
    if (!m_scope)
        return;
    QByteArray identity = _cardGenerationIdentity(*m_scope);
    if (identity == m_identity)
        return;
    m_identity = std::move(identity);
    ++m_current;
    // Nor in this turn: a click delivered with the change lands on a card not rebuilt yet.
    beginSwitch();
    endSwitch();
}

quint64 CardGenerationGate::current()
{
    follow();
    return m_current;
}

bool CardGenerationGate::admits(CardGeneration generation)
{
    if (isSwitching())
        return false;
    return !generation.isStamped() || generation.value() == current();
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

CardGeneration handOverCardGeneration(Scope &scope)
{
    return cardGenerationGate(scope)->handOver();
}

bool cardMayOpen(Scope *scope, CardGeneration generation)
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
