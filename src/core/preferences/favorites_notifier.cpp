/*
 * Holds the active profile's favourites in memory, so lookups are answered from m_state without a
 * storage read. setFavorite awaits the store, reloads the whole set through the same reader that
 * the constructor and invalidate use, and only then asks for the push; toggle goes through it too.
 */
#include "core/preferences/favorites_notifier.h"

#include "core/preferences/remote_sync_push_service.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/profile_data/favorites_store.h"
#include "core/utils/provider.h"

#include <QPointer>

namespace orvanel {

namespace {
FavoriteTitles readFavorites(LocalStorage &storage)
{
    return FavoritesStore(storage).favoriteTitles();
}
} // namespace

FavoritesNotifier::FavoritesNotifier(Scope &scope, QObject *parent)
    : StateNotifier(scope, parent), m_state(readFavorites(storage()))
{
    connect(activeProfileIdProvider(scope), &ActiveProfileIdNotifier::changed, this, &FavoritesNotifier::invalidate);
}

QStringList FavoritesNotifier::keys() const
{
    return m_state.keys();
}

QString FavoritesNotifier::favoriteKey(const QString &type, qint64 id)
{
    return FavoritesStore::favoriteKey(type, id);
}

bool FavoritesNotifier::isFavorite(const TitleIdentity &title) const
{
    return m_state.contains(title);
}

QCoro::Task<> FavoritesNotifier::setFavorite(TitleIdentity title, bool favorite)
{
    // The notifier can be destroyed while the write is awaited. The guard is null then, and
    // neither m_state nor scope() may be touched.
    QPointer<FavoritesNotifier> self(this);
    const FavoritesStore store(storage());
    if (favorite)
        co_await store.addFavorite(title);
    else
        co_await store.removeFavorite(title);
    if (!self)
        co_return;
    assign(m_state, readFavorites(storage()));
    pushActiveFavorites(scope());
}

QCoro::Task<> FavoritesNotifier::toggle(TitleIdentity title)
{
    // The target is fixed from m_state before the write starts, not read from the storage.
    const bool next = !isFavorite(title);
    co_await setFavorite(std::move(title), next);
}

void FavoritesNotifier::invalidate()
{
    assign(m_state, readFavorites(storage()));
}

FavoritesNotifier *favoritesProvider(Scope &scope)
{
    return scope.get<FavoritesNotifier>(
        provider_keys::favorites, [](Scope &owner) { return new FavoritesNotifier(owner, &owner); });
}

} // namespace orvanel
