#include "core/offline/offline_download_repository.h"

#include "core/offline/offline_paths.h"
#include "core/storage/local_storage.h"
#include "core/utils/async.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>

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

// The key of the title's id alone ("vod_<id>", "ep_<id>"), where its record lived while keys
// named no playlist; none for a title of no playlist, whose own key that is.
std::optional<QString> idOnlyKeyOf(const QString &profileId, const TitleIdentity &title)
{
    if (!title.hasPlaylist())
        return std::nullopt;
    TitleIdentity unnamed = title;
    unnamed.playlist.reset();
    return boxKey(profileId, OfflineDownloadRepository::innerKeyOf(unnamed));
}

// The title's record left at the key of its id alone (a move that did not finish), when that
// key holds this title's and not another playlist's or an older unnamed one.
std::optional<QVariantMap> leftBehind(
    const Box &box, const QString &profileId, const TitleIdentity &title, std::int64_t now)
{
    const std::optional<QString> key = idOnlyKeyOf(profileId, title);
    if (!key)
        return std::nullopt;
    const std::optional<QVariantMap> map = storedMap(box, *key);
    if (!map || OfflineDownloadRecord::fromJson(*map, now).innerKey() != OfflineDownloadRepository::innerKeyOf(title))
        return std::nullopt;
    return map;
}

// Whether a record, under a key `skip` does not pass over, names `path` as a file.
bool namedByARecord(const Box &box, const QString &path, const std::function<bool(const QString &)> &skip)
{
    const QString wanted = comparablePath(path);
    for (const QString &key : box.keys()) {
        if (skip(key) || !key.contains(kSeparator))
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

// Whether a record stored under a key other than `except` names `path` as a file.
bool namedByAnyOtherRecord(const Box &box, const QStringList &except, const QString &path)
{
    return namedByARecord(box, path, [&except](const QString &key) { return except.contains(key); });
}

// Which of two records of one title a clash keeps: a completed download whose file is there,
// then the newer. True when `a` wins over `b`.
bool keepsOver(const OfflineDownloadRecord &a, const OfflineDownloadRecord &b)
{
    const auto playable
        = [](const OfflineDownloadRecord &r) { return r.isCompleted() && offlineLocalMediaFileExists(*r.localPath); };
    if (playable(a) != playable(b))
        return playable(a);
    if (a.isCompleted() != b.isCompleted())
        return a.isCompleted();
    return a.updatedAtMs > b.updatedAtMs;
}

bool namedByAnotherProfile(const Box &box, const QString &profileId, const QString &path)
{
    const QString ownPrefix = profileId + kSeparator;
    return namedByARecord(box, path, [&ownPrefix](const QString &key) { return key.startsWith(ownPrefix); });
}

} // namespace

QString OfflineDownloadRepository::innerKeyOf(const TitleIdentity &title)
{
    return title.kind == TitleKind::movie ? OfflineDownloadRecord::innerKeyVod(title.id, title.playlist)
                                          : OfflineDownloadRecord::innerKeySeriesEpisode(title.id, title.playlist);
}

std::optional<TitleIdentity> OfflineDownloadRepository::titleOfInnerKey(const QString &innerKey)
{
    const qsizetype at = innerKey.indexOf(u'@');
    const QString head = at < 0 ? innerKey : innerKey.left(at);
    TitleIdentity title;
    QStringView digits;
    if (head.startsWith(QLatin1String("vod_"))) {
        title.kind = TitleKind::movie;
        digits = QStringView(head).mid(4);
    } else if (head.startsWith(QLatin1String("ep_"))) {
        title.kind = TitleKind::episode;
        digits = QStringView(head).mid(3);
    } else {
        return std::nullopt;
    }
    bool ok = false;
    title.id = digits.toLongLong(&ok);
    if (!ok || digits.startsWith(u'+') || digits.startsWith(u'-'))
        return std::nullopt;
    if (at >= 0 && at + 1 < innerKey.size())
        title.playlist = innerKey.mid(at + 1);
    if (innerKeyOf(title) != innerKey)
        return std::nullopt;
    return title;
}

AsyncMutex &OfflineDownloadRepository::_lock()
{
    static AsyncMutex lock;
    return lock;
}

QCoro::Task<std::optional<OfflineDownloadRecord>> OfflineDownloadRepository::get(
    QString profileId, TitleIdentity title) const
{
    auto guard = co_await _lock().lock();
    if (profileId.isEmpty())
        co_return std::nullopt;
    const Box &box = downloadsBox(*m_storage);
    const std::int64_t now = m_clock->now().toMSecsSinceEpoch();
    std::optional<QVariantMap> map = storedMap(box, boxKey(profileId, innerKeyOf(title)));
    if (!map)
        map = leftBehind(box, profileId, title, now);
    if (!map)
        co_return std::nullopt;
    co_return OfflineDownloadRecord::fromJson(*map, now);
}

QCoro::Task<> OfflineDownloadRepository::put(QString profileId, QString innerKey, OfflineDownloadRecord record) const
{
    auto guard = co_await _lock().lock();
    co_await downloadsBox(*m_storage).put(boxKey(profileId, innerKey), record.toJson());
}

QCoro::Task<> OfflineDownloadRepository::remove(QString profileId, TitleIdentity title) const
{
    auto guard = co_await _lock().lock();
    Box &box = downloadsBox(*m_storage);
    const bool left = leftBehind(box, profileId, title, m_clock->now().toMSecsSinceEpoch()).has_value();
    co_await box.remove(boxKey(profileId, innerKeyOf(title)));
    if (left)
        co_await box.remove(*idOnlyKeyOf(profileId, title));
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
    const std::optional<QString> folder = m_storage->getOfflineDownloadDirectory();
    const QStringList keys = box.keysWithPrefix(prefix);
    for (const QString &key : keys) {
        const std::optional<QVariantMap> map = storedMap(box, key);
        if (!map)
            continue;
        const OfflineDownloadRecord record = OfflineDownloadRecord::fromJson(*map, now);
        if (!record.playlistIdentity || record.playlistIdentity->isEmpty())
            continue;
        const QString own = boxKey(profileId, record.innerKey());
        // Only the key of the same title by id alone is an older form of its own.
        if (own == key || idOnlyKeyOf(profileId, record.identity()) != key)
            continue;
        const std::optional<QVariantMap> there = storedMap(box, own);
        const std::optional<OfflineDownloadRecord> held
            = there ? std::optional(OfflineDownloadRecord::fromJson(*there, now)) : std::nullopt;
        const bool moves = !held || keepsOver(record, *held);
        if (held) {
            // The loser's files go first: were the run cut short after this, the same records
            // decide the same way the next time.
            const OfflineDownloadRecord &loser = moves ? *held : record;
            for (const std::optional<QString> &path : {loser.localPath, loser.posterLocalPath}) {
                if (!path || path->isEmpty() || !isPathUnderAnyOfflineRoot(*path, folder)
                    || namedByAnyOtherRecord(box, {key, own}, *path))
                    continue;
                const OfflineDownloadRecord &winner = moves ? record : *held;
                if ((winner.localPath && comparablePath(*winner.localPath) == comparablePath(*path))
                    || (winner.posterLocalPath && comparablePath(*winner.posterLocalPath) == comparablePath(*path)))
                    continue;
                QFile::remove(*path);
            }
        }
        if (moves && there != map)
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
