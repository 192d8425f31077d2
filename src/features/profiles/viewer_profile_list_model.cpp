/*
 * Holds a page's viewer profiles as a flat list for QML, with the active id and the ids whose
 * playlist is stored on the device. setProfiles replaces all three together inside one model
 * reset, and data() works out the active mark, playlist flag and chips from them on each read.
 * Nothing derived is stored, so changed inputs must come in through setProfiles for views to
 * notice.
 */
#include "viewer_profile_list_model.h"

#include <QColor>

namespace orvanel {

QStringList profileStatusChips(bool active, bool hasPlaylist)
{
    QStringList chips;
    if (active)
        chips.append(QStringLiteral("watching"));
    chips.append(hasPlaylist ? QStringLiteral("playlist") : QStringLiteral("noPlaylist"));
    return chips;
}

void ViewerProfileListModel::setProfiles(
    QList<ViewerProfile> profiles, std::optional<QString> activeId, QSet<QString> withLocalPlaylist)
{
    // All three inputs count: a playlist newly stored on the device changes the chips even when
    // the profiles are equal.
    if (profiles == m_profiles && activeId == m_activeId && withLocalPlaylist == m_withLocalPlaylist)
        return;
    beginResetModel();
    m_profiles = std::move(profiles);
    m_activeId = std::move(activeId);
    m_withLocalPlaylist = std::move(withLocalPlaylist);
    endResetModel();
}

bool ViewerProfileListModel::hasPlaylist(const ViewerProfile &profile) const
{
    return profile.remoteHasCredentials || m_withLocalPlaylist.contains(profile.id);
}

// Hands out a copy, so the result outlives a later reset.
std::optional<ViewerProfile> ViewerProfileListModel::find(const QString &id) const
{
    for (const ViewerProfile &p : m_profiles) {
        if (p.id == id)
            return p;
    }
    return std::nullopt;
}

int ViewerProfileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_profiles.size());
}

QVariant ViewerProfileListModel::data(const QModelIndex &index, int role) const
{
    Q_ASSERT(checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid));
    const ViewerProfile &p = m_profiles.at(index.row());
    // Without an active id no row is active.
    const bool active = m_activeId && *m_activeId == p.id;
    switch (static_cast<Role>(role)) {
    case Role::ProfileId:
        return p.id;
    case Role::Name:
        return p.name;
    case Role::AccentColor:
        // fromRgba keeps the alpha byte: 0xFF7E57C2 gives alpha 0xFF, red 0x7E, green 0x57, blue
        // 0xC2.
        return QColor::fromRgba(static_cast<QRgb>(p.accentColor));
    case Role::Emoji:
        return p.emoji;
    case Role::RemoteHasCredentials:
        return p.remoteHasCredentials;
    case Role::Active:
        return active;
    case Role::Chips:
        return profileStatusChips(active, hasPlaylist(p));
    case Role::HasPlaylist:
        return hasPlaylist(p);
    }
    // Roles outside the enum, such as Qt::DisplayRole, give an invalid QVariant.
    return {};
}

QHash<int, QByteArray> ViewerProfileListModel::roleNames() const
{
    static const QHash<int, QByteArray> names {
        {static_cast<int>(Role::ProfileId), "profileId"},
        {static_cast<int>(Role::Name), "name"},
        {static_cast<int>(Role::AccentColor), "accentColor"},
        {static_cast<int>(Role::Emoji), "emoji"},
        {static_cast<int>(Role::RemoteHasCredentials), "remoteHasCredentials"},
        {static_cast<int>(Role::Active), "active"},
        {static_cast<int>(Role::Chips), "chips"},
        {static_cast<int>(Role::HasPlaylist), "hasPlaylist"},
    };
    return names;
}

} // namespace orvanel
