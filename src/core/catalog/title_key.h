#pragma once

// A stored name compared with a catalog's title: equal only when both name the same title in
// the form the catalog compares titles by. Stricter than titlesRepresentSameFilm, since a near
// name here is another playlist's other film.

#include <QString>

#include <optional>

namespace orvanel {

struct TitleKey {
    // normalizeForComparison of the cleaned title; empty when the name holds no title.
    QString key;
    std::optional<QString> year;
};

TitleKey titleComparisonKey(const QString &rawTitle);

// Equal non-empty keys whose years, where both are known, agree.
bool sameTitleKey(const TitleKey &a, const TitleKey &b);

} // namespace orvanel
