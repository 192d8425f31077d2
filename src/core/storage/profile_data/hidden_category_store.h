#pragma once

// Hidden categories (per profile) and category orders (per device) for the three catalog
// kinds, in the preference box: hidden ids as a sorted JSON array under the profile's key,
// orders as a normalised JSON array under the plain key.

#include "core/storage/profile_target.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace orvanel {

enum class CategoryKind { vod, series, live };

class HiddenCategoryStore {
public:
    explicit HiddenCategoryStore(LocalStorage &storage) : m_target(storage) { }
    explicit HiddenCategoryStore(ProfileTarget target) : m_target(std::move(target)) { }

    // "vod_hidden_category_ids", "series_hidden_category_ids", "live_hidden_category_ids".
    static QString hiddenKey(CategoryKind kind);
    // "vod_category_order_ids", "series_category_order_ids", "live_category_order_ids".
    static QString orderKey(CategoryKind kind);

    // Empty without a profile or when the stored value is not a JSON array.
    QSet<QString> getHiddenCategoryIds(CategoryKind kind) const;
    // Nothing is written without a profile; a box failure reaches the caller.
    QCoro::Task<> setHiddenCategoryIds(CategoryKind kind, QSet<QString> ids) const;
    // Normalised (trimmed, no empties, first occurrence kept); empty when unreadable.
    QStringList getCategoryOrderIds(CategoryKind kind) const;
    QCoro::Task<> setCategoryOrderIds(CategoryKind kind, QStringList ids) const;

    QSet<QString> getHiddenVodCategoryIds() const { return getHiddenCategoryIds(CategoryKind::vod); }
    QSet<QString> getHiddenSeriesCategoryIds() const { return getHiddenCategoryIds(CategoryKind::series); }
    QSet<QString> getHiddenLiveCategoryIds() const { return getHiddenCategoryIds(CategoryKind::live); }
    QCoro::Task<> setHiddenVodCategoryIds(QSet<QString> ids) const
    {
        return setHiddenCategoryIds(CategoryKind::vod, std::move(ids));
    }
    QCoro::Task<> setHiddenSeriesCategoryIds(QSet<QString> ids) const
    {
        return setHiddenCategoryIds(CategoryKind::series, std::move(ids));
    }
    QCoro::Task<> setHiddenLiveCategoryIds(QSet<QString> ids) const
    {
        return setHiddenCategoryIds(CategoryKind::live, std::move(ids));
    }
    QStringList getVodCategoryOrderIds() const { return getCategoryOrderIds(CategoryKind::vod); }
    QStringList getSeriesCategoryOrderIds() const { return getCategoryOrderIds(CategoryKind::series); }
    QStringList getLiveCategoryOrderIds() const { return getCategoryOrderIds(CategoryKind::live); }
    QCoro::Task<> setVodCategoryOrderIds(QStringList ids) const
    {
        return setCategoryOrderIds(CategoryKind::vod, std::move(ids));
    }
    QCoro::Task<> setSeriesCategoryOrderIds(QStringList ids) const
    {
        return setCategoryOrderIds(CategoryKind::series, std::move(ids));
    }
    QCoro::Task<> setLiveCategoryOrderIds(QStringList ids) const
    {
        return setCategoryOrderIds(CategoryKind::live, std::move(ids));
    }

private:
    ProfileTarget m_target;
};

} // namespace orvanel
