/*
 * Supplies the profile management panel with its grid layout, counters and header colour, and
 * starts the flows behind its cards. The card actions share `runOnProfile`, which looks the id up
 * in the current list and passes the profile with a fresh host to a detached flow. The counters
 * and the colour are computed from the list on each read, so they hold no state of their own.
 */
#include "profiles_management_model.h"

#include "core/utils/async.h"
#include "l10n/app_translations.h"
#include "shared/profiles/profile_deletion.h"
#include "shared/profiles/profile_editor.h"

namespace orvanel {

ProfilesManagementModel::ProfilesManagementModel(QQuickItem *parent) : ProfilePageModel(parent)
{
    // A language change is passed on as `profilesChanged`, so bindings on that signal read their
    // texts again.
    connect(&AppTranslations::instance(), &AppTranslations::languageChanged, this,
        &ProfilesManagementModel::profilesChanged);
}

QString ProfilesManagementModel::profilesCounterLabel(int count)
{
    // The count only picks the plural form: the text has no `%n`, so the number itself is not part
    // of the label.
    return tr("Profiles", "counter label after the number", count);
}

QString ProfilesManagementModel::playlistsCounterLabel(int count)
{
    return tr("Playlist configured", "counter label after the number", count);
}

// The limits belong to the wider layout: 719 gives one column, 720 gives two and 1080 gives three.
int ProfilesManagementModel::gridColumns(qreal width)
{
    if (width >= 1080)
        return 3;
    return width >= 720 ? 2 : 1;
}

qreal ProfilesManagementModel::gridCellWidth(qreal width)
{
    const int n = gridColumns(width);
    // There is one gap fewer than columns: at 1080 the three cells share 1080 minus two gaps. A
    // single column takes the full width.
    return n == 1 ? width : (width - (n - 1) * kGridGap) / n;
}

void ProfilesManagementModel::setPanelWidth(qreal width)
{
    // The comparison is relative, so rounding noise sends no `layoutChanged`; a width of 0 matches
    // only 0.
    if (qFuzzyCompare(width, m_panelWidth))
        return;
    m_panelWidth = width;
    Q_EMIT layoutChanged();
}

void ProfilesManagementModel::setGridWidth(qreal width)
{
    if (qFuzzyCompare(width, m_gridWidth))
        return;
    m_gridWidth = width;
    Q_EMIT layoutChanged();
}

QColor ProfilesManagementModel::headerAccent() const
{
    // The default stays when no profile is active or when the active id is not in the list.
    std::int64_t argb = kDefaultAccent;
    if (const std::optional<QString> active = markedProfileId()) {
        if (const std::optional<ViewerProfile> p = profiles()->find(*active))
            argb = p->accentColor;
    }
    return QColor::fromRgba(static_cast<QRgb>(argb));
}

int ProfilesManagementModel::playlistCount() const
{
    int n = 0;
    for (const ViewerProfile &p : profiles()->profiles())
        n += profiles()->hasPlaylist(p) ? 1 : 0;
    return n;
}

void ProfilesManagementModel::addProfile()
{
    if (scope())
        runDetached(openProfileEditor(host(), std::nullopt), QStringLiteral("openProfileEditor"));
}

void ProfilesManagementModel::runOnProfile(const QString &profileId, ProfileFlow flow, const QString &context)
{
    // An id that is no longer listed does nothing. The flow gets the profile by value, so a later
    // reload of the list does not affect it.
    if (const std::optional<ViewerProfile> p = profiles()->find(profileId); p && scope())
        runDetached(flow(host(), *p), context);
}

void ProfilesManagementModel::editProfile(const QString &profileId)
{
    // `openProfileEditor` also takes an empty profile, for adding, so the lambda adapts it to a
    // flow that always has one.
    runOnProfile(
        profileId,
        [](std::shared_ptr<ProfileFlowHost> h, ViewerProfile p) {
            return openProfileEditor(std::move(h), std::move(p));
        },
        QStringLiteral("openProfileEditor"));
}

void ProfilesManagementModel::choosePlaylist(const QString &profileId)
{
    runOnProfile(profileId, &openProfilePlaylistEditor, QStringLiteral("openProfilePlaylistEditor"));
}

void ProfilesManagementModel::resetProfile(const QString &profileId)
{
    runOnProfile(profileId, &confirmClearProfileData, QStringLiteral("confirmClearProfileData"));
}

void ProfilesManagementModel::deleteProfile(const QString &profileId)
{
    runOnProfile(profileId, &confirmDeleteProfile, QStringLiteral("confirmDeleteProfile"));
}

} // namespace orvanel
