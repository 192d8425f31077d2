/*
 * Ties details fetched for a title to the playlist they were asked under. The free functions
 * compare a title's identity with the credential held at that moment, so a job can ask again after
 * each wait and stop with OperationCancelled once the playlist has changed. PlaylistScopedDetails
 * lists providers, each with a snapshot of playlist, profile and service. A change of any of the
 * three takes a new snapshot and retires the entries that differ from it.
 */
#include "core/api/playlist_scoped_details.h"

#include "core/api/xtream_service.h"
#include "core/models/credential_notifier.h"
#include "core/models/playlist_identity.h"
#include "core/profiles/profile_providers.h"
#include "core/utils/errors.h"
#include "core/utils/provider.h"

#include <QTimer>

namespace orvanel {

namespace {

const QString kPlaylistScopedDetails = QStringLiteral("playlistScopedDetails");

// Freed on a later turn: readers woken by its last change resume first (their wake-ups were
// queued before this one).
void freeSoon(ProviderBase *provider)
{
    // The provider is the timer's context object, so nothing runs if it is destroyed before that
    // turn.
    QTimer::singleShot(0, provider, [provider] { provider->deleteLater(); });
}

} // namespace

std::optional<QString> openPlaylistOf(Scope &scope)
{
    const std::optional<Credential> &credential = credentialProvider(scope)->state();
    return credential ? std::optional<QString>(playlistIdentity(*credential)) : std::nullopt;
}

TitleIdentity openPlaylistTitle(Scope &scope, TitleKind kind, std::int64_t id)
{
    const std::optional<Credential> &credential = credentialProvider(scope)->state();
    return TitleIdentity::of(credential ? &*credential : nullptr, kind, id);
}

bool isAskedUnderOpenPlaylist(Scope &scope, const TitleIdentity &title)
{
    const std::optional<QString> open = openPlaylistOf(scope);
    // A title without a playlist matches only while no playlist is open.
    return title.hasPlaylist() ? title.isOf(open) : !open;
}

void dropUnlessAskedUnderOpenPlaylist(const QPointer<Scope> &scope, const TitleIdentity &title)
{
    if (!scope || !isAskedUnderOpenPlaylist(*scope, title))
        throw OperationCancelled();
}

std::shared_ptr<const XtreamService> xtreamServiceForTitle(const QPointer<Scope> &scope, const TitleIdentity &title)
{
    // This check must come first: it also proves that the scope still exists, which the next line
    // relies on.
    dropUnlessAskedUnderOpenPlaylist(scope, title);
    std::shared_ptr<const XtreamService> service = xtreamServiceProvider(*scope)->service();
    // Null means there is no Xtream service to ask; a closed playlist is reported by the exception
    // instead.
    if (!service || service->credential().isM3u())
        return nullptr;
    // Rebuilt after the credential within the same change: never ask the former playlist's.
    if (!title.isOf(playlistIdentity(service->credential())))
        throw OperationCancelled();
    return service;
}

PlaylistScopedDetails::PlaylistScopedDetails(Scope &scope) : QObject(&scope), m_scope(&scope)
{
    connect(xtreamServiceProvider(scope), &XtreamServiceNotifier::changed, this, &PlaylistScopedDetails::retireAll);
    connect(credentialProvider(scope), &CredentialNotifier::changed, this, &PlaylistScopedDetails::retireAll);
    connect(activeProfileIdProvider(scope), &ActiveProfileIdNotifier::changed, this, &PlaylistScopedDetails::retireAll);
}

PlaylistScopedDetails::MadeUnder PlaylistScopedDetails::madeUnderNow() const
{
    return {openPlaylistOf(*m_scope), activeProfileIdProvider(*m_scope)->state(),
        xtreamServiceProvider(*m_scope)->service().get()};
}

void PlaylistScopedDetails::keep(const QString &key, ProviderBase *provider)
{
    if (m_scope)
        m_kept.append({key, QPointer<ProviderBase>(provider), madeUnderNow()});
}

void PlaylistScopedDetails::retireAll()
{
    if (!m_scope)
        return;
    // Compared, not assumed: a reader woken by the same change before this one may already have
    // made the new playlist's provider.
    const MadeUnder now = madeUnderNow();
    QList<Kept> kept;
    for (const Kept &entry : std::as_const(m_kept)) {
        // Providers destroyed elsewhere leave a null pointer and drop out as the list is rebuilt.
        if (!entry.provider)
            continue;
        if (entry.under == now)
            kept.append(entry);
        else
            retire(entry.key, entry.provider);
    }
    m_kept = std::move(kept);
}

void PlaylistScopedDetails::retire(const QString &key, ProviderBase *provider)
{
    // The key may already name a newer provider, which must stay in the scope.
    if (m_scope->find(key) == provider)
        m_scope->forget(key);
    // A retry would run again for a playlist that is closed.
    provider->setRetryPolicy(RetryPolicy());
    if (!provider->isLoading()) {
        freeSoon(provider);
        return;
    }
    // A running job is left to finish. Later changes that still report loading are ignored, and
    // the connection ends with the provider, which is both sender and context.
    connect(provider, &ProviderBase::changed, provider, [provider] {
        if (!provider->isLoading())
            freeSoon(provider);
    });
}

PlaylistScopedDetails *playlistScopedDetailsProvider(Scope &scope)
{
    return scope.get<PlaylistScopedDetails>(
        kPlaylistScopedDetails, [](Scope &owner) { return new PlaylistScopedDetails(owner); });
}

void forgetOnPlaylistChange(Scope &scope, const QString &key, ProviderBase *provider)
{
    playlistScopedDetailsProvider(scope)->keep(key, provider);
}

} // namespace orvanel
