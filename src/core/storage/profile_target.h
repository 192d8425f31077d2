#pragma once

#include "core/storage/local_storage.h"

#include <optional>

namespace orvanel {

// Which profile a per-profile store works on: the open profile as it is at each call, or
// the fixed profile of a view (the account synchronisation works inside withProfileScope
// without moving the open profile).
class ProfileTarget {
public:
    // Follows the open profile of `storage`.
    explicit ProfileTarget(LocalStorage &storage) : m_storage(&storage) { }
    // Bound to the profile of `view`.
    ProfileTarget(LocalStorage &storage, const ProfileStorage &view)
        : m_storage(&storage), m_follows(false), m_fixed(view.profileId())
    {
    }

    LocalStorage &storage() const { return *m_storage; }
    // The profile id now; none (or empty) means no profile.
    std::optional<QString> profileId() const
    {
        const std::optional<QString> id = m_follows ? m_storage->activeProfileScope() : m_fixed;
        if (!id || id->isEmpty())
            return std::nullopt;
        return id;
    }
    ProfileStorage view() const { return ProfileStorage(*m_storage, profileId()); }
    // Bound to the profile this target names now: work that waits (for a lock, a write)
    // stays with the profile that was open when it was asked for.
    ProfileTarget pinned() const { return ProfileTarget(*m_storage, view()); }
    // id + "|" + inner key (favourites, watch history), none without a profile.
    std::optional<QString> scopedHiveKey(const QString &innerKey) const { return view().scopedHiveKey(innerKey); }
    // id + "|", the prefix of every record of the profile; none without a profile.
    std::optional<QString> scopePrefix() const
    {
        const auto id = profileId();
        if (!id)
            return std::nullopt;
        return *id + QLatin1Char('|');
    }

private:
    LocalStorage *m_storage;
    bool m_follows = true;
    std::optional<QString> m_fixed;
};

} // namespace orvanel
