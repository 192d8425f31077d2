#pragma once

// The watch history of each viewer profile: one map per movie or episode started, in the
// "watch_history" box under "<profile id>|<type>_<id>", or, for a second title under that type and
// id (another playlist's), under a key that follows it (watch_history_slots.h). Every change, the asynchronous read
// and the account merges run under the storage service's one history lock (FIFO, not
// reentrant), so no operation here calls another one that asks for it while holding it.

#include "core/storage/profile_target.h"
#include "core/storage/storage_errors.h"
#include "core/utils/clock.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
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

// Whether a history entry that names no playlist is of the title a group removal means.
using HistoryTitleTest = std::function<bool(const QVariantMap &entry)>;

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
    // "playlist"; none leaves the entry without one (the play's playlist is not known). The entry
    // written is that playlist's entry of the id, else one that names no playlist and whose name
    // names this title (or says nothing), else a new one: another title under the same id (another
    // playlist's, or an older entry of another name) keeps its entry. A play of no known playlist
    // takes the newest entry of the id whose name names the title, whatever its playlist, and
    // leaves the playlist that entry names.
    QCoro::Task<> addToHistory(QString type, qint64 id, QString name, std::optional<QString> poster, QString ext,
        std::optional<qint64> seriesId = std::nullopt, std::optional<QString> playlist = std::nullopt) const;
    // `playlist` says which entry of the id is meant: that playlist's (else the newest one naming
    // none); an empty text: the newest naming none; none: the newest entry of the id, which is the
    // one a play's addToHistory just wrote.
    QCoro::Task<> updateProgress(QString type, qint64 id, double progress, qint64 lastPositionMs, qint64 durationMs,
        std::optional<QString> playlist = std::nullopt) const;
    QCoro::Task<> patchHistoryMetadata(QString type, qint64 id, QString name,
        std::optional<QString> poster = std::nullopt, std::optional<QString> ext = std::nullopt,
        std::optional<QString> playlist = std::nullopt) const;
    // A series episode with a series id of 1 or more removes every episode of that series (as
    // the group removal with `playlist`). Otherwise the entries of the type and id written under
    // `playlist`: none names every one, an empty text those that name no playlist.
    QCoro::Task<> removeFromHistory(QString type, qint64 id, std::optional<qint64> seriesId = std::nullopt,
        std::optional<QString> playlist = std::nullopt) const;
    // The profile's movie entries of the ids (series entries of the series ids). With a playlist,
    // only the titles of that playlist: its entries, and the entries that name no playlist which
    // `isTitle` (when given) takes for the title; another playlist's entries stay.
    QCoro::Task<> removeMovieGroupFromHistory(
        QSet<qint64> ids, std::optional<QString> playlist = std::nullopt, HistoryTitleTest isTitle = {}) const;
    QCoro::Task<> removeSeriesGroupFromHistory(
        QSet<qint64> seriesIds, std::optional<QString> playlist = std::nullopt, HistoryTitleTest isTitle = {}) const;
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
