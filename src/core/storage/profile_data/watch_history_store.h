#pragma once

// The watch history of each viewer profile: one map per movie or episode started, in the
// "watch_history" box under "<profile id>|<type>_<id>". Every change, the asynchronous read
// and the account merges run under the storage service's one history lock (FIFO, not
// reentrant), so no operation here calls another one that asks for it while holding it.

#include "core/storage/profile_target.h"
#include "core/storage/storage_errors.h"
#include "core/utils/clock.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

// The history of the profile exists but could not be read: sending an empty list in its
// place would erase the account's copy.
class HistoryUnreadableError : public StorageException {
public:
    using StorageException::StorageException;
};

// What one read of a profile's history found.
struct WatchHistoryRead {
    // Newest first.
    QList<QVariantMap> entries;
    // False when the box is missing while a profile is open, the read failed, or the profile
    // has records and none of them could be read.
    bool readable = true;
    // Records passed over because they were not readable entries.
    int skipped = 0;
};

class WatchHistoryStore {
public:
    // Follows the open profile; "now" comes from `clock`.
    explicit WatchHistoryStore(LocalStorage &storage, Clock &clock = Clock::system());
    WatchHistoryStore(ProfileTarget target, Clock &clock = Clock::system());

    const ProfileTarget &target() const { return m_target; }
    Clock &clock() const { return *m_clock; }

    // "<type>_<id>": series entries are keyed by the episode id.
    static QString entryKey(const QString &type, qint64 id);

    // `playlist`: the playlist the title was played from (playlistIdentity), stored as the entry's
    // "playlist"; none leaves the entry without one (the play's playlist is not known).
    QCoro::Task<> addToHistory(QString type, qint64 id, QString name, std::optional<QString> poster, QString ext,
        std::optional<qint64> seriesId = std::nullopt, std::optional<QString> playlist = std::nullopt) const;
    QCoro::Task<> updateProgress(
        QString type, qint64 id, double progress, qint64 lastPositionMs, qint64 durationMs) const;
    QCoro::Task<> patchHistoryMetadata(QString type, qint64 id, QString name,
        std::optional<QString> poster = std::nullopt, std::optional<QString> ext = std::nullopt) const;
    // A series episode with a series id of 1 or more removes every episode of that series.
    QCoro::Task<> removeFromHistory(QString type, qint64 id, std::optional<qint64> seriesId = std::nullopt) const;
    QCoro::Task<> removeMovieGroupFromHistory(QSet<qint64> ids) const;
    QCoro::Task<> removeSeriesGroupFromHistory(QSet<qint64> seriesIds) const;
    QCoro::Task<> clearHistory() const;
    // Any profile, open or not.
    QCoro::Task<> clearWatchHistoryForProfile(QString profileId) const;

    // Newest first, without lock; never fails (an empty list when nothing can be read).
    QList<QVariantMap> getWatchHistory() const;
    // The same under the history lock, so it never sees a change half done.
    QCoro::Task<QList<QVariantMap>> getWatchHistoryAsync() const;
    // The read with its verdict; an unreadable record is passed over, not allowed to empty
    // the whole list.
    WatchHistoryRead collectWatchHistory() const;

private:
    ProfileTarget m_target;
    Clock *m_clock;
};

} // namespace orvanel
