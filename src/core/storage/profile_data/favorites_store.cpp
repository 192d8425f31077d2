/*
 * Stores favourites in one box as two kinds of value: a plain text for the favourite itself, and
 * beside it one map for each playlist it was made under. Reads join the two into FavoriteTitles,
 * where a favourite without playlists belongs to every playlist. Adding writes the playlist record
 * before the favourite, and removing deletes in the opposite order, so an interruption leaves at
 * worst a stray record, which reads ignore. Each change runs as a coroutine on its own copy of the
 * target.
 */
#include "core/storage/profile_data/favorites_store.h"

#include "core/utils/text.h"

#include <algorithm>
#include <utility>

namespace orvanel {

namespace {

const QString kFavoriteField = QStringLiteral("favorite");
const QString kPlaylistField = QStringLiteral("playlist");

Box &favoritesBox(const ProfileTarget &target)
{
    Box *box = StorageBoxes::of(target.storage(), box_names::favorites);
    if (!box)
        throw BoxNotOpenError(QStringLiteral("Box favorites is not open"));
    return *box;
}

// Where the record of `playlist` beside `favorite` lives.
QString playlistRecordKey(const QString &prefix, const QString &favorite, const QString &playlist)
{
    // The favourite's own key is the start of this one, so a scan by profile prefix returns both
    // kinds and readers must tell them apart by value.
    return prefix + favorite + QLatin1Char('@') + playlist;
}

// The records beside `favorite` (keys and the playlists they name).
QList<std::pair<QString, QString>> playlistRecordsOf(const Box &box, const QString &prefix, const QString &favorite)
{
    QList<std::pair<QString, QString>> records;
    // The closing "@" matters: without it a search for series_7 would also meet series_71.
    for (const QString &key : box.keysWithPrefix(prefix + favorite + QLatin1Char('@'))) {
        const auto value = box.get(key);
        // The key alone is not enough; the stored map must name the same favourite and a playlist
        // that is not blank.
        if (value && FavoritesStore::favoriteOfPlaylistRecord(*value) == favorite)
            records.append({key, value->toMap().value(kPlaylistField).toString().trimmed()});
    }
    return records;
}

QCoro::Task<> doAdd(ProfileTarget target, TitleIdentity title)
{
    const auto favorite = FavoritesStore::favoriteKeyOf(title);
    const auto prefix = target.scopePrefix();
    if (!favorite || !prefix)
        co_return;
    Box &box = favoritesBox(target);
    const FavoriteTitles titles = FavoritesStore(target).favoriteTitles();
    const bool stored = titles.keys().contains(*favorite);
    // Such a favourite already counts for every playlist. Adding a record would narrow it to the
    // one named.
    if (stored && titles.namesNoPlaylist(*favorite))
        co_return;
    if (!stored) {
        // Records left beside a favourite that has gone name no playlist of this one.
        for (const auto &[key, playlist] : playlistRecordsOf(box, *prefix, *favorite))
            co_await box.remove(key);
    }
    // The record first: a favourite is never seen without the playlist it was made under.
    if (title.hasPlaylist()) {
        const QVariantMap record {{kFavoriteField, *favorite}, {kPlaylistField, *title.playlist}};
        auto writing = box.put(playlistRecordKey(*prefix, *favorite, *title.playlist), record);
        co_await std::move(writing);
    }
    // When the favourite is already stored under playlists, a title that names none writes nothing
    // at all.
    if (!stored)
        co_await box.put(*prefix + *favorite, *favorite);
}

// Removes one playlist's share or the whole favourite. A title without a playlist, or a favourite
// without records, takes the whole.
QCoro::Task<> doRemove(ProfileTarget target, TitleIdentity title)
{
    const auto favorite = FavoritesStore::favoriteKeyOf(title);
    const auto prefix = target.scopePrefix();
    if (!favorite || !prefix)
        co_return;
    Box &box = favoritesBox(target);
    QList<std::pair<QString, QString>> records = playlistRecordsOf(box, *prefix, *favorite);
    if (title.hasPlaylist() && !records.isEmpty()) {
        const auto own = std::find_if(records.cbegin(), records.cend(),
            [&title](const std::pair<QString, QString> &record) { return record.second == *title.playlist; });
        // Another playlist's favourite of this id is another title's.
        if (own == records.cend())
            co_return;
        // Copied because the iterator points into the list, which is reassigned below.
        const QString ownKey = own->first;
        // With records for playlists A and B, removing the title of A deletes A's record and the
        // favourite lives on for B. If A's record is the last one, the favourite has to go too:
        // left without records it would count for every playlist.
        if (records.size() > 1) {
            co_await box.remove(ownKey);
            co_return;
        }
        records = {{ownKey, *title.playlist}};
    }
    // The favourite first: a record left without it names nothing.
    co_await box.remove(*prefix + *favorite);
    for (const auto &[key, playlist] : records)
        co_await box.remove(key);
}

QCoro::Task<> doClear(LocalStorage &storage, QString profileId)
{
    // With an empty id the prefix below would be a bare bar and not name a profile.
    if (profileId.isEmpty())
        co_return;
    Box *box = StorageBoxes::of(storage, box_names::favorites);
    if (!box)
        throw BoxNotOpenError(QStringLiteral("Box favorites is not open"));
    // The bar ends the id, so clearing profile 1 does not reach the keys of profile 12.
    const QStringList keys = box->keysWithPrefix(profileId + QLatin1Char('|'));
    for (const QString &key : keys)
        co_await box->remove(key);
}
} // namespace

QString FavoritesStore::favoriteKey(const QString &type, qint64 id)
{
    return type + QLatin1Char('_') + QString::number(id);
}

std::optional<QString> FavoritesStore::favoriteTypeOf(TitleKind kind)
{
    switch (kind) {
    case TitleKind::movie:
        return QStringLiteral("vod");
    case TitleKind::series:
        return QStringLiteral("series");
    case TitleKind::live:
        return QStringLiteral("live");
    // Episodes have no favourite type, so adding or removing one does nothing and contains answers
    // false.
    case TitleKind::episode:
        break;
    }
    return std::nullopt;
}

std::optional<QString> FavoritesStore::favoriteKeyOf(const TitleIdentity &title)
{
    const auto type = favoriteTypeOf(title.kind);
    if (!type || !isValidFavorite(*type, title.id))
        return std::nullopt;
    return favoriteKey(*type, title.id);
}

std::optional<QString> FavoritesStore::favoriteOfPlaylistRecord(const QVariant &value)
{
    // The value's type is what separates a playlist record from a plain favourite, which is stored
    // as text.
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap record = value.toMap();
    const QString favorite = record.value(kFavoriteField).toString();
    const QString playlist = record.value(kPlaylistField).toString().trimmed();
    if (favorite.isEmpty() || playlist.isEmpty())
        return std::nullopt;
    return favorite;
}

bool FavoritesStore::isValidFavorite(const QString &type, qint64 id)
{
    // The type is translated first, because favourites use local spellings such as "vod".
    return sync_types::isValidSyncType(sync_types::toBackendSyncType(type)) && id > 0;
}

std::optional<BackendFavorite> FavoritesStore::favoriteKeyToBackendFavorite(const QString &key)
{
    QStringList parts = key.split(QLatin1Char('_'));
    if (parts.size() < 2)
        return std::nullopt;
    // The id is what follows the last underscore; the rest is joined again, so a type may itself
    // contain underscores.
    const QString idText = trimUnicode(parts.takeLast());
    const QString type = sync_types::toBackendSyncType(parts.join(QLatin1Char('_')));
    if (!sync_types::isValidSyncType(type))
        return std::nullopt;
    const auto id = sync_types::parseInteger(idText);
    if (!id || *id <= 0)
        return std::nullopt;
    // The id goes out as its trimmed text, not rewritten from the number: series_007 gives "007".
    return BackendFavorite {type, idText};
}

QStringList FavoritesStore::allFavorites() const
{
    const auto prefix = m_target.scopePrefix();
    Box *box = StorageBoxes::of(m_target.storage(), box_names::favorites);
    if (!prefix || !box)
        return {};
    QStringList out;
    for (const QString &key : box->keysWithPrefix(*prefix)) {
        const auto value = box->get(key);
        // Playlist records share the prefix and are passed over here.
        if (!value || value->typeId() != QMetaType::QString)
            continue;
        const QString favorite = value->toString();
        if (favoriteKeyToBackendFavorite(favorite))
            out.append(favorite);
    }
    return out;
}

FavoriteTitles FavoritesStore::favoriteTitles() const
{
    FavoriteTitles titles;
    // Every favourite is entered with an empty set before any record is read. A record can then be
    // matched whatever order the box returns its keys in.
    const QStringList favorites = allFavorites();
    for (const QString &favorite : favorites)
        titles.m_playlists.insert(favorite, {});
    const auto prefix = m_target.scopePrefix();
    Box *box = StorageBoxes::of(m_target.storage(), box_names::favorites);
    if (!prefix || !box)
        return titles;
    for (const QString &key : box->keysWithPrefix(*prefix)) {
        const auto value = box->get(key);
        if (!value)
            continue;
        const auto favorite = favoriteOfPlaylistRecord(*value);
        // A record whose favourite is gone names nothing.
        if (favorite && titles.m_playlists.contains(*favorite))
            titles.m_playlists[*favorite].insert(value->toMap().value(kPlaylistField).toString().trimmed());
    }
    return titles;
}

QCoro::Task<> FavoritesStore::addFavorite(TitleIdentity title) const
{
    return doAdd(m_target, std::move(title));
}

QCoro::Task<> FavoritesStore::removeFavorite(TitleIdentity title) const
{
    return doRemove(m_target, std::move(title));
}

bool FavoriteTitles::isOf(const QString &key, const std::optional<QString> &open) const
{
    const auto it = m_playlists.constFind(key);
    if (it == m_playlists.cend())
        return false;
    // True for a favourite tied to no playlist, and also when the open playlist is unknown. With
    // records for A and B, open playlist C is the case that gives false.
    if (it->isEmpty() || !open || open->isEmpty())
        return true;
    return it->contains(*open);
}

bool FavoriteTitles::namesNoPlaylist(const QString &key) const
{
    const auto it = m_playlists.constFind(key);
    // A key that is not a favourite gives false, so doAdd cannot mistake a missing one for one
    // that belongs everywhere.
    return it != m_playlists.cend() && it->isEmpty();
}

bool FavoriteTitles::contains(const TitleIdentity &title) const
{
    const auto key = FavoritesStore::favoriteKeyOf(title);
    return key && isOf(*key, title.hasPlaylist() ? title.playlist : std::nullopt);
}

QSet<QString> FavoriteTitles::keysOf(const std::optional<QString> &open) const
{
    QSet<QString> out;
    for (auto it = m_playlists.cbegin(); it != m_playlists.cend(); ++it) {
        if (isOf(it.key(), open))
            out.insert(it.key());
    }
    return out;
}

QCoro::Task<> FavoritesStore::clearFavoritesForProfile(QString profileId) const
{
    // Clears the profile passed in, which need not be the one the target is bound to.
    return doClear(m_target.storage(), std::move(profileId));
}

} // namespace orvanel
