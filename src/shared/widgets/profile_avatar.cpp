/*
 * Sorts an avatar id into picture, glyph or icon and caches the result for QML, recomputing it
 * when the id is set.
 */
#include "profile_avatar.h"

#include "core/values/viewer_profile.h"

namespace orvanel {

ProfileAvatarChoice chooseProfileAvatar(const std::optional<QString> &avatarId)
{
    const QString id = avatarId.value_or(QString()).trimmed();
    if (isGeneratedProfileAvatar(id))
        return {ProfileAvatarChoice::Kind::picture, QStringLiteral("qrc:/orvanel/") + profileAvatarAssetPath(id), {}};
    if (!id.isEmpty())
        return {ProfileAvatarChoice::Kind::glyph, {}, id};
    return {};
}

void ProfileAvatarModel::setAvatarId(const QString &avatarId)
{
    // A null QString equals an empty one, so a stored null id does not count as unchanged.
    if (m_avatarId == avatarId && !m_avatarId.isNull())
        return;
    m_avatarId = avatarId;
    m_choice = chooseProfileAvatar(avatarId);
    Q_EMIT changed();
}

} // namespace orvanel
