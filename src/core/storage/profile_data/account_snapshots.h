#pragma once

// The open profile's watch history and favourites as the account's records, and the merges
// of the account's lists back into them. The account synchronisation is the only caller; it
// binds these to the profile it works on.

#include "core/storage/profile_target.h"
#include "core/utils/clock.h"
#include "core/values/backend_models.h"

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

class AccountSnapshots {
public:
    explicit AccountSnapshots(LocalStorage &storage, Clock &clock = Clock::system());
    AccountSnapshots(ProfileTarget target, Clock &clock = Clock::system());

    const ProfileTarget &target() const { return m_target; }
    Clock &clock() const { return *m_clock; }

    // Newest first, one record per type and id (accountEntries). Empty without a profile. Throws
    // HistoryUnreadableError when the profile's history exists but cannot be read: an empty list
    // would erase the account's history.
    QList<BackendHistoryEntry> getBackendHistorySnapshot() const;
    // Under the history lock; a local entry of the type and id at least as recent as the
    // account's wins. A newer record goes into the entry of the playlist the account's history
    // metadata (the "history_metadata" of `preferences`, when given) names for it, else into the
    // entry that names no playlist, else into a new entry: never into another playlist's.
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
    // "Movie 7", "Episode 7", "Stream 7".
    static QString fallbackHistoryName(const QString &localType, qint64 id);

private:
    ProfileTarget m_target;
    Clock *m_clock;
};

} // namespace orvanel
