#pragma once

// The hidden categories screen: per kind (movies, series, live TV) every cached category with
// a switch that hides it, a search that filters by name, and a drag order of the kind's
// categories while no search is active. Hiding is per profile, the order device-wide; both go
// through the kind's preference notifiers. Changes of one kind run one after the other, so
// overlapping toggles or reorders never lose one.

#include "core/models/category.h"
#include "core/storage/profile_data/hidden_category_store.h"
#include "core/utils/async.h"
#include "features/settings/settings_services.h"
#include "shared/router/app_router.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <memory>

#include <qcoro/qcorotask.h>

namespace orvanel {

// The categories whose lower-cased name contains `query` (already trimmed and lower-cased).
QList<Category> _filterCategories(const QList<Category> &categories, const QString &query);
// The ids after moving the row at `oldIndex` to `newIndex`, counted with the row still in place.
QStringList _reorderedIds(const QList<Category> &shown, int oldIndex, int newIndex);
// "Réorganiser" when the language code is "fr", "Reorder" for every other one.
QString _reorderTooltip(const QString &languageCode);

class HiddenCategoriesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SettingsServices *services READ services WRITE setServices NOTIFY servicesChanged)
    Q_PROPERTY(AppRouter *router READ router WRITE setRouter NOTIFY routerChanged)
    // 0 movies, 1 series, 2 live TV.
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY contentChanged)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY contentChanged)
    Q_PROPERTY(bool reorderEnabled READ reorderEnabled NOTIFY contentChanged)
    // "loading", "error", "empty", "noMatch" or "list".
    Q_PROPERTY(QString status READ status NOTIFY contentChanged)
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY contentChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY contentChanged)
    // Rows of the tab: id, name, hidden.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY contentChanged)
    Q_PROPERTY(QStringList tabTitles READ tabTitles NOTIFY contentChanged)
    Q_PROPERTY(QString reorderTooltip READ reorderTooltip NOTIFY contentChanged)

public:
    explicit HiddenCategoriesModel(QObject *parent = nullptr);

    SettingsServices *services() const { return m_services; }
    void setServices(SettingsServices *services);
    AppRouter *router() const { return m_router; }
    void setRouter(AppRouter *router);
    int tab() const { return m_tab; }
    void setTab(int tab);
    QString search() const { return m_search; }
    void setSearch(const QString &search);
    QString _query() const;
    bool reorderEnabled() const { return _query().isEmpty(); }
    QString status() const;
    QString statusTitle() const;
    QString statusMessage() const;
    QVariantList rows() const;
    QStringList tabTitles() const;
    QString reorderTooltip() const;

    static CategoryKind kindOfTab(int tab);
    // The shown categories of the current tab (filtered).
    QList<Category> shownCategories() const;

    // The switch: flips the id's membership; `hidden` true also resets the kind's selection
    // when it shows this category.
    Q_INVOKABLE void toggle(const QString &id, bool hidden);
    // A tap on the row elsewhere than the switch.
    Q_INVOKABLE void tapRow(const QString &id);
    Q_INVOKABLE void reorder(int oldIndex, int newIndex);
    Q_INVOKABLE void goBack();

    QCoro::Task<> _toggle(CategoryKind kind, QString id, bool hidden);
    QCoro::Task<> _setOrder(CategoryKind kind, QStringList ids);

Q_SIGNALS:
    void servicesChanged();
    void routerChanged();
    void contentChanged();

private:
    const QList<Category> *categories(int tab) const;
    bool loading(int tab) const;
    bool failed(int tab) const;
    bool isHidden(int tab, const QString &id) const;

    QPointer<SettingsServices> m_services;
    QPointer<AppRouter> m_router;
    int m_tab = 0;
    QString m_search;
    // Shared with the running changes, which may outlive the screen.
    std::shared_ptr<std::array<AsyncMutex, 3>> m_locks = std::make_shared<std::array<AsyncMutex, 3>>();
    QList<QMetaObject::Connection> m_connections;
};

} // namespace orvanel
