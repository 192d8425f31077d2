/*
 * Turns the cached categories of the selected tab into rows for QML and passes hide switches and
 * drag moves to the preference notifiers of that tab's kind. The getters keep no copy of the data:
 * a call reads the providers of the current Scope again, and contentChanged tells QML when to do
 * so, after a change of tab, search text, language, categories or hidden set. Writes run as
 * detached coroutines that queue on one mutex per kind. They hold the Scope by guarded pointer and
 * the mutexes by shared pointer, because the screen can be destroyed while they wait.
 */
#include "hidden_categories_model.h"

#include "settings_services.h"

#include "core/live/live_catalog_providers.h"
#include "core/preferences/hidden_category_notifiers.h"
#include "core/series/series_providers.h"
#include "core/utils/text.h"
#include "core/vod/vod_catalog_providers.h"
#include "l10n/app_localizations.h"
#include "l10n/app_translations.h"
#include "shared/router/app_router.h"

#include <QVariantMap>

namespace orvanel {

namespace {

// A value without a case ends in nullptr, which the callers dereference unchecked, so a new kind
// needs a case here and in the two functions below, plus a slot in m_locks.
ComputedProvider<QList<Category>> *categoryProvider(Scope &scope, CategoryKind kind)
{
    switch (kind) {
    case CategoryKind::vod:
        return vodCategoriesProvider(scope);
    case CategoryKind::series:
        return seriesCategoriesProvider(scope);
    case CategoryKind::live:
        return liveCategoriesProvider(scope);
    }
    return nullptr;
}

// An empty optional never compares equal to an id, so _toggle leaves the selection alone when
// nothing is selected.
std::optional<QString> selectedCategory(Scope &scope, CategoryKind kind)
{
    switch (kind) {
    case CategoryKind::vod:
        return selectedVodCategoryProvider(scope)->state();
    case CategoryKind::series:
        return selectedSeriesCategoryProvider(scope)->state();
    case CategoryKind::live:
        return selectedLiveCategoryProvider(scope)->state();
    }
    return std::nullopt;
}

void clearSelectedCategory(Scope &scope, CategoryKind kind)
{
    switch (kind) {
    case CategoryKind::vod:
        selectedVodCategoryProvider(scope)->set(std::nullopt);
        break;
    case CategoryKind::series:
        selectedSeriesCategoryProvider(scope)->set(std::nullopt);
        break;
    case CategoryKind::live:
        selectedLiveCategoryProvider(scope)->set(std::nullopt);
        break;
    }
}

} // namespace

// Only the name is lower-cased here, so the query must come from _query(): "hd" keeps "Sports HD",
// while "HD" would match nothing. The order of the input is kept.
QList<Category> _filterCategories(const QList<Category> &categories, const QString &query)
{
    if (query.isEmpty())
        return categories;
    QList<Category> kept;
    for (const Category &category : categories) {
        if (category.categoryName.toLower().contains(query))
            kept.append(category);
    }
    return kept;
}

// For A, B, C, D, moving 0 to 3 takes A out, lowers the target to 2 and gives B, C, A, D; moving 3
// to 1 keeps the target and gives A, D, B, C. An invalid oldIndex gives an empty list, which
// reorder() takes as nothing to save.
QStringList _reorderedIds(const QList<Category> &shown, int oldIndex, int newIndex)
{
    QList<Category> list = shown;
    if (oldIndex < 0 || oldIndex >= list.size())
        return {};
    const Category moved = list.takeAt(oldIndex);
    // Taking the row out shifts everything after it up by one, so a downward move has to aim one
    // place lower.
    int target = newIndex > oldIndex ? newIndex - 1 : newIndex;
    // The list is one shorter by now, and a target equal to its size appends: in a list of four,
    // moving 0 to 4 becomes 3 and puts the row last.
    target = qBound(0, target, static_cast<int>(list.size()));
    list.insert(target, moved);
    QStringList ids;
    for (const Category &category : std::as_const(list))
        ids << category.categoryId;
    return ids;
}

QString _reorderTooltip(const QString &languageCode)
{
    // Chosen by the language code, not by the translations: Spanish keeps the English word.
    return languageCode == u"fr" ? QStringLiteral("Réorganiser") : QStringLiteral("Reorder");
}

// Titles, messages and the tooltip are built from the current language on each read, so a language
// change only has to make QML read them again.
HiddenCategoriesModel::HiddenCategoriesModel(QObject *parent) : QObject(parent)
{
    connect(
        &AppTranslations::instance(), &AppTranslations::languageChanged, this, &HiddenCategoriesModel::contentChanged);
}

// Connections to the old services' providers are dropped first, otherwise their changes would keep
// refreshing a screen that shows other data. Null is accepted and leaves the model in its loading
// state.
void HiddenCategoriesModel::setServices(SettingsServices *services)
{
    if (m_services == services)
        return;
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_services = services;
    Q_EMIT servicesChanged();
    if (services) {
        Scope &scope = services->scope();
        // All three kinds are watched, not just the open tab's, so setTab() needs no reconnecting.
        for (CategoryKind kind : {CategoryKind::vod, CategoryKind::series, CategoryKind::live}) {
            m_connections << connect(
                categoryProvider(scope, kind), &ProviderBase::changed, this, &HiddenCategoriesModel::contentChanged);
            m_connections << connect(hiddenCategoryIdsProvider(scope, kind), &StateNotifier::changed, this,
                &HiddenCategoriesModel::contentChanged);
        }
    }
    Q_EMIT contentChanged();
}

void HiddenCategoriesModel::setRouter(AppRouter *router)
{
    if (m_router == router)
        return;
    m_router = router;
    Q_EMIT routerChanged();
}

void HiddenCategoriesModel::setTab(int tab)
{
    // Clamped before the comparison, so 5 while tab 2 is open counts as no change and emits
    // nothing.
    tab = qBound(0, tab, 2);
    if (m_tab == tab)
        return;
    m_tab = tab;
    Q_EMIT contentChanged();
}

void HiddenCategoriesModel::setSearch(const QString &search)
{
    if (m_search == search)
        return;
    m_search = search;
    Q_EMIT contentChanged();
}

// The typed text stays untouched in m_search and is normalised only here. A search of nothing but
// spaces therefore counts as no search and leaves reordering enabled.
QString HiddenCategoriesModel::_query() const
{
    return trimUnicode(m_search).toLower();
}

CategoryKind HiddenCategoriesModel::kindOfTab(int tab)
{
    switch (tab) {
    case 1:
        return CategoryKind::series;
    case 2:
        return CategoryKind::live;
    default:
        return CategoryKind::vod;
    }
}

// Points into the provider's own value, or is null when there is none yet. Use it at once and
// don't keep it across a provider change or a co_await.
const QList<Category> *HiddenCategoriesModel::categories(int tab) const
{
    if (!m_services)
        return nullptr;
    const auto &value = categoryProvider(m_services->scope(), kindOfTab(tab))->value();
    return value ? &*value : nullptr;
}

// Missing services count as loading, so the screen shows no error or empty text before QML has set
// them.
bool HiddenCategoriesModel::loading(int tab) const
{
    if (!m_services)
        return true;
    auto *provider = categoryProvider(m_services->scope(), kindOfTab(tab));
    return !provider->hasValue() && !provider->hasError();
}

// An error whose provider is loading again is not reported as a failure.
bool HiddenCategoriesModel::failed(int tab) const
{
    return m_services && categoryProvider(m_services->scope(), kindOfTab(tab))->hasError()
        && !categoryProvider(m_services->scope(), kindOfTab(tab))->isLoading();
}

bool HiddenCategoriesModel::isHidden(int tab, const QString &id) const
{
    return m_services && hiddenCategoryIdsProvider(m_services->scope(), kindOfTab(tab))->isHidden(id);
}

QList<Category> HiddenCategoriesModel::shownCategories() const
{
    const QList<Category> *all = categories(m_tab);
    return all ? _filterCategories(*all, _query()) : QList<Category> {};
}

// The order of the checks decides what is shown: a settled error wins even if the provider still
// holds a value. "empty" means the kind has no categories at all, "noMatch" that it has some but
// the search removed them.
QString HiddenCategoriesModel::status() const
{
    if (failed(m_tab))
        return QStringLiteral("error");
    if (loading(m_tab))
        return QStringLiteral("loading");
    const QList<Category> *all = categories(m_tab);
    if (!all || all->isEmpty())
        return QStringLiteral("empty");
    return shownCategories().isEmpty() ? QStringLiteral("noMatch") : QStringLiteral("list");
}

// "loading" and "list" have no title and give an empty string. The search text is the same for
// every kind, so it is settled before the kind is looked at.
QString HiddenCategoriesModel::statusTitle() const
{
    const QString s = status();
    if (s == u"noMatch")
        return tr("No categories match your search.");
    const CategoryKind kind = kindOfTab(m_tab);
    if (s == u"error") {
        switch (kind) {
        case CategoryKind::vod:
            return tr("Movie categories could not load");
        case CategoryKind::series:
            return tr("Series categories could not load");
        case CategoryKind::live:
            return tr("Live categories could not load");
        }
    }
    if (s == u"empty") {
        switch (kind) {
        case CategoryKind::vod:
            return tr("No movies found");
        case CategoryKind::series:
            return tr("No series found");
        case CategoryKind::live:
            return tr("No channels found");
        }
    }
    return {};
}

QString HiddenCategoriesModel::statusMessage() const
{
    const QString s = status();
    if (s == u"noMatch")
        return tr("Try another category name.");
    if (s == u"error")
        return tr("Try reopening hidden categories in a moment.");
    if (s == u"empty") {
        switch (kindOfTab(m_tab)) {
        case CategoryKind::vod:
            return tr("Movie categories are not available yet.");
        case CategoryKind::series:
            return tr("Series categories are not available yet.");
        case CategoryKind::live:
            return tr("Live TV categories are not available yet.");
        }
    }
    return {};
}

// Hidden categories are not filtered out here; they stay as rows with their flag set, so that the
// user can switch them back on.
QVariantList HiddenCategoriesModel::rows() const
{
    QVariantList out;
    for (const Category &category : shownCategories()) {
        out.append(QVariantMap {
            {QStringLiteral("id"), category.categoryId},
            {QStringLiteral("name"), category.categoryName},
            {QStringLiteral("hidden"), isHidden(m_tab, category.categoryId)},
        });
    }
    return out;
}

QStringList HiddenCategoriesModel::tabTitles() const
{
    return {tr("Movies"), tr("Series"), tr("Live TV")};
}

QString HiddenCategoriesModel::reorderTooltip() const
{
    return _reorderTooltip(AppLocalizations::of()->localeName());
}

void HiddenCategoriesModel::toggle(const QString &id, bool hidden)
{
    runDetached(_toggle(kindOfTab(m_tab), id, hidden), QStringLiteral("hidden_categories_toggle"));
}

// Asks for the opposite of the state published now, just as the switch would.
void HiddenCategoriesModel::tapRow(const QString &id)
{
    toggle(id, !isHidden(m_tab, id));
}

void HiddenCategoriesModel::reorder(int oldIndex, int newIndex)
{
    // With a search active the rows are only a part of the kind's categories, and their ids would
    // be saved as if they were the full order.
    if (!reorderEnabled())
        return;
    const QStringList ids = _reorderedIds(shownCategories(), oldIndex, newIndex);
    if (!ids.isEmpty())
        runDetached(_setOrder(kindOfTab(m_tab), ids), QStringLiteral("hidden_categories_reorder"));
}

// The arguments are taken by value because the coroutine outlives the call that started it. After
// the first co_await it uses only its own locals and never this, which may be gone by then.
QCoro::Task<> HiddenCategoriesModel::_toggle(CategoryKind kind, QString id, bool hidden)
{
    if (!m_services)
        co_return;
    // Guarded, since the Scope can disappear during either wait; it is tested again after each
    // one.
    QPointer<Scope> scope(&m_services->scope());
    // One change of a kind at a time: the next starts from the set the previous one published.
    const auto locks = m_locks;
    // The local copy of m_locks keeps the mutex alive while this waits for it or holds it. It is
    // declared before the guard, so the guard is released first.
    auto guard = co_await (*locks)[static_cast<int>(kind)].lock();
    if (!scope)
        co_return;
    auto write = hiddenCategoryIdsProvider(*scope, kind)->toggle(id);
    co_await std::move(write);
    // Done after the write, and only when hiding: a catalog filtered by the category just hidden
    // goes back to no selection. Another selected category is left as it is.
    if (scope && hidden && selectedCategory(*scope, kind) == id)
        clearSelectedCategory(*scope, kind);
}

// Takes the same mutex as _toggle, so a reorder and a hide of one kind never overlap, while
// different kinds don't wait for each other.
QCoro::Task<> HiddenCategoriesModel::_setOrder(CategoryKind kind, QStringList ids)
{
    if (!m_services)
        co_return;
    QPointer<Scope> scope(&m_services->scope());
    const auto locks = m_locks;
    auto guard = co_await (*locks)[static_cast<int>(kind)].lock();
    if (!scope)
        co_return;
    auto write = categoryOrderIdsProvider(*scope, kind)->setOrder(ids);
    co_await std::move(write);
}

void HiddenCategoriesModel::goBack()
{
    if (!m_router)
        return;
    // Without a page to return to, pop() has nowhere to go, so the settings page is opened
    // instead.
    if (m_router->canPop())
        m_router->pop();
    else
        m_router->go(routes::settings);
}

} // namespace orvanel
