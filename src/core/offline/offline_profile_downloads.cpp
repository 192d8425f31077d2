/*
 * Finds the files a profile's download records name and deletes those records through a repository
 * built per call. The paths are read from the records, so they must be listed before the records
 * are deleted. Listing removes no file.
 */
#include "core/offline/offline_profile_downloads.h"

#include "core/offline/offline_download_repository.h"
#include "core/offline/offline_paths.h"
#include "core/storage/local_storage.h"

namespace orvanel {

QCoro::Task<QList<std::optional<QString>>> OfflineProfileDownloads::localPathsForProfile(QString profileId)
{
    const OfflineDownloadRepository repository(*m_storage, *m_clock);
    const std::optional<QString> customFolder = m_storage->getOfflineDownloadDirectory();
    QList<std::optional<QString>> paths;
    const QList<OfflineDownloadRecord> records = co_await repository.listForProfile(profileId);
    for (const OfflineDownloadRecord &record : records) {
        for (const std::optional<QString> &path : {record.localPath, record.posterLocalPath}) {
            // The folder test keeps a record that names some other location from getting that file
            // deleted.
            if (!path || path->isEmpty() || !isPathUnderAnyOfflineRoot(*path, customFolder))
                continue;
            // A file shared with another profile is left out, so that profile can still play it.
            if (co_await repository.isFileNamedByAnotherProfile(profileId, *path))
                continue;
            paths.append(path);
        }
    }
    co_return paths;
}

QCoro::Task<> OfflineProfileDownloads::deleteAllForProfile(QString profileId)
{
    co_await OfflineDownloadRepository(*m_storage, *m_clock).deleteAllForProfile(profileId);
}

} // namespace orvanel
