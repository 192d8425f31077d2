/*
 * Serves live channels as list rows and finds rows by stream id. setChannels gives replaceRows the
 * old and new ids and a callback that swaps the list, and rowOf later rebuilds its map on demand.
 * The favourite state is not stored per row: it is looked up in m_favorites on each read, so a
 * change of favourites leaves the rows alone.
 */
#include "features/live/live_channel_list_model.h"

#include "core/preferences/favorites_notifier.h"

namespace orvanel {

namespace {

QString favoriteKeyOf(std::int64_t streamId)
{
    return FavoritesNotifier::favoriteKey(QStringLiteral("live"), streamId);
}

QList<std::int64_t> streamIdsOf(const QList<StreamItem> &channels)
{
    QList<std::int64_t> ids;
    ids.reserve(channels.size());
    for (const StreamItem &channel : channels)
        ids.append(channel.streamId);
    return ids;
}

} // namespace

int LiveChannelListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant LiveChannelListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const StreamItem &channel = m_channels.at(index.row());
    switch (static_cast<Role>(role)) {
    case Role::StreamId:
        return QVariant::fromValue<qint64>(channel.streamId);
    case Role::Name:
        return channel.name;
    case Role::Icon:
        return channel.streamIcon.value_or(QString());
    case Role::CurrentProgram:
        return channel.currentProgram.value_or(QString()).trimmed();
    case Role::Favorite:
        return m_favorites.contains(favoriteKeyOf(channel.streamId));
    }
    return {};
}

QHash<int, QByteArray> LiveChannelListModel::roleNames() const
{
    return {{int(Role::StreamId), "streamId"}, {int(Role::Name), "name"}, {int(Role::Icon), "icon"},
        {int(Role::CurrentProgram), "currentProgram"}, {int(Role::Favorite), "favorite"}};
}

void LiveChannelListModel::setChannels(const QList<StreamItem> &channels)
{
    // Comparing the buffer and the length costs the same for any list size; a list with equal
    // contents in its own buffer is still replaced.
    if (channels.constData() == m_channels.constData() && channels.size() == m_channels.size())
        return;
    const int before = count();
    replaceRows(streamIdsOf(m_channels), streamIdsOf(channels), [this, &channels] {
        m_channels = channels;
        // The map goes in the same step as the list, since its old row numbers could point at
        // other channels.
        m_rows.clear();
        m_rowsBuilt = false;
    });
    if (before != count())
        Q_EMIT countChanged();
}

int LiveChannelListModel::rowOf(qint64 streamId) const
{
    // For rows with ids 7, 9, 7 the map ends with 7 at row 0 and 9 at row 1.
    if (!m_rowsBuilt) {
        m_rows.reserve(m_channels.size());
        // With raw sources one id can appear twice: the first row answers for it (last written).
        for (qsizetype i = m_channels.size() - 1; i >= 0; --i)
            m_rows.insert(m_channels.at(i).streamId, static_cast<int>(i));
        m_rowsBuilt = true;
    }
    return m_rows.value(streamId, -1);
}

void LiveChannelListModel::setFavoriteKeys(const QSet<QString> &keys)
{
    if (keys == m_favorites)
        return;
    m_favorites = keys;
    // An empty list has no first or last index to report. Otherwise the whole range is announced,
    // as the changed keys are not traced to rows.
    if (!m_channels.isEmpty())
        Q_EMIT dataChanged(index(0), index(count() - 1), {int(Role::Favorite)});
}

bool LiveChannelListModel::isFavorite(qint64 streamId) const
{
    return m_favorites.contains(favoriteKeyOf(streamId));
}

} // namespace orvanel
