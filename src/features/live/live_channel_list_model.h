#pragma once

// The channels a live view shows, over the shared decoded list (no copy per row), with the
// favourite state of each row kept in step with the profile's favourites.

#include "core/models/stream_item.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

namespace orvanel {

class LiveChannelListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The live screen model owns its channel list")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum class Role {
        StreamId = Qt::UserRole + 1,
        Name,
        Icon,
        CurrentProgram,
        Favorite,
    };

    explicit LiveChannelListModel(QObject *parent = nullptr) : QAbstractListModel(parent) { }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return static_cast<int>(m_channels.size()); }

    // One reset; the same list (same shared data) again changes nothing.
    void setChannels(const QList<StreamItem> &channels);
    const QList<StreamItem> &channels() const { return m_channels; }
    void setFavoriteKeys(const QSet<QString> &keys);
    // The row of a stream id, -1 when absent.
    Q_INVOKABLE int rowOf(qint64 streamId) const { return m_rows.value(streamId, -1); }
    Q_INVOKABLE bool isFavorite(qint64 streamId) const;

Q_SIGNALS:
    void countChanged();

private:
    QList<StreamItem> m_channels;
    QHash<std::int64_t, int> m_rows;
    QSet<QString> m_favorites;
};

} // namespace orvanel
