#pragma once

// The hidden categories (per profile) and category orders (per device) of the three catalog
// kinds. A change is written first, then published, then sent on to the account without
// waiting, so the push and every reader of the storage see the new value.

#include "core/preferences/state_notifier.h"
#include "core/storage/profile_data/hidden_category_store.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

namespace orvanel {

class HiddenCategoriesNotifier : public StateNotifier {
    Q_OBJECT
    Q_PROPERTY(QStringList ids READ ids NOTIFY changed)

public:
    HiddenCategoriesNotifier(CategoryKind kind, Scope &scope, QObject *parent = nullptr);

    CategoryKind kind() const { return m_kind; }
    // In the order the last change gave them.
    const QList<QString> &state() const { return m_state; }
    QSet<QString> stateSet() const { return QSet<QString>(m_state.cbegin(), m_state.cend()); }
    QStringList ids() const { return m_state; }
    bool isHidden(const QString &id) const { return m_state.contains(id); }

    // Stored sorted; the state keeps the given order. Without a profile nothing is stored,
    // but the state is still published and the push still asked for.
    QCoro::Task<> setHidden(QList<QString> ids);
    // Shows a hidden id, hides a shown one (the id is not trimmed).
    QCoro::Task<> toggle(QString id);
    void invalidate() override;

private:
    CategoryKind m_kind;
    QList<QString> m_state;
};

class CategoryOrderNotifier : public StateNotifier {
    Q_OBJECT
    Q_PROPERTY(QStringList ids READ state NOTIFY changed)

public:
    CategoryOrderNotifier(CategoryKind kind, Scope &scope, QObject *parent = nullptr);

    CategoryKind kind() const { return m_kind; }
    const QStringList &state() const { return m_state; }
    // Stored and published normalised.
    QCoro::Task<> setOrder(QStringList ids);
    void invalidate() override;

private:
    CategoryKind m_kind;
    QStringList m_state;
};

class HiddenVodCategoriesNotifier final : public HiddenCategoriesNotifier {
public:
    explicit HiddenVodCategoriesNotifier(Scope &scope, QObject *parent = nullptr)
        : HiddenCategoriesNotifier(CategoryKind::vod, scope, parent)
    {
    }
};
class HiddenSeriesCategoriesNotifier final : public HiddenCategoriesNotifier {
public:
    explicit HiddenSeriesCategoriesNotifier(Scope &scope, QObject *parent = nullptr)
        : HiddenCategoriesNotifier(CategoryKind::series, scope, parent)
    {
    }
};
class HiddenLiveCategoriesNotifier final : public HiddenCategoriesNotifier {
public:
    explicit HiddenLiveCategoriesNotifier(Scope &scope, QObject *parent = nullptr)
        : HiddenCategoriesNotifier(CategoryKind::live, scope, parent)
    {
    }
};
class VodCategoryOrderNotifier final : public CategoryOrderNotifier {
public:
    explicit VodCategoryOrderNotifier(Scope &scope, QObject *parent = nullptr)
        : CategoryOrderNotifier(CategoryKind::vod, scope, parent)
    {
    }
};
class SeriesCategoryOrderNotifier final : public CategoryOrderNotifier {
public:
    explicit SeriesCategoryOrderNotifier(Scope &scope, QObject *parent = nullptr)
        : CategoryOrderNotifier(CategoryKind::series, scope, parent)
    {
    }
};
class LiveCategoryOrderNotifier final : public CategoryOrderNotifier {
public:
    explicit LiveCategoryOrderNotifier(Scope &scope, QObject *parent = nullptr)
        : CategoryOrderNotifier(CategoryKind::live, scope, parent)
    {
    }
};

HiddenCategoriesNotifier *hiddenVodCategoryIdsProvider(Scope &scope);
HiddenCategoriesNotifier *hiddenSeriesCategoryIdsProvider(Scope &scope);
HiddenCategoriesNotifier *hiddenLiveCategoryIdsProvider(Scope &scope);
HiddenCategoriesNotifier *hiddenCategoryIdsProvider(Scope &scope, CategoryKind kind);
CategoryOrderNotifier *vodCategoryOrderIdsProvider(Scope &scope);
CategoryOrderNotifier *seriesCategoryOrderIdsProvider(Scope &scope);
CategoryOrderNotifier *liveCategoryOrderIdsProvider(Scope &scope);
CategoryOrderNotifier *categoryOrderIdsProvider(Scope &scope, CategoryKind kind);

} // namespace orvanel
