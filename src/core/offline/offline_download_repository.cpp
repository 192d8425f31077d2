#include "core/offline/offline_download_repository.h"

#include "core/storage/local_storage.h"
#include "core/utils/async.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace orvanel {

namespace {

const QChar kSeparator = u'|';

Box &downloadsBox(LocalStorage &storage)
{
    Box *box = StorageBoxes::of(storage, box_names::offlineDownloads);
    if (!box)
        throw BoxNotOpenError(QStringLiteral("Box offline_downloads is not open"));
    return *box;
}

QString boxKey(const QString &profileId, const QString &innerKey)
{
    return profileId + kSeparator + innerKey;
}

std::optional<QVariantMap> storedMap(const Box &box, const QString &key)
{
    const std::optional<QVariant> value = box.get(key);
    if (!value || !value->isValid() || value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value->toMap();
}

QString comparablePath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool namedByAnotherProfile(const Box &box, const QString &profileId, const QString &path)
{
    const QString wanted = comparablePath(path);
    const QString ownPrefix = profileId + kSeparator;
    for (const QString &key : box.keys()) {
        if (key.startsWith(ownPrefix) || !key.contains(kSeparator))
            continue;
        const std::optional<QVariantMap> map = storedMap(box, key);
        if (!map)
            continue;
        for (const char *field : {"localPath", "posterLocalPath"}) {
            const QVariant value = map->value(QLatin1String(field));
            if (value.typeId() == QMetaType::QString && !value.toString().isEmpty()
                && comparablePath(value.toString()) == wanted)
                return true;
        }
    }
    return false;
}

} // namespace

AsyncMutex &OfflineDownloadRepository::_lock()
{
    static AsyncMutex lock;
    return lock;
}

QCoro::Task<std::optional<OfflineDownloadRecord>> OfflineDownloadRepository::get(
    QString profileId, QString innerKey) const
{
    auto guard = co_await _lock().lock();
    if (profileId.isEmpty())
        co_return std::nullopt;
    const std::optional<QVariantMap> map = storedMap(downloadsBox(*m_storage), boxKey(profileId, innerKey));
    if (!map)
        co_return std::nullopt;
    co_return OfflineDownloadRecord::fromJson(*map, m_clock->now().toMSecsSinceEpoch());
}

QCoro::Task<> OfflineDownloadRepository::put(QString profileId, QString innerKey, OfflineDownloadRecord record) const
{
    auto guard = co_await _lock().lock();
    co_await downloadsBox(*m_storage).put(boxKey(profileId, innerKey), record.toJson());
}

QCoro::Task<> OfflineDownloadRepository::remove(QString profileId, QString innerKey) const
{
    auto guard = co_await _lock().lock();
    co_await downloadsBox(*m_storage).remove(boxKey(profileId, innerKey));
}

QCoro::Task<QList<OfflineDownloadRecord>> OfflineDownloadRepository::listForProfile(QString profileId) const
{
    auto guard = co_await _lock().lock();
    QList<OfflineDownloadRecord> records;
    if (profileId.isEmpty())
        co_return records;
    const Box &box = downloadsBox(*m_storage);
    const std::int64_t now = m_clock->now().toMSecsSinceEpoch();
    for (const QString &key : box.keysWithPrefix(profileId + kSeparator)) {
        if (const std::optional<QVariantMap> map = storedMap(box, key))
            records.append(OfflineDownloadRecord::fromJson(*map, now));
    }
    std::stable_sort(records.begin(), records.end(),
        [](const OfflineDownloadRecord &a, const OfflineDownloadRecord &b) { return a.updatedAtMs > b.updatedAtMs; });
    co_return records;
}

QCoro::Task<> OfflineDownloadRepository::deleteAllForProfile(QString profileId) const
{
    auto guard = co_await _lock().lock();
    if (profileId.isEmpty())
        co_return;
    Box &box = downloadsBox(*m_storage);
    const QStringList keys = box.keysWithPrefix(profileId + kSeparator);
    for (const QString &key : keys)
        co_await box.remove(key);
}

QCoro::Task<> OfflineDownloadRepository::moveRecordsToTheirKeys(QString profileId) const
{
    auto guard = co_await _lock().lock();
    if (profileId.isEmpty())
        co_return;
    Box &box = downloadsBox(*m_storage);
    const QString prefix = profileId + kSeparator;
    const std::int64_t now = m_clock->now().toMSecsSinceEpoch();
    const QStringList keys = box.keysWithPrefix(prefix);
    for (const QString &key : keys) {
        const std::optional<QVariantMap> map = storedMap(box, key);
        if (!map)
            continue;
        const OfflineDownloadRecord record = OfflineDownloadRecord::fromJson(*map, now);
        if (!record.playlistIdentity || record.playlistIdentity->isEmpty())
            continue;
        const QString own = boxKey(profileId, record.innerKey());
        OfflineDownloadRecord unnamed = record;
        unnamed.playlistIdentity.reset();
        // Only the key of the same title by id alone is an older form of its own.
        if (own == key || key != boxKey(profileId, unnamed.innerKey()))
            continue;
        const std::optional<QVariantMap> there = storedMap(box, own);
        if (!there || OfflineDownloadRecord::fromJson(*there, now).updatedAtMs < record.updatedAtMs)
            co_await box.put(own, *map);
        co_await box.remove(key);
    }
}

QCoro::Task<bool> OfflineDownloadRepository::isFileNamedByAnotherProfile(QString profileId, QString path) const
{
    auto guard = co_await _lock().lock();
    co_return !path.isEmpty() && namedByAnotherProfile(downloadsBox(*m_storage), profileId, path);
}

QCoro::Task<bool> OfflineDownloadRepository::deleteFileUnlessShared(QString profileId, QString path) const
{
    auto guard = co_await _lock().lock();
    if (path.isEmpty())
        co_return true;
    try {
        if (namedByAnotherProfile(downloadsBox(*m_storage), profileId, path))
            co_return false;
    } catch (const StorageException &) {
        // Without the records it cannot be told whether another profile still needs the file.
        co_return false;
    }
    const QFileInfo info(path);
    if (info.exists() || info.isSymLink())
        QFile::remove(path);
    co_return !QFileInfo::exists(path);
}

} // namespace orvanel
