#include "core/preferences/favorites_notifier.h"

#include "core/preferences/remote_sync_push_service.h"
#include "core/profiles/profile_providers.h"
#include "core/storage/profile_data/favorites_store.h"
#include "core/utils/provider.h"

#include <QPointer>

#include <algorithm>

namespace orvanel {

namespace {
QSet<QString> readFavorites(LocalStorage &storage)
{
    const QStringList all = FavoritesStore(storage).allFavorites();
    return QSet<QString>(all.cbegin(), all.cend());
}
} // namespace

FavoritesNotifier::FavoritesNotifier(Scope &scope, QObject *parent)
    : StateNotifier(scope, parent), m_state(readFavorites(storage()))
{
    connect(activeProfileIdProvider(scope), &ActiveProfileIdNotifier::changed, this, &FavoritesNotifier::invalidate);
}

QStringList FavoritesNotifier::keys() const
{
    QStringList out(m_state.cbegin(), m_state.cend());
    std::sort(out.begin(), out.end());
    return out;
}

QString FavoritesNotifier::favoriteKey(const QString &type, qint64 id)
{
    return FavoritesStore::favoriteKey(type, id);
}

bool FavoritesNotifier::isFavorite(const QString &type, qint64 id) const
{
    return m_state.contains(favoriteKey(type, id));
}

QCoro::Task<> FavoritesNotifier::setFavorite(QString type, qint64 id, bool favorite)
{
    QPointer<FavoritesNotifier> self(this);
    const FavoritesStore store(storage());
    if (favorite)
        co_await store.addFavorite(type, id);
    else
        co_await store.removeFavorite(type, id);
    if (!self)
        co_return;
    assign(m_state, readFavorites(storage()));
    pushActiveFavorites(scope());
}

QCoro::Task<> FavoritesNotifier::toggle(QString type, qint64 id)
{
    const bool next = !isFavorite(type, id);
    co_await setFavorite(std::move(type), id, next);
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
