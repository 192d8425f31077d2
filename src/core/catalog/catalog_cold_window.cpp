/*
 * Holds the state of a first catalog load and replaces it whole at each change: the notifier
 * builds the next state, publish() stores it and then emits changed(), so a listener reading
 * state() sees the new one. open() starts a load, mark() moves its kinds forward, close() or
 * fail() ends it. Readers name the profile or generation they ask for and get nothing about
 * another owner.
 */
#include "core/catalog/catalog_cold_window.h"

#include "core/utils/provider.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCold, "orvanel.catalog.cold")

namespace orvanel {

namespace {
const QString kProvider = QStringLiteral("catalogColdWindowProvider");
const QStringList kKinds {QStringLiteral("live"), QStringLiteral("movies"), QStringLiteral("series")};
} // namespace

QString coldCatalogStageName(ColdCatalogStage stage)
{
    switch (stage) {
    case ColdCatalogStage::downloading:
        return QStringLiteral("downloading");
    case ColdCatalogStage::rawReady:
        return QStringLiteral("rawReady");
    case ColdCatalogStage::canonicalReady:
        return QStringLiteral("canonicalReady");
    }
    return {};
}

bool CatalogColdWindowState::belongsTo(const QString &profileId, const QString &generation) const
{
    return open && !profileId.isEmpty() && profileId == this->profileId && generation == this->generation;
}

std::optional<ColdCatalogStage> CatalogColdWindowState::stageFor(
    const QString &profileId, const QString &generation, const QString &kind) const
{
    if (!belongsTo(profileId, generation))
        return std::nullopt;
    const auto it = stages.constFind(kind);
    if (it == stages.constEnd())
        return std::nullopt;
    return it.value();
}

std::optional<QString> CatalogColdWindowState::failureFor(const QString &generation) const
{
    // A failure kept under an empty generation is told to nobody.
    if (open || failure.isEmpty() || generation.isEmpty() || generation != failureGeneration)
        return std::nullopt;
    return failure;
}

void CatalogColdWindowNotifier::publish(CatalogColdWindowState state)
{
    m_state = std::move(state);
    Q_EMIT changed();
}

void CatalogColdWindowNotifier::open(const QString &profileId, const QString &generation)
{
    qCInfo(lcCold).noquote() << "[COLD] open" << kKinds.join(QLatin1Char(','));
    CatalogColdWindowState next;
    next.open = true;
    next.profileId = profileId;
    next.generation = generation;
    for (const QString &kind : kKinds)
        next.stages.insert(kind, ColdCatalogStage::downloading);
    publish(std::move(next));
}

void CatalogColdWindowNotifier::mark(const QString &kind, ColdCatalogStage stage)
{
    if (!m_state.open)
        return;
    const auto current = m_state.stages.constFind(kind);
    // Stages compare by their enum order, so a late rawReady after canonicalReady is dropped.
    if (current != m_state.stages.constEnd() && static_cast<int>(current.value()) >= static_cast<int>(stage))
        return;
    qCInfo(lcCold).noquote() << QStringLiteral("[COLD] mark %1=%2").arg(kind, coldCatalogStageName(stage));
    CatalogColdWindowState next = m_state;
    next.stages.insert(kind, stage);
    publish(std::move(next));
}

void CatalogColdWindowNotifier::close()
{
    // This return also protects a kept failure: publishing the closed state after fail() would
    // erase it.
    if (!m_state.open)
        return;
    qCInfo(lcCold).noquote() << "[COLD] close";
    publish(CatalogColdWindowState::closed());
}

void CatalogColdWindowNotifier::fail(const QString &failure, const QString &generation)
{
    qCInfo(lcCold).noquote() << "[COLD] failed";
    // Starts from an empty state, so stages and owner go too. Unlike close(), this publishes even
    // when no window is open.
    CatalogColdWindowState next;
    // failureFor() takes an empty text for no failure, so a default text replaces it.
    next.failure = failure.isEmpty() ? QStringLiteral("Playlist refresh failed") : failure;
    next.failureGeneration = generation;
    publish(std::move(next));
}

CatalogColdWindowNotifier *catalogColdWindowProvider(Scope &scope)
{
    return scope.get<CatalogColdWindowNotifier>(
        kProvider, [](Scope &owner) { return new CatalogColdWindowNotifier(&owner); });
}

} // namespace orvanel
