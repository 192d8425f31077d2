/*
 * Puts categories into the viewer's saved order. Both public overloads turn the saved order into
 * distinct, trimmed ids, then hand it to one shared routine that indexes the categories by id,
 * places the named ones first and appends the rest. The early returns give the input back without
 * that work.
 */
#include "core/models/category_order.h"

#include "core/models/catalog_json.h"
#include "core/utils/text.h"

#include <QHash>
#include <QSet>

namespace orvanel {

namespace {

void addId(QStringList &out, QSet<QString> &seen, const QString &text)
{
    QString id = trimUnicode(text);
    if (id.isEmpty() || seen.contains(id))
        return;
    seen.insert(id);
    out.append(std::move(id));
}

// The ids must already be distinct and trimmed, since a repeated one would place its category
// twice. With categories a, b, c and ids c, x, a the result is c, a, b: x is unknown and skipped.
QList<Category> orderByNormalizedIds(const QList<Category> &categories, const QStringList &ids)
{
    QHash<QString, qsizetype> byId;
    for (qsizetype i = 0; i < categories.size(); ++i) {
        const QString id = trimUnicode(categories[i].categoryId);
        if (!id.isEmpty() && !byId.contains(id))
            byId.insert(id, i);
    }

    QList<Category> out;
    QSet<QString> placed;
    for (const QString &id : ids) {
        const auto it = byId.constFind(id);
        if (it == byId.constEnd())
            continue;
        out.append(categories[*it]);
        placed.insert(id);
    }
    if (placed.isEmpty())
        return categories;
    for (const Category &category : categories) {
        // An empty id is never in the placed set, so categories without one are kept here, as are
        // repeats of an id that was not placed.
        if (!placed.contains(trimUnicode(category.categoryId)))
            out.append(category);
    }
    return out;
}

} // namespace

QStringList normalizeCategoryOrderIds(const json::Value *values)
{
    QStringList out;
    if (!values || !values->IsArray())
        return out;
    QSet<QString> seen;
    for (const auto &value : values->GetArray()) {
        if (const auto text = jsonText(&value))
            addId(out, seen, *text);
    }
    return out;
}

QStringList normalizeCategoryOrderIds(const QStringList &values)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString &value : values)
        addId(out, seen, value);
    return out;
}

QList<Category> orderCategoriesByIds(const QList<Category> &categories, const QStringList &order)
{
    if (categories.size() <= 1 || order.isEmpty())
        return categories;
    return orderByNormalizedIds(categories, normalizeCategoryOrderIds(order));
}

QList<Category> orderCategoriesByIds(const QList<Category> &categories, const json::Value *order)
{
    if (categories.size() <= 1 || !order || !order->IsArray() || order->Empty())
        return categories;
    return orderByNormalizedIds(categories, normalizeCategoryOrderIds(order));
}

} // namespace orvanel
