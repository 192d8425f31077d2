#pragma once

// The open profile's watch history and favourites as the account's records, and the merges
// of the account's lists back into them. The account synchronisation is the only caller; it
// binds these to the profile it works on.

#include "core/storage/profile_target.h"
#include "core/utils/clock.h"
#include "core/values/backend_models.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

// One item of the account's "history_metadata" preference: what names the account's record of a
// type and id, and the playlist it was played under.
struct HistoryMetadataItem {
    QString localType; // "movie" or "series"
    qint64 id = 0;
    std::optional<QString> name;
    std::optional<QString> poster;
    std::optional<QString> ext;
    qint64 seriesId = 0;
    std::optional<QString> playlist;
};

// What this device's own last upload of the history metadata said of each type and id
// ("<type>_<id>"): a digest of the playlist and name it named, and the watch time of the entry it
// described. Kept on this device only: the account's history and its metadata arrive in separate
// uploads, possibly from two devices, and only this tells that an item is this device's words of
// another watch than the account's record.
struct SentHistoryItem {
    qint64 said = 0;
    qint64 watchedAt = 0;
};
using SentHistoryMetadata = QHash<QString, SentHistoryItem>;

class AccountSnapshots {
public:
    // The per-profile preference key of what this device last sent.
    static const QString kSentMetadataKey;

    explicit AccountSnapshots(LocalStorage &storage, Clock &clock = Clock::system());
    AccountSnapshots(ProfileTarget target, Clock &clock = Clock::system());

    const ProfileTarget &target() const { return m_target; }
    Clock &clock() const { return *m_clock; }

    // Newest first, one record per type and id (accountEntries). Empty without a profile. Throws
    // HistoryUnreadableError when the profile's history exists but cannot be read: an empty list
    // would erase the account's history.
    QList<BackendHistoryEntry> getBackendHistorySnapshot() const;
    // Under the history lock. A record whose watch time an entry of the type and id already
    // carries is that entry's (nothing changes). Otherwise the account's history metadata (the
    // "history_metadata" of `preferences`, when given) names the record's playlist when it may
    // describe that watch (metadataDescribesWatch); the record then goes into that playlist's
    // entry when newer than it (other playlists' entries of the id are not compared), else into
    // the entry that names no playlist, else into a new entry: never into another playlist's.
    // Without such metadata the record is newer than every entry of the id or changes nothing,
    // and goes into the entry that names no playlist, else a new one.
    QCoro::Task<> upsertHistoryFromBackend(
        QList<BackendHistoryEntry> entries, QList<BackendPreference> preferences = {}) const;
    QList<BackendFavorite> getBackendFavoritesSnapshot() const;
    // Deletes the profile's favourites, then stores the account's.
    QCoro::Task<> replaceFavoritesFromBackend(QList<BackendFavorite> favorites) const;
    // Adds the account's favourites that are missing; deletes nothing.
    QCoro::Task<> mergeFavoritesFromBackend(QList<BackendFavorite> favorites) const;

    // None for an entry whose type is not a sync type or whose id is not above 0.
    static std::optional<BackendHistoryEntry> historyMapToBackendEntry(const QVariantMap &entry);
    // What the account keeps of a history (newest first): the newest entry of each type and id.
    // The account holds one record per type and id, so an older entry of another playlist under
    // the same id stays on this device alone.
    static QList<QVariantMap> accountEntries(const QList<QVariantMap> &newestFirst);
    // The items of a "history_metadata" text that name a movie or an episode by an id of 1 or
    // more ("item_id", else "id"; "series_id", else "seriesId"); nothing for a text that is not a
    // JSON list.
    static QList<HistoryMetadataItem> historyMetadataItems(const QString &text);
    // Which entry naming no playlist a record or item of the account may go into: with a
    // playlist, one whose name names its title (`name`) or says nothing, since only the title
    // tells whether it is that playlist's; without one, any (as before entries named playlists).
    static std::function<bool(const QVariantMap &)> metadataTitleTest(
        const std::optional<QString> &playlist, const std::optional<QString> &name);
    // Whether a metadata item may describe the account's record watched at `watchedAt` (of the
    // series `seriesId`, when known): not when both name series and they differ, nor when the
    // item says what this device's own last upload said of the id (`sent`) while that upload
    // described another watch (a later upload of another device replaced the history, not the
    // metadata).
    static bool metadataDescribesWatch(const HistoryMetadataItem &item, qint64 watchedAt,
        std::optional<qint64> seriesId, const SentHistoryMetadata &sent);
    // What an upload of the history metadata built from the history now says (one item per type
    // and id of accountEntries); read at the same moment as the metadata sent.
    SentHistoryMetadata historyMetadataSaid() const;
    // Kept once the upload went through; read back by the merges.
    QCoro::Task<> rememberSentHistoryMetadata(SentHistoryMetadata said) const;
    SentHistoryMetadata sentHistoryMetadata() const;
    // "Movie 7", "Episode 7", "Stream 7".
    static QString fallbackHistoryName(const QString &localType, qint64 id);

private:
    ProfileTarget m_target;
    Clock *m_clock;
};

} // namespace orvanel
