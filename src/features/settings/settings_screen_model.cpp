/*
 * Supplies the settings screen's category list, the texts of the active category's header, and the
 * navigation out of the screen. The free functions map a category to its key, texts and icon; the
 * model adds which one is active and whether the body is wide. QML passes a row's index to
 * selectCategory, which stores it and emits categoriesChanged, and the rows and header are then
 * read anew. Nothing translated is cached, so a language change uses the same signal.
 */
#include "settings_screen_model.h"

#include "l10n/app_translations.h"
#include "shared/router/app_router.h"

#include <QCoreApplication>
#include <QVariantMap>

namespace orvanel {

namespace settings_categories {

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. It must not be empty, because _activeCategory falls back to its first entry.
const QList<SettingsCategoryId> &_visibleCategories()
{
    static const QList<SettingsCategoryId> order {SettingsCategoryId::appearance, SettingsCategoryId::subscription,
        SettingsCategoryId::catalog, SettingsCategoryId::account, SettingsCategoryId::playback,
        SettingsCategoryId::information, SettingsCategoryId::storage};
    return order;
}

// These names are identifiers and are not translated. Changing one also changes what text()
// returns and which panel key QML receives.
QString key(SettingsCategoryId id)
{
    switch (id) {
    case SettingsCategoryId::appearance:
        return QStringLiteral("appearance");
    case SettingsCategoryId::playback:
        return QStringLiteral("playback");
    case SettingsCategoryId::catalog:
        return QStringLiteral("catalog");
    case SettingsCategoryId::account:
        return QStringLiteral("account");
    case SettingsCategoryId::subscription:
        return QStringLiteral("subscription");
    case SettingsCategoryId::information:
        return QStringLiteral("information");
    case SettingsCategoryId::storage:
        return QStringLiteral("storage");
    }
    return {};
}

QString text(SettingsCategoryId id)
{
    // For example, playback gives "SettingsCategoryId.playback".
    return QStringLiteral("SettingsCategoryId.") + key(id);
}

// Translated at each call, so the result follows the language in use at that moment. The source
// strings stay literals inside translate(), where Qt's lupdate tool can find them, and changing
// one detaches its existing translations.
QString title(SettingsCategoryId id)
{
    switch (id) {
    case SettingsCategoryId::appearance:
        return QCoreApplication::translate("SettingsScreen", "Appearance & language");
    case SettingsCategoryId::playback:
        return QCoreApplication::translate("SettingsScreen", "Playback");
    case SettingsCategoryId::catalog:
        return QCoreApplication::translate("SettingsScreen", "Content & catalog");
    case SettingsCategoryId::account:
        return QCoreApplication::translate("SettingsScreen", "OrvanelTV account");
    case SettingsCategoryId::subscription:
        return QCoreApplication::translate("SettingsScreen", "Profiles & playlists");
    case SettingsCategoryId::information:
        return QCoreApplication::translate("SettingsScreen", "Information");
    case SettingsCategoryId::storage:
        return QCoreApplication::translate("SettingsScreen", "Downloads");
    }
    return {};
}

QString subtitle(SettingsCategoryId id)
{
    switch (id) {
    case SettingsCategoryId::appearance:
        return QCoreApplication::translate("SettingsScreen", "App language and visual effects.");
    case SettingsCategoryId::playback:
        return QCoreApplication::translate("SettingsScreen", "Live TV guide, video quality, audio and subtitles.");
    case SettingsCategoryId::catalog:
        return QCoreApplication::translate(
            "SettingsScreen", "Languages, hidden categories, continue watching, and catalog display.");
    case SettingsCategoryId::account:
        return QCoreApplication::translate("SettingsScreen", "Sign-in, sync and account security.");
    case SettingsCategoryId::subscription:
        return QCoreApplication::translate(
            "SettingsScreen", "One playlist per profile, with separate favorites and history.");
    case SettingsCategoryId::information:
        return QCoreApplication::translate("SettingsScreen", "Linux app, community, support and legal documents.");
    case SettingsCategoryId::storage:
        return QCoreApplication::translate("SettingsScreen", "Offline download folder.");
    }
    return {};
}

// Each name must be a key of the drawings in settings_style.cpp; a name missing there is rendered
// as a fully transparent picture.
QString icon(SettingsCategoryId id)
{
    switch (id) {
    case SettingsCategoryId::appearance:
        return QStringLiteral("sliders");
    case SettingsCategoryId::playback:
        return QStringLiteral("monitorPlay");
    case SettingsCategoryId::catalog:
        return QStringLiteral("sparkleInfo");
    case SettingsCategoryId::account:
        return QStringLiteral("users");
    case SettingsCategoryId::subscription:
        return QStringLiteral("serverStack");
    case SettingsCategoryId::information:
        return QStringLiteral("infoCircle");
    case SettingsCategoryId::storage:
        return QStringLiteral("databaseClock");
    }
    return {};
}

} // namespace settings_categories

SettingsScreenModel::SettingsScreenModel(QObject *parent) : QObject(parent)
{
    // Titles, subtitles and the screen title all use categoriesChanged as their notify signal, so
    // this one connection refreshes every translated text of the model.
    connect(
        &AppTranslations::instance(), &AppTranslations::languageChanged, this, &SettingsScreenModel::categoriesChanged);
}

void SettingsScreenModel::setRouter(AppRouter *router)
{
    if (m_router == router)
        return;
    // The model keeps a plain pointer and does not own the router, so the router must stay alive
    // as long as it is set here.
    m_router = router;
    Q_EMIT routerChanged();
}

void SettingsScreenModel::setBodyWidth(double width)
{
    // The added 1 makes the relative comparison usable when one width is 0, as it is at the start.
    // Repeated equal widths then cause no new layout pass.
    if (qFuzzyCompare(m_bodyWidth + 1, width + 1))
        return;
    m_bodyWidth = width;
    // One signal serves both the width and `wide`: going from 759 to 760 changes both, while 800
    // to 810 changes only the width.
    Q_EMIT layoutChanged();
}

QVariantList SettingsScreenModel::categories() const
{
    QVariantList rows;
    // Worked out once before the loop, so exactly one row is marked active.
    const SettingsCategoryId active = _activeCategory();
    for (SettingsCategoryId id : settings_categories::_visibleCategories()) {
        rows.append(QVariantMap {
            {QStringLiteral("index"), static_cast<int>(id)},
            {QStringLiteral("key"), settings_categories::key(id)},
            {QStringLiteral("title"), settings_categories::title(id)},
            {QStringLiteral("subtitle"), settings_categories::subtitle(id)},
            {QStringLiteral("icon"), settings_categories::icon(id)},
            {QStringLiteral("active"), id == active},
        });
    }
    return rows;
}

SettingsCategoryId SettingsScreenModel::_activeCategory() const
{
    const auto &visible = settings_categories::_visibleCategories();
    // If the stored category is not listed, the first listed one stands in for it, which is
    // appearance in the present order. The stored value itself is left alone.
    return visible.contains(m_active) ? m_active : visible.first();
}

QString SettingsScreenModel::activeKey() const
{
    // The header getters go through _activeCategory rather than m_active, so key, title, subtitle
    // and icon agree with the row marked active, even when the fallback applies.
    return settings_categories::key(_activeCategory());
}

QString SettingsScreenModel::activeTitle() const
{
    return settings_categories::title(_activeCategory());
}

QString SettingsScreenModel::activeSubtitle() const
{
    return settings_categories::subtitle(_activeCategory());
}

QString SettingsScreenModel::activeIcon() const
{
    return settings_categories::icon(_activeCategory());
}

QString SettingsScreenModel::screenTitle() const
{
    return QCoreApplication::translate("SettingsScreen", "Settings");
}

void SettingsScreenModel::_selectCategory(SettingsCategoryId id)
{
    // Stored before the signal, because handlers read the new state back at once. The signal is
    // also sent when the same category is chosen again.
    m_active = id;
    Q_EMIT categoriesChanged();
}

void SettingsScreenModel::selectCategory(int value)
{
    // QML sends a plain int, so the range is checked before the cast: 0 to 6 pass, -1 and 7 are
    // ignored. The upper bound relies on storage being the last enumerator; a category added after
    // it could not be selected until this bound is moved.
    if (value < 0 || value > static_cast<int>(SettingsCategoryId::storage))
        return;
    _selectCategory(static_cast<SettingsCategoryId>(value));
}

void SettingsScreenModel::leaveSettings()
{
    if (!m_router)
        return;
    // When the settings are the only page there is nothing to go back to, so the router is sent to
    // the home route instead.
    if (m_router->canPop())
        m_router->pop();
    else
        m_router->go(routes::home);
}

} // namespace orvanel
