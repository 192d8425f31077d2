#pragma once

// The settings screen: seven categories listed in their display order in a sidebar (from
// 760 px) or a strip of chips, the active category's header and panel, and the way out.
// The active category is `appearance` each time the screen opens; it is never stored.

#include "shared/router/app_router.h"
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace orvanel {

// Index order; the display order is `_visibleCategories`.
enum class SettingsCategoryId { appearance, playback, catalog, account, subscription, information, storage };

namespace settings_categories {
const QList<SettingsCategoryId> &_visibleCategories();
// "SettingsCategoryId." and the value's name.
QString text(SettingsCategoryId id);
// "appearance", "playback", … (the QML panel key).
QString key(SettingsCategoryId id);
// In the current language.
QString title(SettingsCategoryId id);
QString subtitle(SettingsCategoryId id);
// The outline icon's name.
QString icon(SettingsCategoryId id);
} // namespace settings_categories

class SettingsScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppRouter *router READ router WRITE setRouter NOTIFY routerChanged)
    // The width offered to the body.
    Q_PROPERTY(double bodyWidth READ bodyWidth WRITE setBodyWidth NOTIFY layoutChanged)
    Q_PROPERTY(bool wide READ isWide NOTIFY layoutChanged)
    // Rows in display order: index (the category value), key, title, subtitle, icon, active.
    Q_PROPERTY(QVariantList categories READ categories NOTIFY categoriesChanged)
    Q_PROPERTY(int activeCategory READ activeCategoryValue NOTIFY categoriesChanged)
    Q_PROPERTY(QString activeKey READ activeKey NOTIFY categoriesChanged)
    Q_PROPERTY(QString activeTitle READ activeTitle NOTIFY categoriesChanged)
    Q_PROPERTY(QString activeSubtitle READ activeSubtitle NOTIFY categoriesChanged)
    Q_PROPERTY(QString activeIcon READ activeIcon NOTIFY categoriesChanged)
    Q_PROPERTY(QString screenTitle READ screenTitle NOTIFY categoriesChanged)

public:
    static constexpr double kWideFrom = 760;
    static constexpr double kSidebarWidth = 236;
    static constexpr double kMaxColumnWidth = 1120;

    explicit SettingsScreenModel(QObject *parent = nullptr);

    AppRouter *router() const { return m_router; }
    void setRouter(AppRouter *router);
    double bodyWidth() const { return m_bodyWidth; }
    void setBodyWidth(double width);
    bool isWide() const { return m_bodyWidth >= kWideFrom; }

    QVariantList categories() const;
    SettingsCategoryId _activeCategory() const;
    int activeCategoryValue() const { return static_cast<int>(_activeCategory()); }
    QString activeKey() const;
    QString activeTitle() const;
    QString activeSubtitle() const;
    QString activeIcon() const;
    QString screenTitle() const;

    void _selectCategory(SettingsCategoryId id);
    Q_INVOKABLE void selectCategory(int value);
    // Back to the page under the settings, else home.
    Q_INVOKABLE void leaveSettings();

Q_SIGNALS:
    void routerChanged();
    void layoutChanged();
    void categoriesChanged();

private:
    AppRouter *m_router = nullptr;
    double m_bodyWidth = 0;
    SettingsCategoryId m_active = SettingsCategoryId::appearance;
};

} // namespace orvanel
