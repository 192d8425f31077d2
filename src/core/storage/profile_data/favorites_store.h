#pragma once

// Each profile's favourite live channels, movies and series in the "favorites" box:
// "<profile id>|<type>_<id>" holds the favourite key "<type>_<id>" itself. Screens use
// "vod" for movies; the history's "movie" is accepted and turned into "vod" toward the
// account. Ids name titles within one playlist only, so beside a favourite each playlist it was
// made under is kept: "<profile id>|<type>_<id>@<playlist>" holds {"favorite", "playlist"}
// (the account's list carries no playlist and other devices read it: it stays type and id). A
// favourite without any (made before favourites kept one, or pulled from the account) is every
// playlist's, as before. No lock: each change is one or two box writes.

#include "core/models/title_identity.h"
#include "core/storage/profile_target.h"
#include "core/values/backend_models.h"
#include "core/values/sync_types.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

// The profile's favourites with the playlists they were made under.
class FavoriteTitles {
public:
    // Whether `title` is a favourite: one made under its playlist, or one that names no playlist.
    // A title of no known playlist is any favourite of its kind and id.
    bool contains(const TitleIdentity &title) const;
    // The favourite keys ("vod_12", "live_3", "series_7") that are favourites of the playlist
    // `open`, as `contains` says of that playlist's titles.
    QSet<QString> keysOf(const std::optional<QString> &open) const;
    // Every favourite key, whatever its playlists, in key order.
    QStringList keys() const { return m_playlists.keys(); }
    // Whether the favourite key is stored without any playlist (every playlist's).
    bool namesNoPlaylist(const QString &key) const;

    bool operator==(const FavoriteTitles &) const = default;

private:
    friend class FavoritesStore;
    bool isOf(const QString &key, const std::optional<QString> &open) const;
    // Favourite key -> the playlists it was made under (empty: none named).
    QMap<QString, QSet<QString>> m_playlists;
};

class FavoritesStore {
public:
    explicit FavoritesStore(LocalStorage &storage) : m_target(storage) { }
    explicit FavoritesStore(ProfileTarget target) : m_target(std::move(target)) { }

    const ProfileTarget &target() const { return m_target; }

    static QString favoriteKey(const QString &type, qint64 id);
    // The type a title is a favourite under: "vod" for a movie, "series", "live"; none for an
    // episode.
    static std::optional<QString> favoriteTypeOf(TitleKind kind);
    static std::optional<QString> favoriteKeyOf(const TitleIdentity &title);
    // The favourite a stored playlist record stands beside; none for any other value.
    static std::optional<QString> favoriteOfPlaylistRecord(const QVariant &value);
    // The type ("movie" read as "vod") is a sync type and the id is above 0.
    static bool isValidFavorite(const QString &type, qint64 id);
    // The account record of a stored key; none when its type or id is not acceptable. The
    // id text is kept as stored (trimmed), not re-rendered from the number.
    static std::optional<BackendFavorite> favoriteKeyToBackendFavorite(const QString &key);

    // The profile's stored keys that convert into an account record, in ascending key
    // order; empty without a profile or when the box cannot be read.
    QStringList allFavorites() const;
    // The profile's favourites with their playlists.
    FavoriteTitles favoriteTitles() const;
    // Makes `title` a favourite of its playlist: the favourite key (when missing) and, with a
    // playlist, its record beside it. A favourite naming no playlist is already every
    // playlist's and stays so. An episode or an id below 1 stores nothing.
    QCoro::Task<> addFavorite(TitleIdentity title) const;
    // Ends `title`'s favourite: its playlist's record, then the key once no playlist keeps it.
    // Another playlist's favourite of the id stays. A favourite naming no playlist, or a title
    // of no known playlist, ends the key and all its records (as before).
    QCoro::Task<> removeFavorite(TitleIdentity title) const;
    // Any profile; an empty id does nothing.
    QCoro::Task<> clearFavoritesForProfile(QString profileId) const;

private:
    ProfileTarget m_target;
};

} // namespace orvanel
