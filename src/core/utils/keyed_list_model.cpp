/*
 * Compares the old and new keys from both ends, then turns the result into at most one insert or
 * remove, or a reset, with the data swap run inside that signal pair.
 */
#include "core/utils/keyed_list_model.h"

#include <algorithm>

namespace orvanel {

KeyedRangePlan planKeyedRanges(const QList<std::int64_t> &before, const QList<std::int64_t> &after)
{
    KeyedRangePlan plan;
    plan.before = before.size();
    plan.after = after.size();
    const qsizetype shared = std::min(plan.before, plan.after);
    while (plan.prefix < shared && before[plan.prefix] == after[plan.prefix])
        ++plan.prefix;
    // The bound keeps a row from counting in both runs: for [7, 7] to [7] the prefix is 1, so the
    // suffix stays 0 and row 1 is removed.
    while (plan.suffix < shared - plan.prefix
        && before[plan.before - 1 - plan.suffix] == after[plan.after - 1 - plan.suffix])
        ++plan.suffix;
    // An empty list on either side is no reset: filling or clearing goes through a plain insert or
    // remove.
    plan.reset = plan.before > 0 && plan.after > 0 && plan.prefix == 0 && plan.suffix == 0;
    return plan;
}

void KeyedListModel::replaceRows(
    const QList<std::int64_t> &before, const QList<std::int64_t> &after, const std::function<void()> &assign)
{
    const KeyedRangePlan plan = planKeyedRanges(before, after);
    if (plan.reset) {
        beginResetModel();
        assign();
        endResetModel();
        return;
    }
    // The differing middle: old rows [prefix, before - suffix), new rows [prefix, after - suffix).
    const qsizetype oldMiddle = plan.before - plan.suffix - plan.prefix;
    const qsizetype newMiddle = plan.after - plan.suffix - plan.prefix;
    // Only the surplus at the middle's end is inserted: [1, 2, 3] to [1, 8, 9, 3] inserts row 2,
    // while row 1 turns from 2 into 8 under dataChanged.
    if (newMiddle > oldMiddle) {
        const int first = static_cast<int>(plan.prefix + oldMiddle);
        beginInsertRows({}, first, first + static_cast<int>(newMiddle - oldMiddle) - 1);
        assign();
        endInsertRows();
    } else if (newMiddle < oldMiddle) {
        const int first = static_cast<int>(plan.prefix + newMiddle);
        beginRemoveRows({}, first, first + static_cast<int>(oldMiddle - newMiddle) - 1);
        assign();
        endRemoveRows();
    } else {
        assign();
    }
    // Rows kept by key may still have new contents: views re-read only what they show.
    if (plan.after > 0)
        Q_EMIT dataChanged(index(0), index(static_cast<int>(plan.after) - 1));
}

} // namespace orvanel
