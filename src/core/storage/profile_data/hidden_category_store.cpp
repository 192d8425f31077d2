/*
 * Reads and writes hidden category ids and category orders in the preference box. The kind picks a
 * fixed key, and the target decides the scope: hidden ids go through its profile view, while
 * orders go straight to the storage and so are shared by the device's profiles. Both setters hand
 * over to a free coroutine that owns its arguments, so a write under way does not use the store
 * object.
 */
#include "core/storage/profile_data/hidden_category_store.h"

#include "core/models/category_order.h"
#include "core/utils/json.h"

namespace orvanel {

namespace {
QCoro::Task<> writeOrder(LocalStorage &storage, QString key, QStringList ids)
{
    json::Writer writer;
    writer.startArray();
    for (const QString &id : normalizeCategoryOrderIds(ids))
        writer.value(id);
    writer.endArray();
    // The ids are already turned into JSON here, so a closed box throws before anything is written
    // and the stored order stays as it was.
    Box *box = StorageBoxes::of(storage, box_names::appPreferences);
    if (!box)
        throw BoxNotOpenError(QStringLiteral("Box app_preferences is not open"));
    co_await box->put(key, writer.text());
}
// The view lives in this frame for as long as its write runs.
QCoro::Task<> writeHidden(ProfileStorage view, QString key, QSet<QString> ids)
{
    co_await view.writeScopedIdSet(std::move(key), std::move(ids));
}
} // namespace

QString HiddenCategoryStore::hiddenKey(CategoryKind kind)
{
    switch (kind) {
    case CategoryKind::vod:
        return QStringLiteral("vod_hidden_category_ids");
    case CategoryKind::series:
        return QStringLiteral("series_hidden_category_ids");
    case CategoryKind::live:
        break;
    }
    // Live sits after the switch so that a value outside the enum still yields a key.
    return QStringLiteral("live_hidden_category_ids");
}

QString HiddenCategoryStore::orderKey(CategoryKind kind)
{
    switch (kind) {
    case CategoryKind::vod:
        return QStringLiteral("vod_category_order_ids");
    case CategoryKind::series:
        return QStringLiteral("series_category_order_ids");
    case CategoryKind::live:
        break;
    }
    return QStringLiteral("live_category_order_ids");
}

QSet<QString> HiddenCategoryStore::getHiddenCategoryIds(CategoryKind kind) const
{
    return m_target.view().readScopedIdSet(hiddenKey(kind));
}

QCoro::Task<> HiddenCategoryStore::setHiddenCategoryIds(CategoryKind kind, QSet<QString> ids) const
{
    return writeHidden(m_target.view(), hiddenKey(kind), std::move(ids));
}

QStringList HiddenCategoryStore::getCategoryOrderIds(CategoryKind kind) const
{
    // The plain key carries no profile id: switching the profile keeps the order.
    return m_target.storage().readIdList(orderKey(kind));
}

QCoro::Task<> HiddenCategoryStore::setCategoryOrderIds(CategoryKind kind, QStringList ids) const
{
    return writeOrder(m_target.storage(), orderKey(kind), std::move(ids));
}

} // namespace orvanel
