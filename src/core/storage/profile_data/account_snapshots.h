#pragma once

// The open profile's watch history and favourites as the account's records, and the merges
// of the account's lists back into them. The account synchronisation is the only caller; it
// binds these to the profile it works on.

#include "core/storage/profile_target.h"
#include "core/utils/clock.h"
#include "core/values/backend_models.h"

#include <QList>
#include <QVariantMap>

#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class AccountSnapshots {
public:
    explicit AccountSnapshots(LocalStorage &storage, Clock &clock = Clock::system());
    AccountSnapshots(ProfileTarget target, Clock &clock = Clock::system());

    const ProfileTarget &target() const { return m_target; }
    Clock &clock() const { return *m_clock; }

    // Newest first. Empty without a profile. Throws HistoryUnreadableError when the profile's
    // history exists but cannot be read: an empty list would erase the account's history.
    QList<BackendHistoryEntry> getBackendHistorySnapshot() const;
    // Under the history lock; a local entry at least as recent as the account's wins.
    QCoro::Task<> upsertHistoryFromBackend(QList<BackendHistoryEntry> entries) const;
    QList<BackendFavorite> getBackendFavoritesSnapshot() const;
    // Deletes the profile's favourites, then stores the account's.
    QCoro::Task<> replaceFavoritesFromBackend(QList<BackendFavorite> favorites) const;
    // Adds the account's favourites that are missing; deletes nothing.
    QCoro::Task<> mergeFavoritesFromBackend(QList<BackendFavorite> favorites) const;

    // None for an entry whose type is not a sync type or whose id is not above 0.
    static std::optional<BackendHistoryEntry> historyMapToBackendEntry(const QVariantMap &entry);
    // "Movie 7", "Episode 7", "Stream 7".
    static QString fallbackHistoryName(const QString &localType, qint64 id);

private:
    ProfileTarget m_target;
    Clock *m_clock;
};

} // namespace orvanel
