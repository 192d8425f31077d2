#pragma once

// What the Live TV screen (and the player's channel tray) reads of the live catalog: the
// profile's categories in their custom order, the screen's selected category, the channels of
// one category, of the favourites or of all, and the channels of the selection. Every provider
// lives in the application scope, is made on first read and keeps its value until an input
// changes or a refresh invalidates it.

#include "core/catalog_providers/canonical_catalog_providers.h"
#include "core/models/category.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace orvanel {

class Scope;

using LiveCategoriesProvider = ComputedProvider<QList<Category>>;

// The names under which these providers live in the scope.
namespace live_provider_keys {
inline const QString liveCategories = QStringLiteral("liveCategoriesProvider");
inline const QString selectedLiveCategory = QStringLiteral("selectedLiveCategoryProvider");
inline const QString liveStreamsForCategory = QStringLiteral("liveStreamsForCategoryProvider");
inline const QString liveStreams = QStringLiteral("liveStreamsProvider");
} // namespace live_provider_keys

// The selection value that stands for the open profile's favourite channels.
inline const QString kLiveFavoritesKey = QStringLiteral("__favorites__");
// Channels examined between two turns of the event loop.
inline constexpr int kLiveFilterYieldEvery = 750;

// The selected category: none is "All", kLiveFavoritesKey the favourites, anything else an id.
// Held in memory only.
class SelectedLiveCategoryNotifier : public QObject {
    Q_OBJECT

public:
    explicit SelectedLiveCategoryNotifier(QObject *parent = nullptr) : QObject(parent) { }
    const std::optional<QString> &state() const { return m_state; }
    // Notifies only when the value differs.
    void set(std::optional<QString> selection);

Q_SIGNALS:
    void changed();

private:
    std::optional<QString> m_state;
};

// The cached live categories of the open profile in the saved custom order; empty (never
// failing) when nothing is cached or the cache cannot be read. Hidden ones are kept: each
// reader leaves them out.
LiveCategoriesProvider *liveCategoriesProvider(Scope &scope);
SelectedLiveCategoryNotifier *selectedLiveCategoryProvider(Scope &scope);
// Null or blank: the selected catalog view; "__favorites__": the favourite channels; any other
// key: the channels whose category id is the trimmed key. Favourites and categories are cut
// from the raw catalog and then grouped per channel unless raw sources are shown.
LiveListProvider *liveStreamsForCategoryProvider(Scope &scope, const std::optional<QString> &categoryId);
// The member of the above for the current selection.
LiveListProvider *liveStreamsProvider(Scope &scope);

// Reads the selection's channels again after a failure: the failed member, the catalog view it
// awaited when that one failed, and the selection's provider.
void retryLiveStreams(Scope &scope);

// The channels for which `keep` holds, in input order, letting the event loop run after every
// 750 channels examined.
QCoro::Task<QList<StreamItem>> _filterLiveStreamsCooperatively(
    QList<StreamItem> channels, std::function<bool(const StreamItem &)> keep);

} // namespace orvanel
