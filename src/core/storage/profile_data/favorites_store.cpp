#include "core/storage/profile_data/favorites_store.h"

#include "core/utils/text.h"

namespace orvanel {

namespace {
QCoro::Task<> doAdd(ProfileTarget target, QString type, qint64 id)
{
    if (!FavoritesStore::isValidFavorite(type, id))
        co_return;
    const QString favorite = FavoritesStore::favoriteKey(type, id);
    const auto key = target.scopedHiveKey(favorite);
    if (!key)
        co_return;
    Box *box = StorageBoxes::of(target.storage(), box_names::favorites);
    if (!box)
        throw BoxNotOpenError(QStringLiteral("Box favorites is not open"));
    co_await box->put(*key, favorite);
}

QCoro::Task<> doRemove(ProfileTarget target, QString type, qint64 id)
{
    const auto key = target.scopedHiveKey(FavoritesStore::favoriteKey(type, id));
    if (!key)
        co_return;
    Box *box = StorageBoxes::of(target.storage(), box_names::favorites);
    if (!box)
        throw BoxNotOpenError(QStringLiteral("Box favorites is not open"));
    co_await box->remove(*key);
}

QCoro::Task<> doClear(LocalStorage &storage, QString profileId)
{
    if (profileId.isEmpty())
        co_return;
    Box *box = StorageBoxes::of(storage, box_names::favorites);
    if (!box)
        throw BoxNotOpenError(QStringLiteral("Box favorites is not open"));
    const QStringList keys = box->keysWithPrefix(profileId + QLatin1Char('|'));
    for (const QString &key : keys)
        co_await box->remove(key);
}
} // namespace

QString FavoritesStore::favoriteKey(const QString &type, qint64 id)
{
    return type + QLatin1Char('_') + QString::number(id);
}

bool FavoritesStore::isValidFavorite(const QString &type, qint64 id)
{
    return sync_types::isValidSyncType(sync_types::toBackendSyncType(type)) && id > 0;
}

std::optional<BackendFavorite> FavoritesStore::favoriteKeyToBackendFavorite(const QString &key)
{
    QStringList parts = key.split(QLatin1Char('_'));
    if (parts.size() < 2)
        return std::nullopt;
    const QString idText = trimUnicode(parts.takeLast());
    const QString type = sync_types::toBackendSyncType(parts.join(QLatin1Char('_')));
    if (!sync_types::isValidSyncType(type))
        return std::nullopt;
    const auto id = sync_types::parseInteger(idText);
    if (!id || *id <= 0)
        return std::nullopt;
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
        if (!value || value->typeId() != QMetaType::QString)
            continue;
        const QString favorite = value->toString();
        if (favoriteKeyToBackendFavorite(favorite))
            out.append(favorite);
    }
    return out;
}

QCoro::Task<> FavoritesStore::addFavorite(QString type, qint64 id) const
{
    return doAdd(m_target, std::move(type), id);
}

QCoro::Task<> FavoritesStore::removeFavorite(QString type, qint64 id) const
{
    return doRemove(m_target, std::move(type), id);
}

QCoro::Task<> FavoritesStore::clearFavoritesForProfile(QString profileId) const
{
    return doClear(m_target.storage(), std::move(profileId));
}

} // namespace orvanel
