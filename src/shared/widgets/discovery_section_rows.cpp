#include "discovery_section_rows.h"

#include <algorithm>

namespace orvanel {

namespace {

// The groups of sections, top to bottom; a group's rails are alike and may take one another's
// place.
int groupOf(const QString &slot)
{
    if (slot == u"trending")
        return 0;
    if (slot == u"mustWatch")
        return 1;
    if (slot == u"newArrivals")
        return 2;
    if (slot == u"genres" || slot.startsWith(u"genre:"))
        return 3;
    return 4;
}

} // namespace

void DiscoverySectionRows::update(const QList<QObject *> &next)
{
    for (int i = 0; i < next.size(); ++i) {
        QObject *wanted = next.at(i);
        if (i < m_rows.size() && m_rows.at(i) == wanted)
            continue;
        const int from = static_cast<int>(m_rows.indexOf(wanted, i));
        if (from > i) {
            beginMoveRows({}, from, from, {}, i);
            m_rows.move(from, i);
            endMoveRows();
        } else {
            beginInsertRows({}, i, i);
            m_rows.insert(i, wanted);
            endInsertRows();
        }
    }
    if (m_rows.size() > next.size()) {
        beginRemoveRows({}, static_cast<int>(next.size()), static_cast<int>(m_rows.size()) - 1);
        m_rows.resize(next.size());
        endRemoveRows();
    }
}

int DiscoverySectionRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant DiscoverySectionRows::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || role != Qt::UserRole)
        return {};
    return QVariant::fromValue(m_rows.at(index.row()));
}

QHash<int, QByteArray> DiscoverySectionRows::roleNames() const
{
    return {{Qt::UserRole, "section"}};
}

QList<qsizetype> DiscoveryPlaces::arrange(const QString &catalog, const QList<DiscoverySlot> &next)
{
    if (catalog != m_catalog) {
        m_catalog = catalog;
        m_slots.clear();
        m_shown.clear();
    }
    qsizetype fixed = 0;
    for (qsizetype i = 0; i < m_slots.size(); ++i) {
        if (m_shown.contains(m_slots.at(i)))
            fixed = i + 1;
    }
    QStringList slots = m_slots.mid(0, fixed);
    QList<qsizetype> rows(fixed, -1);
    QList<qsizetype> placeless;
    for (qsizetype k = 0; k < next.size(); ++k) {
        const qsizetype at = slots.indexOf(next.at(k).slot);
        if (at >= 0 && rows.at(at) < 0)
            rows[at] = k;
        else
            placeless.append(k);
    }
    int lastGroup = -1;
    for (const QString &slot : std::as_const(slots))
        lastGroup = std::max(lastGroup, groupOf(slot));
    bool stopped = false;
    for (const qsizetype k : std::as_const(placeless)) {
        const DiscoverySlot &section = next.at(k);
        // Shown before in a place another rail has taken since: shown anywhere else, it moved.
        if (m_shown.contains(section.slot))
            continue;
        const int group = groupOf(section.slot);
        qsizetype at = -1;
        for (qsizetype i = 0; i < fixed && at < 0; ++i) {
            if (rows.at(i) < 0 && groupOf(slots.at(i)) == group)
                at = i;
        }
        if (at >= 0) {
            rows[at] = k;
            // A rail takes the place over; a loading rail only shows in it.
            if (!section.loading)
                slots[at] = section.slot;
            continue;
        }
        if (stopped || group < lastGroup)
            continue;
        rows.append(k);
        slots.append(section.slot);
        lastGroup = group;
        // Nothing shows below a loading rail without a fixed place: its answer may be several
        // rails or none (trending settling empty would leave a blank rail above the others).
        stopped = section.loading;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i) >= 0 && next.at(rows.at(i)).shows)
            m_shown.insert(slots.at(i));
    }
    m_slots = slots;
    // Held places below the last section on the page hold nothing.
    while (!rows.isEmpty() && rows.constLast() < 0)
        rows.removeLast();
    return rows;
}

} // namespace orvanel
