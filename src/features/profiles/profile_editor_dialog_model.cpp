/*
 * Holds the draft of one profile while its editor is open and turns it into a result on save. The
 * setters announce `changed` only for a real change, so a binding that writes back the same value
 * ends there. Saving builds the result, stores it and then closes; cancelling closes without one.
 * Once closed, the model accepts no further save or cancel.
 */
#include "profile_editor_dialog_model.h"

#include "core/utils/text.h"

namespace orvanel {

const QStringList &ProfileEditorDialogModel::avatarIdList()
{
    static const QStringList ids {QStringLiteral("a01"), QStringLiteral("a02"), QStringLiteral("a03"),
        QStringLiteral("a04"), QStringLiteral("a05"), QStringLiteral("a06"), QStringLiteral("a07"),
        QStringLiteral("a08"), QStringLiteral("a09"), QStringLiteral("a10"), QStringLiteral("a11"),
        QStringLiteral("a12")};
    return ids;
}

const QList<std::int64_t> &ProfileEditorDialogModel::accentColors()
{
    static const QList<std::int64_t> colors {0xFF7E57C2, 0xFFE57373, 0xFF64B5F6, 0xFF81C784, 0xFFFFB74D, 0xFF4DD0E1,
        0xFFF06292, 0xFFAED581, 0xFFFFD54F, 0xFF90A4AE};
    return colors;
}

// The members are initialised in the order the class declares them: `m_source` looks at
// `m_profile`, and `m_mode` looks at `m_source`. Moving those fields in the header would make one
// read another before it is set.
ProfileEditorDialogModel::ProfileEditorDialogModel(
    std::optional<ViewerProfile> profile, std::optional<ViewerProfile> inheritSource, QObject *parent)
    : QObject(parent),
      m_profile(std::move(profile)),
      // Only a new profile may take over another's playlist.
      m_source(m_profile ? std::nullopt : std::move(inheritSource)),
      m_name(m_profile ? m_profile->name : QString()),
      m_emoji(m_profile ? m_profile->emoji : QStringLiteral("a01")),
      m_color(m_profile ? m_profile->accentColor : kDefaultColor),
      m_mode(m_source ? NewProfilePlaylistMode::inheritFirstProfile : NewProfilePlaylistMode::newPlaylist)
{
}

void ProfileEditorDialogModel::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT changed();
}

void ProfileEditorDialogModel::setEmoji(const QString &emoji)
{
    if (emoji == m_emoji)
        return;
    m_emoji = emoji;
    Q_EMIT changed();
}

void ProfileEditorDialogModel::setAccentColor(qint64 color)
{
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT changed();
}

void ProfileEditorDialogModel::chooseColor(int index)
{
    // An index outside the list, such as the -1 that `selectedColorIndex` gives for an unknown
    // colour, changes nothing.
    if (index >= 0 && index < accentColors().size())
        setAccentColor(accentColors().at(index));
}

void ProfileEditorDialogModel::setPlaylistModeValue(int mode)
{
    // Any number other than 0 counts as a new playlist, so 5 acts like 1.
    NewProfilePlaylistMode next = mode == InheritFirstProfile ? NewProfilePlaylistMode::inheritFirstProfile
                                                              : NewProfilePlaylistMode::newPlaylist;
    // The inherit choice exists only with a source.
    if (next == NewProfilePlaylistMode::inheritFirstProfile && !m_source)
        return;
    if (next == m_mode)
        return;
    m_mode = next;
    Q_EMIT changed();
}

QVariantList ProfileEditorDialogModel::colorList() const
{
    QVariantList out;
    // The values are ARGB: 0xFF7E57C2 becomes alpha 255, red 126, green 87, blue 194. `fromRgba`
    // keeps the alpha byte.
    for (std::int64_t argb : accentColors())
        out.append(QColor::fromRgba(static_cast<QRgb>(argb)));
    return out;
}

std::optional<ProfileEditorResult> ProfileEditorDialogModel::_submit() const
{
    const QString name = trimUnicode(m_name);
    if (name.isEmpty())
        return std::nullopt;
    ProfileEditorResult result;
    // An edited profile keeps its id and remote fields; for a new one, each call asks the
    // generator for an id.
    result.profile.id = m_profile ? m_profile->id : m_newId();
    result.profile.name = name;
    result.profile.accentColor = m_color;
    result.profile.emoji = m_emoji;
    result.profile.remoteId = m_profile ? m_profile->remoteId : std::nullopt;
    result.profile.remoteHasCredentials = m_profile ? m_profile->remoteHasCredentials : false;
    // The mode matters only for a new profile; an edit reports `newPlaylist` whatever `m_mode`
    // holds.
    result.mode = m_profile ? NewProfilePlaylistMode::newPlaylist : m_mode;
    return result;
}

bool ProfileEditorDialogModel::submit()
{
    if (m_closed)
        return false;
    std::optional<ProfileEditorResult> result = _submit();
    if (!result)
        return false;
    // Must be stored before `close`, because the presenter's handler for `closed` reads `result()`
    // to decide between yes and no.
    m_result = std::move(result);
    close();
    return true;
}

void ProfileEditorDialogModel::cancel()
{
    if (!m_closed)
        close();
}

void ProfileEditorDialogModel::close()
{
    // Set before the signal, so a handler that calls `submit` or `cancel` again does not close
    // twice.
    m_closed = true;
    Q_EMIT closed();
}

} // namespace orvanel
