/*
 * Holds the hidden ids and the display order of one category kind per notifier, loaded from
 * HiddenCategoryStore when the notifier is built. A setter awaits the store, checks that the
 * notifier still exists, publishes the new state and then asks for a push of the preferences;
 * toggle works out a new list and hands it to setHidden. The provider functions at the end pick
 * the scope key and the subclass for a kind, and the six named ones forward to the two that take a
 * CategoryKind.
 */
#include "core/preferences/hidden_category_notifiers.h"

#include "core/models/category_order.h"
#include "core/preferences/remote_sync_push_service.h"
#include "core/utils/provider.h"

#include <QPointer>

#include <algorithm>

namespace orvanel {

namespace {
// A QSet has no dependable iteration order, so sorting makes the same stored set give the same
// list each time. Ids compare as text: "10" comes before "9".
QList<QString> sortedList(const QSet<QString> &ids)
{
    QList<QString> out(ids.cbegin(), ids.cend());
    std::sort(out.begin(), out.end());
    return out;
}

// Keeps the first occurrence of each id, in order (a set given as a list).
QList<QString> distinct(const QList<QString> &ids)
{
    QList<QString> out;
    QSet<QString> seen;
    // For "b", "a", "b" the second "b" is already in seen and is skipped, giving "b", "a".
    for (const QString &id : ids) {
        if (!seen.contains(id)) {
            seen.insert(id);
            out.append(id);
        }
    }
    return out;
}
} // namespace

HiddenCategoriesNotifier::HiddenCategoriesNotifier(CategoryKind kind, Scope &scope, QObject *parent)
    : StateNotifier(scope, parent),
      m_kind(kind),
      m_state(sortedList(HiddenCategoryStore(storage()).getHiddenCategoryIds(kind)))
{
}

QCoro::Task<> HiddenCategoriesNotifier::setHidden(QList<QString> ids)
{
    // Taken before the first suspension, because the notifier may be gone when the write finishes;
    // the members are used again only if the guard still holds.
    QPointer<HiddenCategoriesNotifier> self(this);
    const QList<QString> given = distinct(ids);
    // The store takes a set, so the given order is lost on disk and survives only in m_state.
    co_await HiddenCategoryStore(storage()).setHiddenCategoryIds(m_kind, QSet<QString>(given.cbegin(), given.cend()));
    if (!self)
        co_return;
    assign(m_state, given);
    pushActivePreferences(scope());
}

QCoro::Task<> HiddenCategoriesNotifier::toggle(QString id)
{
    QList<QString> next = m_state;
    // A newly hidden id goes to the end of the list, while removal leaves the order of the other
    // ids as it was.
    if (next.contains(id))
        next.removeAll(id);
    else
        next.append(id);
    co_await setHidden(std::move(next));
}

void HiddenCategoriesNotifier::invalidate()
{
    // Compared as sets because the stored ids carry no order. With a state of "b", "a" and the
    // same two ids stored, the list keeps its order; only a real difference replaces it with the
    // sorted one.
    const QSet<QString> stored = HiddenCategoryStore(storage()).getHiddenCategoryIds(m_kind);
    if (stored != stateSet())
        assign(m_state, sortedList(stored));
}

CategoryOrderNotifier::CategoryOrderNotifier(CategoryKind kind, Scope &scope, QObject *parent)
    : StateNotifier(scope, parent), m_kind(kind), m_state(HiddenCategoryStore(storage()).getCategoryOrderIds(kind))
{
}

QCoro::Task<> CategoryOrderNotifier::setOrder(QStringList ids)
{
    QPointer<CategoryOrderNotifier> self(this);
    co_await HiddenCategoryStore(storage()).setCategoryOrderIds(m_kind, ids);
    if (!self)
        co_return;
    // The ids are normalised here from the argument, not read back, so this must agree with what
    // the store writes, or the next invalidate() would change the order.
    assign(m_state, normalizeCategoryOrderIds(ids));
    pushActivePreferences(scope());
}

void CategoryOrderNotifier::invalidate()
{
    assign(m_state, HiddenCategoryStore(storage()).getCategoryOrderIds(m_kind));
}

HiddenCategoriesNotifier *hiddenCategoryIdsProvider(Scope &scope, CategoryKind kind)
{
    // The live case leaves the switch for the return below it, so a value outside the three kinds
    // is handled as live too.
    switch (kind) {
    case CategoryKind::vod:
        return scope.get<HiddenCategoriesNotifier>(provider_keys::hiddenVodCategoryIds,
            [](Scope &owner) { return new HiddenVodCategoriesNotifier(owner, &owner); });
    case CategoryKind::series:
        return scope.get<HiddenCategoriesNotifier>(provider_keys::hiddenSeriesCategoryIds,
            [](Scope &owner) { return new HiddenSeriesCategoriesNotifier(owner, &owner); });
    case CategoryKind::live:
        break;
    }
    return scope.get<HiddenCategoriesNotifier>(provider_keys::hiddenLiveCategoryIds,
        [](Scope &owner) { return new HiddenLiveCategoriesNotifier(owner, &owner); });
}

CategoryOrderNotifier *categoryOrderIdsProvider(Scope &scope, CategoryKind kind)
{
    // Same layout as for the hidden ids: live is the fallback, and each kind has its own key so
    // that the three orders stay separate within a scope.
    switch (kind) {
    case CategoryKind::vod:
        return scope.get<CategoryOrderNotifier>(provider_keys::vodCategoryOrderIds,
            [](Scope &owner) { return new VodCategoryOrderNotifier(owner, &owner); });
    case CategoryKind::series:
        return scope.get<CategoryOrderNotifier>(provider_keys::seriesCategoryOrderIds,
            [](Scope &owner) { return new SeriesCategoryOrderNotifier(owner, &owner); });
    case CategoryKind::live:
        break;
    }
    return scope.get<CategoryOrderNotifier>(
        provider_keys::liveCategoryOrderIds, [](Scope &owner) { return new LiveCategoryOrderNotifier(owner, &owner); });
}

HiddenCategoriesNotifier *hiddenVodCategoryIdsProvider(Scope &scope)
{
    return hiddenCategoryIdsProvider(scope, CategoryKind::vod);
}

HiddenCategoriesNotifier *hiddenSeriesCategoryIdsProvider(Scope &scope)
{
    return hiddenCategoryIdsProvider(scope, CategoryKind::series);
}

HiddenCategoriesNotifier *hiddenLiveCategoryIdsProvider(Scope &scope)
{
    return hiddenCategoryIdsProvider(scope, CategoryKind::live);
}

CategoryOrderNotifier *vodCategoryOrderIdsProvider(Scope &scope)
{
    return categoryOrderIdsProvider(scope, CategoryKind::vod);
}

CategoryOrderNotifier *seriesCategoryOrderIdsProvider(Scope &scope)
{
    return categoryOrderIdsProvider(scope, CategoryKind::series);
}

CategoryOrderNotifier *liveCategoryOrderIdsProvider(Scope &scope)
{
    return categoryOrderIdsProvider(scope, CategoryKind::live);
}

} // namespace orvanel
