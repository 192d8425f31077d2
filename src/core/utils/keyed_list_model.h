#pragma once

// A list model whose rows carry a stable key (a stream id): a new list replaces the old one by
// ranges (rows changed in place, rows inserted or removed where the keys differ), so a view keeps
// its position and its delegates across a refresh of a large catalog. A list that shares no key at
// either end with the old one is a different list (another category, other search results) and is
// reset, which takes the view back to its start as before.

#include <QAbstractListModel>
#include <QList>

#include <cstdint>
#include <functional>

namespace orvanel {

struct KeyedRangePlan {
    qsizetype prefix = 0; // leading rows whose keys are equal
    qsizetype suffix = 0; // trailing rows whose keys are equal (not overlapping the prefix)
    qsizetype before = 0; // row counts
    qsizetype after = 0;
    bool reset = false; // nothing shared at either end
};

KeyedRangePlan planKeyedRanges(const QList<std::int64_t> &before, const QList<std::int64_t> &after);

class KeyedListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

protected:
    // Swaps in the new rows through `assign` between the model's signals. `before` and `after`
    // are the keys of the old and the new rows.
    void replaceRows(
        const QList<std::int64_t> &before, const QList<std::int64_t> &after, const std::function<void()> &assign);
};

} // namespace orvanel
