#pragma once

// The viewer's own order of categories: a list of category ids (distinct, trimmed, non-empty),
// kept per kind. Ids the catalog no longer has may stay in it.

#include "core/models/category.h"
#include "core/utils/json.h"

#include <QList>
#include <QStringList>

namespace orvanel {

// Each value's text form, trimmed; nulls, empty texts and repeats skipped (the first occurrence
// keeps its place). A value that is not a JSON list gives an empty order.
QStringList normalizeCategoryOrderIds(const json::Value *values);
QStringList normalizeCategoryOrderIds(const QStringList &values);

// The categories the order names, in its order, then every other category in input order. With
// at most one category, an empty order, or no category placed, the input comes back unchanged.
// Categories with an empty (trimmed) id are never placed; of two sharing a placed id only the
// first is kept.
QList<Category> orderCategoriesByIds(const QList<Category> &categories, const QStringList &order);
QList<Category> orderCategoriesByIds(const QList<Category> &categories, const json::Value *order);

} // namespace orvanel
