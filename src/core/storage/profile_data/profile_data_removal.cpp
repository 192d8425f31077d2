/*
 * Deletes a viewer profile together with its data. removeViewerProfile checks that the id is
 * listed, has deleteAllDataForProfile empty the stores one after another, then saves the shortened
 * list and moves the last active profile on if needed. A step that throws ends the whole chain, so
 * the list is saved only after the deletions went through.
 */
#include "core/storage/profile_data/profile_data_removal.h"

#include "core/storage/catalog_cache/playlist_state.h"
#include "core/storage/local_storage.h"
#include "core/storage/profile_data/favorites_store.h"
#include "core/storage/profile_data/watch_history_store.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace orvanel {

QCoro::Task<> tryDeleteFile(std::optional<QString> path)
{
    if (!path || path->isEmpty())
        co_return;
    const QFileInfo info(*path);
    // exists() follows a link and is false when its target is gone, so the link test is needed to
    // remove a dangling link too.
    if (info.exists() || info.isSymLink())
        QFile::remove(*path);
}

ProfileDataRemoval::ProfileDataRemoval(LocalStorage &storage, std::shared_ptr<ProfileDownloads> downloads, Clock &clock)
    : m_storage(&storage), m_downloads(std::move(downloads)), m_clock(&clock)
{
}

QCoro::Task<bool> ProfileDataRemoval::removeViewerProfile(QString profileId)
{
    const auto hasId = [&profileId](const ViewerProfile &p) { return p.id == profileId; };
    {
        const QList<ViewerProfile> stored = m_storage->getViewerProfiles();
        if (std::none_of(stored.cbegin(), stored.cend(), hasId))
            co_return false;
    }

    co_await deleteAllDataForProfile(profileId);

    // Read again: the list may have changed while the data went.
    QList<ViewerProfile> remaining = m_storage->getViewerProfiles();
    remaining.removeIf(hasId);
    co_await m_storage->saveViewerProfiles(remaining);

    // The remembered id must not name a removed profile: the first one left takes over, or none
    // when the list is now empty.
    if (m_storage->getLastActiveProfileId() == profileId) {
        std::optional<QString> next;
        if (!remaining.isEmpty())
            next = remaining.first().id;
        co_await m_storage->setLastActiveProfileId(std::move(next));
    }
    co_return true;
}

QCoro::Task<> ProfileDataRemoval::deleteAllDataForProfile(QString profileId)
{
    if (profileId.isEmpty())
        co_return;
    // Checked before the first deletion, because the id becomes part of the key prefixes used
    // below.
    requireValidProfileId(profileId);

    if (m_downloads) {
        const QList<std::optional<QString>> paths = co_await m_downloads->localPathsForProfile(profileId);
        // Files go before their records: the records hold the only paths used here, so the other
        // order would leave files that nothing points to.
        for (const auto &path : paths)
            co_await tryDeleteFile(path);
        co_await m_downloads->deleteAllForProfile(profileId);
    }

    co_await PlaylistState(*m_storage, *m_clock).deletePlaylistForProfile(profileId);
    co_await FavoritesStore(*m_storage).clearFavoritesForProfile(profileId);
    co_await WatchHistoryStore(*m_storage, *m_clock).clearWatchHistoryForProfile(profileId);

    Box *prefs = StorageBoxes::of(*m_storage, box_names::appPreferences);
    if (!prefs)
        throw BoxNotOpenError(QStringLiteral("Box app_preferences is not open"));
    // The closing colon keeps the match to one profile: "profile:7:" does not match
    // "profile:70:theme".
    for (const QString &key : prefs->keysWithPrefix(QStringLiteral("profile:") + profileId + QLatin1Char(':')))
        co_await prefs->remove(key);
}

} // namespace orvanel
