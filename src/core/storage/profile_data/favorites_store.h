#pragma once

// Each profile's favourite live channels, movies and series in the "favorites" box:
// "<profile id>|<type>_<id>" holds the favourite key "<type>_<id>" itself. Screens use
// "vod" for movies; the history's "movie" is accepted and turned into "vod" toward the
// account. No lock: each change is one box write.

#include "core/storage/profile_target.h"
#include "core/values/backend_models.h"
#include "core/values/sync_types.h"

#include <QString>
#include <QStringList>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class FavoritesStore {
public:
    explicit FavoritesStore(LocalStorage &storage) : m_target(storage) { }
    explicit FavoritesStore(ProfileTarget target) : m_target(std::move(target)) { }

    const ProfileTarget &target() const { return m_target; }

    static QString favoriteKey(const QString &type, qint64 id);
    // The type ("movie" read as "vod") is a sync type and the id is above 0.
    static bool isValidFavorite(const QString &type, qint64 id);
    // The account record of a stored key; none when its type or id is not acceptable. The
    // id text is kept as stored (trimmed), not re-rendered from the number.
    static std::optional<BackendFavorite> favoriteKeyToBackendFavorite(const QString &key);

    // The profile's stored keys that convert into an account record, in ascending key
    // order; empty without a profile or when the box cannot be read.
    QStringList allFavorites() const;
    // Stores a valid favourite as passed ("movie" stays "movie"); otherwise nothing.
    QCoro::Task<> addFavorite(QString type, qint64 id) const;
    QCoro::Task<> removeFavorite(QString type, qint64 id) const;
    // Any profile; an empty id does nothing.
    QCoro::Task<> clearFavoritesForProfile(QString profileId) const;

private:
    ProfileTarget m_target;
};

} // namespace orvanel
