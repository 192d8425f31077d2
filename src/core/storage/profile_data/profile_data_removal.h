#pragma once

// Removing a viewer profile removes everything the device holds for it: downloaded files and
// their records, the playlist with its catalog and credential, favourites, watch history and
// every per-profile setting, and nothing of another profile (every key carries the id and its
// separator). The data goes first and the list entry last: a removal that fails half way
// leaves the profile listed, so it can be removed again and no credential is left behind
// without a profile that owns it.

#include "core/utils/clock.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class LocalStorage;

// What the removal needs of the offline downloads.
class ProfileDownloads {
public:
    virtual ~ProfileDownloads() = default;
    // The local paths of the profile's download records, newest first (none: no file yet).
    virtual QCoro::Task<QList<std::optional<QString>>> localPathsForProfile(QString profileId) = 0;
    virtual QCoro::Task<> deleteAllForProfile(QString profileId) = 0;
};

class ProfileDataRemoval {
public:
    // Without `downloads` the download steps are skipped.
    explicit ProfileDataRemoval(
        LocalStorage &storage, std::shared_ptr<ProfileDownloads> downloads = nullptr, Clock &clock = Clock::system());

    // False (and nothing changed) when no stored profile has the id.
    QCoro::Task<bool> removeViewerProfile(QString profileId);
    // Stops at the first failing step and passes the failure on; nothing for an empty id.
    QCoro::Task<> deleteAllDataForProfile(QString profileId);

private:
    LocalStorage *m_storage;
    std::shared_ptr<ProfileDownloads> m_downloads;
    Clock *m_clock;
};

// Deletes the file when it exists; nothing for none or an empty path; never fails.
QCoro::Task<> tryDeleteFile(std::optional<QString> path);

} // namespace orvanel
