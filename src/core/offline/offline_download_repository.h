#pragma once

// The only reader and writer of the `offline_downloads` box. Every operation runs entirely
// inside one process-wide FIFO lock, so no two of them interleave, whoever calls them. A
// profile's records are the keys that begin with its id and "|", found in the box's sorted
// map (so profile "A" never sees the records of profile "AB").

#include "core/offline/offline_download_record.h"
#include "core/utils/clock.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class AsyncMutex;
class LocalStorage;

class OfflineDownloadRepository {
public:
    explicit OfflineDownloadRepository(LocalStorage &storage, Clock &clock = Clock::system())
        : m_storage(&storage), m_clock(&clock)
    {
    }

    // The record of the title (kind, id and playlist): the one at its own key, else one left at
    // the key of its id alone by a move that did not finish. None for an empty profile id or no
    // stored record.
    QCoro::Task<std::optional<OfflineDownloadRecord>> get(QString profileId, TitleIdentity title) const;
    QCoro::Task<> put(QString profileId, QString innerKey, OfflineDownloadRecord record) const;
    // Removes the title's record at its own key and one of it left at the key of its id alone.
    QCoro::Task<> remove(QString profileId, TitleIdentity title) const;
    // Newest first; empty for an empty profile id.
    QCoro::Task<QList<OfflineDownloadRecord>> listForProfile(QString profileId) const;
    QCoro::Task<> deleteAllForProfile(QString profileId) const;
    // Moves each record of the profile that names its playlist but is stored under the key of
    // its id alone (the form of records written before keys named the playlist) to its own
    // key. When both are taken one record stays: a completed download whose file is there before
    // any other, then the newer; the other's media and poster files are deleted (unless inside
    // no download folder, or named by the record kept or by any other record). Files go first,
    // then the write, then the removal, so a run cut short anywhere ends the same way when run
    // again. Records without a playlist keep their place.
    QCoro::Task<> moveRecordsToTheirKeys(QString profileId) const;

    // Files carry no profile id, so two profiles may name one file. True when a record of a
    // profile other than `profileId` names `path` as its media or poster file.
    QCoro::Task<bool> isFileNamedByAnotherProfile(QString profileId, QString path) const;
    // Deletes the file unless a record of another profile names it, deciding and deleting
    // under the lock. True when the file is gone afterwards; never fails.
    QCoro::Task<bool> deleteFileUnlessShared(QString profileId, QString path) const;

    // The inner key a title's record is stored under ("vod_<id>", "ep_<id>", then "@" and the
    // playlist when the title names one), and back; none for a text that is no such key.
    static QString innerKeyOf(const TitleIdentity &title);
    static std::optional<TitleIdentity> titleOfInnerKey(const QString &innerKey);

    // The lock itself (tests look at it).
    static AsyncMutex &_lock();

private:
    LocalStorage *m_storage;
    Clock *m_clock;
};

} // namespace orvanel
