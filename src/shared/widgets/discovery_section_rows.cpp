#include "discovery_section_rows.h"

namespace orvanel {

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

} // namespace orvanel
